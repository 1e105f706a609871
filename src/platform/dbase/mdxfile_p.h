#pragma once

// What the files of MdxFile (mdxfile.cpp, mdxtree.cpp and mdxcursor.cpp) share and nothing else
// uses. The layout of the file is described in mdxfile.cpp.

#include "platform/dbase/mdxfile.h"

#include <QDate>
#include <cstring>

namespace gb::dbase {

namespace mdxprivate {

constexpr int kPage = 512;
constexpr int kBlock = 1024;
constexpr uint32_t kFirstBlockPage = 4; // pages 0..3 hold the file header and tag table
constexpr int kTagTable = 544;
constexpr int kTagEntry = 32;
constexpr int kSeenBytes = 64;
constexpr int kGenerationAt = 48;
constexpr int kTableStampAt = 64;
constexpr uint32_t kFreeMark = 0xFFFFFFFFu; // at 8 in a block on the free list
constexpr int kMaxDepth = 40;
constexpr int kMaxKeyLength = 100;
constexpr int kMaxExpression = 220;
constexpr size_t kCacheLimit = 16384;

inline uint32_t getU32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
inline uint16_t getU16(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(u[0] | u[1] << 8);
}
inline void putU32(char *p, uint32_t v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
    p[2] = char((v >> 16) & 0xff);
    p[3] = char((v >> 24) & 0xff);
}
inline void putU16(char *p, uint16_t v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}

inline void putDate(char *p) {
    const QDate d = QDate::currentDate();
    p[0] = char(d.year() - 1900);
    p[1] = char(d.month());
    p[2] = char(d.day());
}

inline int sign(int c) {
    return (c > 0) - (c < 0);
}

} // namespace mdxprivate

class MdxFile::Block {
public:
    QByteArray data;
    int item = 0;
    int n = 0;
    bool leaf = true;
    uint32_t ptr(int i) const { return mdxprivate::getU32(data.constData() + 8 + qsizetype(i) * item); }
    const char *key(int i) const { return data.constData() + 12 + qsizetype(i) * item; }
};

// Brackets every change: announces it in the change counter before the first block is written and
// writes the header fields (pages, free list, counter) when done. A change that throws halfway
// leaves the counter moved, so every reader, this object included, reloads.
class MdxFile::WriteScope {
public:
    explicit WriteScope(MdxFile *f) : m_f(f) {
        using namespace mdxprivate;
        f->revalidate();
        if (!f->m_file.isWritable())
            f->fail(QStringLiteral("the index is open read-only"));
        f->m_sizeDelta = 0;
        ++f->m_generation;
        putU32(f->m_seenHeader.data() + kGenerationAt, f->m_generation);
        f->m_file.write(kGenerationAt, f->m_seenHeader.constData() + kGenerationAt, 4);
        m_started = true;
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;
    ~WriteScope() {
        if (m_started && !m_done) {
            m_f->m_seenHeader.clear();
            m_f->m_cache.clear();
        }
    }
    // The entry counts of the blocks the change does not touch stay good: a change that keeps
    // them forgets those of the blocks on its path itself (writeNode() and freeBlock() forget
    // those of the blocks they write).
    void keepCounts(const Path &path) {
        m_f->syncCounts();
        for (const auto &step : path)
            m_f->m_entryCounts.erase(step.first);
        m_keepCounts = true;
    }
    void commit() {
        using namespace mdxprivate;
        MdxFile *f = m_f;
        ++f->m_generation;
        char *h = f->m_seenHeader.data();
        putU32(h + 32, f->m_pageCount);
        putU32(h + 36, f->m_firstFree);
        putU32(h + 40, f->m_freeBlocks);
        putDate(h + 44);
        putU32(h + kGenerationAt, f->m_generation);
        f->m_file.write(0, f->m_seenHeader);
        ++f->m_stamp;
        if (m_keepCounts)
            f->m_countsStamp = f->m_stamp;
        m_done = true;
    }

private:
    MdxFile *m_f;
    bool m_started = false;
    bool m_done = false;
    bool m_keepCounts = false;
};

} // namespace gb::dbase
