#include "platform/dbase/mdxfile.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/mdxfile_p.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <numeric>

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
//     64  the table file's time of change after the table's own last change (i64, nanoseconds;
//         0 when none was recorded): ours, outside the bytes readers compare (see revalidate)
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
//     A block on the free list holds no keys, the next free block (page, 0 for none) at 4 and
//     FF FF FF FF at 8, where a block in use holds a record number, 0 or a page in the file: a
//     free list leading to any other block is not believed (an empty leaf has no keys either).
//     A leaf's pointers are record numbers and the pointer after its last item is 0. A branch has
//     n keys and n + 1 child pointers (the last one after the last key, nonzero); key i is the
//     last key of child i's subtree, so child i holds keys <= key i and child i + 1 keys >= key i.

namespace gb::dbase {

using namespace mdxprivate;

namespace {

// Text up to the first NUL within n bytes, without trailing blanks.
QByteArray cString(const char *p, int n) {
    const void *nul = std::memchr(p, 0, size_t(n));
    int len = nul ? int(static_cast<const char *>(nul) - p) : n;
    while (len > 0 && p[len - 1] == ' ')
        --len;
    return QByteArray(p, len);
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

void MdxFile::close() noexcept {
    m_file.close();
    m_tags.clear();
    m_info.clear();
    m_seenHeader.clear();
    m_cache.clear();
    m_entryCounts.clear();
    ++m_stamp;
}

void MdxFile::fail(const QString &what) const {
    throw DbError(fileMessage(m_file.path(), what));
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

int64_t MdxFile::tableStamp() const {
    if (!m_file.isOpen())
        return 0;
    char buf[8];
    if (m_file.readSome(kTableStampAt, buf, 8) != 8)
        return 0;
    return int64_t(uint64_t(getU32(buf)) | uint64_t(getU32(buf + 4)) << 32);
}

void MdxFile::setTableStamp(int64_t modifiedNs) {
    char buf[8];
    putU32(buf, uint32_t(uint64_t(modifiedNs) & 0xFFFFFFFFu));
    putU32(buf + 4, uint32_t(uint64_t(modifiedNs) >> 32));
    m_file.write(kTableStampAt, buf, 8);
}

// Re-reads the tag list when the header moved since we last looked; one small read otherwise.
void MdxFile::revalidate() const {
    if (!m_file.isOpen())
        throw DbError(QStringLiteral("the index is not open"));
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    if (m_checkedSteady && m_steady && m_seenHeader.size() == kSeenBytes)
        return;
    char buf[kSeenBytes];
    if (m_file.readSome(0, buf, kSeenBytes) != kSeenBytes)
        fail(QStringLiteral("the file is too short for an index header"));
    if (m_seenHeader.size() != kSeenBytes || std::memcmp(buf, m_seenHeader.constData(), kSeenBytes) != 0) {
        m_cache.clear();
        ++m_stamp;
        m_seenHeader.clear();
        loadTags();
    }
    m_checkedSteady = m_steady;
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

// ---- blocks of the file ----

uint32_t MdxFile::allocBlock() {
    ++m_sizeDelta;
    if (m_firstFree != 0) {
        const uint32_t page = m_firstFree;
        if (blockInFile(page)) {
            char buf[12];
            m_file.readExact(int64_t(page) * kPage, buf, 12);
            if (getU32(buf) == 0 && getU32(buf + 8) == kFreeMark) {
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
    char buf[12];
    putU32(buf, 0);
    putU32(buf + 4, m_firstFree);
    putU32(buf + 8, kFreeMark);
    m_file.write(int64_t(page) * kPage, buf, 12);
    m_firstFree = page;
    ++m_freeBlocks;
    m_cache.erase(page);
    m_dirty.erase(page);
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

// ---- building a tag's tree, tag headers ----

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
    // Entries given in tag order (a tag made anew from its entries and new ones) stay as they are.
    bool given = true;
    for (size_t i = 1; i < total && given; ++i)
        given = cmpEntry(t, entries.key(i - 1), entries.recno(i - 1), entries.key(i), entries.recno(i)) <= 0;
    if (given) {
        std::iota(order.begin(), order.end(), 0u);
    } else if (t.keyType == 'C') {
        // Character keys are sorted eight bytes at a time, each as one number: the whole run by
        // its first eight bytes, then each group that ties on them by the next eight, and so on;
        // entries whose keys are equal to the end by record number.
        struct Item {
            uint64_t word;
            uint32_t index;
            uint32_t recno;
        };
        std::vector<Item> items(total);
        for (size_t i = 0; i < total; ++i)
            items[i] = {0, uint32_t(i), entries.recno(i)};
        const bool desc = t.descending;
        const auto loadWords = [&](Item *first, Item *last, int at) {
            const int n = std::min(8, kl - at);
            for (Item *it = first; it != last; ++it) {
                const char *k = entries.key(it->index) + at;
                uint64_t v = 0;
                if (n == 8) {
                    v = qFromBigEndian<quint64>(k);
                } else {
                    for (int j = 0; j < 8; ++j)
                        v = (v << 8) | (j < n ? uchar(k[j]) : 0u);
                }
                it->word = desc ? ~v : v;
            }
        };
        // Groups still to sort: [first, last) at key offset at. Bytes every key shares (a common
        // leading text) make one group, which is passed on at once.
        struct Group {
            size_t first, last;
            int at;
        };
        std::vector<Group> groups;
        if (total > 0)
            groups.push_back({0, total, 0});
        while (!groups.empty()) {
            const Group g = groups.back();
            groups.pop_back();
            Item *first = items.data() + g.first, *last = items.data() + g.last;
            loadWords(first, last, g.at);
            const bool lastWord = g.at + 8 >= kl;
            if (lastWord) {
                std::sort(first, last, [](const Item &a, const Item &b) {
                    return a.word != b.word ? a.word < b.word : a.recno < b.recno;
                });
                continue;
            }
            std::sort(first, last, [](const Item &a, const Item &b) { return a.word < b.word; });
            for (size_t i = g.first; i < g.last;) {
                size_t j = i + 1;
                while (j < g.last && items[j].word == items[i].word)
                    ++j;
                if (j - i > 1)
                    groups.push_back({i, j, g.at + 8});
                i = j;
            }
        }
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
    const auto others = pagesOfOtherTags(tag);
    for (uint32_t p : ownPages(tag, others))
        freeBlock(p);
    if (blockInFile(t.headerPage) && others && !others->contains(t.headerPage))
        freeBlock(t.headerPage);
    m_tags.remove(tag);
    m_info.remove(tag);
    writeTagTable();
    scope.commit();
}

// The pages of every tag but one (tag headers and trees); null when a tree cannot be walked
// (damaged), so that nothing is known to be free of the other tags.
std::optional<std::unordered_set<uint32_t>> MdxFile::pagesOfOtherTags(int tag) const {
    std::unordered_set<uint32_t> pages;
    for (int i = 0; i < m_info.size(); ++i) {
        if (i == tag)
            continue;
        pages.insert(m_info[i].headerPage);
        try {
            for (uint32_t p : treePages(m_info[i]))
                pages.insert(p);
        } catch (const DbError &) {
            return std::nullopt;
        }
    }
    return pages;
}

// The blocks of a tag's tree that no other tag uses: what building the tag again may write over,
// or deleting it give back. A damaged tree, its own or another's, gives nothing: its blocks stay
// where they are rather than be handed out while something may still read them.
std::vector<uint32_t> MdxFile::ownPages(int tag,
                                        const std::optional<std::unordered_set<uint32_t>> &others) const {
    std::vector<uint32_t> pages;
    try {
        pages = treePages(m_info[tag]);
    } catch (const DbError &) {
        return {};
    }
    if (!others)
        return {};
    std::erase_if(pages, [&](uint32_t p) { return others->contains(p); });
    return pages;
}

void MdxFile::rebuildTag(int tag, std::vector<KeyEntry> entries) {
    revalidate();
    const KeyBlock block = toBlock(info(tag), entries);
    entries = {};
    rebuildTag(tag, block);
}

void MdxFile::rebuildTag(int tag, const KeyBlock &entries) {
    revalidate();
    info(tag);
    rebuildTree(tag, entries, ownPages(tag, pagesOfOtherTags(tag)));
}

void MdxFile::rebuildTags(const std::function<KeyBlock(int tag)> &entriesOf) {
    revalidate();
    // Which blocks each tag may write over is settled before any is built again: the blocks a
    // tag gives back go to the free list, where no other tag's blocks ever are.
    std::vector<std::vector<uint32_t>> reuse(size_t(m_info.size()));
    for (int i = 0; i < m_info.size(); ++i) {
        try {
            reuse[size_t(i)] = treePages(m_info[i]);
        } catch (const DbError &) {
            reuse.assign(size_t(m_info.size()), {}); // see ownPages
            break;
        }
    }
    std::unordered_map<uint32_t, int> users;
    for (int i = 0; i < m_info.size(); ++i) {
        ++users[m_info[i].headerPage];
        for (uint32_t p : reuse[size_t(i)])
            ++users[p];
    }
    for (auto &pages : reuse)
        std::erase_if(pages, [&](uint32_t p) { return users[p] > 1; });
    for (int i = 0; i < m_info.size(); ++i)
        rebuildTree(i, entriesOf(i), std::move(reuse[size_t(i)]));
}

void MdxFile::rebuildTree(int tag, const KeyBlock &entries, std::vector<uint32_t> reuse) {
    if (entries.size() > 0 && entries.keyLength() != info(tag).keyLength)
        checkKey(info(tag), QByteArray(entries.key(0), entries.keyLength()));
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    buildTree(t, entries, std::move(reuse));
    finishTag(t, true, false);
    scope.commit();
}

} // namespace gb::dbase
