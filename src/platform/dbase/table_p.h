#pragma once

// What the files of DbfTable (table.cpp, tableindex.cpp, tablefields.cpp, tablepack.cpp and
// tablefiles.cpp) share and nothing else uses.

#include "platform/dbase/table.h"

#include <QDate>
#include <QHash>
#include <QLatin1String>
#include <cstring>

namespace gb::dbase {

namespace tableprivate {

constexpr int64_t kScanChunk = 1 << 20; // bytes read at a time when walking the whole file

// A record made blank in place, its room kept: blanks, and no block in the columns that
// point into the memo file (as fieldcodec::clear() leaves each column).
inline void makeBlank(const DbfHeader &h, QByteArray &r) {
    r.resize(h.recordLength);
    char *d = r.data();
    std::memset(d, ' ', size_t(h.recordLength));
    for (const FieldDef &f : h.fields)
        if (f.length == 4 && f.isMemoLike())
            std::memset(d + 1 + f.offset, 0, 4);
}

inline QByteArray blankRecord(const DbfHeader &h) {
    QByteArray r;
    makeBlank(h, r);
    return r;
}

inline QString tagNameOf(const TagDef &t) {
    return QString::fromLatin1(t.name);
}

// Today, for the last-update date of the header.
QDate today();

// The new files of a pack are named after the old ones with this suffix, and the marker that
// says they are whole after the table file with the other (see tablepack.cpp).
inline QLatin1String packSuffix() {
    return QLatin1String(".pk$");
}

inline QLatin1String swapSuffix() {
    return QLatin1String(".pj$");
}

// Settles what a pack of the table at dbfPath left when it was cut short. Does nothing while a
// pack runs (its new table file is locked); DbLockError when a swap must be finished but
// someone has the table open.
void settlePack(const QString &dbfPath);

} // namespace tableprivate

// What a key expression sees of a record: the record's bytes and its memos, the pending ones
// of an edit first.
class TableRowView : public RowView {
public:
    TableRowView(const DbfTable &table, const QByteArray &record, const QHash<int, QByteArray> *memos)
        : m_table(table), m_record(record), m_memos(memos) {}
    QByteArrayView fieldBytes(int field) const override {
        return fieldcodec::raw(m_table.m_header.fields[field], m_record);
    }
    QByteArray memoText(int field) const override {
        if (m_memos) {
            auto it = m_memos->constFind(field);
            if (it != m_memos->constEnd())
                return *it;
        }
        return m_table.readMemo(m_table.m_header.fields[field], m_record);
    }

private:
    const DbfTable &m_table;
    const QByteArray &m_record;
    const QHash<int, QByteArray> *m_memos;
};

// Holds the table's update lock for one operation; nests.
struct DbfTable::UpdateGuard {
    UpdateGuard(DbfTable &t, bool exclusive) : table(t) { table.lockUpdate(exclusive); }
    ~UpdateGuard() { table.unlockUpdate(); }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;
    DbfTable &table;
};

// For one move under the read lock: the record count is read once (no writer can change it
// while the lock is held). A hold already in force (a longer move) is kept.
struct DbfTable::CountHold {
    explicit CountHold(DbfTable &t) : table(t), owner(t.m_heldCount == 0) {
        if (owner)
            table.m_heldCount = table.diskRecordCount();
    }
    ~CountHold() {
        if (owner)
            table.m_heldCount = 0;
    }
    CountHold(const CountHold &) = delete;
    CountHold &operator=(const CountHold &) = delete;
    DbfTable &table;
    bool owner;
};

} // namespace gb::dbase
