#include "platform/dbase/memofile.h"

#include "platform/dbase/dberror.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <limits>

// Layout of the memo files we read and write.
//
// Block 0 is the header. Bytes 0-3 hold a block number (little-endian):
//  - dBASE III: the next block to append at. Values are only ever appended.
//  - dBASE IV: the first run of free blocks. Each free run starts with the block of the next
//    run (4 bytes) and its own length in blocks (4 bytes); the runs are kept in block order and
//    the last one points at the end of the file. With no free run the header points at the end
//    of the file, which is all that append-only writers ever put there.
// dBASE IV keeps the table's name (8 bytes, no extension) at 8-15 and the block size at 20-21.
//
// A dBASE III value is its text followed by 0x1A 0x1A; readers stop at the first 0x1A.
// A dBASE IV value is FF FF 08 00, a 4-byte length counting those 8 bytes, then the data, which
// may hold any bytes. We follow the data with one 0x1F and zero bytes up to the end of the block:
// dBASE itself leaves 0x1F there, and readers that ignore the length (dbfread) cut the value at the
// first 0x1F. The value is given as many blocks as its length needs, plus one when the data would
// end exactly on a block end, so that the 0x1F always follows it. Everything that frees or reuses
// blocks counts only the blocks the length needs, as dBASE does; the odd extra block is left unused
// until the file is packed.
//
// New blocks always go at the end of the file as its size gives it (rounded up to whole blocks):
// every value we write fills its last block, and a larger number in the header is not trusted.

