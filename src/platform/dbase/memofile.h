#pragma once

#include "platform/dbase/dbfile.h"

#include <QByteArray>
#include <cstdint>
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
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    Kind kind() const { return m_kind; }
    int blockSize() const { return m_blockSize; }
    const QString &path() const { return m_file.path(); }

    // The value stored at block; EngineError naming the file and block when it cannot be read
    // (a block past the end, a length running past the end, a broken block header).
    QByteArray read(uint32_t block) const;
    // Stores a value and returns its first block (0 for an empty value). When oldBlock holds a
    // value whose blocks are large enough, the value is written in place there; otherwise it
    // goes to new blocks at the end and the old blocks are given back (dBASE IV free list).
    // New blocks come from the first free run large enough before the file grows. An oldBlock
    // that does not hold a readable value is left alone rather than failing the write.
    // dBASE III files only ever append, and oldBlock is left as it is.
    uint32_t write(const QByteArray &value, uint32_t oldBlock = 0);
    // Gives back the blocks of a value that is no longer used (dBASE IV; nothing for dBASE III).
    // EngineError when block does not start a value, e.g. it was already given back.
    void release(uint32_t block);
    // The whole file holds no value any more: header only.
    void clear();
    // The written values are on disk when it returns.
    void sync() { m_file.sync(); }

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
    uint32_t blocksInFile() const;
    uint32_t blocksFor(int64_t bytes) const;
    uint32_t blocksForValue(int64_t valueSize) const;
    uint32_t headerNext() const;
    void setLink(uint32_t linkBlock, uint32_t target);
    QByteArray readDBase3(uint32_t block) const;
    uint32_t dBase4Length(uint32_t block) const;
    void writeValueAt(uint32_t block, const QByteArray &value, uint32_t count);
    uint32_t appendValue(const QByteArray &value, uint32_t count, uint32_t start, uint32_t linkBlock);
    std::vector<FreeRun> freeRuns() const;
    uint32_t storeDBase4(const QByteArray &value, uint32_t count);
    void freeBlocks(uint32_t block, uint32_t count);

    DbFile m_file;
    Kind m_kind = Kind::DBase4;
    int m_blockSize = kDefaultBlockSize;
};

} // namespace gb::dbase
