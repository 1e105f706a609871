/*
 * Reads and writes the column values of the current row, or of a range's key row while the table
 * is in SetKey state. Reads pick their buffer through currentBuffer() and writes through
 * editBuffer(): the range start or end row in SetKey, the current record otherwise, and writes
 * also need Edit or Insert. Memo values being written are held in m_pendingMemos by column index
 * until they are saved, and memo reads look there first during an edit before going to the memo
 * file. Text goes to and from Windows-1252, and numbers and dates try a hand-written parser before
 * Qt's.
 */
#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table_p.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

// DbfTable: the columns of the current row (or of a range's key row), read and written.

namespace gb::dbase {

namespace {

// A value longer than its column is cut to the width; when more than blanks is lost, the log
// says so under gearbook.dbase.
void warnIfCut(const QString &path, const FieldDef &f, QByteArrayView value) {
    // A value that fits its column loses nothing.
    if (value.size() <= f.length)
        return;
    // Only the bytes past the width count, and blanks or NULs there are padding: "AB  " cut to
    // width 2 loses two blanks and logs nothing.
    const QByteArrayView lost = value.sliced(f.length);
    if (std::all_of(lost.begin(), lost.end(), [](char c) { return c == ' ' || c == '\0'; }))
        return;
    qCWarning(lcDbase, "%s: column %s: a value of %d characters was cut to the column's width of %d",
              qUtf8Printable(displayPath(path)), f.name.constData(), int(value.size()), f.length);
}

// The same rule for text: whitespace past the width is not counted as lost.
void warnIfCut(const QString &path, const FieldDef &f, QStringView value) {
    if (value.size() <= f.length)
        return;
    if (value.sliced(f.length).trimmed().isEmpty())
        return;
    qCWarning(lcDbase, "%s: column %s: a value of %d characters was cut to the column's width of %d",
              qUtf8Printable(displayPath(path)), f.name.constData(), int(value.size()), f.length);
}

// A plain decimal number, [+-]digits[.digits], read without QString::toDouble's locale
// machinery (which accepts these the same way, and more forms: those go to it).
std::optional<double> plainNumber(QStringView t) {
    // The copy never outgrows the text (a '+' is not copied), so text of 48 characters or more is
    // left to the caller's fallback.
    char buf[48];
    if (t.isEmpty() || t.size() >= qsizetype(sizeof buf))
        return std::nullopt;
    qsizetype i = 0;
    int n = 0;
    // A leading '+' is dropped and a '-' is kept in the buffer.
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        if (t[0] == QLatin1Char('-'))
            buf[n++] = '-';
        ++i;
    }
    int before = 0, after = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf[n++] = char(c);
            // Digits before and after the point are counted to reject half-written forms below.
            ++(dot ? after : before);
        } else if (c == u'.' && !dot) {
            buf[n++] = '.';
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (before == 0 || (dot && after == 0))
        return std::nullopt;
    double v = 0;
    // from_chars ignores the locale, and it must use up the whole buffer.
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n)
        return std::nullopt;
    return v;
}

// "yyyy-MM-dd" or "yyyyMMdd" read by hand; an invalid QDate for anything else.
QDate plainDate(QStringView t) {
    // Only the two fixed lengths are accepted: 10 with dashes, 8 without.
    if (t.size() != 8 && t.size() != 10)
        return {};
    int digits[8];
    int k = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // In the 10-character form positions 4 and 7 must be dashes and are skipped, so both forms
        // fill exactly 8 digits.
        if (t.size() == 10 && (i == 4 || i == 7)) {
            if (c != u'-')
                return {};
            continue;
        }
        if (c < u'0' || c > u'9')
            return {};
        digits[k++] = c - u'0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int m = digits[4] * 10 + digits[5];
    const int d = digits[6] * 10 + digits[7];
    // Year 0 is refused. An impossible month or day also gives an invalid QDate, so setString()
    // falls back to Qt's parsing.
    return y > 0 ? QDate(y, m, d) : QDate();
}

} // namespace

const FieldDef &DbfTable::field(int index) const {
    // fail() throws, so callers can rely on a valid reference.
    if (index < 0 || index >= m_header.fields.size())
        fail(QStringLiteral("there is no column %1").arg(index));
    return m_header.fields[index];
}

int DbfTable::fieldIndex(const QString &name) const {
    return m_header.fieldIndex(name.toLatin1());
}

