#include "platform/dbase/keyexpr_p.h"

#include "platform/text/codepage.h"

#include <QDate>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The evaluator of compiled key expressions: a row to a key, numbers and dates to their key
// forms.

namespace gb::dbase {

using namespace keyexprprivate;

namespace {

Int128 clampNumber(Int128 v) {
    return v > kMaxNumber ? kMaxNumber : v < -kMaxNumber ? -kMaxNumber : v;
}

const std::array<char, 256> &upperTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = text::upperCp1252(static_cast<char>(i));
        return t;
    }();
    return table;
}

// Writes the decimal digits of v (no leading zeros, "0" for zero); returns how many.
int toDecimal(UInt128 v, char *out) {
    constexpr uint64_t k18 = 1000000000000000000ULL;
    char tmp[48];
    int n = 0;
    auto put = [&](uint64_t x, bool full) {
        for (int i = 0; (full && i < 18) || (!full && (x != 0 || i == 0)); ++i) {
            tmp[n++] = static_cast<char>('0' + x % 10);
            x /= 10;
        }
    };
    if (v < k18) {
        put(static_cast<uint64_t>(v), false);
    } else {
        const UInt128 hi = v / k18;
        put(static_cast<uint64_t>(v % k18), true);
        if (hi < k18) {
            put(static_cast<uint64_t>(hi), false);
        } else {
            put(static_cast<uint64_t>(hi % k18), true);
            put(static_cast<uint64_t>(hi / k18), false);
        }
    }
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

} // namespace

// Reads a number the way VAL() and numeric fields are read: leading blanks, a sign, digits, a
// point and decimals, an exponent; reading stops at the first other character. Text without
// digits is 0. Decimals past the ninth are rounded half away from zero.
Int128 keyexprprivate::parseNumber(const char *p, qsizetype n) {
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        ++i;
    }
    constexpr Int128 kMantissaLimit = pow10(30);
    Int128 mantissa = 0;
    int exponent = 0;
    bool any = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        any = true;
        if (mantissa < kMantissaLimit)
            mantissa = mantissa * 10 + (p[i] - '0');
        else
            ++exponent;
    }
    if (i < n && p[i] == '.') {
        for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            any = true;
            if (mantissa < kMantissaLimit) {
                mantissa = mantissa * 10 + (p[i] - '0');
                --exponent;
            }
        }
    }
    if (!any)
        return 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (p[j] == '-' || p[j] == '+')) {
            expNegative = p[j] == '-';
            ++j;
        }
        int e = 0;
        bool expDigits = false;
        for (; j < n && p[j] >= '0' && p[j] <= '9'; ++j) {
            expDigits = true;
            e = std::min(e * 10 + (p[j] - '0'), 1000);
        }
        if (expDigits)
            exponent += expNegative ? -e : e;
    }
    Int128 value;
    const int shift = exponent + kDecimals;
    if (mantissa == 0) {
        value = 0;
    } else if (shift >= 0) {
        value = shift > 37 || mantissa > kMaxNumber / pow10(shift) ? kMaxNumber : mantissa * pow10(shift);
    } else if (-shift > 37) {
        value = 0;
    } else {
        const Int128 unit = pow10(-shift);
        value = (mantissa + unit / 2) / unit;
    }
    value = clampNumber(value);
    return negative ? -value : value;
}

int64_t keyexprprivate::julianDay(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? date.toJulianDay() : 0;
}

