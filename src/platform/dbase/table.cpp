#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/tablelocks.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

namespace gb::dbase {

namespace {

constexpr int64_t kScanChunk = 1 << 20; // bytes read at a time when walking the whole file

QByteArray blankRecord(const DbfHeader &h) {
    QByteArray r(h.recordLength, ' ');
    for (const FieldDef &f : h.fields)
        fieldcodec::clear(f, r);
    return r;
}

QString tagNameOf(const TagDef &t) {
    return QString::fromLatin1(t.name);
}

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

// A plain decimal number, [+-]digits[.digits], read without QString::toDouble's locale
// machinery (which accepts these the same way, and more forms: those go to it).
std::optional<double> plainNumber(QStringView t) {
    char buf[48];
    if (t.isEmpty() || t.size() >= qsizetype(sizeof buf))
        return std::nullopt;
    qsizetype i = 0;
    int n = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        if (t[0] == QLatin1Char('-'))
            buf[n++] = '-';
        ++i;
    }
    int before = 0, after = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf[n++] = char(c);
            ++(dot ? after : before);
        } else if (c == u'.' && !dot) {
            buf[n++] = '.';
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (before == 0 || (dot && after == 0))
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n)
        return std::nullopt;
    return v;
}

// "yyyy-MM-dd" or "yyyyMMdd" read by hand; an invalid QDate for anything else.
QDate plainDate(QStringView t) {
    if (t.size() != 8 && t.size() != 10)
        return {};
    int digits[8];
    int k = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (t.size() == 10 && (i == 4 || i == 7)) {
            if (c != u'-')
                return {};
            continue;
        }
        if (c < u'0' || c > u'9')
            return {};
        digits[k++] = c - u'0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int m = digits[4] * 10 + digits[5];
    const int d = digits[6] * 10 + digits[7];
    return y > 0 ? QDate(y, m, d) : QDate();
}

// ---------------------------------------------------------------- swapping packed files in
//
// A pack writes the new table file as "<table>.pk$" and the new memo file as "<memo>.pk$" beside
// the old ones. Once both are whole on disk it writes the marker "<table>.pj$" naming the memo
// and table files, renames the new memo file over the old one, then the new table file over the
// old one, and removes the marker. Whoever next opens, copies, renames or deletes the table first
// settles what a pack cut short left: with a complete marker the renames are finished; without
// one the old files are whole and the new ones are removed.

QLatin1String packSuffix() {
    return QLatin1String(".pk$");
}

QLatin1String swapSuffix() {
    return QLatin1String(".pj$");
}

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

// Settles what a pack of the table at dbfPath left when it was cut short (see above). Does
// nothing while a pack runs (its new table file is locked); DbLockError when a swap must be
// finished but someone has the table open.
void settlePack(const QString &dbfPath) {
    const QString markerPath = dbfPath + swapSuffix();
    const QString newDbfPath = dbfPath + packSuffix();
    const bool hasMarker = QFileInfo::exists(markerPath);
    const bool hasNew = QFileInfo::exists(newDbfPath);
    if (!hasMarker && !hasNew)
        return;
    DbFile newLock;
    if (hasNew) {
        newLock.open(newDbfPath, true, false, /*readOnlyFallback=*/true);
        if (!newLock.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive))
            return; // a pack is running
    }
    DbFile table;
    table.open(dbfPath, true, false, /*readOnlyFallback=*/true);
    if (!table.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive)) {
        if (!hasMarker)
            return;
        throw DbLockError(
            QStringLiteral("%1: the table is in use by another user, and a pack of it was cut short")
                .arg(QDir::toNativeSeparators(dbfPath)));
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

} // namespace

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

DbfTable::DbfTable() = default;