QByteArray DbfTable::readMemo(const FieldDef &f, const QByteArray &record) const {
    // Block 0 means the row has no memo: an empty value with no file access.
    const uint32_t block = fieldcodec::memoBlock(f, record);
    if (block == 0)
        return QByteArray();
    // A FoxPro table without an open memo file gets its own message before the general one.
    if (!m_memo.isOpen() && m_header.isFoxPro())
        throw EngineError(
            fileMessage(m_dbf.path(), QStringLiteral("column %1 keeps its memos in a FoxPro memo file "
                                                     "(.fpt), which this program does not read")
                                          .arg(QString::fromLatin1(f.name))));
    if (!m_memo.isOpen())
        throw EngineError(fileMessage(
            m_dbf.path(), QStringLiteral("column %1 points into a memo file the table does not have")
                              .arg(QString::fromLatin1(f.name))));
    return m_memo.read(block);
}

QByteArray &DbfTable::editBuffer(int index) {
    // Checks the index first, so a bad column throws before the state is looked at.
    field(index);
    // In SetKey state a write goes to the start or end key row, whichever m_editingStart picks.
    if (m_state == State::SetKey)
        return m_editingStart ? m_rangeStartRow : m_rangeEndRow;
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("the table is not in edit mode"));
    return m_record;
}

// The read counterpart of editBuffer(). It has no state check, so outside SetKey it returns the
// current record in any state.
static const QByteArray &currentBuffer(DbfTable::State state, bool start, const QByteArray &startRow,
                                       const QByteArray &endRow, const QByteArray &record) {
    if (state == DbfTable::State::SetKey)
        return start ? startRow : endRow;
    return record;
}

