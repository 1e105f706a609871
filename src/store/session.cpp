/*
 * Compares the two folders after QDir::cleanPath, so redundant separators and "." or ".." steps
 * don't stop a match; letter case still counts.
 */
#include "store/session.h"

#include <QDir>

namespace gb::store {

bool Session::isReadOnly(const QString &databaseFolder, const QString &publicDataFolder) const {
    return publicAccess == ReadOnly && QDir::cleanPath(databaseFolder) == QDir::cleanPath(publicDataFolder);
}

} // namespace gb::store
