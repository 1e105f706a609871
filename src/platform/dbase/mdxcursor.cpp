#include "platform/dbase/mdxfile.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/mdxfile_p.h"

#include <algorithm>
#include <cstdint>

// MdxFile: counting entries, and the cursor.

namespace gb::dbase {

using namespace mdxprivate;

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

int64_t MdxFile::entriesBefore(int tag, const QByteArray &key, uint32_t recno) const {
    revalidate();
    syncCounts();
    const TagInfo &t = info(tag);
    checkKey(t, key);
    const Path path = descend(t, key.constData(), recno);
    struct NoLeafCache {
        const MdxFile *f;
        ~NoLeafCache() { f->m_cacheLeaves = true; }
    } restore{this};
    m_cacheLeaves = false;
    int64_t budget = m_fileSize / kBlock + kMaxDepth + 2;
    // The entries of the leaf before the position, and those under the children left of the
    // path at every branch above it (their counts are kept, so a second rank reads no leaf).
    int64_t sum = path.back().second;
    for (size_t level = 0; level + 1 < path.size(); ++level) {
        const Block br = block(t, path[level].first);
        for (int j = 0; j < path[level].second; ++j) {
            bool past = false, complete = false;
            sum += countUnder(t, br.ptr(j), true, INT64_MAX, nullptr, past, complete, int(level) + 1, budget);
        }
    }
    return sum;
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
