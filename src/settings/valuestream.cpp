/*
 * Writes and reads the tagged little-endian value stream. ValueWriter appends tags, lengths and
 * bytes to one growing buffer, whose bytes are then taken through data(). ValueReader walks its
 * own copy with a position, and every read goes through next or readRaw, which throw StreamError
 * once the data runs out. Strings are stored as Windows-1252 bytes.
 */
#include "settings/valuestream.h"

#include "platform/text/codepage.h"

#include <limits>

namespace gb::settings {

namespace {

constexpr const char *kInvalidValue = "Invalid property value";
constexpr const char *kReadError = "Stream read error";

} // namespace

// --- ValueWriter ---------------------------------------------------------------------------

void ValueWriter::writeListStart() {
    m_data.append(char(tag::StartOfList));
}

void ValueWriter::writeListEnd() {
    m_data.append(char(tag::EndOfList));
}

void ValueWriter::writeInteger(int32_t value) {
    // Each value takes the smallest of the three forms. 100 is written as Int8 then 0x64, 200 as
    // Int16 then C8 00, and 40000 as Int32 with four bytes.
    if (value >= -128 && value <= 127) {
        writeRawByte(tag::Int8);
        // The value is cast to int8_t first, so -1 becomes the byte 0xFF that readInteger
        // sign-extends back to -1.
        writeRawByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        writeRawByte(tag::Int16);
        writeRawInt16(static_cast<int16_t>(value));
    } else {
        writeRawByte(tag::Int32);
        writeRawInt32(value);
    }
}

void ValueWriter::writeString(const QByteArray &bytes) {
    // 255 bytes still fit the one-byte length. At 256 the long form with a four-byte length is
    // used.
    if (bytes.size() <= 255) {
        writeRawByte(tag::String);
        writeRawByte(static_cast<uint8_t>(bytes.size()));
    } else {
        writeRawByte(tag::LongString);
        writeRawInt32(static_cast<int32_t>(bytes.size()));
    }
    m_data.append(bytes);
}

void ValueWriter::writeString(const QString &text) {
    writeString(text::toCp1252(text));
}

void ValueWriter::writeBareString(const QByteArray &bytes) {
    // A bare string has only a one-byte length, so bytes past the 255th are dropped.
    const QByteArray cut = bytes.left(255);
    writeRawByte(static_cast<uint8_t>(cut.size()));
    m_data.append(cut);
}

void ValueWriter::writeRaw(const QByteArray &bytes) {
    m_data.append(bytes);
}

void ValueWriter::writeRawByte(uint8_t b) {
    m_data.append(static_cast<char>(b));
}

void ValueWriter::writeRawInt16(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    // Low byte first: 0x1234 is written as 34 12.
    writeRawByte(static_cast<uint8_t>(u & 0xFF));
    writeRawByte(static_cast<uint8_t>(u >> 8));
}

void ValueWriter::writeRawInt32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        writeRawByte(static_cast<uint8_t>((u >> shift) & 0xFF));
}

// --- ValueReader ---------------------------------------------------------------------------

uint8_t ValueReader::next() {
    // Any read past the end throws here, so callers never index past the data.
    if (m_pos >= m_data.size())
        throw StreamError(kReadError);
    return static_cast<uint8_t>(m_data[m_pos++]);
}

void ValueReader::readListStart() {
    if (next() != tag::StartOfList)
        throw StreamError(kInvalidValue);
}

void ValueReader::readListEnd() {
    if (next() != tag::EndOfList)
        throw StreamError(kInvalidValue);
}

bool ValueReader::atListEnd() const {
    // The byte is only looked at, not taken. Past the end it gives false, so a list loop goes on
    // and its next read throws.
    return m_pos < m_data.size() && static_cast<uint8_t>(m_data[m_pos]) == tag::EndOfList;
}

int32_t ValueReader::readInteger() {
    switch (next()) {
    // The byte is cast back through int8_t, so 0xFF reads as -1 and not 255.
    case tag::Int8: return static_cast<int8_t>(next());
    case tag::Int16: return readRawInt16();
    case tag::Int32: return readRawInt32();
    default: throw StreamError(kInvalidValue);
    }
}

QByteArray ValueReader::readStringBytes() {
    switch (next()) {
    // A short string's length is the next byte, 0 to 255.
    case tag::String: return readRaw(next());
    case tag::LongString: {
        const auto length = static_cast<uint32_t>(readRawInt32());
        // Check the length against what is left before allocating anything.
        if (length > static_cast<uint64_t>(remaining()) || length > uint32_t(std::numeric_limits<int>::max()))
            throw StreamError(kReadError);
        return readRaw(static_cast<int>(length));
    }
    default: throw StreamError(kInvalidValue);
    }
}

QString ValueReader::readString() {
    return text::fromCp1252(readStringBytes());
}

QByteArray ValueReader::readBareString() {
    return readRaw(next());
}

QByteArray ValueReader::readRaw(int count) {
    // Reading nothing is allowed. A negative count or one past the end throws, and the position
    // stays where it was.
    if (count < 0 || count > remaining())
        throw StreamError(kReadError);
    QByteArray out = m_data.mid(m_pos, count);
    m_pos += count;
    return out;
}

uint8_t ValueReader::readRawByte() {
    return next();
}

int16_t ValueReader::readRawInt16() {
    const QByteArray b = readRaw(2);
    return static_cast<int16_t>(static_cast<uint8_t>(b[0]) |
                                (static_cast<uint16_t>(static_cast<uint8_t>(b[1])) << 8));
}

int32_t ValueReader::readRawInt32() {
    const QByteArray b = readRaw(4);
    uint32_t u = 0;
    // The bytes are taken from the last to the first, so 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uint8_t>(b[i]);
    return static_cast<int32_t>(u);
}

} // namespace gb::settings
