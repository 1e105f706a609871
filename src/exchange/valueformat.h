#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <optional>

namespace gb::dbase {
class DbfTable;
}
namespace gb::store {
struct RecordSchema;
}

namespace gb::exchange {

// How values are written as text and read back.
struct ValueStyle {
    // Dates as "yyyy-mm-dd" (read in the field's own format too); else in the field's own date
    // format joined by dateSeparator.
    bool isoDates = false;
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');

    // The text files: the field's date format and the system's separators.
    static ValueStyle system();
    // Spreadsheets: ISO dates and a decimal point, as every spreadsheet reads them.
    static ValueStyle spreadsheet();
};

// The characters of a text that Windows-1252 cannot hold, each once, in the order met; empty
// when it holds them all.
QString notInCp1252(QStringView text);

// One field of a record as text, and text into a field: the conversions every kind of file
// shares. Memos are their lines joined by "\n".
class ValueFormat {
public:
    ValueFormat(const store::RecordSchema &schema, ValueStyle style) : m_schema(schema), m_style(style) {}

    const ValueStyle &style() const { return m_style; }
    bool isMemo(int field) const;

    // The text of a field of the table's current record. note, when given, is set when the text
    // does not say all the value holds (a date whose format shows the year alone).
    QString text(const dbase::DbfTable &table, int field, QString *note = nullptr) const;
    // The same text as the Windows-1252 bytes it was stored as, without making a string (what
    // text() gives, encoded): a view into the record, or into scratch. Nothing where only text()
    // can give it (a date in the field's own format, a decimal comma, ...).
    std::optional<QByteArrayView> storedText(const dbase::DbfTable &table, int field,
                                             QByteArray &scratch) const;
    // Puts the text into a field of the table's current record (in edit or insert mode). Empty
    // text leaves the field as it is. False, with the field as it was and problem set, when the
    // text is no number or no date; true with problem set when the value was kept only in part
    // (cut to the column's width, characters Windows-1252 cannot hold).
    bool store(dbase::DbfTable &table, int field, const QString &text, QString *problem) const;
    // The same for a text of ASCII bytes (each below 0x80) in the plain cases, without making a
    // string: a text that fits its column, a memo, an ISO date, a plain number. False, with the
    // field as it was, where only store() can put it (or word a problem): the caller then gives
    // store() the text.
    bool storeAscii(dbase::DbfTable &table, int field, QByteArrayView bytes) const;

private:
    const store::RecordSchema &m_schema;
    ValueStyle m_style;
};

} // namespace gb::exchange
