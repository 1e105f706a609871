/*
 * Converts single fields of a DBF table's current record to and from the text that export and
 * import files hold, under a ValueStyle that sets the decimal and group characters and the date
 * form. text() and store() are the general paths through QString. storedText() and storeAscii()
 * are byte-level shortcuts for the plain cases: each gives nothing or false where the caller must
 * fall back to its general twin, and otherwise must give the same result. notInCp1252() lets
 * store() name the characters the table's code page turns into '?'.
 */
#include "exchange/valueformat.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "platform/text/codepage.h"
#include "settings/currencytext.h"
#include "settings/datetext.h"
#include "store/recordschema.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <optional>

namespace gb::exchange {

// Takes the decimal and group characters and the date separator from the system settings, and
// leaves isoDates off, so dates follow each field's own pattern.
ValueStyle ValueStyle::system() {
    ValueStyle s;
    const settings::NumberSeparators n = settings::NumberSeparators::system();
    s.decimal = n.decimal;
    s.group = n.group;
    s.dateSeparator = settings::systemDateSeparator();
    return s;
}

// Only isoDates changes: the decimal '.', group ',' and '/' date separator keep their defaults.
ValueStyle ValueStyle::spreadsheet() {
    ValueStyle s;
    s.isoDates = true;
    return s;
}

QString notInCp1252(QStringView text) {
    QString missing;
    // Most text is ASCII: four characters at a time (the same mask in every lane).
    const char16_t *p = text.utf16();
    qsizetype at = 0;
    quint64 high = 0;
    for (; at + 4 <= text.size() && high == 0; at += 4) {
        quint64 four;
        std::memcpy(&four, p + at, sizeof four);
        // Each 16-bit lane keeps only its bits from 0x80 up, so a nonzero result means one of the
        // four characters is 0x80 or above.
        high = four & 0xFF80FF80FF80FF80ULL;
    }
    // The zero to three characters left after the last full group of four.
    for (; at < text.size() && high == 0; ++at)
        high = p[at] >= 0x80;
    // Pure ASCII: Windows-1252 holds all of it, so the round trip is skipped.
    if (high == 0)
        return missing;
    // Round trip through the code page: each character it cannot hold comes back changed, so a
    // position-by-position comparison finds them.
    const QString back = text::fromCp1252(text::toCp1252(text));
    // One byte per character both ways: surrogate pairs give two '?'.
    for (qsizetype i = 0; i < text.size() && i < back.size(); ++i)
        if (back.at(i) != text.at(i)) {
            QString c = text.mid(i, 1).toString();
            if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
                c = text.mid(i, 2).toString();
                ++i;
            }
            // A character met more than once is listed only the first time.
            if (!missing.contains(c))
                missing += c;
        }
    return missing;
}

// A memo is decided by the field's kind in the record schema, not by the table's column type.
bool ValueFormat::isMemo(int field) const {
    return store::recordField(field).kind == store::FieldKind::Notes;
}

QString ValueFormat::text(const dbase::DbfTable &table, int field, QString *note) const {
    // The table's column numbers run one ahead of the field numbers.
    const int column = field + 1;
    const char type = table.field(column).type;
    switch (type) {
    // Lines are joined with LF; storedText() and withCrLf() keep to this form.
    case 'M': return table.memoLines(column).join(QLatin1Char('\n'));
    case 'D': {
        const QDate d = table.asDate(column);
        // An empty or unreadable date gives empty text.
        if (!d.isValid())
            return QString();
        if (m_style.isoDates)
            return d.toString(Qt::ISODate);
        const QString pattern = m_schema.datePattern(field);
        // A year-only pattern drops the month and day, so the note is set only when they are not
        // the first of January.
        if (note && pattern == settings::dateFormatPattern(settings::YearOnly) &&
            (d.month() != 1 || d.day() != 1))
            *note = QStringLiteral("the date %1 is written as its year alone").arg(d.toString(Qt::ISODate));
        return settings::formatDate(d, pattern, m_style.dateSeparator);
    }
    case 'N':
    case 'F': {
        if (table.isEmpty(column))
            return QString();
        QString t = table.asString(column);
        // The table writes a '.' point; with a decimal comma, "12.50" becomes "12,50".
        if (m_style.decimal != QLatin1Char('.'))
            t.replace(QLatin1Char('.'), m_style.decimal);
        return t;
    }
    // Any other column type is taken as the table's string for it.
    default: return table.asString(column);
    }
}