namespace {

// A date field: YYYYMMDD. Blank or unreadable text is the empty date.
int64_t parseDate(QByteArrayView bytes) {
    if (bytes.size() < 8)
        return 0;
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int pos = 0;
    for (int part = 0; part < 3; ++part) {
        for (int k = 0; k < widths[part]; ++k, ++pos) {
            const char c = bytes[pos];
            if (c < '0' || c > '9')
                return 0;
            parts[part] = parts[part] * 10 + (c - '0');
        }
    }
    return julianDay(parts[0], parts[1], parts[2]);
}

bool civilDate(int64_t jd, int &year, int &month, int &day) {
    if (jd <= 0 || jd > 10000000)
        return false;
    const QDate date = QDate::fromJulianDay(jd);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    date.getDate(&year, &month, &day);
    return true;
}

void putDigits(char *out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// STR(): right-justified in len bytes, rounded half away from zero to dec decimals. When that
// does not fit, fewer decimals are shown; when not even the integer part fits, len asterisks.
void formatStr(Int128 value, int len, int dec, char *out) {
    const bool negative = value < 0;
    // The digits of the value with its kDecimals decimals, at least one before the point, after
    // one spare zero that takes the carry of rounding up.
    char digits[64];
    char *const all = digits + 1;
    int n = toDecimal(static_cast<UInt128>(negative ? -value : value), all);
    if (n < kDecimals + 1) {
        std::memmove(all + (kDecimals + 1 - n), all, n);
        std::memset(all, '0', kDecimals + 1 - n);
        n = kDecimals + 1;
    }
    for (int d = dec; d >= 0; --d) {
        const int shown = std::min(d, kDecimals); // decimals that come from the value
        int keep = n - (kDecimals - shown);       // digits of the value rounded to `shown` decimals
        char rounded[64];
        rounded[0] = '0';
        std::memcpy(rounded + 1, all, keep);
        if (keep < n && all[keep] >= '5') { // half away from zero
            int k = keep;
            while (rounded[k] == '9')
                rounded[k--] = '0';
            ++rounded[k];
        }
        ++keep; // with the spare digit
        int first = 0;
        while (first < keep - shown - 1 && rounded[first] == '0')
            ++first;
        const bool minus =
            negative && std::any_of(rounded + first, rounded + keep, [](char c) { return c != '0'; });
        const int intDigits = keep - first - shown;
        const int total = int(minus) + intDigits + (d > 0 ? 1 + d : 0);
        if (total > len)
            continue;
        char *p = out;
        std::memset(p, ' ', len - total);
        p += len - total;
        if (minus)
            *p++ = '-';
        std::memcpy(p, rounded + first, intDigits);
        p += intDigits;
        if (d > 0) {
            *p++ = '.';
            std::memcpy(p, rounded + first + intDigits, shown);
            p += shown;
            std::memset(p, '0', d - shown);
        }
        return;
    }
    std::memset(out, '*', len);
}

// dBASE IV MDX numeric key, 12 bytes:
//   byte 0      0x34 + the position of the decimal point relative to the first significant
//               digit: 0x35 for 1 to 9.99, 0x36 for 10 to 99.9, 0x33 for 0.01 to 0.099...
//   byte 1      bit 7 the sign (set for negative numbers), bits 2-6 the number of digits
//               stored, bit 0 always set
//   bytes 2-11  the significant digits as packed BCD, high nibble first, padded with zeros.
//               Trailing zeros after the decimal point are not stored.
// Zero is 34 01 followed by zeros. 20.50 is 36 0D 20 50 00...
void encodeNumericKey(Int128 value, char *out) {
    std::memset(out, 0, kNumericKeyLength);
    const bool negative = value < 0;
    char digits[48];
    const int n = toDecimal(static_cast<UInt128>(negative ? -value : value), digits);
    // digits is the integer part followed by kDecimals decimals; with leading zeros dropped.
    const int intDigits = n - kDecimals; // may be <= 0 for values below 1
    int first = 0;
    while (first < n && digits[first] == '0')
        ++first;
    if (first == n) {
        out[0] = static_cast<char>(kNumericKeyBias);
        out[1] = 0x01;
        return;
    }
    int last = n; // one past the last digit stored
    while (last > first + 1 && last > intDigits && digits[last - 1] == '0')
        --last;
    const int count = std::min(last - first, kNumericKeyDigits);
    out[0] = static_cast<char>(kNumericKeyBias + intDigits);
    out[1] = static_cast<char>((negative ? 0x80 : 0) | (count << 2) | 0x01);
    for (int i = 0; i < count; ++i) {
        const int digit = digits[first + i] - '0';
        auto &b = reinterpret_cast<unsigned char &>(out[2 + i / 2]);
        b |= static_cast<unsigned char>(i % 2 == 0 ? digit << 4 : digit);
    }
}

// dBASE IV MDX date key: the Julian day number as a little-endian IEEE double; 0 for an
// empty date.
void encodeDateKey(int64_t jd, char *out) {
    const auto bits = qToLittleEndian(std::bit_cast<uint64_t>(static_cast<double>(jd)));
    std::memcpy(out, &bits, sizeof bits);
}

bool compareResult(Rel rel, int cmp) {
    switch (rel) {
    case Rel::Eq: return cmp == 0;
    case Rel::Ne: return cmp != 0;
    case Rel::Lt: return cmp < 0;
    case Rel::Le: return cmp <= 0;
    case Rel::Gt: return cmp > 0;
    case Rel::Ge: return cmp >= 0;
    }
    return false;
}

// Evaluates the nodes of a program over a row (a class of this file alone, so that the compiler
// sees every call of these recursive functions).
class Evaluator {
public:
    explicit Evaluator(const Program &program) : nodes(program.nodes) {}
    int evalChar(int i, const RowView &row, char *dst, char *scratch) const;
    Int128 evalNum(int i, const RowView &row, char *scratch) const;
    int64_t evalDate(int i, const RowView &row, char *scratch) const;
    bool evalBool(int i, const RowView &row, char *scratch) const;
    int evalInt(int i, const RowView &row, char *scratch) const {
        const Int128 v = evalNum(i, row, scratch) / kScale;
        return static_cast<int>(std::clamp<Int128>(v, -1000000000, 1000000000));
    }

private:
    const std::vector<Node> &nodes;
};

int Evaluator::evalChar(int i, const RowView &row, char *dst, char *scratch) const {
    const Node &n = nodes[i];
    switch (n.op) {
    case Op::FieldChar: {
        const QByteArrayView v = row.fieldBytes(n.field);
        const int len = static_cast<int>(std::min<qsizetype>(v.size(), n.width));
        std::memcpy(dst, v.data(), len);
        std::memset(dst + len, ' ', n.width - len);
        return n.width;
    }
    case Op::LitChar: std::memcpy(dst, n.str.constData(), n.width); return n.width;
    case Op::Concat: {
        const int la = evalChar(n.a, row, dst, scratch);
        return la + evalChar(n.b, row, dst + la, scratch);
    }
    case Op::ConcatTrim: {
        const int la = evalChar(n.a, row, dst, scratch);
        int kept = la;
        while (kept > 0 && dst[kept - 1] == ' ')
            --kept;
        const int lb = evalChar(n.b, row, dst + kept, scratch);
        std::memset(dst + kept + lb, ' ', la - kept);
        return la + lb;
    }
    case Op::Upper: {
        const int len = evalChar(n.a, row, dst, scratch);
        const auto &table = upperTable();
        for (int k = 0; k < len; ++k)
            dst[k] = table[static_cast<unsigned char>(dst[k])];
        return len;
    }
    case Op::Substr: {
        char *src = scratch + n.scratch;
        const int srcLen = evalChar(n.a, row, src, scratch);
        const int start = std::max(evalInt(n.b, row, scratch), 1);
        int count = n.c >= 0 ? evalInt(n.c, row, scratch) : srcLen - start + 1;
        count = std::clamp(count, 0, n.width);
        const int avail = std::clamp(srcLen - (start - 1), 0, count);
        if (avail > 0)
            std::memcpy(dst, src + start - 1, avail);
        if (!n.fixed)
            return avail;
        std::memset(dst + avail, ' ', n.width - avail);
        return n.width;
    }
    case Op::Right: {
        char *src = scratch + n.scratch;
        const int srcLen = evalChar(n.a, row, src, scratch);
        const int count = std::clamp(evalInt(n.b, row, scratch), 0, std::min(srcLen, n.width));
        std::memcpy(dst, src + srcLen - count, count);
        return count;
    }
    case Op::Trim: {
        int len = evalChar(n.a, row, dst, scratch);
        while (len > 0 && dst[len - 1] == ' ')
            --len;
        return len;
    }
    case Op::LTrim: {
        const int len = evalChar(n.a, row, dst, scratch);
        int skip = 0;
        while (skip < len && dst[skip] == ' ')
            ++skip;
        std::memmove(dst, dst + skip, len - skip);
        return len - skip;
    }
    case Op::MLine: {
        const int line = evalInt(n.b, row, scratch);
        const QByteArray memo = row.memoText(n.field);
        const char *p = memo.constData();
        const char *end = p + memo.size();
        if (const void *eof = std::memchr(p, 0x1A, memo.size())) // end-of-text mark of old memos
            end = static_cast<const char *>(eof);
        int len = 0;
        // Lines end at CR LF, LF or CR.
        for (int k = 1; k < line && p != nullptr; ++k) {
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            if (p == end)
                p = nullptr; // fewer lines than that
            else
                p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        }
        if (line >= 1 && p != nullptr) {
            const char *q = p;
            while (q < end && *q != '\r' && *q != '\n' && q - p < n.width)
                ++q;
            len = static_cast<int>(q - p);
            std::memcpy(dst, p, len);
        }
        std::memset(dst + len, ' ', n.width - len);
        return n.width;
    }
    case Op::Str: formatStr(evalNum(n.a, row, scratch), n.width, n.p2, dst); return n.width;
    case Op::Dtos: {
        int y, m, d;
        if (!civilDate(evalDate(n.a, row, scratch), y, m, d)) {
            std::memset(dst, ' ', 8);
        } else {
            putDigits(dst, y, 4);
            putDigits(dst + 4, m, 2);
            putDigits(dst + 6, d, 2);
        }
        return 8;
    }
    case Op::Dtoc: {
        int y, m, d;
        if (!civilDate(evalDate(n.a, row, scratch), y, m, d)) {
            std::memcpy(dst, "  /  /  ", 8);
        } else {
            putDigits(dst, m, 2);
            dst[2] = '/';
            putDigits(dst + 3, d, 2);
            dst[5] = '/';
            putDigits(dst + 6, y % 100, 2);
        }
        return 8;
    }
    case Op::IifChar: return evalChar(evalBool(n.a, row, scratch) ? n.b : n.c, row, dst, scratch);
    default: return 0;
    }
}

Int128 Evaluator::evalNum(int i, const RowView &row, char *scratch) const {
    const Node &n = nodes[i];
    switch (n.op) {
    case Op::FieldNum: {
        const QByteArrayView v = row.fieldBytes(n.field);
        return parseNumber(v.data(), v.size());
    }
    case Op::FieldInt: {
        const QByteArrayView v = row.fieldBytes(n.field);
        if (v.size() < 4)
            return 0;
        return Int128(qFromLittleEndian<qint32>(v.data())) * kScale;
    }
    case Op::LitNum: return n.num;
    case Op::Add: return clampNumber(evalNum(n.a, row, scratch) + evalNum(n.b, row, scratch));
    case Op::Sub: return clampNumber(evalNum(n.a, row, scratch) - evalNum(n.b, row, scratch));
    case Op::Neg: return -evalNum(n.a, row, scratch);
    case Op::Val: {
        char *buf = scratch + n.scratch;
        const int len = evalChar(n.a, row, buf, scratch);
        return parseNumber(buf, len);
    }
    case Op::DateDiff: return Int128(evalDate(n.a, row, scratch) - evalDate(n.b, row, scratch)) * kScale;
    case Op::IifNum: return evalNum(evalBool(n.a, row, scratch) ? n.b : n.c, row, scratch);
    default: return 0;
    }
}

int64_t Evaluator::evalDate(int i, const RowView &row, char *scratch) const {
    const Node &n = nodes[i];
    switch (n.op) {
    case Op::FieldDate: return parseDate(row.fieldBytes(n.field));
    case Op::LitDate: return n.jd;
    case Op::DateAdd:
    case Op::DateSub: {
        constexpr Int128 kMaxDays = 1000000000000LL;
        const Int128 days = std::clamp<Int128>(evalNum(n.b, row, scratch) / kScale, -kMaxDays, kMaxDays);
        const int64_t delta = static_cast<int64_t>(days);
        return evalDate(n.a, row, scratch) + (n.op == Op::DateAdd ? delta : -delta);
    }
    case Op::IifDate: return evalDate(evalBool(n.a, row, scratch) ? n.b : n.c, row, scratch);
    default: return 0;
    }
}

bool Evaluator::evalBool(int i, const RowView &row, char *scratch) const {
    const Node &n = nodes[i];
    switch (n.op) {
    case Op::FieldBool: {
        const QByteArrayView v = row.fieldBytes(n.field);
        return !v.isEmpty() && (v[0] == 'T' || v[0] == 't' || v[0] == 'Y' || v[0] == 'y');
    }
    case Op::LitBool: return n.p1 != 0;
    case Op::Not: return !evalBool(n.a, row, scratch);
    case Op::And: return evalBool(n.a, row, scratch) && evalBool(n.b, row, scratch);
    case Op::Or: return evalBool(n.a, row, scratch) || evalBool(n.b, row, scratch);
    case Op::CmpChar: {
        // As dBASE with SET EXACT OFF: the left side is compared over the length of the right
        // one, padded with blanks when shorter.
        char *left = scratch + n.scratch;
        char *right = left + nodes[n.a].width;
        const int la = evalChar(n.a, row, left, scratch);
        const int lb = evalChar(n.b, row, right, scratch);
        int cmp = 0;
        for (int k = 0; k < lb && cmp == 0; ++k) {
            const auto ca = static_cast<unsigned char>(k < la ? left[k] : ' ');
            const auto cb = static_cast<unsigned char>(right[k]);
            cmp = ca < cb ? -1 : ca > cb ? 1 : 0;
        }
        return compareResult(n.rel, cmp);
    }
    case Op::CmpNum: {
        const Int128 x = evalNum(n.a, row, scratch), y = evalNum(n.b, row, scratch);
        return compareResult(n.rel, x < y ? -1 : x > y ? 1 : 0);
    }
    case Op::CmpDate: {
        const int64_t x = evalDate(n.a, row, scratch), y = evalDate(n.b, row, scratch);
        return compareResult(n.rel, x < y ? -1 : x > y ? 1 : 0);
    }
    case Op::Contains: {
        char *needle = scratch + n.scratch;
        char *hay = needle + nodes[n.a].width;
        const int ln = evalChar(n.a, row, needle, scratch);
        const int lh = evalChar(n.b, row, hay, scratch);
        return QByteArrayView(hay, lh).contains(QByteArrayView(needle, ln));
    }
    case Op::IifBool: return evalBool(evalBool(n.a, row, scratch) ? n.b : n.c, row, scratch);
    default: return false;
    }
}

} // namespace

QByteArray KeyExpression::evaluate(const RowView &row) const {
    if (!d)
        return {};
    QByteArray key(d->length, Qt::Uninitialized);
    QVarLengthArray<char, 1024> scratch(d->scratchSize);
    const Evaluator program(*d);
    switch (d->type) {
    case 'C': {
        const int len = program.evalChar(d->root, row, key.data(), scratch.data());
        std::memset(key.data() + len, ' ', d->length - len);
        break;
    }
    case 'N': encodeNumericKey(program.evalNum(d->root, row, scratch.data()), key.data()); break;
    case 'D': encodeDateKey(program.evalDate(d->root, row, scratch.data()), key.data()); break;
    default: break;
    }
    return key;
}

} // namespace gb::dbase
