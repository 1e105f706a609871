#pragma once

#include <QByteArray>
#include <QString>

namespace gb::settings {

// Replaces the file at path with bytes: the bytes go to a new file in the same folder, which is
// then renamed over the old one. False when anything fails; the old file is then left as it was
// and the new file is removed.
bool replaceFile(const QString &path, const QByteArray &bytes);

// The whole file, or false when it does not open or cannot be read.
bool readWholeFile(const QString &path, QByteArray &bytes);

} // namespace gb::settings
