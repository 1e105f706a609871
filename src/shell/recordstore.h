#pragma once

#include "platform/dbase/table.h"
#include "shell/recordeditors.h"
#include "store/recordschema.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>

namespace gb::store {
class SortIndex;
}

namespace gb::shell {

// The conversions between a record's editors and its row in a data table (field n in column
// n + 1), and the checks on the editors before a record is stored. Messages go through
// gb::prompt(); nothing here shows a window.
class RecordStore {
public:
    // Texts the user sees.
    static QString corruptMemoMessage(const QString &recordName) {
        return QStringLiteral("Corrupt Memo Field!!! You should delete record: ") + recordName +
               QStringLiteral("\r") +
               QStringLiteral("You may have to use Advanced/Maintenance/Repair Data File function.");
    }
    static constexpr int kCorruptMemoHelpTopic = 62;
    // The field whose text names the record in that message.
    static constexpr int kCorruptMemoNameField = 2;
    // A template record's date stands for "today" when it holds this date (date serial 1.0).
    static inline const QDate kTodayMarker = QDate(1899, 12, 31);

    explicit RecordStore(const store::RecordSchema &schema) : m_schema(schema) {}

    // Posting attempts before Store gives up, and the pause between two attempts.
    int attempts = 100;
    int pauseMilliseconds = 50;
    // How many attempts the last store made.
    mutable int lastAttempts = 0;
    // Today's date; the system date when unset.
    std::function<QDate()> today;

    // Shows the table's current row in the editors. Past the end of the table every editor but
    // the pictures is emptied. With fromTemplate set, a date column holding kTodayMarker shows
    // today. When a memo or picture cannot be read, the message is shown and that editor and
    // every one after it emptied (so that nothing of the record shown before is stored into
    // this one); returns false then.
    bool load(const dbase::DbfTable &table, RecordEditors &editors, bool fromTemplate = false) const;

    // Writes the editors into the table's current row (edit mode is entered unless the table is
    // already in edit or insert mode) and posts it, trying again after a failure until the
    // attempts run out. inUse: the record is held by another user; nothing is written and the
    // result is true. loadedLetter is the letter the record was filed under when it was loaded
    // (0 for a new record); when the sort's primary column is a text column and the letter
    // changed, the index's letter counts follow. Returns whether the row was posted; after a
    // failure a row this call put into edit mode is cancelled, an insert of the caller's stays.
    bool store(dbase::DbfTable &table, const RecordEditors &editors, store::SortIndex &index,
               int loadedLetter, bool inUse) const;
    // The same for a table whose rows are not filed under letters (the copy buffer, templates).
    bool store(dbase::DbfTable &table, const RecordEditors &editors) const;

    // Every editor emptied, pictures included.
    static void clear(RecordEditors &editors);
    // The editors of firstField and every field after it emptied.
    static void clearFrom(RecordEditors &editors, int firstField);
    // True when no field holds anything: no text, no lines, no date, no picture, and every
    // amount 0 (an amount showing 0.00 counts as empty).
    static bool isEmpty(const RecordEditors &editors);
    // False when a field of the schema's required set is empty (for a date: no date; for an
    // amount: no text; for notes: no text; for a picture: no picture; else no text); the
    // first such field goes to missingField. True while the set is empty.
    bool requiredFieldsPresent(const RecordEditors &editors, int *missingField = nullptr) const;

    // The number in text typed into an editor that feeds a numeric column: the first 255
    // characters, of which only the digits and the decimal separator are kept (when the
    // decimal and group separators are the same character, only its last occurrence), read
    // as a number; 0 when what is left does not read as one.
    static QString numericCharacters(const QString &text, QChar decimalPoint, QChar groupSeparator);
    static double numberFromText(const QString &text, QChar decimalPoint, QChar groupSeparator);
    // The same with the separators of a locale (the user's by default).
    static QString numericCharacters(const QString &text, const QLocale &locale = QLocale());
    static double numberFromText(const QString &text, const QLocale &locale = QLocale());

    // Text written to a column is cut to this many characters (and then to the column width).
    static constexpr int kMaxTextLength = 255;

private:
    QDate currentDate() const { return today ? today() : QDate::currentDate(); }
    // Writes the fields into the table in edit mode; stops after a memo that cannot be written.
    void writeFields(dbase::DbfTable &table, const RecordEditors &editors) const;
    // Edit (unless editing or inserting), write, post and flush, with the retries; newLetter
    // is the letter the row is filed under (0 without an index).
    bool postRow(dbase::DbfTable &table, const RecordEditors &editors, const store::SortIndex *index,
                 int &newLetter) const;

    const store::RecordSchema &m_schema;
};

} // namespace gb::shell