QString DbfTable::asString(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    // An empty buffer reads as an empty string whatever the column type.
    if (rec.isEmpty())
        return QString();
    switch (f.type) {
    // Goes through asBytes() so that a memo edited but not yet posted reads as its new text.
    case 'M': return text::fromCp1252(asBytes(index));
    case 'B':
    case 'G':
        // fail() does not return, so this case never falls through to the date case.
        fail(QStringLiteral("the binary column %1 cannot be read as text").arg(QString::fromLatin1(f.name)));
    case 'D': {
        const QDate d = fieldcodec::date(f, rec);
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    case 'N':
    case 'F': {
        // Number text is returned as stored, only trimmed: "   12.50" reads as "12.50".
        QByteArray t = fieldcodec::text(f, rec).trimmed();
        return QString::fromLatin1(t);
    }
    case 'L': {
        // '?' is the unknown logical value; it reads as empty, as in other readers.
        const QByteArray t = fieldcodec::text(f, rec).trimmed();
        return t == "?" ? QString() : QString::fromLatin1(t);
    }
    // Character and other columns are decoded from their stored bytes with trailing blanks
    // dropped.
    default: return text::fromCp1252(fieldcodec::textView(f, rec));
    }
}

double DbfTable::asFloat(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return 0;
    switch (f.type) {
    case 'N':
    case 'F':
    // A character column is parsed as a number. Text that is not a number, like a blank number
    // column, reads as 0.
    case 'C': return fieldcodec::number(f, rec).value_or(0.0);
    case 'D': {
        const QDate d = fieldcodec::date(f, rec);
        // A date reads as its Julian day number, and a blank date as 0.
        return d.isValid() ? double(d.toJulianDay()) : 0.0;
    }
    case 'I': {
        // Four bytes wide as every program writes them; a narrower column reads as 0.
        const QByteArrayView v = fieldcodec::raw(f, rec);
        return v.size() < 4 ? 0.0 : double(qFromLittleEndian<qint32>(v.data()));
    }
    default:
        fail(QStringLiteral("the column %1 cannot be read as a number").arg(QString::fromLatin1(f.name)));
    }
}

int64_t DbfTable::asInteger(int index) const {
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int64_t(std::llround(asFloat(index)));
}

QDate DbfTable::asDate(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return QDate();
    // Character columns can be read as dates too, through the same decoder.
    if (f.type == 'D' || f.type == 'C')
        return fieldcodec::date(f, rec);
    fail(QStringLiteral("the column %1 cannot be read as a date").arg(QString::fromLatin1(f.name)));
}

bool DbfTable::isEmpty(int index) const {
    const FieldDef &f = field(index);
    // During an edit a pending memo decides the answer, so a memo just cleared with clearField()
    // is empty before post().
    if (f.isMemoLike() && (m_state == State::Edit || m_state == State::Insert)) {
        auto it = m_pendingMemos.constFind(index);
        if (it != m_pendingMemos.constEnd())
            return it->isEmpty();
    }
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return true;
    return fieldcodec::isEmpty(f, rec);
}

QByteArrayView DbfTable::textBytes(int index) const {
    const FieldDef &f = field(index);
    // Memo-like columns hold only a block number here, so they are refused rather than returned as
    // those bytes.
    if (f.isMemoLike())
        fail(QStringLiteral("the column %1 keeps its value in the memo file")
                 .arg(QString::fromLatin1(f.name)));
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return {};
    return fieldcodec::textView(f, rec);
}

QByteArray DbfTable::asBytes(int index) const {
    const FieldDef &f = field(index);
    // A column that is not memo-like is read raw from the current record in every state, SetKey
    // included.
    if (!f.isMemoLike())
        return fieldcodec::raw(f, m_record).toByteArray();
    if (m_state == State::Edit || m_state == State::Insert) {
        auto it = m_pendingMemos.constFind(index);
        if (it != m_pendingMemos.constEnd())
            return *it;
    }
    // Key rows carry no memos, so a memo column reads as empty while a range key is set.
    if (m_record.isEmpty() || m_state == State::SetKey)
        return QByteArray();
    // A dBASE IV value is as long as its block header says, 0x1A bytes included; a dBASE III
    // value already ends at its first 0x1A, which the memo file does not pass on.
    return readMemo(f, m_record);
}

QStringList DbfTable::memoLines(int index) const {
    QString text = asString(index);
    // CR LF is replaced first: replacing lone CR first would turn each CR LF into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty text gives no lines rather than one empty line.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void DbfTable::setString(int index, const QString &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    switch (f.type) {
    case 'M':
        // Without a memo file only an empty value is accepted. The text waits in m_pendingMemos,
        // not in the record.
        if (!m_memo.isOpen() && !value.isEmpty())
            fail(QStringLiteral("the table has no memo file for column %1").arg(QString::fromLatin1(f.name)));
        m_pendingMemos.insert(index, text::toCp1252(value));
        return;
    case 'B':
    // Binary columns take the text's Latin-1 bytes through setBytes().
    case 'G': setBytes(index, value.toLatin1()); return;
    case 'N':
    case 'F': {
        const QStringView t = QStringView(value).trimmed();
        // Blank text clears the column instead of failing to parse.
        if (t.isEmpty()) {
            fieldcodec::clear(f, rec);
            return;
        }
        if (const std::optional<double> plain = plainNumber(t)) {
            setNumberIn(f, rec, *plain);
            return;
        }
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number for column %2")
                     .arg(value, QString::fromLatin1(f.name)));
        setNumberIn(f, rec, v);
        return;
    }
    case 'D': {
        const QString t = value.trimmed();
        // Empty text yields an invalid date and is not an error. It is written to the column as
        // setDate() writes an invalid date.
        if (const QDate plain = plainDate(t); plain.isValid()) {
            fieldcodec::setDate(f, rec, plain);
            return;
        }
        QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!t.isEmpty() && !d.isValid())
            fail(
                QStringLiteral("\"%1\" is not a date for column %2").arg(value, QString::fromLatin1(f.name)));
        fieldcodec::setDate(f, rec, d);
        return;
    }
    case 'L': {
        const QString t = value.trimmed().toUpper();
        // Blank clears the value. Text starting with T or Y is true and any other text is false:
        // "X" stores false.
        if (t.isEmpty())
            fieldcodec::clear(f, rec);
        else
            fieldcodec::setLogical(f, rec, t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y')));
        return;
    }
    default: {
        // Encoded straight into the record, cut or padded to the column's width.
        if (m_state != State::SetKey)
            warnIfCut(m_dbf.path(), f, QStringView(value));
        char *dst = rec.data() + 1 + f.offset;
        // Cut to the width and padded with blanks: "Hello world" into width 5 stores "Hello" and
        // logs a warning.
        const qsizetype n = std::min<qsizetype>(value.size(), f.length);
        text::toCp1252(QStringView(value).first(n), dst);
        std::memset(dst + n, ' ', size_t(f.length - n));
    }
    }
}

