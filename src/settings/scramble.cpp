/*
 * Stores short strings as a length byte plus Windows-1252 bytes XORed with a repeating ten-byte
 * key, in raw buffers and on a value stream. storedBytes cuts to 255 bytes before scrambling, so
 * the length always fits one byte.
 */
#include "settings/scramble.h"

#include "platform/text/codepage.h"
#include "settings/valuestream.h"

#include <array>

namespace gb::settings {

namespace {

constexpr std::array<uint8_t, 10> kKey = {0x03, 0x07, 0x0B, 0x04, 0x09, 0x0D, 0x02, 0x08, 0x0C, 0x06};

QByteArray storedBytes(const QString &text) {
    return scramble(text::toCp1252(text).left(255));
}

} // namespace

QByteArray scramble(QByteArrayView bytes) {
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ kKey[static_cast<size_t>(i % 10)]);
    return out;
}

QString unscrambleStored(QByteArrayView stored) {
    const qsizetype zero = stored.indexOf('\0');
    if (zero >= 0)
        stored = stored.first(zero);
    return text::fromCp1252(scramble(stored));
}

QByteArray encodeStoredString(const QString &text) {
    const QByteArray bytes = storedBytes(text);
    QByteArray out;
    out.reserve(bytes.size() + 1);
    out.append(static_cast<char>(bytes.size()));
    out.append(bytes);
    return out;
}

QString decodeStoredString(QByteArrayView data, qsizetype &pos) {
    if (pos < 0 || pos >= data.size()) {
        pos = data.size();
        return QString();
    }
    const qsizetype length = static_cast<uint8_t>(data[pos]);
    // Compares against the bytes left after the length byte: with 10 bytes of data and pos 5, 4
    // remain, so length 4 reads and length 5 gives empty.
    if (length > data.size() - pos - 1) {
        pos = data.size();
        return QString();
    }
    const QByteArrayView stored = data.sliced(pos + 1, length);
    pos += 1 + length;
    return unscrambleStored(stored);
}

void writeStoredString(ValueWriter &writer, const QString &text) {
    writer.writeBareString(storedBytes(text));
}

QString readStoredString(ValueReader &reader) {
    return unscrambleStored(reader.readBareString());
}

} // namespace gb::settings
