#pragma once

#include "platform/dbase/dbfheader.h"
#include "platform/dbase/keyexpr.h"
#include "platform/dbase/mdxfile.h"
#include "platform/dbase/memofile.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace gb::dbase {

// Options of an index tag.
struct TagOptions {
    bool descending = false;
    bool unique = false;
};

// What a salvage of a table kept, and what it could not read.
struct SalvageReport {
    uint32_t rows = 0;         // rows in the table afterwards, deleted ones among them
    uint32_t memos = 0;        // memo values read whole
    uint32_t partialMemos = 0; // memo values kept as far as they could be read
    QStringList lost;          // what could not be read, one line each
    QStringList mended;        // what was set right without losing anything
    bool complete() const { return lost.isEmpty(); }
};

// A tag as the table lists it.
struct TagInfo {
    QString name;
    QString expression;
    TagOptions options;
    char keyType = 'C';
    int keyLength = 0;
};

// One dBASE table with its memo file and production index, and a cursor on it.
//
// Folder, file name, exclusive flag and current tag are set while the table is closed (the
// current tag may also change while it is open). A shared open lets other tables and
// processes open it shared too; an exclusive open needs the table to be free and keeps
// everyone else out. A row in edit mode is locked for every other cursor and process.
// Every failure throws DbError (EngineError for an unreadable memo) naming the file, but for
// those of close() and cancel(), which are written to the engine's log.
class DbfTable {
public:
    enum class State { Inactive, Browse, Edit, Insert, SetKey };
    using Handler = std::function<void(DbfTable &)>;

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // --- configuration
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    void setFileName(const QString &fileName);
    const QString &fileName() const { return m_fileName; }
    QString path() const; // folder + file name, found without regard to letter case
    void setExclusive(bool exclusive);
    bool isExclusive() const { return m_exclusive; }
    // Opens the files for reading only (shared). A table whose file was cut short in its last
    // record opens so, and only so: its whole rows can be read.
    void setReadOnly(bool readOnly);
    // Empty: physical order. Switching while open moves to the first row of the new order.
    void setCurrentTag(const QString &tagName);
    const QString &currentTag() const { return m_tagName; }

    // --- open and close
    void open();
    // Discards a pending edit and releases the files and every lock. Never throws: a failure
    // is written to the engine's log, and the table is closed all the same.
    void close() noexcept;
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isReadOnly() const;

    // --- tags
    void refreshTags();
    QVector<TagInfo> tags() const;
    void addTag(const QString &name, const QString &expression, TagOptions options); // exclusive use
    void deleteTag(const QString &name);                                             // exclusive use

