/*
 * Converts between values and their fixed-layout byte form. Short strings pass through
 * Windows-1252 and are cut to 255 bytes, whether they sit in a record block or are stored as
 * tagged strings. RawBlock puts bytes, little-endian 32-bit integers, short strings and attribute
 * sets at given offsets of its byte array, and reads them back. The attribute reader mirrors the
 * writer byte for byte, so a layout change must be made on both sides.
 */
#include "html/rawblock.h"

#include "platform/text/codepage.h"
#include "settings/valuestream.h"

#include <cstring>

namespace gb::html {

QByteArray shortStringBytes(const QString &text) {
    // The cut comes after encoding, so the limit counts bytes, which is what the single length
    // byte can hold.
    return text::toCp1252(text).left(255);
}

QString shortStringText(const QByteArray &bytes) {
    // Cut before decoding, so a longer string read from a file keeps only its first 255 bytes.
    return text::fromCp1252(bytes.left(255));
}

void writeShortString(settings::ValueWriter &out, const QString &text) {
    out.writeString(shortStringBytes(text));
}

QString readShortString(settings::ValueReader &in) {
    return shortStringText(in.readStringBytes());
}

void writeStringList(settings::ValueWriter &out, const QStringList &lines) {
    out.writeListStart();
    for (const QString &line : lines)
        out.writeString(line);
    out.writeListEnd();
}

void readStringList(settings::ValueReader &in, QStringList &lines) {
    in.readListStart();
    lines.clear();
    while (!in.atListEnd())
        lines << in.readString();
    in.readListEnd();
}

void RawBlock::putByte(int offset, uint8_t value) {
    m_bytes[offset] = char(value);
}

void RawBlock::putInt32(int offset, int32_t value) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. Going through uint32_t keeps the
    // shifts well defined for negative values.
    const auto u = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = char((u >> (8 * i)) & 0xFF);
}

void RawBlock::putShortString(int offset, const QString &text) {
    const QByteArray bytes = shortStringBytes(text);
    // Clear the whole field, so that a shorter text leaves no trace of a longer one.
    std::memset(m_bytes.data() + offset, 0, kShortStringSize);
    // The cut keeps bytes.size() at most 255, so it fits the length byte.
    m_bytes[offset] = char(uint8_t(bytes.size()));
    std::memcpy(m_bytes.data() + offset + 1, bytes.constData(), size_t(bytes.size()));
}

void RawBlock::putAttributes(int offset, const AttributeSet &set) {
    putColor(offset, set.color);
    putByte(offset + 4, set.style);
    putByte(offset + 5, set.size);
    putShortString(offset + 6, set.fontName);
    // The four flag bytes start 262 bytes into the set: 4 + 1 + 1 for colour, style and size, then
    // 256 for the font name.
    const int flags = offset + 6 + kShortStringSize;
    putFlag(flags, set.bold);
    putFlag(flags + 1, set.italic);
    putFlag(flags + 2, set.underline);
    putFlag(flags + 3, set.centered);
}

int32_t RawBlock::int32(int offset) const {
    uint32_t u = 0;
    // Shifts the bytes in from the highest down, which reads back exactly what putInt32 wrote.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | uint8_t(m_bytes[offset + i]);
    return int32_t(u);
}

QString RawBlock::shortString(int offset) const {
    const int length = byte(offset);
    return text::fromCp1252(QByteArrayView(m_bytes).sliced(offset + 1, length));
}

AttributeSet RawBlock::attributes(int offset) const {
    AttributeSet set;
    set.color = color(offset);
    set.style = choiceOr(byte(offset + 4), AttributeSet::kMaxStyle, 0);
    set.size = choiceOr(byte(offset + 5), AttributeSet::kMaxSize, 0);
    set.fontName = shortString(offset + 6);
    const int flags = offset + 6 + kShortStringSize;
    set.bold = flag(flags);
    set.italic = flag(flags + 1);
    set.underline = flag(flags + 2);
    set.centered = flag(flags + 3);
    return set;
}

} // namespace gb::html
