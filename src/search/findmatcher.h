#pragma once

#include "platform/dbase/fielddef.h"
#include "settings/smallfiles.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace gb::dbase {
class DbfTable;
}

namespace gb::search {

enum class FindDirection { Forward, Backward };

// Where a text was found in a record: the column, and for a memo the place of the text in the
// memo as the notes editor shows it (lines joined by one line break each).
struct FindMatch {
    int column = 0;  // 0: nothing found
    int offset = -1; // in a memo: the first character found; -1 for any other column
    int length = 0;  // in a memo: the search text's length
    // The record field of the column (field n is in column n + 1), 0 for none.
    int field() const { return column > 1 ? column - 1 : 0; }
    bool operator==(const FindMatch &) const = default;
};

// What the Search window looks for, and the rules by which a column of a record matches it:
// a text column when its text holds the search text (letters a to z compared without regard
// to case), a memo the same way, a numeric column when the text reads as that number, a date
// column when the text reads as that date.
class FindMatcher {
public:
    struct Query {
        QString text;           // as typed
        int column = 0;         // 0: every field; else the one column searched
        bool skipMemos = false; // with every field: memos are passed over
        // The formats of the date fields (6, 7 and 20), in which a search text is read as a
        // date for that field's column.
        settings::DateFormats dateFormats{};
    };

    FindMatcher() = default;
    // The query prepared for a table with these columns.
    FindMatcher(const Query &query, const dbase::FieldList &fields);

    const Query &query() const { return m_query; }
    // The search text in upper case (letters a to z).
    const QString &upperText() const { return m_upper; }
    bool allFields() const { return m_query.column == 0; }
    int lastColumn() const { return int(m_kinds.size()) - 1; }

    // Letters a to z raised to A to Z; every other character stays.
    static QString upperAZ(const QString &text);
    // A number in plain decimal notation: an optional sign, digits with an optional "." and
    // an optional exponent; no thousands separators. Blanks around it are allowed.
    static std::optional<double> readNumber(const QString &text);
    // A date in a date format (settings::DateFormat): day, month and year as numbers in the
    // format's order, separated by one character that is not a digit; a year alone for
    // YearOnly (standing for 1 January of that year). A two-digit year is 1930 to 2029.
    static std::optional<QDate> readDate(const QString &text, int format);

    // Whether the column of the table's current row holds the text. A memo match
    // fills match.offset and match.length.
    bool matchColumn(const dbase::DbfTable &table, int column, FindMatch &match) const;
    // Whether the record matches. With every field: the columns from currentColumn on in
    // the direction; the first that matches becomes currentColumn. When none does,
    // currentColumn becomes the first field column (forward) or the last column (backward).
    // With one field: that field's column alone.
    bool matchRecord(const dbase::DbfTable &table, int &currentColumn, FindDirection direction,
                     FindMatch &match) const;

private:
    enum class Kind { None, Text, Memo, Number, Date };
    bool matchText(const dbase::DbfTable &table, int column) const;
    bool matchMemo(const dbase::DbfTable &table, int column, FindMatch &match) const;

    Query m_query;
    QString m_upper;
    QByteArray m_needle; // the upper-case text in the tables' code page; empty when it has none
    bool m_textSearchable = false;
    std::optional<double> m_number;
    QVector<Kind> m_kinds;                 // by column
    QVector<std::optional<QDate>> m_dates; // by column: the text read in that column's format
    QVector<int> m_dateFormats;            // by column
};

} // namespace gb::search
