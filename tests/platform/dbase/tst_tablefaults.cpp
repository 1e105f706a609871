/*
 * Drives the table engine through damaged files, writes cut short by a write budget, files closed
 * or removed underneath it, and edits made by other programs, checking that each ends in a DbError
 * or a logged warning and leaves a table that passes check with every posted row. Each slot works
 * in a temporary folder that cleanup empties of files afterwards; makeSample creates the sample
 * table there and addRow appends and posts one row. DbFile's write budget is process-wide, so
 * every test that sets it puts it back to -1 (unlimited), often through a scope guard, so a failed
 * check cannot leave it set for later slots. EngineLog and the /proc/self/fd scan let tests see
 * the engine's log lines and its open descriptors.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "support/dbtestutil.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <unistd.h>
#include <utility>

using namespace gb::dbase;
using namespace gb::test;

namespace {

// The lines the engine writes to its log while one lives.
class EngineLog {
public:
    // Empties the shared list before installing the handler, so lines() holds only what was logged
    // since this object was made; the handler that was in place is kept to be put back.
    EngineLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&EngineLog::handle);
    }
    // Puts back the earlier handler; messages caught meanwhile were never passed on to it, since
    // handle does not forward them.
    ~EngineLog() { qInstallMessageHandler(m_previous); }
    EngineLog(const EngineLog &) = delete;
    EngineLog &operator=(const EngineLog &) = delete;
    // The list is static and shared by every EngineLog, so two alive at once would share one list
    // and the second would empty it.
    static const QStringList &lines() { return s_lines; }

private:
    // Keeps only messages of the engine's logging category, whatever their severity; every other
    // message is dropped here rather than forwarded.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (context.category && qstrcmp(context.category, "gearbook.dbase") == 0)
            s_lines << message;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The index of a table as a program that does not record the table's time of change in it
// leaves it.
void forgetTableStamp(const QString &mdxPath) {
    QByteArray mdx = readAll(mdxPath);
    // Overwrites the eight bytes at offset 64 of the index file with zeros; tests call this after
    // editing the table file by hand so the next open does not take the table as changed after its
    // index was written.
    mdx.replace(64, 8, QByteArray(8, '\0'));
    writeAll(mdxPath, mdx);
}

} // namespace

// Tables whose files are damaged, or whose changes were cut short: errors, never a crash, and
// every row that was posted is there again.
class TestTableFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    // Uses the shared sample field list, so the column constants such as ColName and ColNotes
    // index into it.
    void makeSample(const QString &name = QStringLiteral("items.dbf")) {
        engine::createTable(folder(), name, sampleFields(), true);
    }
    static void addRow(DbfTable &t, const QString &name, double price, const QDate &date = {},
                       const QByteArray &notes = {}) {
        // Appends, fills name, price and date, and posts in one go, so the table is out of insert
        // state on return; notes are only set when non-empty, so an empty argument leaves the memo
        // column empty. A DbError from post reaches the caller, which the budget tests rely on to
        // see where a write was cut.
        t.append();
        t.setString(ColName, name);
        t.setFloat(ColPrice, price);
        t.setDate(ColDate, date);
        if (!notes.isEmpty())
            t.setBytes(ColNotes, notes);
        t.post();
    }
    // Walks the whole table in the current tag's order, or record order with no tag, collecting
    // the NAME column; the cursor ends past the last row.
    static QStringList names(DbfTable &t) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(ColName);
        return out;
    }
    // This process's open file descriptors on files in folder.
    static QList<int> descriptorsIn(const QString &folder) {
        QList<int> out;
        // Lists this process's descriptors through /proc/self/fd, where each entry is a symbolic
        // link to the open file. An entry counts when its target starts with the canonical folder
        // path plus a slash, so a sibling folder whose name merely begins the same is not counted.
        // A file removed while open keeps a target ending in " (deleted)", which still starts with
        // the prefix, so it is still counted.
        const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
        QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
        while (it.hasNext()) {
            it.next();
            if (it.fileInfo().symLinkTarget().startsWith(prefix))
                out << it.fileName().toInt();
        }
        return out;
    }

private Q_SLOTS:
    // Fails each slot at once if the temporary folder could not be made.
    void init() { QVERIFY(m_dir.isValid()); }
    // Removes only plain files, so subfolders such as to, src, work and sub survive between slots;
    // tests that loop over budgets call this themselves between rounds.
    void cleanup() {
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + QLatin1Char('/') + f);
    }

    // A file copied to another (inside the system, or through memory while a test counts the
    // bytes written) is the same byte for byte, whatever its size; a source shorter than asked
    // and a target open read-only are errors.
    void copyFromCopiesEveryByte_data() {
        // Each size runs twice, once plain and once under a write budget that counts the bytes
        // written; the sizes are 0, 1, values one byte either side of 128 KiB, and a few megabytes
        // plus odd tails.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("counted");
        for (const int size :
             {0, 1, 128 * 1024 - 1, 128 * 1024 + 1, 3 * 1024 * 1024 + 17, 9 * 1024 * 1024 + 5})
            for (const bool counted : {false, true})
                QTest::addRow("%d bytes%s", size, counted ? ", counted" : "") << size << counted;
    }
    void copyFromCopiesEveryByte() {
        QFETCH(int, size);
        QFETCH(bool, counted);
        // A byte pattern that changes with position, so a chunk copied to the wrong place or
        // copied twice fails the compare.
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7919) >> 3);
        writeAll(folder() + QStringLiteral("/from.bin"), bytes);
        DbFile from, to;
        from.open(folder() + QStringLiteral("/from.bin"), false);
        to.open(folder() + QStringLiteral("/to.bin"), true, true);
        // The budget is size + 10, so a copy writing exactly size bytes leaves 10; writing more
        // would leave less, and running out would throw.
        if (counted)
            DbFile::setWriteBudgetForTesting(int64_t(size) + 10);
        // Puts the budget back to unlimited however the slot leaves, including through a failed
        // QCOMPARE.
        const auto unlimited = qScopeGuard([] { DbFile::setWriteBudgetForTesting(-1); });
        to.copyFrom(from, 0, size);
        if (counted)
            QCOMPARE(DbFile::writeBudgetForTesting(), 10);
        QCOMPARE(readAll(folder() + QStringLiteral("/to.bin")), bytes);
        // Asking for one byte more than the source holds must throw rather than copy a short file.
        QVERIFY_THROWS_EXCEPTION(DbError, to.copyFrom(from, 0, int64_t(size) + 1));
        DbFile readOnly;
        readOnly.open(folder() + QStringLiteral("/to.bin"), false);
        // The target reopened without write access refuses the copy with DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, readOnly.copyFrom(from, 0, size));
    }

    // A table copy tells of each file once it is whole: what is there then is what the copy
    // ends with, the index naming the copy; a table without a memo file tells of two.
    void tableCopyTellsOfEachFileWhenWhole() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            // A tag and 700-byte memos give the source all three files: table, memo and index.
            t.addTag(QStringLiteral("NAME"), QStringLiteral("UPPER(NAME)"), {});
            for (int i = 0; i < 50; ++i)
                addRow(t, QStringLiteral("item %1").arg(i), i, {}, QByteArray(700, char('a' + i % 26)));
        }
        QDir().mkpath(folder() + QStringLiteral("/to"));
        QList<QPair<QString, QByteArray>> told;
        // Records each file's name and its whole content at the moment it is told of, so comparing
        // with the final files proves each was complete when announced.
        const auto tell = [&](const QString &path) {
            told.append({QFileInfo(path).fileName(), readAll(path)});
        };
        engine::copyTable(folder() + QStringLiteral("/items.dbf"), folder() + QStringLiteral("/to/copy.dbf"),
                          tell);
        // Three calls, in the order table, memo, index.
        QCOMPARE(told.size(), 3);
        const QStringList expected{QStringLiteral("copy.dbf"), QStringLiteral("copy.dbt"),
                                   QStringLiteral("copy.mdx")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(told[i].first, expected[i]);
            QCOMPARE(told[i].second, readAll(folder() + QStringLiteral("/to/") + expected[i]));
        }
        // Bytes 4 to 19 of the index file as told begin with COPY, so the index names the copy and
        // not items.
        QVERIFY(told[2].second.mid(4, 16).startsWith("COPY"));
        DbfTable copy;
        openTable(copy, folder() + QStringLiteral("/to"), QStringLiteral("copy.dbf"));
        QCOMPARE(copy.rowCount(), 50);
        // check returns a list of problems; an empty list means the copied table and its index
        // agree.
        QVERIFY2(copy.check().isEmpty(), qPrintable(copy.check().join(QLatin1Char('\n'))));

        // A table with one character column has no memo file, so its copy tells of two files,
        // table then index.
        engine::createTable(folder(), QStringLiteral("plain.dbf"), {{"NAME", 'C', 10, 0}}, true);
        told.clear();
        engine::copyTable(folder() + QStringLiteral("/plain.dbf"), folder() + QStringLiteral("/to/plain.dbf"),
                          tell);
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[0].first, QStringLiteral("plain.dbf"));
        QCOMPARE(told[1].first, QStringLiteral("plain.mdx"));
    }

    // Gathered writes: joined while they carry on (or overlap) where the last ended, seen by
    // reads and the size at once, written out before any other write, in order, and by the
    // end of the gathering; a failed write-out drops them and reports it.
    void gatheredWritesReadBackAndLandInOrder() {
        const QString path = folder() + QStringLiteral("/g.bin");
        // The file starts as 100 dots, so every gathered byte lands past its old end at 100 and
        // up.
        writeAll(path, QByteArray(100, '.'));
        DbFile f;
        f.open(path, true);
        f.startGathering();
        QVERIFY(f.isGathering());
        // These three are joined: abc at 100, def carrying on at 103, then FG at 105 overwriting
        // f, giving abcdeFG over bytes 100 to 106.
        f.write(100, "abc", 3);
        f.write(103, "def", 3);
        f.write(105, "FG", 2);               // overlaps the last byte
        QCOMPARE(readAll(path).size(), 100); // nothing written yet
        // Bytes 104 to 106 are the e of def and the FG that replaced f, read from the gathered
        // run.
        QCOMPARE(f.readExact(104, 3), QByteArray("eFG"));
        QCOMPARE(readAll(path).size(), 107); // the read wrote them out
        f.write(107, "h", 1);
        // The size counts the gathered h at 107, giving 108.
        QCOMPARE(f.size(), 108);
        f.write(108, "ij", 2);
        f.write(0, "X", 1); // elsewhere: what was gathered goes first
        // The run from 100 to 109 is on disk by now while byte 0 is still a dot, so the X at 0
        // began a new gathered run instead of being written.
        QCOMPARE(readAll(path).mid(100), QByteArray("abcdeFGhij"));
        QCOMPARE(readAll(path).at(0), '.');
        // Y at 1 carries on from X at 0, so it joins that run.
        f.write(1, "Y", 1);
        QCOMPARE(f.readExact(50, 1), QByteArray(".")); // a read elsewhere leaves them gathered
        QCOMPARE(readAll(path).at(1), '.');
        // Stopping writes the run out, giving XY at the start of the file.
        f.stopGathering();
        QVERIFY(!f.isGathering());
        QCOMPARE(readAll(path).left(3), QByteArray("XY."));
        // a megabyte or more is written as it comes
        f.startGathering();
        const QByteArray big(1 << 20, 'z');
        f.write(200, big);
        // The file's size right after the write, 200 plus 1 MiB, shows the big write was not held
        // back.
        QCOMPARE(readAll(path).size(), 200 + big.size());
        // a write-out that fails reports it, and the gathering goes on empty
        f.write(10, "QQQQ", 4);
        // With a budget of 2, writing QQQQ out fails after two bytes; writeGathered throws and the
        // run is dropped, so stopping afterwards writes nothing more and bytes 12 and 13 stay
        // dots.
        DbFile::setWriteBudgetForTesting(2);
        const auto unlimited = qScopeGuard([] { DbFile::setWriteBudgetForTesting(-1); });
        QVERIFY_THROWS_EXCEPTION(DbError, f.writeGathered());
        // Unlimited again before stopping, so nothing stopGathering writes can fail; the guard
        // above covers a throw that skips this line.
        DbFile::setWriteBudgetForTesting(-1);
        f.stopGathering();
        QCOMPARE(readAll(path).mid(10, 4), QByteArray("QQ.."));
        // closing writes what is gathered
        f.startGathering();
        f.write(20, "close", 5);
        f.close();
        QCOMPARE(readAll(path).mid(20, 5), QByteArray("close"));
    }

    // A file handed to the closing thread is closed there, soon.
    void closeLaterClosesTheFile() {
        writeAll(folder() + QStringLiteral("/big.bin"), QByteArray(1 << 20, 'x'));
        DbFile f;
        f.open(folder() + QStringLiteral("/big.bin"), false);
        QCOMPARE(descriptorsIn(folder()).size(), 1);
        // Removing the open file keeps its descriptor alive, its target now ending in "
        // (deleted)", so descriptorsIn still counts it until it is closed.
        QVERIFY(QFile::remove(folder() + QStringLiteral("/big.bin")));
        // closeLater takes the file by move; the moved-from object reports itself closed at once,
        // while the descriptor is closed on the closing thread.
        DbFile::closeLater(std::move(f));
        QVERIFY(!f.isOpen());
        // QTRY_VERIFY polls with a timeout, since the close happens on another thread at no fixed
        // moment.
        QTRY_VERIFY(descriptorsIn(folder()).isEmpty());
        DbFile::closeLater(DbFile()); // nothing open: nothing to do
    }

    // Files that lie about themselves give a database error and are left as they were.
    void brokenFilesGiveErrors_data() {
        // Each row names a file of the sample table and either cuts it at offset (truncate true,
        // bytes unused) or overwrites bytes at offset; the row names give what each change breaks.
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("truncate");
        QTest::newRow("empty table file") << "items.dbf" << qint64(0) << QByteArray() << true;
        QTest::newRow("header cut short") << "items.dbf" << qint64(20) << QByteArray() << true;
        QTest::newRow("unknown version") << "items.dbf" << qint64(0) << QByteArray("\x07") << false;
        QTest::newRow("header length too big") << "items.dbf" << qint64(8) << QByteArray("\xFF\xFF") << false;
        QTest::newRow("record count too big")
            << "items.dbf" << qint64(4) << QByteArray("\x00\x00\x01\x00", 4) << false;
        QTest::newRow("record length too small")
            << "items.dbf" << qint64(10) << QByteArray("\x05\x00", 2) << false;
        // 32 + 8 * 32 is the first byte after the 32-byte header and eight 32-byte field
        // descriptors, where the list's end byte goes; X there leaves the list without its end.
        QTest::newRow("no field list end") << "items.dbf" << qint64(32 + 8 * 32) << QByteArray("X") << false;
        // Byte 16 of the first field descriptor, the field width in the dBASE layout.
        QTest::newRow("field width 0") << "items.dbf" << qint64(32 + 16) << QByteArray("\x00", 1) << false;
        QTest::newRow("empty memo file") << "items.dbt" << qint64(0) << QByteArray() << true;
        QTest::newRow("memo block size 0") << "items.dbt" << qint64(20) << QByteArray("\x00\x00", 2) << false;
        QTest::newRow("empty index file") << "items.mdx" << qint64(0) << QByteArray() << true;
        QTest::newRow("index cut short") << "items.mdx" << qint64(1024) << QByteArray() << true;
        QTest::newRow("index tag page outside")
            << "items.mdx" << qint64(544) << QByteArray("\xFF\xFF\x00\x00", 4) << false;
    }
    void brokenFilesGiveErrors() {
        QFETCH(QString, file);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, truncate);
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            // A tag on UPPER(NAME) and three rows with memos give each of the three files
            // something to damage.
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            for (int i = 0; i < 3; ++i)
                addRow(t, QStringLiteral("row %1").arg(i), i, {}, "memo");
        }
        const QString path = folder() + QLatin1Char('/') + file;
        QByteArray content = readAll(path);
        // A truncating row cuts the file to offset bytes; an offset of 0 leaves it empty.
        if (truncate)
            content.truncate(offset);
        else
            content.replace(offset, bytes.size(), bytes);
        writeAll(path, content);
        // Taken after the damage, so the compare at the end proves the failed open and reads wrote
        // nothing to any file.
        const auto before = snapshot(folder());
        DbfTable t;
        t.setFolder(folder());
        t.setFileName(QStringLiteral("items.dbf"));
        // Setting the tag before open makes the open load the index as well, so an index fault
        // surfaces during open.
        t.setCurrentTag(QStringLiteral("N"));
        bool failed = false;
        try {
            t.open();
            // Reading every row's memo reaches memo faults the open alone does not.
            for (t.first(); !t.eof(); t.next())
                (void)t.asBytes(ColNotes);
        } catch (const DbError &e) {
            failed = true;
            // The message must name one of the table's files.
            QVERIFY2(e.message().contains(QStringLiteral("items.")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        // close runs on a table whose open may have failed part-way, and must cope with that.
        t.close();
        QCOMPARE(snapshot(folder()), before);
    }

    // Every error names its file the same way: the full path, with the system's separators,
    // also when the table was given by a relative folder.
    void errorsNameTheFileByItsFullPath_data() {
        // Each row is one way to raise a DbError and the file whose path its message should begin
        // with.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        const std::pair<const char *, const char *> rows[] = {
            {"missing table", "none.dbf"},   {"table header", "items.dbf"}, {"memo file header", "items.dbt"},
            {"memo value", "items.dbt"},     {"index", "items.mdx"},        {"number too wide", "items.dbf"},
            {"key expression", "items.dbf"}, {"new table", "new.dbf"},      {"rename", "other.dbf"},
            {"in use", "items.dbf"},         {"pack refused", "items.dbf"},
        };
        for (const auto &[kind, file] : rows)
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString::fromLatin1(file);
    }
    void errorsNameTheFileByItsFullPath() {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // The current folder changes for this slot and the guard puts it back, so later slots are
        // unaffected; rel below is a path relative to it.
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(saved); });
        const QString rel = QStringLiteral("sub");
        // A sub folder left by an earlier row is removed first, since cleanup removes only plain
        // files.
        QDir(rel).removeRecursively();
        QVERIFY(QDir().mkdir(rel));
        // The absolute form of rel with a trailing slash; messages must begin with it, not with
        // sub/.
        const QString dir = QDir::currentPath() + QStringLiteral("/sub/");
        engine::createTable(rel, QStringLiteral("items.dbf"), sampleFields(), true);
        {
            DbfTable t;
            openTable(t, rel, QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            addRow(t, QStringLiteral("a"), 1, {}, "memo");
        }
        const auto patch = [&](const QString &name, qint64 at, const QByteArray &bytes) {
            QByteArray content = readAll(dir + name);
            content.replace(at, bytes.size(), bytes);
            writeAll(dir + name, content);
        };
        // hdr = 32 + 256 + 1 = 289, where the first record starts: the 32-byte header, eight
        // 32-byte field descriptors and the byte ending the list. notesOffset = 63, where the
        // notes column starts within a record: the deletion flag byte and the widths of the six
        // columns before it.
        const int hdr = 32 + 8 * 32 + 1, notesOffset = 1 + 10 + 1 + 30 + 12 + 8 + 1;

        QString message;
        try {
            DbfTable t;
            if (kind == QLatin1String("missing table")) {
                openTable(t, rel, QStringLiteral("none.dbf"));
            } else if (kind == QLatin1String("table header")) {
                patch(QStringLiteral("items.dbf"), 0, "\x07");
                openTable(t, rel, QStringLiteral("items.dbf"));
            } else if (kind == QLatin1String("memo file header")) {
                patch(QStringLiteral("items.dbt"), 20, QByteArray(2, '\0'));
                openTable(t, rel, QStringLiteral("items.dbf"));
            } else if (kind == QLatin1String("memo value")) {
                // Ten characters, the notes column's width, giving block 9999, far past the memo
                // file's end; the open succeeds and reading the value throws.
                patch(QStringLiteral("items.dbf"), hdr + notesOffset, "      9999");
                openTable(t, rel, QStringLiteral("items.dbf"));
                (void)t.asBytes(ColNotes);
            } else if (kind == QLatin1String("index")) {
                patch(QStringLiteral("items.mdx"), 544, QByteArray("\xFF\xFF\x00\x00", 4));
                openTable(t, rel, QStringLiteral("items.dbf"));
            } else if (kind == QLatin1String("number too wide")) {
                openTable(t, rel, QStringLiteral("items.dbf"));
                t.edit();
                // 1e20 does not fit the price column's width, so setting it throws.
                t.setFloat(ColPrice, 1e20);
            } else if (kind == QLatin1String("key expression")) {
                openTable(t, rel, QStringLiteral("items.dbf"), true);
                // NOSUCH names no column, so the key expression is refused.
                t.addTag(QStringLiteral("X"), QStringLiteral("NOSUCH"), {});
            } else if (kind == QLatin1String("new table")) {
                FieldList fields = sampleFields();
                // A field name with a space in it must be refused by createTable.
                fields[0].name = "BAD NAME";
                engine::createTable(rel, QStringLiteral("new.dbf"), fields, true);
            } else if (kind == QLatin1String("rename")) {
                // other.dbf already exists, so renaming items.dbf onto it fails and the message
                // names the target.
                engine::createTable(rel, QStringLiteral("other.dbf"), sampleFields(), false);
                engine::renameTable(rel, QStringLiteral("items.dbf"), QStringLiteral("other.dbf"));
            } else if (kind == QLatin1String("in use")) {
                openTable(t, rel, QStringLiteral("items.dbf"));
                // Deleting a table that t holds open is refused.
                engine::deleteTable(rel, QStringLiteral("items.dbf"));
            } else if (kind == QLatin1String("pack refused")) {
                // The same bad memo pointer as the memo value row, so pack finds a value it cannot
                // read and refuses.
                patch(QStringLiteral("items.dbf"), hdr + notesOffset, "      9999");
                openTable(t, rel, QStringLiteral("items.dbf"), true);
                t.pack(true);
            }
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(!message.isEmpty(), "no error");
        // The absolute path with the system's separators, then a colon and a space.
        const QString expected = QDir::toNativeSeparators(dir + file) + QStringLiteral(": ");
        QVERIFY2(message.startsWith(expected), qPrintable(message));
    }

    void memoPointingPastTheEndIsAnEngineError() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            addRow(t, QStringLiteral("a"), 1, {}, "memo");
        }
        // point the memo column at block 9999
        QByteArray dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        const int hdr = 32 + 8 * 32 + 1;
        const int notesOffset = 1 + 10 + 1 + 30 + 12 + 8 + 1;
        // Record 1's notes column, at 289 + 63 = 352, now names block 9999, past the memo file's
        // end.
        dbf.replace(hdr + notesOffset, 10, "      9999");
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        // Reading that memo throws EngineError instead of crashing, and the other columns of the
        // row still read.
        QVERIFY_THROWS_EXCEPTION(EngineError, t.asBytes(ColNotes));
        QCOMPARE(t.asString(ColName), QStringLiteral("a"));
        // check reports the bad pointer.
        QVERIFY(!t.check().isEmpty());
    }

    // A change cut short (here: the disk fills up half-way through) is found at the next open
    // and the index built again, so every posted row is there in every tag.
    void interruptedPostIsRepaired() {
        // Budgets from 10 to 3000 bytes cut the late posts at different points of their writes.
        for (int budget : {10, 40, 200, 700, 1500, 3000}) {
            cleanup();
            makeSample();
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"), true);
                t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
                // A second tag, so the repair must rebuild more than one.
                t.addTag(QStringLiteral("P"), QStringLiteral("STR(PRICE, 20, 4)"), {true, false});
            }
            QStringList posted;
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"));
                // The 200 base rows are posted with no budget, so only late rows can be cut.
                for (int i = 0; i < 200; ++i)
                    addRow(t, QStringLiteral("base %1").arg(i), i);
                // From here every write counts against the budget; a late row whose post throws is
                // never added to posted.
                DbFile::setWriteBudgetForTesting(budget);
                try {
                    for (int i = 0; i < 100; ++i) {
                        addRow(t, QStringLiteral("late %1").arg(i), 1000 + i, {}, QByteArray(300, 'm'));
                        posted << QStringLiteral("late %1").arg(i);
                    }
                    // 100 late rows with 300-byte memos write well over 30000 bytes, far past the
                    // largest budget, so reaching this line means the budget did not apply.
                    QFAIL("the write budget was not reached");
                } catch (const DbError &) {
                }
                // Unlimited again before the destructor closes the table, so only the posts are
                // cut.
                DbFile::setWriteBudgetForTesting(-1);
            }
            DbfTable t;
            // Opened with tag N; the open must find the cut change and build the index again.
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            const QStringList all = names(t);
            // At least 200 + posted: the row whose post threw may also have reached the table
            // file.
            QVERIFY(all.size() >= 200 + posted.size());
            for (const QString &p : posted)
                QVERIFY(all.contains(p));
            // Compared case-blind, as UPPER(NAME) orders the tag.
            QVERIFY(std::is_sorted(all.begin(), all.end(), [](const QString &a, const QString &b) {
                return a.toUpper() < b.toUpper();
            }));
        }
    }

    // A run of edits saved together and cut short at any write (the disk fills up, or the
    // process dies there) leaves a table that passes check once opened again: the index is
    // built again, and every row holds its old values or its new ones, never a mix.
    void runOfEditsCutShortIsRepaired() {
        // Counts the budgets under which the batch threw.
        int cut = 0;
        // Budget 0 fails the first write; larger ones cut the batch at later writes, and the
        // largest may let it finish.
        for (int budget : {0, 1, 30, 300, 1500, 5000, 12000, 40000, 1000000}) {
            cleanup();
            makeSample();
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"), true);
                t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
                // Tag M orders on MARK then the upper-cased name, so rows edited to mark 2 sort
                // after unedited ones.
                t.addTag(QStringLiteral("M"), QStringLiteral("MARK+UPPER(NAME)"), {});
                for (int i = 0; i < 200; ++i) {
                    t.append();
                    t.setString(ColMark, QStringLiteral("0"));
                    // Names r000 to r199: record n is named r followed by n - 1 in three digits.
                    t.setString(ColName, QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')));
                    // Every fifth row gets a memo of 200 + i bytes, so among edited rows some had
                    // a memo before, some get one, some both.
                    if (i % 5 == 0)
                        t.setBytes(ColNotes, QByteArray(200 + i, 'o'));
                    t.post();
                }
            }
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"));
                DbFile::setWriteBudgetForTesting(budget);
                try {
                    // The edits between beginBatch and endBatch are saved together; a throw
                    // anywhere inside leaves the batch unfinished.
                    t.beginBatch();
                    // Every odd record from 1 to 199, 100 edits: mark 2 and the name's r turned to
                    // s with the same number, so record 3 becomes s002.
                    for (uint32_t r = 1; r <= 200; r += 2) {
                        t.gotoRecno(r);
                        QVERIFY(t.tryEdit());
                        t.setString(ColMark, QStringLiteral("2"));
                        t.setString(ColName, QStringLiteral("s%1").arg(r - 1, 3, 10, QLatin1Char('0')));
                        // Odd records divisible by 3 (3, 9, 15 …) get a new memo of 500 + r bytes.
                        if (r % 3 == 0)
                            t.setBytes(ColNotes, QByteArray(500 + int(r), 'n'));
                        t.post();
                    }
                    t.endBatch();
                } catch (const DbError &) {
                    ++cut;
                }
                // Unlimited before the destructor runs, so the budget cuts only the batch.
                DbFile::setWriteBudgetForTesting(-1);
                // The table is let go as a process that died would leave it.
            }
            DbfTable t;
            // Opened with tag M, whose order is checked below.
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("M"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            QCOMPARE(t.rowCount(), 200);
            QStringList inOrder;
            for (t.first(); !t.eof(); t.next()) {
                const QString name = t.asString(ColName);
                const QString mark = t.asString(ColMark);
                // Each row is wholly old (r with mark 0) or wholly new (s with mark 2); r with 2
                // or s with 0 would be a half-saved row.
                QVERIFY2((name.startsWith(QLatin1Char('r')) && mark == QLatin1String("0")) ||
                             (name.startsWith(QLatin1Char('s')) && mark == QLatin1String("2")),
                         qPrintable(name + QLatin1Char(' ') + mark));
                // Old and new names both carry recno - 1, so a name written to the wrong record
                // shows here.
                QCOMPARE(name.mid(1).toUInt(), t.recno() - 1);
                (void)t.asBytes(ColNotes); // every memo can be read
                // Builds each row's tag M key as MARK + UPPER(NAME), so the sort check below tests
                // the index order.
                inOrder << mark + name.toUpper();
            }
            QVERIFY(std::is_sorted(inOrder.begin(), inOrder.end()));
        }
        // At least six of the nine budgets must have cut the batch, so the repair path is
        // exercised, not only the finished one.
        QVERIFY(cut >= 6);
    }

    // A pack returns with the replaced files closed: only the new table, memo and index file
    // stay open, every time.
    void packLeavesOnlyTheNewFilesOpen() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        // 300 rows with memos of 700 + i bytes, so each pack rewrites a memo file of many blocks.
        for (int i = 0; i < 300; ++i)
            addRow(t, QStringLiteral("row %1").arg(i), i, {}, QByteArray(700 + i, char('a' + i % 26)));
        // Four rounds, each deleting the first row and packing, so descriptors left open would
        // pile up round by round.
        for (int round = 0; round < 4; ++round) {
            t.first();
            t.deleteRecord();
            t.pack(true);
            const QList<int> fds = descriptorsIn(folder());
            // Exactly three: the new table, memo and index files.
            QCOMPARE(fds.size(), 3);
            for (int fd : fds) {
                const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
                // A descriptor of a replaced file points at its removed path, which Linux shows
                // with a " (deleted)" suffix.
                QVERIFY2(!target.endsWith(QLatin1String(" (deleted)")), qPrintable(target));
            }
        }
        // 300 less one row per round is 296.
        QCOMPARE(t.rowCount(), 296);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // What a pack that died before its marker was complete leaves is removed at the next open,
    // unless that pack is still running (its new table file is locked).
    void leftoversOfAPackAreRemoved() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            addRow(t, QStringLiteral("kept"), 1, {}, "memo");
        }
        const QString dbf = folder() + QStringLiteral("/items.dbf");
        // Files named as a pack's new table and memo with .pk$ appended, as a pack that died would
        // leave them.
        writeAll(dbf + QStringLiteral(".pk$"), QByteArray(300, 'x'));
        writeAll(folder() + QStringLiteral("/items.dbt.pk$"), QByteArray(700, 'y'));
        // The marker ends in the middle of a name, so it is incomplete.
        writeAll(dbf + QStringLiteral(".pj$"), "gearbook packed files\nitems.dbt\nitem"); // cut short
        {
            // While this file holds an exclusive one-byte lock on the new table file, open must
            // treat the pack as running and leave its files alone.
            DbFile running;
            running.open(dbf + QStringLiteral(".pk$"), true);
            QVERIFY(running.tryLock(0xF0000000ull, 1, DbFile::LockKind::Exclusive));
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            QVERIFY(QFileInfo::exists(dbf + QStringLiteral(".pk$")));
        }
        // With the lock gone, this open removes every leftover, and the row and memo are those
        // from before.
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QCOMPARE(t.asBytes(ColNotes), QByteArray("memo"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("items.dbf"), QStringLiteral("items.dbt"),
                              QStringLiteral("items.mdx")}));
    }

    // A pack cut short anywhere (the disk fills up, or the program dies: every write, rename and
    // removal after a budget fails) leaves a table that opens with every row it had and every
    // memo of those rows: the old files, or the packed ones once they were complete.
    void interruptedPackKeepsEveryRow() {
        // The table is built once in src and copied into work before each attempt, so every budget
        // starts from the same bytes.
        const QString src = folder() + QStringLiteral("/src");
        const QString work = folder() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(src));
        QVERIFY(QDir().mkpath(work));
        engine::createTable(src, QStringLiteral("items.dbf"), sampleFields(), true);
        // Maps each row that stays to its notes and picture; deleted rows are left out, so live is
        // what any pack, finished or cut, must leave readable.
        QMap<QString, QPair<QByteArray, QByteArray>> live; // name: notes, picture
        {
            DbfTable t;
            openTable(t, src, QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            t.addTag(QStringLiteral("P"), QStringLiteral("STR(PRICE, 20, 4)"), {true, false});
            for (int i = 0; i < 30; ++i) {
                const QString name = QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0'));
                // Every fourth row has no notes; the rest get 40 + 61i bytes, up to 1809 for i =
                // 29, so memo sizes vary widely.
                const QByteArray notes =
                    i % 4 == 0 ? QByteArray() : QByteArray(40 + 61 * i, char('A' + i % 26));
                addRow(t, name, i, QDate(2020, 1, 1 + i), notes);
                QByteArray picture;
                // Rows with i % 3 == 1 also get a 700-byte picture, set in a second post, so their
                // memo columns are written twice.
                if (i % 3 == 1) {
                    picture = QByteArray(700, char(i));
                    picture[0] = '\x1A';
                    t.edit();
                    t.setBytes(ColPicture, picture);
                    t.post();
                }
                // Rows with i % 3 == 2, 10 of the 30, are left out of live and deleted below, so
                // the pack drops 10 and keeps 20.
                if (i % 3 != 2)
                    live.insert(name, {notes, picture});
            }
            // The loop advances only on kept rows, so it relies on deleteRecord taking the cursor
            // off the deleted row.
            for (t.first(); !t.eof();) {
                if (!live.contains(t.asString(ColName)))
                    t.deleteRecord();
                else
                    t.next();
            }
        }
        const QStringList files{QStringLiteral("items.dbf"), QStringLiteral("items.dbt"),
                                QStringLiteral("items.mdx")};
        // Empties work and copies the three files from src, so each attempt starts from the
        // unpacked table.
        auto restore = [&] {
            for (const QString &f : QDir(work).entryList(QDir::Files))
                QVERIFY(QFile::remove(work + QLatin1Char('/') + f));
            for (const QString &f : files)
                QVERIFY(QFile::copy(src + QLatin1Char('/') + f, work + QLatin1Char('/') + f));
        };
        // The table opens, passes check, holds exactly the live rows in name order with their
        // notes and pictures, and no .pk$ or .pj$ file is left beside it.
        auto verify = [&](const QString &in, const QString &name) {
            DbfTable t;
            openTable(t, in, name, false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            QCOMPARE(t.rowCount(), live.size());
            QStringList seen;
            for (t.first(); !t.eof(); t.next()) {
                const QString n = t.asString(ColName);
                seen << n;
                QVERIFY2(live.contains(n), qPrintable(n));
                QCOMPARE(t.asBytes(ColNotes), live.value(n).first);
                QCOMPARE(t.asBytes(ColPicture), live.value(n).second);
            }
            // The names differ only in zero-padded digits, so tag N's order equals QMap's key
            // order.
            QCOMPARE(seen, QStringList(live.keys()));
            for (const QString &f : QDir(in).entryList(QDir::Files))
                QVERIFY2(!f.endsWith(QLatin1String(".pk$")) && !f.endsWith(QLatin1String(".pj$")),
                         qPrintable(f));
        };
        // What a whole pack writes, and what the index rebuild after the swap takes of it.
        const int64_t plenty = int64_t(1) << 40;
        // total is what a whole pack writes; rebuild is what regenerateIndexes alone writes,
        // measured the same way.
        int64_t total = 0, rebuild = 0;
        {
            restore();
            DbfTable t;
            openTable(t, work, QStringLiteral("items.dbf"), true);
            // A budget of 2^40 bytes is never reached, so plenty minus what remains is the number
            // of bytes written.
            DbFile::setWriteBudgetForTesting(plenty);
            t.pack(true);
            total = plenty - DbFile::writeBudgetForTesting();
            DbFile::setWriteBudgetForTesting(plenty);
            t.regenerateIndexes();
            rebuild = plenty - DbFile::writeBudgetForTesting();
            DbFile::setWriteBudgetForTesting(-1);
            // The pack writes more than the rebuild, so total - rebuild marks where the swap ends
            // and the rebuild begins.
            QVERIFY(total > rebuild);
        }
        verify(work, QStringLiteral("items.dbf"));

        QList<int64_t> budgets;
        // About 30 budgets spread from 0 to total; the step is at least 1, so a small total still
        // ends the loop.
        for (int64_t b = 0; b <= total; b += std::max<int64_t>(1, total / 30))
            budgets << b;
        // The marker, the two renames and the marker's removal come right before the rebuild:
        // every byte there.
        const int64_t swap = total - rebuild;
        // From 120 bytes before swap to 4 after it, in steps of 7 until 30 before swap and then of
        // 1; for a swap of 5000 that is 4880, 4887, … then every byte from about 4970 to 5004.
        for (int64_t b = std::max<int64_t>(0, swap - 120); b <= swap + 4; b += b < swap - 30 ? 7 : 1)
            budgets << b;
        // One byte short of a whole pack, and the whole pack, which must succeed.
        budgets << total - 1 << total;
        int cutInSwap = 0, whole = 0;
        for (int64_t budget : budgets) {
            restore();
            bool failed = false;
            {
                DbfTable t;
                openTable(t, work, QStringLiteral("items.dbf"), true);
                DbFile::setWriteBudgetForTesting(budget);
                try {
                    t.pack(true);
                } catch (const DbError &) {
                    failed = true;
                }
                DbFile::setWriteBudgetForTesting(-1);
            }
            // whole counts packs that finished; the run with budget total must be one.
            if (!failed)
                ++whole;
            // A marker left behind means the cut fell in the swap, which the next open must finish
            // or undo.
            if (QFileInfo::exists(work + QStringLiteral("/items.dbf.pj$"))) {
                ++cutInSwap;
                // Copying the table finishes the swap first, too.
                if (cutInSwap % 2 == 0) {
                    engine::copyTable(work + QStringLiteral("/items.dbf"),
                                      work + QStringLiteral("/copy.dbf"));
                    verify(work, QStringLiteral("copy.dbf"));
                }
            }
            verify(work, QStringLiteral("items.dbf"));
            // Stops at the first failing budget and logs it, so the failure can be repeated
            // instead of buried under later rounds.
            if (QTest::currentTestFailed()) {
                qWarning("write budget %lld", static_cast<long long>(budget));
                return;
            }
        }
        QVERIFY(whole >= 1);
        // At least three budgets must fall in the swap, which the fine steps around swap are there
        // to give.
        QVERIFY(cutInSwap >= 3);
    }

    // The inputs of the fuzz target's corpus (src/platform/dbase/fuzz/fuzz_dbase.cpp), run the
    // same way: the table file's and memo file's lengths (little-endian 32-bit), then
    // the table, memo and index files. Reading every row in every order, changing rows and
    // packing gives DbError at worst, and never makes a file grow wildly.
    void fuzzCorpusGivesOnlyDbErrors_data() {
        // Each file of the corpus folder becomes one row; an empty folder fails the data function
        // instead of passing with no rows.
        QTest::addColumn<QString>("input");
        const QDir dir(QStringLiteral(GB_TEST_DATA "/fuzz-corpus/fuzz_dbase"));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void fuzzCorpusGivesOnlyDbErrors() {
        QFETCH(QString, input);
        const QByteArray bytes = readAll(input);
        if (bytes.size() < 8)
            QSKIP("too short for the two lengths: the target passes it over too");
        // Reads four bytes from at as a little-endian unsigned number, taking the highest byte
        // first: for bytes 10 00 00 00 it gives 16.
        auto le32 = [&](int at) {
            quint32 v = 0;
            for (int i = 3; i >= 0; --i)
                v = v << 8 | uchar(bytes.at(at + i));
            return v;
        };
        const quint32 dbfLen = le32(0), dbtLen = le32(4);
        // Summed in 64 bits, so two large lengths cannot wrap around and pass the check.
        if (qint64(dbfLen) + dbtLen > bytes.size() - 8)
            QSKIP("lengths past the input's end: the target passes it over too");
        // The memo part is the dbtLen bytes after the table part; the index takes whatever
        // follows, maybe nothing. An empty part writes no file, as for a table without one.
        const QByteArray dbt = bytes.mid(8 + dbfLen, dbtLen), mdx = bytes.mid(8 + qsizetype(dbfLen) + dbtLen);
        writeAll(folder() + QStringLiteral("/t.dbf"), bytes.mid(8, dbfLen));
        if (!dbt.isEmpty())
            writeAll(folder() + QStringLiteral("/t.dbt"), dbt);
        if (!mdx.isEmpty())
            writeAll(folder() + QStringLiteral("/t.mdx"), mdx);

        // Reads every column of every row in the current order; each column's DbError is
        // swallowed, so one bad value does not stop the rest.
        auto readAllRows = [](DbfTable &t) {
            for (t.first(); !t.eof(); t.next())
                for (int c = 0; c < t.fieldCount(); ++c) {
                    try {
                        const char type = t.field(c).type;
                        // Types B and G are read as bytes, every other type through memoLines;
                        // dates and numbers are read again through their typed getters.
                        if (type == 'B' || type == 'G')
                            (void)t.asBytes(c);
                        else
                            (void)t.memoLines(c);
                        if (type == 'D')
                            (void)t.asDate(c);
                        else if (type == 'N' || type == 'F' || type == 'I')
                            (void)t.asFloat(c);
                    } catch (const DbError &) {
                    }
                }
        };
        // Runs a change and, on DbError, cancels, so the table leaves edit or insert state before
        // the next change.
        auto attempt = [](DbfTable &t, const std::function<void()> &change) {
            try {
                change();
            } catch (const DbError &) {
                t.cancel();
            }
        };
        DbfTable t;
        t.setFolder(folder());
        t.setFileName(QStringLiteral("t.dbf"));
        try {
            t.open();
            readAllRows(t);
            // Each tag is read forward through readAllRows and then walked back from the last row,
            // trying both directions of each index.
            for (const TagInfo &tag : t.tags()) {
                attempt(t, [&] {
                    t.setCurrentTag(tag.name);
                    readAllRows(t);
                    for (t.last(); !t.bof(); t.prior()) {
                    }
                });
            }
            (void)t.check();
        } catch (const DbError &) {
        }
        // Changes are tried only on a table that opened for writing.
        if (t.isOpen() && !t.isReadOnly()) {
            // The last 48 bytes of the input, or all of it if shorter, become the value written
            // into every column.
            const QByteArray value = bytes.right(48);
            try {
                attempt(t, [&] {
                    t.first();
                    if (t.hasRow()) {
                        t.edit();
                        for (int c = 0; c < t.fieldCount(); ++c)
                            attempt(t, [&] {
                                if (t.field(c).isMemoLike())
                                    t.setBytes(c, value.repeated(value.isEmpty() ? 0 : uchar(value[0]) % 40));
                                else
                                    t.setString(c, QString::fromLatin1(value));
                            });
                        t.post();
                    }
                });
                attempt(t, [&] {
                    t.append();
                    t.post();
                });
                attempt(t, [&] {
                    t.last();
                    if (t.hasRow())
                        t.deleteRecord();
                });
                (void)t.check();
                // Reopened exclusive before packing, as every pack in these tests runs.
                t.close();
                t.setExclusive(true);
                t.open();
                t.pack(true);
                readAllRows(t);
                (void)t.check();
            } catch (const DbError &) {
            }
        }
        t.close();
        // No file may end more than 16 MiB larger than the whole input, which catches runaway
        // growth from a bad length.
        for (const QFileInfo &f : QDir(folder()).entryInfoList(QDir::Files))
            QVERIFY2(f.size() <= bytes.size() + 16 * 1024 * 1024,
                     qPrintable(QStringLiteral("%1: %2 bytes").arg(f.fileName()).arg(f.size())));
    }

    // Closing never throws. When closing a file fails (here its descriptor was closed behind the
    // table's back, as a network file system can lose it), the failure goes to the engine's log
    // and the table ends closed all the same, the pending edit given up, and opens again.
    void closeLogsWhatFailsAndEndsClosed() {
        // Proves at compile time that close and cancel of the table, and close of the index, memo
        // and file classes, are declared noexcept.
        static_assert(noexcept(std::declval<DbfTable &>().close()));
        static_assert(noexcept(std::declval<DbfTable &>().cancel()));
        static_assert(noexcept(std::declval<MdxFile &>().close()));
        static_assert(noexcept(std::declval<MemoFile &>().close()));
        static_assert(noexcept(std::declval<DbFile &>().close()));
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // addRow's post keeps this row for good; the edit that follows stays pending.
        addRow(t, QStringLiteral("kept"), 1, {}, "memo");
        t.edit();
        t.setString(ColName, QStringLiteral("given up"));
        t.setBytes(ColNotes, "given up too");
        const QList<int> fds = descriptorsIn(folder());
        QCOMPARE(fds.size(), 3); // table, memo and index file
        // Closes every descriptor behind the engine's back, so its own close calls fail.
        for (int fd : fds)
            QCOMPARE(::close(fd), 0);
        // One expected warning for each of the three files; the escaped dot matches only a dot.
        for (const char *file : {"items\\.dbf", "items\\.dbt", "items\\.mdx"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(file) +
                                                                  QLatin1String(": cannot close the file")));
        t.close();
        QVERIFY(!t.isOpen());
        // The pending edit is given up: the state is Inactive, not left in Edit.
        QCOMPARE(t.state(), DbfTable::State::Inactive);
        QVERIFY(descriptorsIn(folder()).isEmpty());

        // Reopening shows the posted row with its memo, not the given-up values.
        t.open();
        QCOMPARE(names(t), QStringList{QStringLiteral("kept")});
        t.first();
        QCOMPARE(t.asBytes(ColNotes), QByteArray("memo"));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));

        // Files removed under a table in exclusive use with a row being inserted: nothing to log,
        // and the table ends closed.
        t.close();
        // Exclusive with tag N, then an append left pending, never posted.
        openTable(t, folder(), QStringLiteral("items.dbf"), true, QStringLiteral("N"));
        t.append();
        t.setString(ColName, QStringLiteral("never posted"));
        t.setBytes(ColNotes, "never written");
        // Files can be removed while open on Linux; the descriptors stay until the table closes
        // them.
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QVERIFY(QFile::remove(folder() + QLatin1Char('/') + f));
        t.close();
        QVERIFY(!t.isOpen());
        QVERIFY(descriptorsIn(folder()).isEmpty());
        // With the files gone, opening throws and the table stays closed.
        QVERIFY_THROWS_EXCEPTION(DbError, t.open());
        QVERIFY(!t.isOpen());
    }

    // Cancelling never throws. When the row cannot be read again (here another program cut the
    // table file to nothing), the failure goes to the engine's log and the cursor is left on no
    // row rather than on the values given up. Cancelling on a closed table does nothing.
    void cancelLogsWhatFailsAndLeavesNoRow() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        addRow(t, QStringLiteral("a"), 1);
        t.edit();
        t.setString(ColName, QStringLiteral("given up"));
        // The table file is cut to nothing while the edit is pending, so cancel's reread of record
        // 1 fails.
        QVERIFY(QFile::resize(folder() + QStringLiteral("/items.dbf"), 0));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cancelling an edit, reading record 1 again: "
                                                               ".*items\\.dbf: the file ends early")));
        t.cancel();
        // The table stays open in Browse state but on no row, and asString gives an empty string
        // rather than the given-up name.
        QCOMPARE(t.state(), DbfTable::State::Browse);
        QVERIFY(!t.hasRow());
        QCOMPARE(t.asString(ColName), QString());
        t.close();
        QVERIFY(!t.isOpen());
        // On a closed table cancel does nothing and throws nothing.
        t.cancel();
        QCOMPARE(t.state(), DbfTable::State::Inactive);
    }

    // A post cut short leaves the flag; the next change, by anyone, builds the index again
    // before it writes, so the damage is never hidden behind a cleared flag.
    void failedPostIsRepairedByTheNextChange() {
        // Each budget cuts a's post at a different write.
        for (int budget : {30, 120, 400, 900}) {
            cleanup();
            makeSample();
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"), true);
                t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            }
            // Two tables open on the same files with tag N, as two users.
            DbfTable a, b;
            openTable(a, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            openTable(b, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            for (int i = 0; i < 50; ++i)
                addRow(a, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0')), i);
            a.first();
            a.edit();
            // A changed key and a 2000-byte memo make the post write the table, memo and index
            // files.
            a.setString(ColName, QStringLiteral("zzz changed"));
            a.setBytes(ColNotes, QByteArray(2000, 'n'));
            DbFile::setWriteBudgetForTesting(budget);
            try {
                a.post();
            } catch (const DbError &) {
            }
            DbFile::setWriteBudgetForTesting(-1);
            // If the post threw with the row still being edited, cancel gives it up so a can
            // close.
            if (a.state() == DbfTable::State::Edit)
                a.cancel();
            // b's change comes after a's cut post and must find the flag and rebuild the index
            // before it writes.
            b.last();
            b.edit();
            b.setString(ColName, QStringLiteral("another"));
            b.post();
            a.close();
            b.close();
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            // Still 50 rows: the edits add none.
            QCOMPARE(t.rowCount(), 50);
        }
    }

    // A memo file cut short in the middle of a value: the values before it are whole, the one
    // cut keeps its front, those after it are gone. written: each row's memo as written.
    void makeTableWithMemoFileCutShort(QList<QByteArray> &written) {
        // Twelve memos framed by < and >, so a cut value shows its front but not its end; row 2's
        // memo is 2000 bytes, the rest 100.
        makeSample();
        int64_t cutAt = 0;
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            for (int i = 0; i < 12; ++i) {
                QByteArray memo = QByteArray(i == 2 ? 2000 : 100, char('a' + i));
                memo[0] = '<';
                memo[memo.size() - 1] = '>';
                addRow(t, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0')), i, {}, memo);
                written << memo;
            }
            // Record 1, row 0, is deleted but stays in the file for salvage and pack to handle.
            t.gotoRecno(1);
            t.deleteRecord();
            // the cut: 1000 bytes into the value of row 2, which starts at block 3
            QCOMPARE(QFileInfo(t.memoPath()).size(), 16 * 512);
            // 3 * 512 + 1000 = 2536: all blocks before row 2's, then 1000 bytes of its block.
            cutAt = 3 * 512 + 1000;
        }
        QByteArray dbt = readAll(folder() + QStringLiteral("/items.dbt"));
        dbt.truncate(cutAt);
        writeAll(folder() + QStringLiteral("/items.dbt"), dbt);
    }

    void packRefusesATableItCannotReadWhole() {
        QList<QByteArray> written;
        makeTableWithMemoFileCutShort(written);
        const auto before = snapshot(folder());
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            // Ten problems: record 3's memo cut, and records 4 to 12 pointing past the file's new
            // end.
            QCOMPARE(t.check().size(), 10);
            try {
                t.pack(true);
                QFAIL("the pack went through");
            } catch (const DbError &e) {
                const QString m = e.message();
                // The message lists the first five problems, records 3 to 7, and counts the rest:
                // 10 - 5 = 5 more.
                QVERIFY2(m.contains(QStringLiteral("10 problems: record 3, column NOTES: ")), qPrintable(m));
                QVERIFY2(m.contains(QStringLiteral("record 7, column NOTES")), qPrintable(m));
                QVERIFY2(!m.contains(QStringLiteral("record 8, column NOTES")), qPrintable(m));
                QVERIFY2(m.contains(QStringLiteral("and 5 more")), qPrintable(m));
                // It also points to salvage as the way out.
                QVERIFY2(m.contains(QStringLiteral("salvage")), qPrintable(m));
            }
            // The refused pack leaves the table open and still reporting the same problems.
            QVERIFY(t.isOpen());
            QCOMPARE(t.check().size(), 10);
        }
        QCOMPARE(snapshot(folder()), before);
    }

    void salvageKeepsWhatCanBeRead() {
        QList<QByteArray> written;
        makeTableWithMemoFileCutShort(written);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const SalvageReport report = t.salvage();
        QCOMPARE(report.rows, 12u); // the deleted row stays, to be packed away when one chooses
        // Whole memos: records 1 and 2; record 3 read in part; records 3 to 12 listed as lost, 10
        // entries.
        QCOMPARE(report.memos, 2u);
        QCOMPARE(report.partialMemos, 1u);
        QCOMPARE(report.lost.size(), 10);
        QVERIFY(!report.complete());
        // 992 bytes of record 3's value survive, 8 fewer than the 1000 bytes of its block that
        // were kept.
        QVERIFY2(
            report.lost[0].startsWith(QStringLiteral("record 3, column NOTES: only the first 992 bytes")),
            qPrintable(report.lost[0]));
        QVERIFY2(report.lost[1].startsWith(QStringLiteral("record 4, column NOTES: ")),
                 qPrintable(report.lost[1]));
        // After salvage the table passes check.
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        t.gotoRecno(2);
        QCOMPARE(t.asBytes(ColNotes), written[1]);
        t.gotoRecno(3);
        QCOMPARE(t.asBytes(ColNotes), written[2].left(992));
        for (uint32_t r = 4; r <= 12; ++r) {
            t.gotoRecno(r);
            QCOMPARE(t.asString(ColName), QStringLiteral("row %1").arg(r - 1, 2, 10, QLatin1Char('0')));
            // Records 4 to 12 keep their names, while their lost memos now read as empty.
            QVERIFY(t.isEmpty(ColNotes));
        }
        // Packing now drops the deleted record 1, leaving 11 rows.
        t.pack(true);
        QCOMPARE(t.rowCount(), 11);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        t.close();

        // the pack took the deleted row away; the others keep what the salvage kept
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // Under tag N the first name is row 01, since row 00 was the deleted one.
        QCOMPARE(names(t).first(), QStringLiteral("row 01"));
        t.first();
        QCOMPARE(t.asBytes(ColNotes), written[1]);
    }

    // gbdbf: pack exits 1 and changes nothing, salvage exits 1 when something was lost and 0
    // when nothing was, 2 when the table cannot be salvaged.
    void salvageFromTheCommandLine() {
        QList<QByteArray> written;
        makeTableWithMemoFileCutShort(written);
        // GB_GBDBF is the macro holding the command-line tool's path.
        const QString tool = QStringLiteral(GB_GBDBF);
        const QString path = folder() + QStringLiteral("/items.dbf");
        const auto before = snapshot(folder());
        int rc = 0;
        QByteArray err;
        runTool(tool, {QStringLiteral("pack"), path}, &rc, &err);
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains("10 problems"), err.constData());
        // The refused pack left every file as it was.
        QCOMPARE(snapshot(folder()), before);
        QByteArray out = runTool(tool, {QStringLiteral("salvage"), path}, &rc, &err);
        QCOMPARE(rc, 1);
        QVERIFY2(out.contains("rows kept: 12\n"), out.constData());
        QVERIFY2(out.contains("memos read in part: 1\n"), out.constData());
        // One "lost: record" line for each of the 10 lost values.
        QCOMPARE(out.count("lost: record "), 10);
        // After salvage, check exits 0, and a second salvage finds nothing lost and also exits 0.
        out = runTool(tool, {QStringLiteral("check"), path}, &rc, &err);
        QCOMPARE(rc, 0);
        out = runTool(tool, {QStringLiteral("salvage"), path}, &rc, &err);
        QCOMPARE(rc, 0);
        QVERIFY2(out.contains("nothing was lost"), out.constData());
        // An empty memo file cannot be salvaged: exit code 2, and the error names the memo file.
        writeAll(folder() + QStringLiteral("/items.dbt"), QByteArray());
        out = runTool(tool, {QStringLiteral("salvage"), path}, &rc, &err);
        QCOMPARE(rc, 2);
        QVERIFY2(err.contains("items.dbt"), err.constData());
    }

    void staleIndexFromAnotherProgramIsRebuilt() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            addRow(t, QStringLiteral("b"), 1);
        }
        // another program appends a row without touching the index
        QByteArray dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        // rec = 83: the deletion flag byte and the widths of the eight columns; NAME starts 1 + 10
        // + 1 = 12 bytes into a record and is 30 wide.
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        // Copies record 1, names the copy a, and inserts it as record 2, as another program
        // appending would.
        QByteArray row = dbf.mid(hdr, rec);
        row.replace(1 + 10 + 1, 30, QByteArray("a").leftJustified(30, ' '));
        dbf.insert(hdr + rec, row);
        // Byte 4 is the low byte of the header's record count, raised from 1 to 2.
        dbf[4] = 2;
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        // The open must warn that the table changed after its index, then rebuild, which the order
        // a, b below proves.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("items.dbf: the table file was changed "
                                                               "after its index was last written")));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QCOMPARE(names(t), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Another program writes a row in place and leaves the index alone: the table file changed
    // after the index was last written, so the next open builds the index again and says so.
    void inPlaceEditByAnotherProgramRebuildsTheIndex() {
        if (!haveProgram(QStringLiteral("python3")))
            QSKIP("python3 is not installed");
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            for (const char *name : {"apple", "banana", "cherry"})
                addRow(t, QString::fromLatin1(name), 1);
        }
        const QString path = folder() + QStringLiteral("/items.dbf");
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        int rc = 0;
        QByteArray err;
        // A separate python3 process writes zucchini, padded to 30 with spaces, over record 2's
        // name at 289 + 83 + 12 = 384.
        runTool(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys\n"
                                "with open(sys.argv[1], 'r+b') as f:\n"
                                "    f.seek(int(sys.argv[2]))\n"
                                "    f.write(sys.argv[3].encode().ljust(30))\n"),
                 path, QString::number(hdr + rec + 1 + 10 + 1), QStringLiteral("zucchini")},
                &rc, &err);
        QVERIFY2(rc == 0, err.constData());

        // The warning must begin with the full native path and end saying the index is built
        // again.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QDir::toNativeSeparators(path)) +
                               QStringLiteral(": the table file was changed after its index was last "
                                              "written .*; the index is built again$")));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // The rebuilt index finds zucchini at record 2 and no longer holds banana's key.
        QVERIFY(t.findKey(QStringLiteral("ZUCCHINI")));
        QCOMPARE(t.recno(), 2u);
        QVERIFY(!t.findKey(QStringLiteral("BANANA")));
        QCOMPARE(names(t), (QStringList{QStringLiteral("apple"), QStringLiteral("cherry"),
                                        QStringLiteral("zucchini")}));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        t.close();

        // once built again, the next open finds nothing to do
        EngineLog log;
        // The log caught from here must stay empty: the rebuilt index now matches the table file.
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QVERIFY(t.findKey(QStringLiteral("ZUCCHINI")));
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // The same edit made while the table is open here is found before our next change.
    void inPlaceEditWhileOpenIsFoundBeforeTheNextChange() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        t.close();
        // Reopened shared with tag N, the way other users open it.
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        for (const char *name : {"apple", "banana"})
            addRow(t, QString::fromLatin1(name), 1);
        usleep(20000); // past the file system's clock step
        const QString path = folder() + QStringLiteral("/items.dbf");
        QByteArray dbf = readAll(path);
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        // Only record 2's 83 bytes, with the name zucchini, are written back through QFile into
        // the file t holds open.
        dbf.replace(hdr + rec + 1 + 10 + 1, 30, QByteArray("zucchini").leftJustified(30, ' '));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(hdr + rec);
            f.write(dbf.mid(hdr + rec, rec));
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("items.dbf: the table file was changed "
                                                               "after its index was last written")));
        // This post must notice the change behind it, warn and rebuild before writing, so zucchini
        // is found afterwards.
        addRow(t, QStringLiteral("cherry"), 1);
        QVERIFY(t.findKey(QStringLiteral("ZUCCHINI")));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // Our own changes keep the index, from any number of users: no rebuild, and a copy of a
    // table whose index kept up has an index that keeps up.
    void ownChangesFromManyUsersKeepTheIndex() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        }
        // The log must stay empty throughout: no warning and no rebuild.
        EngineLog log;
        DbfTable a, b;
        openTable(a, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        openTable(b, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // Ten rows posted in turn by a and b, 5 ms apart, so the posts are spread over time.
        for (int i = 0; i < 5; ++i) {
            addRow(a, QStringLiteral("a%1").arg(i), i);
            addRow(b, QStringLiteral("b%1").arg(i), i);
            usleep(5000);
        }
        // Each user changes a row the other posted: b renames a3 to c3, and a deletes b2.
        QVERIFY(b.findKey(QStringLiteral("A3")));
        b.edit();
        b.setString(ColName, QStringLiteral("c3"));
        b.post();
        QVERIFY(a.findKey(QStringLiteral("B2")));
        a.deleteRecord();
        a.close();
        b.close();
        // The copy of a table whose index kept up must open with its own index in step.
        engine::copyTable(folder() + QStringLiteral("/items.dbf"), folder() + QStringLiteral("/copy.dbf"));
        for (const QString &name : {QStringLiteral("items.dbf"), QStringLiteral("copy.dbf")}) {
            DbfTable t;
            openTable(t, folder(), name, false, QStringLiteral("N"));
            QVERIFY(t.findKey(QStringLiteral("C3")));
            // Ten posted, one deleted: 9.
            QCOMPARE(t.rowCount(), 9);
        }
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // A table file cut short in its last record: read-only, the whole rows are there to read and
    // to copy to another table; opened for writing, the error says what is wrong.
    void tableCutInItsLastRecordOpensReadOnly() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            // Posted e to a, so record order is e, d, c, b, a while tag N orders a to e.
            for (const char *name : {"e", "d", "c", "b", "a"})
                addRow(t, QString::fromLatin1(name), 1, {}, QByteArray("notes of ") + name);
        }
        const QString path = folder() + QStringLiteral("/items.dbf");
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        QByteArray dbf = readAll(path);
        // 289 + 4 * 83 + 20 = 641 bytes: four whole records and 20 bytes of the fifth, a.
        dbf.truncate(hdr + 4 * rec + 20);
        writeAll(path, dbf);
        const auto before = snapshot(folder());

        DbfTable t;
        try {
            // Opening for writing must fail with a message giving the count mismatch and pointing
            // to read-only.
            openTable(t, folder(), QStringLiteral("items.dbf"));
            QFAIL("opened for writing");
        } catch (const DbError &e) {
            QVERIFY2(
                e.message().startsWith(QDir::toNativeSeparators(path) +
                                       QStringLiteral(": the header counts 5 records but the file holds "
                                                      "only 4 whole ones: the table file was cut short")),
                qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("read-only")), qPrintable(e.message()));
        }
        QVERIFY(!t.isOpen());
        // The failed open changed nothing.
        QCOMPARE(snapshot(folder()), before);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("items.dbf: the header counts 5 records "
                                                               "but the file holds only 4 whole ones")));
        // Read-only, the open warns once and shows the four whole rows.
        t.setReadOnly(true);
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QVERIFY(t.isReadOnly());
        // In tag order, with a, the fifth record, gone.
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                        QStringLiteral("e")}));
        QCOMPARE(t.rowCount(), 4);
        // A read-only table refuses append and edit with DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, t.append());
        QVERIFY_THROWS_EXCEPTION(DbError, t.edit());

        // saved to a new table, row for row
        engine::createTable(folder(), QStringLiteral("saved.dbf"), sampleFields(), true);
        {
            DbfTable out;
            openTable(out, folder(), QStringLiteral("saved.dbf"), true);
            // An empty tag name switches to record order, so rows are copied as stored: e, d, c,
            // b.
            t.setCurrentTag(QString());
            for (t.first(); !t.eof(); t.next()) {
                out.append();
                for (int i = 0; i < t.fieldCount(); ++i)
                    out.copyField(i, t, i);
                out.post();
            }
            QVERIFY2(out.check().isEmpty(), qPrintable(out.check().join(QLatin1Char('\n'))));
        }
        t.close();
        // Reading and copying left the read-only table file byte for byte as before.
        QCOMPARE(snapshot(folder()).value(QStringLiteral("items.dbf")),
                 before.value(QStringLiteral("items.dbf")));
        t.setReadOnly(false);
        openTable(t, folder(), QStringLiteral("saved.dbf"));
        QStringList notes;
        for (t.first(); !t.eof(); t.next())
            notes << QString::fromLatin1(t.asBytes(ColNotes));
        QCOMPARE(notes, (QStringList{QStringLiteral("notes of e"), QStringLiteral("notes of d"),
                                     QStringLiteral("notes of c"), QStringLiteral("notes of b")}));

        // another program's table, cut the same way
        copySamples(folder() + QStringLiteral("/samples"));
        const QString sample = folder() + QStringLiteral("/samples/dbase_03.dbf");
        QByteArray bytes = readAll(sample);
        // With 1025 and 590 taken as that file's header and record lengths, this leaves 13 whole
        // records and 100 bytes of the next, as the warning below expects.
        bytes.truncate(1025 + 13 * 590 + 100);
        writeAll(sample, bytes);
        QVERIFY_THROWS_EXCEPTION(
            DbError, openTable(t, folder() + QStringLiteral("/samples"), QStringLiteral("dbase_03.dbf")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("dbase_03.dbf: the header counts 14 records "
                                                               "but the file holds only 13 whole ones")));
        t.setReadOnly(true);
        openTable(t, folder() + QStringLiteral("/samples"), QStringLiteral("dbase_03.dbf"));
        QCOMPARE(t.rowCount(), 13);
        t.last();
        QCOMPARE(t.recno(), 13u);
        QVERIFY(!t.asString(0).isEmpty());
    }

    // A damaged free run of the memo file that covers memos in use: check names them, and a new
    // memo goes elsewhere instead of over them.
    void memoFreeRunOverLiveMemosIsLeftAlone() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const QByteArray memo[] = {QByteArray(100, '1'), QByteArray(100, '2'), QByteArray(100, '3'),
                                   QByteArray(100, '4')};
        // Four 100-byte memos, one block each, in blocks 1 to 4.
        for (int i = 0; i < 4; ++i)
            addRow(t, QStringLiteral("r%1").arg(i + 1), i, {}, memo[i]);
        // the first memo outgrows its block and moves to the end: block 1 is the free list
        t.gotoRecno(1);
        t.edit();
        // 600 bytes no longer fit one block, so the value moves to the end of the file and block 1
        // is freed.
        t.setBytes(ColNotes, QByteArray(600, 'x'));
        t.post();
        QVERIFY(t.check().isEmpty());
        t.close();
        QByteArray dbt = readAll(folder() + QStringLiteral("/items.dbt"));
        // Before the damage, the free run in block 1 records a length of 1.
        QCOMPARE(dbt.mid(512 + 4, 4), littleEndian32(1));
        dbt.replace(512 + 4, 4, littleEndian32(3)); // the run now says 3 blocks: over memos 2 and 3
        writeAll(folder() + QStringLiteral("/items.dbt"), dbt);

        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const QStringList problems = t.check();
        // check names both memos the damaged run covers, records 2 and 3 in blocks 2 and 3.
        QCOMPARE(problems,
                 (QStringList{
                     QStringLiteral("memo blocks 1 to 3 are listed as free but hold the value of record 2, "
                                    "column NOTES"),
                     QStringLiteral("memo blocks 1 to 3 are listed as free but hold the value of record 3, "
                                    "column NOTES")}));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("items.dbt: the free memo blocks from 1 "
                                                               "hold the start of a value")));
        // Adding a 1000-byte memo logs that the free run holds a value's start and stores the new
        // memo elsewhere, so records 2 to 4 read as before.
        addRow(t, QStringLiteral("r5"), 5, {}, QByteArray(1000, '5'));
        for (uint32_t r = 2; r <= 4; ++r) {
            t.gotoRecno(r);
            QCOMPARE(t.asBytes(ColNotes), memo[r - 1]);
        }
        t.gotoRecno(5);
        QCOMPARE(t.asBytes(ColNotes), QByteArray(1000, '5'));
        // check still reports the same damage after the append.
        QCOMPARE(t.check(), problems);

        // salvage writes the memo file anew, without the damaged list
        const SalvageReport report = t.salvage();
        // Nothing was lost, so the report is complete, and check is clean afterwards.
        QVERIFY(report.complete());
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        t.gotoRecno(3);
        QCOMPARE(t.asBytes(ColNotes), memo[2]);
    }

    // Another dBASE program deletes a row by its flag alone and keeps its keys in the index; we
    // take them out. Both pass the check, and the row stays hidden.
    void deletedRowKeptInTheIndexPassesCheck() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            for (const char *name : {"a", "b", "c", "d"})
                addRow(t, QString::fromLatin1(name), 1);
            t.gotoRecno(4);
            // Our own delete of record 4 takes its keys out, and the table passes check.
            t.deleteRecord();
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        }
        QByteArray dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        // Record 2's deletion flag, at hdr + rec, is a space while the row is live.
        QCOMPARE(dbf.at(hdr + rec), ' ');
        dbf[hdr + rec] = '*'; // record 2, "b"
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        forgetTableStamp(folder() + QStringLiteral("/items.mdx")); // the other program wrote the index last
        DbfTable t;
        // The index still holds b's key; check accepts a deleted row keeping its own key, and the
        // cursor skips the row.
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        // Only a and c: b is deleted by its flag, d by our delete.
        QCOMPARE(names(t), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        t.close();

        // a key of a deleted row that is not its own is still a fault
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        t.gotoRecno(3);
        t.edit();
        t.setString(ColName, QStringLiteral("z"));
        t.post();
        t.close();
        dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        // 289 + 2 * 83 + 12 = 467 is record 3's name: its first letter becomes x while the index
        // still holds its key Z.
        dbf.replace(hdr + 2 * rec + 1 + 10 + 1, 1, "x"); // record 3 says "x", its key "Z"
        dbf[hdr + 2 * rec] = '*';
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        forgetTableStamp(folder() + QStringLiteral("/items.mdx"));
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // A key that no longer matches the deleted row's data is reported.
        QVERIFY(!t.check().isEmpty());
    }
};

// Runs the test class under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestTableFaults)
#include "tst_tablefaults.moc"