// A number into its column of a record; one that does not fit is an error naming the table.
void DbfTable::setNumberIn(const FieldDef &f, QByteArray &record, double value) const {
    // Rethrows fieldcodec's DbError through fail() so that the message names the table.
    try {
        fieldcodec::setNumber(f, record, value);
    } catch (const DbError &e) {
        fail(e.message());
    }
}

void DbfTable::setFloat(int index, double value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.type == 'N' || f.type == 'F') {
        setNumberIn(f, rec, value);
    } else if (f.type == 'C') {
        // A character column gets the number as text, with the same cut warning as other text.
        const QByteArray text = fieldcodec::formatNumber(value, 4).toLatin1();
        if (m_state != State::SetKey)
            warnIfCut(m_dbf.path(), f, QByteArrayView(text));
        fieldcodec::setText(f, rec, text);
    } else {
        fail(QStringLiteral("the column %1 cannot take a number").arg(QString::fromLatin1(f.name)));
    }
}

void DbfTable::setInteger(int index, int64_t value) {
    // Passes through double, so magnitudes above 2^53 may not be stored exactly.
    setFloat(index, double(value));
}

void DbfTable::setDate(int index, const QDate &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.type != 'D' && f.type != 'C')
        fail(QStringLiteral("the column %1 cannot take a date").arg(QString::fromLatin1(f.name)));
    fieldcodec::setDate(f, rec, value);
}

void DbfTable::setBytes(int index, const QByteArray &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    // In SetKey, or for a column that is not memo-like, the bytes go into the record itself. A
    // memo's bytes wait in m_pendingMemos.
    if (m_state == State::SetKey || !f.isMemoLike()) {
        if (m_state != State::SetKey)
            warnIfCut(m_dbf.path(), f, QByteArrayView(value));
        fieldcodec::setText(f, rec, value);
        return;
    }
    if (!m_memo.isOpen())
        fail(QStringLiteral("the table has no memo file for column %1").arg(QString::fromLatin1(f.name)));
    m_pendingMemos.insert(index, value);
}

void DbfTable::setStoredText(int index, QByteArrayView bytes) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.type == 'M') {
        if (!m_memo.isOpen() && !bytes.isEmpty())
            fail(QStringLiteral("the table has no memo file for column %1").arg(QString::fromLatin1(f.name)));
        m_pendingMemos.insert(index, bytes.toByteArray());
        return;
    }
    // Only character and memo columns take stored text. Other types throw.
    if (f.type != 'C')
        fail(QStringLiteral("the column %1 holds no text").arg(QString::fromLatin1(f.name)));
    if (m_state != State::SetKey)
        warnIfCut(m_dbf.path(), f, bytes);
    fieldcodec::setText(f, rec, bytes);
}

bool DbfTable::setPlainNumber(int index, QByteArrayView text) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    // For other column types it returns false without writing, since the second test is then
    // skipped.
    return (f.type == 'N' || f.type == 'F') && fieldcodec::setPlainNumber(f, rec, text);
}

void DbfTable::clearField(int index) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    // A memo is cleared by a pending empty value, so the memo block goes on post(). In a key row
    // the column is blanked in place.
    if (f.isMemoLike() && m_state != State::SetKey)
        m_pendingMemos.insert(index, QByteArray());
    else
        fieldcodec::clear(f, rec);
}

void DbfTable::copyField(int index, const DbfTable &source, int sourceIndex) {
    const FieldDef &to = field(index);
    const FieldDef &from = source.field(sourceIndex);
    // An empty source clears the target whatever the two types.
    if (source.isEmpty(sourceIndex)) {
        clearField(index);
        return;
    }
    // Tried in order: memo to memo as bytes, then identical layouts as a raw byte copy, then
    // conversion by the target's type, and text as the last resort.
    if (to.isMemoLike() && from.isMemoLike()) {
        setBytes(index, source.asBytes(sourceIndex));
    } else if (to.type == from.type && to.length == from.length && to.decimals == from.decimals) {
        // The raw copy reads the source's current record, not its key rows, even while the source
        // is in SetKey.
        fieldcodec::setText(to, editBuffer(index), fieldcodec::raw(from, source.m_record));
    } else if (to.type == 'D') {
        setDate(index, source.asDate(sourceIndex));
    } else if (to.type == 'N' || to.type == 'F') {
        setFloat(index, source.asFloat(sourceIndex));
    } else {
        setString(index, source.asString(sourceIndex));
    }
}

} // namespace gb::dbase
