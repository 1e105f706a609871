#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gb::settings {

class ValueReader;
class ValueWriter;

// Stored strings: the passwords and folder names of the options and users files are kept as one
// length byte L (not scrambled) and L bytes, byte i being character i XOR key[i mod 10] with the
// key 03 07 0B 04 09 0D 02 08 0C 06. Text is Windows-1252.
//
// On reading, the stored bytes end at the first zero byte (before unscrambling). The key bytes
// are all below 32, so no printable character is ever stored as zero; a control character equal
// to its key byte would be cut off there, as it always has been.
//
// A value longer than 255 bytes is stored cut to its first 255 bytes.

// XOR with the key from the first byte on; the same call scrambles and unscrambles.
QByteArray scramble(QByteArrayView bytes);

// The L stored bytes of a stored string (without the length byte) as text: cut at the first
// zero byte, then unscrambled.
QString unscrambleStored(QByteArrayView stored);

// The whole stored string: the length byte and the scrambled bytes. An empty string is the
// single byte 00.
QByteArray encodeStoredString(const QString &text);

// Reads a stored string at pos in data and moves pos past it. A string that cannot be read in
// full (the data ends before or inside it) reads as empty and leaves pos at the end of data.
QString decodeStoredString(QByteArrayView data, qsizetype &pos);

// The same on a value stream (the users file): the stored string written as a bare short string.
// Reading follows the stream's rules: an early end throws StreamError("Stream read error").
void writeStoredString(ValueWriter &writer, const QString &text);
QString readStoredString(ValueReader &reader);

} // namespace gb::settings
