#pragma once

#include "platform/dbase/dbfile.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gb::dbase {

// One tag of a production index.
struct TagDef {
    QByteArray name;          // at most 10 characters
    QByteArray expression;    // dBASE key expression
    QByteArray forExpression; // empty: every row
    char keyType = 'C';       // 'C', 'N' or 'D'
    int keyLength = 0;        // bytes of a key
    bool descending = false;
    bool unique = false;
};

struct KeyEntry {
    QByteArray key; // keyLength bytes
    uint32_t recno = 0;
};

// Many entries of one tag in one piece: key i is the keyLength bytes at i * keyLength, with
// record number recnos[i]. Takes a fraction of the memory of as many KeyEntry values.
class KeyBlock {
public:
    explicit KeyBlock(int keyLength) : m_keyLength(keyLength) {}
    int keyLength() const { return m_keyLength; }
    size_t size() const { return m_recnos.size(); }
    void reserve(size_t n) {
        m_keys.reserve(n * size_t(m_keyLength));
        m_recnos.reserve(n);
    }
    // key holds keyLength bytes.
    void append(const char *key, uint32_t recno) {
        m_keys.insert(m_keys.end(), key, key + m_keyLength);
        m_recnos.push_back(recno);
    }
    const char *key(size_t i) const { return m_keys.data() + i * size_t(m_keyLength); }
    uint32_t recno(size_t i) const { return m_recnos[i]; }

private:
    int m_keyLength;
    std::vector<char> m_keys;
    std::vector<uint32_t> m_recnos;
};

// A dBASE IV production index (.mdx): 1024-byte blocks, at most 47 tags, each tag a B-tree of
// fixed-width keys. Entries are kept in tag order: ascending by key (compareKeys of the tag's
// key type) or descending for a descending tag, equal keys by ascending record number.
//
// The file is shared between processes; the caller serialises writers with its table locks.
// Every reader re-checks the header's change counter, so a reader never walks pages that a
// writer has changed under it: cursors re-seek by (key, record number) when it moved.
//
// Damaged files (pointers outside the file, loops, impossible sizes) give DbError, never a
// crash or a hang.
class MdxFile {
public:
    static constexpr int kMaxTags = 47;

    MdxFile() = default;
    // Writes a new production index with no tags for the table whose file name is dbfName.
    static void create(const QString &path, const QByteArray &dbfName);

    void open(const QString &path, bool writable);
    void close() noexcept;
    bool isOpen() const { return m_file.isOpen(); }
    const QString &path() const { return m_file.path(); }

    // The tag list as last read; refresh() re-reads it when another process changed the file.
    const QVector<TagDef> &tags() const { return m_tags; }
    int findTag(const QByteArray &name) const; // case-insensitive; -1 when absent
    void refresh();
    // Flushes written blocks to disk.
    void sync();
    // Rewrites the table name the header holds (after the table was renamed).
    void setDataFileName(const QByteArray &dbfName);
    // The change counter of the file as on disk now; bumped by every change.
    uint32_t generation() const;
    // The table file's time of change (DbFile::modifiedNs) as the table recorded it after its
    // own last change; 0 when none was recorded (an index another program wrote). A table file
    // changed since then was changed by a program that did not keep this index.
    int64_t tableStamp() const;
    void setTableStamp(int64_t modifiedNs);
    // While the table holds its update lock nobody else changes the file: the header is then
    // compared with the one last seen only once, not before every step.
    void setSteady(bool steady) {
        m_steady = steady;
        m_checkedSteady = false;
    }

    // Adds a tag and fills it with entries (in any order). DbError when the file already holds
    // kMaxTags tags or the name is taken. Returns the tag's index.
    int addTag(const TagDef &def, std::vector<KeyEntry> entries);
    int addTag(const TagDef &def, const KeyBlock &entries);
    void deleteTag(int tag);
    // Replaces every entry of a tag (regenerating an index).
    void rebuildTag(int tag, std::vector<KeyEntry> entries);
    void rebuildTag(int tag, const KeyBlock &entries);
    // Replaces the entries of every tag, those of tag i given by entriesOf(i), one tag after the
    // other. Blocks shared by two tags (a damaged file) are not written over.
    void rebuildTags(const std::function<KeyBlock(int tag)> &entriesOf);
    void insertKey(int tag, const QByteArray &key, uint32_t recno);
    // Returns false when the entry was not there.
    bool removeKey(int tag, const QByteArray &key, uint32_t recno);
    // Many changes to one tag as one change of the file: the entries removed (those that are
    // not there are passed over), then those inserted (those there already are passed over),
    // each in tag order, so that neighbouring entries meet the blocks just written.
    void applyChanges(int tag, std::vector<KeyEntry> removed, std::vector<KeyEntry> inserted);

