/*
 * Decides whether one record meets one filter condition. The free functions turn condition values
 * into a number, a date or upper-cased Windows-1252 bytes. The two FilterRecord implementations
 * give the same four readings of a column: TableFilterRecord reads them from an open table's
 * current row, and RawFilterRecord reads them from a record's bytes through fieldcodec.
 * FilterCondition::prepare reads the operands once into bytes, numbers and Julian days, and
 * meets() then chooses a number, date or text comparison by the condition's kind. prepare (which
 * set calls) must run before meets, or the stored readings are stale.
 */
#include "search/filtercondition.h"

#include "platform/dbase/dbfheader.h"
#include "platform/dbase/table.h"
#include "platform/text/codepage.h"
#include "settings/datetext.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace gb::search {

using dbase::FieldDef;

namespace {

// A null date maps here through dayOf, so an empty date field is below every operand: it meets
// Less and fails Greater and Between.
constexpr int64_t kNoDay = std::numeric_limits<int64_t>::min(); // an empty date: before every date

bool isBlank(QChar c) {
    // Space and every control character count as blank, so tabs and NULs around a value are
    // trimmed too.
    return c.unicode() <= ' ';
}

QStringView trimBlanks(QStringView t) {
    qsizetype b = 0, e = t.size();
    while (b < e && isBlank(t[b]))
        ++b;
    while (e > b && isBlank(t[e - 1]))
        --e;
    return t.sliced(b, e - b);
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int64_t dayOf(const QDate &d) {
    return d.isValid() ? d.toJulianDay() : kNoDay;
}

// A year written with one or two digits: the year within 50 years of the current one.
int fullYear(int twoDigits) {
    // base/100*100 is base's century, so the result always lies in base..base+99. Say the current
    // year were 2030: base is 1980, 85 gives 1985, and 79 gives 1979, which is below base, so it
    // becomes 2079.
    const int base = QDate::currentDate().year() - 50;
    int year = twoDigits + base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

// Ordinal comparison of byte texts: a shorter text that begins a longer one comes first.
int compareBytes(QByteArrayView a, QByteArrayView b) {
    // memcmp compares unsigned bytes, so Windows-1252 letters above 0x7F sort after all ASCII. For
    // "AB" against "ABC" the first two bytes are equal, so the sizes decide and the result is -1.
    const qsizetype n = std::min(a.size(), b.size());
    if (n > 0) {
        const int c = std::memcmp(a.data(), b.data(), size_t(n));
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Between excludes both bounds. OneOf needs exact equality, which for doubles means the readings
// must be identical.
template <typename T>
bool compareWith(uint8_t op, const T &x, const T &v1, const T &v2, const QVector<T> &list) {
    switch (op) {
    case filterop::Less: return x < v1;
    case filterop::LessOrEqual: return x <= v1;
    case filterop::Equal: return x == v1;
    case filterop::GreaterOrEqual: return x >= v1;
    case filterop::Greater: return x > v1;
    case filterop::Between: return v1 < x && x < v2;
    case filterop::OneOf: return std::find(list.begin(), list.end(), x) != list.end();
    default: return true; // an operator the program does not know restricts nothing
    }
}

// Strips the trailing spaces and NULs that pad a fixed-width field. Inner and leading blanks stay.
QByteArray rightTrimmed(QByteArray bytes) {
    qsizetype n = bytes.size();
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0'))
        --n;
    bytes.truncate(n);
    return bytes;
}

// These six types make kindOfColumn give Number. Every other type, 'D' included, is handled
// elsewhere.
bool isNumericType(char type) {
    switch (type) {
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case '+':
    case 'O': return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- reading values

std::optional<double> readFilterNumber(QStringView text, const settings::NumberSeparators &separators) {
    // When the group and decimal separators are the same character, no groups are skipped, so that
    // character is read as the decimal point.
    const bool dropGroups = separators.group != separators.decimal;
    QByteArray plain;
    plain.reserve(text.size());
    const QStringView t = trimBlanks(text);
    qsizetype i = 0;
    // at() yields a null QChar past the end, so the look-ahead tests for sign and exponent never
    // index out of range.
    auto at = [&t](qsizetype k) { return k < t.size() ? t[k] : QChar(); };
    auto skipGroups = [&] {
        while (dropGroups && i < t.size() && t[i] == separators.group)
            ++i;
    };
    // Group separators are skipped wherever they stand, even before the sign or after the last
    // digit. With group "." and decimal ",", the text "1.234,5" becomes "1234.5".
    skipGroups();
    if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
        plain.append(char(t[i++].unicode()));
    // digits counts both integer and fraction digits. A lone "-" or "," fails, while ",5" gives
    // ".5".
    int digits = 0;
    for (;; ++i) {
        skipGroups();
        if (i >= t.size() || !isDigit(t[i]))
            break;
        plain.append(char(t[i].unicode()));
        ++digits;
    }
    // Only the configured decimal separator starts a fraction. A "." that is neither separator is
    // left over and rejects the text at the end check.
    if (i < t.size() && t[i] == separators.decimal) {
        plain.append('.');
        for (++i;; ++i) {
            skipGroups();
            if (i >= t.size() || !isDigit(t[i]))
                break;
            plain.append(char(t[i].unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent is taken only after at least one digit. Its digits skip no group separators, and
    // "1E" or "1E+" fails.
    if (at(i) == QLatin1Char('E') || at(i) == QLatin1Char('e')) {
        plain.append('E');
        ++i;
        if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
            plain.append(char(t[i++].unicode()));
        int exponentDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++exponentDigits)
            plain.append(char(t[i].unicode()));
        if (exponentDigits == 0)
            return std::nullopt;
    }
    skipGroups();
    // Anything left over, such as letters or a second decimal separator, rejects the whole text.
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QDate readFilterDate(QStringView text, int dateFormat) {
    const QStringView t = trimBlanks(text);
    // The system separator is read once, on the first call, and kept for the life of the program.
    static const QChar systemSeparator = settings::systemDateSeparator();
    auto isSeparator = [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
               c == systemSeparator;
    };
    int parts[3] = {0, 0, 0};
    int widths[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    // Reads one to three digit groups of one to four digits each, with one separator between them.
    // A trailing separator ("1/2/") fails at the next empty group, and a separator after the third
    // group fails at the count check.
    while (true) {
        if (count == 3)
            return QDate();
        int value = 0, width = 0;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            if (++width > 4)
                return QDate();
            value = value * 10 + (t[i].unicode() - '0');
        }
        if (width == 0)
            return QDate();
        parts[count] = value;
        widths[count] = width;
        ++count;
        if (i == t.size())
            break;
        if (!isSeparator(t[i]))
            return QDate();
        ++i;
    }
    int year = 0, month = 0, day = 0, yearWidth = 0;
    // A lone number is accepted only with format 3, as 1 January of that year. Two groups fall to
    // the final else and fail.
    if (count == 1) {
        if (dateFormat != 3)
            return QDate();
        year = parts[0];
        yearWidth = widths[0];
        month = day = 1;
    } else if (count == 3) {
        // Positions of year, month and day in the text.
        int y = 2, m = 0, d = 1; // month/day/year
        // Format 3 with three numbers, and any unknown format, keep the month/day/year positions
        // set above.
        if (dateFormat == 1)
            y = 2, m = 1, d = 0; // day/month/year
        else if (dateFormat == 2)
            y = 0, m = 1, d = 2; // year/month/day
        // Month and day may have at most two digits, but the year may have four. With format 1,
        // "31.12.99" gives day 31, month 12 and year fullYear(99).
        if (widths[m] > 2 || widths[d] > 2)
            return QDate();
        year = parts[y];
        yearWidth = widths[y];
        month = parts[m];
        day = parts[d];
    } else {
        return QDate();
    }
    // A three- or four-digit year is kept as written, so "0099" stays year 99, and a year of 0 is
    // rejected.
    if (yearWidth <= 2)
        year = fullYear(year);
    if (year < 1)
        return QDate();
    const QDate d(year, month, day);
    // An impossible day such as 30 February gives an invalid QDate, and it is returned as a null
    // date.
    return d.isValid() ? d : QDate();
}

// Only ASCII letters are raised, so accented letters keep their case in the stored values.
// comparisonBytes raises them later when comparing.
QString upperAtoZ(const QString &text) {
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(char16_t(c.unicode() - 32));
    return out;
}

// Field text and condition values pass through the same upper-casing, so meetsText compares them
// byte for byte.
QByteArray comparisonBytes(QByteArrayView cp1252) {
    return text::upperCp1252(cp1252);
}

QByteArray comparisonBytes(QStringView text) {
    return text::upperCp1252(text::toCp1252(text));
}

// ---------------------------------------------------------------- records

char TableFilterRecord::type(int column) const {
    // 0 stands both for a closed table and for a column out of range. meets() counts either as
    // met.
    if (!m_table.isOpen() || column < 0 || column >= m_table.fieldCount())
        return 0;
    return m_table.field(column).type;
}

QByteArray TableFilterRecord::text(int column) const {
    // Binary and general columns give no text. Character and memo columns give their raw bytes
    // right-trimmed, and other types give asString converted to Windows-1252.
    switch (type(column)) {
    case 0:
    case 'B':
    case 'G': return QByteArray();
    case 'C':
    case 'M': return rightTrimmed(m_table.asBytes(column));
    default: return text::toCp1252(m_table.asString(column));
    }
}

double TableFilterRecord::number(int column) const {
    const char t = type(column);
    if (t == 'N' || t == 'F' || t == 'I')
        return m_table.asFloat(column);
    if (t == 'C')
        return readFilterNumber(text::fromCp1252(text(column)), m_format.numbers).value_or(0.0);
    return 0;
}

QDate TableFilterRecord::date(int column) const {
    const char t = type(column);
    if (t == 'D')
        return m_table.asDate(column);
    if (t == 'C')
        return readFilterDate(text::fromCp1252(text(column)), m_format.dateFormat);
    return QDate();
}

char RawFilterRecord::type(int column) const {
    // Until setRecord is called, m_record is null and every column reads as missing.
    if (!m_record || column < 0 || column >= m_fields.size())
        return 0;
    return m_fields[column].type;
}

QByteArray RawFilterRecord::text(int column) const {
    // A memo is empty here because its text is not in the record bytes. A date is given as ISO
    // text, and other non-character types have their padding blanks trimmed.
    switch (type(column)) {
    case 0:
    case 'M':
    case 'B':
    case 'G': return QByteArray();
    case 'C': return dbase::fieldcodec::text(m_fields[column], *m_record);
    case 'D': {
        const QDate d = dbase::fieldcodec::date(m_fields[column], *m_record);
        return d.isValid() ? d.toString(Qt::ISODate).toLatin1() : QByteArray();
    }
    default: return dbase::fieldcodec::text(m_fields[column], *m_record).trimmed();
    }
}

double RawFilterRecord::number(int column) const {
    const char t = type(column);
    const FieldDef *f = t ? &m_fields[column] : nullptr;
    if (t == 'N' || t == 'F')
        return dbase::fieldcodec::number(*f, *m_record).value_or(0.0);
    if (t == 'I') {
        // 'I' is read as a 4-byte little-endian signed integer. A shorter raw value gives 0.
        const QByteArrayView v = dbase::fieldcodec::raw(*f, *m_record);
        return v.size() < 4 ? 0.0 : double(qFromLittleEndian<qint32>(v.data()));
    }
    if (t == 'C')
        return readFilterNumber(text::fromCp1252(text(column)), m_format.numbers).value_or(0.0);
    return 0;
}

QDate RawFilterRecord::date(int column) const {
    const char t = type(column);
    if (t == 'D')
        return dbase::fieldcodec::date(m_fields[column], *m_record);
    if (t == 'C')
        return readFilterDate(text::fromCp1252(text(column)), m_format.dateFormat);
    return QDate();
}

// ---------------------------------------------------------------- the condition

void FilterCondition::set(uint8_t kindOfField, uint8_t oper, const QString &first, const QString &second,
                  const QStringList &list, const FilterFormat &format) {
    kind = kindOfField;
    op = oper;
    firstValue = first;
    secondValue = second;
    valueList = list;
    // Filling a condition in always makes it active, whatever it was before.
    inactive = 0;
    prepare(format);
}

void FilterCondition::prepare(const FilterFormat &format) {
    // The format is kept so that meets() can read a text field's value the way the operands were
    // read.
    m_format = format;
    // The stored values themselves are replaced by their upper-case forms, so toBytes writes them
    // upper-cased.
    firstValue = upperAtoZ(firstValue);
    secondValue = upperAtoZ(secondValue);
    m_first = comparisonBytes(firstValue);
    m_second = comparisonBytes(secondValue);

    const std::optional<double> n1 = readFilterNumber(firstValue, format.numbers);
    const std::optional<double> n2 = readFilterNumber(secondValue, format.numbers);
    const QDate d1 = readFilterDate(firstValue, format.dateFormat);
    const QDate d2 = readFilterDate(secondValue, format.dateFormat);
    m_number1 = n1.value_or(0.0);
    m_number2 = n2.value_or(0.0);
    m_day1 = (d1.isValid() ? d1 : kStandInDate).toJulianDay();
    m_day2 = (d2.isValid() ? d2 : kStandInDate).toJulianDay();

    valuesAreNumbers = valuesAreDates = false;
    // Operators 0 to 4 use only the first value. A number reading wins over a date, so "12" counts
    // as a number even where it would also read as a year. OneOf and unknown operators leave both
    // flags false, so a text field with them is always compared as text.
    if (op <= filterop::Greater) {
        valuesAreNumbers = n1.has_value();
        valuesAreDates = !valuesAreNumbers && d1.isValid();
    } else if (op == filterop::Between) {
        valuesAreNumbers = n1.has_value() && n2.has_value();
        valuesAreDates = !valuesAreNumbers && d1.isValid() && d2.isValid();
    }

    m_list.clear();
    m_listNumbers.clear();
    m_listDays.clear();
    // The three list readings run in parallel: entry k of each comes from valueList[k].
    for (const QString &v : valueList) {
        m_list.append(comparisonBytes(v));
        m_listNumbers.append(readFilterNumber(v, format.numbers).value_or(0.0));
        const QDate d = readFilterDate(v, format.dateFormat);
        m_listDays.append((d.isValid() ? d : kStandInDate).toJulianDay());
    }
}

bool FilterCondition::isNumberKind() const {
    // Kinds 3, 6, 7 and 8 compare as numbers. Any other kind that is neither Date nor Text is met
    // by every record in meets().
    return kind == filterkind::Integer || kind == filterkind::Number || kind == filterkind::Currency ||
           kind == filterkind::Bcd;
}

// Only Number, Date or Text is ever returned, never Integer, Currency or Bcd.
uint8_t FilterCondition::kindOfColumn(char columnType) {
    if (isNumericType(columnType))
        return filterkind::Number;
    if (columnType == 'D')
        return filterkind::Date;
    return filterkind::Text;
}

bool FilterCondition::meetsNumber(double x) const {
    return compareWith(op, x, m_number1, m_number2, m_listNumbers);
}

bool FilterCondition::meetsDate(const QDate &d) const {
    return compareWith(op, dayOf(d), m_day1, m_day2, m_listDays);
}

bool FilterCondition::meetsText(QByteArrayView text) const {
    switch (op) {
    case filterop::Less: return compareBytes(text, m_first) < 0;
    case filterop::LessOrEqual: return compareBytes(text, m_first) <= 0;
    case filterop::Equal: return compareBytes(text, m_first) == 0;
    case filterop::GreaterOrEqual: return compareBytes(text, m_first) >= 0;
    case filterop::Greater: return compareBytes(text, m_first) > 0;
    // Both bounds are excluded. Because a prefix sorts first, with lower bound "B" the text "BA"
    // passes and "B" itself does not.
    case filterop::Between: return compareBytes(m_first, text) < 0 && compareBytes(text, m_second) < 0;
    case filterop::OneOf:
        return std::any_of(m_list.begin(), m_list.end(),
                           [text](const QByteArray &v) { return compareBytes(text, v) == 0; });
    default: return true;
    }
}

// The checks run in order: inactive, missing column, number kind, date kind, then text. The text
// case alone may reread the field as a number or date.
bool FilterCondition::meets(const FilterRecord &record) const {
    if (inactive)
        return true;
    if (record.type(column) == 0)
        return true; // a column the table does not have
    if (isNumberKind())
        return meetsNumber(record.number(column));
    if (kind == filterkind::Date)
        return meetsDate(record.date(column));
    if (kind != filterkind::Text)
        return true;
    // The field text is raised before any reread. If it does not read as the operands' type, the
    // byte comparison decides. With operand "100" and field "99", Less holds numerically, although
    // as bytes "99" is after "100".
    const QByteArray text = comparisonBytes(record.text(column));
    if (valuesAreNumbers || valuesAreDates) {
        const QString t = text::fromCp1252(text);
        if (valuesAreNumbers) {
            if (const std::optional<double> x = readFilterNumber(t, m_format.numbers))
                return meetsNumber(*x);
        } else if (const QDate d = readFilterDate(t, m_format.dateFormat); d.isValid()) {
            return meetsDate(d);
        }
    }
    return meetsText(text);
}

} // namespace gb::search
