#pragma once

#include "platform/dbase/dbfile.h"

#include <QByteArray>
#include <cstdint>
#include <utility>
#include <vector>

namespace gb::dbase {

// The memo file (.dbt) of a table: dBASE III (512-byte blocks, text ended by 0x1A 0x1A) and
// dBASE IV (block size in the header, each value a block run headed FF FF 08 00 + length).
// Block 0 is the header; a value is addressed by its first block number, 0 meaning none.
class MemoFile {
public:
    enum class Kind { DBase3, DBase4 };
    static constexpr int kDefaultBlockSize = 512;

    // Writes a new empty dBASE IV memo file for the table dbfName.
    static void create(const QString &path, const QByteArray &dbfName, int blockSize = kDefaultBlockSize);

    void open(const QString &path, Kind kind, bool writable);
    void close() noexcept;
    bool isOpen() const { return m_file.isOpen(); }
    Kind kind() const { return m_kind; }
    int blockSize() const { return m_blockSize; }
    const QString &path() const { return m_file.path(); }

    // The value stored at block; EngineError naming the file and block when it cannot be read
    // (a block past the end, a length running past the end, a broken block header).
    QByteArray read(uint32_t block) const;
    // While nobody writes to the file (a table's read run), read() takes its size as it was
    // when the hold began instead of asking the system each time, and values that follow one
    // another through the file are read a stretch at a time.
    void holdSize(bool hold);
    // While one writer has the file to itself (a table's run of edits under its update lock),
    // write() keeps the file's size and the header's first free block itself instead of asking
    // the file for them at every value.
    // While held, values written at the end of the file are gathered into one write, and the
    // header's first free block is written when the hold ends or writeHeld() is called; ending
    // the hold writes them and may throw a DbError.
    void holdForWriting(bool hold);
    // Writes what the hold has kept back: the values, then the header that points past them.
    // Before a row that points at a new value is written where others can see it.
    void writeHeld();
    // As much of the value at block as can be read (salvaging a damaged file): the whole value,
    // or for a dBASE IV value whose length runs past the end of the file the bytes up to there.
    // problem says why the value is not whole, and is empty when it is.
    QByteArray readWhatIsThere(uint32_t block, QString &problem) const;
    // Stores a value and returns its first block (0 for an empty value). When oldBlock holds a
    // value whose blocks are large enough, the value is written in place there; otherwise it
    // goes to new blocks at the end and the old blocks are given back (dBASE IV free list).
    // New blocks come from the first free run large enough before the file grows. An oldBlock
    // that does not hold a readable value is left alone rather than failing the write.
    // dBASE III files only ever append, and oldBlock is left as it is.
    uint32_t write(const QByteArray &value, uint32_t oldBlock = 0);
    // The blocks the dBASE IV value at block takes (as freeing it would give back); EngineError
    // when no readable value starts there.
    uint32_t valueBlocks(uint32_t block) const;
    // The runs of free blocks as a writer finds them, (first block, blocks) in block order.
    std::vector<std::pair<uint32_t, uint32_t>> freeRuns() const;
    // Gives back the blocks of a value that is no longer used (dBASE IV; nothing for dBASE III).
    // EngineError when block does not start a value, e.g. it was already given back.
    void release(uint32_t block);
    // The whole file holds no value any more: header only.
    void clear();
    // The written values are on disk when it returns.
    void sync() {
        writeHeld();
        m_file.sync();
    }

    // A new memo file of the same kind and block size as source, filled front to back with the
    // values of source that are still used (packing a table). Writes go out in large pieces;
    // nothing of it is trusted until finish() returned.
    class Compactor {
    public:
        Compactor(const MemoFile &source, const QString &path);
        Compactor(const Compactor &) = delete;
        Compactor &operator=(const Compactor &) = delete;
        // Copies the value at block of the source; returns its block in the new file (0 for none).
        // EngineError when the source value cannot be read.
        uint32_t copy(uint32_t sourceBlock);
        // Adds a value that was read otherwise; returns its block in the new file.
        uint32_t add(QByteArrayView value);
        // Writes what is left and the header, and flushes the file to disk.
        void finish();
        const QString &path() const { return m_file.path(); }

    private:
        void flush();
        const MemoFile &m_source;
        int64_t m_sourceSize = 0;
        DbFile m_file;
        QByteArray m_header;
        QByteArray m_pending;    // whole blocks not yet written
        int64_t m_pendingAt = 0; // file offset of m_pending
        uint32_t m_next = 1;     // first block after the values copied so far
        QByteArray m_value;      // scratch for one value
        QByteArray m_window;     // bytes of the source from m_windowAt on
        int64_t m_windowAt = 0;
    };

private:
    // A run of free blocks in a dBASE IV file: its first block holds the block of the next run
    // (or the end of the file for the last one) and the run's length in blocks.
    struct FreeRun {
        uint32_t block = 0;
        uint32_t count = 0;
        uint32_t next = 0;
    };

    [[noreturn]] void damaged(uint32_t block, const QString &what) const;
    int64_t offsetOf(uint32_t block) const { return int64_t(block) * m_blockSize; }
    uint32_t blocksIn(int64_t fileSize) const;
    uint32_t blocksInFile() const { return blocksIn(m_file.size()); }
    uint32_t blocksFor(int64_t bytes) const;
    uint32_t blocksForValue(int64_t valueSize) const;
    uint32_t headerNext() const;
    void setLink(uint32_t linkBlock, uint32_t target);
    QByteArray readAt(uint32_t block, int64_t fileSize) const;
    QByteArray readDBase3(uint32_t block) const;
    uint32_t dBase4Length(uint32_t block, int64_t fileSize) const;
    void checkInFile(uint32_t block, int64_t fileSize) const;
    uint32_t checkedLength(uint32_t block, const char *head, int64_t got, int64_t fileSize) const;
    void encodeValue(QByteArrayView value, uint32_t count, char *out) const;
    void writeValueAt(uint32_t block, QByteArrayView value, uint32_t count);
    uint32_t appendValue(QByteArrayView value, uint32_t count, uint32_t start, uint32_t linkBlock);
    bool readRun(uint32_t link, uint32_t end, FreeRun &run) const;
    bool firstRun(uint32_t end, FreeRun &run) const;
    bool nextRun(FreeRun &run, uint32_t end, FreeRun &following) const;
    bool startsAValue(uint32_t from, uint32_t count) const;
    uint32_t storeDBase4(QByteArrayView value, uint32_t count, int64_t fileSize);
    void freeBlocks(uint32_t block, uint32_t count, uint32_t end);

    DbFile m_file;
    int64_t m_heldSize = -1; // holdSize()
    // holdForWriting(): the file's size (-1 while not held) and the header's first free block.
    int64_t m_writeSize = -1;
    uint32_t m_writeNext = 0;
    bool m_linkPending = false; // m_writeNext not yet in the header
    int64_t sizeForWriting() const { return m_writeSize >= 0 ? m_writeSize : m_file.size(); }
    // Read ahead while the size is held: bytes of the file from m_aheadAt on, and where the
    // value read last began.
    mutable QByteArray m_ahead;
    mutable int64_t m_aheadAt = 0;
    mutable int64_t m_lastAt = 0;
    bool readAhead(uint32_t block, QByteArray &out) const;
    Kind m_kind = Kind::DBase4;
    int m_blockSize = kDefaultBlockSize;
    std::vector<char> m_scratch; // one encoded value, written in one piece
};

} // namespace gb::dbase
