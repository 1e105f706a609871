#include "platform/dbase/mdxfile.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/keyexpr.h"
#include "platform/dbase/mdxfile_p.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

// MdxFile: the blocks of a tag's tree, walking them, changing single entries, and the check of
// a tree.

namespace gb::dbase {

using namespace mdxprivate;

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

namespace {

// The first position in [lo, hi) whose entry is not before the one sought (before(i) says
// whether entry i is), the entries being in order; hi when every one is.
template <typename Before> int firstNotBefore(int lo, int hi, Before before) {
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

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
            const int lo = firstNotBefore(
                0, b.n, [&](int i) { return cmpEntry(t, b.key(i), b.ptr(i), key, recno) < 0; });
            path.emplace_back(page, lo);
            return path;
        }
        const int lo = firstNotBefore(0, b.n, [&](int i) { return cmpKeys(t, b.key(i), key) < 0; });
        int child = lo;
        if (lo < b.n && recno > 0 && cmpKeys(t, b.key(lo), key) == 0) {
            // Children lo..end-1 all end with this key: the record number decides which one.
            const int end = firstNotBefore(lo, b.n, [&](int i) { return cmpKeys(t, b.key(i), key) <= 0; });
            child = recno > UINT32_MAX ? end : firstNotBefore(lo, end, [&](int i) {
                return !lastEntryAtLeast(t, b.ptr(i), key, recno);
            });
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
void MdxFile::walkTree(const TagInfo &t,
                       const std::function<bool(uint32_t page, const Block &b)> &visit) const {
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
        if (!visit(page, b))
            return;
        if (!b.leaf)
            for (int i = b.n; i >= 0; --i)
                stack.emplace_back(b.ptr(i), depth + 1);
    }
}

std::vector<uint32_t> MdxFile::treePages(const TagInfo &t) const {
    std::vector<uint32_t> pages;
    walkTree(t, [&](uint32_t page, const Block &) {
        pages.push_back(page);
        return true;
    });
    return pages;
}

// ---- blocks as nodes ----

MdxFile::Node MdxFile::readNode(const TagInfo &t, uint32_t page) const {
    const Block b = block(t, page);
    Node node;
    node.leaf = b.leaf;
    node.aux = getU32(b.data.constData() + 4);
    node.keys.reserve(qsizetype(b.n + 1) * t.keyLength);
    node.keys.resize(qsizetype(b.n) * t.keyLength);
    node.ptrs.reserve(size_t(b.n) + 2);
    char *keys = node.keys.data();
    for (int i = 0; i < b.n; ++i) {
        std::memcpy(keys + qsizetype(i) * t.keyLength, b.key(i), size_t(t.keyLength));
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
    storeBlock(page, buf);
}

// A block's new bytes: written (or held back for the end of applyChanges()) and cached.
void MdxFile::storeBlock(uint32_t page, const QByteArray &bytes) {
    if (m_deferWrites)
        m_dirty[page] = bytes;
    else
        m_file.write(int64_t(page) * kPage, bytes);
    m_fileSize = std::max(m_fileSize, (int64_t(page) + 2) * kPage);
    m_cache[page] = bytes;
    m_entryCounts.erase(page);
}

// An entry put at position at of a leaf with room for it, the entries after it moved along:
// the bytes writeNode() would write for the leaf with the entry, without taking it apart.
void MdxFile::insertIntoLeaf(const TagInfo &t, uint32_t page, Block leaf, int at, const QByteArray &key,
                             uint32_t recno) {
    QByteArray bytes = std::move(leaf.data);
    char *d = bytes.data();
    char *item = d + 8 + qsizetype(at) * t.itemLength;
    std::memmove(item + t.itemLength, item, size_t(leaf.n - at) * size_t(t.itemLength));
    putU32(item, recno);
    std::memcpy(item + 4, key.constData(), size_t(t.keyLength));
    std::memset(item + 4 + t.keyLength, 0, size_t(t.itemLength - 4 - t.keyLength));
    putU32(d, uint32_t(leaf.n + 1));
    putU32(d + 8 + qsizetype(leaf.n + 1) * t.itemLength, 0); // no pointer past the last key: a leaf
    storeBlock(page, bytes);
}

// ---- single entries ----

void MdxFile::insertKey(int tag, const QByteArray &key, uint32_t recno) {
    revalidate();
    checkKey(info(tag), key);
    if (recno == 0)
        fail(QStringLiteral("tag %1: record number 0 cannot be indexed").arg(tagName(info(tag))));
    if (hasEntry(m_info[tag], key, recno))
        return; // already there
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    bool structural = false;
    insertEntry(scope, t, key, recno, structural);
    finishTag(t, structural, false);
    scope.commit();
}

bool MdxFile::removeKey(int tag, const QByteArray &key, uint32_t recno) {
    revalidate();
    checkKey(info(tag), key);
    if (!hasEntry(m_info[tag], key, recno))
        return false;
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    bool structural = false;
    if (!removeEntry(scope, t, key, recno, structural))
        fail(QStringLiteral("tag %1: an entry vanished while being removed").arg(tagName(t)));
    finishTag(t, structural, false);
    scope.commit();
    return true;
}

void MdxFile::applyChanges(int tag, std::vector<KeyEntry> removed, std::vector<KeyEntry> inserted) {
    revalidate();
    const TagInfo &ti = info(tag);
    for (const auto *list : {&removed, &inserted})
        for (const KeyEntry &e : *list) {
            checkKey(ti, e.key);
            if (e.recno == 0)
                fail(QStringLiteral("tag %1: record number 0 cannot be indexed").arg(tagName(ti)));
        }
    if (removed.empty() && inserted.empty())
        return;
    const auto inOrder = [&](const KeyEntry &a, const KeyEntry &b) {
        return cmpEntry(ti, a.key.constData(), a.recno, b.key.constData(), b.recno) < 0;
    };
    std::sort(removed.begin(), removed.end(), inOrder);
    std::sort(inserted.begin(), inserted.end(), inOrder);
    // Many new entries for a tag that holds not many more (an import into a small table, say):
    // the tag is made anew from the entries there and the new ones, in one pass, instead of
    // each new entry finding its place.
    if (removed.empty() && inserted.size() >= kRemakeAtLeast) {
        if (std::optional<KeyBlock> all = withInserted(tag, inserted, inserted.size() * kRemakeRatio)) {
            inserted = {};
            rebuildTree(tag, *all, ownPages(tag, pagesOfOtherTags(tag)));
            return;
        }
    }
    WriteScope scope(this);
    TagInfo &t = m_info[tag];
    bool structural = false;
    // Neighbouring entries share blocks: each block changed is written once, at the end.
    struct Deferred {
        MdxFile *f;
        ~Deferred() {
            f->m_deferWrites = false;
            f->m_dirty.clear();
        }
    } deferred{this};
    m_deferWrites = true;
    for (const KeyEntry &e : removed)
        removeEntry(scope, t, e.key, e.recno, structural);
    Finger finger;
    for (const KeyEntry &e : inserted)
        insertEntry(scope, t, e.key, e.recno, structural, &finger);
    writeDirtyBlocks();
    finishTag(t, structural, false);
    scope.commit();
}

// The entries of a tag with those of inserted (in tag order) among them, those there already
// passed over; nothing when the tag holds more than most entries.
std::optional<KeyBlock> MdxFile::withInserted(int tag, const std::vector<KeyEntry> &inserted,
                                              size_t most) const {
    const TagInfo &t = info(tag);
    KeyBlock all(t.keyLength);
    all.reserve(inserted.size());
    size_t i = 0;
    const auto add = [&](size_t k) {
        // A new entry given twice goes in once.
        if (k == 0 || cmpEntry(t, inserted[k].key.constData(), inserted[k].recno,
                               inserted[k - 1].key.constData(), inserted[k - 1].recno) != 0)
            all.append(inserted[k].key.constData(), inserted[k].recno);
    };
    // The leaves from left to right, each read once.
    size_t there = 0;
    bool tooMany = false;
    walkTree(t, [&](uint32_t, const Block &b) {
        if (!b.leaf)
            return true;
        there += size_t(b.n);
        if (there > most) {
            tooMany = true;
            return false;
        }
        for (int k = 0; k < b.n; ++k) {
            const char *key = b.key(k);
            const uint32_t recno = b.ptr(k);
            for (; i < inserted.size(); ++i) {
                const int cmp = cmpEntry(t, inserted[i].key.constData(), inserted[i].recno, key, recno);
                if (cmp > 0)
                    break;
                if (cmp < 0)
                    add(i);
            }
            all.append(key, recno);
        }
        return true;
    });
    if (tooMany)
        return std::nullopt;
    for (; i < inserted.size(); ++i)
        add(i);
    return all;
}

// Writes the blocks writeNode() held back, in file order, a run of adjacent blocks at a time. A
// few blocks between two held back are written with them, as they are (from the cache), so
// that the changed blocks of a tree spread over the file take a few large writes rather than
// one each.
void MdxFile::writeDirtyBlocks() {
    constexpr uint32_t kPagesPerBlock = kBlock / kPage;
    constexpr uint32_t kMostBridged = 8; // blocks between two changed ones written with them
    m_deferWrites = false;
    QByteArray run;
    uint32_t runStart = 0;
    const auto flush = [&] {
        if (!run.isEmpty())
            m_file.write(int64_t(runStart) * kPage, run);
        run.clear();
    };
    const auto runEnd = [&] { return runStart + uint32_t(run.size() / kPage); };
    // Whether the blocks from the run's end up to page are all cached, so can be written again.
    const auto bridgeable = [&](uint32_t page) {
        const uint32_t end = runEnd();
        if (page <= end || (page - end) % kPagesPerBlock != 0 || page - end > kMostBridged * kPagesPerBlock)
            return false;
        for (uint32_t p = end; p < page; p += kPagesPerBlock) {
            const auto it = m_cache.find(p);
            if (it == m_cache.end() || it->second.size() != kBlock)
                return false;
        }
        return true;
    };
    for (const auto &[page, bytes] : m_dirty) {
        if (!run.isEmpty() && run.size() < (1 << 20) && bridgeable(page))
            for (uint32_t p = runEnd(); p < page; p += kPagesPerBlock)
                run += m_cache.at(p);
        if (run.isEmpty() || page != runEnd() || run.size() >= (1 << 20)) {
            flush();
            runStart = page;
        }
        run += bytes;
    }
    flush();
    m_dirty.clear();
}

// Whether the tree holds the entry (key, recno).
bool MdxFile::hasEntry(const TagInfo &t, const QByteArray &key, uint32_t recno) const {
    Path path = descend(t, key.constData(), recno);
    if (!settleForward(t, path))
        return false;
    const Block b = block(t, path.back().first);
    const int i = path.back().second;
    return b.ptr(i) == recno && cmpKeys(t, b.key(i), key.constData()) == 0;
}

// Puts an entry into the tree within the running change; false when the tree holds it already.
// structural is set when blocks were split.
bool MdxFile::placeByFinger(const TagInfo &t, const Finger &finger, const char *key, uint32_t recno,
                            Path &path) const {
    if (finger.path.empty())
        return false;
    const Block b = block(t, finger.path.back().first);
    const int from = finger.path.back().second;
    // The entry comes after the last one, which is in this leaf.
    if (!b.leaf || from >= b.n || cmpEntry(t, b.key(from), b.ptr(from), key, recno) >= 0)
        return false;
    int lo = from + 1;
    if (cmpEntry(t, b.key(b.n - 1), b.ptr(b.n - 1), key, recno) < 0) {
        // After every entry of the leaf: its place is here only when that is past every entry.
        if (!finger.rightEdge)
            return false;
        lo = b.n;
    } else {
        lo = firstNotBefore(lo, b.n - 1,
                            [&](int i) { return cmpEntry(t, b.key(i), b.ptr(i), key, recno) < 0; });
    }
    path = finger.path;
    path.back().second = lo;
    return true;
}

// Whether each branch on the path leads to its last child.
bool MdxFile::onRightEdge(const TagInfo &t, const Path &path) const {
    for (size_t level = 0; level + 1 < path.size(); ++level)
        if (path[level].second != block(t, path[level].first).n)
            return false;
    return true;
}

bool MdxFile::insertEntry(WriteScope &scope, TagInfo &t, const QByteArray &key, uint32_t recno,
                          bool &structural, Finger *finger) {
    const int kl = t.keyLength;
    Path path;
    const bool byFinger = finger && placeByFinger(t, *finger, key.constData(), recno, path);
    if (!byFinger)
        path = descend(t, key.constData(), recno);
    {
        // descend() stops at the first entry at or after this one: is it this one?
        const Block b = block(t, path.back().first);
        const int i = path.back().second;
        if (i < b.n) {
            if (b.ptr(i) == recno && cmpKeys(t, b.key(i), key.constData()) == 0)
                return false;
        } else if (Path probe = path; settleForward(t, probe)) {
            const Block nb = block(t, probe.back().first);
            const int j = probe.back().second;
            if (nb.ptr(j) == recno && cmpKeys(t, nb.key(j), key.constData()) == 0)
                return false;
        }
    }
    scope.keepCounts(path);
    int level = int(path.size()) - 1;
    uint32_t page = path[size_t(level)].first;
    int at = path[size_t(level)].second;
    if (Block leaf = block(t, page); leaf.leaf && leaf.n < t.maxKeys) {
        insertIntoLeaf(t, page, std::move(leaf), at, key, recno);
        if (finger) {
            if (!byFinger)
                finger->rightEdge = onRightEdge(t, path);
            finger->path = std::move(path);
        }
        return true;
    }
    if (finger)
        finger->path.clear(); // blocks split: the tree changes its shape
    Node node = readNode(t, page);
    node.keys.insert(qsizetype(at) * kl, key);
    node.ptrs.insert(node.ptrs.begin() + at, recno);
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
    return true;
}

// Takes an entry out of the tree within the running change; false when it is not there.
// structural is set when blocks were given back.
bool MdxFile::removeEntry(WriteScope &scope, TagInfo &t, const QByteArray &key, uint32_t recno,
                          bool &structural) {
    const int kl = t.keyLength;
    Path path = descend(t, key.constData(), recno);
    if (!settleForward(t, path))
        return false;
    {
        const Block b = block(t, path.back().first);
        const int i = path.back().second;
        if (b.ptr(i) != recno || cmpKeys(t, b.key(i), key.constData()) != 0)
            return false;
    }
    scope.keepCounts(path);
    const int level = int(path.size()) - 1;
    const uint32_t page = path.back().first;
    const int at = path.back().second;
    Node node = readNode(t, page);
    const int count = node.count(kl);
    node.keys.remove(qsizetype(at) * kl, kl);
    node.ptrs.erase(node.ptrs.begin() + at);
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

// ---- checking ----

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

} // namespace gb::dbase
