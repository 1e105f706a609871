#include "platform/dbase/mdxfile.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/keyexpr.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

// Layout of a production index as we read and write it (all numbers little-endian).
//
// The file is made of 512-byte pages; tree blocks and tag headers take 1024 bytes (two pages),
// and are addressed by their first page number.
//
// File header, pages 0..3:
//     0   version (2)                     24  production index flag (1)
//     1   creation date YY MM DD          25  tag table entries (48)
//     4   table name, no extension (16)   26  tag table entry length (32)
//     20  pages per block (2)             28  tags in use (u16)
//     22  bytes per block (1024)          32  pages in the file (u32)
//     36  first free block (u32, page; 0 when none)
//     40  free blocks (u32)
//     44  date of last change YY MM DD
//     48  change counter (u32): ours; other programs leave this area alone
//     544 tag table: 32 bytes per tag: header page (u32), name (11), key format (0x10),
//         tag name tree threads (left, right, parent: 1-based tag numbers), 0x02, key type
//
// Tag header, one block:
//     0   root page (u32)          14  keys per block (u16)        23  unique flag
//     4   pages of the tag (u32)   16  secondary key type (u16)    24  key expression (220)
//     8   key format: 0x10, +0x08 descending, +0x40 unique          245 has FOR flag
//     9   key type C/N/D           18  key item length (u16)       246 has keys flag
//     11  0x1B                     20  change serial (u8)          248 first leaf page (u32)
//     12  key length (u16)         257 date YY MM DD               252 last leaf page (u32)
//     762 FOR expression (220)
//
// Tree block:
//     0   number of keys n (u32)
//     4   (not used by us; kept as found, next free block in a free block)
//     8   n key items: pointer (u32) + key, each key item length bytes
//     A leaf's pointers are record numbers and the pointer after its last item is 0. A branch has
//     n keys and n + 1 child pointers (the last one after the last key, nonzero); key i is the
//     last key of child i's subtree, so child i holds keys <= key i and child i + 1 keys >= key i.

namespace gb::dbase {

namespace {

constexpr int kPage = 512;
constexpr int kBlock = 1024;
constexpr uint32_t kFirstBlockPage = 4; // pages 0..3 hold the file header and tag table
constexpr int kTagTable = 544;
constexpr int kTagEntry = 32;
constexpr int kSeenBytes = 64;
constexpr int kGenerationAt = 48;
constexpr int kMaxDepth = 40;
constexpr int kMaxKeyLength = 100;
constexpr int kMaxExpression = 220;
constexpr size_t kCacheLimit = 4096;

uint32_t getU32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
uint16_t getU16(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(u[0] | u[1] << 8);
}
void putU32(char *p, uint32_t v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
    p[2] = char((v >> 16) & 0xff);
    p[3] = char((v >> 24) & 0xff);
}
void putU16(char *p, uint16_t v) {
    p[0] = char(v & 0xff);
    p[1] = char((v >> 8) & 0xff);
}

void putDate(char *p) {
    const QDate d = QDate::currentDate();
    p[0] = char(d.year() - 1900);
    p[1] = char(d.month());
    p[2] = char(d.day());
}

// Text up to the first NUL within n bytes, without trailing blanks.
QByteArray cString(const char *p, int n) {
    const void *nul = std::memchr(p, 0, size_t(n));
    int len = nul ? int(static_cast<const char *>(nul) - p) : n;
    while (len > 0 && p[len - 1] == ' ')
        --len;
    return QByteArray(p, len);
}

int sign(int c) {
    return (c > 0) - (c < 0);
}

// The table name as the header holds it: no folder, no extension, upper case.
QByteArray tableName(QByteArray name) {
    const qsizetype slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    return name.toUpper().left(15);
}

} // namespace

class MdxFile::Block {
public:
    QByteArray data;
    int item = 0;
    int n = 0;
    bool leaf = true;
    uint32_t ptr(int i) const { return getU32(data.constData() + 8 + qsizetype(i) * item); }
    const char *key(int i) const { return data.constData() + 12 + qsizetype(i) * item; }
};

// Brackets every change: announces it in the change counter before the first block is written and
// writes the header fields (pages, free list, counter) when done. A change that throws halfway
// leaves the counter moved, so every reader, this object included, reloads.
class MdxFile::WriteScope {
public:
    explicit WriteScope(MdxFile *f) : m_f(f) {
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

// ---- file level ----

void MdxFile::create(const QString &path, const QByteArray &dbfName) {
    DbFile f;
    f.open(path, true, true);
    QByteArray h(kFirstBlockPage * kPage, '\0');
    char *d = h.data();
    d[0] = 2;
    putDate(d + 1);
    const QByteArray name = tableName(dbfName);
    std::memcpy(d + 4, name.constData(), size_t(name.size()));
    putU16(d + 20, kBlock / kPage);
    putU16(d + 22, kBlock);
    d[24] = 1;
    d[25] = 48;
    d[26] = kTagEntry;
    putU32(d + 32, kFirstBlockPage);
    putDate(d + 44);
    putU32(d + kGenerationAt, 1);
    f.write(0, h);
}

void MdxFile::open(const QString &path, bool writable) {
    close();
    m_file.open(path, writable);
    try {
        revalidate();
    } catch (...) {
        close();
        throw;
    }
}

void MdxFile::close() {
    m_file.close();
    m_tags.clear();
    m_info.clear();
    m_seenHeader.clear();
    m_cache.clear();
    m_entryCounts.clear();
    ++m_stamp;
}

void MdxFile::fail(const QString &what) const {
    throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file.path()), what));
}

QString MdxFile::tagName(const TagInfo &t) const {
    const qsizetype i = &t - m_info.constData();
    if (i >= 0 && i < m_tags.size())
        return QString::fromLatin1(m_tags[i].name);
    return QStringLiteral("(new tag)");
}

