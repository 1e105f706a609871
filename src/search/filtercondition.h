#pragma once

#include "platform/dbase/fielddef.h"
#include "settings/currencytext.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace gb::dbase {
class DbfTable;
}

namespace gb::search {

// Kinds of condition, by the column type of the field (the values are those kept in the filter
// file). Evaluation also treats 3, 7 and 8 as numbers; any other kind restricts nothing.
namespace filterkind {
constexpr uint8_t NotSet = 0; // a condition added but never filled in
constexpr uint8_t Text = 1;
constexpr uint8_t Integer = 3;
constexpr uint8_t Number = 6;
constexpr uint8_t Currency = 7;
constexpr uint8_t Bcd = 8;
constexpr uint8_t Date = 9;
} // namespace filterkind

// Operators of a condition, as kept in the filter file.
namespace filterop {
constexpr uint8_t Less = 0;
constexpr uint8_t LessOrEqual = 1;
constexpr uint8_t Equal = 2;
constexpr uint8_t GreaterOrEqual = 3;
constexpr uint8_t Greater = 4;
constexpr uint8_t Between = 5; // both bounds excluded
constexpr uint8_t OneOf = 6;
} // namespace filterop

// How condition values are read: the user's number separators and the field order of dates
// (the FilterDateFormat option: 0 month/day/year, 1 day/month/year, 2 year/month/day, 3 a year
// alone or month/day/year).
struct FilterFormat {
    settings::NumberSeparators numbers;
    int dateFormat = 0;
};

// The date that stands in for a value that does not read as a date: 01/01/01.
inline const QDate kStandInDate = QDate(2001, 1, 1);

// Reads a value as a number: every thousands separator is removed, then the rest must be a
// decimal number (blanks around it, an optional sign, the decimal separator, an optional
// exponent). Nothing when it is not.
std::optional<double> readFilterNumber(QStringView text, const settings::NumberSeparators &separators);
// Reads a value as a date in the given field order: three numbers separated by "/", "-", "." or
// the system's date separator (with format 3 also a year alone, which is 1 January of it). A
// year of one or two digits falls within 50 years of the current year. Nothing (a null date)
// when it is not a date.
QDate readFilterDate(QStringView text, int dateFormat);
// Upper case of the letters a to z only, as the values of a condition are kept.
QString upperAtoZ(const QString &text);
// The text form used when comparing: Windows-1252 bytes with every small letter raised (the
// accented letters too, as the index keys do it).
QByteArray comparisonBytes(QByteArrayView cp1252);
QByteArray comparisonBytes(QStringView text);

// One value of a record as a condition sees it.
class FilterRecord {
public:
    virtual ~FilterRecord() = default;
    // The type of a column ('C', 'N', 'D', 'M', ...), or 0 when the record has no such column.
    virtual char type(int column) const = 0;
    // The text of a column, right-trimmed Windows-1252 bytes (a memo's whole text).
    virtual QByteArray text(int column) const = 0;
    // The numeric value; 0 when the column is empty or holds no number.
    virtual double number(int column) const = 0;
    // The date; a null date when the column is empty or holds no date.
    virtual QDate date(int column) const = 0;
};

// The current row of a table (browsed or being edited).
class TableFilterRecord : public FilterRecord {
public:
    TableFilterRecord(const dbase::DbfTable &table, const FilterFormat &format)
        : m_table(table), m_format(format) {}
    char type(int column) const override;
    QByteArray text(int column) const override;
    double number(int column) const override;
    QDate date(int column) const override;

private:
    const dbase::DbfTable &m_table;
    const FilterFormat &m_format;
};

// A record as the table file holds it (the deletion flag first), read without the table.
// Memo columns read as empty text.
class RawFilterRecord : public FilterRecord {
public:
    RawFilterRecord(const dbase::FieldList &fields, const FilterFormat &format)
        : m_fields(fields), m_format(format) {}
    void setRecord(const QByteArray &record) { m_record = &record; }
    char type(int column) const override;
    QByteArray text(int column) const override;
    double number(int column) const override;
    QDate date(int column) const override;

private:
    const dbase::FieldList &m_fields;
    const FilterFormat &m_format;
    const QByteArray *m_record = nullptr;
};

// One condition of a filter: the field, how it compares and with what. The members are the
// ones the filter file keeps; the readings below them are derived by prepare().
class FilterCondition {
public:
    uint8_t column = 0;                // column position of the field (2 to 24)
    uint8_t kind = filterkind::NotSet; // 1 text, 6 number, 9 date (see filterkind); 0 until edited
    uint8_t inactive = 1;              // 1 until the condition is filled in; skipped while set
    uint8_t op = filterop::Less;       // the operator (see filterop)
    QString firstValue;                // the operand; the lower bound of Between
    QString secondValue;               // the upper bound of Between
    QStringList valueList;             // the operands of One Of, one per line

    // Derived by prepare(): whether the values read as numbers or (if not) as dates, for the
    // comparison of a text field, and the readings themselves.
    bool valuesAreNumbers = false;
    bool valuesAreDates = false;

    // Fills the condition in (the condition dialog's OK): it becomes active and is prepared.
    void set(uint8_t kindOfField, uint8_t oper, const QString &first, const QString &second,
             const QStringList &list, const FilterFormat &format);
    // Raises both values to upper case (a to z) and takes their readings: for the operators up to
    // ">" the first value as a number, else as a date; for Between both as numbers, else both as
    // dates. The readings of the list are taken too, so that evaluation reads nothing again.
    void prepare(const FilterFormat &format);

    // Whether a record meets this condition. An inactive condition, or one of a kind that is
    // neither text, number nor date, is met by every record.
    bool meets(const FilterRecord &record) const;
    // The comparisons of the three kinds on a value of the field (all after prepare()).
    bool meetsNumber(double x) const;
    bool meetsDate(const QDate &d) const;      // a null date comes before every date
    bool meetsText(QByteArrayView text) const; // text: comparisonBytes() of the field's text
    bool isNumberKind() const;

    // The kind a condition on a column of this type gets: number for numeric columns, date for
    // date columns, text otherwise.
    static uint8_t kindOfColumn(char columnType);

private:
    QByteArray m_first; // comparisonBytes of the values
    QByteArray m_second;
    QByteArrayList m_list;
    double m_number1 = 0, m_number2 = 0; // readings of the values as numbers (0 if none)
    int64_t m_day1 = 0, m_day2 = 0;      // and as dates (the stand-in if none), Julian days
    QVector<double> m_listNumbers;       // the list read as numbers (0 where not)
    QVector<int64_t> m_listDays;         // and as dates (the stand-in where not)
    FilterFormat m_format;               // the format the values were read in
};

} // namespace gb::search
