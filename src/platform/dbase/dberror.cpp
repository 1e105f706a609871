/*
 * Builds the engine's file messages from full paths in the system's notation, and writes failures
 * that are not thrown to its logging category as warnings.
 */
#include "platform/dbase/dberror.h"

#include <QDir>
#include <QFileInfo>

Q_LOGGING_CATEGORY(lcDbase, "gearbook.dbase")

namespace gb::dbase {

// An empty path stays empty instead of turning into the working folder.
QString displayPath(const QString &path) {
    return QDir::toNativeSeparators(path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
}

QString fileMessage(const QString &path, const QString &what) {
    return QStringLiteral("%1: %2").arg(displayPath(path), what);
}

void logFailure(const QString &what, const std::exception &error) noexcept {
    qCWarning(lcDbase, "%s: %s", qUtf8Printable(what), error.what());
}

} // namespace gb::dbase
