#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table_p.h"
#include "platform/dbase/tablelocks.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>

namespace gb::dbase {

namespace tableprivate {

// Today, for the last-update date of the header. QDate::currentDate() looks at the time zone
// each time (the C library checks its zone file), so it is asked again only when the second
// of a coarse monotonic clock has changed.
QDate today() {
    struct Cached {
        time_t second = -1;
        QDate date;
    };
    thread_local Cached cached;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (now.tv_sec != cached.second || !cached.date.isValid()) {
        cached.date = QDate::currentDate();
        cached.second = now.tv_sec;
    }
    return cached.date;
}

} // namespace tableprivate

using namespace tableprivate;

DbfTable::DbfTable() = default;

DbfTable::~DbfTable() {
    close();
}

// ---------------------------------------------------------------- configuration

void DbfTable::setFolder(const QString &folder) {
    if (isOpen())
        fail(QStringLiteral("the folder cannot change while the table is open"));
    m_folder = folder;
}

void DbfTable::setFileName(const QString &fileName) {
    if (isOpen())
        fail(QStringLiteral("the file name cannot change while the table is open"));
    m_fileName = fileName;
}

void DbfTable::setExclusive(bool exclusive) {
    if (isOpen())
        fail(QStringLiteral("the open mode cannot change while the table is open"));
    m_exclusive = exclusive;
}

void DbfTable::setReadOnly(bool readOnly) {
    if (isOpen())
        fail(QStringLiteral("the open mode cannot change while the table is open"));
    m_readOnly = readOnly;
}

QString DbfTable::path() const {
    return resolvePathNoCase(m_folder, m_fileName);
}

void DbfTable::setCurrentTag(const QString &tagName) {
    if (!isOpen()) {
        m_tagName = tagName;
        return;
    }
    requireBrowse("change the order");
    if (!tagName.isEmpty() && m_mdx.findTag(tagName.toLatin1()) < 0) {
        m_mdx.refresh();
        compileTags();
        if (m_mdx.findTag(tagName.toLatin1()) < 0)
            fail(QStringLiteral("there is no index tag %1").arg(tagName));
    }
    m_tagName = tagName;
    m_rangeApplied = false;
    m_cursorTag = tagIndex();
    m_cursor = m_cursorTag >= 0 ? MdxFile::Cursor(&m_mdx, m_cursorTag) : MdxFile::Cursor();
    first();
}

// The table file as messages name it: the open file, or the one folder and name lead to.
QString DbfTable::filePathForMessages() const {
    return m_dbf.isOpen() ? m_dbf.path() : QDir(m_folder).filePath(m_fileName);
}

void DbfTable::fail(const QString &what) const {
    throw DbError(fileMessage(filePathForMessages(), what));
}

void DbfTable::failLocked(const QString &what) const {
    throw DbLockError(fileMessage(filePathForMessages(), what));
}

void DbfTable::requireOpen() const {
    if (!isOpen())
        fail(QStringLiteral("the table is not open"));
}

void DbfTable::requireBrowse(const char *what) const {
    requireOpen();
    if (m_state != State::Browse)
        fail(QStringLiteral("cannot %1 while a row is being edited").arg(QLatin1String(what)));
}

void DbfTable::requireWritable() const {
    requireOpen();
    if (!m_dbf.isWritable())
        fail(QStringLiteral("the table is read-only"));
    if (m_readRuns > 0)
        fail(QStringLiteral("the table cannot be changed while rows are read as one run"));
}

void DbfTable::requireExclusive(const char *what) const {
    requireOpen();
    if (!m_exclusive)
        fail(QStringLiteral("%1 needs exclusive use of the table").arg(QLatin1String(what)));
    requireWritable();
    if (m_batch)
        fail(QStringLiteral("%1 waits until the edits being saved as one run are saved")
                 .arg(QLatin1String(what)));
}

bool DbfTable::isReadOnly() const {
    return !m_dbf.isWritable();
}

QString DbfTable::memoPath() const {
    const QString s = engine::stem(m_fileName);
    const bool upper = m_fileName.endsWith(QLatin1String(".DBF"));
    return resolvePathNoCase(m_folder, s + (upper ? QLatin1String(".DBT") : QLatin1String(".dbt")));
}

QString DbfTable::indexPath() const {
    const QString s = engine::stem(m_fileName);
    const bool upper = m_fileName.endsWith(QLatin1String(".DBF"));
    return resolvePathNoCase(m_folder, s + (upper ? QLatin1String(".MDX") : QLatin1String(".mdx")));
}

// ---------------------------------------------------------------- locks

void DbfTable::lockUpdate(bool exclusive) {
    if (m_updateDepth++ > 0)
        return;
    if (!m_exclusive) {
        try {
            m_dbf.lockWait(locks::kUpdate, 1,
                           exclusive ? DbFile::LockKind::Exclusive : DbFile::LockKind::Shared);
        } catch (...) {
            --m_updateDepth;
            throw;
        }
    }
    m_mdx.setSteady(true);
}

void DbfTable::unlockUpdate() {
    if (--m_updateDepth > 0)
        return;
    m_mdx.setSteady(false);
    if (!m_exclusive)
        m_dbf.unlock(locks::kUpdate, 1);
}

DbfTable::ReadRun::ReadRun(DbfTable &table) : m_table(table) {
    table.requireBrowse("read rows as one run");
    table.lockUpdate(false);
    try {
        m_ownsCount = table.m_heldCount == 0;
        if (m_ownsCount)
            table.m_heldCount = table.diskRecordCount();
        if (table.m_readRuns == 0)
            table.m_memo.holdSize(true);
    } catch (...) {
        if (m_ownsCount)
            table.m_heldCount = 0;
        table.unlockUpdate();
        throw;
    }
    ++table.m_readRuns;
}

DbfTable::ReadRun::~ReadRun() {
    if (--m_table.m_readRuns == 0) {
        m_table.m_memo.holdSize(false);
        m_table.dropRowsAhead();
        m_table.m_ahead = QByteArray();
        m_table.m_lastRead = 0;
    }
    if (m_ownsCount)
        m_table.m_heldCount = 0;
    if (m_table.m_updateDepth > 0) // not when the table was closed meanwhile
        m_table.unlockUpdate();
}

void DbfTable::releaseRecordLock() noexcept {
    if (m_lockedRecno != 0) {
        m_dbf.unlock(locks::recordOffset(m_lockedRecno), 1);
        m_lockedRecno = 0;
    }
}

// ---------------------------------------------------------------- open and close

void DbfTable::open() {
    if (isOpen())
        return;
    if (m_fileName.isEmpty())
        fail(QStringLiteral("no table file name is set"));
    const QString p = path();
    if (!QFileInfo::exists(p))
        fail(QStringLiteral("the table file does not exist"));
    if (m_readOnly && m_exclusive)
        fail(QStringLiteral("a table opened read-only is opened shared"));
    settlePack(p);
    try {
        openFiles();
    } catch (...) {
        closeFiles();
        throw;
    }
    m_state = State::Browse;
    m_rangeApplied = false;
    try {
        first();
    } catch (...) {
        close();
        throw;
    }
}

void DbfTable::openFiles() {
    for (int attempt = 0;; ++attempt) {
        const QString p = path();
        m_dbf.open(p, !m_readOnly, false, /*readOnlyFallback=*/true);
        const bool gotLock = m_exclusive ? m_dbf.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive)
                                         : m_dbf.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Shared);
        if (!gotLock)
            failLocked(m_exclusive ? QStringLiteral("the table is in use by another user")
                                   : QStringLiteral("the table is in exclusive use by another user"));
        // A pack may have put a new file in place between the open and the lock: the lock must
        // be on the file the table's name leads to.
        if (m_dbf.isAt(p))
            break;
        if (attempt >= 3)
            failLocked(QStringLiteral("the table file keeps being replaced"));
    }

    {
        UpdateGuard guard(*this, false);
        readHeader();
        m_hasMemo = m_header.hasMemoFile() && !m_header.isFoxPro();
        if (m_hasMemo) {
            const QString mp = memoPath();
            if (!QFileInfo::exists(mp))
                fail(QStringLiteral("its memo file %1 is missing").arg(QFileInfo(mp).fileName()));
            m_memo.open(mp, m_header.isDBase4Memo() ? MemoFile::Kind::DBase4 : MemoFile::Kind::DBase3,
                        m_dbf.isWritable());
        }
        m_hasMdx = m_header.mdxFlag != 0 && !m_header.isFoxPro();
        if (m_hasMdx) {
            const QString ip = indexPath();
            if (!QFileInfo::exists(ip))
                fail(QStringLiteral("its production index %1 is missing").arg(QFileInfo(ip).fileName()));
            m_mdx.open(ip, m_dbf.isWritable());
            compileTags();
        }
    }
    checkIndexFreshness();

    m_cursorTag = -1;
    if (!m_tagName.isEmpty()) {
        m_cursorTag = tagIndex();
        if (m_cursorTag < 0)
            fail(QStringLiteral("there is no index tag %1").arg(m_tagName));
        m_cursor = MdxFile::Cursor(&m_mdx, m_cursorTag);
    }
}

