#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table_p.h"
#include "platform/dbase/tablelocks.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

// Packing a table, and swapping the packed files in.
//
// A pack writes the new table file as "<table>.pk$" and the new memo file as "<memo>.pk$" beside
// the old ones. Once both are whole on disk it writes the marker "<table>.pj$" naming the memo
// and table files, renames the new memo file over the old one, then the new table file over the
// old one, and removes the marker. Whoever next opens, copies, renames or deletes the table first
// settles what a pack cut short left: with a complete marker the renames are finished; without
// one the old files are whole and the new ones are removed.

namespace gb::dbase {

using namespace tableprivate;

namespace {

constexpr char kSwapMagic[] = "gearbook packed files";

QByteArray swapMarker(const QString &memoPath, const QString &dbfPath) {
    const QByteArray memo =
        memoPath.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(memoPath).fileName());
    return QByteArray(kSwapMagic) + '\n' + memo + '\n' + QFile::encodeName(QFileInfo(dbfPath).fileName()) +
           "\nend\n";
}

// The memo file a complete marker names, or nothing (and false) when the marker is not complete
// or names files that are not this table's.
bool readSwapMarker(const QString &markerPath, const QString &dbfPath, QString &memoPath) {
    QFile f(markerPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.read(4096);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() != 5 || lines[0] != kSwapMagic || lines[3] != "end" || !lines[4].isEmpty())
        return false;
    const QString dbfName = QFileInfo(dbfPath).fileName();
    if (QFile::decodeName(lines[2]) != dbfName)
        return false;
    memoPath.clear();
    if (!lines[1].isEmpty()) {
        const QString memoName = QFile::decodeName(lines[1]);
        if (memoName.contains(QLatin1Char('/')) ||
            engine::stem(memoName).compare(engine::stem(dbfName), Qt::CaseInsensitive) != 0)
            return false;
        memoPath = QFileInfo(dbfPath).dir().filePath(memoName);
    }
    return true;
}

// "3 problems: a; b; c", naming the first few of a long list and counting the rest.
QString problemSummary(const QStringList &problems) {
    constexpr int kNamed = 5;
    QString out = problems.size() == 1 ? QStringLiteral("1 problem: ")
                                       : QStringLiteral("%1 problems: ").arg(problems.size());
    out += problems.mid(0, kNamed).join(QLatin1String("; "));
    if (problems.size() > kNamed)
        out += QStringLiteral("; and %1 more").arg(problems.size() - kNamed);
    return out;
}

} // namespace

// Settles what a pack of the table at dbfPath left when it was cut short (see above). Does
// nothing while a pack runs (its new table file is locked); DbLockError when a swap must be
// finished but someone has the table open.
void tableprivate::settlePack(const QString &dbfPath) {
    const QString markerPath = dbfPath + swapSuffix();
    const QString newDbfPath = dbfPath + packSuffix();
    const bool hasMarker = QFileInfo::exists(markerPath);
    const bool hasNew = QFileInfo::exists(newDbfPath);
    if (!hasMarker && !hasNew)
        return;
    DbFile newLock;
    if (hasNew) {
        try {
            newLock.open(newDbfPath, true, false, /*readOnlyFallback=*/true);
        } catch (const DbError &) {
            if (!QFileInfo::exists(newDbfPath))
                return; // the pack that made it has just put it in place
            throw;
        }
        if (!newLock.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive))
            return; // a pack is running
    }
    DbFile table;
    table.open(dbfPath, true, false, /*readOnlyFallback=*/true);
    if (!table.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive)) {
        if (!hasMarker)
            return;
        throw DbLockError(fileMessage(
            dbfPath, QStringLiteral("the table is in use by another user, and a pack of it was cut short")));
    }
    const QString folder = QFileInfo(dbfPath).absolutePath();
    QString memoPath;
    if (hasMarker && readSwapMarker(markerPath, dbfPath, memoPath)) {
        if (hasNew) {
            if (!memoPath.isEmpty() && QFileInfo::exists(memoPath + packSuffix()))
                DbFile::replaceFile(memoPath + packSuffix(), memoPath);
            DbFile::replaceFile(newDbfPath, dbfPath);
            DbFile::syncFolder(folder);
        }
    } else {
        const QString s = engine::stem(QFileInfo(dbfPath).fileName());
        for (const QString &memo : {s + QLatin1String(".dbt"), s + QLatin1String(".DBT")})
            DbFile::removeFile(resolvePathNoCase(folder, memo) + packSuffix());
        DbFile::removeFile(newDbfPath);
    }
    DbFile::removeFile(markerPath);
}

