#include "support/freshinstall.h"

#include "store/tableschema.h"

#include <QDir>

namespace gb::test {

shell::Folders installedFolders(const QString &root) {
    const QString prog = root + QStringLiteral("/prog");
    shell::Folders f;
    f.programFolder = prog;
    f.dataRootFolder = prog;
    f.databaseFolder = f.publicDataFolder();
    f.dataFolder = f.databaseFolder;
    return f;
}

shell::Folders freshInstall(const QString &root) {
    QDir(root).removeRecursively();
    const QString prog = root + QStringLiteral("/prog");
    QDir().mkpath(prog);
    const shell::Folders f = installedFolders(root);
    QDir().mkpath(f.databaseFolder);
    store::ensureTemplateTables(prog);
    return f;
}

} // namespace gb::test