void DbfTable::readHeader() {
    const QByteArray first = m_dbf.readExact(0, DbfHeader::kFileHeaderSize);
    const int len = DbfHeader::headerLengthFrom(first);
    const int64_t size = m_dbf.size();
    if (len < DbfHeader::kFileHeaderSize || len > size)
        fail(QStringLiteral("the header length %1 does not fit the file").arg(len));
    m_header = DbfHeader::parse(m_dbf.readExact(0, len), size, m_dbf.path());
    // Rows are written before the count that includes them, so a count past the end of the file
    // means the file lost its end (copied or saved cut short). Read-only, the rows that are whole
    // are read (diskRecordCount); a writer would put new rows after a row that is not there.
    const int64_t whole = (size - len) / m_header.recordLength;
    m_cutShort = int64_t(m_header.recordCount) > whole;
    if (m_cutShort) {
        const QString what =
            QStringLiteral("the header counts %1 records but the file holds only %2 whole ones: "
                           "the table file was cut short")
                .arg(m_header.recordCount)
                .arg(whole);
        if (m_dbf.isWritable())
            fail(what + QStringLiteral("; it can be opened read-only to read the rows that are whole"));
        qCWarning(lcDbase, "%s: %s; the %lld whole rows are read", qUtf8Printable(displayPath(m_dbf.path())),
                  qUtf8Printable(what), static_cast<long long>(whole));
    }
}

