#pragma once

#include <QByteArray>
#include <QString>

namespace gb::text {

// Stored text is Windows-1252. Characters outside it become '?'.
QByteArray toCp1252(QStringView text);
// Writes text.size() bytes of Windows-1252 to out.
void toCp1252(QStringView text, char *out);
QString fromCp1252(QByteArrayView bytes);

// dBASE UPPER() on Windows-1252 bytes: a-z and the accented small letters.
char upperCp1252(char c);
QByteArray upperCp1252(QByteArrayView bytes);

} // namespace gb::text
