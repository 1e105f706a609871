#pragma once

#include "html/attributeset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace gb::settings {
class ValueReader;
class ValueWriter;
} // namespace gb::settings

namespace gb::html {

// A fixed-size record of the definition files, read and written by offset. A new block is all
// zeros, so padding and the unused tail of a short string are written as zeros. Every offset
// the definitions use lies inside their blocks; the getters of a block read from a file are
// only called on a block of the full size.
class RawBlock {
public:
    // Bytes of a short string (a length byte and up to 255 characters) and of an attribute set
    // (colour, style, size, font name, then bold, italic, underline and centred).
    static constexpr int kShortStringSize = 256;
    static constexpr int kAttributeSetSize = 4 + 1 + 1 + kShortStringSize + 4;

    explicit RawBlock(int size) : m_bytes(size, '\0') {}
    explicit RawBlock(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    void putByte(int offset, uint8_t value);
    void putFlag(int offset, bool value) { putByte(offset, value ? 1 : 0); }
    void putInt32(int offset, int32_t value);
    void putColor(int offset, Color value) { putInt32(offset, int32_t(value)); }
    // Windows-1252, cut to 255 bytes.
    void putShortString(int offset, const QString &text);
    void putAttributes(int offset, const AttributeSet &set);

    uint8_t byte(int offset) const { return uint8_t(m_bytes[offset]); }
    bool flag(int offset) const { return byte(offset) != 0; }
    int32_t int32(int offset) const;
    Color color(int offset) const { return Color(int32(offset)); }
    QString shortString(int offset) const;
    // Style and size above their ranges read as "Normal".
    AttributeSet attributes(int offset) const;

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The short-string rule for text kept as tagged strings: at most 255 bytes of Windows-1252.
QByteArray shortStringBytes(const QString &text);
QString shortStringText(const QByteArray &bytes);

// A short string kept as a tagged string: written cut to 255 bytes, and cut to 255 on reading.
void writeShortString(settings::ValueWriter &out, const QString &text);
QString readShortString(settings::ValueReader &in);
// A string list: 0x01, one tagged string per line, 0x00. Reading clears the list once it starts; a break
// keeps the lines read before it.
void writeStringList(settings::ValueWriter &out, const QStringList &lines);
void readStringList(settings::ValueReader &in, QStringList &lines);

// A byte choice read from a file: out of 0..max it is the default.
inline uint8_t choiceOr(uint8_t value, uint8_t max, uint8_t fallback) {
    return value <= max ? value : fallback;
}

} // namespace gb::html