    // Entries between lo and hi inclusive, in tag order; a null bound is open. The entries under
    // each block are remembered while the file stays as it is (here and in other processes), so
    // counting again reads only a few branch blocks.
    int64_t countRange(int tag, const QByteArray *lo, const QByteArray *hi) const;
    // How many entries come before (key, recno) in tag order: the rank of that entry when the tag
    // holds it. recno 0 counts those before every entry of the key. Found by descending once and
    // counting the subtrees left of the way down, whose counts are kept as countRange keeps them.
    int64_t entriesBefore(int tag, const QByteArray &key, uint32_t recno) const;
    // Checks one tag's tree (order, page pointers, counts); returns a problem per line, empty
    // when it is sound.
    QStringList check(int tag) const;

    // A position in one tag. Stays valid across changes by other cursors and processes.
    class Cursor {
    public:
        Cursor() = default;
        Cursor(const MdxFile *file, int tag);
        bool first();
        bool last();
        // First entry at or after (key, recno) in tag order; false when there is none.
        bool seek(const QByteArray &key, uint32_t recno);
        // Last entry at or before (key, recno) in tag order.
        bool seekLast(const QByteArray &key, uint32_t recno);
        bool next();
        bool prev();
        // Moves over up to count entries, forward (count > 0) or backward (count < 0), as many
        // next() or prev() calls would, but stops before the first entry outside lo..hi (a null
        // bound is open). Returns how many entries it moved over; stays where it was when that
        // is none. Whole subtrees are passed over by their entry counts (see countRange).
        int64_t skip(int64_t count, const QByteArray *lo, const QByteArray *hi);
        bool isValid() const { return m_valid; }
        const QByteArray &key() const { return m_key; }
        uint32_t recno() const { return m_recno; }

    private:
        // implementation state: file, tag, path of (page, index) pairs, generation seen
        const MdxFile *m_file = nullptr;
        int m_tag = -1;
        bool m_valid = false;
        QByteArray m_key;
        uint32_t m_recno = 0;
        std::vector<std::pair<uint32_t, int>> m_path;
        uint32_t m_generation = 0;
        // Takes the entry at the end of path (settled on an entry) as the position.
        bool take(std::vector<std::pair<uint32_t, int>> &&path);
        bool moveTo(const QByteArray &key, uint64_t recno, bool backward);
        friend class MdxFile;
    };

private:
    // Positions from the root down to a leaf: (page, index of the child or entry) per level.
    using Path = std::vector<std::pair<uint32_t, int>>;

    // What a tag's header says, and its raw bytes (rewritten with the fields we change).
    struct TagInfo {
        QByteArray raw;          // the tag header block
        uint32_t headerPage = 0; // page of the tag header
        uint32_t root = 0;       // page of the root block
        int keyLength = 0;
        int itemLength = 0; // key item: 4-byte pointer + key, a multiple of 4
        int maxKeys = 0;    // keys per block
        char keyType = 'C';
        bool descending = false;
    };

    // A decoded block of a tag's tree.
    struct Node {
        bool leaf = true;
        uint32_t aux = 0;           // bytes 4..7 of the block, kept as found
        std::vector<uint32_t> ptrs; // leaf: a record number per key; branch: one more than keys
        QByteArray keys;            // count() keys of keyLength bytes
        int count(int keyLength) const { return int(keys.size() / keyLength); }
    };

    class Block; // read-only view of a block
    class WriteScope;
    friend class WriteScope;

    [[noreturn]] void fail(const QString &what) const;
    QString tagName(const TagInfo &t) const;
    void finishTag(TagInfo &t, bool structural, bool wholeHeader);
    void revalidate() const;
    void loadTags() const;
    const TagInfo &info(int tag) const;
    int cmpKeys(const TagInfo &t, const char *a, const char *b) const;
    int cmpEntry(const TagInfo &t, const char *key, uint32_t recno, const char *k2, uint64_t r2) const;
    // applyChanges() makes a tag anew when at least kRemakeAtLeast entries come to a tag that
    // holds at most kRemakeRatio times as many.
    static constexpr size_t kRemakeAtLeast = 1024;
    static constexpr size_t kRemakeRatio = 2;
    std::optional<KeyBlock> withInserted(int tag, const std::vector<KeyEntry> &inserted, size_t most) const;
    bool blockInFile(uint32_t page) const;
    Block block(const TagInfo &t, uint32_t page) const;
    Path descend(const TagInfo &t, const char *key, uint64_t recno) const;
    bool lastEntryAtLeast(const TagInfo &t, uint32_t page, const char *key, uint64_t recno) const;
    void descendEdge(const TagInfo &t, Path &path, uint32_t page, bool first) const;
    bool settleForward(const TagInfo &t, Path &path) const;
    bool nextLeaf(const TagInfo &t, Path &path) const;
    bool stepBackward(const TagInfo &t, Path &path) const;
    // Visits the blocks of a tag's tree, each once, a branch before its children and those from
    // left to right, until visit says false. A block reached twice, a tree deeper than kMaxDepth
    // or with more blocks than the file is a DbError.
    void walkTree(const TagInfo &t, const std::function<bool(uint32_t page, const Block &b)> &visit) const;
    std::vector<uint32_t> treePages(const TagInfo &t) const;
    std::optional<std::unordered_set<uint32_t>> pagesOfOtherTags(int tag) const;
    void rebuildTree(int tag, const KeyBlock &entries, std::vector<uint32_t> reuse);
    std::vector<uint32_t> ownPages(int tag, const std::optional<std::unordered_set<uint32_t>> &others) const;
    void syncCounts() const;
    int64_t countUnder(const TagInfo &t, uint32_t page, bool forward, int64_t cap, const QByteArray *bound,
                       bool &past, bool &complete, int depth, int64_t &budget) const;
    int64_t runLength(const TagInfo &t, const Path &path, bool forward, int64_t cap,
                      const QByteArray *bound) const;
    void advance(const TagInfo &t, Path &path, bool forward, int64_t k) const;
    void descendToOffset(const TagInfo &t, Path &path, uint32_t page, bool forward, int64_t k) const;
    void checkKey(const TagInfo &t, const QByteArray &key) const;

