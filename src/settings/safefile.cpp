#include "settings/safefile.h"

#include <QFile>
#include <QSaveFile>

namespace gb::settings {

bool replaceFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // Never fall back to writing over the old file in place: a half-written settings file is
    // worse than an old one.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool readWholeFile(const QString &path, QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    bytes = std::move(data);
    return true;
}

} // namespace gb::settings