uint32_t DbfTable::diskRecordCount() const {
    if (m_batch)
        return m_batchCount; // nobody else writes during a run, and its own rows are counted
    if (m_heldCount != 0)
        return m_heldCount; // a move of many rows under one read lock: the count cannot change
    uchar b[4];
    m_dbf.readExact(DbfHeader::kOffsetRecordCount, b, 4);
    const uint32_t n = qFromLittleEndian<quint32>(b);
    const int64_t room = (m_dbf.size() - m_header.headerLength) / m_header.recordLength;
    return uint32_t(std::min<int64_t>(n, std::max<int64_t>(room, 0)));
}

DbfTable::ChangeStamp DbfTable::changeStamp() const {
    requireOpen();
    ChangeStamp s;
    uchar b[4];
    m_dbf.readExact(DbfHeader::kOffsetRecordCount, b, 4);
    s.recordCount = qFromLittleEndian<quint32>(b);
    s.indexGeneration = m_hasMdx ? m_mdx.generation() : 0;
    s.modifiedNs = m_dbf.modifiedNs();
    return s;
}

// Every change ends here, under the exclusive update lock: the index records the table file's
// time of change as it is now, so that a change by a program that leaves the index alone shows
// (see tableChangedBehindIndex).
void DbfTable::writeFileHeader() {
    m_header.lastUpdate = today();
    m_dbf.write(0, m_header.serializeFileHeader());
    if (m_hasMdx)
        m_mdx.setTableStamp(m_dbf.modifiedNs());
}

void DbfTable::close() noexcept {
    if (!isOpen())
        return;
    m_pendingMemos.clear();
    closeFiles();
    m_state = State::Inactive;
    clearRow();
    m_rangeApplied = false;
}

void DbfTable::closeFiles() noexcept {
    m_lockedRecno = 0;
    m_updateDepth = 0;
    m_mdx.setSteady(false);
    dropRowsAhead();
    m_ahead = QByteArray();
    m_lastRead = 0;
    m_heldCount = 0;
    m_batch = m_batchWritten = false;
    m_batchRemoved.clear();
    m_batchInserted.clear();
    m_cursor = MdxFile::Cursor();
    m_cursorTag = -1;
    m_exprs.clear();
    m_mdx.close();
    m_memo.close();
    m_dbf.close(); // releases every lock this table holds
    m_hasMemo = m_hasMdx = false;
}

// ---------------------------------------------------------------- reading rows

bool DbfTable::readRecord(uint32_t recno, QByteArray &out) const {
    if (recno == 0 || recno > diskRecordCount())
        return false;
    out.resize(m_header.recordLength);
    m_dbf.readExact(m_header.headerLength + int64_t(recno - 1) * m_header.recordLength, out.data(),
                    m_header.recordLength);
    return true;
}

// During a read run: row recno among the rows read ahead, the next stretch of the file read
// when the rows go through it in order (nobody writes meanwhile); nullptr when the row is not
// at hand that way.
const char *DbfTable::rowAhead(uint32_t recno) {
    const int64_t length = m_header.recordLength;
    if (recno < m_aheadFirst || recno >= m_aheadFirst + m_aheadRows) {
        const bool inOrder = recno == m_lastRead + 1;
        m_lastRead = recno;
        const uint32_t count = diskRecordCount();
        if (!inOrder || recno == 0 || recno > count)
            return nullptr;
        dropRowsAhead();
        const auto rows = uint32_t(
            std::min<int64_t>(std::max<int64_t>(1, kReadAheadBytes / length), int64_t(count) - recno + 1));
        m_ahead.resize(qsizetype(rows * length));
        m_dbf.readExact(m_header.headerLength + int64_t(recno - 1) * length, m_ahead.data(), m_ahead.size());
        m_aheadFirst = recno;
        m_aheadRows = rows;
    }
    m_lastRead = recno;
    return m_ahead.constData() + int64_t(recno - m_aheadFirst) * length;
}

// The rows read ahead are to be read again or let go: the current row, and the row an edit
// began from, get rooms of their own first when they lie among them, and the spare room, which
// may be a row of theirs loadRow() swapped out, is let go.
void DbfTable::dropRowsAhead() {
    for (QByteArray *row : {&m_record, &m_original})
        if (!row->isEmpty())
            row->detach();
    m_spareRecord = QByteArray();
    m_aheadFirst = m_aheadRows = 0;
}

