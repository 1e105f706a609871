/*
 * Keeps a table's filter conditions, saves and loads them in the filter file, and writes into each
 * record a mark saying whether it meets every active condition. Conditions are combined by AND,
 * and an empty list admits every record. apply walks the table file block by block and evaluates
 * raw bytes, or goes through the table when an active condition is on a memo column; only records
 * whose mark changes are edited, and that happens in per-block batches. attachTo hooks beforePost
 * so that records posted later get their mark recomputed once apply has set evaluationFlag.
 * applyAndShow and quickFilter run apply and then hand the marks to the sort index.
 */
#include "search/filterlist.h"

#include "app/folders.h"
#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/tablelocks.h"
#include "settings/options.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"
#include "store/database.h"
#include "store/tableschema.h"

#include <QtEndian>
#include <algorithm>

namespace gb::search {

using dbase::DbError;
using dbase::DbFile;
using dbase::DbfTable;

// ---------------------------------------------------------------- marks

void setFilterMark(DbfTable &table, bool inside) {
    // Tables with too few fields for the mark column are left untouched.
    if (table.fieldCount() > store::kFilterMarkColumn)
        table.setString(store::kFilterMarkColumn, inside ? kMarkInside : kMarkOutside);
}

bool hasInsideMark(const DbfTable &table) {
    return table.fieldCount() > store::kFilterMarkColumn &&
           table.asString(store::kFilterMarkColumn) == kMarkInside;
}

// ---------------------------------------------------------------- the list

FilterList::FilterList() : m_separators(settings::NumberSeparators::system()) {}

FilterCondition *FilterList::item(int index) {
    // Out-of-range indexes give null, so setCondition ignores them.
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const FilterCondition *FilterList::item(int index) const {
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

int FilterList::indexOfColumn(int column) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].column == column)
            return i;
    return -1;
}

int FilterList::addCondition(int column) {
    // The column byte leads every condition in the file and must never read as the list's end.
    if (column < 1 || column > 255 || indexOfColumn(column) >= 0)
        return -1;
    FilterCondition f;
    f.column = uint8_t(column);
    // The new condition stays inactive until setCondition fills it in. Preparing it keeps its
    // readings consistent with the current format.
    f.prepare(format());
    m_items.append(f);
    return int(m_items.size()) - 1;
}

void FilterList::removeAt(int index) {
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

void FilterList::clear() {
    m_items.clear();
}

bool FilterList::hasActiveCondition() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const FilterCondition &f) { return f.inactive == 0; });
}

FilterFormat FilterList::format() const {
    // Built fresh on each call, so changes to the options reach conditions prepared later. Without
    // options the date order is month/day/year.
    FilterFormat f;
    f.numbers = m_separators;
    f.dateFormat = m_options ? m_options->filterDateFormat : 0;
    return f;
}

void FilterList::setCondition(int index, uint8_t kind, uint8_t op, const QString &first,
                              const QString &second, const QStringList &list) {
    if (FilterCondition *f = item(index))
        f->set(kind, op, first, second, list, format());
}

// ---------------------------------------------------------------- the filter file

QByteArray FilterList::toBytes() const {
    // Layout: an outer list, and for each condition four raw bytes (column, kind, inactive, op),
    // two strings, then an inner list of strings. fromBytes reads them back in exactly this order.
    settings::ValueWriter w;
    w.writeListStart();
    for (const FilterCondition &f : m_items) {
        w.writeRawByte(f.column);
        w.writeRawByte(f.kind);
        w.writeRawByte(f.inactive);
        w.writeRawByte(f.op);
        w.writeString(f.firstValue);
        w.writeString(f.secondValue);
        w.writeListStart();
        for (const QString &v : f.valueList)
            w.writeString(v);
        w.writeListEnd();
    }
    w.writeListEnd();
    return w.data();
}

bool FilterList::fromBytes(const QByteArray &bytes) {
    const FilterFormat fmt = format();
    // Conditions are read into a local list, and m_items is replaced only when the whole stream
    // parses. A StreamError leaves the current conditions as they were.
    QList<FilterCondition> read;
    try {
        settings::ValueReader r(bytes);
        r.readListStart();
        while (!r.atListEnd()) {
            FilterCondition f;
            f.column = r.readRawByte();
            f.kind = r.readRawByte();
            f.inactive = r.readRawByte();
            f.op = r.readRawByte();
            f.firstValue = r.readString();
            f.secondValue = r.readString();
            r.readListStart();
            while (!r.atListEnd())
                f.valueList.append(r.readString());
            r.readListEnd();
            // Each loaded condition is prepared in the current format, since only the typed values
            // are stored.
            f.prepare(fmt);
            read.append(f);
        }
        r.readListEnd();
    } catch (const settings::StreamError &) {
        return false;
    }
    m_items = read;
    return true;
}

bool FilterList::save(const QString &path) const {
    return settings::replaceFile(path, toBytes());
}

