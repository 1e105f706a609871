/*
 * Implements the accessors of KeyExpression, the message helpers shared by its files, and
 * compareKeys, which orders two tag keys. The accessors read a shared, read-only compiled program,
 * and a default-constructed expression has none, so each of them then returns an empty text, type
 * '\0', length 0 or no fields. compareKeys decodes numeric keys into sign, exponent and digits,
 * reads date keys as little-endian doubles and compares any other key with memcmp.
 */
#include "platform/dbase/keyexpr.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/keyexpr_p.h"
#include "platform/text/codepage.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// KeyExpression itself and the order of keys. Its lexer, parser and evaluator have files of
// their own, sharing keyexpr_p.h.

namespace gb::dbase {

namespace keyexprprivate {

void failExpression(const QByteArray &text, const QString &what) {
    throw DbError(QStringLiteral("Index key expression %1: %2").arg(quoted(text), what));
}

QString quoted(QByteArrayView bytes) {
    return QLatin1Char('"') + text::fromCp1252(bytes) + QLatin1Char('"');
}

} // namespace keyexprprivate

using namespace keyexprprivate;

namespace {

// A numeric key decoded for comparison: sign, power of ten of the first digit, 20 digits.
struct DecodedNumber {
    int sign = 0; // -1, 0 or 1
    int exponent = 0;
    std::array<uint8_t, kNumericKeyDigits> digits{};
};

// Reads the digit count from bits 2-6 of byte 1, capped at 20, and unpacks the nibbles, high one
// first. Leading zero digits are dropped and the exponent is lowered by one for each, so a key
// with leading zeros compares like its shortened form. If every stored digit is zero, the result
// has sign 0 whatever bit 7 says. Example: 36 0D 20 50 gives count 3, digits 2 0 5, exponent 0x36.
DecodedNumber decodeNumericKey(const char *key) {
    const auto *k = reinterpret_cast<const unsigned char *>(key);
    DecodedNumber out;
    const int count = std::min((k[1] >> 2) & 0x1F, kNumericKeyDigits);
    std::array<uint8_t, kNumericKeyDigits> raw{};
    for (int i = 0; i < count; ++i) {
        const unsigned char b = k[2 + i / 2];
        raw[i] = static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F);
    }
    int first = 0;
    while (first < count && raw[first] == 0)
        ++first;
    if (first == count)
        return out; // zero
    out.sign = (k[1] & 0x80) ? -1 : 1;
    // The exponent keeps the 0x34 bias; both keys carry it, so comparisons are unaffected.
    out.exponent = int(k[0]) - first;
    for (int i = first; i < count; ++i)
        out.digits[i - first] = raw[i];
    return out;
}

} // namespace

KeyExpression::KeyExpression() = default;
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(const KeyExpression &) = default;
KeyExpression &KeyExpression::operator=(const KeyExpression &) = default;
KeyExpression::KeyExpression(KeyExpression &&) noexcept = default;
KeyExpression &KeyExpression::operator=(KeyExpression &&) noexcept = default;

bool KeyExpression::isValid() const {
    return d != nullptr;
}

const QByteArray &KeyExpression::text() const {
    static const QByteArray empty;
    return d ? d->text : empty;
}

char KeyExpression::type() const {
    return d ? d->type : '\0';
}

int KeyExpression::length() const {
    return d ? d->length : 0;
}

QVector<int> KeyExpression::fieldsUsed() const {
    return d ? d->fields : QVector<int>();
}

int compareKeys(char keyType, const char *a, const char *b, int length) {
    // A buffer shorter than a full numeric or date key is compared byte by byte instead.
    if (keyType == 'N' && length >= kNumericKeyLength) {
        const DecodedNumber x = decodeNumericKey(a), y = decodeNumericKey(b);
        if (x.sign != y.sign)
            return x.sign < y.sign ? -1 : 1;
        if (x.sign == 0)
            return 0;
        // Exponent first, then digits. Multiplying by the sign reverses the order among negatives:
        // -20.5 (exponent 0x36) sorts before -3 (0x35).
        int magnitude = x.exponent < y.exponent ? -1 : x.exponent > y.exponent ? 1 : 0;
        for (int i = 0; magnitude == 0 && i < kNumericKeyDigits; ++i)
            magnitude = x.digits[i] < y.digits[i] ? -1 : x.digits[i] > y.digits[i] ? 1 : 0;
        return magnitude * x.sign;
    }
    if (keyType == 'D' && length >= kDateKeyLength) {
        auto value = [](const char *p) {
            uint64_t bits;
            std::memcpy(&bits, p, sizeof bits);
            return std::bit_cast<double>(qFromLittleEndian(bits));
        };
        const double x = value(a), y = value(b);
        // NaN (a damaged key) orders before every date.
        const bool xn = x != x, yn = y != y;
        if (xn || yn)
            return xn == yn ? 0 : xn ? -1 : 1;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A zero or negative length makes the keys equal.
    if (length <= 0)
        return 0;
    // memcmp compares bytes as unsigned, so Windows-1252 letters above 0x7F sort after ASCII.
    const int cmp = std::memcmp(a, b, static_cast<size_t>(length));
    return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
}

} // namespace gb::dbase
