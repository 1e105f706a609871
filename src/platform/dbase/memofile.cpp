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

QByteArray le32(uint32_t v) {
    QByteArray out(4, Qt::Uninitialized);
    putLe32(out.data(), v);
    return out;
}

QByteArray le32Pair(uint32_t a, uint32_t b) {
    return le32(a) + le32(b);
}

bool validBlockSize(int size) {
    return size >= kMinBlockSize && size <= kMaxBlockSize && size % kMinBlockSize == 0;
}

[[noreturn]] void fileError(const QString &path, const QString &what) {
    throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what));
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

void MemoFile::close() {
    m_file.close();
    m_blockSize = kDefaultBlockSize;
}

void MemoFile::damaged(uint32_t block, const QString &what) const {
    throw EngineError(QStringLiteral("%1: memo block %2: %3")
                          .arg(QDir::toNativeSeparators(m_file.path()))
                          .arg(block)
                          .arg(what));
}

uint32_t MemoFile::blocksInFile() const {
    const int64_t blocks = (m_file.size() + m_blockSize - 1) / m_blockSize;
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
    char buf[4];
    m_file.readExact(0, buf, 4);
    return getLe32(buf);
}

// Points the header (linkBlock 0) or the free run at linkBlock to target.
void MemoFile::setLink(uint32_t linkBlock, uint32_t target) {
    m_file.write(offsetOf(linkBlock), le32(target));
}

