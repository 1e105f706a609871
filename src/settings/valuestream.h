#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace gb::settings {

// The tagged little-endian encoding of the program's own definition files.
namespace tag {
constexpr uint8_t EndOfList = 0x00;
constexpr uint8_t StartOfList = 0x01;
constexpr uint8_t Int8 = 0x02;
constexpr uint8_t Int16 = 0x03;
constexpr uint8_t Int32 = 0x04;
constexpr uint8_t String = 0x06;
constexpr uint8_t LongString = 0x0C;
} // namespace tag

// A value stream that cannot be read: a wrong tag ("Invalid property value") or an early end
// ("Stream read error"). Readers of settings files treat every such error alike.
class StreamError : public std::runtime_error {
public:
    explicit StreamError(const char *what) : std::runtime_error(what) {}
};

class ValueWriter {
public:
    void writeListStart();
    void writeListEnd();
    void writeInteger(int32_t value);              // tagged, smallest form
    void writeString(const QByteArray &bytes);     // tagged: 0x06 up to 255 bytes, else 0x0C
    void writeString(const QString &text);         // Windows-1252
    void writeBareString(const QByteArray &bytes); // length byte + at most 255 bytes, untagged
    void writeRaw(const QByteArray &bytes);
    void writeRawByte(uint8_t b);
    void writeRawInt16(int16_t v);
    void writeRawInt32(int32_t v);
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

class ValueReader {
public:
    explicit ValueReader(QByteArray data) : m_data(std::move(data)) {}
    // Every read throws StreamError: "Invalid property value" for a wrong tag, "Stream read
    // error" when the data ends before the value does.
    void readListStart();
    void readListEnd();
    // Looks at the next byte without taking it: true at the end of a list (0x00). False when
    // nothing is left, so that a loop over a list goes on and its next read fails.
    bool atListEnd() const;
    bool atEnd() const { return m_pos >= m_data.size(); }
    int32_t readInteger();        // any of the three integer tags
    QByteArray readStringBytes(); // 0x06 or 0x0C
    QString readString();         // Windows-1252
    QByteArray readBareString();  // length byte + that many bytes, untagged
    QByteArray readRaw(int count);
    uint8_t readRawByte();
    int16_t readRawInt16();
    int32_t readRawInt32();
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }

private:
    uint8_t next();
    QByteArray m_data;
    qsizetype m_pos = 0;
};

} // namespace gb::settings