// Returns false both when the file cannot be read and when it does not parse. In either case the
// current list is kept.
bool FilterList::load(const QString &path) {
    QByteArray bytes;
    if (!settings::readWholeFile(path, bytes))
        return false;
    return fromBytes(bytes);
}

QString FilterList::filePath(const QString &dataFolder) {
    return app::Folders::join(dataFolder, kFileName);
}

bool FilterList::saveFilterFile(const QString &dataFolder) const {
    if (save(filePath(dataFolder)))
        return true;
    prompt().error(kSaveError);
    return false;
}

void FilterList::tableOpened(bool newTable, const QString &dataFolder) {
    // The list is always cleared. For an existing table the filter file is searched
    // case-insensitively, and a load failure leaves the list empty.
    clear();
    if (!newTable)
        load(dbase::resolvePathNoCase(dataFolder, kFileName));
}

// ---------------------------------------------------------------- evaluation

bool FilterList::evaluate(const FilterRecord &record) const {
    for (const FilterCondition &f : m_items)
        if (!f.inactive && !f.meets(record))
            return false;
    return true;
}

bool FilterList::evaluateRow(const DbfTable &table) const {
    // fmt outlives the evaluate call, which matters because TableFilterRecord holds only a
    // reference to it.
    const FilterFormat fmt = format();
    return evaluate(TableFilterRecord(table, fmt));
}

void FilterList::beforePost(DbfTable &table) const {
    // With no conditions, every posted record is marked inside. With conditions, the mark is
    // recomputed only after apply has set evaluationFlag; before that, it stays as it was.
    if (isEmpty())
        setFilterMark(table, true);
    else if (evaluationFlag)
        setFilterMark(table, evaluateRow(table));
}

void FilterList::attachTo(DbfTable &data) {
    // The hook holds a raw pointer to this list, so the list must outlive any post on the table.
    data.beforePost = [this](DbfTable &t) { beforePost(t); };
}

// ---------------------------------------------------------------- apply

namespace {

// Reads the table file's records a block at a time, under the table's shared update lock, so
// that each block is read whole between two changes; without a lock of its own on any record.
class RecordBlocks {
public:
    explicit RecordBlocks(const DbfTable &table) : m_header(table.header()) {
        m_file.open(table.path(), false);
        // Records per block are 256 KiB divided by the record length, at least 1. A 200-byte
        // record gives 1310.
        m_perBlock = std::max<int64_t>(1, kBlockBytes / std::max<int64_t>(1, m_header.recordLength));
    }
    // The records from first on (at most one block); false past the last record. total is the
    // table's record count at that moment.
    bool read(uint32_t first, QByteArray &block, int64_t &count, int64_t &total) {
        m_file.lockWait(dbase::locks::kUpdate, 1, DbFile::LockKind::Shared);
        // The guard releases the shared lock on every exit, including an exception from readExact.
        struct Unlock {
            DbFile &f;
            ~Unlock() { f.unlock(dbase::locks::kUpdate, 1); }
        } unlock{m_file};
        uchar b[4];
        // The record count is read from the header at each block, so records appended during the
        // apply are visited too.
        m_file.readExact(dbase::DbfHeader::kOffsetRecordCount, b, 4);
        const int64_t stated = qFromLittleEndian<quint32>(b);
        const int64_t room = (m_file.size() - m_header.headerLength) / m_header.recordLength;
        // The count is clamped to what the file's size can hold. A header stating 1000 records in
        // a file with room for 998 gives 998.
        total = std::min(stated, std::max<int64_t>(room, 0));
        // first is 1-based. With 998 records and first 997, this gives 2, and past the end it is 0
        // or less.
        count = std::min<int64_t>(m_perBlock, total - int64_t(first) + 1);
        if (count <= 0)
            return false;
        block.resize(qsizetype(count * m_header.recordLength));
        m_file.readExact(m_header.headerLength + int64_t(first - 1) * m_header.recordLength, block.data(),
                         block.size());
        return true;
    }
    int recordLength() const { return m_header.recordLength; }

private:
    static constexpr int64_t kBlockBytes = 256 * 1024;
    const dbase::DbfHeader &m_header;
    DbFile m_file;
    int64_t m_perBlock = 1;
};

} // namespace