QByteArray MemoFile::read(uint32_t block) const {
    if (block == 0)
        return {};
    const uint32_t end = blocksInFile();
    if (block >= end)
        damaged(block, QStringLiteral("past the end of the file (%1 blocks)").arg(end));
    if (m_kind == Kind::DBase3)
        return readDBase3(block);
    const uint32_t length = dBase4Length(block);
    return m_file.readExact(offsetOf(block) + kValueHeaderSize, int64_t(length) - kValueHeaderSize);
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
uint32_t MemoFile::dBase4Length(uint32_t block) const {
    const uint32_t end = blocksInFile();
    if (block == 0 || block >= end)
        damaged(block, QStringLiteral("past the end of the file (%1 blocks)").arg(end));
    char header[kValueHeaderSize];
    if (m_file.readSome(offsetOf(block), header, kValueHeaderSize) < kValueHeaderSize)
        damaged(block, QStringLiteral("the value header runs past the end of the file"));
    if (getLe32(header) != kValueSignature)
        damaged(block, QStringLiteral("no value starts here (no FF FF 08 00 block header)"));
    const uint32_t length = getLe32(header + 4);
    if (length < kValueHeaderSize)
        damaged(block, QStringLiteral("invalid value length %1").arg(length));
    const int64_t size = m_file.size();
    if (offsetOf(block) + int64_t(length) > size)
        damaged(block, QStringLiteral("the value length %1 runs past the end of the file (%2 bytes)")
                           .arg(length)
                           .arg(size));
    return length;
}

// Writes value with its block header and end marker at block, filling count blocks.
void MemoFile::writeValueAt(uint32_t block, const QByteArray &value, uint32_t count) {
    int64_t pos = offsetOf(block);
    QByteArray tail;
    if (m_kind == Kind::DBase3) {
        tail = QByteArray(2, kDBase3End);
    } else {
        m_file.write(pos, le32Pair(kValueSignature, uint32_t(value.size() + kValueHeaderSize)));
        pos += kValueHeaderSize;
        tail = QByteArray(1, kDBase4End);
    }
    m_file.write(pos, value);
    pos += value.size();
    const int64_t stop = offsetOf(block) + int64_t(count) * m_blockSize;
    tail.append(qsizetype(stop - pos - tail.size()), '\0');
    m_file.write(pos, tail);
}

// Writes value at start, the end of the file, and then points linkBlock at the new end.
uint32_t MemoFile::appendValue(const QByteArray &value, uint32_t count, uint32_t start, uint32_t linkBlock) {
    if (uint64_t(start) + count > std::numeric_limits<uint32_t>::max())
        fileError(m_file.path(), QStringLiteral("the memo file is full"));
    writeValueAt(start, value, count);
    setLink(linkBlock, start + count);
    return start;
}

uint32_t MemoFile::write(const QByteArray &value, uint32_t oldBlock) {
    if (int64_t(value.size()) > int64_t(std::numeric_limits<uint32_t>::max()) - kValueHeaderSize - 2)
        fileError(m_file.path(), QStringLiteral("a memo value of %1 bytes is too large").arg(value.size()));
    if (m_kind == Kind::DBase3) {
        if (value.isEmpty())
            return 0;
        // Always at the end, as dBASE III does.
        return appendValue(value, blocksForValue(value.size()), blocksInFile(), 0);
    }

    uint32_t oldCount = 0;
    if (oldBlock != 0) {
        try {
            oldCount = blocksFor(dBase4Length(oldBlock));
        } catch (const EngineError &) {
            // Nothing readable there: leave those blocks alone rather than lose the new value.
            oldBlock = 0;
        }
    }
    if (value.isEmpty()) {
        if (oldBlock != 0)
            freeBlocks(oldBlock, oldCount);
        return 0;
    }
    const uint32_t count = blocksForValue(value.size());
    if (oldBlock != 0 && count <= oldCount) {
        writeValueAt(oldBlock, value, count);
        if (count < oldCount)
            freeBlocks(oldBlock + count, oldCount - count);
        return oldBlock;
    }
    const uint32_t block = storeDBase4(value, count);
    if (oldBlock != 0)
        freeBlocks(oldBlock, oldCount);
    return block;
}

// The free runs of a dBASE IV file in block order. The walk stops at the first link that does
// not lead to a sound run (a value starts there, or the run overlaps or overruns the file):
// such a link is treated as the end of the list and is overwritten the next time it changes, so
// a damaged or stale list can only leave blocks unused, never hand out blocks in use.
std::vector<MemoFile::FreeRun> MemoFile::freeRuns() const {
    std::vector<FreeRun> runs;
    const uint32_t end = blocksInFile();
    uint32_t link = headerNext();
    while (link >= 1 && link < end) {
        char fields[8];
        if (m_file.readSome(offsetOf(link), fields, 8) < 8)
            break;
        const uint32_t next = getLe32(fields);
        const uint32_t count = getLe32(fields + 4);
        if (next == kValueSignature || count == 0 || count > end - link ||
            uint64_t(next) < uint64_t(link) + count)
            break;
        runs.push_back({link, count, next});
        link = next; // strictly increasing, so the walk ends
    }
    if (!runs.empty())
        runs.back().next = end;
    return runs;
}

// Puts value in the first free run large enough, or at the end of the file. The value is
// written before any link changes, so a write cut short leaves at worst some blocks unused.
uint32_t MemoFile::storeDBase4(const QByteArray &value, uint32_t count) {
    const std::vector<FreeRun> runs = freeRuns();
    for (size_t i = 0; i < runs.size(); ++i) {
        const FreeRun &run = runs[i];
        if (run.count < count)
            continue;
        uint32_t target = run.next;
        if (run.count > count) {
            target = run.block + count;
            m_file.write(offsetOf(target), le32Pair(run.next, run.count - count));
        }
        writeValueAt(run.block, value, count);
        setLink(i == 0 ? 0 : runs[i - 1].block, target);
        return run.block;
    }
    return appendValue(value, count, blocksInFile(), runs.empty() ? 0 : runs.back().block);
}

// Adds count blocks from block to the free list, joined with the runs right before and after.
void MemoFile::freeBlocks(uint32_t block, uint32_t count) {
    const uint32_t end = blocksInFile();
    if (block == 0 || count == 0 || block >= end || count > end - block)
        damaged(block, QStringLiteral("cannot give back %1 blocks").arg(count));
    const std::vector<FreeRun> runs = freeRuns();
    size_t i = 0;
    while (i < runs.size() && runs[i].block < block)
        ++i;
    const FreeRun *before = i > 0 ? &runs[i - 1] : nullptr;
    const FreeRun *after = i < runs.size() ? &runs[i] : nullptr;
    if ((before && before->block + before->count > block) || (after && block + count > after->block))
        damaged(block, QStringLiteral("the blocks are already free"));

    uint32_t next = after ? after->block : end;
    uint32_t total = count;
    if (after && block + count == after->block) {
        total += after->count;
        next = after->next;
    }
    if (before && before->block + before->count == block) {
        m_file.write(offsetOf(before->block), le32Pair(next, before->count + total));
        return;
    }
    m_file.write(offsetOf(block), le32Pair(next, total));
    setLink(before ? before->block : 0, block);
}

void MemoFile::release(uint32_t block) {
    if (m_kind == Kind::DBase3 || block == 0)
        return;
    freeBlocks(block, blocksFor(dBase4Length(block)));
}

void MemoFile::clear() {
    m_file.truncate(m_blockSize);
    setLink(0, 1);
}

} // namespace gb::dbase
