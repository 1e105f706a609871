#include "platform/text/codepage.h"

#include <array>
#include <cstring>

namespace gb::text {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the five bytes that are not assigned.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encodeOne(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    if (u < 0xA0 && kHigh[u - 0x80] == 0)
        return static_cast<char>(u); // the unassigned bytes, kept as they came

    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void toCp1252(QStringView text, char *out) {
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Four characters at a time while they are ASCII (the same mask in every lane).
        if (i + 4 <= n) {
            quint64 four;
            std::memcpy(&four, p + i, sizeof four);
            if ((four & 0xFF80FF80FF80FF80ULL) == 0) {
                for (int k = 0; k < 4; ++k)
                    out[i + k] = static_cast<char>(p[i + k]);
                i += 4;
                continue;
            }
        }
        const char16_t u = p[i];
        out[i++] = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? static_cast<char>(u) : encodeOne(u);
    }
}

QByteArray toCp1252(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    toCp1252(text, out.data());
    return out;
}

QString fromCp1252(QByteArrayView bytes) {
    // Latin-1 is Windows-1252 but for the bytes 0x80 to 0x9F: those are put right afterwards.
    QString out = QString::fromLatin1(bytes);
    char16_t *d = nullptr;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 || b >= 0xA0)
            continue;
        if (!d)
            d = reinterpret_cast<char16_t *>(out.data());
        // Unassigned bytes are kept as their C1 control code point so that they round-trip.
        if (const char16_t u = kHigh[b - 0x80])
            d[i] = u;
    }
    return out;
}

// y diaeresis (0xFF) stays as it is: it is the highest byte, and range bounds built from it
// must stay above every upper-cased key.
char upperCp1252(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 32);
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A); // s caron
    case 0x9C: return static_cast<char>(0x8C); // oe
    case 0x9E: return static_cast<char>(0x8E); // z caron
    default: return c;
    }
}

QByteArray upperCp1252(QByteArrayView bytes) {
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = upperCp1252(bytes[i]);
    return out;
}

} // namespace gb::text