void DbfTable::emptyTable() {
    requireExclusive("emptying a table");
    requireBrowse("empty the table");
    m_dbf.write(DbfHeader::kOffsetIncomplete, "\x01", 1);
    m_dbf.truncate(m_header.headerLength);
    m_dbf.write(m_header.headerLength, "\x1A", 1);
    if (m_memo.isOpen())
        m_memo.clear();
    m_header.recordCount = 0;
    m_mdx.rebuildTags([this](int tag) { return KeyBlock(m_mdx.tags()[tag].keyLength); });
    m_header.indexedCount = 0;
    m_header.incomplete = 0;
    writeFileHeader();
    m_rangeApplied = false;
    first();
}

void DbfTable::pack(bool regenerate) {
    Q_UNUSED(regenerate) // record numbers change, so every tag is rebuilt either way
    requireExclusive("packing a table");
    requireBrowse("pack the table");
    rewriteFiles(nullptr);
}

SalvageReport DbfTable::salvage() {
    requireExclusive("salvaging a table");
    requireBrowse("salvage the table");
    SalvageReport report;
    rewriteFiles(&report);
    return report;
}

// Pack (salvage null) or salvage: the table and memo file are written anew and swapped in.
void DbfTable::rewriteFiles(SalvageReport *salvage) {
    const uint32_t count = diskRecordCount();
    const int64_t recLen = m_header.recordLength;
    const QString dbfPath = m_dbf.path();
    const QString folder = QFileInfo(dbfPath).absolutePath();
    const QString newDbfPath = dbfPath + packSuffix();
    const bool memos = m_memo.isOpen();
    const MemoFile::Kind memoKind = m_memo.kind();
    const QString memoFile = memos ? m_memo.path() : QString();
    const QString newMemoPath = memos ? memoFile + packSuffix() : QString();
    const QString markerPath = dbfPath + swapSuffix();

    // The rows that stay go to a new table file, and their memos, one after the other, to a new
    // memo file (which leaves no free blocks behind). Until both are whole on disk the table is
    // as it was, and a pack cut short leaves only these new files, which the next open removes.
    DbFile out;
    std::optional<MemoFile::Compactor> memoOut;
    DbfHeader h = m_header;
    std::vector<KeyBlock> keys;
    try {
        out.open(newDbfPath, true, true);
        if (!out.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive))
            fail(QStringLiteral("cannot lock the packed copy"));
        if (memos)
            memoOut.emplace(m_memo, newMemoPath);
        std::vector<int> memoFields;
        for (int i = 0; i < m_header.fields.size(); ++i)
            if (m_header.fields[i].isMemoLike())
                memoFields.push_back(i);
        // What a pack finds it cannot carry over; it goes on to the end so as to count them all.
        QStringList problems;
        // A pack gathers the rows' keys on its way (before their memo blocks change); a salvage
        // builds them from what it wrote.
        const bool gatherKeys = !salvage && m_hasMdx && !m_exprs.isEmpty();
        if (gatherKeys)
            keys = emptyKeyBlocks(count);
        const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
        QByteArray chunk;
        QByteArray rec(qsizetype(recLen), Qt::Uninitialized);
        uint32_t written = 0;
        for (uint32_t start = 1; start <= count; start += uint32_t(perChunk)) {
            const int64_t n = std::min<int64_t>(perChunk, int64_t(count) - start + 1);
            chunk.resize(qsizetype(n * recLen));
            m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
            // The rows kept move to the front of the chunk.
            int64_t kept = 0;
            for (int64_t i = 0; i < n; ++i) {
                const uint32_t recno = start + uint32_t(i);
                char *p = chunk.data() + i * recLen;
                if (*p == '*' && !salvage)
                    continue;
                if (*p != '*' && *p != ' ') {
                    const QString what = QStringLiteral("record %1 has an invalid deletion flag").arg(recno);
                    if (salvage) {
                        salvage->mended << what + QStringLiteral(", and is kept as not deleted");
                        *p = ' ';
                    } else {
                        problems << what;
                    }
                }
                if (gatherKeys)
                    addRowKeys(keys, p, written + uint32_t(kept) + 1);
                char *dst = chunk.data() + kept * recLen;
                if (memoOut && !memoFields.empty()) {
                    std::memcpy(rec.data(), p, size_t(recLen));
                    for (int fi : memoFields) {
                        const FieldDef &f = m_header.fields[fi];
                        const QString where = QStringLiteral("record %1, column %2")
                                                  .arg(recno)
                                                  .arg(QString::fromLatin1(f.name));
                        const uint32_t source = fieldcodec::memoBlock(f, rec);
                        uint32_t block = 0;
                        if (!salvage) {
                            try {
                                block = memoOut->copy(source);
                            } catch (const EngineError &e) {
                                problems << QStringLiteral("%1: %2").arg(where, e.message());
                            }
                        } else if (source != 0) {
                            QString why;
                            const QByteArray value = m_memo.readWhatIsThere(source, why);
                            if (why.isEmpty()) {
                                ++salvage->memos;
                                block = memoOut->add(value);
                            } else if (!value.isEmpty()) {
                                ++salvage->partialMemos;
                                salvage->lost << QStringLiteral("%1: only the first %2 bytes are kept; %3")
                                                     .arg(where)
                                                     .arg(value.size())
                                                     .arg(why);
                                block = memoOut->add(value);
                            } else {
                                salvage->lost << QStringLiteral("%1: %2").arg(where, why);
                            }
                        }
                        fieldcodec::setMemoBlock(f, rec, block);
                    }
                    std::memcpy(dst, rec.constData(), size_t(recLen));
                } else if (dst != p) {
                    std::memmove(dst, p, size_t(recLen));
                }
                ++kept;
            }
            if (kept > 0 && problems.isEmpty())
                out.write(h.headerLength + int64_t(written) * recLen, chunk.constData(), kept * recLen);
            written += uint32_t(kept);
        }
        if (!problems.isEmpty())
            fail(QStringLiteral("the table cannot be packed without losing what it holds; %1 (salvage "
                                "keeps what can be read)")
                     .arg(problemSummary(problems)));
        if (salvage)
            salvage->rows = written;
        out.write(h.headerLength + int64_t(written) * recLen, "\x1A", 1);
        h.incomplete = m_hasMdx ? 1 : 0; // the index is built again once the files are swapped
        h.recordCount = written;
        h.indexedCount = 0;
        h.lastUpdate = today();
        out.write(0, h.serialize());
        out.sync();
        if (memoOut)
            memoOut->finish();
        memoOut.reset();

        // The marker says the new files are whole; from the moment it is on disk they replace
        // the old ones, here or at the next open (a marker cut short is no marker).
        DbFile marker;
        marker.open(markerPath, true, true);
        marker.write(0, swapMarker(memoFile, dbfPath));
        marker.sync();
        marker.close();
        DbFile::syncFolder(folder);
    } catch (...) {
        out.close();
        memoOut.reset();
        QFile::remove(markerPath);
        QFile::remove(newDbfPath);
        if (memos)
            QFile::remove(newMemoPath);
        throw;
    }

    // Closing the last reference to a large removed file lets go of all its cached pages, which
    // takes a while: the replaced files are closed by a thread of their own while the index is
    // built, and the pack waits for it before it returns (so nothing of them is left open).
    std::jthread closer;
    try {
        // The memo file first: until the table file follows, the marker finishes the swap at
        // the next open.
        if (memos)
            DbFile::replaceFile(newMemoPath, memoFile);
        DbFile::replaceFile(newDbfPath, dbfPath);
        DbFile::syncFolder(folder);
        out.setPath(dbfPath);
        closer = std::jthread([oldDbf = std::move(m_dbf), oldMemo = std::move(m_memo)]() mutable {
            oldMemo.close();
            oldDbf.close();
        });
        m_dbf = std::move(out); // the new table file, locked since it was made
        if (memos)
            m_memo.open(memoFile, memoKind, true);
        DbFile::removeFile(markerPath);
        readHeader();
        rebuildAllTags(std::move(keys));
    } catch (...) {
        // The new files are whole and the next open finishes what is left (and builds the index
        // again); this object must not go on with files that are half swapped.
        close();
        throw;
    }
    m_rangeApplied = false;
    first();
}

} // namespace gb::dbase