bool DbfTable::loadRow(uint32_t recno) {
    if (m_readRuns > 0) {
        if (const char *row = rowAhead(recno)) {
            if (row[0] == '*')
                return false;
            // The row stays where it lies among the rows read ahead until they go
            // (dropRowsAhead()); a change to it gives it a room of its own.
            m_record = QByteArray::fromRawData(row, m_header.recordLength);
            m_recno = recno;
            return true;
        }
    }
    // Read into the room of the row before last, whose room the row before then takes.
    if (!readRecord(recno, m_spareRecord) || m_spareRecord.constData()[0] == '*')
        return false;
    m_record.swap(m_spareRecord);
    m_recno = recno;
    return true;
}

void DbfTable::clearRow() {
    m_recno = 0;
    m_record = m_header.recordLength > 0 ? blankRecord(m_header) : QByteArray();
}

bool DbfTable::inRange(const QByteArray &key) const {
    if (!m_rangeApplied)
        return true;
    const TagDef &t = m_mdx.tags()[m_cursorTag];
    int lo = compareKeys(t.keyType, key.constData(), m_rangeLo.constData(), t.keyLength);
    int hi = compareKeys(t.keyType, key.constData(), m_rangeHi.constData(), t.keyLength);
    if (t.descending) {
        lo = -lo;
        hi = -hi;
    }
    return lo >= 0 && hi <= 0;
}

// Moves the index cursor over entries whose rows are gone (deleted, or not yet written by a
// writer that died) until it is on a live row inside the range.
bool DbfTable::positionFromIndex(bool forward) {
    MdxFile::Cursor c = m_cursor;
    for (bool ok = c.isValid(); ok; ok = forward ? c.next() : c.prev()) {
        if (!inRange(c.key()))
            return false;
        if (loadRow(c.recno())) {
            m_cursor = c;
            return true;
        }
    }
    return false;
}

void DbfTable::first() {
    requireBrowse("move");
    UpdateGuard guard(*this, false);
    CountHold heldCount(*this);
    m_bof = true;
    bool found = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        const bool ok = m_rangeApplied ? c.seek(m_rangeLo, 0) : c.first();
        if (ok) {
            m_cursor = c;
            found = positionFromIndex(true);
        }
    } else {
        const uint32_t count = diskRecordCount();
        for (uint32_t r = 1; r <= count && !found; ++r)
            found = loadRow(r);
    }
    m_eof = !found;
    if (!found)
        clearRow();
}

void DbfTable::last() {
    requireBrowse("move");
    UpdateGuard guard(*this, false);
    CountHold heldCount(*this);
    m_eof = true;
    bool found = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        const bool ok = m_rangeApplied ? c.seekLast(m_rangeHi, UINT32_MAX) : c.last();
        if (ok) {
            m_cursor = c;
            found = positionFromIndex(false);
        }
    } else {
        for (uint32_t r = diskRecordCount(); r >= 1 && !found; --r)
            found = loadRow(r);
    }
    m_bof = !found;
    if (!found)
        clearRow();
}

void DbfTable::next() {
    requireBrowse("move");
    if (m_recno == 0) {
        m_eof = true;
        return;
    }
    UpdateGuard guard(*this, false);
    CountHold heldCount(*this);
    bool found = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor saved = m_cursor;
        if (m_cursor.next())
            found = positionFromIndex(true);
        if (!found)
            m_cursor = saved;
    } else {
        const uint32_t count = diskRecordCount();
        for (uint32_t r = m_recno + 1; r <= count && !found; ++r)
            found = loadRow(r);
    }
    if (found)
        m_bof = false;
    else
        m_eof = true;
}

void DbfTable::prior() {
    requireBrowse("move");
    if (m_recno == 0) {
        m_bof = true;
        return;
    }
    UpdateGuard guard(*this, false);
    CountHold heldCount(*this);
    bool found = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor saved = m_cursor;
        if (m_cursor.prev())
            found = positionFromIndex(false);
        if (!found)
            m_cursor = saved;
    } else {
        for (uint32_t r = m_recno - 1; r >= 1 && !found; --r)
            found = loadRow(r);
    }
    if (found)
        m_eof = false;
    else
        m_bof = true;
}

int DbfTable::moveBy(int n) {
    int moved = 0;
    if (n == 0)
        return 0;
    // One read lock and one look at the record count for the whole move: no writer can change
    // either while the lock is held (and nobody else writes to a table held exclusively).
    requireBrowse("move");
    UpdateGuard guard(*this, false);
    struct HoldCount {
        uint32_t &held;
        bool owner;
        ~HoldCount() {
            if (owner)
                held = 0;
        }
    } hold{m_heldCount, m_heldCount == 0}; // a read run holds it already
    if (hold.owner)
        m_heldCount = diskRecordCount(); // 0 (an empty table) holds nothing
    if (m_cursorTag >= 0) {
        if (const std::optional<int> skipped = skipInIndex(n))
            return *skipped;
    }
    while (n > 0 && !m_eof) {
        const uint32_t before = m_recno;
        next();
        if (m_eof && m_recno == before)
            break;
        ++moved;
        --n;
    }
    while (n < 0 && !m_bof) {
        const uint32_t before = m_recno;
        prior();
        if (m_bof && m_recno == before)
            break;
        ++moved;
        ++n;
    }
    return moved;
}

