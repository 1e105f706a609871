#include "platform/dbase/keyexpr.h"

#include "platform/dbase/dberror.h"
#include "platform/text/codepage.h"

#include <QDate>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// A key expression is parsed once into a small tree of typed nodes held in one vector. Every
// character node has a width fixed at compile time: the most bytes it can produce. Evaluating a
// character node writes at most that many bytes at a destination and returns how many it wrote
// (TRIM and friends may write fewer); the key is padded with blanks at the end. Nodes that need
// a child's value somewhere else than at their own destination (SUBSTR, comparisons...) own a
// region of a scratch buffer whose size is also known at compile time, so an evaluation
// allocates nothing but the key it returns (and the memo text MLINE reads).
//
// Numbers are exact decimals: a 128-bit integer counting billionths. Dates are Julian day
// numbers; an empty date is day 0.

namespace gb::dbase {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int kMaxKeyLength = KeyExpression::kMaxKeyLength;
constexpr int kMemoLineWidth = KeyExpression::kMemoLineWidth;
constexpr int kMaxValueWidth = 4096;  // widest character value inside an expression
constexpr int kNumericKeyLength = 12; // dBASE IV MDX numeric key
constexpr int kDateKeyLength = 8;     // dBASE IV MDX date key
constexpr int kDecimals = 9;          // decimals kept by numbers
constexpr int64_t kScale = 1000000000;
constexpr int kNumericKeyBias = 0x34; // exponent byte of a numeric key for a value in [1, 10)
constexpr int kNumericKeyDigits = 20;

constexpr Int128 pow10(int n) {
    Int128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// Numbers saturate at +-10^28 instead of overflowing.
constexpr Int128 kMaxNumber = pow10(28 + kDecimals);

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

// Reads a number the way VAL() and numeric fields are read: leading blanks, a sign, digits, a
// point and decimals, an exponent; reading stops at the first other character. Text without
// digits is 0. Decimals past the ninth are rounded half away from zero.
Int128 parseNumber(const char *p, qsizetype n) {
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

int64_t julianDay(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? date.toJulianDay() : 0;
}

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

enum class Op : uint8_t {
    // character
    FieldChar,
    LitChar,
    Concat,
    ConcatTrim,
    Upper,
    Substr,
    Right,
    Trim,
    LTrim,
    MLine,
    Str,
    Dtos,
    Dtoc,
    IifChar,
    // numeric
    FieldNum,
    FieldInt,
    LitNum,
    Add,
    Sub,
    Neg,
    Val,
    DateDiff,
    IifNum,
    // date
    FieldDate,
    LitDate,
    DateAdd,
    DateSub,
    IifDate,
    // logical
    FieldBool,
    LitBool,
    Not,
    And,
    Or,
    CmpChar,
    CmpNum,
    CmpDate,
    Contains,
    IifBool,
    // a memo column, only read through MLINE
    FieldMemo,
};

enum class Rel : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct Node {
    Op op = Op::LitChar;
    char type = 'C'; // 'C', 'N', 'D', 'L' or 'M'
    Rel rel = Rel::Eq;
    bool fixed = false; // SUBSTR/LEFT with a length: pad the result to the width
    int width = 0;      // character nodes: most bytes produced
    int a = -1, b = -1, c = -1;
    int field = -1;
    int scratch = 0; // offset of this node's region of the scratch buffer
    int p1 = 0, p2 = 0;
    Int128 num = 0;
    int64_t jd = 0;
    QByteArray str;
};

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

// A compiled expression.
struct Program {
    QByteArray text;
    std::vector<Node> nodes;
    int root = -1;
    char type = 'C';
    int length = 0;
    int scratchSize = 0;
    QVector<int> fields;

    int evalChar(int i, const RowView &row, char *dst, char *scratch) const;
    Int128 evalNum(int i, const RowView &row, char *scratch) const;
    int64_t evalDate(int i, const RowView &row, char *scratch) const;
    bool evalBool(int i, const RowView &row, char *scratch) const;
    int evalInt(int i, const RowView &row, char *scratch) const {
        const Int128 v = evalNum(i, row, scratch) / kScale;
        return static_cast<int>(std::clamp<Int128>(v, -1000000000, 1000000000));
    }
};

} // namespace

struct KeyExpression::Impl : Program {};

int Program::evalChar(int i, const RowView &row, char *dst, char *scratch) const {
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

Int128 Program::evalNum(int i, const RowView &row, char *scratch) const {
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

int64_t Program::evalDate(int i, const RowView &row, char *scratch) const {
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

bool Program::evalBool(int i, const RowView &row, char *scratch) const {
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

namespace {

enum class Tok : uint8_t {
    End,
    Ident,
    Number,
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Arrow,
    Relop,
    Dollar,
    And,
    Or,
    Not,
    True,
    False,
};

struct Token {
    Tok kind = Tok::End;
    int pos = 0; // 0-based offset in the text
    int len = 0;
    Rel rel = Rel::Eq;
    QByteArray text; // identifier (upper case), string contents or date contents
};

struct Function {
    const char *name;
    int minArgs;
    int maxArgs;
};

constexpr Function kFunctions[] = {
    {"UPPER", 1, 1}, {"SUBSTR", 2, 3}, {"LEFT", 2, 2},  {"RIGHT", 2, 2}, {"TRIM", 1, 1},
    {"RTRIM", 1, 1}, {"LTRIM", 1, 1},  {"MLINE", 2, 2}, {"DTOS", 1, 1},  {"DTOC", 1, 1},
    {"STR", 1, 3},   {"VAL", 1, 1},    {"IIF", 3, 3},
};

const char *typeName(char type) {
    switch (type) {
    case 'C': return "character";
    case 'N': return "numeric";
    case 'D': return "date";
    case 'L': return "logical";
    case 'M': return "memo";
    default: return "unknown";
    }
}

QString quoted(QByteArrayView bytes) {
    return QLatin1Char('"') + text::fromCp1252(bytes) + QLatin1Char('"');
}

class Parser {
public:
    Parser(const QByteArray &text, const FieldList &fields, Program &out)
        : m_text(text), m_fields(fields), m_out(out) {}

    void run() {
        tokenize();
        if (peek().kind == Tok::End)
            fail(QStringLiteral("the expression is empty"));
        const int root = parseOr();
        if (peek().kind == Tok::RParen)
            fail(QStringLiteral("unbalanced parenthesis: unexpected \")\" at position %1")
                     .arg(peek().pos + 1));
        if (peek().kind != Tok::End)
            fail(QStringLiteral("unexpected %1 at position %2 after the end of the expression")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1));
        const Node &r = node(root);
        m_out.root = root;
        switch (r.type) {
        case 'C':
            if (r.width == 0)
                fail(QStringLiteral("the key is empty"));
            if (r.width > kMaxKeyLength)
                fail(QStringLiteral("the key is too long (%1 bytes, at most %2)")
                         .arg(r.width)
                         .arg(kMaxKeyLength));
            m_out.type = 'C';
            m_out.length = r.width;
            break;
        case 'N':
            m_out.type = 'N';
            m_out.length = kNumericKeyLength;
            break;
        case 'D':
            m_out.type = 'D';
            m_out.length = kDateKeyLength;
            break;
        case 'M': fail(QStringLiteral("a memo column can only be used through MLINE()")); break;
        default:
            fail(QStringLiteral("a %1 expression cannot be an index key")
                     .arg(QLatin1String(typeName(r.type))));
        }
        std::sort(m_out.fields.begin(), m_out.fields.end());
        m_out.fields.erase(std::unique(m_out.fields.begin(), m_out.fields.end()), m_out.fields.end());
    }

private:
    [[noreturn]] void fail(const QString &what) const {
        throw DbError(QStringLiteral("Index key expression %1: %2").arg(quoted(m_text), what));
    }

    // ---- tokens

    static bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    QString tokenText(const Token &t) const {
        if (t.kind == Tok::End)
            return QStringLiteral("end of text");
        return quoted(QByteArrayView(m_text).sliced(t.pos, t.len));
    }

    void tokenize() {
        const QByteArray &s = m_text;
        const int n = static_cast<int>(s.size());
        int i = 0;
        while (true) {
            while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
                ++i;
            Token t;
            t.pos = i;
            if (i >= n) {
                m_tokens.push_back(t);
                return;
            }
            const char c = s[i];
            auto single = [&](Tok kind) {
                t.kind = kind;
                ++i;
            };
            if (isIdentStart(c)) {
                while (i < n && isIdentChar(s[i]))
                    ++i;
                t.kind = Tok::Ident;
                t.text = s.mid(t.pos, i - t.pos).toUpper();
            } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
                while (i < n && isDigit(s[i]))
                    ++i;
                if (i < n && s[i] == '.')
                    for (++i; i < n && isDigit(s[i]);)
                        ++i;
                t.kind = Tok::Number;
                t.text = s.mid(t.pos, i - t.pos);
            } else if (c == '"' || c == '\'' || c == '[') {
                const char close = c == '[' ? ']' : c;
                const int end = static_cast<int>(s.indexOf(close, i + 1));
                if (end < 0)
                    fail(QStringLiteral("unterminated string starting at position %1").arg(i + 1));
                t.kind = Tok::String;
                t.text = s.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == '{') {
                const int end = static_cast<int>(s.indexOf('}', i + 1));
                if (end < 0)
                    fail(QStringLiteral("unterminated date constant starting at position %1").arg(i + 1));
                t.kind = Tok::Date;
                t.text = s.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == '.') {
                const int end = static_cast<int>(s.indexOf('.', i + 1));
                const QByteArray word = end > i ? s.mid(i + 1, end - i - 1).toUpper() : QByteArray();
                if (word == "AND")
                    t.kind = Tok::And;
                else if (word == "OR")
                    t.kind = Tok::Or;
                else if (word == "NOT")
                    t.kind = Tok::Not;
                else if (word == "T" || word == "Y")
                    t.kind = Tok::True;
                else if (word == "F" || word == "N")
                    t.kind = Tok::False;
                else
                    fail(QStringLiteral("unexpected \".\" at position %1").arg(i + 1));
                i = end + 1;
            } else if (c == '(') {
                single(Tok::LParen);
            } else if (c == ')') {
                single(Tok::RParen);
            } else if (c == ',') {
                single(Tok::Comma);
            } else if (c == '+') {
                single(Tok::Plus);
            } else if (c == '-') {
                if (i + 1 < n && s[i + 1] == '>') {
                    t.kind = Tok::Arrow;
                    i += 2;
                } else {
                    single(Tok::Minus);
                }
            } else if (c == '*') {
                single(Tok::Star);
            } else if (c == '/') {
                single(Tok::Slash);
            } else if (c == '$') {
                single(Tok::Dollar);
            } else if (c == '=') {
                t.kind = Tok::Relop;
                t.rel = Rel::Eq;
                i += (i + 1 < n && s[i + 1] == '=') ? 2 : 1;
            } else if (c == '#') {
                t.kind = Tok::Relop;
                t.rel = Rel::Ne;
                ++i;
            } else if (c == '!') {
                if (i + 1 < n && s[i + 1] == '=') {
                    t.kind = Tok::Relop;
                    t.rel = Rel::Ne;
                    i += 2;
                } else {
                    single(Tok::Not);
                }
            } else if (c == '<' || c == '>') {
                t.kind = Tok::Relop;
                const char next = i + 1 < n ? s[i + 1] : '\0';
                if (c == '<' && next == '>') {
                    t.rel = Rel::Ne;
                    i += 2;
                } else if (next == '=') {
                    t.rel = c == '<' ? Rel::Le : Rel::Ge;
                    i += 2;
                } else {
                    t.rel = c == '<' ? Rel::Lt : Rel::Gt;
                    ++i;
                }
            } else {
                fail(QStringLiteral("unexpected %1 at position %2")
                         .arg(quoted(QByteArrayView(s.constData() + i, 1)))
                         .arg(i + 1));
            }
            t.len = i - t.pos;
            m_tokens.push_back(t);
        }
    }

    const Token &peek() const { return m_tokens[m_next]; }
    const Token &take() { return m_tokens[m_next++]; }
    bool accept(Tok kind) {
        if (peek().kind != kind)
            return false;
        ++m_next;
        return true;
    }

    // ---- nodes

    Node &node(int i) { return m_out.nodes[i]; }

    int add(Node n) {
        if (n.type == 'C' && n.width > kMaxValueWidth)
            fail(QStringLiteral("a character value is too long (%1 bytes)").arg(n.width));
        m_out.nodes.push_back(std::move(n));
        return static_cast<int>(m_out.nodes.size()) - 1;
    }

    int reserveScratch(int bytes) {
        const int offset = m_out.scratchSize;
        m_out.scratchSize += bytes;
        return offset;
    }

    void expectType(int i, char type, const QString &where) {
        const char actual = node(i).type;
        if (actual != type)
            fail(QStringLiteral("%1 must be %2, not %3")
                     .arg(where, QLatin1String(typeName(type)), QLatin1String(typeName(actual))));
    }

    // A whole-number constant such as the 1 and 40 of SUBSTR(NAME, 1, 40).
    bool constantInt(int i, int &value) {
        const Node &n = node(i);
        Int128 v;
        if (n.op == Op::LitNum)
            v = n.num;
        else if (n.op == Op::Neg && node(n.a).op == Op::LitNum)
            v = -node(n.a).num;
        else
            return false;
        v /= kScale;
        value = static_cast<int>(std::clamp<Int128>(v, -1000000, 1000000));
        return true;
    }

    // ---- grammar, lowest precedence first

    // Guards the recursion of the parser against absurdly nested text.
    struct Depth {
        explicit Depth(Parser &p) : parser(p) {
            if (++parser.m_depth > kMaxDepth)
                parser.fail(QStringLiteral("the expression is nested too deeply"));
        }
        ~Depth() { --parser.m_depth; }
        Depth(const Depth &) = delete;
        Depth &operator=(const Depth &) = delete;
        Parser &parser;
    };
    static constexpr int kMaxDepth = 200;

    int parseOr() {
        const Depth depth(*this);
        int left = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            const int right = parseAnd();
            left = logical(Op::Or, left, right, QStringLiteral(".OR."));
        }
        return left;
    }

    int parseAnd() {
        int left = parseNot();
        while (peek().kind == Tok::And) {
            take();
            const int right = parseNot();
            left = logical(Op::And, left, right, QStringLiteral(".AND."));
        }
        return left;
    }

    int logical(Op op, int left, int right, const QString &name) {
        expectType(left, 'L', QStringLiteral("the left side of %1").arg(name));
        expectType(right, 'L', QStringLiteral("the right side of %1").arg(name));
        Node n;
        n.op = op;
        n.type = 'L';
        n.a = left;
        n.b = right;
        return add(n);
    }

    int parseNot() {
        const Depth depth(*this);
        if (peek().kind == Tok::Not) {
            take();
            const int operand = parseNot();
            expectType(operand, 'L', QStringLiteral("the operand of .NOT."));
            Node n;
            n.op = Op::Not;
            n.type = 'L';
            n.a = operand;
            return add(n);
        }
        return parseComparison();
    }

    int parseComparison() {
        const int left = parseAdditive();
        if (peek().kind != Tok::Relop && peek().kind != Tok::Dollar)
            return left;
        const Token op = take();
        const int right = parseAdditive();
        const char lt = node(left).type, rt = node(right).type;
        const QString name = tokenText(op);
        Node n;
        n.type = 'L';
        n.a = left;
        n.b = right;
        n.rel = op.rel;
        if (op.kind == Tok::Dollar) {
            expectType(left, 'C', QStringLiteral("the left side of %1").arg(name));
            expectType(right, 'C', QStringLiteral("the right side of %1").arg(name));
            n.op = Op::Contains;
        } else if (lt != rt || (lt != 'C' && lt != 'N' && lt != 'D')) {
            fail(QStringLiteral("%1 cannot compare %2 and %3 values")
                     .arg(name, QLatin1String(typeName(lt)), QLatin1String(typeName(rt))));
        } else {
            n.op = lt == 'C' ? Op::CmpChar : lt == 'N' ? Op::CmpNum : Op::CmpDate;
        }
        if (n.op == Op::Contains || n.op == Op::CmpChar)
            n.scratch = reserveScratch(node(left).width + node(right).width);
        return add(n);
    }

    int parseAdditive() {
        int left = parseUnary();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const bool plus = take().kind == Tok::Plus;
            const int right = parseUnary();
            left = binary(plus, left, right);
        }
        if (peek().kind == Tok::Star || peek().kind == Tok::Slash)
            fail(QStringLiteral("the operator %1 at position %2 is not supported in a key")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1));
        return left;
    }

    int binary(bool plus, int left, int right) {
        const char lt = node(left).type, rt = node(right).type;
        Node n;
        n.a = left;
        n.b = right;
        if (lt == 'C' && rt == 'C') {
            n.op = plus ? Op::Concat : Op::ConcatTrim;
            n.type = 'C';
            n.width = node(left).width + node(right).width;
        } else if (lt == 'N' && rt == 'N') {
            n.op = plus ? Op::Add : Op::Sub;
            n.type = 'N';
        } else if (lt == 'D' && rt == 'N') {
            n.op = plus ? Op::DateAdd : Op::DateSub;
            n.type = 'D';
        } else if (plus && lt == 'N' && rt == 'D') {
            n.op = Op::DateAdd;
            n.type = 'D';
            n.a = right;
            n.b = left;
        } else if (!plus && lt == 'D' && rt == 'D') {
            n.op = Op::DateDiff;
            n.type = 'N';
        } else {
            fail(QStringLiteral("the operator %1 cannot combine %2 and %3 values")
                     .arg(plus ? QStringLiteral("+") : QStringLiteral("-"), QLatin1String(typeName(lt)),
                          QLatin1String(typeName(rt))));
        }
        return add(n);
    }

    int parseUnary() {
        const Depth depth(*this);
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            const bool minus = take().kind == Tok::Minus;
            const int operand = parseUnary();
            expectType(operand, 'N',
                       minus ? QStringLiteral("the operand of unary -")
                             : QStringLiteral("the operand of unary +"));
            if (!minus)
                return operand;
            Node n;
            n.op = Op::Neg;
            n.type = 'N';
            n.a = operand;
            return add(n);
        }
        return parsePrimary();
    }

    int parsePrimary() {
        const Token t = take();
        switch (t.kind) {
        case Tok::LParen: {
            const int inner = parseOr();
            if (!accept(Tok::RParen))
                fail(QStringLiteral("unbalanced parenthesis: the one at position %1 is not closed")
                         .arg(t.pos + 1));
            return inner;
        }
        case Tok::Number: {
            int intDigits = static_cast<int>(t.text.indexOf('.'));
            if (intDigits < 0)
                intDigits = static_cast<int>(t.text.size());
            if (intDigits > 28)
                fail(QStringLiteral("the number %1 is too large").arg(tokenText(t)));
            Node n;
            n.op = Op::LitNum;
            n.type = 'N';
            n.num = parseNumber(t.text.constData(), t.text.size());
            return add(n);
        }
        case Tok::String: {
            Node n;
            n.op = Op::LitChar;
            n.type = 'C';
            n.str = t.text;
            n.width = static_cast<int>(t.text.size());
            return add(n);
        }
        case Tok::Date: return dateConstant(t);
        case Tok::True:
        case Tok::False: {
            Node n;
            n.op = Op::LitBool;
            n.type = 'L';
            n.p1 = t.kind == Tok::True;
            return add(n);
        }
        case Tok::Ident:
            if (peek().kind == Tok::LParen)
                return function(t);
            if (peek().kind == Tok::Arrow) { // ALIAS->FIELD
                take();
                const Token name = take();
                if (name.kind != Tok::Ident)
                    fail(QStringLiteral("a column name must follow \"->\" at position %1").arg(name.pos + 1));
                return column(name);
            }
            return column(t);
        case Tok::End: fail(QStringLiteral("the expression ends too early"));
        case Tok::RParen:
            fail(QStringLiteral("unbalanced parenthesis: unexpected \")\" at position %1").arg(t.pos + 1));
        default: fail(QStringLiteral("unexpected %1 at position %2").arg(tokenText(t)).arg(t.pos + 1));
        }
    }

    int dateConstant(const Token &t) {
        const QByteArray inner = t.text.trimmed();
        Node n;
        n.op = Op::LitDate;
        n.type = 'D';
        if (inner.isEmpty() || inner == "/  /" || inner.simplified() == "/ /") {
            n.jd = 0;
            return add(n);
        }
        int parts[3] = {-1, -1, -1};
        int digits[3] = {0, 0, 0};
        int part = 0;
        for (char c : inner) {
            if (isDigit(c) && part < 3) {
                parts[part] = (parts[part] < 0 ? 0 : parts[part]) * 10 + (c - '0');
                if (++digits[part] > 4)
                    part = 3; // too many digits
            } else if ((c == '/' || c == '-' || c == '.') && part < 3 && parts[part] >= 0) {
                ++part;
            } else if (c != ' ') {
                part = 3;
                break;
            }
        }
        int year = parts[2];
        if (part == 2 && year >= 0 && digits[2] <= 2)
            year += 1900; // {mm/dd/yy}, as with SET CENTURY OFF
        n.jd = part == 2 && year > 0 ? julianDay(year, parts[0], parts[1]) : 0;
        if (n.jd == 0)
            fail(QStringLiteral("invalid date constant %1 (expected {mm/dd/yyyy})").arg(tokenText(t)));
        return add(n);
    }

    int column(const Token &t) {
        int index = -1;
        for (int i = 0; i < m_fields.size(); ++i) {
            QByteArray name = m_fields[i].name;
            const int nul = static_cast<int>(name.indexOf('\0'));
            if (nul >= 0)
                name.truncate(nul);
            if (name.trimmed().toUpper() == t.text) {
                index = i;
                break;
            }
        }
        if (index < 0)
            fail(QStringLiteral("unknown column %1").arg(tokenText(t)));
        const FieldDef &f = m_fields[index];
        Node n;
        n.field = index;
        switch (f.type) {
        case 'C':
            n.op = Op::FieldChar;
            n.type = 'C';
            n.width = std::max(f.length, 0);
            break;
        case 'N':
        case 'F':
            n.op = Op::FieldNum;
            n.type = 'N';
            break;
        case 'I':
        case '+':
            n.op = Op::FieldInt;
            n.type = 'N';
            break;
        case 'D':
            n.op = Op::FieldDate;
            n.type = 'D';
            break;
        case 'L':
            n.op = Op::FieldBool;
            n.type = 'L';
            break;
        case 'M':
            n.op = Op::FieldMemo;
            n.type = 'M';
            break;
        default:
            fail(QStringLiteral("column %1 of type '%2' cannot be used in a key")
                     .arg(tokenText(t), QString(QLatin1Char(f.type))));
        }
        m_out.fields.push_back(index);
        return add(n);
    }

    const Function *findFunction(const QByteArray &name) const {
        for (const Function &f : kFunctions)
            if (name == f.name)
                return &f;
        // dBASE accepts a function name shortened to its first four letters or more.
        const Function *match = nullptr;
        if (name.size() >= 4) {
            for (const Function &f : kFunctions) {
                if (QByteArrayView(f.name).startsWith(name)) {
                    if (match)
                        return nullptr;
                    match = &f;
                }
            }
        }
        return match;
    }

    int function(const Token &t) {
        const Function *f = findFunction(t.text);
        if (!f)
            fail(QStringLiteral("unknown function %1").arg(tokenText(t)));
        const Token &open = take();
        std::vector<int> args;
        if (peek().kind != Tok::RParen) {
            do {
                args.push_back(parseOr());
            } while (accept(Tok::Comma));
        }
        if (!accept(Tok::RParen)) {
            if (peek().kind == Tok::End)
                fail(QStringLiteral("unbalanced parenthesis: the one at position %1 is not closed")
                         .arg(open.pos + 1));
            fail(QStringLiteral("unexpected %1 at position %2 in the arguments of %3()")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1)
                     .arg(QLatin1String(f->name)));
        }
        const QString fname = QLatin1String(f->name);
        const int count = static_cast<int>(args.size());
        if (count < f->minArgs || count > f->maxArgs) {
            const QString expected = f->minArgs == f->maxArgs
                                         ? QString::number(f->minArgs)
                                         : QStringLiteral("%1 to %2").arg(f->minArgs).arg(f->maxArgs);
            fail(QStringLiteral("%1() takes %2 arguments, not %3").arg(fname, expected).arg(count));
        }
        auto argType = [&](int k, char type) {
            expectType(args[k], type, QStringLiteral("argument %1 of %2()").arg(k + 1).arg(fname));
        };
        const QByteArray name(f->name);
        Node n;
        n.a = args[0];
        if (name == "UPPER" || name == "TRIM" || name == "RTRIM" || name == "LTRIM") {
            argType(0, 'C');
            n.op = name == "UPPER" ? Op::Upper : name == "LTRIM" ? Op::LTrim : Op::Trim;
            n.type = 'C';
            n.width = node(args[0]).width;
        } else if (name == "SUBSTR" || name == "LEFT") {
            argType(0, 'C');
            argType(1, 'N');
            const int srcWidth = node(args[0]).width;
            int start = 1, len = 0;
            bool constStart = true;
            if (name == "LEFT") {
                Node one;
                one.op = Op::LitNum;
                one.type = 'N';
                one.num = kScale;
                n.b = add(one);
                n.c = args[1];
            } else {
                n.b = args[1];
                n.c = count > 2 ? args[2] : -1;
                constStart = constantInt(n.b, start);
                if (constStart && start < 1)
                    fail(QStringLiteral("the start of SUBSTR() must be 1 or more"));
            }
            if (n.c >= 0) {
                if (name == "SUBSTR")
                    argType(2, 'N');
                if (constantInt(n.c, len)) {
                    if (len < 0)
                        fail(QStringLiteral("the length of %1() cannot be negative").arg(fname));
                    n.width = len;
                    n.fixed = true;
                } else {
                    n.width = srcWidth;
                }
            } else {
                n.width = constStart ? std::max(srcWidth - start + 1, 0) : srcWidth;
            }
            n.op = Op::Substr;
            n.type = 'C';
            n.scratch = reserveScratch(srcWidth);
        } else if (name == "RIGHT") {
            argType(0, 'C');
            argType(1, 'N');
            int len = 0;
            n.width = node(args[0]).width;
            if (constantInt(args[1], len)) {
                if (len < 0)
                    fail(QStringLiteral("the length of RIGHT() cannot be negative"));
                n.width = std::min(len, n.width);
            }
            n.op = Op::Right;
            n.type = 'C';
            n.b = args[1];
            n.scratch = reserveScratch(node(args[0]).width);
        } else if (name == "MLINE") {
            if (node(args[0]).type != 'M')
                fail(QStringLiteral("argument 1 of MLINE() must be a memo column"));
            argType(1, 'N');
            n.op = Op::MLine;
            n.type = 'C';
            n.width = kMemoLineWidth;
            n.field = node(args[0]).field;
            n.b = args[1];
        } else if (name == "DTOS" || name == "DTOC") {
            argType(0, 'D');
            n.op = name == "DTOS" ? Op::Dtos : Op::Dtoc;
            n.type = 'C';
            n.width = 8;
        } else if (name == "STR") {
            argType(0, 'N');
            int len = 10, dec = 0;
            if (count > 1 && !constantInt(args[1], len))
                fail(QStringLiteral("the length of STR() must be a number constant"));
            if (count > 2 && !constantInt(args[2], dec))
                fail(QStringLiteral("the decimals of STR() must be a number constant"));
            if (len < 1 || len > kMaxValueWidth)
                fail(QStringLiteral("the length of STR() must be 1 or more"));
            if (dec < 0)
                fail(QStringLiteral("the decimals of STR() cannot be negative"));
            n.op = Op::Str;
            n.type = 'C';
            n.width = len;
            n.p2 = std::min(dec, len);
        } else if (name == "VAL") {
            argType(0, 'C');
            n.op = Op::Val;
            n.type = 'N';
            n.scratch = reserveScratch(node(args[0]).width);
        } else if (name == "IIF") {
            argType(0, 'L');
            const Node &x = node(args[1]), &y = node(args[2]);
            if (x.type != y.type || x.type == 'M')
                fail(QStringLiteral("the two results of IIF() must be of the same type, not %1 and %2")
                         .arg(QLatin1String(typeName(x.type)), QLatin1String(typeName(y.type))));
            n.type = x.type;
            n.op = x.type == 'C'   ? Op::IifChar
                   : x.type == 'N' ? Op::IifNum
                   : x.type == 'D' ? Op::IifDate
                                   : Op::IifBool;
            n.width = std::max(x.width, y.width);
            n.b = args[1];
            n.c = args[2];
        }
        return add(n);
    }

