/*
 * Exercises MemoFile, the store for memo values in .dbt files of the DBase3 and DBase4 kinds, and
 * checks its results against the raw bytes on disk. Tests build files either with MemoFile::create
 * or from hand-made headers, open them, write, read, release and clear values, and decode block
 * headers and free-list runs with le32At. All tests share one QTemporaryDir, and m_counter gives
 * data-driven rows distinct file names. writeCrossCheckTable fills m_crossNotes and m_crossPics,
 * and the two cross-check tests then compare those lists with what dbfread (through python3) and
 * Perl XBase read back; each of these tests is skipped when its tool is missing.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/memofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace gb::dbase;

namespace {

// A fixed interpreter path: readByDbfread skips itself when this file does not exist, instead of
// searching PATH as readByPerlXBase does for perl.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Returns an empty array when the file cannot be opened, so callers see a missing file as an empty
// one and fail on size or content checks rather than on an error.
QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Truncates any existing file; returns true only when every byte was written, which is why callers
// wrap it in QVERIFY.
bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Decodes a little-endian 32-bit word with no bounds check, so pos + 4 must not exceed the array
// size; the bytes 05 00 00 00 give 5.
uint32_t le32At(const QByteArray &bytes, qsizetype pos) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + pos);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Stores v little-endian over four existing bytes; the array must already hold pos + 4 bytes,
// because indexing does not grow it.
void putLe32At(QByteArray &bytes, qsizetype pos, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[pos + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray randomBytes(qsizetype n, quint32 seed) {
    // A fixed seed makes the output repeatable: tests call allByteValues twice with the same
    // arguments and compare the two results as equal values.
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// Random bytes with each byte value present, 0x1A and 0x00 among them.
QByteArray allByteValues(qsizetype n, quint32 seed) {
    QByteArray out = randomBytes(n, seed);
    // The stride n / 256 spreads the 256 values over the array; for n = 3000 the stride is 11, so
    // value i lands at 11 * i and the last one at 2805. Every caller here passes n of at least
    // 256, which keeps the stride above zero.
    for (int i = 0; i < 256 && i < n; ++i)
        out[i * (n / 256)] = char(i);
    return out;
}

QByteArray text(qsizetype n) {
    // The line is 46 bytes and contains no 0x1A or 0x1F, so text values survive as values ended by
    // 0x1A and do not trip readers that cut values at 0x1F.
    const QByteArray line = QByteArrayLiteral("The quick brown fox jumps over the lazy dog.\r\n");
    QByteArray out;
    while (out.size() < n)
        out += line;
    // Cuts the last repeated line so that the result is exactly n bytes long, even mid-line;
    // text(504) is used to end a value exactly on a block end.
    out.truncate(n);
    return out;
}

// An empty dBASE III memo file: a 512-byte header pointing at block 1, version byte 3.
QByteArray emptyDBase3() {
    QByteArray header(512, '\0');
    // The first header word is the next block to append; it is 1 because block 0 is the header
    // itself.
    putLe32At(header, 0, 1);
    // Bytes 20-21, which a DBase4 file uses for the block size, stay zero here, yet roundTrip
    // still expects a block size of 512 for this kind.
    header[16] = 3;
    return header;
}

// The values of a memo column of a .dbf, read by hand: block numbers as 10 ASCII digits.
QList<uint32_t> memoBlocks(const QString &dbfPath, const QByteArray &column) {
    const QByteArray dbf = readAll(dbfPath);
    // A file too short for the 32-byte table header yields an empty list rather than reading out
    // of range.
    if (dbf.size() < 32)
        return {};
    // Standard .dbf header fields: the record count at 4, the header size at 8 and the record size
    // at 10, all little-endian.
    const uint32_t records = le32At(dbf, 4);
    const int headerSize = uchar(dbf[8]) | uchar(dbf[9]) << 8;
    const int recordSize = uchar(dbf[10]) | uchar(dbf[11]) << 8;
    // Starts at 1 because every record begins with a one-byte deletion flag before the first
    // field.
    int offset = 1;
    int length = -1;
    // Field descriptors are 32 bytes each, starting at 32 and ending at a 0x0D byte; the name is
    // the first 11 bytes up to the first NUL, and the field length is byte 16.
    for (int pos = 32; pos + 32 <= dbf.size() && dbf[pos] != '\x0D'; pos += 32) {
        const QByteArray name = dbf.mid(pos, 11).split('\0').first();
        const int fieldLength = uchar(dbf[pos + 16]);
        if (name == column) {
            length = fieldLength;
            break;
        }
        offset += fieldLength;
    }
    QList<uint32_t> blocks;
    // A column that is not found gives an empty list, which callers then catch through their size
    // checks.
    if (length < 0)
        return blocks;
    for (uint32_t r = 0; r < records; ++r) {
        const QByteArray field = dbf.mid(headerSize + qsizetype(r) * recordSize + offset, length).trimmed();
        // An all-blank field is block 0, meaning no value; trimmed() removes the right-justifying
        // spaces that blockField writes, so "         7" reads as 7.
        blocks.append(field.isEmpty() ? 0 : field.toUInt());
    }
    return blocks;
}

// One field descriptor for dBase4Table: an 11-byte-max name, the one-character .dbf type, and its
// width in bytes.
struct Column {
    QByteArray name;
    char type;
    int length;
};

// A minimal dBASE IV table (version 0x8B, with memo) holding the given records.
QByteArray dBase4Table(const QList<Column> &columns, const QList<QList<QByteArray>> &rows) {
    // One byte for the deletion flag, then each column's width: for ID 4, NOTES 10 and PIC 10 the
    // result is 25.
    int recordSize = 1;
    for (const Column &c : columns)
        recordSize += c.length;
    // 32 bytes of table header, 32 per descriptor and one 0x0D terminator; three columns give 32 +
    // 96 + 1 = 129.
    const int headerSize = 32 + 32 * int(columns.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = char(0x8B);
    out[1] = char(124); // 2024
    out[2] = 1;
    out[3] = 1;
    putLe32At(out, 4, uint32_t(rows.size()));
    out[8] = char(headerSize & 0xFF);
    out[9] = char(headerSize >> 8);
    out[10] = char(recordSize & 0xFF);
    out[11] = char(recordSize >> 8);
    for (const Column &c : columns) {
        QByteArray field(32, '\0');
        // The name is copied over the start of the zeroed descriptor, so shorter names stay
        // NUL-padded, as memoBlocks expects.
        field.replace(0, c.name.size(), c.name);
        field[11] = c.type;
        field[16] = char(c.length);
        out += field;
    }
    out += '\x0D';
    for (const QList<QByteArray> &row : rows) {
        // A space in the deletion flag marks the record as live.
        out += ' ';
        for (int i = 0; i < columns.size(); ++i)
            out += row.value(i).leftJustified(columns[i].length, ' ', true);
    }
    // End-of-file marker after the last record.
    out += '\x1A';
    return out;
}

// Makes the 10-character memo field: block 7 becomes nine spaces and "7", and block 0 becomes all
// spaces, which readers treat as having no value.
QByteArray blockField(uint32_t block) {
    return block == 0 ? QByteArray(10, ' ') : QByteArray::number(block).rightJustified(10, ' ');
}

} // namespace

// Each private slot is one test; Qt Test runs them in declaration order, calling init before each,
// and the _data slots feed rows to the test of the same name.
class TestMemoFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The temporary directory is made once, with the test object, and is shared by every test, so
    // file names must not clash; data-driven tests add m_counter to theirs.
    void init() { QVERIFY(m_dir.isValid()); }

    void createdHeader();
    void createRejectsBadBlockSize();
    void roundTrip_data();
    void roundTrip();
    void dBase4Layout();
    void dBase3Layout();
    void rewriteSmallerInPlace();
    void rewriteLargerMovesAndReusesBlocks();
    void freeRunsJoin();
    void releaseTwiceFails();
    void emptyValueReleasesOld();
    void clearKeepsHeaderOnly();
    void twoObjectsShareTheFile();
    void staleFreeListIsNotTrusted();
    void damaged_data();
    void damaged();
    void dBase3WithoutTerminatorEndsAtEof();
    void sampleDBase3();
    void sampleDBase4();
    void readByDbfread();
    void readByPerlXBase();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Builds cross.dbf and cross.dbt and fills m_crossNotes and m_crossPics; returns an empty path
    // if the table cannot be written.
    QString writeCrossCheckTable();

    QTemporaryDir m_dir;
    // Incremented per row so each roundTrip and damaged row writes its own file in the shared
    // directory.
    int m_counter = 0;
    // Expected values for the NOTES and PIC columns, row by row, kept so that the cross-check
    // tests can compare external readers with them.
    QList<QByteArray> m_crossNotes;
    QList<QByteArray> m_crossPics;
};

void TestMemoFile::createdHeader() {
    const QString p = path(QStringLiteral("hdr.dbt"));
    // The header holds the next free block at 0, the table name at 8 and the block size at 20, and
    // takes one whole block: 1024 bytes here.
    MemoFile::create(p, QByteArrayLiteral("INVENTORY.DBF"), 1024);
    const QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 1024);
    QCOMPARE(le32At(bytes, 0), 1u);
    // Only eight bytes of the name are kept, so "INVENTORY.DBF" becomes "INVENTOR".
    QCOMPARE(bytes.mid(8, 8), QByteArrayLiteral("INVENTOR"));
    QCOMPARE(uchar(bytes[20]) | uchar(bytes[21]) << 8, 1024);

    // Without a block size the file gets 512-byte blocks; the directory and the extension are
    // dropped and the name is kept in its given case, padded with NULs.
    MemoFile::create(p, QByteArrayLiteral("/some/folder/parts.dbf"));
    const QByteArray small = readAll(p);
    QCOMPARE(small.size(), 512);
    QCOMPARE(small.mid(8, 8), QByteArray("parts\0\0\0", 8));

    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, false);
    QCOMPARE(memo.blockSize(), 512);
    QCOMPARE(memo.kind(), MemoFile::Kind::DBase4);
    // Block 0 means no value and reads as empty, without an error.
    QCOMPARE(memo.read(0), QByteArray());
}

void TestMemoFile::createRejectsBadBlockSize() {
    // 100 and 513 are not multiples of 512, and 65024 is a multiple yet is still refused, so the
    // accepted range stops below it; roundTrip shows 32768 is accepted.
    for (int size : {0, 100, 513, 65024, -512})
        QVERIFY_THROWS_EXCEPTION(DbError, MemoFile::create(path(QStringLiteral("bad.dbt")), "T", size));
}

void TestMemoFile::roundTrip_data() {
    QTest::addColumn<bool>("dBase3");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QByteArray>("value");

    // DBase4 blocks start with an 8-byte header and a 0x1F follows the data, so sizes near bs - 8
    // probe the block boundary; dBase4Layout shows that bs - 8 bytes already spill into a second
    // block.
    for (int bs : {512, 1024, 8192}) {
        const QByteArray tag = "bs" + QByteArray::number(bs) + ": ";
        QTest::newRow((tag + "empty").constData()) << false << bs << QByteArray();
        QTest::newRow((tag + "1 byte").constData()) << false << bs << QByteArray("x");
        // Single 0x1A and 0x00 bytes check that DBase4 values are kept by their stored length and
        // not cut at those bytes.
        QTest::newRow((tag + "0x1A").constData()) << false << bs << QByteArray("\x1A");
        QTest::newRow((tag + "0x00").constData()) << false << bs << QByteArray(1, '\0');
        QTest::newRow((tag + "one block less one").constData()) << false << bs << allByteValues(bs - 9, 1);
        QTest::newRow((tag + "exactly one block").constData()) << false << bs << allByteValues(bs - 8, 2);
        QTest::newRow((tag + "one block plus one").constData()) << false << bs << allByteValues(bs - 7, 3);
        QTest::newRow((tag + "many blocks").constData()) << false << bs << allByteValues(bs * 7 + 123, 4);
        QTest::newRow((tag + "text").constData()) << false << bs << text(3000);
    }
    // Large values, including the largest block size, check multi-block reads and writes across
    // many blocks.
    QTest::newRow("1 MiB binary") << false << 512 << allByteValues(1 << 20, 5);
    QTest::newRow("3 MiB binary, 32 KiB blocks") << false << 32768 << allByteValues(3 << 20, 6);

    // DBase3 rows use text, since values of this kind end at 0x1A and random binary would be cut;
    // their block size is always 512.
    QTest::newRow("dBASE III empty") << true << 512 << QByteArray();
    QTest::newRow("dBASE III 1 byte") << true << 512 << QByteArray("x");
    QTest::newRow("dBASE III one block less two") << true << 512 << text(510);
    QTest::newRow("dBASE III exactly one block") << true << 512 << text(512);
    QTest::newRow("dBASE III many blocks") << true << 512 << text(512 * 9 + 17);
    QTest::newRow("dBASE III 1 MiB") << true << 512 << text(1 << 20);
}

void TestMemoFile::roundTrip() {
    QFETCH(bool, dBase3);
    QFETCH(int, blockSize);
    QFETCH(QByteArray, value);

    // The counter keeps each row in its own file, because the temporary directory is shared by all
    // rows.
    const QString p = path(QStringLiteral("rt%1.dbt").arg(++m_counter));
    if (dBase3)
        QVERIFY(writeAll(p, emptyDBase3()));
    else
        MemoFile::create(p, "RT", blockSize);
    const auto kind = dBase3 ? MemoFile::Kind::DBase3 : MemoFile::Kind::DBase4;

    MemoFile memo;
    // The third argument is true wherever a test writes, and false in read-only checks such as
    // createdHeader.
    memo.open(p, kind, true);
    QCOMPARE(memo.blockSize(), blockSize);
    // The value sits between two fixed neighbours so that any overrun of its blocks would corrupt
    // "before" or "after".
    const uint32_t before = memo.write(QByteArrayLiteral("before"));
    const uint32_t block = memo.write(value);
    const uint32_t after = memo.write(QByteArrayLiteral("after"));
    QCOMPARE(before, 1u);
    if (value.isEmpty()) {
        // An empty value is stored as block 0 and takes no space, so "after" lands right after
        // "before", in block 2.
        QCOMPARE(block, 0u);
        QCOMPARE(after, 2u);
    } else {
        QCOMPARE(block, 2u);
        QVERIFY(after > block);
    }
    QCOMPARE(memo.read(block), value);
    QCOMPARE(memo.read(before), QByteArrayLiteral("before"));
    QCOMPARE(memo.read(after), QByteArrayLiteral("after"));

    // The file ends on a block boundary and the header points at that end.
    const QByteArray bytes = readAll(p);
    // The file grows in whole blocks, and its header points at the first block past the end; for
    // an empty value with 512-byte blocks that is header, "before" and "after", so 3 blocks and a
    // header word of 3.
    QCOMPARE(bytes.size() % blockSize, 0);
    QCOMPARE(le32At(bytes, 0), uint32_t(bytes.size() / blockSize));
    QCOMPARE(uint32_t(bytes.size() / blockSize), after + 1);

    // A fresh open reads the same.
    MemoFile again;
    // A second object reading the file confirms that nothing the first one wrote was only cached
    // in memory.
    again.open(p, kind, false);
    QCOMPARE(again.read(block), value);
}

void TestMemoFile::dBase4Layout() {
    const QString p = path(QStringLiteral("layout4.dbt"));
    MemoFile::create(p, "LAYOUT");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);

    QCOMPARE(memo.write(QByteArrayLiteral("Hello")), 1u);
    QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 1024);
    // The block header is the signature FF FF 08 00, then the length 0x0D = 13, which is 8 header
    // bytes plus the 5 of "Hello".
    QCOMPARE(bytes.mid(512, 8), QByteArray("\xFF\xFF\x08\x00\x0D\x00\x00\x00", 8));
    // The 0x1F follows the data and the rest of the block stays zero; the header now points at
    // block 2.
    QCOMPARE(bytes.mid(520, 6), QByteArray("Hello\x1F"));
    QCOMPARE(bytes.mid(526), QByteArray(1024 - 526, '\0'));
    QCOMPARE(le32At(bytes, 0), 2u);

    // 503 bytes fill block 2 together with the 0x1F; 504 would end exactly on the block end
    // and take another block so that the 0x1F still follows the data.
    QCOMPARE(memo.write(QByteArray(503, 'a')), 2u);
    // 504 + 8 = 512 fills block 3, so the 0x1F lands at the start of block 4 and "next" goes to
    // block 5; the stored length of 512 shows that the 0x1F is not counted.
    QCOMPARE(memo.write(QByteArray(504, 'b')), 3u);
    QCOMPARE(memo.write(QByteArrayLiteral("next")), 5u);
    bytes = readAll(p);
    QCOMPARE(bytes.size(), 6 * 512);
    QCOMPARE(le32At(bytes, 3 * 512 + 4), 512u);
    QCOMPARE(bytes[4 * 512], '\x1F');
    QCOMPARE(bytes[2 * 512 + 511], '\x1F');
}

void TestMemoFile::dBase3Layout() {
    const QString p = path(QStringLiteral("layout3.dbt"));
    QVERIFY(writeAll(p, emptyDBase3()));
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase3, true);
    QCOMPARE(memo.write(QByteArrayLiteral("Hello")), 1u);
    QCOMPARE(memo.write(QByteArray(510, 'x')), 2u);
    // 511 bytes plus two 0x1A bytes make 513, one past block 3, so the value takes blocks 3-4 and
    // "z" goes to 5.
    QCOMPARE(memo.write(QByteArray(511, 'y')), 3u);
    QCOMPARE(memo.write(QByteArrayLiteral("z")), 5u);
    const QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 6 * 512);
    QCOMPARE(le32At(bytes, 0), 6u);
    // DBase3 values end with two 0x1A bytes and carry no length: "Hello" then 1A 1A, then the
    // block's zero padding.
    QCOMPARE(bytes.mid(512, 8), QByteArray("Hello\x1A\x1A\0", 8));
    QCOMPARE(bytes.mid(2 * 512 + 510, 2), QByteArray("\x1A\x1A"));
    QCOMPARE(bytes.mid(3 * 512 + 511, 2), QByteArray("\x1A\x1A"));

    // dBASE III only appends: a rewrite gets new blocks and the old value stays readable.
    QCOMPARE(memo.write(QByteArrayLiteral("new"), 1), 6u);
    QCOMPARE(memo.read(1), QByteArrayLiteral("Hello"));
    memo.release(1);
    QCOMPARE(memo.read(1), QByteArrayLiteral("Hello"));
}

void TestMemoFile::rewriteSmallerInPlace() {
    const QString p = path(QStringLiteral("smaller.dbt"));
    MemoFile::create(p, "S");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    // 3000 + 8 + 1 for the 0x1F = 3009 bytes, which needs ceil(3009 / 512) = 6 blocks, 1 to 6.
    const QByteArray big = allByteValues(3000, 7); // 3008 bytes with the header: 6 blocks
    QCOMPARE(memo.write(big), 1u);
    QCOMPARE(memo.write(QByteArrayLiteral("tail")), 7u);

    // A shorter value written over its old block stays in block 1, and the blocks it no longer
    // needs are freed.
    QCOMPARE(memo.write(QByteArrayLiteral("small"), 1), 1u);
    QCOMPARE(memo.read(1), QByteArrayLiteral("small"));
    QCOMPARE(memo.read(7), QByteArrayLiteral("tail"));

    // Blocks 2-6 are now one free run at the head of the list.
    QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 8 * 512);
    // A free run stores its next link in its first word and its length in blocks in the second:
    // head 2, next 8 (the end of the file), 5 blocks, 2 to 6.
    QCOMPARE(le32At(bytes, 0), 2u);
    QCOMPARE(le32At(bytes, 2 * 512), 8u);
    QCOMPARE(le32At(bytes, 2 * 512 + 4), 5u);

    // A two-block value takes the front of that run; the rest stays free.
    const QByteArray two = allByteValues(700, 8);
    // 700 + 9 bytes need 2 blocks, taken from the front of the run at 2; the run shrinks to blocks
    // 4-6 and the head moves to 4.
    QCOMPARE(memo.write(two), 2u);
    bytes = readAll(p);
    QCOMPARE(bytes.size(), 8 * 512);
    QCOMPARE(le32At(bytes, 0), 4u);
    QCOMPARE(le32At(bytes, 4 * 512), 8u);
    QCOMPARE(le32At(bytes, 4 * 512 + 4), 3u);
    QCOMPARE(memo.read(2), two);

    // Rewriting with the same number of blocks stays in place as well.
    const QByteArray two2 = allByteValues(900, 9);
    // 900 + 9 bytes still need 2 blocks, the count the value already has, so it is rewritten in
    // place.
    QCOMPARE(memo.write(two2, 2), 2u);
    QCOMPARE(memo.read(2), two2);
    QCOMPARE(memo.read(1), QByteArrayLiteral("small"));
    QCOMPARE(memo.read(7), QByteArrayLiteral("tail"));
}

void TestMemoFile::rewriteLargerMovesAndReusesBlocks() {
    const QString p = path(QStringLiteral("larger.dbt"));
    MemoFile::create(p, "L");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    QCOMPARE(memo.write(QByteArrayLiteral("first")), 1u);
    QCOMPARE(memo.write(QByteArrayLiteral("second")), 2u);

    const QByteArray larger = allByteValues(1000, 10); // 2 blocks
    // 1000 + 9 bytes need 2 blocks, more than block 1 holds, so the value moves to the end (blocks
    // 3-4) and block 1 is freed.
    QCOMPARE(memo.write(larger, 1), 3u);
    QCOMPARE(memo.read(3), larger);
    QCOMPARE(memo.read(2), QByteArrayLiteral("second"));
    QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 5 * 512);
    QCOMPARE(le32At(bytes, 0), 1u);       // block 1 is free ...
    QCOMPARE(le32At(bytes, 512), 5u);     // ... the last run, pointing at the end of the file
    QCOMPARE(le32At(bytes, 512 + 4), 1u); // one block long
    // A freed block no longer has a value header, and reading it is an EngineError rather than a
    // read of stale data.
    QVERIFY_THROWS_EXCEPTION(EngineError, memo.read(1));

    // Too large for the free block: appended.
    QCOMPARE(memo.write(allByteValues(600, 11)), 5u);
    bytes = readAll(p);
    QCOMPARE(bytes.size(), 7 * 512);
    QCOMPARE(le32At(bytes, 0), 1u);
    QCOMPARE(le32At(bytes, 512), 7u); // the end moved with the file

    // Fits: the freed block is used again and the list is empty.
    QCOMPARE(memo.write(QByteArrayLiteral("third")), 1u);
    bytes = readAll(p);
    QCOMPARE(bytes.size(), 7 * 512);
    QCOMPARE(le32At(bytes, 0), 7u);
    QCOMPARE(memo.read(1), QByteArrayLiteral("third"));
    QCOMPARE(memo.read(2), QByteArrayLiteral("second"));
    QCOMPARE(memo.read(3), larger);
}

void TestMemoFile::freeRunsJoin() {
    const QString p = path(QStringLiteral("join.dbt"));
    MemoFile::create(p, "J");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    // Six short values take one block each, 1 to 6, so the file holds 7 blocks.
    for (uint32_t i = 1; i <= 6; ++i)
        QCOMPARE(memo.write("value " + QByteArray::number(i)), i);

    memo.release(2);
    memo.release(5);
    QByteArray bytes = readAll(p);
    // The list runs in block order: head 2, then 5, then 7, the end of the file.
    QCOMPARE(le32At(bytes, 0), 2u);
    QCOMPARE(le32At(bytes, 2 * 512), 5u);
    QCOMPARE(le32At(bytes, 5 * 512), 7u);

    // Block 4 sits just before the run at 5, so the two merge into a 2-block run at 4 and block 2
    // now links to 4.
    memo.release(4); // joins the run at 5
    bytes = readAll(p);
    QCOMPARE(le32At(bytes, 2 * 512), 4u);
    QCOMPARE(le32At(bytes, 4 * 512), 7u);
    QCOMPARE(le32At(bytes, 4 * 512 + 4), 2u);

    // Block 3 touches the run ending at 2 and the run starting at 4, so all three merge into one
    // 4-block run at 2.
    memo.release(3); // joins both neighbours: one run 2-5
    bytes = readAll(p);
    QCOMPARE(le32At(bytes, 0), 2u);
    QCOMPARE(le32At(bytes, 2 * 512), 7u);
    QCOMPARE(le32At(bytes, 2 * 512 + 4), 4u);

    memo.release(1); // joins the run after it and becomes the head
    bytes = readAll(p);
    QCOMPARE(le32At(bytes, 0), 1u);
    QCOMPARE(le32At(bytes, 512), 7u);
    QCOMPARE(le32At(bytes, 512 + 4), 5u);

    // 4 * 512 - 9 data bytes plus 8 header bytes plus the 0x1F fill exactly 4 blocks, 1 to 4,
    // leaving block 5 as a 1-block run.
    const QByteArray four = allByteValues(4 * 512 - 9, 12);
    QCOMPARE(memo.write(four), 1u);
    QCOMPARE(memo.write(QByteArrayLiteral("last one")), 5u);
    // Once block 5 is used the list is empty, so the next value is appended at 7 and block 6 keeps
    // "value 6".
    QCOMPARE(memo.write(QByteArrayLiteral("appended")), 7u);
    QCOMPARE(memo.read(1), four);
    QCOMPARE(memo.read(6), QByteArrayLiteral("value 6"));
    QCOMPARE(readAll(p).size(), 8 * 512);
}

void TestMemoFile::releaseTwiceFails() {
    const QString p = path(QStringLiteral("twice.dbt"));
    MemoFile::create(p, "T");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    QCOMPARE(memo.write(QByteArrayLiteral("a")), 1u);
    QCOMPARE(memo.write(QByteArrayLiteral("b")), 2u);
    memo.release(1);
    // Releasing a block that is already free, or one past the end, is an EngineError; releasing
    // block 0, which means no value, is accepted.
    QVERIFY_THROWS_EXCEPTION(EngineError, memo.release(1));
    QVERIFY_THROWS_EXCEPTION(EngineError, memo.release(9));
    memo.release(0);
    // A rewrite whose old block no longer holds a value still stores the new one.
    QCOMPARE(memo.write(QByteArrayLiteral("c"), 1), 1u);
    QCOMPARE(memo.read(1), QByteArrayLiteral("c"));
    QCOMPARE(memo.read(2), QByteArrayLiteral("b"));
}

void TestMemoFile::emptyValueReleasesOld() {
    const QString p = path(QStringLiteral("emptyold.dbt"));
    MemoFile::create(p, "E");
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    // 1500 + 9 bytes take 3 blocks.
    QCOMPARE(memo.write(QByteArray(1500, 'q')), 1u);
    // Writing an empty value over an old one returns block 0 and frees all 3 old blocks as one run
    // at the head.
    QCOMPARE(memo.write(QByteArray(), 1), 0u);
    const QByteArray bytes = readAll(p);
    QCOMPARE(le32At(bytes, 0), 1u);
    QCOMPARE(le32At(bytes, 512 + 4), 3u);
}

void TestMemoFile::clearKeepsHeaderOnly() {
    const QString p = path(QStringLiteral("clear.dbt"));
    MemoFile::create(p, "CLEARME", 1024);
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase4, true);
    memo.write(allByteValues(5000, 13));
    // Cuts the file back to its header block (1024 bytes here) and resets the head to 1, keeping
    // the stored name; later writes start again at block 1.
    memo.clear();
    const QByteArray bytes = readAll(p);
    QCOMPARE(bytes.size(), 1024);
    QCOMPARE(le32At(bytes, 0), 1u);
    QCOMPARE(bytes.mid(8, 7), QByteArrayLiteral("CLEARME"));
    QCOMPARE(memo.write(QByteArrayLiteral("again")), 1u);
}

void TestMemoFile::twoObjectsShareTheFile() {
    const QString p = path(QStringLiteral("shared.dbt"));
    MemoFile::create(p, "SHARED");
    MemoFile a;
    MemoFile b;
    a.open(p, MemoFile::Kind::DBase4, true);
    // Both objects write the same file; the block numbers below run on across objects without
    // clashing, so neither hands out blocks the other already used.
    b.open(p, MemoFile::Kind::DBase4, true);

    QCOMPARE(a.write(QByteArrayLiteral("from a")), 1u);
    QCOMPARE(b.write(QByteArrayLiteral("from b")), 2u);
    // 2000 + 9 bytes take 4 blocks, 3 to 6.
    QCOMPARE(a.write(allByteValues(2000, 14)), 3u);
    QCOMPARE(b.read(1), QByteArrayLiteral("from a"));
    QCOMPARE(a.read(2), QByteArrayLiteral("from b"));
    QCOMPARE(b.read(3), allByteValues(2000, 14));

    // Blocks given back by one are used by the other.
    a.release(3);
    QCOMPARE(b.write(QByteArrayLiteral("into the freed run")), 3u);
    QCOMPARE(a.write(QByteArrayLiteral("also freed")), 4u);
    QCOMPARE(b.read(4), QByteArrayLiteral("also freed"));
    // 900 + 9 bytes need 2 blocks, exactly blocks 5-6, so the run is used up and the next write
    // through b is appended at 7.
    QCOMPARE(a.write(allByteValues(900, 15)), 5u); // blocks 5-6, the rest of the run
    QCOMPARE(b.write(QByteArrayLiteral("appended")), 7u);
    QCOMPARE(a.read(7), QByteArrayLiteral("appended"));
    QCOMPARE(b.read(5), allByteValues(900, 15));
    QCOMPARE(readAll(p).size(), 8 * 512);

    // The same for dBASE III: the header is read afresh for every append.
    const QString p3 = path(QStringLiteral("shared3.dbt"));
    QVERIFY(writeAll(p3, emptyDBase3()));
    MemoFile c;
    MemoFile d;
    c.open(p3, MemoFile::Kind::DBase3, true);
    d.open(p3, MemoFile::Kind::DBase3, true);
    QCOMPARE(c.write(QByteArrayLiteral("c")), 1u);
    QCOMPARE(d.write(QByteArrayLiteral("d")), 2u);
    // 1000 text bytes plus two 0x1A bytes take 2 blocks, 3-4, so the next write through d goes to
    // 5.
    QCOMPARE(c.write(text(1000)), 3u);
    QCOMPARE(d.write(QByteArrayLiteral("e")), 5u);
    QCOMPARE(c.read(5), QByteArrayLiteral("e"));
    QCOMPARE(d.read(3), text(1000));
}

void TestMemoFile::staleFreeListIsNotTrusted() {
    const QString p = path(QStringLiteral("stale.dbt"));
    MemoFile::create(p, "STALE");
    {
        MemoFile memo;
        memo.open(p, MemoFile::Kind::DBase4, true);
        QCOMPARE(memo.write(QByteArrayLiteral("one")), 1u);
        QCOMPARE(memo.write(QByteArray(700, 't')), 2u);
        // "one" at 1, 700 + 9 bytes at 2-3 and "three" at 4; the file holds 5 blocks and its head
        // is 5, an empty list.
        QCOMPARE(memo.write(QByteArrayLiteral("three")), 4u);
    }
    const QByteArray good = readAll(p);

    // Header pointing at a value, inside a value, at a run that overruns the file, at a run
    // whose next link goes backwards, and far beyond the end of the file: every write must
    // leave the values alone.
    struct Case {
        const char *name;
        uint32_t head;
        int runAt;
        uint32_t runNext;
        uint32_t runCount;
    };
    // Each case puts a bad value in the head, and for runAt cases also overwrites the first two
    // words of block 3, which lies inside the 700-byte value.
    const Case cases[] = {
        {"points at a value", 2, -1, 0, 0},
        {"inside a value", 3, -1, 0, 0},
        {"run overruns", 3, 3, 5, 50},
        {"link goes back", 3, 3, 1, 1},
        {"zero run", 3, 3, 5, 0},
        {"beyond the end", 1000000, -1, 0, 0},
        {"zero", 0, -1, 0, 0},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        // Every case starts from the same good bytes, so the damage from one case never carries
        // into the next.
        putLe32At(bytes, 0, c.head);
        if (c.runAt >= 0) {
            putLe32At(bytes, c.runAt * 512, c.runNext);
            putLe32At(bytes, c.runAt * 512 + 4, c.runCount);
        }
        QVERIFY(writeAll(p, bytes));
        MemoFile memo;
        memo.open(p, MemoFile::Kind::DBase4, true);
        // Whatever the head says, the new value must be appended at 5, the end of the file,
        // instead of into a live or impossible block.
        QCOMPARE(memo.write(QByteArrayLiteral("new")), 5u);
        QCOMPARE(memo.read(1), QByteArrayLiteral("one"));
        QCOMPARE(memo.read(4), QByteArrayLiteral("three"));
        // In runAt cases the test itself overwrote part of block 3, so the 700-byte value is only
        // checked when no run was written.
        if (c.runAt < 0)
            QCOMPARE(memo.read(2), QByteArray(700, 't'));
        QCOMPARE(memo.read(5), QByteArrayLiteral("new"));
        memo.release(5);
        // After release the new value goes back to block 5, and the file stays at 6 blocks, so the
        // freed block is used again and nothing is appended.
        QCOMPARE(memo.write(QByteArrayLiteral("newer")), 5u);
        QCOMPARE(readAll(p).size(), 6 * 512);
    }
}

void TestMemoFile::damaged_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dBase3");
    QTest::addColumn<QString>("op");
    QTest::addColumn<uint>("block");
    QTest::addColumn<bool>("engineError");

    // A good dBASE IV file: "abc" at 1, 600 bytes at 2-3, "end" at 4.
    QByteArray good(5 * 512, '\0');
    putLe32At(good, 0, 5);
    good[20] = 0;
    good[21] = 2;
    // Writes the signature and a length counting the 8 header bytes, without a trailing 0x1F;
    // reads work from the length.
    auto putValue = [&good](int block, const QByteArray &v) {
        const int at = block * 512;
        good.replace(at, 4, QByteArray("\xFF\xFF\x08\x00", 4));
        putLe32At(good, at + 4, uint32_t(v.size() + 8));
        good.replace(at + 8, v.size(), v);
    };
    putValue(1, "abc");
    putValue(2, QByteArray(600, 'm'));
    putValue(4, "end");
    // Returns a copy of the good file with one 32-bit word replaced, so each row damages exactly
    // one field.
    auto with = [&good](int pos, uint32_t v) {
        QByteArray b = good;
        putLe32At(b, pos, v);
        return b;
    };
    auto blockSize = [&good](int size) {
        QByteArray b = good;
        b[20] = char(size & 0xFF);
        b[21] = char(size >> 8);
        return b;
    };

    // open rows expect a DbError that is not an EngineError; files too short to hold the header
    // words, such as 21 bytes with the block size at 20-21, must be refused.
    QTest::newRow("open: empty file") << QByteArray() << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: 10 bytes") << good.left(10) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: 21 bytes") << good.left(21) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: dBASE III 3 bytes") << good.left(3) << true << QStringLiteral("open") << 0u << false;
    // Block sizes that create refuses must also be refused when read from an existing file.
    QTest::newRow("open: block size 0") << blockSize(0) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: block size 100") << blockSize(100) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: block size 1000")
        << blockSize(1000) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: block size 65024")
        << blockSize(65024) << false << QStringLiteral("open") << 0u << false;
    QTest::newRow("open: block size 65535")
        << blockSize(65535) << false << QStringLiteral("open") << 0u << false;

    QTest::newRow("read past the end") << good << false << QStringLiteral("read") << 5u << true;
    QTest::newRow("read far past the end") << good << false << QStringLiteral("read") << 0xFFFFFFFFu << true;
    // Block 3 is the second block of the 600-byte value and has no value header of its own.
    QTest::newRow("read in the middle of a value") << good << false << QStringLiteral("read") << 3u << true;
    // 0x0008FFFE differs by one byte from the signature that putValue writes.
    QTest::newRow("read without signature")
        << with(512, 0x0008FFFE) << false << QStringLiteral("read") << 1u << true;
    QTest::newRow("read zero block") << with(512, 0) << false << QStringLiteral("read") << 1u << true;
    QTest::newRow("read length past the end")
        << with(4 * 512 + 4, 600) << false << QStringLiteral("read") << 4u << true;
    QTest::newRow("read length one past the end")
        << with(4 * 512 + 4, 513) << false << QStringLiteral("read") << 4u << true;
    QTest::newRow("read absurd length")
        << with(512 + 4, 0xFFFFFFFF) << false << QStringLiteral("read") << 1u << true;
    // A length under 8 is shorter than the block header it has to include.
    QTest::newRow("read length under 8") << with(512 + 4, 3) << false << QStringLiteral("read") << 1u << true;
    // The file ends 6 bytes into block 4, so the length word is incomplete.
    QTest::newRow("read header cut off")
        << good.left(4 * 512 + 6) << false << QStringLiteral("read") << 4u << true;
    QTest::newRow("release past the end") << good << false << QStringLiteral("release") << 7u << true;
    QTest::newRow("release without signature")
        << with(512, 0x12345678) << false << QStringLiteral("release") << 1u << true;
    QTest::newRow("release absurd length")
        << with(512 + 4, 0x7FFFFFFF) << false << QStringLiteral("release") << 1u << true;
    // A header-only DBase3 file has no block 1 to read.
    QTest::newRow("dBASE III read past the end")
        << emptyDBase3() << true << QStringLiteral("read") << 1u << true;
    QTest::newRow("dBASE III read far past the end")
        << emptyDBase3() << true << QStringLiteral("read") << 0x80000000u << true;
}

void TestMemoFile::damaged() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dBase3);
    QFETCH(QString, op);
    QFETCH(uint, block);
    QFETCH(bool, engineError);

    const QString p = path(QStringLiteral("damaged%1.dbt").arg(++m_counter));
    QVERIFY(writeAll(p, bytes));
    const auto kind = dBase3 ? MemoFile::Kind::DBase3 : MemoFile::Kind::DBase4;
    MemoFile memo;
    QString message;
    bool wasEngineError = false;
    // Every row must throw; reaching QFAIL means the damage went unnoticed.
    try {
        memo.open(p, kind, true);
        if (op == QLatin1String("read"))
            memo.read(block);
        else if (op == QLatin1String("release"))
            memo.release(block);
        QFAIL("no error");
    } catch (const EngineError &e) {
        wasEngineError = true;
        message = e.message();
    } catch (const DbError &e) {
        message = e.message();
    }
    QCOMPARE(wasEngineError, engineError);
    // Every message must name the file, and engine errors also the block, such as "block 4".
    QVERIFY2(message.contains(QFileInfo(p).fileName()), qPrintable(message));
    if (engineError)
        QVERIFY2(message.contains(QStringLiteral("block %1").arg(block)), qPrintable(message));
    // A failed open must leave the object closed.
    if (op == QLatin1String("open"))
        QVERIFY(!memo.isOpen());
}

void TestMemoFile::dBase3WithoutTerminatorEndsAtEof() {
    const QString p = path(QStringLiteral("noterm.dbt"));
    QByteArray bytes = emptyDBase3();
    // The head of 3 puts the end just past the partial block 2, which holds "bbb" with no 0x1A, as
    // does block 1.
    putLe32At(bytes, 0, 3);
    bytes += QByteArray(512, 'a') + QByteArrayLiteral("bbb");
    QVERIFY(writeAll(p, bytes));
    MemoFile memo;
    memo.open(p, MemoFile::Kind::DBase3, true);
    // With no terminator, a DBase3 read runs on until the end of the file: 512 + 3 = 515 bytes
    // from block 1.
    QCOMPARE(memo.read(1), QByteArray(512, 'a') + "bbb");
    QCOMPARE(memo.read(2), QByteArrayLiteral("bbb"));
    // A single 0x1A also ends a value; the next value goes after the last partial block.
    QCOMPARE(memo.write(QByteArrayLiteral("x\x1Ay")), 3u);
    // The value is cut at its first 0x1A, so only "x" comes back.
    QCOMPARE(memo.read(3), QByteArrayLiteral("x"));
}

void TestMemoFile::sampleDBase3() {
    // GB_TEST_DATA is supplied by the build and points at the directory of sample files.
    const QString dir = QStringLiteral(GB_TEST_DATA "/dbase-samples/");
    const QList<uint32_t> blocks = memoBlocks(dir + QStringLiteral("dbase_83.dbf"), "DESC");
    QCOMPARE(blocks.size(), 67);
    MemoFile memo;
    memo.open(dir + QStringLiteral("dbase_83.dbt"), MemoFile::Kind::DBase3, false);
    QCOMPARE(memo.blockSize(), 512);

    const QByteArray record0 =
        "Our Original assortment...a little taste of heaven for everyone.  Let us\r\n"
        "select a special assortment of our chocolate and pastel favorites for you.\r\n"
        "Each petit four is its own special hand decorated creation. Multi-layers of\r\n"
        "moist cake with combinations of specialty fillings create memorable cake\r\n"
        "confections. Varietes include; Luscious Lemon, Strawberry Hearts, White\r\n"
        "Chocolate, Mocha Bean, Roasted Almond, Triple Chocolate, Chocolate Hazelnut,\r\n"
        "Grand Orange, Plum Squares, Milk chocolate squares, and Raspberry Blanc.";
    const QByteArray record9 =
        "Once tasted you will understand why we won The\r\n"
        "Boston Herald's Fruitcake Taste-off. Judges liked its generous size,\r\n"
        "luscious appearance, moist texture and fruit to cake ratio ... commented one\r\n"
        "judge \"It's a lip Smacker!\" Our signature fruitcake is baked with carefully\r\n"
        "selected ingredients that will be savored until the last moist crumb is\r\n"
        "devoured each golden slice is brimming with Australian glaced apricots,\r\n"
        "toasted pecans, candied orange peel, and currants, folded gently into a\r\n"
        "brandy butter batter and slowly baked to perfection and then generously\r\n"
        "imbibed with \"Holiday Spirits\". Presented in a gift tin.  (3lbs. 4oz)";
    QCOMPARE(blocks[0], 1u);
    QCOMPARE(blocks[9], 14u);
    QCOMPARE(memo.read(blocks[0]), record0);
    QCOMPARE(memo.read(blocks[9]), record9);
    // No returned value may contain 0x1A, so the terminator bytes are never part of a value.
    for (uint32_t b : blocks) {
        const QByteArray v = memo.read(b);
        QVERIFY(!v.contains('\x1A'));
    }
}

void TestMemoFile::sampleDBase4() {
    const QString dir = QStringLiteral(GB_TEST_DATA "/dbase-samples/");
    const QList<uint32_t> blocks = memoBlocks(dir + QStringLiteral("dbase_8b.dbf"), "MEMO");
    QCOMPARE(blocks.size(), 10);
    MemoFile memo;
    memo.open(dir + QStringLiteral("dbase_8b.dbt"), MemoFile::Kind::DBase4, false);
    QCOMPARE(memo.blockSize(), 512);
    // The lengths count the 8-byte block header: what follows the data is left over from
    // longer values that were there before ("Eigth memo" is followed by "mo").
    const QList<QByteArray> expected = {"First memo\r\n", "Second memo", "Thierd memo",  "Fourth memo",
                                        "Fifth memo",     "Sixth memo",  "Seventh memo", "Eigth memo",
                                        "Nineth memo",    QByteArray()};
    // Blank memo fields are block 0, which reads as the empty value expected for the last record.
    for (int i = 0; i < blocks.size(); ++i)
        QCOMPARE(memo.read(blocks[i]), expected[i]);
}

// Writes cross.dbf and cross.dbt: a text memo column and a binary column, values through rewrites
// and freed blocks used again.
QString TestMemoFile::writeCrossCheckTable() {
    const QString dbt = path(QStringLiteral("cross.dbt"));
    const QString dbf = path(QStringLiteral("cross.dbf"));
    MemoFile::create(dbt, "cross");
    MemoFile memo;
    memo.open(dbt, MemoFile::Kind::DBase4, true);

    // 0x1F is replaced by 0x1E in this value, so dbfread's cut at 0x1F does not apply to it or its
    // prefixes; withUnitSeparator keeps one 0x1F on purpose.
    QByteArray noUnitSeparator = allByteValues(5000, 20);
    noUnitSeparator.replace('\x1F', '\x1E');
    QByteArray withUnitSeparator = allByteValues(300, 21);
    withUnitSeparator[100] = '\x1F';

    // The 0xE9 bytes survive dbfread's cp1252 decode and re-encode, and text(503) and text(504)
    // sit on either side of the block end.
    m_crossNotes = {"Hello\r\nWorld",
                    text(504), // data ending exactly on the block end
                    text(3000) + "\xE9t\xE9",
                    QByteArray(),
                    "short",
                    text(503)};
    // The empty entries are stored as block 0, which both readers must report as no value.
    m_crossPics = {noUnitSeparator.left(100), noUnitSeparator.left(504),         noUnitSeparator,
                   withUnitSeparator,         QByteArray("\x1A\x1A\0\0\x1A", 5), QByteArray()};

    QList<uint32_t> notes;
    QList<uint32_t> pics;
    for (int i = 0; i < m_crossNotes.size(); ++i) {
        // A first version of every value, then the real one: some in place, some moved, some
        // into blocks freed by the moves.
        const uint32_t n0 = memo.write(text(40 + 300 * i));
        // 0x1F is replaced in the first versions, so leftover bytes in reused blocks cannot add a
        // 0x1F.
        const uint32_t p0 = memo.write(randomBytes(800 - 100 * i, 30 + i).replace('\x1F', 'x'));
        notes.append(memo.write(m_crossNotes[i], n0));
        pics.append(memo.write(m_crossPics[i], p0));
    }
    QList<QList<QByteArray>> rows;
    for (int i = 0; i < notes.size(); ++i)
        rows.append({QByteArray::number(i), blockField(notes[i]), blockField(pics[i])});
    // The column widths match memoBlocks and blockField: 10-character block numbers for the M and
    // B columns.
    const QByteArray table = dBase4Table({{"ID", 'C', 4}, {"NOTES", 'M', 10}, {"PIC", 'B', 10}}, rows);
    if (!writeAll(dbf, table))
        return {};
    return dbf;
}

void TestMemoFile::readByDbfread() {
    // Skips unless the interpreter exists and can import dbfread; execute returns the exit code,
    // and any nonzero code means the module failed to load.
    if (!QFileInfo::exists(kPython) ||
        QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbfread")}) != 0)
        QSKIP("dbfread is not available");
    const QString dbf = writeCrossCheckTable();
    QVERIFY(!dbf.isEmpty());

    // The script prints a JSON list of [notes, pic] pairs as hex, with null where dbfread reports
    // no value.
    const QString script = QStringLiteral(R"(
import json, sys
from dbfread import DBF
out = []
for r in DBF(sys.argv[1], encoding='cp1252'):
    m, p = r['NOTES'], r['PIC']
    out.append([None if m is None else m.encode('cp1252').hex(),
                None if p is None else bytes(p).hex()])
print(json.dumps(out))
)");
    QProcess py;
    py.start(kPython, {QStringLiteral("-c"), script, dbf});
    // Waits up to 60 seconds, then checks the exit code and shows stderr on failure.
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), m_crossNotes.size());

    MemoFile memo;
    memo.open(path(QStringLiteral("cross.dbt")), MemoFile::Kind::DBase4, false);
    const QList<uint32_t> noteBlocks = memoBlocks(dbf, "NOTES");
    const QList<uint32_t> picBlocks = memoBlocks(dbf, "PIC");
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonArray row = rows[i].toArray();
        const QByteArray note = QByteArray::fromHex(row[0].toString().toLatin1());
        const QByteArray pic = QByteArray::fromHex(row[1].toString().toLatin1());
        // A null from dbfread must match exactly the empty expected values, which were written as
        // blank block fields.
        QCOMPARE(row[0].isNull(), m_crossNotes[i].isEmpty());
        QCOMPARE(row[1].isNull(), m_crossPics[i].isEmpty());
        QCOMPARE(note, m_crossNotes[i]);
        // dbfread cuts every dBASE IV value at its first 0x1F, data included.
        const qsizetype cut = m_crossPics[i].indexOf('\x1F');
        QCOMPARE(pic, cut < 0 ? m_crossPics[i] : m_crossPics[i].left(cut));
        // MemoFile, opened read-only on the same file, must return the full values, 0x1F included.
        QCOMPARE(memo.read(noteBlocks[i]), m_crossNotes[i]);
        QCOMPARE(memo.read(picBlocks[i]), m_crossPics[i]);
    }
}

void TestMemoFile::readByPerlXBase() {
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    // Skips unless perl is on PATH and can load the XBase module; -e1 runs a script that does
    // nothing.
    if (perl.isEmpty() || QProcess::execute(perl, {QStringLiteral("-MXBase"), QStringLiteral("-e1")}) != 0)
        QSKIP("perl XBase is not available");
    const QString dbf = writeCrossCheckTable();
    QVERIFY(!dbf.isEmpty());
    // Fields 1 and 2 by index are NOTES and PIC, after ID at 0; each record prints as two hex
    // strings, with "-" where no value is defined.
    const QString script = QStringLiteral(R"(
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, $m, $p) = $t->get_record_nf($i, 1, 2);
    print defined $m ? unpack('H*', $m) : '-', ' ', defined $p ? unpack('H*', $p) : '-', "\n";
}
)");
    QProcess pl;
    pl.start(perl, {QStringLiteral("-e"), script, dbf});
    QVERIFY(pl.waitForFinished(60000));
    QVERIFY2(pl.exitCode() == 0, pl.readAllStandardError().constData());
    // trimmed() drops the final newline so that the split gives exactly one line per record.
    const QList<QByteArray> lines = pl.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), m_crossNotes.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        QCOMPARE(parts.size(), 2);
        const QByteArray note = parts[0] == "-" ? QByteArray() : QByteArray::fromHex(parts[0]);
        const QByteArray pic = parts[1] == "-" ? QByteArray() : QByteArray::fromHex(parts[1]);
        QCOMPARE(note, m_crossNotes[i]);
        // Unlike dbfread, XBase must return the binary values whole, 0x1F included.
        QCOMPARE(pic, m_crossPics[i]);
    }
}

// Creates a QCoreApplication without a GUI and runs every private slot as a test; the .moc include
// supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestMemoFile)
#include "tst_memofile.moc"
