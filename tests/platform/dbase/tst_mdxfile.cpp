/*
 * Exercises MdxFile, a dBASE production index, from end to end: creating and reopening files, bulk
 * loads and single or batched changes, cursor seeks and walks, range counts and ranks, the tag
 * limit, reuse of space, readers that see a writer's changes, damaged files, and a separate dump
 * program reading the file. Most tests keep an ordered model next to the index and compare walks,
 * counts and ranks against it. The model is a std::set sorted by Order, which mirrors the tag's
 * key order. Helpers in the anonymous namespace build padded keys and tag definitions, walk a tag
 * through a Cursor in either direction, and patch raw file bytes as little-endian words. Most
 * tests write their files into the temporary directory owned by the test object and call
 * MdxFile::create before opening each one.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/mdxfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

using namespace gb::dbase;

namespace {

// Path of the separate dump program; indexDumpReadsOurFile skips itself when nothing exists at
// this path.
const QString kIndexDump = QStringLiteral("/usr/bin/index_dump");

// One entry as the model holds it: the key's raw bytes, already padded to the tag's key length,
// and its record number.
struct Entry {
    QByteArray key;
    uint32_t recno = 0;
};

// Tag order as the index keeps it: key (memcmp for 'C', the double for 'D'), reversed for a
// descending tag, then ascending record number.
struct Order {
    // Key type as the tag defines it; only 'D' is read as a date double, and every other type
    // compares as bytes.
    char type = 'C';
    bool descending = false;
    // Returns -1, 0 or 1. For 'D' both keys must hold at least 8 bytes, read as host-order
    // doubles. Otherwise it compares a.size() bytes, so both keys must have one length, as charKey
    // makes them.
    int compareKey(const QByteArray &a, const QByteArray &b) const {
        int c = 0;
        if (type == 'D') {
            double x, y;
            std::memcpy(&x, a.constData(), 8);
            std::memcpy(&y, b.constData(), 8);
            // Equal doubles give 0, and so does any pair where neither value is below the other.
            c = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            c = std::memcmp(a.constData(), b.constData(), size_t(a.size()));
            // Reduces memcmp's result to -1, 0 or 1, the same range the date branch gives.
            c = (c > 0) - (c < 0);
        }
        // Descending reverses only the key comparison; operator() still puts record numbers in
        // ascending order within one key.
        return descending ? -c : c;
    }
    // Strict weak order for std::set and std::sort. Equal keys fall back to the record number, so
    // in a descending tag keys B then A come out as (B,1), (B,2), (A,1). The same key with the
    // same record number twice is one set element.
    bool operator()(const Entry &a, const Entry &b) const {
        const int c = compareKey(a.key, b.key);
        return c != 0 ? c < 0 : a.recno < b.recno;
    }
};

using Model = std::set<Entry, Order>;

// Cuts text to length bytes or pads it on the right with blanks: charKey("AB", 4) gives "AB  " and
// charKey("ABCDEF", 4) gives "ABCD".
QByteArray charKey(const QByteArray &text, int length) {
    QByteArray k = text.left(length);
    k.append(QByteArray(length - k.size(), ' '));
    return k;
}

// Stores the Julian day as the 8 raw bytes of a host-order double, the form Order::compareKey
// reads back for type 'D'.
QByteArray dateKey(double julian) {
    QByteArray k(8, '\0');
    std::memcpy(k.data(), &julian, 8);
    return k;
}

// A character tag whose expression is UPPER of its own name, so charTag("NAME", 20) gives
// "UPPER(NAME)". unique and forExpression keep TagDef's defaults.
TagDef charTag(const QByteArray &name, int length, bool descending = false) {
    TagDef d;
    d.name = name;
    d.expression = "UPPER(" + name + ")";
    d.keyType = 'C';
    d.keyLength = length;
    d.descending = descending;
    return d;
}

// Converts model entries into the KeyEntry form that addTag, rebuildTag and applyChanges take,
// keeping their order.
std::vector<KeyEntry> toKeyEntries(const std::vector<Entry> &v) {
    std::vector<KeyEntry> out;
    out.reserve(v.size());
    for (const Entry &e : v)
        out.push_back(KeyEntry{e.key, e.recno});
    return out;
}

// Collects a tag's entries in tag order by stepping a fresh cursor from first() until next()
// reports the end; an empty tag gives an empty vector.
std::vector<Entry> walkForward(const MdxFile &mdx, int tag) {
    std::vector<Entry> out;
    MdxFile::Cursor c(&mdx, tag);
    for (bool ok = c.first(); ok; ok = c.next())
        out.push_back({c.key(), c.recno()});
    return out;
}

// Collects entries from last() through prev(), then reverses them, so the result compares directly
// with walkForward's and with a sorted model; a difference shows that stepping back disagrees with
// stepping forward.
std::vector<Entry> walkBackward(const MdxFile &mdx, int tag) {
    std::vector<Entry> out;
    MdxFile::Cursor c(&mdx, tag);
    for (bool ok = c.last(); ok; ok = c.prev())
        out.push_back({c.key(), c.recno()});
    std::reverse(out.begin(), out.end());
    return out;
}

// Compares two entry lists element by element and logs the first size or entry difference, so a
// failing QVERIFY shows where the lists part.
bool sameEntries(const std::vector<Entry> &a, const std::vector<Entry> &b) {
    if (a.size() != b.size()) {
        qWarning() << "sizes differ:" << a.size() << b.size();
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].recno != b[i].recno) {
            qWarning() << "entry" << i << "differs:" << a[i].key << a[i].recno << b[i].key << b[i].recno;
            return false;
        }
    return true;
}

// What is wrong with a tag that should hold expected after a change (walked both ways, its
// tree checked, the rank of every step-th entry, and as a second object opening the file sees
// it) while the other tag still holds otherEntries; empty when nothing is.
QString problemsAfterChange(const MdxFile &mdx, const QString &file, int tag,
                            const std::vector<Entry> &expected, int other,
                            const std::vector<Entry> &otherEntries, size_t step) {
    // The returned text names the first failing check; later checks are not run once one fails.
    if (!sameEntries(walkForward(mdx, tag), expected))
        return QStringLiteral("the entries walked forward differ");
    if (!sameEntries(walkBackward(mdx, tag), expected))
        return QStringLiteral("the entries walked backward differ");
    // check() returns the problems it finds in a tag's tree, empty for none. The untouched tag is
    // checked as well, because a change to one tag must not disturb the other's blocks.
    if (const QStringList p = mdx.check(tag); !p.isEmpty())
        return p.join(QLatin1Char('\n'));
    if (const QStringList p = mdx.check(other); !p.isEmpty())
        return QStringLiteral("the other tag: ") + p.join(QLatin1Char('\n'));
    if (!sameEntries(walkForward(mdx, other), otherEntries))
        return QStringLiteral("the other tag's entries changed");
    // entriesBefore(tag, key, recno) must equal the entry's position in tag order, since the i-th
    // expected entry has exactly i entries before it. step thins this out: step 37 over 370
    // entries tests positions 0, 37, ..., 333, ten ranks.
    for (size_t i = 0; i < expected.size(); i += step)
        if (const int64_t rank = mdx.entriesBefore(tag, expected[i].key, expected[i].recno);
            rank != int64_t(i))
            return QStringLiteral("entry %1 is ranked %2").arg(i).arg(rank);
    // A separate object opened read-only reads the file afresh, so this checks what a new reader
    // of the file sees.
    MdxFile second;
    second.open(file, false);
    if (!sameEntries(walkForward(second, tag), expected))
        return QStringLiteral("a second object walks other entries");
    return QString();
}

// The model's entries in set order, which is the tag order Order defines.
std::vector<Entry> fromModel(const Model &m) {
    return std::vector<Entry>(m.begin(), m.end());
}

// Whole file contents, or an empty array when the file cannot be opened.
QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces the file's contents and returns true only when every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Reads a 32-bit little-endian value at pos byte by byte, independent of the host's byte order;
// pos+3 must lie inside bytes. Bytes 01 02 00 00 give 0x201 = 513.
uint32_t le32At(const QByteArray &bytes, qsizetype pos) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + pos);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes v as 4 little-endian bytes at pos, the inverse of le32At; bytes must already cover pos to
// pos+3.
void putLe32At(QByteArray &bytes, qsizetype pos, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[pos + i] = char((v >> (8 * i)) & 0xff);
}

// A minimal dBASE IV table with one character field, so that other programs find the table
// that the production index names.
QByteArray minimalDbf(const QByteArray &field, int width, const std::vector<QByteArray> &values) {
    // Each record is one leading byte, written as a blank below, followed by the field's width
    // bytes.
    const int recordLength = 1 + width;
    // A 32-byte table header, one 32-byte field descriptor, and the single terminator byte written
    // at offset 64.
    const int headerLength = 32 + 32 + 1;
    QByteArray dbf(headerLength, '\0');
    dbf[0] = 0x03;
    dbf[1] = 126;
    dbf[2] = 1;
    dbf[3] = 1;
    // Record count at offset 4, then header and record lengths as 16-bit little-endian values at
    // offsets 8 and 10.
    putLe32At(dbf, 4, uint32_t(values.size()));
    dbf[8] = char(headerLength & 0xff);
    dbf[9] = char(headerLength >> 8);
    dbf[10] = char(recordLength & 0xff);
    dbf[11] = char(recordLength >> 8);
    dbf[28] = 1; // has a production index
    // The field name fills at most 10 bytes of the descriptor; the rest stays zero.
    std::memcpy(dbf.data() + 32, field.constData(), size_t(std::min<qsizetype>(field.size(), 10)));
    dbf[32 + 11] = 'C';
    dbf[32 + 16] = char(width);
    dbf[64] = 0x0D;
    // Records follow the header in the given order, each value padded or cut to width by charKey;
    // a 0x1A byte ends the data.
    for (const QByteArray &v : values) {
        dbf.append(' ');
        dbf.append(charKey(v, width));
    }
    dbf.append(char(0x1A));
    return dbf;
}

} // namespace

// Qt Test runs each private slot as a test; each slot ending in _data supplies the rows that its
// partner slot reads with QFETCH.
class TestMdxFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createOpenRoundTrip();
    void bulkWalks_data();
    void bulkWalks();
    void randomInsertRemove_data();
    void randomInsertRemove();
    void seekAndSeekLast();
    void changesAppliedTogether();
    void manyNewEntriesRemakeASmallTag_data();
    void manyNewEntriesRemakeASmallTag();
    void duplicatesAcrossLeaves();
    void countRange();
    void deleteAddAndLimit();
    void spaceIsReused();
    void secondObjectSeesChanges();
    void damagedFiles_data();
    void damagedFiles();
    void headerCountsAreNotTrusted_data();
    void headerCountsAreNotTrusted();
    void freeListTakesOnlyFreeBlocks();
    void rebuildLeavesSharedBlocksAlone();
    void indexDumpReadsOurFile();
    void performance();

private:
    // Created once for the test object and shared by the tests; rows of a data-driven test reuse
    // one file name, so each row calls MdxFile::create first.
    QTemporaryDir m_dir;
    // Full path of name inside the shared temporary directory.
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

// Adds three tags of different kinds through a writable object, then expects a read-only reopen to
// return the same definitions and entries and to refuse changes. It also expects the reader to
// notice a rename made by another writer.
void TestMdxFile::createOpenRoundTrip() {
    const QString file = path(QStringLiteral("round.mdx"));
    MdxFile::create(file, "/some/folder/round.dbf");
    TagDef a = charTag("NAME", 20);
    TagDef b = charTag("CITY", 30, true);
    b.unique = true;
    b.forExpression = "ACTIVE .AND. .NOT. DELETED()";
    TagDef c;
    c.name = "BORN";
    c.expression = "BIRTHDATE";
    c.keyType = 'D';
    c.keyLength = 8;
    {
        // The writer object lives only inside this block; the raw byte reads and the read-only
        // reopen below happen after it is destroyed.
        MdxFile mdx;
        mdx.open(file, true);
        QCOMPARE(mdx.tags().size(), 0);
        // The test expects generation() to change once tags have been added.
        const uint32_t g0 = mdx.generation();
        // addTag returns the new tag's index, counting from 0 in the order tags are added. Entries
        // may arrive unsorted: SMITH comes before JONES here.
        QCOMPARE(mdx.addTag(a, {{charKey("SMITH", 20), 1}, {charKey("JONES", 20), 2}}), 0);
        // An empty entry list is accepted and gives a tag on which a cursor finds nothing, as
        // checked below.
        QCOMPARE(mdx.addTag(b, {}), 1);
        QCOMPARE(mdx.addTag(c, {{dateKey(2451545.0), 1}}), 2);
        QVERIFY(mdx.generation() != g0);
    }
    const QByteArray bytes = readAll(file);
    // The header holds the table's base name without folder or extension, in upper case, followed
    // here by a zero byte: "/some/folder/round.dbf" becomes "ROUND".
    QCOMPARE(bytes.mid(4, 6), QByteArray("ROUND\0", 6));
    QCOMPARE(int(bytes[24]), 1); // production index
    MdxFile mdx;
    mdx.open(file, false);
    QCOMPARE(mdx.tags().size(), 3);
    const TagDef defs[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const TagDef &got = mdx.tags()[i];
        QCOMPARE(got.name, defs[i].name);
        QCOMPARE(got.expression, defs[i].expression);
        QCOMPARE(got.forExpression, defs[i].forExpression);
        QCOMPARE(got.keyType, defs[i].keyType);
        QCOMPARE(got.keyLength, defs[i].keyLength);
        QCOMPARE(got.descending, defs[i].descending);
        QCOMPARE(got.unique, defs[i].unique);
        QVERIFY(mdx.check(i).isEmpty());
    }
    // findTag ignores case, so "city" finds CITY, and returns -1 when no tag matches.
    QCOMPARE(mdx.findTag("city"), 1);
    QCOMPARE(mdx.findTag("nope"), -1);
    const std::vector<Entry> names = walkForward(mdx, 0);
    QCOMPARE(names.size(), size_t(2));
    // Tag order, not insertion order: JONES with record 2 comes before SMITH with record 1.
    QCOMPARE(names[0].key, charKey("JONES", 20));
    QCOMPARE(names[1].recno, 1u);
    // Null bounds mean an unbounded range, so this counts the whole of the empty tag.
    QCOMPARE(mdx.countRange(1, nullptr, nullptr), 0);
    MdxFile::Cursor empty(&mdx, 1);
    QVERIFY(!empty.first());
    QVERIFY(!empty.last());
    QVERIFY(!empty.isValid());
    QVERIFY_THROWS_EXCEPTION(DbError, mdx.insertKey(0, charKey("X", 20), 3)); // read-only
    // Renaming the data file is a change too, so the read-only object refuses it.
    QVERIFY_THROWS_EXCEPTION(DbError, mdx.setDataFileName("OTHER.DBF"));

    // Renaming the table rewrites the name the header holds; a reader notices the change.
    MdxFile writer;
    writer.open(file, true);
    // mdx is the read-only object from above; its generation is taken before the second writer
    // changes the file.
    const uint32_t g = mdx.generation();
    writer.setDataFileName("/elsewhere/Renamed.dbf");
    // After sync() the reader's generation already differs without any refresh(); refresh() then
    // reloads its tags.
    writer.sync();
    QVERIFY(mdx.generation() != g);
    // The name field is compared as 16 bytes, the 7 letters of RENAMED plus 9 zero bytes, so
    // nothing of an earlier name may remain.
    QCOMPARE(readAll(file).mid(4, 16), QByteArray("RENAMED").append(QByteArray(9, '\0')));
    mdx.refresh();
    QCOMPARE(mdx.tags().size(), 3);
    QCOMPARE(walkForward(mdx, 0).size(), size_t(2));
}

// Rows vary key length, direction, entry count, how many distinct values the keys draw from, date
// keys, and a shared prefix.
void TestMdxFile::bulkWalks_data() {
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct");
    QTest::addColumn<bool>("dates");
    // Keys that share their first `shared` bytes and differ in the two after them (bytes of either
    // half of the range, as text of other code pages has them).
    QTest::addColumn<int>("shared");
    QTest::newRow("short keys, many duplicates") << 10 << false << 5000 << 40 << false << 0;
    QTest::newRow("descending, many duplicates") << 10 << true << 5000 << 40 << false << 0;
    QTest::newRow("30-byte keys, few duplicates") << 30 << false << 3000 << 2500 << false << 0;
    QTest::newRow("100-byte keys descending") << 100 << true << 2000 << 300 << false << 0;
    // All 1500 entries share one key, so their order rests on record numbers alone.
    QTest::newRow("single key") << 12 << false << 1500 << 1 << false << 0;
    // One entry, the smallest tag that is not empty.
    QTest::newRow("one entry") << 12 << false << 1 << 1 << false << 0;
    QTest::newRow("dates") << 8 << false << 4000 << 700 << true << 0;
    QTest::newRow("dates descending") << 8 << true << 4000 << 700 << true << 0;
    // With shared 6 the keys agree in their first 6 bytes and differ only in bytes 7 and 8,
    // counting from 1.
    QTest::newRow("differing in bytes 7 and 8") << 20 << false << 3000 << 900 << false << 6;
    QTest::newRow("differing in bytes 8 and 9") << 20 << true << 3000 << 900 << false << 7;
    QTest::newRow("differing past 16 bytes") << 40 << false << 3000 << 900 << false << 17;
    QTest::newRow("differing in the last two bytes") << 13 << false << 3000 << 600 << false << 11;
    QTest::newRow("differing in the last two, descending") << 13 << true << 3000 << 600 << false << 11;
}

void TestMdxFile::bulkWalks() {
    QFETCH(int, keyLength);
    QFETCH(bool, descending);
    QFETCH(int, count);
    QFETCH(int, distinct);
    QFETCH(bool, dates);
    QFETCH(int, shared);
    const QString file = path(QStringLiteral("bulk.mdx"));
    MdxFile::create(file, "bulk");
    // The seed depends on the row, so each row gets its own keys, and the same keys on every run.
    QRandomGenerator rng(uint32_t(count * 7 + keyLength + shared));
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        // v is in [0, distinct), so each key gets about count/distinct entries: 5000 entries over
        // 40 values give roughly 125 each.
        const int v = int(rng.bounded(distinct));
        QByteArray key;
        if (dates)
            key = dateKey(2400000.0 + v * 1.5 - 300);
        else if (shared > 0)
            key = charKey(QByteArray(shared, 'P') + char(0x40 + v / 16 * 3 % 0xBF) + char(0x70 + v % 16 * 9),
                          keyLength);
        else
            key = charKey("K" + QByteArray::number(v * 7919 % 100003), keyLength);
        // Record numbers 1..count in generation order keep every entry distinct even where keys
        // repeat.
        entries.push_back({key, uint32_t(i + 1)});
    }
    TagDef def = charTag("T", keyLength, descending);
    if (dates)
        def.keyType = 'D';
    MdxFile mdx;
    mdx.open(file, true);
    // addTag bulk-loads the entries in their generated, unsorted order.
    const int tag = mdx.addTag(def, toKeyEntries(entries));
    // The expected list is sorted afterwards with the tag's own Order, so position i holds the
    // i-th entry in tag order.
    std::sort(entries.begin(), entries.end(), Order{def.keyType, descending});
    QVERIFY(sameEntries(walkForward(mdx, tag), entries));
    QVERIFY(sameEntries(walkBackward(mdx, tag), entries));
    // With no bounds, countRange must count every entry, duplicates included.
    QCOMPARE(mdx.countRange(tag, nullptr, nullptr), int64_t(count));
    QCOMPARE(mdx.check(tag), QStringList());
    // The same after reopening, through a read-only object.
    MdxFile other;
    other.open(file, false);
    QVERIFY(sameEntries(walkForward(other, tag), entries));
}

void TestMdxFile::randomInsertRemove_data() {
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("alphabet");
    QTest::newRow("ascending, duplicates") << 12 << false << 300;
    QTest::newRow("descending, duplicates") << 12 << true << 300;
    QTest::newRow("long keys, narrow blocks") << 90 << false << 5000;
    // alphabet 1 makes every key "k0" padded, so all order comes from record numbers.
    QTest::newRow("one key") << 8 << false << 1;
}

void TestMdxFile::randomInsertRemove() {
    QFETCH(int, keyLength);
    QFETCH(bool, descending);
    QFETCH(int, alphabet);
    const QString file = path(QStringLiteral("random.mdx"));
    MdxFile::create(file, "random");
    MdxFile mdx;
    mdx.open(file, true);
    const int tag = mdx.addTag(charTag("R", keyLength, descending), {});
    // The model mirrors the tag: every change below goes to both, and verify compares them.
    Model model(Order{'C', descending});
    QRandomGenerator rng(uint32_t(keyLength * 31 + alphabet));
    // Keys "k0" to "k<alphabet-1>" padded to keyLength; with alphabet 300 and thousands of draws,
    // most keys repeat many times.
    auto randomKey = [&] { return charKey("k" + QByteArray::number(rng.bounded(alphabet)), keyLength); };
    // Returns an empty string when the tag matches the model in both walks, in check() and in its
    // count; otherwise returns the first difference with its step number.
    auto verify = [&](int step) {
        const std::vector<Entry> expected = fromModel(model);
        if (!sameEntries(walkForward(mdx, tag), expected))
            return QStringLiteral("forward walk differs at step %1").arg(step);
        if (!sameEntries(walkBackward(mdx, tag), expected))
            return QStringLiteral("backward walk differs at step %1").arg(step);
        const QStringList problems = mdx.check(tag);
        if (!problems.isEmpty())
            return QStringLiteral("step %1: %2").arg(step).arg(problems.join(QLatin1Char('\n')));
        if (mdx.countRange(tag, nullptr, nullptr) != int64_t(model.size()))
            return QStringLiteral("count differs at step %1").arg(step);
        return QString();
    };
    // Grow to several levels, then churn, then drain.
    const int phases[][2] = {{12000, 90}, {8000, 50}, {12000, 5}};
    int step = 0;
    uint32_t nextRecno = 1;
    for (const auto &phase : phases) {
        for (int i = 0; i < phase[0]; ++i, ++step) {
            // An empty model forces an insert, because a removal has to pick an existing entry.
            const bool insert = int(rng.bounded(100)) < phase[1] || model.empty();
            if (insert) {
                const Entry e{randomKey(),
                              rng.bounded(4) == 0 ? uint32_t(rng.bounded(nextRecno) + 1) : nextRecno++};
                mdx.insertKey(tag, e.key, e.recno);
                model.insert(e);
            } else if (rng.bounded(10) == 0) {
                // Removing an entry that is not there changes nothing.
                const Entry e{randomKey(), nextRecno + 5};
                QVERIFY(!mdx.removeKey(tag, e.key, e.recno));
            } else {
                auto it = model.begin();
                // rng.bounded(n) is in [0, n), so the iterator always lands on an existing entry.
                std::advance(it, rng.bounded(int(model.size())));
                QVERIFY(mdx.removeKey(tag, it->key, it->recno));
                model.erase(it);
            }
            // Full verification every 700 steps, starting at step 0.
            if (step % 700 == 0) {
                const QString problem = verify(step);
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
            }
        }
    }
    // Drains whatever is left so that the tag ends empty, then verifies once more.
    while (!model.empty()) {
        auto it = model.begin();
        std::advance(it, rng.bounded(int(model.size())));
        QVERIFY(mdx.removeKey(tag, it->key, it->recno));
        model.erase(it);
    }
    const QString problem = verify(step);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // An emptied tag must still take inserts: the same cursor finds nothing, and after the insert
    // it finds the new entry.
    MdxFile::Cursor c(&mdx, tag);
    QVERIFY(!c.first());
    mdx.insertKey(tag, randomKey(), 1);
    QVERIFY(c.first());
}

// Many removals and insertions applied as one change (blocks emptied and given back, blocks
// split, entries already there or not there) leave the entries of the model, a sound tree and
// the ranks of every entry right, here and for a second object that opens the file afterwards.
void TestMdxFile::changesAppliedTogether() {
    const QString file = path(QStringLiteral("together.mdx"));
    MdxFile::create(file, "together");
    MdxFile mdx;
    mdx.open(file, true);
    const int tag = mdx.addTag(charTag("T", 12), {});
    // A second, descending tag with other keys, filled alongside; it must come through every
    // change unaltered.
    const int other = mdx.addTag(charTag("U", 8, true), {});
    Model model(Order{'C', false});
    QRandomGenerator rng(7);
    auto randomKey = [&] { return charKey("k" + QByteArray::number(rng.bounded(300)), 12); };
    for (uint32_t r = 1; r <= 6000; ++r) {
        const Entry e{randomKey(), r};
        mdx.insertKey(tag, e.key, e.recno);
        // r % 97 gives the other tag 97 distinct keys.
        mdx.insertKey(other, charKey(QByteArray::number(r % 97), 8), r);
        model.insert(e);
    }
    // Snapshot of the other tag, compared after each applyChanges.
    const std::vector<Entry> otherBefore = walkForward(mdx, other);
    uint32_t nextRecno = 6001;
    for (int round = 0; round < 3; ++round) {
        std::vector<KeyEntry> removed, inserted;
        // A run of neighbours (whole leaves), scattered entries and some that are not there.
        auto it = model.begin();
        // The start leaves at least 2000 entries after it, so the 1500 erasures below never reach
        // end(); the model holds 6000 entries when round 0 begins.
        std::advance(it, rng.bounded(int(model.size()) - 2000));
        for (int i = 0; i < 1500; ++i) {
            removed.push_back({it->key, it->recno});
            // erase returns the next element, so the loop removes 1500 consecutive entries in tag
            // order.
            it = model.erase(it);
        }
        for (int i = 0; i < 300 && !model.empty(); ++i) {
            auto at = model.begin();
            std::advance(at, rng.bounded(int(model.size())));
            removed.push_back({at->key, at->recno});
            model.erase(at);
        }
        // A record number far past any handed out in these rounds, so this removal must find
        // nothing and change nothing.
        removed.push_back({randomKey(), nextRecno + 100000});
        // Round r inserts 1000 + 1500*r new entries: 1000, then 2500, then 4000.
        for (int i = 0; i < 1000 + round * 1500; ++i) {
            const Entry e{randomKey(), nextRecno++};
            inserted.push_back({e.key, e.recno});
            model.insert(e);
        }
        inserted.push_back(inserted.front()); // there already once the others are in
        // Removals and insertions go in as one change; the tag must end up as the model, despite
        // the absent removal and the repeated insertion.
        mdx.applyChanges(tag, removed, inserted);
        const std::vector<Entry> expected = fromModel(model);
        // Step 37: the rank of every 37th entry is checked.
        const QString problems = problemsAfterChange(mdx, file, tag, expected, other, otherBefore, 37);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        MdxFile second;
        second.open(file, false);
        // The last entry in tag order has every other entry before it.
        QCOMPARE(second.entriesBefore(tag, expected.back().key, expected.back().recno),
                 int64_t(expected.size()) - 1);
        // Before every entry of a key, and after the last entry.
        const QByteArray key = expected[expected.size() / 2].key;
        const auto firstOfKey =
            std::find_if(expected.begin(), expected.end(), [&](const Entry &e) { return e.key == key; });
        // Record numbers start at 1, so (key, 0) sorts before all of the key's entries and its
        // rank is the position of the key's first entry.
        QCOMPARE(second.entriesBefore(tag, key, 0), int64_t(firstOfKey - expected.begin()));
        // "z" padded sorts after every "k..." key, so every entry comes before it.
        QCOMPARE(second.entriesBefore(tag, charKey("z", 12), 0), int64_t(expected.size()));
    }
}

// Many new entries (1024 or more) for a tag that holds at most twice as many are put in by
// making the tag anew, and otherwise each in its place: either way the entries are the model's
// (a new one given twice, one there already), the tree is sound, the other tag is untouched, a
// second object sees the same, and a tag made anew writes over its old tree's blocks.
void TestMdxFile::manyNewEntriesRemakeASmallTag_data() {
    QTest::addColumn<int>("there");
    QTest::addColumn<int>("added"); // each round gives two entries more (see below)
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("remadeRounds"); // the first rounds, which make the tag anew
    QTest::addColumn<int>("keys");         // different keys
    // Each round hands over added+2 entries. In "small tag", round 0 gives 1024 with 1000 there
    // (1000 <= 2048, remade), round 1 gives 1024 with 2022 there (remade), and round 2 has 3044
    // there (> 2048, put in place), hence 2 remade rounds.
    QTest::newRow("empty tag") << 0 << 1500 << false << 3 << 5000;
    QTest::newRow("small tag") << 1000 << 1022 << false << 2 << 5000;
    QTest::newRow("small descending tag") << 1000 << 2000 << true << 2 << 5000;
    // 2204 entries there and 1102 given, exactly twice as many, so the first round is remade; one
    // more entry there, in the next row, gives no remake at all.
    QTest::newRow("at the bound") << 2 * 1102 << 1100 << false << 1 << 5000;
    QTest::newRow("past the bound") << 2 * 1102 + 1 << 1100 << false << 0 << 5000;
    // 1021+2 = 1023 entries, one short of 1024, so no round remakes the tag.
    QTest::newRow("too few to remake") << 100 << 1021 << false << 0 << 5000;
    // Put in place one after the other, each key's entries across several leaves.
    QTest::newRow("equal keys in place") << 5000 << 1100 << false << 0 << 7;
    QTest::newRow("equal keys in place, descending") << 5000 << 1100 << true << 0 << 7;
}

void TestMdxFile::manyNewEntriesRemakeASmallTag() {
    QFETCH(int, there);
    QFETCH(int, added);
    QFETCH(bool, descending);
    QFETCH(int, remadeRounds);
    QFETCH(int, keys);
    const QString file = path(QStringLiteral("remake.mdx"));
    MdxFile::create(file, "remake");
    MdxFile mdx;
    mdx.open(file, true);
    const int tag = mdx.addTag(charTag("T", 12, descending), {});
    const int other = mdx.addTag(charTag("U", 8), {});
    Model model(Order{'C', descending});
    QRandomGenerator rng(11);
    auto randomKey = [&] { return charKey("k" + QByteArray::number(rng.bounded(keys)), 12); };
    std::vector<KeyEntry> first;
    for (uint32_t r = 1; r <= uint32_t(there); ++r) {
        const Entry e{randomKey(), r};
        first.push_back({e.key, e.recno});
        model.insert(e);
    }
    // rebuildTag loads the starting entries directly, before the measured rounds.
    mdx.rebuildTag(tag, first);
    // The other tag gets its 500 entries only after the first tag has been loaded.
    for (uint32_t r = 1; r <= 500; ++r)
        mdx.insertKey(other, charKey(QByteArray::number(r % 97), 8), r);
    const std::vector<Entry> otherBefore = walkForward(mdx, other);
    uint32_t nextRecno = uint32_t(there) + 1;
    qint64 sizeBefore = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<KeyEntry> inserted;
        for (int i = 0; i < added; ++i) {
            const Entry e{randomKey(), nextRecno++};
            inserted.push_back({e.key, e.recno});
            model.insert(e);
        }
        inserted.push_back(inserted[size_t(added) / 2]); // given twice
        if (!model.empty())
            inserted.push_back({model.begin()->key, model.begin()->recno}); // there already
        // No removals: this test only inserts.
        mdx.applyChanges(tag, {}, inserted);
        const QString problems =
            problemsAfterChange(mdx, file, tag, fromModel(model), other, otherBefore, 53);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // A tag made anew writes over the blocks of its old tree: the file grows by the new
        // entries' room (16 bytes each) and a little, not by a whole tree.
        const qint64 size = QFileInfo(file).size();
        // Growth is checked only from round 1 on, because round 0 has no earlier size, and only
        // while rounds still remake the tag. The allowance is the entries' room plus a quarter
        // plus 4096: 1022 entries give 20440 + 4096 = 24536 bytes.
        if (round > 0 && round < remadeRounds)
            QVERIFY2(size - sizeBefore <= qint64(added) * 16 * 5 / 4 + 4096,
                     qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(size)));
        sizeBefore = size;
    }
}

void TestMdxFile::seekAndSeekLast() {
    const QString file = path(QStringLiteral("seek.mdx"));
    MdxFile::create(file, "seek");
    MdxFile mdx;
    mdx.open(file, true);
    // Keys k0010, k0020, ... k5000, each twice (record numbers 2v and 2v+1).
    std::vector<KeyEntry> entries;
    for (int v = 10; v <= 5000; v += 10) {
        // Five digits with leading zeros in a 6-byte key make text order match numeric order: 10
        // becomes "00010 ".
        const QByteArray key = charKey(QByteArray::number(v).rightJustified(5, '0'), 6);
        entries.push_back({key, uint32_t(2 * v)});
        entries.push_back({key, uint32_t(2 * v + 1)});
    }
    // Both tags get the same 1000 entries; DOWN orders keys from largest to smallest, with record
    // numbers still ascending within each key.
    const int up = mdx.addTag(charTag("UP", 6), entries);
    const int down = mdx.addTag(charTag("DOWN", 6, true), entries);
    auto k = [](int v) { return charKey(QByteArray::number(v).rightJustified(5, '0'), 6); };
    MdxFile::Cursor c(&mdx, up);
    // The test expects seek(key, recno) to land on the first entry at or after (key, recno) in tag
    // order, and to return false when there is none.
    QVERIFY(c.seek(k(100), 0));
    QCOMPARE(c.key(), k(100));
    QCOMPARE(c.recno(), 200u);
    QVERIFY(c.seek(k(100), 201));
    QCOMPARE(c.recno(), 201u);
    QVERIFY(c.seek(k(100), 202)); // after both entries of the key
    QCOMPARE(c.key(), k(110));
    QCOMPARE(c.recno(), 220u);
    QVERIFY(c.seek(k(105), 0)); // between keys
    QCOMPARE(c.key(), k(110));
    QVERIFY(c.seek(k(0), 0)); // before all
    QCOMPARE(c.key(), k(10));
    QVERIFY(!c.seek(k(9999), 0)); // beyond all
    QVERIFY(!c.isValid());
    // seekLast(key, recno) is the mirror image: the last entry at or before the pair; UINT32_MAX
    // reaches the key's last record.
    QVERIFY(c.seekLast(k(100), UINT32_MAX));
    QCOMPARE(c.key(), k(100));
    QCOMPARE(c.recno(), 201u);
    QVERIFY(c.seekLast(k(100), 200));
    QCOMPARE(c.recno(), 200u);
    QVERIFY(c.seekLast(k(100), 199)); // before both entries of the key
    QCOMPARE(c.key(), k(90));
    // 181 = 2*90+1, the second entry of key 90.
    QCOMPARE(c.recno(), 181u);
    QVERIFY(c.seekLast(k(105), 0));
    QCOMPARE(c.key(), k(100));
    // A key past every entry lands on the very last one: key 5000 with record 2*5000+1 = 10001.
    QVERIFY(c.seekLast(k(9999), 0));
    QCOMPARE(c.key(), k(5000));
    QCOMPARE(c.recno(), 10001u);
    // Before every key, seekLast finds nothing.
    QVERIFY(!c.seekLast(k(5), UINT32_MAX));
    // Walking on from a seek.
    QVERIFY(c.seek(k(2500), 5001));
    QVERIFY(c.next());
    QCOMPARE(c.key(), k(2510));
    QVERIFY(c.prev());
    QVERIFY(c.prev());
    QCOMPARE(c.key(), k(2500));
    QCOMPARE(c.recno(), 5000u);
    // A descending tag: "at or after" follows tag order.
    MdxFile::Cursor d(&mdx, down);
    // In descending order 105 falls after 110 and before 100, so seek lands on 100's first record
    // and seekLast on 110's last record, 221.
    QVERIFY(d.seek(k(105), 0));
    QCOMPARE(d.key(), k(100));
    QCOMPARE(d.recno(), 200u);
    QVERIFY(d.seekLast(k(105), 0));
    QCOMPARE(d.key(), k(110));
    QCOMPARE(d.recno(), 221u);
    QVERIFY(d.first());
    QCOMPARE(d.key(), k(5000));
    // 5 would come after 10, the tag's last key, so nothing lies at or after it.
    QVERIFY(!d.seek(k(5), 0));
}

void TestMdxFile::duplicatesAcrossLeaves() {
    const QString file = path(QStringLiteral("dups.mdx"));
    MdxFile::create(file, "dups");
    MdxFile mdx;
    mdx.open(file, true);
    // 3000 entries of one key between a few others: the key spans dozens of leaves.
    std::vector<KeyEntry> entries;
    // Records 3, 6, ..., 9000: every SAME entry has a multiple of 3 as its record number.
    for (uint32_t r = 1; r <= 3000; ++r)
        entries.push_back({charKey("SAME", 10), r * 3});
    for (uint32_t r = 1; r <= 200; ++r) {
        entries.push_back({charKey("AAA", 10), r});
        entries.push_back({charKey("ZZZ", 10), r});
    }
    const int tag = mdx.addTag(charTag("D", 10), entries);
    MdxFile::Cursor c(&mdx, tag);
    for (uint32_t r : {0u, 1u, 3u, 4u, 1500u, 1502u, 4500u, 8999u, 9000u}) {
        QVERIFY(c.seek(charKey("SAME", 10), r));
        // The first SAME record at or after r is r rounded up to a multiple of 3: 4 gives 6 and
        // 1502 gives 1503. r=0 would round to 0, so it is given the first record, 3.
        const uint32_t expected = r == 0 ? 3 : (r + 2) / 3 * 3;
        QCOMPARE(c.key(), charKey("SAME", 10));
        QCOMPARE(c.recno(), expected);
    }
    // 9001 lies past SAME's last record, 9000, so seek moves on to the next key, ZZZ, at its first
    // record.
    QVERIFY(c.seek(charKey("SAME", 10), 9001));
    QCOMPARE(c.key(), charKey("ZZZ", 10));
    QCOMPARE(c.recno(), 1u);
    // The last SAME record at or below 4501 is 4500.
    QVERIFY(c.seekLast(charKey("SAME", 10), 4501));
    QCOMPARE(c.recno(), 4500u);
    const QByteArray same = charKey("SAME", 10);
    // Equal lower and upper bounds count exactly the entries of that key.
    QCOMPARE(mdx.countRange(tag, &same, &same), 3000);
    // Inserting and removing in the middle of the run keeps everything in order.
    for (uint32_t r = 2; r < 9000; r += 3)
        mdx.insertKey(tag, same, r);
    QVERIFY(mdx.removeKey(tag, same, 4500));
    // Removing the same pair a second time finds nothing and returns false.
    QVERIFY(!mdx.removeKey(tag, same, 4500));
    QVERIFY(c.seek(same, 4499));
    QCOMPARE(c.recno(), 4499u);
    QVERIFY(c.next());
    QCOMPARE(c.recno(), 4502u); // 4500 is gone and 4501 was never there
    // 3000 + 3000 - 1 removed = 5999.
    QCOMPARE(mdx.countRange(tag, &same, &same), 5999);
    QCOMPARE(mdx.check(tag), QStringList());
}

void TestMdxFile::countRange() {
    const QString file = path(QStringLiteral("count.mdx"));
    MdxFile::create(file, "count");
    MdxFile mdx;
    mdx.open(file, true);
    QRandomGenerator rng(99);
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 20000; ++r)
        entries.push_back({charKey(QByteArray::number(rng.bounded(3000)).rightJustified(4, '0'), 8), r});
    for (bool descending : {false, true}) {
        // Both tags hold the same entries; the loop runs once ascending and once descending.
        const int tag = mdx.addTag(charTag(descending ? "DOWN" : "UP", 8, descending), toKeyEntries(entries));
        const Order order{'C', descending};
        // Brute-force count that uses the tag's own Order, so for the descending tag lo and hi are
        // read in tag order, with lo the bound reached first.
        auto expected = [&](const QByteArray *lo, const QByteArray *hi) {
            int64_t n = 0;
            for (const Entry &e : entries)
                if ((!lo || order.compareKey(e.key, *lo) >= 0) && (!hi || order.compareKey(e.key, *hi) <= 0))
                    ++n;
            return n;
        };
        QCOMPARE(mdx.countRange(tag, nullptr, nullptr), 20000);
        for (int i = 0; i < 60; ++i) {
            // Bounds up to "3099" may lie past every key, and a may come after b, in which case
            // both counts must be 0.
            const QByteArray a = charKey(QByteArray::number(rng.bounded(3100)).rightJustified(4, '0'), 8);
            const QByteArray b = charKey(QByteArray::number(rng.bounded(3100)).rightJustified(4, '0'), 8);
            QCOMPARE(mdx.countRange(tag, &a, &b), expected(&a, &b));
            QCOMPARE(mdx.countRange(tag, &a, nullptr), expected(&a, nullptr));
            QCOMPARE(mdx.countRange(tag, nullptr, &b), expected(nullptr, &b));
            QCOMPARE(mdx.countRange(tag, &a, &a), expected(&a, &a));
        }
    }
}

void TestMdxFile::deleteAddAndLimit() {
    const QString file = path(QStringLiteral("limit.mdx"));
    MdxFile::create(file, "limit");
    MdxFile mdx;
    mdx.open(file, true);
    // Fills the file up to kMaxTags tags; tag i holds 10*i entries over 17 keys, and tags with odd
    // numbers are descending.
    for (int i = 0; i < MdxFile::kMaxTags; ++i) {
        std::vector<KeyEntry> entries;
        for (uint32_t r = 1; r <= uint32_t(10 * i); ++r)
            entries.push_back({charKey("V" + QByteArray::number(r % 17), 6), r});
        QCOMPARE(mdx.addTag(charTag("TAG" + QByteArray::number(i), 6, i % 2 == 1), entries), i);
    }
    // One tag past the limit throws.
    QVERIFY_THROWS_EXCEPTION(DbError, mdx.addTag(charTag("ONEMORE", 6), {}));
    QVERIFY_THROWS_EXCEPTION(DbError, mdx.addTag(charTag("tag3", 6), {})); // name taken
    // The error's message names the index file.
    try {
        mdx.addTag(charTag("ONEMORE", 6), {});
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains(QStringLiteral("limit.mdx")));
    }
    // After two deletions the count drops by 2, new tags take the last two indexes, and a deleted
    // name may be used again.
    mdx.deleteTag(mdx.findTag("TAG5"));
    mdx.deleteTag(mdx.findTag("TAG0"));
    QCOMPARE(mdx.tags().size(), MdxFile::kMaxTags - 2);
    QCOMPARE(mdx.findTag("TAG5"), -1);
    QCOMPARE(mdx.addTag(charTag("AGAIN", 6), {{charKey("X", 6), 7}}), MdxFile::kMaxTags - 2);
    QCOMPARE(mdx.addTag(charTag("TAG5", 6), {}), MdxFile::kMaxTags - 1);
    QVERIFY_THROWS_EXCEPTION(DbError, mdx.addTag(charTag("ONEMORE", 6), {}));

    // A fresh reader sees all kMaxTags tags in the writer's order, and each passes check().
    MdxFile again;
    again.open(file, false);
    QCOMPARE(again.tags().size(), MdxFile::kMaxTags);
    for (int i = 0; i < again.tags().size(); ++i) {
        QCOMPARE(again.check(i), QStringList());
        QCOMPARE(again.tags()[i].name, mdx.tags()[i].name);
    }
    const int t7 = again.findTag("TAG7");
    // TAG7 was built with 70 entries and, 7 being odd, as a descending tag.
    QCOMPARE(again.countRange(t7, nullptr, nullptr), 70);
    QCOMPARE(again.tags()[t7].descending, true);
}

void TestMdxFile::spaceIsReused() {
    const QString file = path(QStringLiteral("space.mdx"));
    MdxFile::create(file, "space");
    MdxFile mdx;
    mdx.open(file, true);
    std::vector<KeyEntry> entries;
    for (uint32_t r = 1; r <= 20000; ++r)
        entries.push_back({charKey(QByteArray::number(r * 37 % 20011), 20), r});
    int tag = mdx.addTag(charTag("A", 20), entries);
    mdx.addTag(charTag("B", 20), entries);
    // Size with both tags fully built; the five rounds below may add at most 8 KiB to it.
    const qint64 size = QFileInfo(file).size();
    for (int round = 0; round < 5; ++round) {
        // Each round rebuilds tag A, deletes it, and adds it again, so the file stays within the
        // bound only if the freed blocks are used again.
        mdx.rebuildTag(tag, entries);
        mdx.deleteTag(tag);
        // The new tag's index comes from addTag, since a deletion may change the positions of the
        // tags.
        tag = mdx.addTag(charTag("A", 20), entries);
    }
    QVERIFY2(QFileInfo(file).size() <= size + 8 * 1024,
             qPrintable(QStringLiteral("%1 -> %2").arg(size).arg(QFileInfo(file).size())));
    // Emptying a tag by removals, then filling it again, reuses the blocks given back.
    for (const KeyEntry &e : entries)
        QVERIFY(mdx.removeKey(tag, e.key, e.recno));
    for (const KeyEntry &e : entries)
        mdx.insertKey(tag, e.key, e.recno);
    // This bound is twice the size with both tags built, looser than the one above.
    QVERIFY2(QFileInfo(file).size() <= size * 2,
             qPrintable(QStringLiteral("%1 -> %2").arg(size).arg(QFileInfo(file).size())));
    QCOMPARE(mdx.check(tag), QStringList());
    QCOMPARE(mdx.check(mdx.findTag("B")), QStringList());
    QCOMPARE(mdx.countRange(tag, nullptr, nullptr), 20000);
}

void TestMdxFile::secondObjectSeesChanges() {
    const QString file = path(QStringLiteral("shared.mdx"));
    MdxFile::create(file, "shared");
    MdxFile writer;
    writer.open(file, true);
    Model model(Order{'C', false});
    std::vector<KeyEntry> entries;
    for (uint32_t r = 1; r <= 4000; ++r) {
        // Keys are the even numbers 2 to 8000 as six digits, so record r holds key 2r: "004000" is
        // record 2000.
        const Entry e{charKey(QByteArray::number(r * 2).rightJustified(6, '0'), 8), r};
        entries.push_back({e.key, e.recno});
        model.insert(e);
    }
    const int tag = writer.addTag(charTag("S", 8), entries);

    MdxFile reader;
    reader.open(file, false);
    QCOMPARE(reader.tags().size(), 1);
    MdxFile::Cursor c(&reader, tag);
    QVERIFY(c.seek(charKey("004000", 8), 0));
    QCOMPARE(c.recno(), 2000u);

    // Entries just after the reader's position, and the next one removed.
    const uint32_t g = reader.generation();
    // (004000, 9002) follows (004000, 2000) in tag order and 004001 follows that; 004002 is then
    // removed.
    writer.insertKey(tag, charKey("004001", 8), 9001);
    writer.insertKey(tag, charKey("004000", 8), 9002);
    QVERIFY(writer.removeKey(tag, charKey("004002", 8), 2001));
    // No refresh() is called: the reader's generation reflects the writer's changes at once, and
    // the cursor's next steps see them.
    QVERIFY(reader.generation() != g);
    QVERIFY(c.next());
    QCOMPARE(c.key(), charKey("004000", 8));
    QCOMPARE(c.recno(), 9002u);
    QVERIFY(c.next());
    QCOMPARE(c.key(), charKey("004001", 8));
    // The entry the cursor stands on goes away: the cursor carries on from where it was.
    QVERIFY(writer.removeKey(tag, charKey("004001", 8), 9001));
    QVERIFY(c.next());
    // 004001 is gone and 004002 was removed earlier, so next reaches 004004.
    QCOMPARE(c.key(), charKey("004004", 8));
    QVERIFY(c.prev());
    QCOMPARE(c.key(), charKey("004000", 8));
    QCOMPARE(c.recno(), 9002u);

    // Many inserts that split blocks all around the cursor, then a full walk from it.
    QRandomGenerator rng(5);
    // Brings the model up to date with the changes above; 004001 is already gone from both.
    model.erase(Entry{charKey("004002", 8), 2001});
    model.insert(Entry{charKey("004000", 8), 9002});
    // Restarts the cursor at key 004000's first entry, record 2000.
    QVERIFY(c.seek(charKey("004000", 8), 0));
    for (int i = 0; i < 3000; ++i) {
        const Entry e{charKey(QByteArray::number(rng.bounded(9000)).rightJustified(6, '0'), 8),
                      10000u + uint32_t(i)};
        writer.insertKey(tag, e.key, e.recno);
        model.insert(e);
        if (i % 100 == 0) {
            auto it = model.begin();
            std::advance(it, rng.bounded(int(model.size())));
            // The entry under the cursor is never removed, so model.find below always finds it.
            if (!(it->key == c.key() && it->recno == c.recno())) {
                QVERIFY(writer.removeKey(tag, it->key, it->recno));
                model.erase(it);
            }
        }
        // Every tenth insert the cursor takes one step and must land on the model's successor of
        // its entry, or report the end when there is none.
        if (i % 10 == 0) {
            auto it = model.find(Entry{c.key(), c.recno()});
            QVERIFY(it != model.end());
            ++it;
            QCOMPARE(c.next(), it != model.end());
            if (it != model.end()) {
                QCOMPARE(c.key(), it->key);
                QCOMPARE(c.recno(), it->recno);
            }
        }
    }
    // After refresh() the reader must hold exactly the model's entries.
    reader.refresh();
    QVERIFY(sameEntries(walkForward(reader, tag), fromModel(model)));
    QCOMPARE(reader.countRange(tag, nullptr, nullptr), int64_t(model.size()));

    // A tag added by the writer shows up in the reader after refresh().
    writer.addTag(charTag("NEW", 4), {{charKey("A", 4), 1}});
    reader.refresh();
    QCOMPARE(reader.tags().size(), 2);
    QCOMPARE(reader.tags()[1].name, QByteArray("NEW"));
}

// One row per kind of damage that damagedFiles applies.
void TestMdxFile::damagedFiles_data() {
    QTest::addColumn<QString>("damage");
    for (const char *d :
         {"truncated header", "tag header page out of range", "tag count 48", "root out of range",
          "child pointer out of range", "child pointer to itself", "child pointer to parent", "shared child",
          "key count too big", "key length 0", "key length 101", "key item length too small",
          "keys per block too many", "block size", "truncated blocks"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

void TestMdxFile::damagedFiles() {
    QFETCH(QString, damage);
    const QString file = path(QStringLiteral("damaged.mdx"));
    MdxFile::create(file, "damaged");
    {
        // Two tags of 6000 entries each, enough that the first tag's root has children, as checked
        // below.
        MdxFile mdx;
        mdx.open(file, true);
        std::vector<KeyEntry> entries;
        for (uint32_t r = 1; r <= 6000; ++r)
            entries.push_back({charKey(QByteArray::number(r * 7 % 6007).rightJustified(5, '0'), 10), r});
        mdx.addTag(charTag("FIRST", 10), entries);
        mdx.addTag(charTag("SECOND", 10, true), entries);
    }
    QByteArray bytes = readAll(file);
    // The word at byte 544 is used as a page number and pages are 512 bytes apart; the first word
    // of that page gives the root's page.
    const uint32_t headerPage = le32At(bytes, 544);
    const qsizetype header = qsizetype(headerPage) * 512;
    const uint32_t root = le32At(bytes, header);
    const qsizetype rootAt = qsizetype(root) * 512;
    // The byte at header+18 is used as the size of one item in a block, to step from one child
    // pointer to the next.
    const int item = int(uint8_t(bytes[header + 18]));
    // A block is read as a count word, then items of item bytes from offset 8, each starting with
    // a child's page; a non-zero word after the last item means the root has children.
    QVERIFY(le32At(bytes, rootAt) >= 1); // a branch with children to damage
    QVERIFY(le32At(bytes, rootAt + 8 + le32At(bytes, rootAt) * item) != 0);
    const uint32_t child0 = le32At(bytes, rootAt + 8);
    const uint32_t child1 = le32At(bytes, rootAt + 8 + item);
    // Applies the change the row names at the offsets found above. For example, "shared child"
    // points the root's second item at the first child, and "child pointer to parent" points
    // child1's second item back at the root. The truncations cut the file to 1000 bytes or to half
    // its size.
    if (damage == QLatin1String("truncated header"))
        bytes.truncate(1000);
    else if (damage == QLatin1String("tag header page out of range"))
        putLe32At(bytes, 544, 0x7fffffff);
    else if (damage == QLatin1String("tag count 48"))
        bytes[28] = 48;
    else if (damage == QLatin1String("root out of range"))
        putLe32At(bytes, header, 123456);
    else if (damage == QLatin1String("child pointer out of range"))
        putLe32At(bytes, rootAt + 8 + item, 0xfffffff0);
    else if (damage == QLatin1String("child pointer to itself"))
        putLe32At(bytes, qsizetype(child0) * 512 + 8, child0);
    else if (damage == QLatin1String("child pointer to parent"))
        putLe32At(bytes, qsizetype(child1) * 512 + 8 + item, root);
    else if (damage == QLatin1String("shared child"))
        putLe32At(bytes, rootAt + 8 + item, child0);
    else if (damage == QLatin1String("key count too big"))
        putLe32At(bytes, qsizetype(child1) * 512, 5000);
    else if (damage == QLatin1String("key length 0"))
        bytes[header + 12] = 0, bytes[header + 13] = 0;
    else if (damage == QLatin1String("key length 101"))
        bytes[header + 12] = 101;
    else if (damage == QLatin1String("key item length too small"))
        bytes[header + 18] = 8;
    else if (damage == QLatin1String("keys per block too many"))
        bytes[header + 14] = char(200);
    else if (damage == QLatin1String("block size"))
        bytes[22] = 0, bytes[23] = 8;
    else if (damage == QLatin1String("truncated blocks"))
        bytes.truncate(bytes.size() / 2);
    // The damaged bytes replace the file before any object opens it.
    QVERIFY(writeAll(file, bytes));

    // Every way of reading the file either works or gives DbError naming the file.
    bool failed = false;
    // Runs one operation. A DbError counts as noticing the damage and must name the file; any
    // other exception propagates and fails the test.
    auto attempt = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("damaged.mdx")), qPrintable(e.message()));
            failed = true;
        }
    };
    MdxFile mdx;
    attempt([&] { mdx.open(file, true); });
    // When open itself threw, nothing more is tried; failed is already set.
    if (mdx.isOpen()) {
        for (int tag = 0; tag < mdx.tags().size(); ++tag) {
            // A non-empty problem list from check() also counts as noticing the damage.
            attempt([&] {
                if (!mdx.check(tag).isEmpty())
                    failed = true;
            });
            attempt([&] { walkForward(mdx, tag); });
            attempt([&] { walkBackward(mdx, tag); });
            attempt([&] { mdx.countRange(tag, nullptr, nullptr); });
            // 24 probe keys, 0 to 5750 in steps of 250. Each one is used to seek and step up to
            // 300 entries, to count from, to insert and to remove.
            for (int v = 0; v < 6000; v += 250) {
                const QByteArray key = charKey(QByteArray::number(v).rightJustified(5, '0'), 10);
                attempt([&] {
                    MdxFile::Cursor c(&mdx, tag);
                    if (c.seek(key, 0))
                        for (int i = 0; i < 300 && c.next(); ++i) {
                        }
                });
                attempt([&] { mdx.countRange(tag, &key, nullptr); });
                attempt([&] { mdx.insertKey(tag, key, 100000 + uint32_t(v)); });
                attempt([&] { mdx.removeKey(tag, key, uint32_t(v)); });
            }
            // Rebuilding the tag with a single entry is tried last, after the reads and edits.
            attempt([&] { mdx.rebuildTag(tag, {{charKey("A", 10), 1}}); });
        }
    }
    // At least one operation must have thrown DbError or reported a problem; quiet success for
    // everything would mean the damage went unnoticed.
    QVERIFY2(failed, "the damage went unnoticed");
}

// Header fields that only steer where new blocks go: a wrong value must neither fail the
// changes nor make the file grow past the blocks they need.
void TestMdxFile::headerCountsAreNotTrusted_data() {
    // offset is a byte position in the file header, and value is the 32-bit word written there.
    QTest::addColumn<int>("offset");
    QTest::addColumn<uint32_t>("value");
    QTest::newRow("page count far past the end") << 32 << 0xFFFFFFF0u;
    QTest::newRow("page count past the end") << 32 << 0x00100000u;
    QTest::newRow("page count 0") << 32 << 0u;
}

void TestMdxFile::headerCountsAreNotTrusted() {
    QFETCH(int, offset);
    QFETCH(uint32_t, value);
    const QString file = path(QStringLiteral("counts.mdx"));
    MdxFile::create(file, "counts");
    Model model(Order{'C', false});
    std::vector<KeyEntry> entries;
    for (uint32_t r = 1; r <= 200; ++r) {
        // 200 entries with 40-byte keys built from four-digit numbers.
        const Entry e{charKey(QByteArray::number(r * 13 % 211).rightJustified(4, '0'), 40), r};
        entries.push_back({e.key, e.recno});
        model.insert(e);
    }
    {
        MdxFile mdx;
        mdx.open(file, true);
        mdx.addTag(charTag("K", 40), entries);
    }
    QByteArray bytes = readAll(file);
    // Overwrites the chosen header word after the writer has been destroyed.
    putLe32At(bytes, offset, value);
    QVERIFY(writeAll(file, bytes));

    MdxFile mdx;
    mdx.open(file, true);
    // 500 more single inserts must succeed whatever the damaged word says.
    for (uint32_t r = 201; r <= 700; ++r) {
        const Entry e{charKey(QByteArray::number(r * 31 % 701).rightJustified(4, '0'), 40), r};
        mdx.insertKey(0, e.key, e.recno);
        model.insert(e);
    }
    // 700 keys of 44 bytes fill about 50 blocks; allow for half-full ones.
    QVERIFY2(QFileInfo(file).size() < bytes.size() + 120 * 1024,
             qPrintable(QStringLiteral("%1 bytes").arg(QFileInfo(file).size())));
    QCOMPARE(mdx.check(0), QStringList());
    QVERIFY(sameEntries(walkForward(mdx, 0), fromModel(model)));
}

// A free list that points at a block in use with no keys (here the root of an empty tag, as a
// damaged header could) is dropped: the block is not given out again.
void TestMdxFile::freeListTakesOnlyFreeBlocks() {
    const QString file = path(QStringLiteral("freelist.mdx"));
    MdxFile::create(file, "FREELIST.DBF");
    uint32_t emptyRoot = 0;
    {
        MdxFile mdx;
        mdx.open(file, true);
        std::vector<KeyEntry> entries;
        for (uint32_t i = 1; i <= 50; ++i)
            entries.push_back({charKey("k" + QByteArray::number(i), 10), i});
        mdx.addTag(charTag("FULL", 10), entries);
        mdx.addTag(charTag("EMPTY", 10), std::vector<KeyEntry>{});
    }
    QByteArray bytes = readAll(file);
    // Header pages are read at 544 for the first tag, 576 for the second and 608 for the third;
    // this is EMPTY's.
    const uint32_t emptyHeader = le32At(bytes, 544 + 32);
    emptyRoot = le32At(bytes, qsizetype(emptyHeader) * 512);
    QCOMPARE(le32At(bytes, qsizetype(emptyRoot) * 512), 0u); // no keys
    putLe32At(bytes, 36, emptyRoot);                         // the free list starts there
    putLe32At(bytes, 40, 1);
    QVERIFY(writeAll(file, bytes));

    MdxFile mdx;
    mdx.open(file, true);
    // Adding a tag and growing tag 0 from 50 to 200 entries both need new blocks, and none of them
    // may be EMPTY's root.
    mdx.addTag(charTag("MORE", 10), std::vector<KeyEntry>{{charKey("x", 10), 1}});
    for (uint32_t i = 51; i <= 200; ++i)
        mdx.insertKey(0, charKey("k" + QByteArray::number(i), 10), i);
    // EMPTY gets one entry, and its root must still belong to it alone.
    mdx.insertKey(1, charKey("e", 10), 7);
    for (int tag = 0; tag < 3; ++tag)
        QVERIFY2(mdx.check(tag).isEmpty(), qPrintable(mdx.check(tag).join(QLatin1Char('\n'))));
    QCOMPARE(walkForward(mdx, 0).size(), size_t(200));
    QCOMPARE(walkForward(mdx, 1).size(), size_t(1));
    QCOMPARE(walkForward(mdx, 2).size(), size_t(1));

    // blocks given back by us are taken again
    mdx.deleteTag(2);
    // Size after deleting MORE; adding a tag just as small must fit in the blocks given back,
    // leaving the file size unchanged.
    const int64_t size = QFileInfo(file).size();
    mdx.addTag(charTag("AGAIN", 10), std::vector<KeyEntry>{{charKey("y", 10), 1}});
    QCOMPARE(QFileInfo(file).size(), size);
}

// Two tags whose trees share blocks (a damaged file): building one of them again must not write
// over the blocks the other one still reads, nor give them back.
void TestMdxFile::rebuildLeavesSharedBlocksAlone() {
    const QString file = path(QStringLiteral("shared.mdx"));
    MdxFile::create(file, "SHARED.DBF");
    std::vector<KeyEntry> a, b;
    for (uint32_t i = 1; i <= 400; ++i) {
        a.push_back({charKey("a" + QByteArray::number(i), 10), i});
        b.push_back({charKey("b" + QByteArray::number(i), 10), i});
    }
    {
        MdxFile mdx;
        mdx.open(file, true);
        mdx.addTag(charTag("A", 10), a);
        mdx.addTag(charTag("B", 10), b);
        mdx.addTag(charTag("C", 10), b);
    }
    // tag C's root is made tag A's: both read A's tree
    QByteArray bytes = readAll(file);
    const uint32_t headerA = le32At(bytes, 544);
    const uint32_t headerC = le32At(bytes, 544 + 64);
    // C's header page gets A's root as its first word.
    putLe32At(bytes, qsizetype(headerC) * 512, le32At(bytes, qsizetype(headerA) * 512));
    QVERIFY(writeAll(file, bytes));

    MdxFile mdx;
    mdx.open(file, true);
    // A's 400 entries, kept for comparison after C is rebuilt.
    const std::vector<Entry> beforeA = walkForward(mdx, 0);
    QCOMPARE(beforeA.size(), size_t(400));
    // Rebuilding C with b must give C a tree of its own, while A keeps reading its 400 entries
    // unchanged.
    mdx.rebuildTag(2, b);
    QVERIFY2(mdx.check(0).isEmpty(), qPrintable(mdx.check(0).join(QLatin1Char('\n'))));
    QVERIFY(sameEntries(walkForward(mdx, 0), beforeA));
    QCOMPARE(walkForward(mdx, 2).size(), size_t(400));
    // C now holds b's entries, with "b1" first.
    QCOMPARE(walkForward(mdx, 2).front().key, charKey("b1", 10));
    // nor does deleting it give A's blocks back for the next tag to take
    mdx.deleteTag(2);
    // D is built with b after C's deletion; A must still pass check() and keep its entries.
    mdx.addTag(charTag("D", 10), b);
    QVERIFY2(mdx.check(0).isEmpty(), qPrintable(mdx.check(0).join(QLatin1Char('\n'))));
    QVERIFY(sameEntries(walkForward(mdx, 0), beforeA));
    QCOMPARE(walkForward(mdx, 1).size(), size_t(400));
    // Closed so that the damaged bytes can be written back and opened again for the rebuildTags
    // case.
    mdx.close();

    // every tag built again in one go, as a table does
    QVERIFY(writeAll(file, bytes));
    mdx.open(file, true);
    // rebuildTags asks the callback for each tag's keys as a KeyBlock; tag 0 gets a's entries, and
    // tags 1 and 2 get b's.
    mdx.rebuildTags([&](int tag) {
        KeyBlock keys(10);
        for (const KeyEntry &e : tag == 0 ? a : b)
            keys.append(e.key.constData(), e.recno);
        return keys;
    });
    for (int tag = 0; tag < 3; ++tag)
        QVERIFY2(mdx.check(tag).isEmpty(), qPrintable(mdx.check(tag).join(QLatin1Char('\n'))));
    QVERIFY(sameEntries(walkForward(mdx, 0), beforeA));
    QCOMPARE(walkForward(mdx, 2).front().key, charKey("b1", 10));
}

void TestMdxFile::indexDumpReadsOurFile() {
    // Skipped where the dump program is not installed.
    if (!QFileInfo::exists(kIndexDump))
        QSKIP("index_dump (libdbd-xbase-perl) is not installed");
    // A directory of its own, so that the table and the index sit side by side under fixed names.
    QTemporaryDir dir;
    const QString mdxPath = dir.filePath(QStringLiteral("PARTS.MDX"));
    MdxFile::create(mdxPath, "PARTS.DBF");
    QRandomGenerator rng(2024);
    std::vector<QByteArray> names;
    std::vector<Entry> entries;
    for (uint32_t r = 1; r <= 3000; ++r) {
        // Part names "PART-0000" to "PART-0899": 900 values spread over 3000 records.
        QByteArray name = "PART-" + QByteArray::number(rng.bounded(900)).rightJustified(4, '0');
        names.push_back(name);
        entries.push_back({charKey(name, 16), r});
    }
    // The table holds the same names, in record order, as the keys of the index, with a field
    // width of 16.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("PARTS.DBF")), minimalDbf("NAME", 16, names)));
    MdxFile mdx;
    mdx.open(mdxPath, true);
    const int up = mdx.addTag(charTag("NAME", 16), toKeyEntries(entries));
    const int down = mdx.addTag(charTag("NAMEDESC", 16, true), toKeyEntries(entries));
    // Single inserts and removals too, so that split and emptied blocks are read back.
    const int mixed = mdx.addTag(charTag("MIXED", 16), {});
    for (const Entry &e : entries)
        mdx.insertKey(mixed, e.key, e.recno);
    // Removes every third entry (positions 0, 3, 6, ...), 1000 of the 3000, leaving 2000.
    for (size_t i = 0; i < entries.size(); i += 3)
        QVERIFY(mdx.removeKey(mixed, entries[i].key, entries[i].recno));

    for (int tag : {up, down, mixed}) {
        QProcess p;
        // Given the index file and one tag name, the program prints that tag's entries, one per
        // line.
        p.start(kIndexDump, {mdxPath, QString::fromLatin1(mdx.tags()[tag].name)});
        // Waits up to 60 seconds for the program to finish.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        // Each line: the key's bytes, a blank, the record number.
        std::vector<Entry> dumped;
        qsizetype pos = 0;
        while (pos < out.size()) {
            // The key is taken as 16 bytes, the length the tags were made with, and later compared
            // byte for byte with ours.
            const QByteArray key = out.mid(pos, 16);
            pos += 16;
            QCOMPARE(out[pos], ' ');
            const qsizetype eol = out.indexOf('\n', pos);
            QVERIFY(eol > pos);
            dumped.push_back({key, out.mid(pos + 1, eol - pos - 1).toUInt()});
            pos = eol + 1;
        }
        const std::vector<Entry> ours = walkForward(mdx, tag);
        // More than 1000 entries per tag, so the comparison covers far more than a handful of
        // entries.
        QVERIFY(ours.size() > 1000);
        QVERIFY(sameEntries(dumped, ours));
    }
    QProcess list;
    // Without a tag name the program lists the tag names one per line, expected here as MIXED,
    // NAME, NAMEDESC.
    list.start(kIndexDump, {mdxPath});
    QVERIFY(list.waitForFinished(60000));
    QCOMPARE(list.readAllStandardOutput(), QByteArray("MIXED\nNAME\nNAMEDESC\n"));
}

void TestMdxFile::performance() {
    const QString file = path(QStringLiteral("perf.mdx"));
    MdxFile::create(file, "perf");
    MdxFile mdx;
    mdx.open(file, true);
    QRandomGenerator rng(7);
    std::vector<KeyEntry> entries;
    // 100000 entries with 30-byte keys drawn from a million values, so duplicates are few.
    const int n = 100000;
    entries.reserve(n);
    for (uint32_t r = 1; r <= uint32_t(n); ++r)
        entries.push_back({charKey("CUSTOMER " + QByteArray::number(rng.bounded(1000000)), 30), r});
    QElapsedTimer timer;
    timer.start();
    // Only the bulk load is timed here; each later phase restarts the timer.
    const int tag = mdx.addTag(charTag("CUST", 30), entries);
    const qint64 bulkMs = timer.elapsed();
    timer.restart();
    for (int i = 0; i < 10000; ++i)
        mdx.insertKey(tag, charKey("CUSTOMER " + QByteArray::number(rng.bounded(1000000)), 30),
                      uint32_t(n + 1 + i));
    const qint64 insertMs = timer.elapsed();
    timer.restart();
    // Count of all 110000 entries.
    const int64_t all = mdx.countRange(tag, nullptr, nullptr);
    const qint64 countMs = timer.elapsed();
    timer.restart();
    int64_t walked = 0;
    MdxFile::Cursor c(&mdx, tag);
    for (bool ok = c.first(); ok; ok = c.next())
        ++walked;
    const qint64 walkMs = timer.elapsed();
    timer.restart();
    int removed = 0;
    for (int i = 0; i < 10000; ++i)
        removed += mdx.removeKey(tag, entries[size_t(i) * 7].key, entries[size_t(i) * 7].recno) ? 1 : 0;
    const qint64 removeMs = timer.elapsed();
    qInfo("bulk load of %d 30-byte keys: %lld ms; 10000 inserts: %lld ms; count of %lld: %lld ms; "
          "cursor walk: %lld ms; 10000 removals: %lld ms",
          n, bulkMs, insertMs, qlonglong(all), countMs, walkMs, removeMs);
    // 100000 loaded plus 10000 inserted.
    QCOMPARE(all, int64_t(n + 10000));
    QCOMPARE(walked, all);
    QCOMPARE(removed, 10000);
    QCOMPARE(mdx.check(tag), QStringList());
    // Generous bounds: the machine is shared; the figures above are what matter.
    QVERIFY(bulkMs < 2000);
    QVERIFY(insertMs < 10000);
}

// Runs the tests without a GUI application object; the moc include below supplies the meta-object
// code for the slots.
QTEST_GUILESS_MAIN(TestMdxFile)
#include "tst_mdxfile.moc"
