#include "store/userfolders.h"

#include "app/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace gb::store::userfolders {

namespace {

// The folder itself when it may be touched: an account folder's name, directly inside the data
// root folder, a folder and not a link to one.
QString checkedFolder(const QString &dataRootFolder, const QString &dataDirectory) {
    if (dataRootFolder.isEmpty() || !isUserFolderName(dataDirectory))
        return QString();
    const QString folder = app::Folders::join(dataRootFolder, dataDirectory);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return QString();
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(dataRootFolder).absoluteFilePath()))
        return QString();
    return folder;
}

// Deletes the plain files of a folder (links are removed, never followed).
void deleteFiles(const QString &folder) {
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files)
        QFile::remove(f.filePath()); // what cannot be deleted stays, as the folder then does
}

} // namespace

bool isUserFolderName(const QString &dataDirectory) {
    static const QRegularExpression pattern(QStringLiteral("\\Adata[0-9]{4}\\z"));
    return pattern.match(dataDirectory).hasMatch();
}

bool create(const QString &dataRootFolder, const QString &dataDirectory) {
    if (dataRootFolder.isEmpty() || !isUserFolderName(dataDirectory))
        return false;
    const QString folder = app::Folders::join(dataRootFolder, dataDirectory);
    return QDir().mkpath(app::Folders::join(folder, QStringLiteral("BACKUP")));
}

bool remove(const QString &dataRootFolder, const QString &dataDirectory) {
    const QString folder = checkedFolder(dataRootFolder, dataDirectory);
    if (folder.isEmpty())
        return false;
    const QString backup = app::Folders::join(folder, QStringLiteral("BACKUP"));
    const QFileInfo backupInfo(backup);
    if (backupInfo.isDir() && !backupInfo.isSymLink()) {
        deleteFiles(backup);
        QDir().rmdir(backup);
    } else if (backupInfo.isSymLink()) {
        QFile::remove(backup); // the link, not what it points to
    }
    deleteFiles(folder);
    QDir().rmdir(folder);
    return true;
}

} // namespace gb::store::userfolders
