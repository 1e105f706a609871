/*
 * Builds the program's folder paths by joining a name onto a base folder, adding a '/' only when
 * the base does not already end in one.
 */
#include "app/folders.h"

#include <QDir>

namespace gb::app {

QString Folders::join(const QString &folder, const QString &name) {
    // An empty folder gives the bare name, so join("", "DATA") is "DATA".
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString Folders::publicDataFolder() const {
    return join(dataRootFolder, QStringLiteral("DATA"));
}

QString Folders::backupFolder() const {
    return join(publicDataFolder(), QStringLiteral("BACKUP"));
}

} // namespace gb::app