// Each case gives exactly the bytes that text() would give once encoded, or nothing. scratch holds
// the result whenever it has to be built, so scratch must outlive the returned view.
std::optional<QByteArrayView> ValueFormat::storedText(const dbase::DbfTable &table, int field,
                                                      QByteArray &scratch) const {
    const int column = field + 1;
    switch (table.field(column).type) {
    case 'C': return table.textBytes(column);
    case 'M':
        // The lines as text() joins them: CR LF and a lone CR end a line as LF does.
        scratch = table.asBytes(column);
        // CR LF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
        if (scratch.contains('\r')) {
            scratch.replace("\r\n", "\n");
            scratch.replace('\r', '\n');
        }
        return QByteArrayView(scratch);
    case 'D': {
        // Only ISO dates have a byte form; the field's own pattern needs text().
        if (!m_style.isoDates)
            return std::nullopt;
        // Stored as yyyymmdd: the ISO text is those digits with two dashes.
        const QByteArrayView digits = table.textBytes(column);
        if (digits.isEmpty())
            return QByteArrayView(); // no date
        if (digits.size() == 8 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const auto number = [&](int from, int n) {
                int v = 0;
                for (int i = from; i < from + n; ++i)
                    v = v * 10 + (digits[i] - '0');
                return v;
            };
            const int y = number(0, 4), m = number(4, 2), day = number(6, 2);
            // Year 0000, or a month or day out of range, falls through to text().
            if (y >= 1 && QDate::isValid(y, m, day)) {
                // yyyymmdd becomes yyyy-mm-dd: ten bytes, with the dashes at positions 4 and 7.
                scratch.resize(10);
                char *p = scratch.data();
                std::memcpy(p, digits.data(), 4);
                p[4] = '-';
                std::memcpy(p + 5, digits.data() + 4, 2);
                p[7] = '-';
                std::memcpy(p + 8, digits.data() + 6, 2);
                return QByteArrayView(scratch);
            }
        }
        // An empty or unreadable date, or one stored otherwise: as text() makes it.
        return std::nullopt;
    }
    case 'N':
    case 'F': {
        // With another decimal character, text() swaps the point, so the stored bytes would differ
        // from it.
        if (m_style.decimal != QLatin1Char('.'))
            return std::nullopt;
        // An empty view, matching the empty string that text() gives for an empty number.
        if (table.isEmpty(column))
            return QByteArrayView();
        const QByteArrayView t = table.textBytes(column).trimmed();
        for (char c : t)
            if (uchar(c) >= 0x80)
                return std::nullopt; // not a number's bytes: text() reads them as Latin-1
        return t;
    }
    // Any other column type goes through text().
    default: return std::nullopt;
    }
}

namespace {

// A memo's lines each ended by CR LF, as the table keeps them: LF and CR LF end a line, a lone
// CR stays as it is.
template <typename Text, typename View> Text withCrLf(View text) {
    using Char = typename Text::value_type;
    const Char cr(u'\r'), lf(u'\n');
    Text lines;
    // Leaves room for one added CR per 16 characters before the buffer must grow.
    lines.reserve(text.size() + text.size() / 16);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(lf, from);
        if (at < 0) {
            // The rest after the last LF, which is empty when the text ends with LF, so no ending
            // is added past it.
            lines.append(text.sliced(from));
            return lines;
        }
        // A CR just before the LF is part of the ending and is not copied twice; for example,
        // "a\nb\r\nc\rd" gives "a\r\nb\r\nc\rd".
        const qsizetype end = at > from && text.at(at - 1) == cr ? at - 1 : at;
        lines.append(text.sliced(from, end - from));
        lines.append(cr);
        lines.append(lf);
        from = at + 1;
    }
}

// A plain number: a sign, digits and one decimal separator; group separators between digits
// are passed over. Nothing else.
std::optional<double> readNumber(QString t, const ValueStyle &style) {
    t = t.trimmed();
    QString plain;
    bool digits = false, point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Only ASCII digits count; digits of other scripts end the reading.
        if (c.isDigit() && c.unicode() < 0x80) {
            plain += c;
            digits = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            // A sign is accepted only as the first character.
            plain += c;
        } else if (!point &&
                   (c == style.decimal || (c == QLatin1Char('.') && style.group != QLatin1Char('.')))) {
            // The point is either the style's decimal, or '.' whenever '.' is not the group
            // separator: with decimal ',' and group ' ', "3.5" still reads as 3.5.
            plain += QLatin1Char('.');
            point = true;
        } else if (c == style.group && !point && digits && c != style.decimal) {
            // a thousands separator
        } else {
            // Anything else refuses the text. Group separators are passed over only after a digit
            // and before the point: with decimal ',' and group '.', "1.234,5" becomes "1234.5",
            // while ".5" is refused.
            return std::nullopt;
        }
    }
    // Empty text, a lone sign or a lone point has no digits.
    if (!digits)
        return std::nullopt;
    bool ok = false;
    // The C locale reads the '.'-built text the same way under every system locale.
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