    Node readNode(const TagInfo &t, uint32_t page) const;
    void writeNode(const TagInfo &t, uint32_t page, const Node &node);
    void storeBlock(uint32_t page, const QByteArray &bytes);
    void insertIntoLeaf(const TagInfo &t, uint32_t page, Block leaf, int at, const QByteArray &key,
                        uint32_t recno);
    uint32_t allocBlock();
    void freeBlock(uint32_t page);
    std::vector<uint32_t> allocBlocks(size_t count, std::vector<uint32_t> reuse);
    bool hasEntry(const TagInfo &t, const QByteArray &key, uint32_t recno) const;
    // Where the last of a run of entries in tag order went, while the tree keeps its shape: the
    // next one's place is often in the same leaf, or past the tree's last entry, and is found
    // there without descending from the root.
    struct Finger {
        Path path;              // to the last entry
        bool rightEdge = false; // the path runs along the tree's right edge
    };
    bool placeByFinger(const TagInfo &t, const Finger &finger, const char *key, uint32_t recno,
                       Path &path) const;
    bool onRightEdge(const TagInfo &t, const Path &path) const;
    bool insertEntry(WriteScope &scope, TagInfo &t, const QByteArray &key, uint32_t recno, bool &structural,
                     Finger *finger = nullptr);
    bool removeEntry(WriteScope &scope, TagInfo &t, const QByteArray &key, uint32_t recno, bool &structural);
    void writeDirtyBlocks();
    void unlinkChild(TagInfo &t, const Path &path, int level);
    void propagateLastKey(const TagInfo &t, const Path &path, int level, const char *key);
    void buildTree(TagInfo &t, const KeyBlock &entries, std::vector<uint32_t> reuse);
    KeyBlock toBlock(const TagInfo &t, const std::vector<KeyEntry> &entries) const;
    void writeTagTable();
    static QByteArray makeTagHeader(const TagDef &def, const TagInfo &t);

    DbFile m_file;
    mutable QVector<TagDef> m_tags;
    mutable QVector<TagInfo> m_info;      // parallel to m_tags
    mutable QByteArray m_seenHeader;      // the file header's first bytes when last read
    bool m_steady = false;                // setSteady()
    mutable bool m_checkedSteady = false; // the header was compared since the file became steady
    mutable uint32_t m_stamp = 0;         // bumped whenever the file changed since we last looked
    mutable int64_t m_fileSize = 0;
    mutable uint32_t m_pageCount = 0;                         // header: pages in the file
    mutable uint32_t m_firstFree = 0;                         // header: first free block (page), 0 when none
    mutable uint32_t m_freeBlocks = 0;                        // header: free blocks
    mutable uint32_t m_generation = 0;                        // header: change counter
    mutable std::unordered_map<uint32_t, QByteArray> m_cache; // blocks by page, valid for m_stamp
    mutable bool m_cacheLeaves = true;
    // Entries under a block (leaf or branch) by page, as counted while m_stamp was m_countsStamp.
    mutable std::unordered_map<uint32_t, int64_t> m_entryCounts;
    mutable uint32_t m_countsStamp = 0;
    int m_sizeDelta = 0; // blocks taken (+) or given back (-) by the running change
    // While applyChanges() runs, writeNode() keeps the blocks here (and in the cache) and they
    // are written once at its end.
    bool m_deferWrites = false;
    std::map<uint32_t, QByteArray> m_dirty;
};

} // namespace gb::dbase