// moveBy() in an order, counting the current tag's entries (whole index blocks at a time, see
// MdxFile::Cursor::skip) instead of reading the rows on the way: the same row, the same count
// and the same eof() and bof() as next() or prior() called n times, for the tag's entries are
// the rows. Every change of ours takes a row's keys out of the index as it marks the row deleted
// and puts a new row's keys in once the row is written, with the header's incomplete flag set
// while it runs; so while the flag is clear (looked at under the read lock, so no change is half
// done) every entry stands for a live row. Nothing when the walk must do the move: the flag is
// set (a change was cut short and entries may lead to deleted or missing rows), or the row
// reached cannot be read.
std::optional<int> DbfTable::skipInIndex(int n) {
    if (n == 0 || m_recno == 0 || !m_cursor.isValid() || (n > 0 ? m_eof : m_bof))
        return std::nullopt;
    uchar incomplete = 0;
    m_dbf.readExact(DbfHeader::kOffsetIncomplete, &incomplete, 1);
    if (incomplete != 0)
        return std::nullopt;
    MdxFile::Cursor c = m_cursor;
    const int64_t wanted = n > 0 ? int64_t(n) : -int64_t(n);
    const int64_t moved =
        c.skip(n, m_rangeApplied ? &m_rangeLo : nullptr, m_rangeApplied ? &m_rangeHi : nullptr);
    if (moved > 0) {
        if (!loadRow(c.recno()))
            return std::nullopt;
        m_cursor = c;
        (n > 0 ? m_bof : m_eof) = false;
    }
    if (moved < wanted)
        (n > 0 ? m_eof : m_bof) = true;
    return int(moved);
}

void DbfTable::gotoRecno(uint32_t recno) {
    requireBrowse("move");
    UpdateGuard guard(*this, false);
    if (!loadRow(recno))
        fail(QStringLiteral("record %1 does not exist").arg(recno));
    m_eof = m_bof = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        const QByteArray key = keyFor(m_cursorTag, m_record, nullptr);
        if (c.seek(key, recno) && c.recno() == recno)
            m_cursor = c;
    }
}

int64_t DbfTable::rowCount() {
    requireOpen();
    UpdateGuard guard(*this, false);
    if (m_cursorTag >= 0 && m_cutShort) {
        // The index still lists the rows the file lost: they are not counted.
        const uint32_t count = diskRecordCount();
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        int64_t n = 0;
        for (bool ok = m_rangeApplied ? c.seek(m_rangeLo, 0) : c.first(); ok && inRange(c.key());
             ok = c.next())
            n += c.recno() <= count ? 1 : 0;
        return n;
    }
    if (m_cursorTag >= 0)
        return m_mdx.countRange(m_cursorTag, m_rangeApplied ? &m_rangeLo : nullptr,
                                m_rangeApplied ? &m_rangeHi : nullptr);
    const uint32_t count = diskRecordCount();
    const int64_t recLen = m_header.recordLength;
    const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
    QByteArray chunk;
    int64_t live = 0;
    for (uint32_t start = 1; start <= count; start += uint32_t(perChunk)) {
        const int64_t n = std::min<int64_t>(perChunk, int64_t(count) - start + 1);
        chunk.resize(qsizetype(n * recLen));
        m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
        for (int64_t i = 0; i < n; ++i)
            if (chunk[qsizetype(i * recLen)] != '*')
                ++live;
    }
    return live;
}

int64_t DbfTable::rank() {
    requireOpen();
    if (m_recno == 0)
        return -1;
    UpdateGuard guard(*this, false);
    if (m_cursorTag < 0 || m_cutShort) {
        if (m_cursorTag >= 0) {
            // The index still lists the rows the file lost: walked as rowCount() counts.
            const uint32_t count = diskRecordCount();
            const QByteArray key = keyFor(m_cursorTag, m_record, nullptr);
            if (!inRange(key))
                return -1;
            MdxFile::Cursor c(&m_mdx, m_cursorTag);
            int64_t n = 0;
            for (bool ok = m_rangeApplied ? c.seek(m_rangeLo, 0) : c.first(); ok && inRange(c.key());
                 ok = c.next()) {
                if (c.recno() == m_recno && c.key() == key)
                    return n;
                n += c.recno() <= count ? 1 : 0;
            }
            return -1;
        }
        const int64_t recLen = m_header.recordLength;
        const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
        QByteArray chunk;
        int64_t live = 0;
        for (uint32_t start = 1; start < m_recno; start += uint32_t(perChunk)) {
            const int64_t n = std::min<int64_t>(perChunk, int64_t(m_recno) - start);
            chunk.resize(qsizetype(n * recLen));
            m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
            for (int64_t i = 0; i < n; ++i)
                if (chunk[qsizetype(i * recLen)] != '*')
                    ++live;
        }
        return live;
    }
    const QByteArray key = keyFor(m_cursorTag, m_record, nullptr);
    if (!inRange(key))
        return -1;
    const int64_t before = m_mdx.entriesBefore(m_cursorTag, key, m_recno);
    return m_rangeApplied ? before - m_mdx.entriesBefore(m_cursorTag, m_rangeLo, 0) : before;
}

