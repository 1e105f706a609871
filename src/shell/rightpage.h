#pragma once

#include "platform/dbase/table.h"
#include "shell/recordeditors.h"
#include "shell/recordstore.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace gb::settings {
struct UserOptions;
}

namespace gb::store {
class Database;
class RecordOps;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

class LeftPage;

// What the right page of the book does with the record it shows, apart from its widgets: the
// record's state (new, in use, saved), entering and leaving it, and the record commands.
//
// The page keeps its own cursor on the data table, the edit table, which holds the record
// being shown in edit mode so that no other user changes it meanwhile. Positions count from 1
// in the current record set (the data table in its order and range); the record count + 1 is
// the new record. Messages and questions go through gb::prompt().
class RightPage {
public:
    // Texts the user sees.
    static inline const QString kNewRecord = QStringLiteral("New Record");
    static inline const QString kReadOnlyAccess = QStringLiteral("Read Only Access");
    static inline const QString kReadWriteAccess = QStringLiteral("Read/Write Access");
    static inline const QString kRecordInUse = QStringLiteral("Read Only Access - Record In Use");
    static inline const QString kCouldNotUpdate = QStringLiteral(
        "Could not Update the record!\rDo you want to continue anyway?\r(If you answer Yes changes to the "
        "current record will be discarded.)");
    static inline const QString kRequiredEmpty = QStringLiteral(
        "Title Field cannot be empty!\rDo you want to continue anyway?\r(If you answer Yes changes to the "
        "current record will be discarded.)");
    static inline const QString kNotOpen = QStringLiteral("Database is not Open! Cannot display details.");
    static inline const QString kEmptyLabel = QStringLiteral("Empty Labels are not Allowed!");
    static inline const QString kDuplicateLabel = QStringLiteral("Duplicate Labels are not Allowed!");

    // Why a field may not be renamed to text: a blank text, or one equal (ignoring case) to any
    // caption, its own included; empty when it may.
    static QString captionProblem(const QStringList &captions, const QString &text);

    // What may be used while the record is shown.
    struct Enabled {
        bool editors = false; // the field editors take input
        bool undo = false;
        bool copy = false;
        bool paste = false;
        bool deleteRecord = false;
        bool replaceWithTemplate = false;
        bool previous = false;
        bool next = false;
        bool newRecord = false;
        bool import = false, exportRecords = false, maintenance = false, replace = false;
        bool operator==(const Enabled &) const = default;
    };

    // Everything passed in is kept by reference and must outlive the page.
    RightPage(store::Database &database, store::SortIndex &index, store::RecordOps &recordOps,
              LeftPage &leftPage, const settings::UserOptions &options, const store::RecordSchema &schema,
              RecordEditors &editors);
    ~RightPage();
    RightPage(const RightPage &) = delete;
    RightPage &operator=(const RightPage &) = delete;

    // --- set-up
    // The database is read-only for this user.
    bool readOnly = false;
    // The user may run maintenance on this database folder.
    bool maintenanceAllowed = true;
    // Asked before a delete when the delete mode wants a confirmation (unset: not confirmed).
    std::function<bool()> confirmDelete;
    // Called after the shown record, its state or the page changed: the widgets follow.
    std::function<void()> changed;

    RecordStore &recordStore() { return m_store; }

    // --- the edit table: opened on the current data table; closed while a dialog that works on
    // the whole table has it.
    bool openEditTable();
    void closeEditTable();
    bool editTableOpen() const { return m_edit.isOpen(); }
    dbase::DbfTable &editTable() { return m_edit; }

    // --- state
    bool isNewRecord() const { return m_new; }
    bool isInUse() const { return m_inUse; }
    bool isSaved() const { return m_saved; }
    bool loadingFromTemplate() const { return m_fromTemplate; }
    int64_t position() const { return m_position; }          // from 1; count + 1 for a new record
    uint32_t recordNumber() const { return m_recordNumber; } // column 0; 0 for none
    int recordLetter() const { return m_letter; }            // 'A'..'Z', 0 for none
    int64_t recordCount() const;                             // of the current record set
    QString statusText() const;
    Enabled enabled() const;

    // --- entering and leaving
    // Saves the current record unless it is saved, then shows the record at position (or the
    // new record when there is none there). False when the save failed and the user chose to
    // stay.
    bool showRecord(int64_t position);
    // The first record of the current set (after the book took the table back).
    bool showFirst() { return showRecord(1); }
    // Puts the shown record into edit mode (or finds it held by another user) and loads the
    // editors; for a new record clears them.
    void loadCurrent();
    // Writes the record back when it is left; true when leaving may go on.
    bool saveOrDiscard();
    // Save or discard before a command that works on the whole table; a new record that was
    // stored is then shown as the last record, one that was not stays a new record.
    bool saveBeforeCommand();

    // --- record commands
    // New record state at count + 1; false when leaving the current record was refused.
    bool newRecord();
    void undo();
    bool copyRecord();
    void pasteRecord();
    bool deleteRecord();
    bool previous();
    bool next();
    bool canGoPrevious() const;
    bool canGoNext() const;
    // Shows the page of the left side that holds the record, on its letter.
    bool synchronise();
    // The current record set changed under the record (another letter, order or filter): its
    // position is found again, 0 when it is not in the set. The left page has been refilled
    // already; the caller shows the new state.
    void recordSetChanged();

    // The editors as loaded from a record template: a date of kTodayMarker becomes today.
    void loadTemplate(const dbase::DbfTable &templateTable);

private:
    bool openEditCursor();
    void enterNewRecordState();
    void releaseEdit();
    bool moveDataTo(int64_t position);
    // Puts the edit table on the row of the shown record (it may have been re-opened or moved
    // meanwhile), so that the editors are never written into another record; false when that
    // row is gone or is not the shown record any more.
    bool onShownRow();
    // While the data table is used exclusively (a new sort tag): the edit table lets the record
    // go and takes it again afterwards.
    void letGoForExclusiveUse();
    void retakeAfterExclusiveUse();
    // Scrolls the left page so that position is on it.
    void followOnLeftPage();
    // The position in the current set whose row has the given record number, 0 when none.
    int64_t positionOf(uint32_t recordNumber);
    bool letterTabs() const;
    // Moves into another letter: applies its range and makes it the left page's letter.
    void switchLetter(char letter);
    void notify();

    store::Database &m_db;
    store::SortIndex &m_index;
    store::RecordOps &m_ops;
    LeftPage &m_left;
    const settings::UserOptions &m_options;
    RecordStore m_store;
    RecordEditors &m_editors;
    dbase::DbfTable m_edit;

    bool m_new = false;
    bool m_inUse = false;
    bool m_saved = true;
    bool m_fromTemplate = false;
    int64_t m_position = 0;
    uint32_t m_recordNumber = 0;
    uint32_t m_row = 0; // physical row of the shown record in the table file; 0 for none
    bool m_reopenAfterExclusiveUse = false;
    int m_letter = 0;
};

} // namespace gb::shell
