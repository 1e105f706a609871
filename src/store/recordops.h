#pragma once

#include "platform/dbase/table.h"
#include "settings/options.h"
#include "settings/smallfiles.h"
#include "store/sortindex.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace gb::store {

class Database;

// What the record operations need of the letter tabs: the first letter of the data table's
// current row and the adjustment of the counts when a record changes letter. The windows bind
// it to the sort index (letterTabsOf); tests may record the calls instead.
struct LetterTabs {
    std::function<int()> firstLetter;                         // 'A'..'Z', or 0
    std::function<void(int oldLetter, int newLetter)> adjust; // 0 for no letter
};

inline LetterTabs letterTabsOf(SortIndex &index) {
    return {[&index] { return index.firstLetter(); },
            [&index](int oldLetter, int newLetter) { index.adjustLetterCounts(oldLetter, newLetter); }};
}

// The operations on single records of the current database: copying a record into the copy
// buffer and pasting it back, deleting a record, and the value lists of "Quick View" and "View
// Copy Buffer".
//
// Commands name a record by its index in the current order and range of the data table,
// counted from 0. Every message goes through gb::prompt(); nothing here shows a window. The
// confirmation before a delete is asked through the function the caller passes.
class RecordOps {
public:
    // Texts the user sees.
    static inline const QString kEmptyNotCopied = QStringLiteral("Empty Record - Not Copied!");
    static inline const QString kEmptyNotDeleted = QStringLiteral("Empty Record cannot be Deleted.");
    static inline const QString kNotDeleted = QStringLiteral("Record not Deleted.");
    static inline const QString kInUseNotDeleted = QStringLiteral("Record in use - not Deleted!");
    static inline const QString kCorruptMemo =
        QStringLiteral("Corrupt Memo Field!!! You should delete record: \r");
    static inline const QString kLineOutOfDate = QStringLiteral(
        "The list was out of date and has been refreshed: another user has changed or deleted that "
        "record.\rPlease choose again.");
    static inline const QString kRecordGone = QStringLiteral("That record has been deleted by another user.");
    static inline const QString kPicture = QStringLiteral("<PICTURE>");
    static inline const QString kPictureEmpty = QStringLiteral(" - Empty");
    static inline const QString kPictureNotEmpty = QStringLiteral(" - Not Empty");
    static constexpr int kValueCaptionLength = 50;

    enum class Outcome {
        Done,
        NoRecord,        // no record at that index
        BufferEmpty,     // paste while nothing was copied since the program started
        NotConfirmed,    // the user did not confirm the delete
        Failed,          // a table error (a locked row, say); the edit was cancelled
        LeftToRightPage, // the record is the one on the right page: its own command was used
        Stale            // the line's record is not at its index any more: nothing was done
    };

    // What a line of the left page showed: no check (unset), no record (0) or the record of
    // that number. A command given for a line acts only when the table still has that there.
    using LineRecord = std::optional<uint32_t>;

    // The right page and its own paste and delete, used instead of ours when the target record
    // is the one it shows. Unset members: there is no right page.
    struct RightPage {
        std::function<int64_t()> shownRecordNumber; // the record number it shows, 0 for none
        std::function<void()> paste;
        std::function<void()> deleteRecord;
    };

    // The database, the sort index and the options are kept by reference and must outlive this.
    RecordOps(Database &database, LetterTabs letterTabs, const settings::UserOptions &options);
    RecordOps(Database &database, SortIndex &index, const settings::UserOptions &options)
        : RecordOps(database, letterTabsOf(index), options) {}

    RightPage rightPage;
    // Called after a delete so that the left page shows the records as they are now.
    std::function<void()> refreshLeftPage;
    // Called after a record was copied into the copy buffer (paste becomes possible).
    std::function<void()> bufferChanged;

    // Set by every successful copy, off until the first one. Paste and "View Copy Buffer" are
    // offered only while it is set.
    bool bufferFilled() const { return m_bufferFilled; }
    // The right page stored its record into the copy buffer itself.
    void markBufferFilled() { m_bufferFilled = true; }

    // Puts the table's cursor on the record at index (first record, then index further); false,
    // the cursor at the end, when there is none.
    static bool gotoRecord(dbase::DbfTable &table, int index);
    bool gotoRecord(int index);

    // Copies columns 2 to the last of record index into the copy buffer's row.
    Outcome copyToBuffer(int index, LineRecord shown = std::nullopt);
    // Copies the copy buffer's columns 2 to the last over record index, or into a new record
    // when there is none at index.
    Outcome pasteFromBuffer(int index, LineRecord shown = std::nullopt);
    // Deletes record index; confirm is asked when the delete mode says so (unset: not confirmed).
    Outcome deleteRecord(int index, const std::function<bool()> &confirm, LineRecord shown = std::nullopt);
    // Whether the record at index is still what a line showed.
    bool lineIsCurrent(int index, LineRecord shown);
    // The position (from 0) of the record with this number in the current order and range; -1
    // when it is not there. recno, when known, is the row where the record was last seen: when
    // it still holds the record, its position is read from the index instead of walked to.
    int64_t indexOf(uint32_t recordNumber, uint32_t recno = 0);

    // One caption per column 2 to the last of the current row of table, at most 50 characters:
    // a memo's first line, a date in its field's format, "<PICTURE> - Empty"/" - Not Empty" for
    // a picture, the text of anything else. A memo that cannot be read is reported and left
    // empty.
    static QStringList valueList(const dbase::DbfTable &table, const settings::DateFormats &dateFormats);
    // The value list of record index ("Quick View"); empty when there is no record there.
    QStringList recordValues(int index, const settings::DateFormats &dateFormats,
                             LineRecord shown = std::nullopt);
    // The value list of the copy buffer ("View Copy Buffer").
    QStringList copyBufferValues(const settings::DateFormats &dateFormats);

    // The display pattern (Qt date format) of a date column; formats of fields 6, 7 and 20, the
    // first format for any other column.
    static QString datePattern(int column, const settings::DateFormats &dateFormats);

private:
    bool isOnRightPage(const dbase::DbfTable &table) const;
    void gotoCopyBuffer();

    Database &m_db;
    LetterTabs m_letters;
    const settings::UserOptions &m_options;
    bool m_bufferFilled = false;
};

} // namespace gb::store
