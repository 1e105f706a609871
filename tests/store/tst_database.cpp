/*
 * Tests how a Database opens the installation's tables: the templates' columns and tags,
 * first-time creation of the data table, catalog, index and copy buffer, and record numbering from
 * the catalog counter. A data table that cannot be opened is renamed to bad$$$.dbf and replaced,
 * while a lost or unreadable index or copy buffer is rebuilt without a message. Tables held by
 * another copy of the program, run through OtherCopy, are retried and asked about but are not
 * repaired or set aside. Each test starts from a fresh installation in the same temporary folder,
 * and ScriptedPrompt records every message shown.
 */
#include "app/folders.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/freshinstall.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;

namespace {

// The message of a data table that was set aside.
const QString setAsideText =
    QStringLiteral("Could not Open the database! A new database will be created. The original "
                   "file (if existed) was renamed to BAD$$$.DBF.");

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    app::Folders m_folders;

    // Templates live in the prog subfolder of the temporary folder, and data tables live in the
    // installation's public data folder.
    QString program() const { return m_dir.path() + QStringLiteral("/prog"); }
    QString data() const { return m_folders.publicDataFolder(); }

    // Counts catalog rows by walking from first to eof, which leaves the catalog's cursor past the
    // last row.
    static int catalogRows(Database &db) {
        int n = 0;
        for (db.catalog().first(); !db.catalog().eof(); db.catalog().next())
            ++n;
        return n;
    }
    // Appends a row with only the first field set. The record number is filled in on append, as
    // keptRecordNumberIsNotReplaced shows, and the catalog counter follows it.
    static void addRecord(Database &db, const QString &name) {
        auto &t = db.data();
        t.append();
        t.setString(kFirstFieldColumn, name);
        t.post();
    }

private Q_SLOTS:
    void initTestCase() { Database::setRetryPauseForTesting(0); }

    void init() { m_folders = test::freshInstall(m_dir.path()); }

    void templatesHaveTheirColumnsAndTags() {
        DbfTable t;
        test::openTable(t, program(), kDataTemplate);
        // Of the 25 columns, the record number and fields 1 to 23 account for 24.
        QCOMPARE(t.fieldCount(), 25);
        QCOMPARE(t.field(kRecordNumberColumn).type, 'N');
        // field n is in column n + 1: dates 6, 7, 20; currency 9, 18; pictures 10, 23; notes 22
        for (int field : {6, 7, 20})
            QCOMPARE(t.field(field + 1).type, 'D');
        for (int field : {9, 18}) {
            QCOMPARE(t.field(field + 1).type, 'N');
            QCOMPARE(t.field(field + 1).decimals, 2);
        }
        for (int field : {10, 23})
            QCOMPARE(t.field(field + 1).type, 'B');
        QCOMPARE(t.field(22 + 1).type, 'M');
        for (int field : {1, 2, 3, 4, 5, 8, 11, 12, 13, 14, 15, 16, 17, 19, 21})
            QCOMPARE(t.field(field + 1).type, 'C');
        QCOMPARE(t.field(kFilterMarkColumn).length, 1);
        QCOMPARE(t.header().version, uint8_t(0x8B));
        QCOMPARE(t.tags().size(), 2);
        QCOMPARE(t.tags()[0].name, QStringLiteral("IDX0"));
        QCOMPARE(t.tags()[1].name, QStringLiteral("IDX1"));
        // The same DbfTable is reopened on each template in turn.
        test::openTable(t, program(), kCatalogTemplate);
        QVERIFY(t.field(kCatalogFileColumn).length >= 12);
        QVERIFY(t.field(kCatalogDescriptionColumn).length >= 250);
        QCOMPARE(t.tags().size(), 1);
        QCOMPARE(t.tags()[0].name, QStringLiteral("IDX0"));
        test::openTable(t, program(), kListTemplate);
        QCOMPARE(t.tags()[0].name, QStringLiteral("IDX"));
    }