int64_t DbfTable::recordCount() {
    return rowCount();
}

// ---------------------------------------------------------------- ranges and finding

void DbfTable::setRangeStart() {
    if (m_state != State::SetKey) {
        requireBrowse("set a range");
        m_stateBeforeKey = m_state;
    }
    m_state = State::SetKey;
    m_editingStart = true;
    m_rangeStartRow = blankRecord(m_header);
}

void DbfTable::setRangeEnd() {
    if (m_state != State::SetKey) {
        requireBrowse("set a range");
        m_stateBeforeKey = m_state;
    }
    m_state = State::SetKey;
    m_editingStart = false;
    m_rangeEndRow = blankRecord(m_header);
}

void DbfTable::applyRange() {
    requireOpen();
    if (m_state == State::SetKey)
        m_state = State::Browse;
    requireBrowse("apply a range");
    if (m_cursorTag < 0)
        fail(QStringLiteral("a range needs a current index tag"));
    if (m_rangeStartRow.isEmpty())
        m_rangeStartRow = blankRecord(m_header);
    if (m_rangeEndRow.isEmpty())
        m_rangeEndRow = blankRecord(m_header);
    m_rangeLo = keyFor(m_cursorTag, m_rangeStartRow, nullptr);
    m_rangeHi = keyFor(m_cursorTag, m_rangeEndRow, nullptr);
    m_rangeApplied = true;
    first();
}

void DbfTable::cancelRange() {
    requireOpen();
    if (m_state == State::SetKey)
        m_state = State::Browse;
    m_rangeApplied = false;
    if (m_state == State::Browse)
        first();
}

bool DbfTable::findKey(const QString &key) {
    requireBrowse("find a key");
    if (m_cursorTag < 0)
        fail(QStringLiteral("finding a key needs a current index tag"));
    const TagDef &t = m_mdx.tags()[m_cursorTag];
    if (t.keyType != 'C')
        fail(QStringLiteral("finding a key on the non-character tag %1 is not supported").arg(tagNameOf(t)));
    QByteArray k = text::toCp1252(key).left(t.keyLength);
    k.append(t.keyLength - k.size(), ' ');
    UpdateGuard guard(*this, false);
    MdxFile::Cursor c(&m_mdx, m_cursorTag);
    for (bool ok = c.seek(k, 0); ok && c.key() == k; ok = c.next()) {
        if (!inRange(k))
            return false;
        if (loadRow(c.recno())) {
            m_cursor = c;
            m_eof = m_bof = false;
            return true;
        }
    }
    // not found: stay on the row we were on
    if (m_recno != 0 && !loadRow(m_recno))
        clearRow();
    return false;
}

// ---------------------------------------------------------------- editing and saving

void DbfTable::edit() {
    if (!tryEdit())
        failLocked(QStringLiteral("record %1 is locked by another user").arg(m_recno));
}

bool DbfTable::tryEdit() {
    requireBrowse("edit");
    requireWritable();
    if (m_recno == 0)
        fail(QStringLiteral("there is no current row to edit"));
    if (!m_exclusive && !m_dbf.tryLock(locks::recordOffset(m_recno), 1, DbFile::LockKind::Exclusive))
        return false;
    m_lockedRecno = m_exclusive ? 0 : m_recno;
    try {
        UpdateGuard guard(*this, false);
        if (!loadRow(m_recno))
            fail(QStringLiteral("record %1 was deleted by another user").arg(m_recno));
    } catch (...) {
        releaseRecordLock();
        throw;
    }
    m_original = m_record;
    m_pendingMemos.clear();
    m_state = State::Edit;
    return true;
}

void DbfTable::insert() {
    requireBrowse("insert");
    requireWritable();
    m_original = QByteArray();
    m_pendingMemos.clear();
    m_stateBeforeKey = State::Browse;
    makeBlank(m_header, m_record);
    m_state = State::Insert;
    if (afterInsert) {
        try {
            afterInsert(*this);
        } catch (...) {
            // The new row was never started: back to the row we were on.
            m_state = State::Browse;
            if (m_recno == 0 || !loadRow(m_recno))
                clearRow();
            throw;
        }
    }
}

void DbfTable::append() {
    insert();
}

