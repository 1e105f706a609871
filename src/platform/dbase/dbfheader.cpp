/*
 * Reads, checks, builds and writes the header of a dBASE table file, and encodes single field
 * values inside a record buffer. parse turns header bytes into a DbfHeader with field offsets and
 * throws a DbError naming the file for anything inconsistent. forNewTable checks and lays out the
 * fields of a new table, and serialize writes a header back. The fieldcodec functions read and
 * write one field of a record. A record's first byte comes before all the fields, so field offset
 * 0 is record byte 1. Fields are space-padded text, except 4-byte binary memo block numbers.
 */
#include "platform/dbase/dbfheader.h"

#include "platform/dbase/dberror.h"

#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace gb::dbase {

namespace {

// Declared noreturn, so the checks in parse need no return after a failure.
[[noreturn]] void bad(const QString &path, const QString &what) {
    throw DbError(fileMessage(path, what));
}

// A name is 1 to 10 letters, digits or underscores and does not start with a digit: "QTY_2" passes
// and "2ND" fails. forNewTable uppercases names before calling this.
bool validName(const QByteArray &name) {
    if (name.isEmpty() || name.size() > 10)
        return false;
    for (char c : name)
        if (!(c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return !(name[0] >= '0' && name[0] <= '9');
}

} // namespace

// The version bytes in the list always mean a memo file. Any other version has one only when a
// memo-like field sits in a table that is not FoxPro.
bool DbfHeader::hasMemoFile() const {
    switch (version) {
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB: return true;
    default: break;
    }
    for (const FieldDef &f : fields)
        if (f.isMemoLike() && !isFoxPro())
            return true;
    return false;
}

// Case-insensitive, so "name" finds NAME. The first match wins and -1 means no such field.
int DbfHeader::fieldIndex(QByteArrayView name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Reads the header length from the fixed header alone, as a little-endian 16-bit value at byte 8.
// Too few bytes give just the fixed header size.
int DbfHeader::headerLengthFrom(const QByteArray &first32) {
    if (first32.size() < kFileHeaderSize)
        return kFileHeaderSize;
    return qFromLittleEndian<quint16>(first32.constData() + 8);
}

DbfHeader DbfHeader::parse(const QByteArray &bytes, int64_t fileSize, const QString &path) {
    if (bytes.size() < kFileHeaderSize || fileSize < kFileHeaderSize)
        bad(path, QStringLiteral("the file is too short to be a dBASE table"));
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    DbfHeader h;
    h.version = p[0];
    // The version check works on the low three bits: 4 is refused outright, and 3 or 5 are
    // accepted. Any other value passes only if it is one of the three listed bytes; for example
    // 0x83 & 0x07 = 3 passes.
    if ((h.version & 0x07) == 0x04)
        bad(path, QStringLiteral("a dBASE level 7 table, which this program does not read"));
    switch (h.version & 0x07) {
    case 0x03:
    case 0x04:
    case 0x05: break;
    default:
        if (h.version != 0x30 && h.version != 0x31 && h.version != 0x32)
            bad(path, QStringLiteral("not a dBASE table (version byte 0x%1)")
                          .arg(h.version, 2, 16, QLatin1Char('0')));
    }
    // The year byte counts from 1900. A month or day that cannot exist gives an invalid QDate
    // rather than an error.
    const int year = 1900 + p[1]; // years since 1900
    h.lastUpdate = QDate(year, p[2], p[3]);
    h.recordCount = qFromLittleEndian<quint32>(p + 4);
    h.headerLength = qFromLittleEndian<quint16>(p + 8);
    h.recordLength = qFromLittleEndian<quint16>(p + 10);
    h.incomplete = p[kOffsetIncomplete];
    h.indexedCount = qFromLittleEndian<quint32>(p + kOffsetIndexedCount);
    h.mdxFlag = p[kOffsetMdxFlag];
    h.languageDriver = p[kOffsetLanguage];

    // The header must hold at least the end mark after the fixed header and must lie within the
    // file. It must also be fully present in `bytes`, since the descriptors are read from there.
    if (h.headerLength < kFileHeaderSize + 1 || h.headerLength > fileSize)
        bad(path, QStringLiteral("the header length %1 does not fit the file").arg(h.headerLength));
    if (bytes.size() < h.headerLength)
        bad(path, QStringLiteral("the header is incomplete"));
    if (h.recordLength < 1)
        bad(path, QStringLiteral("the record length is 0"));

    // Descriptors follow the fixed header, one every kFieldDescriptorSize bytes, up to the 0x0D
    // end mark. `offset` counts from the record's leading byte, so each stored f.offset is one
    // less. For widths 10 and 5, the offsets are 0 and 10 and `offset` ends at 16, which must not
    // exceed the record length.
    int pos = kFileHeaderSize;
    int offset = 1;
    while (true) {
        if (pos >= h.headerLength)
            bad(path, QStringLiteral("the field list has no end mark"));
        if (p[pos] == 0x0D)
            break;
        if (pos + kFieldDescriptorSize > h.headerLength)
            bad(path, QStringLiteral("the field list runs past the header"));
        if (h.fields.size() >= kMaxFields)
            bad(path, QStringLiteral("too many fields"));
        FieldDef f;
        const char *name = bytes.constData() + pos;
        // Names take up to 11 bytes and stop at the first NUL.
        f.name = QByteArray(name, int(strnlen(name, 11)));
        f.type = char(p[pos + 11]);
        f.length = p[pos + 16];
        f.decimals = p[pos + 17];
        // For example, a length byte of 44 with a decimals byte of 1 reads as width 44 + 256 =
        // 300.
        if (f.type == 'C' && f.decimals != 0 && (h.isFoxPro() || h.version == 0x03)) {
            // Clipper and FoxPro keep long character widths in both bytes.
            f.length = f.length | (f.decimals << 8);
            f.decimals = 0;
        }
        if (f.length == 0)
            bad(path, QStringLiteral("the field %1 has width 0").arg(QString::fromLatin1(f.name)));
        f.offset = offset - 1;
        offset += f.length;
        if (offset > h.recordLength)
            bad(path, QStringLiteral("the fields are wider than the record length %1").arg(h.recordLength));
        h.fields.append(f);
        pos += kFieldDescriptorSize;
    }
    if (h.fields.isEmpty())
        bad(path, QStringLiteral("the table has no fields"));
    return h;
}

// Checks each field, fixes the widths of date, logical and memo-like types, and lays the fields
// out from offset 0. For NAME C 20, PRICE N 8.2 and BORN D, the offsets are 0, 20 and 28 and the
// record length is 37, one more than the widths for the leading byte. The version depends only on
// whether any field is memo-like.
DbfHeader DbfHeader::forNewTable(FieldList fields, bool productionIndex) {
    DbfHeader h;
    if (fields.isEmpty() || fields.size() > kMaxFields)
        throw DbError(QStringLiteral("a table needs 1 to %1 fields").arg(kMaxFields));
    int offset = 0;
    bool memo = false;
    for (FieldDef &f : fields) {
        f.name = f.name.toUpper();
        if (!validName(f.name))
            throw DbError(QStringLiteral("invalid field name \"%1\"").arg(QString::fromLatin1(f.name)));
        switch (f.type) {
        case 'C':
            if (f.length < 1 || f.length > 254)
                throw DbError(QStringLiteral("field %1: character width must be 1 to 254")
                                  .arg(QString::fromLatin1(f.name)));
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            // Numeric widths run from 1 to 20, and decimals must leave room for the point and one
            // digit: 8.2 passes, while 3.2 fails because 2 > 3 - 2.
            if (f.length < 1 || f.length > 20 || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.length - 2))
                throw DbError(QStringLiteral("field %1: invalid numeric width %2.%3")
                                  .arg(QString::fromLatin1(f.name))
                                  .arg(f.length)
                                  .arg(f.decimals));
            break;
        case 'D':
            f.length = 8;
            f.decimals = 0;
            break;
        case 'L':
            f.length = 1;
            f.decimals = 0;
            break;
        case 'M':
        case 'B':
        case 'G':
            f.length = 10;
            f.decimals = 0;
            memo = true;
            break;
        default:
            throw DbError(QStringLiteral("field %1: unsupported type %2")
                              .arg(QString::fromLatin1(f.name), QChar::fromLatin1(f.type)));
        }
        // Only earlier fields are compared, and their names are already uppercased, so "Name"
        // after "NAME" is a duplicate.
        for (const FieldDef &g : fields) {
            if (&g == &f)
                break;
            if (g.name == f.name)
                throw DbError(QStringLiteral("duplicate field name \"%1\"").arg(QString::fromLatin1(f.name)));
        }
        f.offset = offset;
        offset += f.length;
    }
    if (offset + 1 > kMaxRecordLength)
        throw DbError(QStringLiteral("the record is longer than %1 bytes").arg(kMaxRecordLength));
    h.version = memo ? 0x8B : 0x03;
    h.lastUpdate = QDate::currentDate();
    h.recordLength = uint16_t(offset + 1);
    h.headerLength = uint16_t(kFileHeaderSize + kFieldDescriptorSize * fields.size() + 1);
    h.mdxFlag = productionIndex ? 1 : 0;
    h.fields = fields;
    return h;
}

// An invalid lastUpdate is written as today. The year is stored as years since 1900, clamped to
// what one byte holds.
QByteArray DbfHeader::serializeFileHeader() const {
    QByteArray out(kFileHeaderSize, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    p[0] = version;
    const QDate d = lastUpdate.isValid() ? lastUpdate : QDate::currentDate();
    p[1] = uchar(qBound(0, d.year() - 1900, 255));
    p[2] = uchar(d.month());
    p[3] = uchar(d.day());
    qToLittleEndian<quint32>(recordCount, p + 4);
    qToLittleEndian<quint16>(headerLength, p + 8);
    qToLittleEndian<quint16>(recordLength, p + 10);
    p[kOffsetIncomplete] = incomplete;
    qToLittleEndian<quint32>(indexedCount, p + kOffsetIndexedCount);
    p[kOffsetMdxFlag] = mdxFlag;
    p[kOffsetLanguage] = languageDriver;
    return out;
}

// Each descriptor holds at most 10 name bytes, NUL-padded, the type at byte 11, the low byte of
// the length at 16 and the decimals at 17. The end mark follows, then NULs up to headerLength.
QByteArray DbfHeader::serialize() const {
    QByteArray out = serializeFileHeader();
    for (const FieldDef &f : fields) {
        QByteArray d(kFieldDescriptorSize, '\0');
        std::memcpy(d.data(), f.name.constData(), size_t(qMin<qsizetype>(f.name.size(), 10)));
        d[11] = f.type;
        d[16] = char(f.length & 0xFF);
        d[17] = char(f.decimals);
        out += d;
    }
    out += char(0x0D);
    if (out.size() < headerLength)
        out.append(headerLength - out.size(), '\0');
    return out;
}

namespace fieldcodec {

// A view into the record, not a copy; the record must reach byte 1 + offset + length.
QByteArrayView raw(const FieldDef &f, const QByteArray &record) {
    return QByteArrayView(record.constData() + 1 + f.offset, f.length);
}

// Strips spaces and NULs from both ends.
static QByteArrayView trimmedView(QByteArrayView v) {
    qsizetype b = 0, e = v.size();
    while (b < e && (v[b] == ' ' || v[b] == '\0'))
        ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0'))
        --e;
    return v.sliced(b, e - b);
}

// A 4-byte memo-like column is empty when its block number is 0. Any other column is empty when it
// holds only spaces and NULs, and a logical column holding "?" also counts as empty.
bool isEmpty(const FieldDef &f, const QByteArray &record) {
    const QByteArrayView v = raw(f, record);
    if ((f.type == 'M' || f.type == 'B' || f.type == 'G') && f.length == 4)
        return memoBlock(f, record) == 0;
    const QByteArrayView t = trimmedView(v);
    return t.isEmpty() || (f.type == 'L' && t == "?");
}

// Trims only the end, so leading spaces stay. In a 20-wide column holding "ab", two eight-byte
// steps take the end from 20 to 4, and the byte loop takes it to 2.
QByteArrayView textView(const FieldDef &f, const QByteArray &record) {
    QByteArrayView v = raw(f, record);
    qsizetype e = v.size();
    // Columns are mostly padding: eight spaces at a time first.
    static constexpr char kSpaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (e >= 8 && std::memcmp(v.data() + e - 8, kSpaces, 8) == 0)
        e -= 8;
    while (e > 0 && (v[e - 1] == ' ' || v[e - 1] == '\0'))
        --e;
    return v.first(e);
}

QByteArray text(const FieldDef &f, const QByteArray &record) {
    return textView(f, record).toByteArray();
}

// Plain decimal text, [-]digits[.digits] and nothing else, in its parts.
struct PlainDecimal {
    bool negative = false;
    QByteArrayView whole, fraction;
};
// Returns views into `text`. "-12.50" gives negative, whole "12" and fraction "50". "+1", "1.",
// ".5", "1e3", " 1" and a lone "-" are all refused.
static std::optional<PlainDecimal> splitPlainDecimal(QByteArrayView text) {
    const auto digitsFrom = [&](qsizetype i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i;
    };
    PlainDecimal out;
    out.negative = text.startsWith('-');
    const qsizetype whole = out.negative ? 1 : 0;
    const qsizetype wholeEnd = digitsFrom(whole);
    if (wholeEnd == whole)
        return std::nullopt;
    out.whole = text.sliced(whole, wholeEnd - whole);
    if (wholeEnd < text.size()) {
        if (text[wholeEnd] != '.')
            return std::nullopt;
        const qsizetype end = digitsFrom(wholeEnd + 1);
        if (end == wholeEnd + 1 || end != text.size())
            return std::nullopt;
        out.fraction = text.sliced(wholeEnd + 1, end - wholeEnd - 1);
    }
    return out;
}

// Most stored numbers are plain decimal text. With no more than 15 digits, the digits make a
// double exactly, and dividing it by the power of ten rounds once, as reading the text does:
// the same value, without the general reader.
static std::optional<double> plainDecimal(QByteArrayView t) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::optional<PlainDecimal> parts = splitPlainDecimal(t);
    if (!parts || parts->whole.size() + parts->fraction.size() > 15)
        return std::nullopt;
    // For "-12.50" the digits make 1250, which divided by 1e2 is 12.5 and is then negated.
    uint64_t digitsValue = 0;
    for (const QByteArrayView digits : {parts->whole, parts->fraction})
        for (const char c : digits)
            digitsValue = digitsValue * 10 + uint64_t(c - '0');
    double v = double(digitsValue);
    if (!parts->fraction.isEmpty())
        v /= kPowersOfTen[parts->fraction.size()];
    return parts->negative ? -v : v;
}

// The text is trimmed first, and empty text or text starting with '*' has no number. Plain decimal
// text takes the fast path. Otherwise up to 63 characters are copied with commas turned into
// points, and from_chars reads the longest number at the start. " 1,5 " gives 1.5 and "12abc"
// gives 12, while infinities and NaN give nothing.
std::optional<double> number(const FieldDef &f, const QByteArray &record) {
    const QByteArrayView t = trimmedView(raw(f, record));
    if (t.isEmpty() || t[0] == '*')
        return std::nullopt;
    if (const std::optional<double> plain = plainDecimal(t))
        return plain;
    char buf[64];
    const qsizetype n = qMin<qsizetype>(t.size(), 63);
    for (qsizetype i = 0; i < n; ++i)
        buf[i] = t[i] == ',' ? '.' : t[i];
    // Read as the C library's strtod() reads a number in the C locale, whatever the program's
    // locale (which may want a decimal comma): a sign, the number, anything after it passed over.
    const char *from = buf + (n > 0 && buf[0] == '+' ? 1 : 0);
    // from_chars takes no '+' sign, so a single '+' is skipped above, and "+-" is refused here.
    if (from != buf && from < buf + n && *from == '-')
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(from, buf + n, v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The first eight bytes are read as YYYYMMDD digits. Any non-digit, as in a blank date, gives an
// invalid QDate, and so do digits that form no real date.
QDate date(const FieldDef &f, const QByteArray &record) {
    const QByteArrayView v = raw(f, record);
    if (v.size() < 8)
        return {};
    int parts[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < widths[i]; ++k, ++pos) {
            const char c = v[pos];
            if (c < '0' || c > '9')
                return {};
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// Other widths hold the block number as decimal text, so "        12" gives 12. Blank text gives
// 0, and so does any non-digit or a value over 32 bits.
uint32_t memoBlock(const FieldDef &f, const QByteArray &record) {
    const QByteArrayView v = raw(f, record);
    if (f.length == 4) // FoxPro keeps a binary block number
        return qFromLittleEndian<quint32>(v.data());
    const QByteArrayView t = trimmedView(v);
    uint64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + uint64_t(c - '0');
        if (n > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(n);
}

// Bytes past the width are cut off, and a shorter value is padded with spaces on the right.
void setText(const FieldDef &f, QByteArray &record, QByteArrayView bytes) {
    char *dst = record.data() + 1 + f.offset;
    const qsizetype n = qMin<qsizetype>(bytes.size(), f.length);
    std::memcpy(dst, bytes.data(), size_t(n));
    std::memset(dst + n, ' ', size_t(f.length - n));
}

// The number in fixed notation with the given decimals, without a "-" before a zero.
static QByteArray formatFixed(double value, int decimals) {
    // An error from to_chars gives an empty string, which setNumber refuses. A negative value that
    // rounds to zero loses its sign: -0.001 with 2 decimals gives "0.00".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    QByteArray s(buf, r.ec == std::errc() ? int(r.ptr - buf) : 0);
    if (s.startsWith('-')) {
        bool zero = true;
        for (qsizetype i = 1; i < s.size() && zero; ++i)
            zero = s[i] == '0' || s[i] == '.';
        if (zero)
            s.remove(0, 1);
    }
    return s;
}

QString formatNumber(double value, int decimals) {
    return QString::fromLatin1(formatFixed(value, decimals));
}

// The number is right-aligned and padded with spaces on the left. Only N and F columns keep
// decimals; other types are rounded to whole numbers. 3.14159 in an N 6.2 column gives "  3.14". A
// value that is too wide throws before the record changes.
void setNumber(const FieldDef &f, QByteArray &record, double value) {
    if (!std::isfinite(value))
        throw DbError(QStringLiteral("field %1: the value is not a number").arg(QString::fromLatin1(f.name)));
    const int decimals = (f.type == 'N' || f.type == 'F') ? f.decimals : 0;
    const QByteArray s = formatFixed(value, decimals);
    if (s.isEmpty() || s.size() > f.length)
        throw DbError(QStringLiteral("field %1: the value %2 does not fit its width %3")
                          .arg(QString::fromLatin1(f.name), QString::fromLatin1(s))
                          .arg(f.length));
    char *dst = record.data() + 1 + f.offset;
    std::memset(dst, ' ', size_t(f.length - s.size()));
    std::memcpy(dst + f.length - s.size(), s.constData(), size_t(s.size()));
}

// Writes plain decimal text as it is, without going through a double. It returns false, leaving
// the record untouched, when the text is not plain, would need rounding, has more than 15 digits
// or does not fit.
bool setPlainNumber(const FieldDef &f, QByteArray &record, QByteArrayView text) {
    const std::optional<PlainDecimal> parts = splitPlainDecimal(text);
    if (!parts)
        return false;
    const bool negative = parts->negative;
    const QByteArrayView fraction = parts->fraction;
    const int decimals = (f.type == 'N' || f.type == 'F') ? f.decimals : 0;
    if (fraction.size() > decimals)
        return false; // rounded: setNumber() says how
    QByteArrayView digits = parts->whole;
    // Leading zeros are dropped but one digit is kept, so "007.5" in an N 8.2 column is written as
    // "    7.50".
    while (digits.size() > 1 && digits[0] == '0')
        digits = digits.sliced(1);
    // With 15 digits or fewer the double nearest the text shows these very digits, so what
    // setNumber() writes of it is the text.
    if (digits.size() + decimals > 15)
        return false;
    // A zero keeps no minus sign: "-0.0" in an N 5.2 column gives " 0.00".
    const bool zero = digits.size() == 1 && digits[0] == '0' &&
                      std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    char shown[40];
    qsizetype n = 0;
    if (negative && !zero)
        shown[n++] = '-';
    std::memcpy(shown + n, digits.data(), size_t(digits.size()));
    n += digits.size();
    if (decimals > 0) {
        shown[n++] = '.';
        std::memcpy(shown + n, fraction.data(), size_t(fraction.size()));
        std::memset(shown + n + fraction.size(), '0', size_t(decimals - fraction.size()));
        n += decimals;
    }
    if (n > f.length)
        return false;
    char *dst = record.data() + 1 + f.offset;
    std::memset(dst, ' ', size_t(f.length - n));
    std::memcpy(dst + f.length - n, shown, size_t(n));
    return true;
}

// Written as eight digits, YYYYMMDD, so year 7, month 3, day 9 gives "00070309". An invalid date
// or a year outside 1 to 9999 clears the field instead.
void setDate(const FieldDef &f, QByteArray &record, const QDate &d) {
    int y = 0, m = 0, day = 0;
    if (d.isValid())
        d.getDate(&y, &m, &day);
    if (y < 1 || y > 9999) {
        clear(f, record);
        return;
    }
    char digits[8];
    for (int i = 3; i >= 0; --i, y /= 10)
        digits[i] = char('0' + y % 10);
    digits[4] = char('0' + m / 10);
    digits[5] = char('0' + m % 10);
    digits[6] = char('0' + day / 10);
    digits[7] = char('0' + day % 10);
    setText(f, record, QByteArrayView(digits, 8));
}

// One byte is written: 'T', 'F', or '?' for no value.
void setLogical(const FieldDef &f, QByteArray &record, std::optional<bool> value) {
    record[1 + f.offset] = value ? (*value ? 'T' : 'F') : '?';
}

// A 4-byte column takes the block number in binary. Other widths take right-aligned decimal text,
// so 12 in a 10-wide column gives "        12". Block 0 blanks a text column, which memoBlock and
// isEmpty read as no memo.
void setMemoBlock(const FieldDef &f, QByteArray &record, uint32_t block) {
    char *dst = record.data() + 1 + f.offset;
    if (f.length == 4) {
        qToLittleEndian<quint32>(block, dst);
        return;
    }
    if (block == 0) {
        std::memset(dst, ' ', size_t(f.length));
        return;
    }
    const QByteArray s = QByteArray::number(block).rightJustified(f.length, ' ');
    std::memcpy(dst, s.constData(), size_t(f.length));
}

// A 4-byte memo-like column is zeroed, which means block 0. Every other column, including a 4-byte
// one of another type, is filled with spaces.
void clear(const FieldDef &f, QByteArray &record) {
    char *dst = record.data() + 1 + f.offset;
    if (f.length == 4 && (f.type == 'M' || f.type == 'B' || f.type == 'G'))
        std::memset(dst, 0, 4);
    else
        std::memset(dst, ' ', size_t(f.length));
}

} // namespace fieldcodec

} // namespace gb::dbase