FilterApplyResult FilterList::apply(DbfTable &data, const FilterProgress &progress) {
    FilterApplyResult result;
    if (isEmpty() || !data.isOpen())
        return result;
    result.applied = true;
    // The range is cancelled and the tag cleared so that gotoRecno and the final first() work in
    // physical order.
    data.cancelRange();
    data.setCurrentTag(QString()); // physical order
    // Set before any record is checked, so posts during and after the apply recompute the mark.
    evaluationFlag = true;

    const FilterFormat fmt = format();
    const dbase::FieldList fields = data.fields();
    // applied is already true when the table has no mark column, yet nothing is evaluated.
    if (fields.size() <= store::kFilterMarkColumn)
        return result; // no mark column to write
    // Byte 0 of a raw row is the deletion flag, hence the 1 added to the field offset.
    const int markAt = 1 + fields[store::kFilterMarkColumn].offset;
    // A condition on a memo column needs the memo file: then every record is read through the
    // table; otherwise the records are evaluated as the file holds them, a block at a time.
    bool throughTable = false;
    // RawFilterRecord reads memos as empty, so any active memo condition forces reading through
    // the table.
    for (const FilterCondition &f : std::as_const(m_items))
        if (!f.inactive && f.column < fields.size() && fields[f.column].isMemoLike())
            throughTable = true;

    // Both records hold references to fields and fmt, which live until apply returns.
    RawFilterRecord raw(fields, fmt);
    TableFilterRecord live(data, fmt);
    RecordBlocks blocks(data);
    const int length = blocks.recordLength();
    QByteArray block, record;
    int64_t count = 0, total = 0;
    uint32_t recno = 1;
    // The marks that change in one block are saved as one run (once the block is read: the
    // reader's shared lock and the run's exclusive one are not held together).
    struct Run {
        DbfTable &table;
        bool open = false;
        void begin() {
            if (!open)
                table.beginBatch();
            open = true;
        }
        void end() {
            if (open) {
                open = false;
                table.endBatch();
            }
        }
        ~Run() {
            try {
                end();
            } catch (const DbError &e) {
                app::ignoreError(Q_FUNC_INFO, e); // what failed before is what the caller hears of
            }
        }
    } run{data};
    while (blocks.read(recno, block, count, total)) {
        // The total can grow between blocks, so the largest count seen is reported.
        result.total = std::max(result.total, total);
        for (int64_t i = 0; i < count; ++i, ++recno) {
            const char *row = block.constData() + i * length;
            // The loop's ++recno still runs on continue, so record numbers stay aligned with rows.
            // Deleted rows count neither as inside nor as written.
            if (row[0] == '*')
                continue; // deleted
            bool inside = false;
            if (throughTable) {
                try {
                    data.gotoRecno(recno);
                } catch (const DbError &) {
                    continue; // deleted since the block was read
                }
                inside = evaluate(live);
            } else {
                record = QByteArray::fromRawData(row, length);
                raw.setRecord(record);
                inside = evaluate(raw);
            }
            // A mark that already matches is counted and not rewritten.
            if (row[markAt] == (inside ? '2' : '0')) {
                result.inside += inside ? 1 : 0;
                continue;
            }
            // The mark changes: the record is edited, evaluated as it is now and saved.
            if (!throughTable) {
                try {
                    data.gotoRecno(recno);
                } catch (const DbError &) {
                    continue; // deleted since the block was read
                }
            }
            run.begin();
            // A record that cannot be edited (in use elsewhere) keeps its old mark. It is counted
            // in inUse but not in inside.
            if (!data.tryEdit()) {
                ++result.inUse;
                continue;
            }
            try {
                // The record is evaluated again because it may have changed since its block was
                // read.
                inside = evaluate(live);
                setFilterMark(data, inside);
                data.post();
            } catch (...) {
                // The edit is cancelled before the rethrow so the table is not left in edit mode.
                // Run's destructor then ends the batch.
                data.cancel();
                throw;
            }
            ++result.written;
            result.inside += inside ? 1 : 0;
        }
        run.end();
        // done is the last record number of the block. A progress callback returning false stops
        // the walk, and later records keep their old marks.
        result.done = int64_t(recno) - 1;
        if (progress && !progress(result.done, result.total)) {
            result.stopped = true;
            break;
        }
    }
    // This is reached only when no exception escaped, and it leaves the table on its first record
    // in physical order.
    data.first();
    return result;
}

// ---------------------------------------------------------------- showing the filter

FilterShowResult applyAndShow(FilterList &filters, store::Database &db, store::SortIndex &index,
                              const FilterProgress &progress) {
    FilterShowResult r;
    try {
        // Only a DbError restores the sort index. Any other exception passes straight through.
        r.apply = filters.apply(db.data(), progress);
    } catch (const DbError &) {
        // The order as it was, with the marks written so far.
        try {
            index.applySortIndex();
        } catch (const DbError &e) {
            app::ignoreError(Q_FUNC_INFO, e);
        }
        throw;
    }
    // shown is whatever the sort index reports once it switches to the normal filtered view.
    r.shown = index.setFilterState(store::FilterState::Normal);
    return r;
}

bool quickFilter(FilterList &filters, store::Database &db, store::SortIndex &index,
                 const QString &templatePath, const FilterProgress &progress, FilterShowResult *result) {
    // A template that loads replaces the current conditions. One that fails leaves them and shows
    // the load error.
    if (!filters.load(templatePath)) {
        prompt().error(FilterList::kLoadTemplateError);
        return false;
    }
    const FilterShowResult r = applyAndShow(filters, db, index, progress);
    // result is optional; when it is null, the outcome of the apply is not reported.
    if (result)
        *result = r;
    return true;
}

} // namespace gb::search