    // Opening with an empty public folder creates data.dbf with its memo and index files, and a
    // catalog holding one row for it whose counter starts at 1. Record numbers therefore start at
    // 2, and the counter follows the last number given: after two records it is 3.
    void firstOpenMakesEverything() {
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        QVERIFY(prompt.shownTexts().isEmpty()); // nothing was there, so nothing was set aside
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/data.dbf")));
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/data.dbt")));
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/data.mdx")));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/bad$$$.dbf"))); // nothing to set aside
        QCOMPARE(catalogRows(db), 1);
        db.catalog().first();
        QCOMPARE(db.catalog().asString(kCatalogFileColumn), QStringLiteral("data.dbf"));
        QCOMPARE(db.catalog().asString(kCatalogNameColumn), QStringLiteral("data.dbf"));
        QCOMPARE(db.catalog().asInteger(kCatalogCounterColumn), 1);
        // the copy buffer: one empty row and no tags
        QCOMPARE(db.copyBuffer().rowCount(), 1);
        QCOMPARE(db.copyBuffer().tags().size(), 0);
        QVERIFY(!db.startingUp());
        // column sets and decimals
        QCOMPARE(db.memoColumns(), QVector<int>{23});
        QCOMPARE(db.blobColumns(), (QVector<int>{11, 24}));
        QCOMPARE(db.stringColumns().size(), 15);
        QCOMPARE(db.decimals(10), 2);
        // record numbers: 2, 3, ...
        addRecord(db, QStringLiteral("first"));
        QCOMPARE(db.data().asInteger(kRecordNumberColumn), 2);
        addRecord(db, QStringLiteral("second"));
        QCOMPARE(db.data().asInteger(kRecordNumberColumn), 3);
        QCOMPARE(db.catalog().asInteger(kCatalogCounterColumn), 3);
        db.closeDatabase();

        // and the second open finds it all again, silently
        test::ScriptedPrompt again;
        Database db2(m_folders);
        QVERIFY(db2.openDatabase());
        QVERIFY(again.shown.isEmpty());
        QCOMPARE(db2.data().rowCount(), 2);
        addRecord(db2, QStringLiteral("third"));
        QCOMPARE(db2.data().asInteger(kRecordNumberColumn), 4);
    }

    void keptRecordNumberIsNotReplaced() {
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        auto &t = db.data();
        t.append(); // takes number 2
        t.setInteger(kRecordNumberColumn, 77);
        // The counter stays at the 2 given by append, so keeping the number does not use up
        // another one.
        db.assignRecordNumber(t); // a filled number stays
        QCOMPARE(t.asInteger(kRecordNumberColumn), 77);
        QCOMPARE(db.catalog().asInteger(kCatalogCounterColumn), 2);
        t.post();
        QCOMPARE(t.asInteger(kRecordNumberColumn), 77);
    }

    void missingMemoFileSetsTheTableAside() {
        {
            test::ScriptedPrompt prompt;
            Database db(m_folders);
            QVERIFY(db.openDatabase());
            addRecord(db, QStringLiteral("precious"));
        }
        // The first block writes a record and closes the database when db leaves scope. With the
        // memo file removed, the next open shows the set-aside message and keeps the original
        // bytes in bad$$$.dbf. bad$$$.mdx exists beside it, and data.dbf starts empty.
        QFile::remove(data() + QStringLiteral("/data.dbt"));
        const QByteArray original = test::readAll(data() + QStringLiteral("/data.dbf"));
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral(
                                          "Could not Open the database! A new database will be created. The "
                                          "original file (if existed) was renamed to BAD$$$.DBF.")});
        QCOMPARE(test::readAll(data() + QStringLiteral("/bad$$$.dbf")), original);
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/bad$$$.mdx")));
        QCOMPARE(db.data().rowCount(), 0);
        db.closeDatabase();

        // a second failure keeps the first set-aside table under a numbered name
        QFile::remove(data() + QStringLiteral("/data.dbt"));
        test::ScriptedPrompt prompt2;
        Database db2(m_folders);
        QVERIFY(db2.openDatabase());
        // bad$$$1.dbf holds the first table's bytes, and bad$$$.dbf exists as well.
        QCOMPARE(test::readAll(data() + QStringLiteral("/bad$$$1.dbf")), original);
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/bad$$$.dbf")));
    }

    void deletedIndexIsRepaired_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("garble");
        QTest::newRow("data.mdx deleted") << "data.mdx" << false;
        QTest::newRow("data.mdx unreadable") << "data.mdx" << true;
        QTest::newRow("master.mdx deleted") << "master.mdx" << false;
    }
    void deletedIndexIsRepaired() {
        QFETCH(QString, file);
        QFETCH(bool, garble);
        {
            test::ScriptedPrompt prompt;
            Database db(m_folders);
            QVERIFY(db.openDatabase());
            addRecord(db, QStringLiteral("Bravo"));
            addRecord(db, QStringLiteral("Alpha"));
        }
        // The two records are written in reverse alphabetical order. Then the index file is
        // removed or overwritten with 3000 bytes of 'x'. The next open rebuilds it with no prompt:
        // tag IDX1 puts Alpha first and check() finds nothing. For master.mdx, the catalog still
        // has its one row with counter 3.
        if (garble)
            test::writeAll(data() + QLatin1Char('/') + file, QByteArray(3000, 'x'));
        else
            QFile::remove(data() + QLatin1Char('/') + file);
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(db.data().rowCount(), 2);
        db.data().setCurrentTag(QStringLiteral("IDX1"));
        db.data().first();
        QCOMPARE(db.data().asString(kFirstFieldColumn), QStringLiteral("Alpha"));
        QVERIFY(db.data().check().isEmpty());
        QCOMPARE(catalogRows(db), 1);
        QCOMPARE(db.catalog().asInteger(kCatalogCounterColumn), 3);
    }

    void otherTablesGetTheirIndexFromTheDataTemplate() {
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.createTableFromTemplate(data(), QStringLiteral("data_4.dbf"), true));
        // With data_4.mdx removed, the table has no index, and openTable rebuilds both tags from
        // the data template.
        QFile::remove(data() + QStringLiteral("/data_4.mdx"));
        DbfTable t;
        QVERIFY(db.openTable(t, QStringLiteral("data_4.dbf"), false));
        QCOMPARE(t.tags().size(), 2);
        QVERIFY(!QFileInfo::exists(program() + QStringLiteral("/data_4.dbf"))); // the scratch copy is gone
    }

    void copyBufferIsRemade() {
        {
            test::ScriptedPrompt prompt;
            Database db(m_folders);
            QVERIFY(db.openDatabase());
        }
        // Removes copy.dbf after a first open. The next open remakes the copy buffer with no
        // prompt, holding one empty row and no tags.
        QFile::remove(data() + QStringLiteral("/copy.dbf"));
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(db.copyBuffer().rowCount(), 1);
        QCOMPARE(db.copyBuffer().tags().size(), 0);
    }

    void copyWithoutTags() {
        Database db(m_folders);
        // Passing false creates the table without tags. The table is closed before
        // deleteTableFiles removes its .dbf, .dbt and .mdx.
        QVERIFY(db.createTableFromTemplate(data(), QStringLiteral("scratch.dbf"), false));
        DbfTable t;
        test::openTable(t, data(), QStringLiteral("scratch.dbf"));
        QCOMPARE(t.tags().size(), 0);
        QCOMPARE(t.fieldCount(), 25);
        t.close();
        Database::deleteTableFiles(data(), QStringLiteral("scratch.dbf"));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/scratch.dbf")));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/scratch.dbt")));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/scratch.mdx")));
    }

    void missingFileIsNotTried() {
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        DbfTable t;
        // A file that does not exist fails with no question shown.
        QVERIFY(!db.openTable(t, QStringLiteral("nothere.dbf"), false));
        QVERIFY(prompt.shown.isEmpty());
    }

    // A table held exclusively by another program: ten silent retries, then the question after
    // every further failure for a shared open; an exclusive open gives up silently.
    void heldTableIsRetriedThenAsked() {
        {
            test::ScriptedPrompt prompt;
            Database db(m_folders);
            QVERIFY(db.openDatabase());
            addRecord(db, QStringLiteral("keep me"));
        }
        const QByteArray before = test::readAll(data() + QStringLiteral("/data.dbf"));
        // OtherCopy starts another process on the same installation, and "table data.dbf
        // exclusive" makes it hold the table exclusively until quit.
        test::OtherCopy holder(m_dir.path(), false);
        QCOMPARE(holder.ask(QStringLiteral("table data.dbf exclusive")), QStringLiteral("ok"));

        test::ScriptedPrompt prompt;
        // Yes to the first question retries, and No to the second gives up. The shared open
        // therefore fails after exactly two questions with the same warning text.
        prompt.answers = {Prompt::Yes, Prompt::No};
        Database db(m_folders);
        DbfTable t;
        QVERIFY(!db.openTable(t, QStringLiteral("data.dbf"), false));
        QCOMPARE(prompt.shownTexts(),
                 QStringList(2, QStringLiteral("Cannot open the file: data.dbf\rRetry?")));
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Warning);
        prompt.shown.clear();
        QVERIFY(!db.openTable(t, QStringLiteral("data.dbf"), true));
        QVERIFY(prompt.shown.isEmpty());

        // opening the whole database does not take the held table for a damaged one
        prompt.answers = {Prompt::No};
        // Answering No makes openDatabase fail, and the table is not renamed to bad$$$.dbf.
        QVERIFY(!db.openDatabase());
        QVERIFY(!prompt.shownTexts().contains(setAsideText));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/bad$$$.dbf")));
        db.closeDatabase();

        // Once the other copy quits with 0, data.dbf still has its original bytes and opens at
        // once.
        QCOMPARE(holder.quit(), 0);
        QCOMPARE(test::readAll(data() + QStringLiteral("/data.dbf")), before);
        prompt.shown.clear();
        QVERIFY(db.openTable(t, QStringLiteral("data.dbf"), false));
        QVERIFY(prompt.shown.isEmpty());
    }

    // A table another user has open is never repaired or set aside under him, even when its
    // index looks damaged to us.
    void tableInUseIsLeftAlone() {
        {
            test::ScriptedPrompt prompt;
            Database db(m_folders);
            QVERIFY(db.openDatabase());
            addRecord(db, QStringLiteral("keep me"));
        }
        test::OtherCopy holder(m_dir.path(), false);
        // Here the other copy holds data.dbf shared. The index is overwritten with garbage before
        // the snapshot, so any repair would change data.mdx.
        QCOMPARE(holder.ask(QStringLiteral("table data.dbf")), QStringLiteral("ok"));
        test::writeAll(data() + QStringLiteral("/data.mdx"), QByteArray(3000, 'x'));
        const auto before = test::snapshot(data());

        test::ScriptedPrompt prompt;
        prompt.answers = {Prompt::No};
        Database db(m_folders);
        // Declining the question makes the open fail, and both files still match the snapshot.
        QVERIFY(!db.openDatabase());
        QVERIFY(!prompt.shownTexts().contains(setAsideText));
        db.closeDatabase();
        QCOMPARE(test::readAll(data() + QStringLiteral("/data.mdx")),
                 before.value(QStringLiteral("data.mdx")));
        QCOMPARE(test::readAll(data() + QStringLiteral("/data.dbf")),
                 before.value(QStringLiteral("data.dbf")));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/bad$$$.dbf")));

        QCOMPARE(holder.quit(), 0);
        // once it is free, the index is repaired as usual
        prompt.shown.clear();
        QVERIFY(db.openDatabase());
        QCOMPARE(db.data().rowCount(), 1);
    }

    void switchesDatabase() {
        test::ScriptedPrompt prompt;
        Database db(m_folders);
        QVERIFY(db.openDatabase());
        addRecord(db, QStringLiteral("in data"));
        QVERIFY(db.createTableFromTemplate(data(), QStringLiteral("data_1.dbf"), true));
        int saved = 0;
        db.beforeSwitch = [&] { ++saved; };
        // Switching calls beforeSwitch once, then opens data_1.dbf as the data table. The catalog
        // then has two rows and sits on data_1.dbf's row, and the first record there gets 2.
        // Switching back shows data.dbf's single record.
        QVERIFY(db.switchDatabase(QStringLiteral("data_1.dbf")));
        QCOMPARE(saved, 1);
        QCOMPARE(db.data().fileName(), QStringLiteral("data_1.dbf"));
        QCOMPARE(db.data().rowCount(), 0);
        QCOMPARE(catalogRows(db), 2);
        QCOMPARE(db.catalog().asString(kCatalogFileColumn), QStringLiteral("data_1.dbf"));
        addRecord(db, QStringLiteral("in data_1"));
        QCOMPARE(db.data().asInteger(kRecordNumberColumn), 2); // its own counter
        QVERIFY(db.switchDatabase(QStringLiteral("data.dbf")));
        QCOMPARE(db.data().rowCount(), 1);
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // When this binary is started as OtherCopy's helper, it runs the helper instead of the tests.
    if (test::OtherCopy::isOtherCopy())
        return test::OtherCopy::run();
    TestDatabase tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_database.moc"
