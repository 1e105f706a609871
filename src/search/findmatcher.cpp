/*
 * Prepares one search text for a table's columns, then tests records against it. The constructor
 * sorts each column into a kind by its field type and converts the text once: upper-cased and
 * encoded to the tables' code page for text and memo columns, read as a number for numeric
 * columns, and read as a date in each date column's own format. matchRecord walks the columns in
 * the search direction and calls matchColumn, which picks the test by the column's kind. Text and
 * memo columns are scanned byte by byte, without regard to case.
 */
#include "search/findmatcher.h"

#include "platform/dbase/table.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QRegularExpression>
#include <cstring>

namespace gb::search {

using dbase::DbfTable;

namespace {

// Trailing blanks (and the zero bytes some programs pad with) are not part of a text. Text
// columns are mostly blanks, so they are passed over eight at a time.
QByteArrayView trimmedRight(QByteArrayView v) {
    const char *p = v.data();
    qsizetype e = v.size();
    // Each 64-bit load is compared with a word of eight blanks, so a whole run of blanks is
    // dropped per step; memcpy avoids an unaligned read. The byte loop below trims what is left,
    // including zero bytes, which the word test never passes over.
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    while (e >= 8) {
        uint64_t word;
        std::memcpy(&word, p + e - 8, 8);
        if (word != kBlanks)
            break;
        e -= 8;
    }
    while (e > 0 && (p[e - 1] == ' ' || p[e - 1] == '\0'))
        --e;
    return v.first(e);
}

// The place of needle (upper case) in text, ignoring the case of a to z; -1 when it is not there.
qsizetype indexOfNoCase(QByteArrayView text, const QByteArray &needle) {
    const qsizetype m = needle.size();
    // last is the final start position where the needle still fits, so an empty needle or one
    // longer than the text gives -1 at once.
    const qsizetype last = text.size() - m;
    if (m == 0 || last < 0)
        return -1;
    // Only the text side is raised, since the needle is already upper case. Bytes outside a to z
    // must match exactly. Example: text "Smith" and needle "MIT" match at 1.
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    const char *t = text.data();
    const char *n = needle.constData();
    for (qsizetype i = 0; i <= last; ++i) {
        if (up(t[i]) != n[0])
            continue;
        qsizetype k = 1;
        while (k < m && up(t[i + k]) == n[k])
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

// Years typed with one or two digits fall in 1930 to 2029: 5 gives 2005, 29 gives 2029 and 30
// gives 1930. Three or four digits are taken as written.
int fullYear(int year, qsizetype digits) {
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

FindMatcher::FindMatcher(const Query &query, const dbase::FieldList &fields)
    : m_query(query), m_upper(upperAZ(query.text)) {
    // The text as the tables store it; a text with a character the code page does not have is
    // never found in a text or memo column.
    m_needle = text::toCp1252(m_upper);
    // The text is searchable only when it comes back unchanged from the code page. An empty text
    // never is.
    m_textSearchable = !m_needle.isEmpty() && text::fromCp1252(m_needle) == m_upper;
    m_number = readNumber(query.text);

    m_kinds.resize(fields.size());
    m_dates.resize(fields.size());
    m_dateFormats.resize(fields.size());
    for (int c = 0; c < fields.size(); ++c) {
        switch (fields[c].type) {
        case 'C': m_kinds[c] = Kind::Text; break;
        case 'M': m_kinds[c] = Kind::Memo; break;
        case 'N':
        case 'F':
        case 'I': m_kinds[c] = Kind::Number; break;
        case 'D': {
            m_kinds[c] = Kind::Date;
            // The column's field keeps its own date format; a date column of no date field
            // reads month/day/year.
            const int slot = store::dateFieldPosition(c - 1);
            // Column c holds field c - 1. dateFieldPosition gives that field's slot among the date
            // fields, and a negative slot falls back to month/day/year.
            const int format = slot >= 0 ? query.dateFormats[size_t(slot)] : settings::MonthDayYear;
            m_dateFormats[c] = format;
            // The date is read once per column, so two date columns with different formats can
            // match different dates for the same text.
            m_dates[c] = readDate(query.text, format);
            break;
        }
        default: m_kinds[c] = Kind::None; break;
        }
    }
}

QString FindMatcher::upperAZ(const QString &text) {
    // Only ASCII a to z shift by 32. Other letters keep their case, which matches how
    // indexOfNoCase folds the stored bytes.
    QString out = text;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    return out;
}

std::optional<double> FindMatcher::readNumber(const QString &text) {
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> FindMatcher::readDate(const QString &text, int format) {
    const QString t = text.trimmed();
    if (format == settings::YearOnly) {
        static const QRegularExpression year(QStringLiteral("^[0-9]{1,4}$"));
        if (!year.match(t).hasMatch())
            return std::nullopt;
        const QDate d(fullYear(t.toInt(), t.size()), 1, 1);
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    // Three groups of one to four digits, with a single non-digit between them. "12/31/99" and
    // "31.12.1999" both fit; "12/31" does not.
    static const QRegularExpression parts(
        QStringLiteral("^([0-9]{1,4})[^0-9]([0-9]{1,4})[^0-9]([0-9]{1,4})$"));
    const QRegularExpressionMatch m = parts.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    qsizetype yearDigits = 4;
    switch (format) {
    case settings::DayMonthYear:
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        yearDigits = m.capturedLength(3);
        break;
    case settings::YearMonthDay:
        year = m.captured(1).toInt();
        yearDigits = m.capturedLength(1);
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        break;
    // Month/day/year is used for any other format value. Example: "12/31/99" gives month 12, day
    // 31 and year 99, which is read as 31 December 1999.
    default:
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        yearDigits = m.capturedLength(3);
        break;
    }
    const QDate d(fullYear(year, yearDigits), month, day);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

bool FindMatcher::matchText(const DbfTable &table, int column) const {
    if (!m_textSearchable)
        return false;
    const QByteArray bytes = table.asBytes(column);
    // The stored bytes, trimmed of padding, are scanned for the encoded needle, so nothing is
    // decoded to a QString for each record.
    return indexOfNoCase(trimmedRight(bytes), m_needle) >= 0;
}

bool FindMatcher::matchMemo(const DbfTable &table, int column, FindMatch &match) const {
    if (!m_textSearchable || table.isEmpty(column))
        return false;
    const QByteArray bytes = table.asBytes(column);
    const qsizetype at = indexOfNoCase(bytes, m_needle);
    if (at < 0)
        return false;
    // The notes editor holds every line break as one character, and one byte of the code page
    // as one character: a CR LF pair before the text counts once. (The text itself holds no
    // line break: the text box has one line.)
    qsizetype offset = at;
    // Example: for the memo bytes "ab\r\ncd" and the text "cd", the match starts at byte 4. One CR
    // LF pair comes before it, so the offset becomes 3.
    for (qsizetype i = 0; i + 1 < at; ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n')
            --offset;
    match.offset = int(offset);
    match.length = int(m_upper.size());
    return true;
}

bool FindMatcher::matchColumn(const DbfTable &table, int column, FindMatch &match) const {
    if (column < store::kFirstFieldColumn || column >= m_kinds.size())
        return false;
    match.offset = -1;
    match.length = 0;
    switch (m_kinds[column]) {
    case Kind::Text: return matchText(table, column);
    case Kind::Memo:
        // Memos are skipped only when every field is searched. A memo chosen as the one field is
        // still searched.
        if (allFields() && m_query.skipMemos)
            return false;
        return matchMemo(table, column, match);
    // Numbers are compared exactly as doubles. An empty numeric field never matches, so a text of
    // 0 does not find blank fields.
    case Kind::Number: return m_number && !table.isEmpty(column) && table.asFloat(column) == *m_number;
    case Kind::Date: {
        const std::optional<QDate> &wanted = m_dates[column];
        if (!wanted)
            return false;
        const QDate d = table.asDate(column);
        if (!d.isValid())
            return false;
        if (m_dateFormats[column] == settings::YearOnly)
            return d.year() == wanted->year(); // the field shows its year alone
        return d == *wanted;
    }
    case Kind::None: break;
    }
    return false;
}

bool FindMatcher::matchRecord(const DbfTable &table, int &currentColumn, FindDirection direction,
                              FindMatch &match) const {
    match = FindMatch();
    if (!allFields()) {
        if (!matchColumn(table, m_query.column, match))
            return false;
        match.column = m_query.column;
        return true;
    }
    const int last = lastColumn();
    if (direction == FindDirection::Forward) {
        // The scan includes currentColumn itself. A caller that wants the column after the last
        // match must move currentColumn past it first.
        for (int c = qMax(currentColumn, int(store::kFirstFieldColumn)); c <= last; ++c) {
            if (matchColumn(table, c, match)) {
                currentColumn = c;
                match.column = c;
                return true;
            }
        }
        // After a miss, the column goes back to where the direction starts, so the next record is
        // scanned from its first column, or from its last when going backward.
        currentColumn = store::kFirstFieldColumn;
    } else {
        for (int c = qMin(currentColumn, last); c >= store::kFirstFieldColumn; --c) {
            if (matchColumn(table, c, match)) {
                currentColumn = c;
                match.column = c;
                return true;
            }
        }
        currentColumn = last;
    }
    match = FindMatch();
    return false;
}

} // namespace gb::search
