#pragma once

#include "app/folders.h"

#include <QString>

namespace gb::test {

// An installation in root: root is emptied, root/prog is the program folder with the template
// tables, root/prog/DATA the public data folder, which is also the database and data folder.
app::Folders freshInstall(const QString &root);
// The folders of an installation that freshInstall made in root, left as they are.
app::Folders installedFolders(const QString &root);

} // namespace gb::test