namespace gb::dbase {

namespace {

constexpr int kDBase3BlockSize = 512;
constexpr int kMinBlockSize = 512;
constexpr int kMaxBlockSize = 32768;
constexpr int kValueHeaderSize = 8;
constexpr uint32_t kValueSignature = 0x0008FFFFu; // FF FF 08 00 read as a little-endian number
constexpr char kDBase3End = '\x1A';
constexpr char kDBase4End = '\x1F';
constexpr int kDBase3HeaderFields = 4;  // the next-block number
constexpr int kDBase4HeaderFields = 22; // through the block size
constexpr int64_t kReadChunk = 64 * 1024;

uint32_t getLe32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void putLe32(char *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

bool validBlockSize(int size) {
    return size >= kMinBlockSize && size <= kMaxBlockSize && size % kMinBlockSize == 0;
}

[[noreturn]] void fileError(const QString &path, const QString &what) {
    throw DbError(fileMessage(path, what));
}

// The table's name as the header keeps it: no folder, no extension, at most 8 bytes.
QByteArray tableNameField(const QByteArray &dbfName) {
    QByteArray name = dbfName;
    const qsizetype slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    name.truncate(8);
    name.append(8 - name.size(), '\0');
    return name;
}

} // namespace

void MemoFile::create(const QString &path, const QByteArray &dbfName, int blockSize) {
    if (!validBlockSize(blockSize))
        fileError(path, QStringLiteral("invalid memo block size %1").arg(blockSize));
    QByteArray header(blockSize, '\0');
    putLe32(header.data(), 1);
    header.replace(8, 8, tableNameField(dbfName));
    header[20] = char(blockSize & 0xFF);
    header[21] = char((blockSize >> 8) & 0xFF);
    DbFile file;
    file.open(path, true, true);
    file.write(0, header);
}

void MemoFile::open(const QString &path, Kind kind, bool writable) {
    close();
    m_file.open(path, writable);
    m_kind = kind;
    try {
        const int64_t size = m_file.size();
        if (kind == Kind::DBase3) {
            if (size < kDBase3HeaderFields)
                fileError(path,
                          QStringLiteral("the memo file is too short for its header (%1 bytes)").arg(size));
            m_blockSize = kDBase3BlockSize;
        } else {
            if (size < kDBase4HeaderFields)
                fileError(path,
                          QStringLiteral("the memo file is too short for its header (%1 bytes)").arg(size));
            const QByteArray field = m_file.readExact(20, 2);
            const int blockSize = int(uchar(field[0])) | int(uchar(field[1])) << 8;
            if (!validBlockSize(blockSize))
                fileError(path, QStringLiteral("invalid memo block size %1").arg(blockSize));
            m_blockSize = blockSize;
        }
    } catch (...) {
        m_file.close();
        throw;
    }
}

void MemoFile::close() noexcept {
    try {
        writeHeld();
    } catch (const DbError &e) {
        logFailure(QStringLiteral("closing the memo file, writing its first free block"), e);
    }
    m_linkPending = false;
    m_file.close();
    m_writeSize = -1;
    m_blockSize = kDefaultBlockSize;
    m_heldSize = -1;
    m_ahead = QByteArray();
    m_aheadAt = m_lastAt = 0;
}

void MemoFile::damaged(uint32_t block, const QString &what) const {
    throw EngineError(fileMessage(m_file.path(), QStringLiteral("memo block %1: %2").arg(block).arg(what)));
}

uint32_t MemoFile::blocksIn(int64_t fileSize) const {
    const int64_t blocks = (fileSize + m_blockSize - 1) / m_blockSize;
    if (blocks > int64_t(std::numeric_limits<uint32_t>::max()))
        damaged(0, QStringLiteral("the memo file is too large"));
    return std::max<uint32_t>(uint32_t(blocks), 1);
}

uint32_t MemoFile::blocksFor(int64_t bytes) const {
    return uint32_t((bytes + m_blockSize - 1) / m_blockSize);
}

// The blocks written for a value of valueSize bytes, end marker included.
uint32_t MemoFile::blocksForValue(int64_t valueSize) const {
    if (m_kind == Kind::DBase3)
        return blocksFor(valueSize + 2);
    return blocksFor(kValueHeaderSize + valueSize + 1);
}

uint32_t MemoFile::headerNext() const {
    if (m_writeSize >= 0)
        return m_writeNext;
    char buf[4];
    m_file.readExact(0, buf, 4);
    return getLe32(buf);
}

// Points the header (linkBlock 0) or the free run at linkBlock to target.
void MemoFile::setLink(uint32_t linkBlock, uint32_t target) {
    if (linkBlock == 0 && m_writeSize >= 0) {
        // Held: the header is written when the hold ends (or someone else must read it).
        m_writeNext = target;
        m_linkPending = true;
        return;
    }
    char buf[4];
    putLe32(buf, target);
    m_file.write(offsetOf(linkBlock), buf, 4);
    if (linkBlock == 0)
        m_writeNext = target;
}

QByteArray MemoFile::read(uint32_t block) const {
    if (block == 0)
        return {};
    QByteArray out;
    if (m_heldSize >= 0 && m_kind == Kind::DBase4 && readAhead(block, out))
        return out;
    return readAt(block, m_heldSize >= 0 ? m_heldSize : m_file.size());
}

void MemoFile::holdForWriting(bool hold) {
    if (!hold) {
        try {
            writeHeld();
            if (m_file.isOpen())
                m_file.stopGathering();
        } catch (const DbError &) {
            // The hold ends all the same; what could not be written is dropped.
            m_writeSize = -1;
            m_linkPending = false;
            try {
                m_file.stopGathering();
            } catch (const DbError &e) {
                logFailure(QStringLiteral("ending a run of memo writes"), e);
            }
            throw;
        }
    }
    m_writeSize = -1;
    if (hold && m_file.isOpen() && m_kind == Kind::DBase4) {
        m_writeNext = headerNext();
        m_writeSize = m_file.size();
        m_file.startGathering();
    }
}

void MemoFile::writeHeld() {
    if (!m_file.isOpen())
        return;
    if (m_linkPending) {
        // After the values it points past, which the file writes out first.
        char buf[4];
        putLe32(buf, m_writeNext);
        m_file.write(0, buf, 4);
        m_linkPending = false;
    }
    m_file.writeGathered();
}

void MemoFile::holdSize(bool hold) {
    m_heldSize = hold && m_file.isOpen() ? m_file.size() : -1;
    m_ahead = QByteArray();
    m_aheadAt = m_lastAt = 0;
}

// The value at block from what was read ahead, reading the next stretch when the value lies a
// little past the last one; false when it is read the ordinary way (out of order, or larger
// than a stretch).
bool MemoFile::readAhead(uint32_t block, QByteArray &out) const {
    constexpr int64_t kAheadBytes = 64 * 1024;
    checkInFile(block, m_heldSize);
    const int64_t at = offsetOf(block);
    if (at < m_aheadAt || at + kValueHeaderSize > m_aheadAt + m_ahead.size()) {
        const bool inOrder = at > m_lastAt && at - m_lastAt <= kAheadBytes;
        m_lastAt = at;
        if (!inOrder)
            return false;
        m_ahead.resize(qsizetype(std::min<int64_t>(kAheadBytes, m_heldSize - at)));
        m_ahead.resize(qsizetype(m_file.readSome(at, m_ahead.data(), m_ahead.size())));
        m_aheadAt = at;
    }
    m_lastAt = at;
    const char *head = m_ahead.constData() + (at - m_aheadAt);
    const int64_t got = m_aheadAt + m_ahead.size() - at;
    const uint32_t length = checkedLength(block, head, got, m_heldSize);
    if (int64_t(length) > got)
        return false;
    out = QByteArray(head + kValueHeaderSize, qsizetype(length) - kValueHeaderSize);
    return true;
}

// The value at block of a file of fileSize bytes. A dBASE IV value is read with its header in one
// piece when it fits in one block, as most do.
QByteArray MemoFile::readAt(uint32_t block, int64_t fileSize) const {
    checkInFile(block, fileSize);
    if (m_kind == Kind::DBase3)
        return readDBase3(block);
    const int64_t at = offsetOf(block);
    QByteArray out(qsizetype(std::min<int64_t>(m_blockSize, fileSize - at)), Qt::Uninitialized);
    const int64_t got = m_file.readSome(at, out.data(), out.size());
    const uint32_t length = checkedLength(block, out.constData(), got, fileSize);
    if (int64_t(length) <= got) {
        out.truncate(qsizetype(length));
        out.remove(0, kValueHeaderSize);
        return out;
    }
    return m_file.readExact(at + kValueHeaderSize, int64_t(length) - kValueHeaderSize);
}

void MemoFile::checkInFile(uint32_t block, int64_t fileSize) const {
    const uint32_t end = blocksIn(fileSize);
    if (block == 0 || block >= end)
        damaged(block, QStringLiteral("past the end of the file (%1 blocks)").arg(end));
}

// The length (header included) in the dBASE IV value header at the front of head, of which got
// bytes were read from block, checked against a file of fileSize bytes.
uint32_t MemoFile::checkedLength(uint32_t block, const char *head, int64_t got, int64_t fileSize) const {
    if (got < kValueHeaderSize)
        damaged(block, QStringLiteral("the value header runs past the end of the file"));
    if (getLe32(head) != kValueSignature)
        damaged(block, QStringLiteral("no value starts here (no FF FF 08 00 block header)"));
    const uint32_t length = getLe32(head + 4);
    if (length < kValueHeaderSize)
        damaged(block, QStringLiteral("invalid value length %1").arg(length));
    if (offsetOf(block) + int64_t(length) > fileSize)
        damaged(block, QStringLiteral("the value length %1 runs past the end of the file (%2 bytes)")
                           .arg(length)
                           .arg(fileSize));
    return length;
}

QByteArray MemoFile::readWhatIsThere(uint32_t block, QString &problem) const {
    problem.clear();
    if (block == 0)
        return {};
    const int64_t fileSize = m_file.size();
    try {
        return readAt(block, fileSize);
    } catch (const EngineError &e) {
        problem = e.message();
    }
    // A value whose start is sound but whose length runs past the end of the file (the file was
    // cut short): what is there is the front of the value.
    if (m_kind != Kind::DBase4 || block >= blocksIn(fileSize))
        return {};
    char header[kValueHeaderSize];
    const int64_t at = offsetOf(block);
    if (m_file.readSome(at, header, kValueHeaderSize) < kValueHeaderSize ||
        getLe32(header) != kValueSignature || getLe32(header + 4) < kValueHeaderSize)
        return {};
    if (fileSize <= at + kValueHeaderSize)
        return {};
    return m_file.readExact(at + kValueHeaderSize, fileSize - at - kValueHeaderSize);
}

// Text up to the first 0x1A, or to the end of the file when there is none.
QByteArray MemoFile::readDBase3(uint32_t block) const {
    QByteArray out;
    QByteArray chunk(qsizetype(kReadChunk), Qt::Uninitialized);
    int64_t pos = offsetOf(block);
    for (;;) {
        const int64_t got = m_file.readSome(pos, chunk.data(), kReadChunk);
        if (got <= 0)
            return out;
        const void *hit = std::memchr(chunk.constData(), kDBase3End, size_t(got));
        if (hit) {
            out.append(chunk.constData(), static_cast<const char *>(hit) - chunk.constData());
            return out;
        }
        out.append(chunk.constData(), qsizetype(got));
        pos += got;
    }
}

// The length field of the dBASE IV value at block (header included), checked against the file.
uint32_t MemoFile::dBase4Length(uint32_t block, int64_t fileSize) const {
    checkInFile(block, fileSize);
    char header[kValueHeaderSize];
    const int64_t got = m_file.readSome(offsetOf(block), header, kValueHeaderSize);
    return checkedLength(block, header, got, fileSize);
}

// The count blocks of a value as they are written: block header (dBASE IV), the data, the end
// marker, and zero bytes to the end of the last block.
void MemoFile::encodeValue(QByteArrayView value, uint32_t count, char *out) const {
    char *p = out;
    if (m_kind == Kind::DBase4) {
        putLe32(p, kValueSignature);
        putLe32(p + 4, uint32_t(value.size() + kValueHeaderSize));
        p += kValueHeaderSize;
    }
    if (!value.isEmpty())
        std::memcpy(p, value.data(), size_t(value.size()));
    p += value.size();
    if (m_kind == Kind::DBase3) {
        *p++ = kDBase3End;
        *p++ = kDBase3End;
    } else {
        *p++ = kDBase4End;
    }
    std::memset(p, 0, size_t(out + int64_t(count) * m_blockSize - p));
}

// Writes value with its block header and end marker at block, filling count blocks, in one write.
void MemoFile::writeValueAt(uint32_t block, QByteArrayView value, uint32_t count) {
    const size_t bytes = size_t(count) * size_t(m_blockSize);
    m_scratch.resize(bytes);
    encodeValue(value, count, m_scratch.data());
    m_file.write(offsetOf(block), m_scratch.data(), int64_t(bytes));
    if (m_writeSize >= 0)
        m_writeSize = std::max(m_writeSize, offsetOf(block) + int64_t(bytes));
    if (m_scratch.capacity() > size_t(kReadChunk) * 16)
        std::vector<char>().swap(m_scratch); // do not hold on to the room of a large value
}

// Writes value at start, the end of the file, and then points linkBlock at the new end.
uint32_t MemoFile::appendValue(QByteArrayView value, uint32_t count, uint32_t start, uint32_t linkBlock) {
    if (uint64_t(start) + count > std::numeric_limits<uint32_t>::max())
        fileError(m_file.path(), QStringLiteral("the memo file is full"));
    writeValueAt(start, value, count);
    setLink(linkBlock, start + count);
    return start;
}

uint32_t MemoFile::write(const QByteArray &value, uint32_t oldBlock) {
    if (int64_t(value.size()) > int64_t(std::numeric_limits<uint32_t>::max()) - kValueHeaderSize - 2)
        fileError(m_file.path(), QStringLiteral("a memo value of %1 bytes is too large").arg(value.size()));
    if (value.isEmpty() && oldBlock == 0)
        return 0;
    const int64_t size = sizeForWriting();
    if (m_kind == Kind::DBase3) {
        if (value.isEmpty())
            return 0;
        // Always at the end, as dBASE III does.
        return appendValue(value, blocksForValue(value.size()), blocksIn(size), 0);
    }

    uint32_t oldCount = 0;
    if (oldBlock != 0) {
        try {
            oldCount = blocksFor(dBase4Length(oldBlock, size));
        } catch (const EngineError &) {
            // Nothing readable there: leave those blocks alone rather than lose the new value.
            oldBlock = 0;
        }
    }
    if (value.isEmpty()) {
        if (oldBlock != 0)
            freeBlocks(oldBlock, oldCount, blocksIn(size));
        return 0;
    }
    const uint32_t count = blocksForValue(value.size());
    if (oldBlock != 0 && count <= oldCount) {
        writeValueAt(oldBlock, value, count);
        if (count < oldCount)
            freeBlocks(oldBlock + count, oldCount - count, blocksIn(size));
        return oldBlock;
    }
    const uint32_t block = storeDBase4(value, count, size);
    if (oldBlock != 0)
        freeBlocks(oldBlock, oldCount, blocksInFile()); // the file may have grown
    return block;
}

// The free run whose first block is link, in a file of end blocks. False when link does not
// lead to a sound run (the end of the file, a value starts there, or the run overlaps or overruns
// the file): such a link is treated as the end of the list and is overwritten the next time it
// changes, so a damaged or stale list can only leave blocks unused, never hand out blocks in use.
bool MemoFile::readRun(uint32_t link, uint32_t end, FreeRun &run) const {
    if (link < 1 || link >= end)
        return false;
    char fields[8];
    if (m_file.readSome(offsetOf(link), fields, 8) < 8)
        return false;
    const uint32_t next = getLe32(fields);
    const uint32_t count = getLe32(fields + 4);
    if (next == kValueSignature || count == 0 || count > end - link ||
        uint64_t(next) < uint64_t(link) + count)
        return false;
    run = {link, count, next};
    return true;
}

// The first free run of a dBASE IV file.
bool MemoFile::firstRun(uint32_t end, FreeRun &run) const {
    return readRun(headerNext(), end, run);
}

// Reads the run after run into following; when there is none, run is the last one and its next
// becomes the end of the file. The links strictly increase, so a walk ends within the file.
bool MemoFile::nextRun(FreeRun &run, uint32_t end, FreeRun &following) const {
    if (readRun(run.next, end, following))
        return true;
    run.next = end;
    return false;
}

// Whether a value starts in one of count blocks from block from. The blocks of a free run never
// hold the start of a value (a value given back has its block header overwritten, see freeBlocks):
// a run that does was damaged, and its blocks may well belong to values still in use.
bool MemoFile::startsAValue(uint32_t from, uint32_t count) const {
    for (uint32_t b = from; b < from + count; ++b) {
        char head[4];
        if (m_file.readSome(offsetOf(b), head, 4) == 4 && getLe32(head) == kValueSignature)
            return true;
    }
    return false;
}

// Puts value in the first free run large enough, or at the end of the file. The list is read only
// as far as that run. The value is written before any link changes, so a write cut short leaves
// at worst some blocks unused. A run whose blocks hold the start of a value is passed over.
uint32_t MemoFile::storeDBase4(QByteArrayView value, uint32_t count, int64_t fileSize) {
    const uint32_t end = blocksIn(fileSize);
    uint32_t linkBlock = 0; // what points at the run: the header, then the run before
    FreeRun run;
    for (bool have = firstRun(end, run); have;) {
        FreeRun following;
        const bool more = nextRun(run, end, following);
        // The blocks taken, and the one after them where the rest of the run begins.
        if (run.count >= count && startsAValue(run.block + 1, run.count > count ? count : count - 1)) {
            qCWarning(lcDbase,
                      "%s: the free memo blocks from %u hold the start of a value; they are left alone",
                      qUtf8Printable(displayPath(m_file.path())), run.block);
        } else if (run.count >= count) {
            uint32_t target = run.next;
            if (run.count > count) {
                target = run.block + count;
                char fields[8];
                putLe32(fields, run.next);
                putLe32(fields + 4, run.count - count);
                m_file.write(offsetOf(target), fields, 8);
            }
            writeValueAt(run.block, value, count);
            setLink(linkBlock, target);
            return run.block;
        }
        linkBlock = run.block;
        have = more;
        run = following;
    }
    return appendValue(value, count, end, linkBlock);
}

// Adds count blocks from block to the free list, joined with the runs right before and after.
// The list is read only as far as the run after the blocks.
void MemoFile::freeBlocks(uint32_t block, uint32_t count, uint32_t end) {
    if (block == 0 || count == 0 || block >= end || count > end - block)
        damaged(block, QStringLiteral("cannot give back %1 blocks").arg(count));
    FreeRun before, after, run;
    bool hasBefore = false, hasAfter = false;
    for (bool have = firstRun(end, run); have;) {
        FreeRun following;
        const bool more = nextRun(run, end, following);
        if (run.block >= block) {
            after = run;
            hasAfter = true;
            break;
        }
        before = run;
        hasBefore = true;
        have = more;
        run = following;
    }
    if ((hasBefore && before.block + before.count > block) || (hasAfter && block + count > after.block))
        damaged(block, QStringLiteral("the blocks are already free"));

    uint32_t next = hasAfter ? after.block : end;
    uint32_t total = count;
    if (hasAfter && block + count == after.block) {
        total += after.count;
        next = after.next;
    }
    char fields[8];
    putLe32(fields, next);
    if (hasBefore && before.block + before.count == block) {
        putLe32(fields + 4, before.count + total);
        m_file.write(offsetOf(before.block), fields, 8);
        // The value's block header goes too: inside a run it would look like a value in use.
        const char none[8] = {};
        m_file.write(offsetOf(block), none, 8);
        return;
    }
    putLe32(fields + 4, total);
    m_file.write(offsetOf(block), fields, 8);
    setLink(hasBefore ? before.block : 0, block);
}

uint32_t MemoFile::valueBlocks(uint32_t block) const {
    const int64_t size = m_file.size();
    return blocksFor(dBase4Length(block, size));
}

std::vector<std::pair<uint32_t, uint32_t>> MemoFile::freeRuns() const {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    if (m_kind != Kind::DBase4)
        return runs;
    const uint32_t end = blocksInFile();
    FreeRun run;
    for (bool have = firstRun(end, run); have;) {
        FreeRun following;
        const bool more = nextRun(run, end, following);
        runs.emplace_back(run.block, run.count);
        have = more;
        run = following;
    }
    return runs;
}

void MemoFile::release(uint32_t block) {
    if (m_kind == Kind::DBase3 || block == 0)
        return;
    const int64_t size = m_file.size();
    freeBlocks(block, blocksFor(dBase4Length(block, size)), blocksIn(size));
}

void MemoFile::clear() {
    const bool held = m_writeSize >= 0;
    m_writeSize = -1;
    m_linkPending = false;
    m_file.truncate(m_blockSize);
    setLink(0, 1);
    holdForWriting(held);
}

// ---------------------------------------------------------------- compacting

namespace {
constexpr int64_t kCompactChunk = 1 << 20; // bytes gathered before a write
} // namespace

MemoFile::Compactor::Compactor(const MemoFile &source, const QString &path)
    : m_source(source), m_sourceSize(source.m_file.size()) {
    const int bs = source.m_blockSize;
    // The header as the source has it (table name, block size, whatever other programs keep
    // there); its first link is set by finish().
    m_header = QByteArray(bs, '\0');
    (void)source.m_file.readSome(0, m_header.data(), bs);
    m_file.open(path, true, true);
    m_pending.reserve(qsizetype(kCompactChunk) + bs);
    m_pendingAt = bs;
    m_next = 1;
}

uint32_t MemoFile::Compactor::copy(uint32_t sourceBlock) {
    if (sourceBlock == 0)
        return 0;
    if (m_source.m_kind == Kind::DBase4) {
        // The values mostly lie in the file in the order they are copied: they are read from a
        // window of the source that moves on through it.
        m_source.checkInFile(sourceBlock, m_sourceSize);
        const int64_t at = m_source.offsetOf(sourceBlock);
        if (at < m_windowAt || at + kValueHeaderSize > m_windowAt + m_window.size()) {
            m_window.resize(qsizetype(std::min<int64_t>(kCompactChunk, m_sourceSize - at)));
            m_window.resize(qsizetype(m_source.m_file.readSome(at, m_window.data(), m_window.size())));
            m_windowAt = at;
        }
        const char *head = m_window.constData() + (at - m_windowAt);
        const int64_t got = m_windowAt + m_window.size() - at;
        const uint32_t length = m_source.checkedLength(sourceBlock, head, got, m_sourceSize);
        if (int64_t(length) <= got)
            return add(QByteArrayView(head + kValueHeaderSize, qsizetype(length) - kValueHeaderSize));
    }
    m_value = m_source.readAt(sourceBlock, m_sourceSize);
    const uint32_t block = add(m_value);
    if (m_value.capacity() > kCompactChunk)
        m_value = QByteArray();
    return block;
}

uint32_t MemoFile::Compactor::add(QByteArrayView value) {
    if (value.isEmpty() && m_source.m_kind == Kind::DBase3)
        return 0;
    const uint32_t count = m_source.blocksForValue(value.size());
    if (uint64_t(m_next) + count > std::numeric_limits<uint32_t>::max())
        fileError(m_file.path(), QStringLiteral("the memo file is full"));
    const qsizetype at = m_pending.size();
    m_pending.resize(at + qsizetype(count) * m_source.m_blockSize);
    m_source.encodeValue(value, count, m_pending.data() + at);
    const uint32_t block = m_next;
    m_next += count;
    if (m_pending.size() >= kCompactChunk)
        flush();
    return block;
}

void MemoFile::Compactor::flush() {
    if (m_pending.isEmpty())
        return;
    m_file.write(m_pendingAt, m_pending);
    m_pendingAt += m_pending.size();
    m_pending.resize(0); // keeps its room for the next piece
}

void MemoFile::Compactor::finish() {
    flush();
    m_pending = QByteArray();
    putLe32(m_header.data(), m_next);
    m_file.write(0, m_header);
    m_file.sync();
}

} // namespace gb::dbase