    // --- moving
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int n); // returns how many rows it moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool hasRow() const { return m_recno != 0; }
    uint32_t recno() const { return m_recno; } // physical record number of the current row, 0 for none
    int64_t rowCount();                        // rows in the current range and order
    int64_t recordCount();                     // same: rows in the current range
    void gotoRecno(uint32_t recno);            // positions on a physical record number
    // The position of the current row in the current order and range, from 0: the number of
    // rows first() and next() pass over before reaching it, counted as rowCount() counts. -1
    // when there is no current row or it lies outside the range. In an index order it is read
    // from the entry counts of the index (no row is read); in physical order the live rows
    // before it are counted.
    int64_t rank();

    // What another process's change would alter, read cheaply from the files: the record count,
    // the index's change counter and the table file's time of change. Two equal stamps mean
    // nothing was written in between.
    struct ChangeStamp {
        uint32_t recordCount = 0;
        uint32_t indexGeneration = 0;
        int64_t modifiedNs = 0;
        bool operator==(const ChangeStamp &) const = default;
    };
    ChangeStamp changeStamp() const;

    // --- ranges: column values written into a key row are turned into key bounds through
    // the current tag's expression.
    void setRangeStart();
    void setRangeEnd();
    void applyRange();
    void cancelRange();
    bool hasRange() const { return m_rangeApplied; }
    // Exact find of a key on the current tag; on success the cursor is on the row.
    bool findKey(const QString &key);

    // --- editing
    // Puts the current row into edit mode, holding its lock. False, with nothing changed, when
    // another user holds the row: the expected case callers test for. Any other failure throws.
    bool tryEdit();
    // The same, where a held row is a failure: throws DbLockError then.
    void edit();
    void insert();
    void append();
    void post();
    // Gives up the row being edited or inserted (or the range key being set) and goes back to
    // the row as it is on disk. Never throws: when that row cannot be read again, the failure
    // is written to the engine's log and the cursor is left on no row. Nothing when the table
    // is closed or not editing.
    void cancel() noexcept;
    void deleteRecord();
    Handler afterInsert;
    Handler beforePost;

    // --- saving many edits as one run
    // Between beginBatch() and endBatch() the edits of existing rows (tryEdit() or edit(), new
    // values, post()) and new rows (append(), post()) are saved as one run: the exclusive update
    // lock is held throughout (other users wait for it), the header is written once, and
    // endBatch() applies the index's key changes, each tag's in key order. Record locks are
    // taken row by row as ever: a row another user holds is tryEdit()'s false. Until endBatch()
    // the index shows the rows as they were before the run and the header counts only those;
    // the table file is flagged meanwhile, so that a run cut short (a crash) has the index built
    // again by its next user, and rows added by such a run are not there. Deleting a row during
    // a run throws.
    void beginBatch();
    // Writes the index's changes and the header and ends the run. The run ends, and the update
    // lock goes, even when writing fails; the index is then built again before the next change.
    void endBatch();
    bool inBatch() const { return m_batch; }

    // --- reading many rows as one run
    // While a ReadRun lives, moves and reads take no lock of their own and look at the record
    // count and the index's header once: the shared update lock is held throughout, so other
    // users' saves wait for its end. Keep a run to a few hundred rows, and never let window
    // events through while one is held (a save there would wait for it for ever). Saving,
    // deleting and beginBatch() throw meanwhile.
    class ReadRun {
    public:
        explicit ReadRun(DbfTable &table);
        ~ReadRun();
        ReadRun(const ReadRun &) = delete;
        ReadRun &operator=(const ReadRun &) = delete;

    private:
        DbfTable &m_table;
        bool m_ownsCount = false;
    };

    // --- columns by position
    int fieldCount() const { return int(m_header.fields.size()); }
    const FieldDef &field(int index) const;
    const FieldList &fields() const { return m_header.fields; }
    int fieldIndex(const QString &name) const;
    int decimals(int index) const { return field(index).decimals; }

    QString asString(int index) const;
    double asFloat(int index) const;
    int64_t asInteger(int index) const;
    QDate asDate(int index) const;
    bool isEmpty(int index) const;
    QStringList memoLines(int index) const;
    QByteArray asBytes(int index) const; // memo or binary content, raw
    // The stored bytes of a character, number or logical column of the current record (Windows-1252),
    // trailing blanks dropped, in place: valid until the record changes.
    QByteArrayView textBytes(int index) const;
    void setString(int index, const QString &value);
    void setFloat(int index, double value);
    void setInteger(int index, int64_t value);
    void setDate(int index, const QDate &value);
    void setBytes(int index, const QByteArray &value);
    // A character or memo column's text given as the Windows-1252 bytes setString() would store
    // for it (a memo's lines ended by CR LF), without making a string.
    void setStoredText(int index, QByteArrayView bytes);
    // A number column's value given as plain decimal text ([-]digits[.digits]), written as
    // setFloat() writes the text's value; false, the column as it was, where only setFloat() can
    // (more decimals than the column keeps, too many digits, too wide, other text).
    bool setPlainNumber(int index, QByteArrayView text);
    void clearField(int index);
    void copyField(int index, const DbfTable &source, int sourceIndex);

    // --- whole table (the table must be open exclusively unless noted)
    void saveChanges(); // the posted rows are on disk when it returns (shared use is fine)
    void emptyTable();
    // Writes the table and memo file anew without the deleted rows and builds the index again.
    // A table whose rows or memos cannot all be read is refused (DbError listing the problems),
    // and its files are left as they were: salvage() is the way to keep what can be read.
    void pack(bool regenerateIndexes);
    // Writes the table and memo file anew keeping every byte that can be read: every row (the
    // deleted ones too), every memo that can be read, and as much of a memo cut short as is
    // there; a memo that cannot be read at all is left empty. The index is built again.
    // Afterwards check() finds nothing; the report says what could not be kept.
    SalvageReport salvage();
    void regenerateIndexes();
    QStringList check(); // consistency of table, memo and index; one line per problem

    // The memo file's path when the table has one.
    QString memoPath() const;
    QString indexPath() const;
    const DbfHeader &header() const { return m_header; }

