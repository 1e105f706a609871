/*
 * Moves one record between its editors and the current row of a data table, and checks the editors
 * before a store. load and the checks walk store::recordFields() and branch on each field's kind.
 * writeFields branches on the column's type letter instead. Both store overloads go through
 * postRow, which enters edit mode if needed, calls writeFields, posts and flushes, and retries
 * only after a lock error. After a successful post, the indexed store overload moves the sort
 * index's letter counts. The numeric helpers cut typed text down to digits and one decimal point
 * before it is read as a number.
 */
#include "shell/recordstore.h"

#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QThread>

namespace gb::shell {

using dbase::DbError;
using dbase::DbfTable;
using dbase::EngineError;

namespace {

// Memo lines are joined with CR LF, both when testing notes for emptiness and when writing them to
// the memo column.
const QString kLineBreak = QStringLiteral("\r\n");

bool notesEmpty(const QStringList &lines) {
    // Lines count as empty only when their join is empty: a list holding one empty line is empty,
    // but two empty lines join to "\r\n" and count as text.
    return lines.join(kLineBreak).isEmpty();
}

// The text that names the record in the corrupt memo message; empty when even that cannot be
// read.
QString recordName(const DbfTable &table) {
    try {
        // Field numbers sit one column before their column, so field 2 is read from column 3; any
        // read error gives an empty name rather than a second failure.
        return table.asString(RecordStore::kCorruptMemoNameField + 1);
    } catch (const DbError &) {
        return QString();
    }
}

void reportCorruptMemo(const DbfTable &table) {
    // The dialog's answer is not used; the caller goes on as if Ok was chosen.
    prompt().ask({QString(), RecordStore::corruptMemoMessage(recordName(table)), Prompt::Icon::Error,
                  Prompt::Ok | Prompt::Help, RecordStore::kCorruptMemoHelpTopic});
}

// The column must lie inside the field range and have type 'C'; a primary sort column before
// kFirstFieldColumn counts as not text.
bool isTextColumn(const DbfTable &table, int column) {
    return column >= store::kFirstFieldColumn && column < table.fieldCount() &&
           table.field(column).type == 'C';
}

} // namespace

// ---------------------------------------------------------------- table to editors

bool RecordStore::load(const DbfTable &table, RecordEditors &editors, bool fromTemplate) const {
    // A freshly appended row in insert or edit mode has no row yet but still loads its fields
    // normally; only a browse cursor with no row counts as past the end.
    const bool pastEnd =
        !table.hasRow() && table.state() != DbfTable::State::Insert && table.state() != DbfTable::State::Edit;
    if (pastEnd) {
        for (const store::FieldDescriptor &f : store::recordFields()) {
            switch (f.kind) {
            // Pictures are left alone here, so they keep what the previous record showed.
            case store::FieldKind::Picture: break;
            case store::FieldKind::Notes: editors.setLines(f.number, {}); break;
            case store::FieldKind::Date: editors.setDate(f.number, {}); break;
            case store::FieldKind::Currency: editors.setAmount(f.number, std::nullopt); break;
            default: editors.setText(f.number, QString()); break;
            }
        }
        return true;
    }

    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        const int column = f.column();
        switch (f.kind) {
        // Fields before n stay loaded; clearFrom empties n and everything after it before
        // returning false.
        case store::FieldKind::Notes: try { editors.setLines(n, table.memoLines(column));
            } catch (const EngineError &) {
                reportCorruptMemo(table);
                clearFrom(editors, n);
                return false;
            }
            break;
        case store::FieldKind::Picture: try { editors.setPicture(n, table.asBytes(column));
            } catch (const EngineError &) {
                reportCorruptMemo(table);
                clearFrom(editors, n);
                return false;
            }
            break;
        case store::FieldKind::Date: {
            QDate date = table.asDate(column);
            // Only template loads turn the marker date into today; a normal load shows the marker
            // date as it is.
            if (fromTemplate && date == kTodayMarker)
                date = currentDate();
            editors.setDate(n, date);
            break;
        }
        case store::FieldKind::Currency:
            // An empty column gives no amount, which is kept apart from a stored 0.
            if (table.isEmpty(column))
                editors.setAmount(n, std::nullopt);
            else
                editors.setAmount(n, table.asFloat(column));
            break;
        default: editors.setText(n, table.asString(column)); break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- editors to table

void RecordStore::writeFields(DbfTable &table, const RecordEditors &editors) const {
    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        const int column = f.column();
        // The column's type letter decides the write, not the field kind, so a non-currency field
        // in a numeric column is parsed from its text.
        switch (table.field(column).type) {
        case 'M': try { table.setString(column, editors.lines(n).join(kLineBreak));
            } catch (const DbError &) {
                reportCorruptMemo(table);
                // Returning leaves the remaining columns as they were in the row; no exception
                // reaches postRow, which goes on to post.
                return;
            }
            break;
        case 'N':
        case 'F':
            if (f.kind == store::FieldKind::Currency)
                table.setFloat(column, editors.amount(n).value_or(0.0));
            else
                table.setFloat(column, numberFromText(editors.text(n)));
            break;
        case 'D': {
            const QDate date = editors.date(n);
            if (date.isValid()) {
                table.setDate(column, date);
            } else {
                // The column is cleared first; a field in the schema's today-stamped set then gets
                // today instead of staying blank.
                table.clearField(column);
                if (m_schema.todayStampedFields.contains(n))
                    table.setDate(column, currentDate());
            }
            break;
        }
        case 'B':
        case 'G': {
            const QByteArray bytes = editors.picture(n);
            if (bytes.isEmpty())
                table.clearField(column);
            else
                table.setBytes(column, bytes);
            break;
        }
        default: table.setString(column, editors.text(n).left(kMaxTextLength)); break;
        }
    }
}

bool RecordStore::store(DbfTable &table, const RecordEditors &editors, store::SortIndex &index,
                        int loadedLetter, bool inUse) const {
    // A record held by another user is reported as stored without touching the table.
    if (inUse)
        return true;
    int newLetter = 0;
    if (!postRow(table, editors, &index, newLetter))
        return false;
    // Counts move only when the primary column is text and the letter changed. For example, a
    // record loaded under 'B' and now filed under 'C' calls adjustLetterCounts('B', 'C'); a new
    // record passes 0 as its old letter.
    if (isTextColumn(table, index.choice.primary) && loadedLetter != newLetter)
        index.adjustLetterCounts(loadedLetter, newLetter);
    return true;
}

bool RecordStore::store(DbfTable &table, const RecordEditors &editors) const {
    int newLetter = 0;
    return postRow(table, editors, nullptr, newLetter);
}

bool RecordStore::postRow(DbfTable &table, const RecordEditors &editors, const store::SortIndex *index,
                          int &newLetter) const {
    if (!table.isOpen())
        return false;

    bool posted = false;
    // Reset on each call, so it shows the attempts of this store only, including a final failed
    // one.
    lastAttempts = 0;
    // With the defaults of 100 attempts and 50 ms, a row locked throughout costs 99 pauses, about
    // 4.95 seconds.
    for (int attempt = 0; attempt < attempts && !posted; ++attempt) {
        ++lastAttempts;
        // The first attempt never waits.
        if (attempt > 0 && pauseMilliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMilliseconds));
        bool ownEdit = false;
        try {
            if (table.state() != DbfTable::State::Edit && table.state() != DbfTable::State::Insert) {
                if (!table.tryEdit())
                    continue; // another user holds the record: the next attempt waits for them
                ownEdit = true;
            }
            writeFields(table, editors);
            // The letter is taken after the fields are written and before the post, so it reflects
            // the new values.
            newLetter = index ? index->firstLetter(table) : 0;
            table.post();
            // This is set before the flush, so a failing saveChanges still ends the loop and
            // returns true.
            posted = true;
            table.saveChanges();
        } catch (const DbError &e) {
            // This attempt is lost. A row we put into edit mode is let go so that the next
            // attempt reads it afresh; the caller's own edit or insert stays and is written
            // over again. Once posted, the row is in the table; a failure to flush it does not
            // undo that.
            if (!posted && ownEdit)
                table.cancel();
            // Only another user's lock can go away by waiting; any other failure would fail
            // the same way a hundred times over while the window stood still.
            if (!posted && !dynamic_cast<const dbase::DbLockError *>(&e))
                break;
        }
    }
    return posted;
}

// ---------------------------------------------------------------- checks

void RecordStore::clear(RecordEditors &editors) {
    // Field numbers start at 1, so every editor is emptied.
    clearFrom(editors, 1);
}

void RecordStore::clearFrom(RecordEditors &editors, int firstField) {
    for (const store::FieldDescriptor &f : store::recordFields()) {
        if (f.number < firstField)
            continue;
        switch (f.kind) {
        case store::FieldKind::Picture: editors.setPicture(f.number, {}); break;
        case store::FieldKind::Notes: editors.setLines(f.number, {}); break;
        case store::FieldKind::Date: editors.setDate(f.number, {}); break;
        case store::FieldKind::Currency: editors.setAmount(f.number, std::nullopt); break;
        default: editors.setText(f.number, QString()); break;
        }
    }
}

bool RecordStore::isEmpty(const RecordEditors &editors) {
    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        switch (f.kind) {
        case store::FieldKind::Picture:
            if (!editors.picture(n).isEmpty())
                return false;
            break;
        case store::FieldKind::Notes:
            if (!notesEmpty(editors.lines(n)))
                return false;
            break;
        case store::FieldKind::Date:
            if (editors.date(n).isValid())
                return false;
            break;
        case store::FieldKind::Currency:
            // An amount of 0 counts as empty here, while requiredFieldsPresent counts it as
            // present.
            if (editors.amount(n).value_or(0.0) != 0.0)
                return false;
            break;
        default:
            if (!editors.text(n).isEmpty())
                return false;
            break;
        }
    }
    return true;
}