void DbfTable::post() {
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("there is no row being edited to post"));
    requireWritable();
    if (beforePost)
        beforePost(*this);

    UpdateGuard guard(*this, true);
    if (!m_batch)
        rebuildIfIncomplete(); // a run did so when it began
    const bool inserting = m_state == State::Insert;
    const uint32_t count = diskRecordCount();
    m_header.recordCount = count;

    // Keys before and after the change, computed before anything is written so that an
    // unreadable memo or a bad value leaves the files as they were.
    QVector<QByteArray> oldKeys, newKeys;
    for (int t = 0; t < m_exprs.size(); ++t) {
        newKeys.append(keyFor(t, m_record, &m_pendingMemos));
        oldKeys.append(inserting ? QByteArray() : keyFor(t, m_original, nullptr));
    }

    const bool indexed = m_hasMdx && !m_exprs.isEmpty();
    if (indexed && !m_batchWritten) {
        m_header.incomplete = 1;
        m_dbf.write(DbfHeader::kOffsetIncomplete, "\x01", 1);
    }
    m_batchWritten = m_batch;
    // Memos go first: a row never points at a memo that is not written yet.
    // New values go to free blocks; the old ones are given back only once the row points
    // away from them, so a post cut short never leaves a row on freed blocks.
    QVector<uint32_t> released;
    for (auto it = m_pendingMemos.constBegin(); it != m_pendingMemos.constEnd(); ++it) {
        const FieldDef &f = m_header.fields[it.key()];
        const uint32_t oldBlock = inserting ? 0 : fieldcodec::memoBlock(f, m_original);
        const uint32_t block = m_memo.write(*it, 0);
        fieldcodec::setMemoBlock(f, m_record, block);
        // A row can point into a memo file the table does not have (one of another program's
        // tables): there is nothing to give back then.
        if (oldBlock != 0 && oldBlock != block && m_memo.isOpen())
            released.append(oldBlock);
    }
    const uint32_t recno = inserting ? count + 1 : m_recno;
    m_record[0] = ' ';
    const int64_t at = m_header.headerLength + int64_t(recno - 1) * m_header.recordLength;
    if (inserting && m_batch) {
        // Gathered with the rows before it: the end mark joins them, and the next row's
        // write takes its place.
        m_dbf.write(at, m_record);
        m_dbf.write(at + m_header.recordLength, "\x1A", 1);
        m_header.recordCount = recno;
    } else if (inserting) {
        QByteArray bytes = m_record;
        bytes.append(char(0x1A));
        m_dbf.write(at, bytes);
        m_header.recordCount = recno;
    } else {
        if (m_batch)
            m_memo.writeHeld(); // the row others may see points at its new values only once written
        m_dbf.write(at, m_record);
    }
    if (inserting && m_batch)
        m_batchCount = recno;
    for (int t = 0; t < m_exprs.size(); ++t) {
        if (inserting && m_batch) {
            m_batchInserted[t].push_back({newKeys[t], recno});
        } else if (inserting) {
            m_mdx.insertKey(t, newKeys[t], recno);
        } else if (oldKeys[t] == newKeys[t]) {
            continue;
        } else if (m_batch && recno > m_batchStart) {
            // A row this run added: its entry waits to be inserted, with the key it has now.
            for (KeyEntry &e : m_batchInserted[t])
                if (e.recno == recno)
                    e.key = newKeys[t];
        } else if (m_batch) {
            m_batchRemoved[t].push_back({oldKeys[t], recno});
            m_batchInserted[t].push_back({newKeys[t], recno});
        } else {
            m_mdx.removeKey(t, oldKeys[t], recno);
            m_mdx.insertKey(t, newKeys[t], recno);
        }
    }
    for (uint32_t b : released) {
        try {
            m_memo.release(b);
        } catch (const EngineError &) {
            // a damaged old value: its blocks stay unused until the table is packed
        }
    }
    if (!m_batch) {
        m_header.incomplete = 0;
        if (m_hasMdx)
            m_header.indexedCount = m_header.recordCount; // the index is kept for every row
        writeFileHeader();
    }

    releaseRecordLock();
    m_pendingMemos.clear();
    m_original.clear();
    m_state = State::Browse;
    m_recno = recno;
    m_eof = m_bof = false;
    if (m_cursorTag >= 0 && !m_batch) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        if (c.seek(newKeys[m_cursorTag], recno))
            m_cursor = c;
    }
}