DbfTable::~DbfTable() {
    try {
        close();
    } catch (...) {
    }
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

void DbfTable::fail(const QString &what) const {
    const QString name = m_dbf.isOpen() ? QDir::toNativeSeparators(m_dbf.path())
                                        : QDir::toNativeSeparators(QDir(m_folder).filePath(m_fileName));
    throw DbError(QStringLiteral("%1: %2").arg(name, what));
}

void DbfTable::failLocked(const QString &what) const {
    const QString name = m_dbf.isOpen() ? QDir::toNativeSeparators(m_dbf.path())
                                        : QDir::toNativeSeparators(QDir(m_folder).filePath(m_fileName));
    throw DbLockError(QStringLiteral("%1: %2").arg(name, what));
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
}

void DbfTable::requireExclusive(const char *what) const {
    requireOpen();
    if (!m_exclusive)
        fail(QStringLiteral("%1 needs exclusive use of the table").arg(QLatin1String(what)));
    requireWritable();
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
    if (m_updateDepth++ > 0 || m_exclusive)
        return;
    try {
        m_dbf.lockWait(locks::kUpdate, 1, exclusive ? DbFile::LockKind::Exclusive : DbFile::LockKind::Shared);
    } catch (...) {
        --m_updateDepth;
        throw;
    }
}

void DbfTable::unlockUpdate() {
    if (--m_updateDepth > 0 || m_exclusive)
        return;
    m_dbf.unlock(locks::kUpdate, 1);
}

void DbfTable::releaseRecordLock() {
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
        m_dbf.open(p, true, false, /*readOnlyFallback=*/true);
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

void DbfTable::compileTags() {
    m_exprs.clear();
    for (const TagDef &t : m_mdx.tags()) {
        KeyExpression e = KeyExpression::compile(t.expression, m_header.fields);
        if (e.type() != t.keyType || e.length() != t.keyLength)
            fail(QStringLiteral("the index tag %1 does not match its key expression %2")
                     .arg(tagNameOf(t), QString::fromLatin1(t.expression)));
        m_exprs.append(std::move(e));
    }
}

void DbfTable::checkIndexFreshness() {
    if (!m_hasMdx)
        return;
    if (m_header.incomplete == 0 && m_header.indexedCount == m_header.recordCount)
        return;
    if (!m_dbf.isWritable())
        fail(QStringLiteral("its index is out of date and the table is read-only"));
    UpdateGuard guard(*this, true);
    readHeader();
    if (m_header.incomplete == 0 && m_header.indexedCount == m_header.recordCount)
        return;
    // A change was cut short, or another program changed the table without its index:
    // build every tag again from the rows.
    m_mdx.refresh();
    compileTags();
    rebuildAllTags();
}

void DbfTable::readHeader() {
    const QByteArray first = m_dbf.readExact(0, DbfHeader::kFileHeaderSize);
    const int len = DbfHeader::headerLengthFrom(first);
    const int64_t size = m_dbf.size();
    if (len < DbfHeader::kFileHeaderSize || len > size)
        fail(QStringLiteral("the header length %1 does not fit the file").arg(len));
    m_header = DbfHeader::parse(m_dbf.readExact(0, len), size, m_dbf.fileName());
}

uint32_t DbfTable::diskRecordCount() const {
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

void DbfTable::writeFileHeader() {
    m_header.lastUpdate = today();
    m_dbf.write(0, m_header.serializeFileHeader());
}

void DbfTable::close() {
    if (!isOpen())
        return;
    m_pendingMemos.clear();
    closeFiles();
    m_state = State::Inactive;
    clearRow();
    m_rangeApplied = false;
}

void DbfTable::closeFiles() {
    m_lockedRecno = 0;
    m_updateDepth = 0;
    m_cursor = MdxFile::Cursor();
    m_cursorTag = -1;
    m_exprs.clear();
    m_mdx.close();
    m_memo.close();
    m_dbf.close(); // releases every lock this table holds
    m_hasMemo = m_hasMdx = false;
}

// ---------------------------------------------------------------- tags

void DbfTable::refreshTags() {
    requireOpen();
    if (m_hasMdx) {
        m_mdx.refresh();
        compileTags();
        m_cursorTag = tagIndex();
    }
}

QVector<TagInfo> DbfTable::tags() const {
    QVector<TagInfo> out;
    if (!m_hasMdx)
        return out;
    for (const TagDef &t : m_mdx.tags()) {
        TagInfo i;
        i.name = tagNameOf(t);
        i.expression = QString::fromLatin1(t.expression);
        i.options.descending = t.descending;
        i.options.unique = t.unique;
        i.keyType = t.keyType;
        i.keyLength = t.keyLength;
        out.append(i);
    }
    return out;
}

int DbfTable::tagIndex() const {
    if (m_tagName.isEmpty() || !m_hasMdx)
        return -1;
    return m_mdx.findTag(m_tagName.toLatin1());
}

void DbfTable::addTag(const QString &name, const QString &expression, TagOptions options) {
    requireExclusive("adding an index tag");
    requireBrowse("add an index tag");
    const QByteArray n = name.toLatin1().toUpper();
    if (n.isEmpty() || n.size() > 10)
        fail(QStringLiteral("invalid tag name \"%1\"").arg(name));
    KeyExpression expr = KeyExpression::compile(expression.toLatin1(), m_header.fields);
    if (!m_hasMdx) {
        const bool upper = m_fileName.endsWith(QLatin1String(".DBF"));
        const QString ip = QDir(m_folder).filePath(engine::stem(m_fileName) +
                                                   (upper ? QLatin1String(".MDX") : QLatin1String(".mdx")));
        MdxFile::create(ip, QFileInfo(m_dbf.path()).fileName().toLatin1());
        m_mdx.open(ip, true);
        m_hasMdx = true;
        m_header.mdxFlag = 1;
        m_header.indexedCount = m_header.recordCount;
        writeFileHeader();
    }
    if (m_mdx.findTag(n) >= 0)
        fail(QStringLiteral("the index tag %1 exists already").arg(name));
    TagDef def;
    def.name = n;
    def.expression = expression.toLatin1();
    def.keyType = expr.type();
    def.keyLength = expr.length();
    def.descending = options.descending;
    def.unique = options.unique;
    m_mdx.addTag(def, collectKeys(expr));
    m_exprs.append(std::move(expr));
    m_cursorTag = tagIndex();
}

void DbfTable::deleteTag(const QString &name) {
    requireExclusive("deleting an index tag");
    requireBrowse("delete an index tag");
    const int i = m_hasMdx ? m_mdx.findTag(name.toLatin1()) : -1;
    if (i < 0)
        fail(QStringLiteral("there is no index tag %1").arg(name));
    m_mdx.deleteTag(i);
    m_exprs.remove(i);
    if (m_tagName.compare(name, Qt::CaseInsensitive) == 0) {
        m_tagName.clear();
        m_cursor = MdxFile::Cursor();
    }
    m_cursorTag = tagIndex();
    if (m_cursorTag >= 0)
        m_cursor = MdxFile::Cursor(&m_mdx, m_cursorTag);
}

KeyBlock DbfTable::collectKeys(const KeyExpression &expr) const {
    KeyBlock entries(expr.length());
    const uint32_t count = diskRecordCount();
    entries.reserve(count);
    const int64_t recLen = m_header.recordLength;
    const int64_t perChunk = std::max<int64_t>(1, kScanChunk / recLen);
    QByteArray chunk;
    for (uint32_t start = 1; start <= count; start += uint32_t(perChunk)) {
        const int64_t n = std::min<int64_t>(perChunk, int64_t(count) - start + 1);
        chunk.resize(qsizetype(n * recLen));
        m_dbf.readExact(m_header.headerLength + int64_t(start - 1) * recLen, chunk.data(), n * recLen);
        for (int64_t i = 0; i < n; ++i) {
            const char *p = chunk.constData() + i * recLen;
            if (*p == '*')
                continue;
            const QByteArray record = QByteArray::fromRawData(p, qsizetype(recLen));
            TableRowView view(*this, record, nullptr);
            const QByteArray key = expr.evaluate(view);
            if (key.size() != entries.keyLength())
                fail(QStringLiteral("the key expression %1 gave %2 bytes where its keys have %3")
                         .arg(QString::fromLatin1(expr.text()))
                         .arg(key.size())
                         .arg(entries.keyLength()));
            entries.append(key.constData(), uint32_t(start + i));
        }
    }
    return entries;
}

void DbfTable::rebuildAllTags() {
    if (!m_hasMdx)
        return;
    UpdateGuard guard(*this, true);
    m_header.recordCount = diskRecordCount(); // never write back a count others have moved on from
    m_header.incomplete = 1;
    writeFileHeader();
    for (int i = 0; i < m_exprs.size(); ++i)
        m_mdx.rebuildTag(i, collectKeys(m_exprs[i]));
    m_header.recordCount = diskRecordCount();
    m_header.indexedCount = m_header.recordCount;
    m_header.incomplete = 0;
    writeFileHeader();
}

// Under the exclusive update lock, before a change: a change that was cut short (here or in
// another process) left the flag set, and the index is built again before anything is
// written over it, so the flag is never cleared over a damaged index.
void DbfTable::rebuildIfIncomplete() {
    if (!m_hasMdx)
        return;
    uchar flag = 0;
    m_dbf.readExact(DbfHeader::kOffsetIncomplete, &flag, 1);
    if (flag != 0)
        rebuildAllTags();
}

QByteArray DbfTable::keyFor(int tag, const QByteArray &record, const QHash<int, QByteArray> *memos) const {
    TableRowView view(*this, record, memos);
    return m_exprs[tag].evaluate(view);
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

bool DbfTable::loadRow(uint32_t recno) {
    QByteArray rec;
    if (!readRecord(recno, rec) || rec[0] == '*')
        return false;
    m_record = rec;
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
        ~HoldCount() { held = 0; }
    } hold{m_heldCount};
    m_heldCount = 0;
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

// ---------------------------------------------------------------- editing

void DbfTable::edit() {
    requireBrowse("edit");
    requireWritable();
    if (m_recno == 0)
        fail(QStringLiteral("there is no current row to edit"));
    if (!m_exclusive && !m_dbf.tryLock(locks::recordOffset(m_recno), 1, DbFile::LockKind::Exclusive))
        failLocked(QStringLiteral("record %1 is locked by another user").arg(m_recno));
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
}

void DbfTable::insert() {
    requireBrowse("insert");
    requireWritable();
    m_original = QByteArray();
    m_pendingMemos.clear();
    m_stateBeforeKey = State::Browse;
    m_record = blankRecord(m_header);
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
    if (beforePost)
        beforePost(*this);

    UpdateGuard guard(*this, true);
    rebuildIfIncomplete();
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
    if (indexed) {
        m_header.incomplete = 1;
        m_dbf.write(DbfHeader::kOffsetIncomplete, "\x01", 1);
    }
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
    if (inserting) {
        QByteArray bytes = m_record;
        bytes.append(char(0x1A));
        m_dbf.write(at, bytes);
        m_header.recordCount = recno;
    } else {
        m_dbf.write(at, m_record);
    }
    for (int t = 0; t < m_exprs.size(); ++t) {
        if (inserting) {
            m_mdx.insertKey(t, newKeys[t], recno);
        } else if (oldKeys[t] != newKeys[t]) {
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
    m_header.incomplete = 0;
    if (m_hasMdx)
        m_header.indexedCount = m_header.recordCount; // the index is kept for every row
    writeFileHeader();

    releaseRecordLock();
    m_pendingMemos.clear();
    m_original.clear();
    m_state = State::Browse;
    m_recno = recno;
    m_eof = m_bof = false;
    if (m_cursorTag >= 0) {
        MdxFile::Cursor c(&m_mdx, m_cursorTag);
        if (c.seek(newKeys[m_cursorTag], recno))
            m_cursor = c;
    }
}

void DbfTable::cancel() {
    requireOpen();
    if (m_state == State::SetKey) {
        m_state = State::Browse;
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    releaseRecordLock();
    m_pendingMemos.clear();
    m_original.clear();
    m_state = State::Browse;
    UpdateGuard guard(*this, false);
    if (inserting || m_recno == 0 || !loadRow(m_recno)) {
        if (m_recno == 0 || !loadRow(m_recno))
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

// ---------------------------------------------------------------- columns

const FieldDef &DbfTable::field(int index) const {
    if (index < 0 || index >= m_header.fields.size())
        fail(QStringLiteral("there is no column %1").arg(index));
    return m_header.fields[index];
}

int DbfTable::fieldIndex(const QString &name) const {
    return m_header.fieldIndex(name.toLatin1());
}

QByteArray DbfTable::readMemo(const FieldDef &f, const QByteArray &record) const {
    const uint32_t block = fieldcodec::memoBlock(f, record);
    if (block == 0)
        return QByteArray();
    if (!m_memo.isOpen())
        throw EngineError(QStringLiteral("%1: column %2 points into a memo file the table does not have")
                              .arg(QDir::toNativeSeparators(m_dbf.path()), QString::fromLatin1(f.name)));
    return m_memo.read(block);
}

QByteArray &DbfTable::editBuffer(int index) {
    field(index);
    if (m_state == State::SetKey)
        return m_editingStart ? m_rangeStartRow : m_rangeEndRow;
    if (m_state != State::Edit && m_state != State::Insert)
        fail(QStringLiteral("the table is not in edit mode"));
    return m_record;
}

static const QByteArray &currentBuffer(DbfTable::State state, bool start, const QByteArray &startRow,
                                       const QByteArray &endRow, const QByteArray &record) {
    if (state == DbfTable::State::SetKey)
        return start ? startRow : endRow;
    return record;
}

QString DbfTable::asString(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return QString();
    switch (f.type) {
    case 'M': return text::fromCp1252(asBytes(index));
    case 'B':
    case 'G':
        fail(QStringLiteral("the binary column %1 cannot be read as text").arg(QString::fromLatin1(f.name)));
    case 'D': {
        const QDate d = fieldcodec::date(f, rec);
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    case 'N':
    case 'F': {
        QByteArray t = fieldcodec::text(f, rec).trimmed();
        return QString::fromLatin1(t);
    }
    default: return text::fromCp1252(fieldcodec::text(f, rec));
    }
}

double DbfTable::asFloat(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return 0;
    switch (f.type) {
    case 'N':
    case 'F':
    case 'C': return fieldcodec::number(f, rec).value_or(0.0);
    case 'D': {
        const QDate d = fieldcodec::date(f, rec);
        return d.isValid() ? double(d.toJulianDay()) : 0.0;
    }
    case 'I': {
        // Four bytes wide as every program writes them; a narrower column reads as 0.
        const QByteArrayView v = fieldcodec::raw(f, rec);
        return v.size() < 4 ? 0.0 : double(qFromLittleEndian<qint32>(v.data()));
    }
    default:
        fail(QStringLiteral("the column %1 cannot be read as a number").arg(QString::fromLatin1(f.name)));
    }
}

int64_t DbfTable::asInteger(int index) const {
    return int64_t(std::llround(asFloat(index)));
}

QDate DbfTable::asDate(int index) const {
    const FieldDef &f = field(index);
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return QDate();
    if (f.type == 'D' || f.type == 'C')
        return fieldcodec::date(f, rec);
    fail(QStringLiteral("the column %1 cannot be read as a date").arg(QString::fromLatin1(f.name)));
}

bool DbfTable::isEmpty(int index) const {
    const FieldDef &f = field(index);
    if (f.isMemoLike() && (m_state == State::Edit || m_state == State::Insert)) {
        auto it = m_pendingMemos.constFind(index);
        if (it != m_pendingMemos.constEnd())
            return it->isEmpty();
    }
    const QByteArray &rec = currentBuffer(m_state, m_editingStart, m_rangeStartRow, m_rangeEndRow, m_record);
    if (rec.isEmpty())
        return true;
    return fieldcodec::isEmpty(f, rec);
}

QByteArray DbfTable::asBytes(int index) const {
    const FieldDef &f = field(index);
    if (!f.isMemoLike())
        return fieldcodec::raw(f, m_record).toByteArray();
    if (m_state == State::Edit || m_state == State::Insert) {
        auto it = m_pendingMemos.constFind(index);
        if (it != m_pendingMemos.constEnd())
            return *it;
    }
    if (m_record.isEmpty() || m_state == State::SetKey)
        return QByteArray();
    QByteArray v = readMemo(f, m_record);
    if (f.type == 'M') {
        // Text memos end at the first end-of-file mark some programs leave in the block.
        const qsizetype eof = v.indexOf('\x1A');
        if (eof >= 0)
            v.truncate(eof);
    }
    return v;
}

QStringList DbfTable::memoLines(int index) const {
    QString text = asString(index);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void DbfTable::setString(int index, const QString &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    switch (f.type) {
    case 'M':
        if (!m_memo.isOpen() && !value.isEmpty())
            fail(QStringLiteral("the table has no memo file for column %1").arg(QString::fromLatin1(f.name)));
        m_pendingMemos.insert(index, text::toCp1252(value));
        return;
    case 'B':
    case 'G': setBytes(index, value.toLatin1()); return;
    case 'N':
    case 'F': {
        const QStringView t = QStringView(value).trimmed();
        if (t.isEmpty()) {
            fieldcodec::clear(f, rec);
            return;
        }
        if (const std::optional<double> plain = plainNumber(t)) {
            fieldcodec::setNumber(f, rec, *plain);
            return;
        }
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number for column %2")
                     .arg(value, QString::fromLatin1(f.name)));
        fieldcodec::setNumber(f, rec, v);
        return;
    }
    case 'D': {
        const QString t = value.trimmed();
        if (const QDate plain = plainDate(t); plain.isValid()) {
            fieldcodec::setDate(f, rec, plain);
            return;
        }
        QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!t.isEmpty() && !d.isValid())
            fail(
                QStringLiteral("\"%1\" is not a date for column %2").arg(value, QString::fromLatin1(f.name)));
        fieldcodec::setDate(f, rec, d);
        return;
    }
    case 'L': {
        const QString t = value.trimmed().toUpper();
        if (t.isEmpty())
            fieldcodec::clear(f, rec);
        else
            fieldcodec::setLogical(f, rec, t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y')));
        return;
    }
    default: {
        // Encoded straight into the record, cut or padded to the column's width.
        char *dst = rec.data() + 1 + f.offset;
        const qsizetype n = std::min<qsizetype>(value.size(), f.length);
        text::toCp1252(QStringView(value).first(n), dst);
        std::memset(dst + n, ' ', size_t(f.length - n));
    }
    }
}

void DbfTable::setFloat(int index, double value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.type == 'N' || f.type == 'F')
        fieldcodec::setNumber(f, rec, value);
    else if (f.type == 'C')
        fieldcodec::setText(f, rec, fieldcodec::formatNumber(value, 4).toLatin1());
    else
        fail(QStringLiteral("the column %1 cannot take a number").arg(QString::fromLatin1(f.name)));
}

void DbfTable::setInteger(int index, int64_t value) {
    setFloat(index, double(value));
}

void DbfTable::setDate(int index, const QDate &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.type != 'D' && f.type != 'C')
        fail(QStringLiteral("the column %1 cannot take a date").arg(QString::fromLatin1(f.name)));
    fieldcodec::setDate(f, rec, value);
}

void DbfTable::setBytes(int index, const QByteArray &value) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (m_state == State::SetKey || !f.isMemoLike()) {
        fieldcodec::setText(f, rec, value);
        return;
    }
    if (!m_memo.isOpen())
        fail(QStringLiteral("the table has no memo file for column %1").arg(QString::fromLatin1(f.name)));
    m_pendingMemos.insert(index, value);
}

void DbfTable::clearField(int index) {
    QByteArray &rec = editBuffer(index);
    const FieldDef &f = m_header.fields[index];
    if (f.isMemoLike() && m_state != State::SetKey)
        m_pendingMemos.insert(index, QByteArray());
    else
        fieldcodec::clear(f, rec);
}

void DbfTable::copyField(int index, const DbfTable &source, int sourceIndex) {
    const FieldDef &to = field(index);
    const FieldDef &from = source.field(sourceIndex);
    if (source.isEmpty(sourceIndex)) {
        clearField(index);
        return;
    }
    if (to.isMemoLike() && from.isMemoLike()) {
        setBytes(index, source.asBytes(sourceIndex));
    } else if (to.type == from.type && to.length == from.length && to.decimals == from.decimals) {
        fieldcodec::setText(to, editBuffer(index), fieldcodec::raw(from, source.m_record));
    } else if (to.type == 'D') {
        setDate(index, source.asDate(sourceIndex));
    } else if (to.type == 'N' || to.type == 'F') {
        setFloat(index, source.asFloat(sourceIndex));
    } else {
        setString(index, source.asString(sourceIndex));
    }
}

// ---------------------------------------------------------------- whole table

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

void DbfTable::emptyTable() {
    requireExclusive("emptying a table");
    requireBrowse("empty the table");
    m_dbf.write(DbfHeader::kOffsetIncomplete, "\x01", 1);
    m_dbf.truncate(m_header.headerLength);
    m_dbf.write(m_header.headerLength, "\x1A", 1);
    if (m_memo.isOpen())
        m_memo.clear();
    m_header.recordCount = 0;
    for (int i = 0; i < m_exprs.size(); ++i)
        m_mdx.rebuildTag(i, KeyBlock(m_mdx.tags()[i].keyLength));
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
                const char *p = chunk.constData() + i * recLen;
                if (*p == '*')
                    continue;
                char *dst = chunk.data() + kept * recLen;
                if (memoOut && !memoFields.empty()) {
                    std::memcpy(rec.data(), p, size_t(recLen));
                    for (int fi : memoFields) {
                        const FieldDef &f = m_header.fields[fi];
                        uint32_t block = 0;
                        try {
                            block = memoOut->copy(fieldcodec::memoBlock(f, rec));
                        } catch (const EngineError &) {
                            // A value that cannot be read (check() reports it) has nothing to
                            // carry over: the row keeps no memo there.
                        }
                        fieldcodec::setMemoBlock(f, rec, block);
                    }
                    std::memcpy(dst, rec.constData(), size_t(recLen));
                } else if (dst != p) {
                    std::memmove(dst, p, size_t(recLen));
                }
                ++kept;
            }
            if (kept > 0)
                out.write(h.headerLength + int64_t(written) * recLen, chunk.constData(), kept * recLen);
            written += uint32_t(kept);
        }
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

    try {
        // The memo file first: until the table file follows, the marker finishes the swap at
        // the next open.
        if (memos)
            DbFile::replaceFile(newMemoPath, memoFile);
        DbFile::replaceFile(newDbfPath, dbfPath);
        DbFile::syncFolder(folder);
        out.setPath(dbfPath);
        m_dbf = std::move(out); // the new table file, locked since it was made; the old one goes
        if (memos)
            m_memo.open(memoFile, memoKind, true);
        DbFile::removeFile(markerPath);
        readHeader();
        rebuildAllTags();
    } catch (...) {
        // The new files are whole and the next open finishes what is left (and builds the index
        // again); this object must not go on with files that are half swapped.
        close();
        throw;
    }
    m_rangeApplied = false;
    first();
}

void DbfTable::regenerateIndexes() {
    requireExclusive("regenerating the indexes");
    requireBrowse("regenerate the indexes");
    rebuildAllTags();
    first();
}

QStringList DbfTable::check() {
    requireOpen();
    QStringList problems;
    UpdateGuard guard(*this, false);
    const uint32_t count = diskRecordCount();
    const int64_t expected = m_header.headerLength + int64_t(count) * m_header.recordLength;
    if (m_dbf.size() < expected)
        problems << QStringLiteral("the table file is shorter than its %1 records").arg(count);
    if (m_header.incomplete)
        problems << QStringLiteral("a change to the table was not finished");
    QByteArray rec;
    for (uint32_t r = 1; r <= count; ++r) {
        readRecord(r, rec);
        if (rec[0] != ' ' && rec[0] != '*')
            problems << QStringLiteral("record %1 has an invalid deletion flag").arg(r);
        if (rec[0] == '*')
            continue;
        for (int i = 0; i < m_header.fields.size(); ++i) {
            const FieldDef &f = m_header.fields[i];
            if (!f.isMemoLike())
                continue;
            try {
                readMemo(f, rec);
            } catch (const DbError &e) {
                problems << QStringLiteral("record %1, column %2: %3")
                                .arg(r)
                                .arg(QString::fromLatin1(f.name), e.message());
            }
        }
    }
    for (int t = 0; t < m_exprs.size(); ++t) {
        const QString tag = tagNameOf(m_mdx.tags()[t]);
        for (const QString &p : m_mdx.check(t))
            problems << QStringLiteral("tag %1: %2").arg(tag, p);
        std::vector<std::pair<QByteArray, uint32_t>> expect, have;
        try {
            const KeyBlock want = collectKeys(m_exprs[t]);
            expect.reserve(want.size());
            for (size_t i = 0; i < want.size(); ++i)
                expect.emplace_back(QByteArray(want.key(i), want.keyLength()), want.recno(i));
        } catch (const DbError &e) {
            problems << QStringLiteral("tag %1: %2").arg(tag, e.message());
            continue;
        }
        MdxFile::Cursor c(&m_mdx, t);
        for (bool ok = c.first(); ok; ok = c.next())
            have.emplace_back(c.key(), c.recno());
        std::sort(expect.begin(), expect.end());
        std::sort(have.begin(), have.end());
        if (expect != have)
            problems << QStringLiteral("tag %1: holds %2 keys where the table gives %3, or other keys")
                            .arg(tag)
                            .arg(have.size())
                            .arg(expect.size());
    }
    return problems;
}

// ---------------------------------------------------------------- files

namespace engine {

QString stem(const QString &fileName) {
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

namespace {

QStringList companionNames(const QString &fileName) {
    const QString s = stem(fileName);
    const bool upper = fileName.endsWith(QLatin1String(".DBF"));
    if (upper)
        return {fileName, s + QLatin1String(".DBT"), s + QLatin1String(".MDX")};
    return {fileName, s + QLatin1String(".dbt"), s + QLatin1String(".mdx")};
}

// Holds the table's open-mode lock exclusively, proving nobody has it open.
DbFile lockFree(const QString &path) {
    DbFile f;
    f.open(path, true);
    if (!f.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive))
        throw DbLockError(
            QStringLiteral("%1: the table is in use by another user").arg(QDir::toNativeSeparators(path)));
    return f;
}

} // namespace

bool isInUse(const QString &folder, const QString &fileName) {
    const QString path = resolvePathNoCase(folder, fileName);
    if (!QFileInfo::exists(path))
        return false;
    try {
        DbFile f;
        f.open(path, true, false, /*readOnlyFallback=*/true);
        return !f.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive);
    } catch (const DbError &) {
        return false;
    }
}

namespace {

void copyFile(const QString &from, const QString &to) {
    DbFile in;
    in.open(from, false);
    const QString tmp = to + QStringLiteral(".cp$");
    {
        DbFile out;
        out.open(tmp, true, true);
        const int64_t size = in.size();
        QByteArray buf;
        for (int64_t off = 0; off < size; off += kScanChunk) {
            const int64_t n = std::min<int64_t>(kScanChunk, size - off);
            buf.resize(qsizetype(n));
            in.readExact(off, buf.data(), n);
            out.write(off, buf);
        }
        out.sync();
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(tmp);
        throw DbError(QStringLiteral("%1: cannot write the copy").arg(QDir::toNativeSeparators(to)));
    }
}

} // namespace

void createTable(const QString &folder, const QString &fileName, const FieldList &fields, bool withIndex) {
    DbfHeader h = DbfHeader::forNewTable(fields, withIndex);
    const QStringList names = companionNames(fileName);
    const QString dbfPath = resolvePathNoCase(folder, fileName);
    DbFile guard;
    if (QFileInfo::exists(dbfPath)) {
        settlePack(dbfPath);
        guard = lockFree(dbfPath);
    }
    for (const QString &n : names)
        QFile::remove(resolvePathNoCase(folder, n));
    const QString path = QDir(folder).filePath(fileName);
    {
        DbFile f;
        f.open(path, true, true);
        QByteArray bytes = h.serialize();
        bytes.append(char(0x1A));
        f.write(0, bytes);
    }
    if (h.hasMemoFile())
        MemoFile::create(QDir(folder).filePath(names[1]), stem(fileName).toLatin1());
    if (withIndex)
        MdxFile::create(QDir(folder).filePath(names[2]), fileName.toLatin1());
}

void copyTable(const QString &sourcePath, const QString &destinationPath) {
    const QFileInfo src(sourcePath), dst(destinationPath);
    const QString srcFolder = src.absolutePath(), dstFolder = dst.absolutePath();
    const QString srcFile = resolvePathNoCase(srcFolder, src.fileName());
    if (!QFileInfo::exists(srcFile))
        throw DbError(
            QStringLiteral("%1: the table file does not exist").arg(QDir::toNativeSeparators(sourcePath)));
    settlePack(srcFile);
    const QStringList from = companionNames(QFileInfo(srcFile).fileName());
    const QStringList to = companionNames(dst.fileName());
    DbFile dstGuard;
    const QString dstFile = resolvePathNoCase(dstFolder, dst.fileName());
    if (QFileInfo::exists(dstFile)) {
        settlePack(dstFile);
        dstGuard = lockFree(dstFile);
    }
    // Copy while no writer is half-way through a change.
    DbFile source;
    source.open(srcFile, false);
    source.lockWait(locks::kUpdate, 1, DbFile::LockKind::Shared);
    for (int i = 0; i < from.size(); ++i) {
        const QString f = resolvePathNoCase(srcFolder, from[i]);
        const QString t = resolvePathNoCase(dstFolder, to[i]);
        if (QFileInfo::exists(f))
            copyFile(f, QFileInfo::exists(t) ? t : QDir(dstFolder).filePath(to[i]));
        else if (i > 0)
            QFile::remove(t); // a stale companion of the old destination
    }
    const QString mdx = resolvePathNoCase(dstFolder, to[2]);
    if (QFileInfo::exists(mdx)) {
        // The production index names its table; the copy's names the copy.
        MdxFile m;
        m.open(mdx, true);
        m.setDataFileName(dst.fileName().toLatin1());
    }
}

void renameTable(const QString &folder, const QString &oldName, const QString &newName) {
    const QString oldPath = resolvePathNoCase(folder, oldName);
    if (!QFileInfo::exists(oldPath))
        throw DbError(QStringLiteral("%1: the table file does not exist")
                          .arg(QDir::toNativeSeparators(QDir(folder).filePath(oldName))));
    if (fileExistsNoCase(folder, newName))
        throw DbError(QStringLiteral("%1: a table of that name exists already")
                          .arg(QDir::toNativeSeparators(QDir(folder).filePath(newName))));
    settlePack(oldPath);
    DbFile guard = lockFree(oldPath);
    const QStringList from = companionNames(QFileInfo(oldPath).fileName());
    const QStringList to = companionNames(newName);
    // The companions move first and the table file last; when one of them cannot move, those
    // already moved go back, so a failed rename leaves the table whole under its old name.
    QList<QPair<QString, QString>> moved;
    for (int i = from.size() - 1; i >= 0; --i) {
        const QString f = resolvePathNoCase(folder, from[i]);
        if (!QFileInfo::exists(f))
            continue;
        const QString t = QDir(folder).filePath(to[i]);
        if (::rename(QFile::encodeName(f).constData(), QFile::encodeName(t).constData()) != 0) {
            for (qsizetype k = moved.size() - 1; k >= 0; --k)
                (void)::rename(QFile::encodeName(moved[k].second).constData(),
                               QFile::encodeName(moved[k].first).constData());
            throw DbError(QStringLiteral("%1: cannot rename to %2").arg(QDir::toNativeSeparators(f), to[i]));
        }
        moved.append({f, t});
    }
    if (QFileInfo::exists(QDir(folder).filePath(to[2]))) {
        // The production index names its table; keep that name right.
        MdxFile m;
        m.open(QDir(folder).filePath(to[2]), true);
        m.setDataFileName(newName.toLatin1());
    }
}

void deleteTable(const QString &folder, const QString &fileName) {
    const QString path = resolvePathNoCase(folder, fileName);
    DbFile guard;
    if (QFileInfo::exists(path)) {
        settlePack(path);
        guard = lockFree(path);
    }
    const QStringList names = companionNames(QFileInfo(path).fileName());
    for (int i = names.size() - 1; i >= 0; --i) {
        const QString p = resolvePathNoCase(folder, names[i]);
        if (QFileInfo::exists(p) && !QFile::remove(p))
            throw DbError(QStringLiteral("%1: cannot delete the file").arg(QDir::toNativeSeparators(p)));
    }
}

} // namespace engine

} // namespace gb::dbase