private:
    friend class TableRowView;
    struct Key;

    void requireOpen() const;
    void requireBrowse(const char *what) const;
    void requireWritable() const;
    void requireExclusive(const char *what) const;
    QString filePathForMessages() const;
    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void failLocked(const QString &what) const;

    void openFiles();
    void closeFiles() noexcept;
    void readHeader();
    void writeFileHeader();
    uint32_t diskRecordCount() const;
    void checkIndexFreshness();
    bool tableChangedBehindIndex() const;
    void logIndexRebuiltAfterForeignChange() const;
    // Builds every tag again; from keys when they were gathered already (one block per tag, as
    // addRowKeys fills them), otherwise from a pass over the table file.
    void rebuildAllTags(std::vector<KeyBlock> keys = {});
    std::vector<KeyBlock> emptyKeyBlocks(uint32_t rows) const;
    void addRowKeys(std::vector<KeyBlock> &keys, const char *record, uint32_t recno) const;
    void rebuildIfIncomplete();
    void rewriteFiles(SalvageReport *salvage);
    // The keys of the rows that are not deleted; with deletedKeys, those of the deleted rows go there.
    KeyBlock collectKeys(const KeyExpression &expr, KeyBlock *deletedKeys = nullptr) const;

    void lockUpdate(bool exclusive);
    void unlockUpdate();
    void endRunWrites() noexcept;
    struct UpdateGuard;
    struct CountHold;

    bool readRecord(uint32_t recno, QByteArray &out) const; // false past the end
    bool loadRow(uint32_t recno);                           // false when deleted or gone
    const char *rowAhead(uint32_t recno);
    void dropRowsAhead();
    void clearRow();
    bool positionFromIndex(bool forward);
    std::optional<int> skipInIndex(int n);
    bool inRange(const QByteArray &key) const;
    int tagIndex() const;
    void compileTags();
    QByteArray keyFor(int tag, const QByteArray &record, const QHash<int, QByteArray> *memos) const;
    QByteArray readMemo(const FieldDef &f, const QByteArray &record) const;
    QByteArray &editBuffer(int index);
    void setNumberIn(const FieldDef &f, QByteArray &record, double value) const;
    void releaseRecordLock() noexcept;

    QString m_folder;
    QString m_fileName;
    bool m_exclusive = false;
    bool m_readOnly = false;
    QString m_tagName;
    State m_state = State::Inactive;

    DbFile m_dbf;
    MemoFile m_memo;
    MdxFile m_mdx;
    bool m_hasMemo = false;
    bool m_hasMdx = false;
    bool m_cutShort = false; // read-only: the table file ends before the records its header counts
    DbfHeader m_header;
    QVector<KeyExpression> m_exprs; // one per tag of m_mdx, invalid where it does not compile

    // cursor
    uint32_t m_recno = 0;
    QByteArray m_record;   // current row as read
    QByteArray m_original; // the row as it was when edit began
    QHash<int, QByteArray> m_pendingMemos;
    QByteArray m_spareRecord; // room for the next row loadRow() reads
    bool m_eof = true;
    bool m_bof = true;
    MdxFile::Cursor m_cursor;
    int m_cursorTag = -1;
    uint32_t m_lockedRecno = 0;
    int m_updateDepth = 0;
    mutable uint32_t m_heldCount = 0; // the record count while a long move holds the read lock
    int m_readRuns = 0;               // ReadRun objects alive
    // Rows read ahead during a read run; the current row may lie among them.
    static constexpr int64_t kReadAheadBytes = 64 * 1024;
    QByteArray m_ahead;
    uint32_t m_aheadFirst = 0;
    uint32_t m_aheadRows = 0;
    uint32_t m_lastRead = 0;

    // a run of edits saved together (beginBatch)
    bool m_batch = false;
    bool m_batchWritten = false; // a row was saved in the run: the index is flagged incomplete
    uint32_t m_batchCount = 0;   // the record count during a run, its added rows included
    uint32_t m_batchStart = 0;   // the record count when the run began
    QVector<std::vector<KeyEntry>> m_batchRemoved; // per tag
    QVector<std::vector<KeyEntry>> m_batchInserted;

    // ranges
    QByteArray m_rangeStartRow;
    QByteArray m_rangeEndRow;
    bool m_editingStart = true;
    bool m_rangeApplied = false;
    QByteArray m_rangeLo;
    QByteArray m_rangeHi;
    State m_stateBeforeKey = State::Browse;
};

// Operations on table files that are not open (other than through their own table object).
namespace engine {

// Creates an empty table with these columns, a memo file when a column needs one, and an
// empty production index when withIndex is set. Overwrites existing files of that name.
void createTable(const QString &folder, const QString &fileName, const FieldList &fields, bool withIndex);
// Copies the table, memo and index files; an existing destination is overwritten. The copy
// shares the table as a shared open does: DbLockError when someone has it in exclusive use
// (a pack, say), or has the destination open. fileCopied, when given, is told the path of each
// file of the copy as soon as that file is whole (the index once it names the copy), for work
// that can go on beside the rest of the copy.
void copyTable(const QString &sourcePath, const QString &destinationPath,
               const std::function<void(const QString &copiedFile)> &fileCopied = {});
void renameTable(const QString &folder, const QString &oldName, const QString &newName);
// Removes the table, memo and index files; DbError when someone has the table open.
void deleteTable(const QString &folder, const QString &fileName);
// True when some table object, here or in another process, has the table open.
bool isInUse(const QString &folder, const QString &fileName);
// The stem of a table file name: the part before the first ".".
QString stem(const QString &fileName);

} // namespace engine

} // namespace gb::dbase