bool RecordStore::requiredFieldsPresent(const RecordEditors &editors, int *missingField) const {
    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        if (!m_schema.requiredFields.contains(n))
            continue;
        bool empty = false;
        switch (f.kind) {
        case store::FieldKind::Picture: empty = editors.picture(n).isEmpty(); break;
        case store::FieldKind::Notes: empty = notesEmpty(editors.lines(n)); break;
        case store::FieldKind::Date: empty = !editors.date(n).isValid(); break;
        // Only a missing amount is empty; 0 satisfies a required currency field.
        case store::FieldKind::Currency: empty = !editors.amount(n).has_value(); break;
        default: empty = editors.text(n).isEmpty(); break;
        }
        if (empty) {
            // The caller may pass null when it does not need to know which field is missing.
            if (missingField)
                *missingField = n;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- numbers typed as text

namespace {

QChar firstOf(const QString &separator, QChar fallback) {
    // A locale with an empty separator falls back. The group fallback is a null QChar, which never
    // equals the decimal point, so the collapse step below is skipped.
    return separator.isEmpty() ? fallback : separator.front();
}

} // namespace

QString RecordStore::numericCharacters(const QString &text, QChar decimalPoint, QChar groupSeparator) {
    const QString input = text.left(kMaxTextLength);
    QString out;
    out.reserve(input.size());
    for (QChar c : input) {
        // Group separators, signs and any other characters are dropped: "-1,234.5" with '.' and
        // ',' becomes "1234.5".
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == decimalPoint)
            out.append(c);
    }
    // Example with '.' as both: "1.234.5" keeps its last dot at index 5, giving "1234" + ".5" =
    // "1234.5".
    if (groupSeparator == decimalPoint) {
        // The character is both: the last one is the decimal point, the others group digits.
        const qsizetype last = out.lastIndexOf(decimalPoint);
        if (last >= 0)
            out = out.left(last).remove(decimalPoint) + out.mid(last);
    }
    return out;
}

double RecordStore::numberFromText(const QString &text, QChar decimalPoint, QChar groupSeparator) {
    QString digits = numericCharacters(text, decimalPoint, groupSeparator);
    digits.replace(decimalPoint, QLatin1Char('.'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Text that does not read as a number gives 0. Examples are an empty string, or "1.2.3" when
    // '.' is only the decimal point.
    return ok ? value : 0.0;
}

QString RecordStore::numericCharacters(const QString &text, const QLocale &locale) {
    return numericCharacters(text, firstOf(locale.decimalPoint(), QLatin1Char('.')),
                             firstOf(locale.groupSeparator(), QChar()));
}

double RecordStore::numberFromText(const QString &text, const QLocale &locale) {
    return numberFromText(text, firstOf(locale.decimalPoint(), QLatin1Char('.')),
                          firstOf(locale.groupSeparator(), QChar()));
}

} // namespace gb::shell