    const QByteArray &m_text;
    const FieldList &m_fields;
    Program &m_out;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
    int m_depth = 0;
};

// A numeric key decoded for comparison: sign, power of ten of the first digit, 20 digits.
struct DecodedNumber {
    int sign = 0; // -1, 0 or 1
    int exponent = 0;
    std::array<uint8_t, kNumericKeyDigits> digits{};
};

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

KeyExpression KeyExpression::compile(const QByteArray &text, const FieldList &fields) {
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    Parser(text, fields, *impl).run();
    KeyExpression expr;
    expr.d = std::move(impl);
    return expr;
}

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

QByteArray KeyExpression::evaluate(const RowView &row) const {
    if (!d)
        return {};
    QByteArray key(d->length, Qt::Uninitialized);
    QVarLengthArray<char, 1024> scratch(d->scratchSize);
    switch (d->type) {
    case 'C': {
        const int len = d->evalChar(d->root, row, key.data(), scratch.data());
        std::memset(key.data() + len, ' ', d->length - len);
        break;
    }
    case 'N': encodeNumericKey(d->evalNum(d->root, row, scratch.data()), key.data()); break;
    case 'D': encodeDateKey(d->evalDate(d->root, row, scratch.data()), key.data()); break;
    default: break;
    }
    return key;
}

QVector<int> KeyExpression::fieldsUsed() const {
    return d ? d->fields : QVector<int>();
}

int compareKeys(char keyType, const char *a, const char *b, int length) {
    if (keyType == 'N' && length >= kNumericKeyLength) {
        const DecodedNumber x = decodeNumericKey(a), y = decodeNumericKey(b);
        if (x.sign != y.sign)
            return x.sign < y.sign ? -1 : 1;
        if (x.sign == 0)
            return 0;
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
    if (length <= 0)
        return 0;
    const int cmp = std::memcmp(a, b, static_cast<size_t>(length));
    return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
}

} // namespace gb::dbase