bool ValueFormat::store(dbase::DbfTable &table, int field, const QString &text, QString *problem) const {
    const int column = field + 1;
    const dbase::FieldDef &f = table.field(column);
    // The caption is wanted only to say what went wrong.
    const auto caption = [&] { return m_schema.caption(field); };
    // problem must not be null; it is cleared here so that no earlier message is left behind.
    problem->clear();
    if (text.isEmpty())
        return true;
    switch (f.type) {
    case 'D': {
        const QString trimmed = text.trimmed();
        QDate d;
        // ISO is tried first when the style asks for it, then the field's own pattern, so an ISO
        // file still accepts dates written the other way.
        if (m_style.isoDates)
            d = QDate::fromString(trimmed, Qt::ISODate);
        if (!d.isValid()) {
            // A reading the date code calls Empty leaves the field as it is, just like empty text.
            const settings::DateReading r = settings::readDate(trimmed, m_schema.datePattern(field));
            if (r.state == settings::DateTextState::Valid)
                d = r.date;
            else if (r.state == settings::DateTextState::Empty)
                return true;
        }
        if (!d.isValid()) {
            *problem = QStringLiteral("\"%1\" is no date for %2 (left empty)").arg(text, caption());
            return false;
        }
        table.setDate(column, d);
        return true;
    }
    case 'N':
    case 'F': {
        const std::optional<double> v = readNumber(text, m_style);
        if (!v) {
            *problem = QStringLiteral("\"%1\" is no number for %2 (left empty)").arg(text, caption());
            return false;
        }
        try {
            // When setFloat throws DbError, the value did not fit the column. The field is then
            // cleared and false is returned.
            table.setFloat(column, *v);
        } catch (const dbase::DbError &) {
            *problem = QStringLiteral("%1 does not fit %2 (left empty)").arg(text, caption());
            table.clearField(column);
            return false;
        }
        return true;
    }
    case 'M': {
        // Memo lines go to the table ended by CR LF, which is the inverse of the LF joining in
        // text().
        const QString lines = withCrLf<QString, QStringView>(text);
        table.setString(column, lines);
        // Text and memo fields break to the code-page check below; dates and numbers return before
        // reaching it.
        break;
    }
    default: {
        // f.length is the column's width. Longer text is cut and the problem is set, yet true is
        // still returned.
        if (text.size() > f.length)
            *problem =
                QStringLiteral("the value of %1 is cut to its %2 characters").arg(caption()).arg(f.length);
        table.setString(column, text.left(f.length));
        break;
    }
    }
    const QString missing = notInCp1252(text);
    // The table stores characters outside Windows-1252 as '?'. The message names them and is
    // joined after any cut message with "; ".
    if (!missing.isEmpty()) {
        const QString what =
            QStringLiteral("%1 holds characters the table cannot keep (%2); they are kept as \"?\"")
                .arg(caption(), missing);
        *problem = problem->isEmpty() ? what : *problem + QStringLiteral("; ") + what;
    }
    return true;
}

bool ValueFormat::storeAscii(dbase::DbfTable &table, int field, QByteArrayView bytes) const {
    const int column = field + 1;
    const dbase::FieldDef &f = table.field(column);
    const qsizetype size = bytes.size();
    // Empty bytes leave the field as it is, just as empty text does in store().
    if (size == 0)
        return true;
    const auto isDigit = [&](qsizetype i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
    switch (f.type) {
    case 'C':
        if (size > f.length)
            return false; // cut, which store() notes
        // Bytes below 0x80 are the same in Windows-1252, so they go in unconverted.
        table.setStoredText(column, bytes);
        return true;
    case 'M': {
        // Gives the same line endings that store() gives a memo.
        const QByteArray lines = withCrLf<QByteArray, QByteArrayView>(bytes);
        table.setStoredText(column, lines);
        return true;
    }
    case 'D': {
        // Only "yyyy-mm-dd" under an ISO style; anything else goes to store(), which also tries
        // the field's own pattern.
        if (!m_style.isoDates || size != 10 || bytes[4] != '-' || bytes[7] != '-')
            return false;
        for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (!isDigit(i))
                return false;
        const auto number = [&](qsizetype from, qsizetype n) {
            int v = 0;
            for (qsizetype i = from; i < from + n; ++i)
                v = v * 10 + (bytes[i] - '0');
            return v;
        };
        const int y = number(0, 4);
        const QDate d(y, number(5, 2), number(8, 2));
        // Year 0000 and impossible days, such as the 31st of a 30-day month, are left to store().
        if (y < 1 || !d.isValid())
            return false;
        table.setDate(column, d);
        return true;
    }
    case 'N':
    case 'F': {
        // A plain number ([-]digits[.digits]) the field shows as it is written, as readNumber()
        // and setFloat() would put it; any other (rounded, too wide, ...) is left to store().
        return m_style.decimal == QLatin1Char('.') && table.setPlainNumber(column, bytes);
    }
    // Any other column type goes through store().
    default: return false;
    }
}

} // namespace gb::exchange
