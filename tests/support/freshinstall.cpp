/*
 * Lays out an installation under root: the folder is wiped, root/prog is made and filled with the
 * template tables, and the database folder is created. installedFolders only computes the folder
 * set and touches nothing on disk, so it can be reused on an existing installation.
 */
#include "support/freshinstall.h"

#include "store/tableschema.h"

#include <QDir>

using namespace gb;

namespace gb::test {

app::Folders installedFolders(const QString &root) {
    const QString prog = root + QStringLiteral("/prog");
    app::Folders f;
    f.programFolder = prog;
    f.dataRootFolder = prog;
    f.databaseFolder = f.publicDataFolder();
    f.dataFolder = f.databaseFolder;
    return f;
}

app::Folders freshInstall(const QString &root) {
    // Everything already under root is removed first, so each install starts empty.
    QDir(root).removeRecursively();
    const QString prog = root + QStringLiteral("/prog");
    QDir().mkpath(prog);
    const app::Folders f = installedFolders(root);
    QDir().mkpath(f.databaseFolder);
    store::ensureTemplateTables(prog);
    return f;
}

} // namespace gb::test
