#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace gb::store {
struct RecordSchema;
}

namespace gb::exchange {

// The character encodings of a spreadsheet file. Auto, for reading: UTF-8 when the file starts
// with its byte-order mark or its first megabyte is valid UTF-8, else Windows-1252.
enum class CsvEncoding { Auto, Utf8, Windows1252 };

// "Spreadsheet (CSV)": comma-separated values as RFC 4180 has them, with a header row that
// names the columns.
struct CsvOptions {
    static inline const QString kKindName = QStringLiteral("Spreadsheet (CSV)");

    QVector<int> fields;                      // export: the fields in their order; empty: all
    CsvEncoding encoding = CsvEncoding::Utf8; // export: Utf8 or Windows1252
    bool byteOrderMark = true;                // export in UTF-8: with the mark, as spreadsheets want it
};

// The name of a field's column in the header: its caption without the closing colon.
QString columnTitle(const store::RecordSchema &schema, int field);

// The field each column of a header names, 0 for none: by caption (with or without its colon,
// the user's or the built-in one) or by the name of its column in the table, without regard to
// case. A field named twice goes to the first column. unmatched, when given, gets the titles of
// the columns that name no field.
QVector<int> matchColumns(const QStringList &header, const store::RecordSchema &schema,
                          QStringList *unmatched = nullptr);

} // namespace gb::exchange