int MdxFile::findTag(const QByteArray &name) const {
    for (int i = 0; i < m_tags.size(); ++i)
        if (m_tags[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MdxFile::refresh() {
    revalidate();
}

void MdxFile::sync() {
    if (m_file.isOpen() && m_file.isWritable())
        m_file.sync();
}

void MdxFile::setDataFileName(const QByteArray &dbfName) {
    WriteScope scope(this);
    QByteArray name = tableName(dbfName);
    name.append(QByteArray(16 - name.size(), '\0'));
    m_file.write(4, name);
    std::memcpy(m_seenHeader.data() + 4, name.constData(), 16);
    scope.commit();
}

uint32_t MdxFile::generation() const {
    if (!m_file.isOpen())
        return 0;
    char buf[4];
    m_file.readExact(kGenerationAt, buf, 4);
    return getU32(buf);
}

// Re-reads the tag list when the header moved since we last looked; one small read otherwise.
void MdxFile::revalidate() const {
    if (!m_file.isOpen())
        throw DbError(QStringLiteral("the index is not open"));
    char buf[kSeenBytes];
    if (m_file.readSome(0, buf, kSeenBytes) != kSeenBytes)
        fail(QStringLiteral("the file is too short for an index header"));
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    if (m_seenHeader.size() == kSeenBytes && std::memcmp(buf, m_seenHeader.constData(), kSeenBytes) == 0)
        return;
    m_cache.clear();
    ++m_stamp;
    m_seenHeader.clear();
    loadTags();
}

void MdxFile::loadTags() const {
    m_fileSize = m_file.size();
    const int headerBytes = int(kFirstBlockPage) * kPage;
    if (m_fileSize < headerBytes)
        fail(QStringLiteral("the file is too short for an index header (%1 bytes)").arg(m_fileSize));
    const QByteArray h = m_file.readExact(0, headerBytes);
    const char *d = h.constData();
    if (getU16(d + 20) != kBlock / kPage || getU16(d + 22) != kBlock)
        fail(QStringLiteral("unsupported block size (%1 pages, %2 bytes)")
                 .arg(getU16(d + 20))
                 .arg(getU16(d + 22)));
    if (uint8_t(d[26]) != kTagEntry)
        fail(QStringLiteral("unsupported tag table entry length %1").arg(uint8_t(d[26])));
    const int count = getU16(d + 28);
    if (count > kMaxTags)
        fail(QStringLiteral("the header lists %1 tags, more than %2").arg(count).arg(kMaxTags));
    // New blocks go after the last page in use. A count past the file's end is not believed: new
    // blocks would land far beyond it, making a huge sparse file that every size bound then trusts.
    m_pageCount = std::min<uint32_t>(getU32(d + 32), uint32_t((m_fileSize + kPage - 1) / kPage));
    m_firstFree = getU32(d + 36);
    m_freeBlocks = getU32(d + 40);
    m_generation = getU32(d + kGenerationAt);

    QVector<TagDef> tags;
    QVector<TagInfo> infos;
    for (int i = 0; i < count; ++i) {
        const char *e = d + kTagTable + i * kTagEntry;
        TagDef def;
        TagInfo t;
        def.name = cString(e + 4, 11);
        const QString label = QString::fromLatin1(def.name);
        t.headerPage = getU32(e);
        if (t.headerPage < kFirstBlockPage || int64_t(t.headerPage) * kPage + kPage > m_fileSize)
            fail(QStringLiteral("tag %1: its header page %2 is outside the file")
                     .arg(label)
                     .arg(t.headerPage));
        const int64_t at = int64_t(t.headerPage) * kPage;
        t.raw = m_file.readExact(at, std::min<int64_t>(kBlock, m_fileSize - at));
        t.raw.append(QByteArray(kBlock - t.raw.size(), '\0'));
        const char *th = t.raw.constData();
        t.root = getU32(th);
        const uint8_t format = uint8_t(th[8]);
        t.keyType = th[9];
        t.keyLength = getU16(th + 12);
        t.maxKeys = getU16(th + 14);
        t.itemLength = getU16(th + 18);
        t.descending = (format & 0x08) != 0;
        if (t.keyType != 'C' && t.keyType != 'N' && t.keyType != 'D')
            fail(QStringLiteral("tag %1: unknown key type %2").arg(label).arg(int(uint8_t(t.keyType))));
        if (t.keyLength < 1 || t.keyLength > kMaxKeyLength)
            fail(QStringLiteral("tag %1: key length %2 is out of range").arg(label).arg(t.keyLength));
        if (t.itemLength < t.keyLength + 4 || t.itemLength > kBlock - 12)
            fail(QStringLiteral("tag %1: key item length %2 does not fit key length %3")
                     .arg(label)
                     .arg(t.itemLength)
                     .arg(t.keyLength));
        if (t.maxKeys < 2 || 12 + t.maxKeys * t.itemLength > kBlock)
            fail(QStringLiteral("tag %1: %2 keys per block cannot fit in a block").arg(label).arg(t.maxKeys));
        if (!blockInFile(t.root))
            fail(QStringLiteral("tag %1: its root page %2 is outside the file").arg(label).arg(t.root));
        def.expression = cString(th + 24, kMaxExpression);
        if (th[245] != 0)
            def.forExpression = cString(th + 762, kMaxExpression);
        def.keyType = t.keyType;
        def.keyLength = t.keyLength;
        def.descending = t.descending;
        def.unique = th[23] != 0 || (format & 0x40) != 0;
        tags.append(def);
        infos.append(t);
    }
    m_tags = tags;
    m_info = infos;
    m_seenHeader = h.left(kSeenBytes);
}

const MdxFile::TagInfo &MdxFile::info(int tag) const {
    if (tag < 0 || tag >= m_info.size())
        fail(QStringLiteral("there is no tag number %1").arg(tag));
    return m_info[tag];
}

// ---- keys and blocks ----

int MdxFile::cmpKeys(const TagInfo &t, const char *a, const char *b) const {
    const int c =
        t.keyType == 'C' ? std::memcmp(a, b, size_t(t.keyLength)) : compareKeys(t.keyType, a, b, t.keyLength);
    return t.descending ? -sign(c) : sign(c);
}

int MdxFile::cmpEntry(const TagInfo &t, const char *key, uint32_t recno, const char *k2, uint64_t r2) const {
    const int c = cmpKeys(t, key, k2);
    if (c != 0)
        return c;
    return recno < r2 ? -1 : (recno > r2 ? 1 : 0);
}

void MdxFile::checkKey(const TagInfo &t, const QByteArray &key) const {
    if (key.size() != t.keyLength)
        fail(QStringLiteral("tag %1: a key of %2 bytes where keys have %3")
                 .arg(tagName(t))
                 .arg(key.size())
                 .arg(t.keyLength));
}

bool MdxFile::blockInFile(uint32_t page) const {
    return page >= kFirstBlockPage && (int64_t(page) + 2) * kPage <= m_fileSize;
}

MdxFile::Block MdxFile::block(const TagInfo &t, uint32_t page) const {
    if (!blockInFile(page))
        fail(QStringLiteral("tag %1: block page %2 is outside the file").arg(tagName(t)).arg(page));
    Block b;
    b.item = t.itemLength;
    auto it = m_cache.find(page);
    if (it != m_cache.end()) {
        b.data = it->second;
    } else {
        b.data = m_file.readExact(int64_t(page) * kPage, kBlock);
    }
    const uint32_t n = getU32(b.data.constData());
    if (n > uint32_t(t.maxKeys))
        fail(QStringLiteral("tag %1: block page %2 holds %3 keys, more than the %4 a block can hold")
                 .arg(tagName(t))
                 .arg(page)
                 .arg(n)
                 .arg(t.maxKeys));
    b.n = int(n);
    b.leaf = b.ptr(b.n) == 0;
    if (it == m_cache.end() && (m_cacheLeaves || !b.leaf))
        m_cache.emplace(page, b.data);
    return b;
}

// Descends to the leaf position of the first entry at or after (key, recno) in tag order; recno
// 2^32 means after every entry of that key. The position may be one past the leaf's last entry.
MdxFile::Path MdxFile::descend(const TagInfo &t, const char *key, uint64_t recno) const {
    Path path;
    uint32_t page = t.root;
    for (;;) {
        if (path.size() > size_t(kMaxDepth))
            fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
        for (const auto &p : path)
            if (p.first == page)
                fail(QStringLiteral("tag %1: block page %2 points back to itself or a parent")
                         .arg(tagName(t))
                         .arg(page));
        const Block b = block(t, page);
        if (b.leaf) {
            int lo = 0, hi = b.n;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (cmpEntry(t, b.key(mid), b.ptr(mid), key, recno) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            path.emplace_back(page, lo);
            return path;
        }
        int lo = 0, hi = b.n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (cmpKeys(t, b.key(mid), key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        int child = lo;
        if (lo < b.n && recno > 0 && cmpKeys(t, b.key(lo), key) == 0) {
            // Children lo..end-1 all end with this key: the record number decides which one.
            int a = lo, z = b.n;
            while (a < z) {
                const int mid = (a + z) / 2;
                if (cmpKeys(t, b.key(mid), key) <= 0)
                    a = mid + 1;
                else
                    z = mid;
            }
            const int end = a;
            if (recno > UINT32_MAX) {
                child = end;
            } else {
                a = lo;
                z = end;
                while (a < z) {
                    const int mid = (a + z) / 2;
                    if (lastEntryAtLeast(t, b.ptr(mid), key, recno))
                        z = mid;
                    else
                        a = mid + 1;
                }
                child = a;
            }
        }
        path.emplace_back(page, child);
        page = b.ptr(child);
    }
}

// Whether the last entry under page is at or after (key, recno).
bool MdxFile::lastEntryAtLeast(const TagInfo &t, uint32_t page, const char *key, uint64_t recno) const {
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        const Block b = block(t, page);
        if (b.leaf)
            return b.n > 0 && cmpEntry(t, b.key(b.n - 1), b.ptr(b.n - 1), key, recno) >= 0;
        page = b.ptr(b.n);
    }
    fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
}

// Extends path from page down its first (or last) children to a leaf; the leaf index is 0 (or
// one past its last entry).
void MdxFile::descendEdge(const TagInfo &t, Path &path, uint32_t page, bool first) const {
    for (;;) {
        if (path.size() > size_t(kMaxDepth))
            fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
        for (const auto &p : path)
            if (p.first == page)
                fail(QStringLiteral("tag %1: block page %2 points back to itself or a parent")
                         .arg(tagName(t))
                         .arg(page));
        const Block b = block(t, page);
        const int i = first ? 0 : b.n;
        path.emplace_back(page, i);
        if (b.leaf)
            return;
        page = b.ptr(i);
    }
}

// Moves a leaf position that is past its leaf's end to the next entry; false at the end of the tag.
bool MdxFile::settleForward(const TagInfo &t, Path &path) const {
    int64_t guard = m_fileSize / kBlock + 2;
    for (;;) {
        const Block leaf = block(t, path.back().first);
        if (path.back().second < leaf.n)
            return true;
        if (!nextLeaf(t, path))
            return false;
        if (--guard < 0)
            fail(QStringLiteral("tag %1: the tree has more leaves than the file has blocks").arg(tagName(t)));
    }
}

// Replaces the leaf at the end of path with the next leaf (index 0); false after the last leaf.
bool MdxFile::nextLeaf(const TagInfo &t, Path &path) const {
    path.pop_back();
    while (!path.empty()) {
        const Block br = block(t, path.back().first);
        if (path.back().second < br.n) {
            const uint32_t child = br.ptr(++path.back().second);
            descendEdge(t, path, child, true);
            return true;
        }
        path.pop_back();
    }
    return false;
}

// Moves to the entry before the position; false at the start of the tag.
bool MdxFile::stepBackward(const TagInfo &t, Path &path) const {
    int64_t guard = m_fileSize / kBlock + 2;
    for (;;) {
        if (path.back().second > 0) {
            --path.back().second;
            return true;
        }
        path.pop_back();
        while (!path.empty() && path.back().second == 0)
            path.pop_back();
        if (path.empty())
            return false;
        const Block br = block(t, path.back().first);
        if (path.back().second > br.n)
            fail(QStringLiteral("tag %1: block page %2 changed while being read").arg(tagName(t)).arg(br.n));
        const uint32_t child = br.ptr(--path.back().second);
        descendEdge(t, path, child, false);
        if (--guard < 0)
            fail(QStringLiteral("tag %1: the tree has more leaves than the file has blocks").arg(tagName(t)));
    }
}

// Every block of a tag's tree; DbError when the tree is damaged.
std::vector<uint32_t> MdxFile::treePages(const TagInfo &t) const {
    std::vector<uint32_t> pages;
    std::unordered_set<uint32_t> seen;
    std::vector<std::pair<uint32_t, int>> stack{{t.root, 0}};
    const int64_t limit = m_fileSize / kBlock + 1;
    while (!stack.empty()) {
        const auto [page, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth)
            fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
        if (!seen.insert(page).second)
            fail(QStringLiteral("tag %1: block page %2 is reached twice").arg(tagName(t)).arg(page));
        if (int64_t(seen.size()) > limit)
            fail(QStringLiteral("tag %1: the tree has more blocks than the file").arg(tagName(t)));
        const Block b = block(t, page);
        pages.push_back(page);
        if (!b.leaf)
            for (int i = 0; i <= b.n; ++i)
                stack.emplace_back(b.ptr(i), depth + 1);
    }
    return pages;
}

// ---- writing blocks ----

MdxFile::Node MdxFile::readNode(const TagInfo &t, uint32_t page) const {
    const Block b = block(t, page);
    Node node;
    node.leaf = b.leaf;
    node.aux = getU32(b.data.constData() + 4);
    node.keys.reserve(qsizetype(b.n + 1) * t.keyLength);
    node.ptrs.reserve(size_t(b.n) + 2);
    for (int i = 0; i < b.n; ++i) {
        node.keys.append(b.key(i), t.keyLength);
        node.ptrs.push_back(b.ptr(i));
    }
    if (!b.leaf)
        node.ptrs.push_back(b.ptr(b.n));
    return node;
}

void MdxFile::writeNode(const TagInfo &t, uint32_t page, const Node &node) {
    const int n = node.count(t.keyLength);
    QByteArray buf(kBlock, '\0');
    char *d = buf.data();
    putU32(d, uint32_t(n));
    putU32(d + 4, node.aux);
    for (int i = 0; i < n; ++i) {
        putU32(d + 8 + i * t.itemLength, node.ptrs[size_t(i)]);
        std::memcpy(d + 12 + i * t.itemLength, node.keys.constData() + qsizetype(i) * t.keyLength,
                    size_t(t.keyLength));
    }
    if (!node.leaf)
        putU32(d + 8 + n * t.itemLength, node.ptrs[size_t(n)]);
    m_file.write(int64_t(page) * kPage, buf);
    m_fileSize = std::max(m_fileSize, (int64_t(page) + 2) * kPage);
    m_cache[page] = buf;
    m_entryCounts.erase(page);
}

uint32_t MdxFile::allocBlock() {
    ++m_sizeDelta;
    if (m_firstFree != 0) {
        const uint32_t page = m_firstFree;
        if (blockInFile(page)) {
            char buf[8];
            m_file.readExact(int64_t(page) * kPage, buf, 8);
            if (getU32(buf) == 0) { // a given-back block holds no keys
                const uint32_t next = getU32(buf + 4);
                m_firstFree = next == page ? 0 : next;
                if (m_freeBlocks > 0)
                    --m_freeBlocks;
                m_cache.erase(page);
                return page;
            }
        }
        // A free list pointing outside the file or at a block in use is dropped rather than trusted.
        m_firstFree = 0;
        m_freeBlocks = 0;
    }
    const uint32_t end = uint32_t((m_fileSize + kPage - 1) / kPage);
    const uint32_t page = std::max({m_pageCount, end, kFirstBlockPage});
    m_pageCount = page + 2;
    return page;
}

void MdxFile::freeBlock(uint32_t page) {
    --m_sizeDelta;
    char buf[8];
    putU32(buf, 0);
    putU32(buf + 4, m_firstFree);
    m_file.write(int64_t(page) * kPage, buf, 8);
    m_firstFree = page;
    ++m_freeBlocks;
    m_cache.erase(page);
    m_entryCounts.erase(page);
}

// count block pages in ascending order: first from reuse, then the free list, then the file's end.
std::vector<uint32_t> MdxFile::allocBlocks(size_t count, std::vector<uint32_t> reuse) {
    std::sort(reuse.begin(), reuse.end());
    std::vector<uint32_t> pages;
    pages.reserve(count);
    for (uint32_t p : reuse) {
        if (pages.size() < count) {
            pages.push_back(p);
            m_cache.erase(p);
        } else {
            freeBlock(p);
        }
    }
    while (pages.size() < count && m_firstFree != 0)
        pages.push_back(allocBlock());
    if (pages.size() < count) {
        const uint32_t end = uint32_t((m_fileSize + kPage - 1) / kPage);
        const uint32_t start = std::max({m_pageCount, end, kFirstBlockPage});
        const size_t need = count - pages.size();
        for (size_t i = 0; i < need; ++i)
            pages.push_back(start + uint32_t(2 * i));
        m_pageCount = start + uint32_t(2 * need);
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Replaces a tag's tree with one holding entries: sorted in memory, leaves written left to
// right and branch levels bottom-up into one buffer, written with one write per run of pages.
void MdxFile::buildTree(TagInfo &t, const KeyBlock &entries, std::vector<uint32_t> reuse) {
    const int kl = t.keyLength;
    const int item = t.itemLength;
    if (entries.keyLength() != kl && entries.size() > 0)
        fail(QStringLiteral("tag %1: keys of %2 bytes where keys have %3")
                 .arg(tagName(t))
                 .arg(entries.keyLength())
                 .arg(kl));
    const size_t total = entries.size();
    for (size_t i = 0; i < total; ++i)
        if (entries.recno(i) == 0)
            fail(QStringLiteral("tag %1: record number 0 cannot be indexed").arg(tagName(t)));
    std::vector<uint32_t> order(total);
    if (t.keyType == 'C') {
        // Sort on the first eight key bytes as one number; the rest of the key only on ties.
        struct Item {
            uint64_t prefix;
            uint32_t index;
        };
        std::vector<Item> items(total);
        // Bytes every key shares (a common leading text) decide nothing: start after them.
        int common = total > 0 ? kl : 0;
        for (size_t i = 1; i < total && common > 0; ++i) {
            const char *a = entries.key(0), *b = entries.key(i);
            int j = 0;
            while (j < common && a[j] == b[j])
                ++j;
            common = j;
        }
        const int head = std::min(kl, common + 8);
        for (size_t i = 0; i < total; ++i) {
            const auto *k = reinterpret_cast<const unsigned char *>(entries.key(i));
            uint64_t v = 0;
            for (int j = common; j < common + 8; ++j)
                v = (v << 8) | (j < head ? k[j] : 0);
            items[i] = {t.descending ? ~v : v, uint32_t(i)};
        }
        const size_t rest = size_t(kl - head);
        const bool desc = t.descending;
        std::sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            if (rest > 0) {
                const int c = std::memcmp(entries.key(a.index) + head, entries.key(b.index) + head, rest);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return entries.recno(a.index) < entries.recno(b.index);
        });
        for (size_t i = 0; i < total; ++i)
            order[i] = items[i].index;
    } else {
        for (size_t i = 0; i < total; ++i)
            order[i] = uint32_t(i);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return cmpEntry(t, entries.key(a), entries.recno(a), entries.key(b), entries.recno(b)) < 0;
        });
    }
    // An entry is unique by (key, record number).
    order.erase(std::unique(order.begin(), order.end(),
                            [&](uint32_t a, uint32_t b) {
                                return entries.recno(a) == entries.recno(b) &&
                                       cmpKeys(t, entries.key(a), entries.key(b)) == 0;
                            }),
                order.end());

    const size_t m = order.size();
    const size_t fan = size_t(t.maxKeys);
    std::vector<size_t> levels{std::max<size_t>(1, (m + fan - 1) / fan)};
    while (levels.back() > 1)
        levels.push_back((levels.back() + fan) / (fan + 1));
    size_t blocks = 0;
    for (size_t c : levels)
        blocks += c;
    const std::vector<uint32_t> pages = allocBlocks(blocks, std::move(reuse));

    std::vector<char> buf(blocks * kBlock, '\0');
    std::vector<size_t> last; // per node of the level just built: position in order of its last entry
    last.reserve(levels[0]);
    {
        const size_t leaves = levels[0];
        const size_t base = m / leaves, extra = m % leaves;
        size_t pos = 0;
        for (size_t i = 0; i < leaves; ++i) {
            char *blk = buf.data() + i * kBlock;
            const size_t cnt = base + (i < extra ? 1 : 0);
            putU32(blk, uint32_t(cnt));
            for (size_t k = 0; k < cnt; ++k, ++pos) {
                putU32(blk + 8 + k * size_t(item), entries.recno(order[pos]));
                std::memcpy(blk + 12 + k * size_t(item), entries.key(order[pos]), size_t(kl));
            }
            last.push_back(pos > 0 ? pos - 1 : 0);
        }
    }
    size_t levelStart = 0, next = levels[0];
    for (size_t lv = 1; lv < levels.size(); ++lv) {
        const size_t children = levels[lv - 1], nodes = levels[lv];
        const size_t base = children / nodes, extra = children % nodes;
        std::vector<size_t> upper;
        upper.reserve(nodes);
        size_t child = 0;
        for (size_t b = 0; b < nodes; ++b) {
            char *blk = buf.data() + (next + b) * kBlock;
            const size_t cnt = base + (b < extra ? 1 : 0);
            putU32(blk, uint32_t(cnt - 1));
            for (size_t k = 0; k < cnt; ++k, ++child) {
                putU32(blk + 8 + k * size_t(item), pages[levelStart + child]);
                if (k + 1 < cnt)
                    std::memcpy(blk + 12 + k * size_t(item), entries.key(order[last[child]]), size_t(kl));
            }
            upper.push_back(last[child - 1]);
        }
        last = std::move(upper);
        levelStart = next;
        next += nodes;
    }
    for (size_t i = 0; i < blocks;) {
        size_t j = i + 1;
        while (j < blocks && pages[j] == pages[j - 1] + 2)
            ++j;
        m_file.write(int64_t(pages[i]) * kPage, buf.data() + i * kBlock, int64_t(j - i) * kBlock);
        i = j;
    }
    m_fileSize = std::max(m_fileSize, (int64_t(pages.back()) + 2) * kPage);
    for (uint32_t p : pages)
        m_cache.erase(p);
    t.root = pages[blocks - 1];
    putU32(t.raw.data() + 4, uint32_t(blocks * 2));
    m_sizeDelta = 0;
}

// Writes what changed in a tag's header: root, size, serial, has-keys and the edge leaves.
void MdxFile::finishTag(TagInfo &t, bool structural, bool wholeHeader) {
    char *h = t.raw.data();
    putU32(h, t.root);
    putU32(h + 4, uint32_t(std::max<int64_t>(0, int64_t(getU32(h + 4)) + 2 * m_sizeDelta)));
    m_sizeDelta = 0;
    h[20] = char(uint8_t(h[20]) + 1);
    const Block root = block(t, t.root);
    h[246] = root.n > 0 ? 1 : 0;
    if (structural) {
        Path p;
        descendEdge(t, p, t.root, true);
        putU32(h + 248, p.back().first);
        p.clear();
        descendEdge(t, p, t.root, false);
        putU32(h + 252, p.back().first);
    }
    m_file.write(int64_t(t.headerPage) * kPage, h, wholeHeader ? kBlock : kPage);
}

QByteArray MdxFile::makeTagHeader(const TagDef &def, const TagInfo &t) {
    QByteArray raw(kBlock, '\0');
    char *h = raw.data();
    h[8] = char(0x10 | (def.descending ? 0x08 : 0) | (def.unique ? 0x40 : 0));
    h[9] = def.keyType;
    h[11] = 0x1B;
    putU16(h + 12, uint16_t(t.keyLength));
    putU16(h + 14, uint16_t(t.maxKeys));
    putU16(h + 16, def.keyType == 'D' ? 1 : 0);
    putU16(h + 18, uint16_t(t.itemLength));
    h[23] = def.unique ? 1 : 0;
    std::memcpy(h + 24, def.expression.constData(), size_t(def.expression.size()));
    h[245] = def.forExpression.isEmpty() ? 0 : 1;
    putDate(h + 257);
    std::memcpy(h + 762, def.forExpression.constData(), size_t(def.forExpression.size()));
    return raw;
}

// Writes the tag table with its name tree threads, and the tag count into the header copy.
void MdxFile::writeTagTable() {
    const int count = int(m_tags.size());
    QByteArray table(int(kFirstBlockPage) * kPage - kTagTable, '\0');
    std::vector<QByteArray> names;
    for (const TagDef &def : m_tags) {
        QByteArray n = def.name.left(10);
        n.append(QByteArray(11 - n.size(), '\0'));
        names.push_back(n);
    }
    std::vector<int> left(size_t(count), 0), right(size_t(count), 0), parent(size_t(count), 0);
    for (int i = 1; i < count; ++i) {
        int w = 0;
        for (int guard = 0; guard <= count; ++guard) {
            std::vector<int> &side = names[size_t(i)] < names[size_t(w)] ? left : right;
            if (side[size_t(w)] == 0) {
                side[size_t(w)] = i + 1;
                parent[size_t(i)] = w + 1;
                break;
            }
            w = side[size_t(w)] - 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        char *e = table.data() + i * kTagEntry;
        putU32(e, m_info[i].headerPage);
        std::memcpy(e + 4, names[size_t(i)].constData(), 11);
        e[15] = 0x10;
        e[16] = char(left[size_t(i)]);
        e[17] = char(right[size_t(i)]);
        e[18] = char(parent[size_t(i)]);
        e[19] = 0x02;
        e[20] = m_info[i].keyType;
    }
    m_file.write(kTagTable, table);
    putU16(m_seenHeader.data() + 28, uint16_t(count));
}

// ---- tags ----

KeyBlock MdxFile::toBlock(const TagInfo &t, const std::vector<KeyEntry> &entries) const {
    KeyBlock block(t.keyLength);
    block.reserve(entries.size());
    for (const KeyEntry &e : entries) {
        checkKey(t, e.key);
        block.append(e.key.constData(), e.recno);
    }
    return block;
}

int MdxFile::addTag(const TagDef &def, std::vector<KeyEntry> entries) {
    TagInfo t;
    t.keyLength = def.keyLength;
    const KeyBlock block = toBlock(t, entries);
    entries = {};
    return addTag(def, block);
}

int MdxFile::addTag(const TagDef &def, const KeyBlock &entries) {
    revalidate();
    const QString label = QString::fromLatin1(def.name);
    if (def.name.isEmpty() || def.name.size() > 10 || def.name.contains('\0'))
        fail(QStringLiteral("invalid tag name \"%1\"").arg(label));
    if (findTag(def.name) >= 0)
        fail(QStringLiteral("a tag named %1 already exists").arg(label));
    if (m_tags.size() >= kMaxTags)
        fail(QStringLiteral("cannot add tag %1: the index already holds %2 tags").arg(label).arg(kMaxTags));
    if (def.keyType != 'C' && def.keyType != 'N' && def.keyType != 'D')
        fail(QStringLiteral("tag %1: unknown key type %2").arg(label).arg(int(uint8_t(def.keyType))));
    if (def.keyLength < 1 || def.keyLength > kMaxKeyLength)
        fail(QStringLiteral("tag %1: key length %2 is out of range").arg(label).arg(def.keyLength));
    if (def.expression.size() > kMaxExpression || def.forExpression.size() > kMaxExpression)
        fail(QStringLiteral("tag %1: expression longer than %2 characters").arg(label).arg(kMaxExpression));

    TagInfo t;
    t.keyLength = def.keyLength;
    t.itemLength = (def.keyLength + 4 + 3) & ~3;
    t.maxKeys = (kBlock - 12) / t.itemLength;
    t.keyType = def.keyType;
    t.descending = def.descending;
    if (entries.size() > 0 && entries.keyLength() != t.keyLength)
        checkKey(t, QByteArray(entries.key(0), entries.keyLength()));

    WriteScope scope(this);
    t.headerPage = allocBlock();
    t.raw = makeTagHeader(def, t);
    buildTree(t, entries, {});
    m_fileSize = std::max(m_fileSize, (int64_t(t.headerPage) + 2) * kPage);
    finishTag(t, true, true);
    TagDef stored = def;
    m_tags.append(stored);
    m_info.append(t);
    writeTagTable();
    scope.commit();
    return int(m_tags.size()) - 1;
}

void MdxFile::deleteTag(int tag) {
    revalidate();
    info(tag);
    WriteScope scope(this);
    const TagInfo t = m_info[tag];
    std::vector<uint32_t> pages;
    try {
        pages = treePages(t);
    } catch (const DbError &) {
        pages.clear(); // a damaged tree is left where it is rather than freed blindly
    }
    for (uint32_t p : pages)
        freeBlock(p);
    if (blockInFile(t.headerPage))
        freeBlock(t.headerPage);
    m_tags.remove(tag);
    m_info.remove(tag);
    writeTagTable();
    scope.commit();
}

void MdxFile::rebuildTag(int tag, std::vector<KeyEntry> entries) {
    revalidate();
    const KeyBlock block = toBlock(info(tag), entries);
    entries = {};
    rebuildTag(tag, block);
}

void MdxFile::rebuildTag(int tag, const KeyBlock &entries) {
    revalidate();
    if (entries.size() > 0 && entries.keyLength() != info(tag).keyLength)
        checkKey(info(tag), QByteArray(entries.key(0), entries.keyLength()));
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    std::vector<uint32_t> reuse;
    try {
        reuse = treePages(t);
    } catch (const DbError &) {
        reuse.clear();
    }
    buildTree(t, entries, std::move(reuse));
    finishTag(t, true, false);
    scope.commit();
}

// ---- single entries ----

void MdxFile::insertKey(int tag, const QByteArray &key, uint32_t recno) {
    revalidate();
    checkKey(info(tag), key);
    if (recno == 0)
        fail(QStringLiteral("tag %1: record number 0 cannot be indexed").arg(tagName(info(tag))));
    Path path = descend(m_info[tag], key.constData(), recno);
    {
        Path probe = path;
        if (settleForward(m_info[tag], probe)) {
            const Block b = block(m_info[tag], probe.back().first);
            const int i = probe.back().second;
            if (b.ptr(i) == recno && cmpKeys(m_info[tag], b.key(i), key.constData()) == 0)
                return; // already there
        }
    }
    const uint32_t stamp = m_stamp;
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    const int kl = t.keyLength;
    if (m_stamp != stamp)
        path = descend(t, key.constData(), recno);
    scope.keepCounts(path);
    int level = int(path.size()) - 1;
    uint32_t page = path[size_t(level)].first;
    int at = path[size_t(level)].second;
    Node node = readNode(t, page);
    node.keys.insert(qsizetype(at) * kl, key);
    node.ptrs.insert(node.ptrs.begin() + at, recno);
    bool structural = false;
    bool newRoot = false;
    while (node.count(kl) > t.maxKeys) {
        structural = true;
        const int total = node.count(kl);
        Node right;
        right.leaf = node.leaf;
        QByteArray separator;
        if (node.leaf) {
            // Appending at a block's end (rising keys) leaves the left block full.
            const int h = at == total - 1 ? total - 1 : total / 2;
            right.keys = node.keys.mid(qsizetype(h) * kl);
            right.ptrs.assign(node.ptrs.begin() + h, node.ptrs.end());
            node.keys.truncate(qsizetype(h) * kl);
            node.ptrs.resize(size_t(h));
            separator = node.keys.right(kl);
        } else {
            const int h = at == total - 1 ? total - 2 : total / 2;
            separator = node.keys.mid(qsizetype(h) * kl, kl);
            right.keys = node.keys.mid(qsizetype(h + 1) * kl);
            right.ptrs.assign(node.ptrs.begin() + h + 1, node.ptrs.end());
            node.keys.truncate(qsizetype(h) * kl);
            node.ptrs.resize(size_t(h) + 1);
        }
        const uint32_t rightPage = allocBlock();
        writeNode(t, page, node);
        writeNode(t, rightPage, right);
        if (level == 0) {
            Node root;
            root.leaf = false;
            root.keys = separator;
            root.ptrs = {page, rightPage};
            const uint32_t rootPage = allocBlock();
            writeNode(t, rootPage, root);
            t.root = rootPage;
            newRoot = true;
            break;
        }
        --level;
        page = path[size_t(level)].first;
        at = path[size_t(level)].second;
        node = readNode(t, page);
        node.keys.insert(qsizetype(at) * kl, separator);
        node.ptrs.insert(node.ptrs.begin() + at + 1, rightPage);
    }
    if (!newRoot)
        writeNode(t, page, node);
    finishTag(t, structural, false);
    scope.commit();
}

bool MdxFile::removeKey(int tag, const QByteArray &key, uint32_t recno) {
    revalidate();
    checkKey(info(tag), key);
    {
        const TagInfo &t = m_info[tag];
        Path path = descend(t, key.constData(), recno);
        if (!settleForward(t, path))
            return false;
        const Block b = block(t, path.back().first);
        const int i = path.back().second;
        if (b.ptr(i) != recno || cmpKeys(t, b.key(i), key.constData()) != 0)
            return false;
    }
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    const int kl = t.keyLength;
    Path path = descend(t, key.constData(), recno);
    if (!settleForward(t, path))
        fail(QStringLiteral("tag %1: an entry vanished while being removed").arg(tagName(t)));
    scope.keepCounts(path);
    const int level = int(path.size()) - 1;
    const uint32_t page = path.back().first;
    const int at = path.back().second;
    Node node = readNode(t, page);
    const int count = node.count(kl);
    node.keys.remove(qsizetype(at) * kl, kl);
    node.ptrs.erase(node.ptrs.begin() + at);
    bool structural = false;
    if (count == 1 && level > 0) {
        freeBlock(page);
        unlinkChild(t, path, level - 1);
        structural = true;
    } else {
        writeNode(t, page, node);
        if (at == count - 1 && count > 1)
            propagateLastKey(t, path, level, node.keys.constData() + qsizetype(count - 2) * kl);
    }
    // A root branch left with a single child gives way to that child.
    for (int guard = 0; guard < kMaxDepth; ++guard) {
        const Block r = block(t, t.root);
        if (r.leaf || r.n > 0)
            break;
        const uint32_t child = r.ptr(0);
        if (child == t.root)
            fail(QStringLiteral("tag %1: block page %2 points to itself").arg(tagName(t)).arg(child));
        freeBlock(t.root);
        t.root = child;
        structural = true;
    }
    finishTag(t, structural, false);
    scope.commit();
    return true;
}

// Removes child path[level].second from the branch at path[level] (the child's block is gone).
void MdxFile::unlinkChild(TagInfo &t, const Path &path, int level) {
    const int kl = t.keyLength;
    const uint32_t page = path[size_t(level)].first;
    const int ci = path[size_t(level)].second;
    Node b = readNode(t, page);
    const int n = b.count(kl);
    if (n == 0) {
        if (level == 0) {
            Node empty;
            empty.aux = b.aux;
            writeNode(t, page, empty);
            return;
        }
        freeBlock(page);
        unlinkChild(t, path, level - 1);
        return;
    }
    if (ci < n) {
        b.keys.remove(qsizetype(ci) * kl, kl);
        b.ptrs.erase(b.ptrs.begin() + ci);
        writeNode(t, page, b);
        return;
    }
    // The last child went: the one before it becomes last, and its key the subtree's last key.
    const QByteArray newLast = b.keys.mid(qsizetype(n - 1) * kl, kl);
    b.keys.truncate(qsizetype(n - 1) * kl);
    b.ptrs.pop_back();
    writeNode(t, page, b);
    propagateLastKey(t, path, level, newLast.constData());
}

// The subtree at path[level] now ends with key: fixes the separator that bounds it.
void MdxFile::propagateLastKey(const TagInfo &t, const Path &path, int level, const char *key) {
    const int kl = t.keyLength;
    for (int m = level - 1; m >= 0; --m) {
        const auto [page, ci] = path[size_t(m)];
        Node nd = readNode(t, page);
        if (ci < nd.count(kl)) {
            if (std::memcmp(nd.keys.constData() + qsizetype(ci) * kl, key, size_t(kl)) != 0) {
                std::memcpy(nd.keys.data() + qsizetype(ci) * kl, key, size_t(kl));
                writeNode(t, page, nd);
            }
            return;
        }
    }
}

// ---- reading ----

int64_t MdxFile::countRange(int tag, const QByteArray *lo, const QByteArray *hi) const {
    revalidate();
    syncCounts();
    const TagInfo &t = info(tag);
    if (lo)
        checkKey(t, *lo);
    if (hi)
        checkKey(t, *hi);
    Path path;
    if (lo)
        path = descend(t, lo->constData(), 0);
    else
        descendEdge(t, path, t.root, true);
    if (!settleForward(t, path))
        return 0;
    return runLength(t, path, true, INT64_MAX, hi);
}

// ---- counting entries ----
//
// A branch's key i is the last key under its child i, and the keys under child i + 1 are at or
// after it: a child lies within an upper bound when its key does, and within a lower bound when
// the key before it does. Children that lie within are counted whole (and their counts kept);
// only the child a bound cuts through is looked into, down to the leaf where the bound falls.

// The entry counts kept are those of the file as it is now: when it changed, they go.
void MdxFile::syncCounts() const {
    constexpr size_t kCountLimit = size_t(1) << 18;
    if (m_countsStamp != m_stamp || m_entryCounts.size() > kCountLimit) {
        m_entryCounts.clear();
        m_countsStamp = m_stamp;
    }
}

namespace {

// The first of from..to-1 for which past() holds, by halving: past() must be false up to some
// point and true from there on (entries of a block against a bound); to when it never holds.
template <typename Test> int firstWhere(int from, int to, Test &&past) {
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (past(mid))
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

} // namespace

// The entries under page in tag order, from the first (forward) or from the last backwards, up to
// cap of them and as long as they lie within bound (at or before it forward, at or after it
// backward; null: no bound). past is set when an entry beyond bound ended the count, complete when
// every entry under page was counted. Subtrees counted whole are kept in m_entryCounts.
int64_t MdxFile::countUnder(const TagInfo &t, uint32_t page, bool forward, int64_t cap,
                            const QByteArray *bound, bool &past, bool &complete, int depth,
                            int64_t &budget) const {
    past = false;
    complete = false;
    if (cap <= 0)
        return 0;
    if (!bound) {
        const auto it = m_entryCounts.find(page);
        if (it != m_entryCounts.end()) {
            complete = it->second <= cap;
            return std::min(it->second, cap);
        }
    }
    if (depth > kMaxDepth)
        fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
    if (--budget < 0)
        fail(QStringLiteral("tag %1: the tree has more blocks than the file").arg(tagName(t)));
    const Block b = block(t, page);
    if (b.leaf) {
        m_entryCounts[page] = b.n;
        int within = b.n;
        if (bound && b.n > 0) {
            const char *k = bound->constData();
            if (forward && cmpKeys(t, b.key(b.n - 1), k) > 0) {
                within = firstWhere(0, b.n, [&](int i) { return cmpKeys(t, b.key(i), k) > 0; });
                past = true;
            } else if (!forward && cmpKeys(t, b.key(0), k) < 0) {
                within = b.n - firstWhere(0, b.n, [&](int i) { return cmpKeys(t, b.key(i), k) >= 0; });
                past = true;
            }
        }
        complete = !past && b.n <= cap;
        return std::min<int64_t>(within, cap);
    }
    int64_t sum = 0;
    bool whole = true;
    for (int s = 0; s <= b.n; ++s) {
        if (sum >= cap) {
            whole = false;
            break;
        }
        const int j = forward ? s : b.n - s;
        const bool inside = !bound || (forward ? j < b.n && cmpKeys(t, b.key(j), bound->constData()) <= 0
                                               : j > 0 && cmpKeys(t, b.key(j - 1), bound->constData()) >= 0);
        bool childPast = false, childComplete = false;
        sum += countUnder(t, b.ptr(j), forward, cap - sum, inside ? nullptr : bound, childPast, childComplete,
                          depth + 1, budget);
        if (childPast) {
            past = true;
            whole = false;
            break;
        }
        whole = whole && childComplete;
    }
    if (whole)
        m_entryCounts[page] = sum;
    complete = whole && sum <= cap;
    return std::min(sum, cap);
}

// How many entries there are from the one path is on onwards (forward) or backwards, up to cap,
// before the first one beyond bound (see countUnder).
int64_t MdxFile::runLength(const TagInfo &t, const Path &path, bool forward, int64_t cap,
                           const QByteArray *bound) const {
    struct NoLeafCache {
        const MdxFile *f;
        ~NoLeafCache() { f->m_cacheLeaves = true; }
    } restore{this};
    m_cacheLeaves = false;
    int64_t budget = m_fileSize / kBlock + kMaxDepth + 2;

    const Block leaf = block(t, path.back().first);
    const int i = path.back().second;
    int within = forward ? leaf.n - i : i + 1;
    bool past = false;
    if (bound) {
        const char *k = bound->constData();
        if (forward && cmpKeys(t, leaf.key(leaf.n - 1), k) > 0) {
            within = firstWhere(i, leaf.n, [&](int x) { return cmpKeys(t, leaf.key(x), k) > 0; }) - i;
            past = true;
        } else if (!forward && cmpKeys(t, leaf.key(0), k) < 0) {
            within = i + 1 - firstWhere(0, i + 1, [&](int x) { return cmpKeys(t, leaf.key(x), k) >= 0; });
            past = true;
        }
    }
    int64_t sum = within;
    for (int level = int(path.size()) - 2; level >= 0 && !past && sum < cap; --level) {
        const Block br = block(t, path[size_t(level)].first);
        const int c = path[size_t(level)].second;
        for (int j = forward ? c + 1 : c - 1; (forward ? j <= br.n : j >= 0) && sum < cap;
             j += forward ? 1 : -1) {
            const bool inside =
                !bound || (forward ? j < br.n && cmpKeys(t, br.key(j), bound->constData()) <= 0
                                   : j > 0 && cmpKeys(t, br.key(j - 1), bound->constData()) >= 0);
            bool childPast = false, childComplete = false;
            sum += countUnder(t, br.ptr(j), forward, cap - sum, inside ? nullptr : bound, childPast,
                              childComplete, level + 1, budget);
            if (childPast) {
                past = true;
                break;
            }
        }
    }
    return std::min(sum, cap);
}

// Moves path (on an entry) over k entries, forward or backward; runLength() has counted them, so
// every subtree passed over has its count kept, and the one holding the destination is the first
// without one or with more entries than are left to pass.
void MdxFile::advance(const TagInfo &t, Path &path, bool forward, int64_t k) const {
    {
        const Block leaf = block(t, path.back().first);
        int &i = path.back().second;
        const int64_t rest = forward ? leaf.n - 1 - i : i;
        if (k <= rest) {
            i += int(forward ? k : -k);
            return;
        }
        k -= rest + 1; // the destination's place among the entries after this leaf
    }
    for (int level = int(path.size()) - 2; level >= 0; --level) {
        const Block br = block(t, path[size_t(level)].first);
        const int c = path[size_t(level)].second;
        for (int j = forward ? c + 1 : c - 1; forward ? j <= br.n : j >= 0; j += forward ? 1 : -1) {
            const auto it = m_entryCounts.find(br.ptr(j));
            if (it != m_entryCounts.end() && k >= it->second) {
                k -= it->second;
                continue;
            }
            path.resize(size_t(level) + 1);
            path[size_t(level)].second = j;
            descendToOffset(t, path, br.ptr(j), forward, k);
            return;
        }
    }
    fail(QStringLiteral("tag %1: the tree changed while being read").arg(tagName(t)));
}

// Extends path from page down to its k-th entry from the first (forward) or from the last.
void MdxFile::descendToOffset(const TagInfo &t, Path &path, uint32_t page, bool forward, int64_t k) const {
    for (;;) {
        if (path.size() > size_t(kMaxDepth))
            fail(QStringLiteral("tag %1: the tree is deeper than %2 levels").arg(tagName(t)).arg(kMaxDepth));
        const Block b = block(t, page);
        if (b.leaf) {
            if (k >= b.n)
                fail(QStringLiteral("tag %1: the tree changed while being read").arg(tagName(t)));
            path.emplace_back(page, forward ? int(k) : b.n - 1 - int(k));
            return;
        }
        int chosen = -1;
        for (int s = 0; s <= b.n && chosen < 0; ++s) {
            const int j = forward ? s : b.n - s;
            const auto it = m_entryCounts.find(b.ptr(j));
            if (it != m_entryCounts.end() && k >= it->second)
                k -= it->second;
            else
                chosen = j;
        }
        if (chosen < 0)
            fail(QStringLiteral("tag %1: the tree changed while being read").arg(tagName(t)));
        path.emplace_back(page, chosen);
        page = b.ptr(chosen);
    }
}

QStringList MdxFile::check(int tag) const {
    revalidate();
    const TagInfo &t = info(tag);
    QStringList problems;
    std::unordered_set<uint32_t> seen;
    QByteArray prevKey;
    uint32_t prevRecno = 0;
    bool havePrev = false;
    int leafDepth = -1;
    auto walk = [&](auto &&self, uint32_t page, int depth, const std::optional<QByteArray> &low,
                    const std::optional<QByteArray> &high) -> void {
        if (problems.size() > 50)
            return;
        if (depth > kMaxDepth) {
            problems << QStringLiteral("the tree is deeper than %1 levels").arg(kMaxDepth);
            return;
        }
        if (!blockInFile(page)) {
            problems << QStringLiteral("block page %1 is outside the file").arg(page);
            return;
        }
        if (!seen.insert(page).second) {
            problems << QStringLiteral("block page %1 is reached twice").arg(page);
            return;
        }
        const QByteArray data = m_file.readExact(int64_t(page) * kPage, kBlock);
        const uint32_t n = getU32(data.constData());
        if (n > uint32_t(t.maxKeys)) {
            problems << QStringLiteral("block page %1 holds %2 keys, more than %3")
                            .arg(page)
                            .arg(n)
                            .arg(t.maxKeys);
            return;
        }
        Block b;
        b.data = data;
        b.item = t.itemLength;
        b.n = int(n);
        b.leaf = b.ptr(b.n) == 0;
        if (b.leaf) {
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                problems << QStringLiteral("leaf page %1 is at depth %2, others at %3")
                                .arg(page)
                                .arg(depth)
                                .arg(leafDepth);
            if (b.n == 0 && depth > 0)
                problems << QStringLiteral("leaf page %1 is empty").arg(page);
            for (int i = 0; i < b.n; ++i) {
                const char *k = b.key(i);
                if (b.ptr(i) == 0)
                    problems << QStringLiteral("leaf page %1 entry %2 has record number 0").arg(page).arg(i);
                if ((low && cmpKeys(t, k, low->constData()) < 0) ||
                    (high && cmpKeys(t, k, high->constData()) > 0))
                    problems << QStringLiteral("leaf page %1 entry %2 lies outside its parent's keys")
                                    .arg(page)
                                    .arg(i);
                if (havePrev && cmpEntry(t, k, b.ptr(i), prevKey.constData(), prevRecno) <= 0)
                    problems << QStringLiteral("leaf page %1 entry %2 is out of order").arg(page).arg(i);
                prevKey = QByteArray(k, t.keyLength);
                prevRecno = b.ptr(i);
                havePrev = true;
            }
            return;
        }
        for (int i = 0; i + 1 < b.n; ++i)
            if (cmpKeys(t, b.key(i), b.key(i + 1)) > 0)
                problems << QStringLiteral("branch page %1 keys %2 and %3 are out of order")
                                .arg(page)
                                .arg(i)
                                .arg(i + 1);
        for (int i = 0; i <= b.n; ++i) {
            const std::optional<QByteArray> lo2 =
                i > 0 ? std::optional<QByteArray>(QByteArray(b.key(i - 1), t.keyLength)) : low;
            const std::optional<QByteArray> hi2 =
                i < b.n ? std::optional<QByteArray>(QByteArray(b.key(i), t.keyLength)) : high;
            self(self, b.ptr(i), depth + 1, lo2, hi2);
        }
    };
    walk(walk, t.root, 0, std::nullopt, std::nullopt);
    return problems;
}

// ---- cursor ----

MdxFile::Cursor::Cursor(const MdxFile *file, int tag) : m_file(file), m_tag(tag) {}

bool MdxFile::Cursor::take(std::vector<std::pair<uint32_t, int>> &&path) {
    const TagInfo &t = m_file->info(m_tag);
    const Block b = m_file->block(t, path.back().first);
    const int i = path.back().second;
    m_key = QByteArray(b.key(i), t.keyLength);
    m_recno = b.ptr(i);
    m_path = std::move(path);
    m_generation = m_file->m_stamp;
    m_valid = true;
    return true;
}

bool MdxFile::Cursor::first() {
    m_valid = false;
    if (!m_file)
        return false;
    m_file->revalidate();
    const TagInfo &t = m_file->info(m_tag);
    Path path;
    m_file->descendEdge(t, path, t.root, true);
    if (!m_file->settleForward(t, path))
        return false;
    return take(std::move(path));
}

bool MdxFile::Cursor::last() {
    m_valid = false;
    if (!m_file)
        return false;
    m_file->revalidate();
    const TagInfo &t = m_file->info(m_tag);
    Path path;
    m_file->descendEdge(t, path, t.root, false);
    if (!m_file->stepBackward(t, path))
        return false;
    return take(std::move(path));
}

bool MdxFile::Cursor::moveTo(const QByteArray &key, uint64_t recno, bool backward) {
    m_valid = false;
    if (!m_file)
        return false;
    m_file->revalidate();
    const TagInfo &t = m_file->info(m_tag);
    m_file->checkKey(t, key);
    Path path = m_file->descend(t, key.constData(), recno);
    if (!(backward ? m_file->stepBackward(t, path) : m_file->settleForward(t, path)))
        return false;
    return take(std::move(path));
}

bool MdxFile::Cursor::seek(const QByteArray &key, uint32_t recno) {
    return moveTo(key, recno, false);
}

bool MdxFile::Cursor::seekLast(const QByteArray &key, uint32_t recno) {
    return moveTo(key, uint64_t(recno) + 1, true);
}

bool MdxFile::Cursor::next() {
    if (!m_valid || !m_file)
        return false;
    m_valid = false; // until the move succeeds
    m_file->revalidate();
    const TagInfo &t = m_file->info(m_tag);
    Path path;
    if (m_generation == m_file->m_stamp && !m_path.empty()) {
        path = std::move(m_path);
        ++path.back().second;
    } else {
        path = m_file->descend(t, m_key.constData(), uint64_t(m_recno) + 1);
    }
    if (!m_file->settleForward(t, path))
        return false;
    const QByteArray before = m_key;
    const uint32_t beforeRecno = m_recno;
    take(std::move(path));
    if (m_file->cmpEntry(t, m_key.constData(), m_recno, before.constData(), beforeRecno) <= 0) {
        m_valid = false;
        m_file->fail(QStringLiteral("tag %1: entries out of order in the tree").arg(m_file->tagName(t)));
    }
    return true;
}

int64_t MdxFile::Cursor::skip(int64_t count, const QByteArray *lo, const QByteArray *hi) {
    if (!m_valid || !m_file || count == 0)
        return 0;
    const MdxFile &f = *m_file;
    f.revalidate();
    f.syncCounts();
    const TagInfo &t = f.info(m_tag);
    if (lo)
        f.checkKey(t, *lo);
    if (hi)
        f.checkKey(t, *hi);
    const bool forward = count > 0;

    // The first entry of the move, as next() or prev() finds it: from the path as it was when the
    // file has not changed, else from (key, record number) found again.
    Path path;
    if (m_generation == f.m_stamp && !m_path.empty()) {
        path = m_path;
        if (forward)
            ++path.back().second;
    } else {
        path = f.descend(t, m_key.constData(), forward ? uint64_t(m_recno) + 1 : uint64_t(m_recno));
    }
    if (!(forward ? f.settleForward(t, path) : f.stepBackward(t, path)))
        return 0;
    {
        const Block b = f.block(t, path.back().first);
        const int i = path.back().second;
        const int order = f.cmpEntry(t, b.key(i), b.ptr(i), m_key.constData(), m_recno);
        if (forward ? order <= 0 : order >= 0)
            f.fail(QStringLiteral("tag %1: entries out of order in the tree").arg(f.tagName(t)));
        // The range's near side: only the first entry can lie beyond it, the others follow it.
        if (forward ? lo && f.cmpKeys(t, b.key(i), lo->constData()) < 0
                    : hi && f.cmpKeys(t, b.key(i), hi->constData()) > 0)
            return 0;
    }
    const int64_t moved = f.runLength(t, path, forward, forward ? count : -count, forward ? hi : lo);
    if (moved == 0)
        return 0;
    f.advance(t, path, forward, moved - 1);
    const QByteArray before = m_key;
    const uint32_t beforeRecno = m_recno;
    take(std::move(path));
    const int order = f.cmpEntry(t, m_key.constData(), m_recno, before.constData(), beforeRecno);
    if (forward ? order <= 0 : order >= 0) {
        m_valid = false;
        f.fail(QStringLiteral("tag %1: entries out of order in the tree").arg(f.tagName(t)));
    }
    return moved;
}

bool MdxFile::Cursor::prev() {
    if (!m_valid || !m_file)
        return false;
    m_valid = false; // until the move succeeds
    m_file->revalidate();
    const TagInfo &t = m_file->info(m_tag);
    Path path;
    if (m_generation == m_file->m_stamp && !m_path.empty())
        path = std::move(m_path);
    else
        path = m_file->descend(t, m_key.constData(), m_recno);
    if (!m_file->stepBackward(t, path))
        return false;
    const QByteArray before = m_key;
    const uint32_t beforeRecno = m_recno;
    take(std::move(path));
    if (m_file->cmpEntry(t, m_key.constData(), m_recno, before.constData(), beforeRecno) >= 0) {
        m_valid = false;
        m_file->fail(QStringLiteral("tag %1: entries out of order in the tree").arg(m_file->tagName(t)));
    }
    return true;
}

} // namespace gb::dbase