void DbfTable::cancel() noexcept {
    if (m_state == State::SetKey) {
        m_state = State::Browse;
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    releaseRecordLock();
    m_pendingMemos.clear();
    m_original.clear();
    m_state = State::Browse;
    try {
        UpdateGuard guard(*this, false);
        if (m_recno == 0 || !loadRow(m_recno))
            clearRow();
    } catch (const std::exception &e) {
        // The row is not shown with the values given up: the cursor is left on no row.
        logFailure(QStringLiteral("cancelling an edit, reading record %1 again").arg(m_recno), e);
        clearRow();
    }
}

void DbfTable::deleteRecord() {
    requireOpen();
    requireWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state != State::Browse && m_state != State::Edit)
        fail(QStringLiteral("cannot delete now"));
    if (m_recno == 0)
        fail(QStringLiteral("there is no current row to delete"));
    if (m_batch)
        fail(QStringLiteral("a row cannot be deleted while edits are saved as one run"));
    const bool hadLock = m_state == State::Edit;
    if (!hadLock && !m_exclusive) {
        if (!m_dbf.tryLock(locks::recordOffset(m_recno), 1, DbFile::LockKind::Exclusive))
            failLocked(QStringLiteral("record %1 is locked by another user").arg(m_recno));
        m_lockedRecno = m_recno;
    }
    const uint32_t recno = m_recno;
    try {
        UpdateGuard guard(*this, true);
        rebuildIfIncomplete();
        QByteArray rec;
        if (readRecord(recno, rec) && rec[0] != '*') {
            QVector<QByteArray> keys;
            for (int t = 0; t < m_exprs.size(); ++t)
                keys.append(keyFor(t, rec, nullptr));
            const bool indexed = m_hasMdx && !m_exprs.isEmpty();
            if (indexed)
                m_dbf.write(DbfHeader::kOffsetIncomplete, "\x01", 1);
            m_dbf.write(m_header.headerLength + int64_t(recno - 1) * m_header.recordLength, "*", 1);
            for (int t = 0; t < m_exprs.size(); ++t)
                m_mdx.removeKey(t, keys[t], recno);
            m_header.recordCount = diskRecordCount();
            if (m_hasMdx)
                m_header.indexedCount = m_header.recordCount;
            m_header.incomplete = 0;
            writeFileHeader();
        }
    } catch (...) {
        if (!hadLock)
            releaseRecordLock();
        throw;
    }
    releaseRecordLock();
    m_pendingMemos.clear();
    m_original.clear();
    m_state = State::Browse;
    // Go on to the row that followed, or the one before when it was the last.
    UpdateGuard guard(*this, false);
    bool found = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor saved = m_cursor;
        if (m_cursor.seek(m_cursor.key(), recno))
            found = positionFromIndex(true);
        if (!found) {
            m_cursor = saved;
            if (m_cursor.seekLast(m_cursor.key(), recno))
                found = positionFromIndex(false);
        }
    } else {
        const uint32_t count = diskRecordCount();
        for (uint32_t r = recno + 1; r <= count && !found; ++r)
            found = loadRow(r);
        for (uint32_t r = recno - 1; r >= 1 && !found; --r)
            found = loadRow(r);
    }
    if (!found) {
        clearRow();
        m_eof = m_bof = true;
    }
}

// ---------------------------------------------------------------- runs of edits

void DbfTable::beginBatch() {
    requireBrowse("save edits as one run");
    requireWritable();
    if (m_batch)
        fail(QStringLiteral("edits are being saved as one run already"));
    lockUpdate(true);
    try {
        rebuildIfIncomplete();
        // Nobody else adds rows while the lock is held; the run's own are counted as they come.
        m_heldCount = 0;
        m_heldCount = diskRecordCount();
        m_batchCount = m_batchStart = m_heldCount;
        m_batchRemoved = QVector<std::vector<KeyEntry>>(m_exprs.size());
        m_batchInserted = QVector<std::vector<KeyEntry>>(m_exprs.size());
        m_memo.holdForWriting(true); // nobody else writes to it while the update lock is held
        // Nor reads the table: the run's rows are gathered into few writes.
        m_dbf.startGathering();
    } catch (...) {
        m_heldCount = 0;
        endRunWrites();
        unlockUpdate();
        throw;
    }
    m_batchWritten = false;
    m_batch = true;
}

void DbfTable::endBatch() {
    if (!m_batch)
        return;
    struct End {
        DbfTable &t;
        ~End() {
            t.m_batch = t.m_batchWritten = false;
            t.m_batchRemoved.clear();
            t.m_batchInserted.clear();
            t.m_heldCount = 0;
            t.endRunWrites();
            t.unlockUpdate();
        }
    } end{*this};
    if (!m_batchWritten)
        return;
    // The new memo values before the rows that point at them, the rows before the header that
    // counts them.
    m_memo.writeHeld();
    m_dbf.writeGathered();
    m_header.recordCount = diskRecordCount();
    if (m_header.recordCount != m_batchStart) {
        // Rows were added: they count from now on, whatever becomes of the index's changes
        // (the table stays flagged until those are written, and a flagged index is built again).
        m_header.incomplete = 1;
        writeFileHeader();
        m_dbf.writeGathered();
    }
    for (int t = 0; t < m_exprs.size(); ++t)
        m_mdx.applyChanges(t, std::move(m_batchRemoved[t]), std::move(m_batchInserted[t]));
    m_header.incomplete = 0;
    if (m_hasMdx)
        m_header.indexedCount = m_header.recordCount;
    writeFileHeader();
    if (m_cursorTag >= 0 && m_recno != 0 && m_state == State::Browse) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        if (c.seek(keyFor(m_cursorTag, m_record, nullptr), m_recno))
            m_cursor = c;
    }
}

// Ends the gathering of a run's writes, writing what is gathered; a failure is logged, the run
// having failed already or being about to report it.
void DbfTable::endRunWrites() noexcept {
    try {
        m_memo.holdForWriting(false);
    } catch (const DbError &e) {
        logFailure(QStringLiteral("ending a run of edits, writing the memo file"), e);
    }
    try {
        m_dbf.stopGathering();
    } catch (const DbError &e) {
        logFailure(QStringLiteral("ending a run of edits, writing the table"), e);
    }
}

void DbfTable::saveChanges() {
    requireOpen();
    if (!m_dbf.isWritable())
        return;
    m_dbf.sync();
    if (m_memo.isOpen())
        m_memo.sync();
    if (m_mdx.isOpen())
        m_mdx.sync();
}

} // namespace gb::dbase
