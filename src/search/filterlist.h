#pragma once

#include "platform/dbase/table.h"
#include "search/filtercondition.h"
#include "store/sortindex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace gb::settings {
struct UserOptions;
}
namespace gb::store {
class Database;
}

namespace gb::search {

// ---------------------------------------------------------------- filter marks
//
// Column 1 of the data table holds each record's filter mark: "2" for a record inside the
// filter (or found by a non-stop search), "0" for one outside. The filter state of SortIndex shows
// the records marked "2" (Normal Filter) or "0" (Reversed Filter). Whoever writes marks itself
// (the non-stop search, replace) switches the evaluation flag of the filter list off and
// detaches its before-post handler while it works (DetachedFilterHandler).

inline const QString kMarkInside = QStringLiteral("2");
inline const QString kMarkOutside = QStringLiteral("0");

// Writes the mark into the row being edited or inserted (then post() it). Nothing when the table
// has no mark column.
void setFilterMark(dbase::DbfTable &table, bool inside);
// Whether the current row is marked "2".
bool hasInsideMark(const dbase::DbfTable &table);

// Called as a long operation goes on: done of total records passed. Returning false stops it.
// The caller repaints and lets the window system's events through here.
using FilterProgress = std::function<bool(int64_t done, int64_t total)>;

// What an apply did.
struct FilterApplyResult {
    bool applied = false; // false: the list was empty (or the table closed) and nothing happened
    bool stopped = false; // the progress callback asked to stop; the marks written so far stay
    int64_t total = 0;    // records in the table file when the apply started
    int64_t done = 0;     // records passed
    int64_t inside = 0;   // records passed that are marked "2" now
    int64_t written = 0;  // records whose mark changed and was saved
    int64_t inUse = 0;    // records another user held in edit mode: their marks stay as they were
};

// ---------------------------------------------------------------- the filter

// The current filter: an ordered list of conditions, at most one per field, all of which a
// record must meet. One lives for the whole run of the program; it acts as the data table's
// before-post handler (attachTo) and persists in filter.dat in the user's data folder and as the
// payload (.flt) of filter templates.
//
// The filter file is one value-stream list: 0x01; per condition the column, kind, inactive and
// operator bytes (raw), the first and second value (tagged strings) and the value list (0x01,
// tagged strings, 0x00); then 0x00.
class FilterList {
public:
    // Texts the user sees.
    static inline const QString kFileName = QStringLiteral("filter.dat");
    static inline const QString kSaveError = QStringLiteral("Error Saving Filter to a file.");
    static inline const QString kLoadTemplateError = QStringLiteral("Error Loading Template.");
    static inline const QString kApplyingCaption = QStringLiteral("Applying Filter - Please Wait...");

    FilterList();

    // --- the conditions (pointers from item() hold until the list changes)
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    FilterCondition *item(int index);             // nullptr outside the list
    const FilterCondition *item(int index) const; // nullptr outside the list
    int indexOfColumn(int column) const;          // the condition on that column, or -1
    // Appends a new inactive condition on the column and returns its index; -1 when the column
    // already has one or is not a field column (1 to 255).
    int addCondition(int column);
    void removeAt(int index);
    void clear();
    // Whether at least one condition is filled in (what the Apply button waits for).
    bool hasActiveCondition() const;

    // --- how values are read: the FilterDateFormat option of these user options (month/day/year
    // without them) and the system's number separators unless set otherwise.
    void setOptions(const settings::UserOptions *options) { m_options = options; }
    void setNumberSeparators(const settings::NumberSeparators &separators) { m_separators = separators; }
    FilterFormat format() const;
    // Sets a condition as the condition dialog's OK does (active, prepared in the current format).
    void setCondition(int index, uint8_t kind, uint8_t op, const QString &first, const QString &second,
                      const QStringList &list);

    // --- the filter file
    QByteArray toBytes() const;
    // Reads the conditions and prepares them; the list is replaced only when the whole list was
    // read, and stays as it was otherwise (false).
    bool fromBytes(const QByteArray &bytes);
    // Creates or replaces the file; false when it cannot be written.
    bool save(const QString &path) const;
    // Replaces the list by the file's conditions; false (the list as it was) when the file cannot
    // be opened or read to its end.
    bool load(const QString &path);

    static QString filePath(const QString &dataFolder); // dataFolder/filter.dat
    // Saves filter.dat (at a database switch and at the end); shows kSaveError when that fails.
    bool saveFilterFile(const QString &dataFolder) const;
    // After the data table was opened: a new (re-created) table clears the list, otherwise the
    // list is read from filter.dat (empty when that is missing or unreadable).
    void tableOpened(bool newTable, const QString &dataFolder);

    // --- evaluation
    // Whether a record meets every active condition (also when there is none).
    bool evaluate(const FilterRecord &record) const;
    bool evaluateRow(const dbase::DbfTable &table) const; // the table's current row

    // On at the start and after every apply; the non-stop search and replace switch it off, as
    // they write the marks themselves. While off, saving a record leaves its mark alone.
    bool evaluationFlag = true;

    // The data table's before-post handler: with no condition the mark becomes "2"; otherwise,
    // while the evaluation flag is on, the record is evaluated and marked.
    void beforePost(dbase::DbfTable &table) const;
    // Installs beforePost() as the table's handler (the right page's edit table calls the data
    // table's handler when it posts).
    void attachTo(dbase::DbfTable &data);

    // Evaluates every record of the open data table and writes the marks, in physical order:
    // cancels any range and clears the current tag first, and goes to the first record at the
    // end; the caller then shows the filter (applyAndShow). Switches the evaluation flag on.
    // Only records whose mark changes are edited and saved; a record another user holds keeps
    // its mark (counted in inUse). Nothing happens when the list is empty. DbError from the
    // engine comes out.
    FilterApplyResult apply(dbase::DbfTable &data, const FilterProgress &progress = {});

private:
    QList<FilterCondition> m_items;
    const settings::UserOptions *m_options = nullptr;
    settings::NumberSeparators m_separators;
};

// While alive, the table's before-post handler is detached (for those who write the marks
// themselves, such as the non-stop search); the handler is put back when it ends.
class DetachedFilterHandler {
public:
    explicit DetachedFilterHandler(dbase::DbfTable &table) : m_table(table), m_saved(table.beforePost) {
        m_table.beforePost = nullptr;
    }
    ~DetachedFilterHandler() { m_table.beforePost = m_saved; }
    DetachedFilterHandler(const DetachedFilterHandler &) = delete;
    DetachedFilterHandler &operator=(const DetachedFilterHandler &) = delete;

private:
    dbase::DbfTable &m_table;
    dbase::DbfTable::Handler m_saved;
};

// Applies the filter (when it has conditions) and then shows the Normal Filter: the filter state
// becomes Normal and the sort index is applied again with the filtered key (also when the list is
// empty, so that the marks of the last apply are shown). apply.applied tells whether marks were
// evaluated; shown whether the index could be applied. DbError from the apply comes out after
// the sort index was applied again with the state as it was.
struct FilterShowResult {
    FilterApplyResult apply;
    bool shown = false;
};
FilterShowResult applyAndShow(FilterList &filters, store::Database &db, store::SortIndex &index,
                              const FilterProgress &progress = {});

// The quick filter: loads the template file into the list (on failure shows kLoadTemplateError
// and does nothing else; the list stays as it was), then applyAndShow(). False when the template
// could not be loaded.
bool quickFilter(FilterList &filters, store::Database &db, store::SortIndex &index,
                 const QString &templatePath, const FilterProgress &progress = {},
                 FilterShowResult *result = nullptr);

} // namespace gb::search
