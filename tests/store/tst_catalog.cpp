// The catalog of a database folder: the free file name of a new database, adding an entry once
// (also when two processes open a new database at the same moment), renaming, and deleting a
// database: its files first, then its entry.
#include "app/folders.h"
#include "platform/dbase/table.h"
#include "store/catalog.h"
#include "store/database.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/freshinstall.h"
#include "support/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;

namespace {

// The helper process of the race: opens the database named by GB_CATALOG_RACER_FILE in the
// installation GB_CATALOG_RACER_ROOT when told "go", then answers "ok" or "error".
int runRacer() {
    // Sets up the prompt and a retry pause of 1, unlike the 0 used in the test process, before any
    // Database exists. Then builds folders for the installation the test process made, given
    // through GB_CATALOG_RACER_ROOT.
    test::ScriptedPrompt prompt;
    Database::setRetryPauseForTesting(1);
    app::Folders folders = test::installedFolders(qEnvironmentVariable("GB_CATALOG_RACER_ROOT"));
    Database db(folders);
    db.setFileName(qEnvironmentVariable("GB_CATALOG_RACER_FILE"));
    // stdout into a pipe is block-buffered, so each reply is flushed at once; otherwise the
    // parent's waitLine would not see it.
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    // Waits for the parent's "go". End of input or any other line ends the helper with 1 before it
    // opens anything.
    if (!std::getline(std::cin, line) || line != "go")
        return 1;
    bool opened = false;
    try {
        // Both helpers open the new file here, which is where its catalog entry gets added. An
        // error from the table layer becomes an "error" line carrying its message, so the parent's
        // comparison with "ok" fails and shows the text.
        opened = db.openDatabase();
    } catch (const dbase::DbError &e) {
        std::printf("error %s\n", qPrintable(e.message()));
        std::fflush(stdout);
        return 1;
    }
    std::printf(opened ? "ok\n" : "error not opened\n");
    std::fflush(stdout);
    std::getline(std::cin, line); // holds the database open until told to end
    db.closeDatabase();
    return 0;
}

// Polls up to 300 times for 100 ms each, about 30 seconds, until a whole line is there, then
// returns it without its newline. On timeout it returns whatever readLine yields, often empty, so
// the caller's comparison fails.
QByteArray waitLine(QProcess &p) {
    for (int i = 0; i < 300 && !p.canReadLine(); ++i)
        p.waitForReadyRead(100);
    return p.readLine().trimmed();
}

} // namespace

// Each test starts from a fresh installation in the same temporary folder with the public database
// open, so the catalog always begins with the single entry data.dbf.
class TestCatalog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    app::Folders m_folders;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    std::unique_ptr<Database> m_db;

    QString folder() const { return m_folders.publicDataFolder(); }
    QString path(const QString &name) const { return app::Folders::join(folder(), name); }
    // Builds a new Catalog over the open database's catalog table on every call, so tests need not
    // keep one around.
    Catalog catalog() { return Catalog(m_db->catalog()); }

    QStringList fileNames() {
        QStringList out;
        for (const CatalogEntry &e : catalog().entries())
            out << e.fileName;
        return out;
    }
    // The rows of master.dbf as another program reads them, deleted ones left out.
    QStringList catalogOnDisk() {
        DbfTable t;
        test::openTable(t, folder(), QStringLiteral("master.dbf"));
        QStringList out;
        // Fields come back padded to their width, hence the trims. Each row becomes "file|name"
        // for plain list comparisons.
        for (t.first(); !t.eof(); t.next())
            out << t.asString(kCatalogFileColumn).trimmed() + QLatin1Char('|') +
                       t.asString(kCatalogNameColumn).trimmed();
        return out;
    }
    static bool exists(const QString &path) { return QFile::exists(path); }

private Q_SLOTS:
    // No pause between open retries in this process, so retries cost no waiting time.
    void initTestCase() { Database::setRetryPauseForTesting(0); }

    void init() {
        // The previous database is released before freshInstall rewrites the folder it had open.
        // The prompt is made before the new Database, so it is in place from the first open on.
        m_db.reset();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_folders = test::freshInstall(m_dir.path());
        m_db = std::make_unique<Database>(m_folders);
        QVERIFY(m_db->openDatabase());
        // Prompts recorded while opening are dropped, so shown reflects only what the test itself
        // caused.
        m_prompt->shown.clear();
    }
    void cleanup() {
        m_db.reset();
        m_prompt.reset();
    }

    // Three databases created after data.dbf take data_1 to data_3, each with .dbf, .dbt and .mdx
    // files. After data_2 is deleted, the free name is data_2.dbf, not data_4.dbf: the lowest
    // unused number wins. The new entry is written to master.dbf under that name.
    void newDatabaseTakesTheSmallestFreeNumber() {
        for (const char *name : {"One", "Two", "Three"})
            catalog().createDatabase(QLatin1String(name), QStringLiteral("about ") + QLatin1String(name),
                                     m_folders.programFolder);
        QCOMPARE(fileNames(), (QStringList{QStringLiteral("data.dbf"), QStringLiteral("data_1.dbf"),
                                           QStringLiteral("data_2.dbf"), QStringLiteral("data_3.dbf")}));
        QVERIFY(exists(path(QStringLiteral("data_2.dbf"))));
        QVERIFY(exists(path(QStringLiteral("data_2.dbt"))));
        QVERIFY(exists(path(QStringLiteral("data_2.mdx"))));
        QCOMPARE(catalog().deleteDatabase(QStringLiteral("data_2.dbf")).result,
                 Catalog::DeleteResult::Deleted);
        QCOMPARE(catalog().freeFileName(), QStringLiteral("data_2.dbf"));
        QCOMPARE(catalog().createDatabase(QStringLiteral("Again"), QString(), m_folders.programFolder),
                 QStringLiteral("data_2.dbf"));
        QVERIFY(catalogOnDisk().contains(QStringLiteral("data_2.dbf|Again")));
        // its counter starts at 1
        QVERIFY(catalog().find(QStringLiteral("data_2.dbf")));
        QCOMPARE(m_db->catalog().asInteger(kCatalogCounterColumn), 1);
    }

    void aFileLeftOnDiskIsNeverTakenOver_data() {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("table") << QStringLiteral("data_1.dbf");
        QTest::newRow("table, upper case") << QStringLiteral("DATA_1.DBF");
        QTest::newRow("memo only") << QStringLiteral("data_1.dbt");
        QTest::newRow("index only, mixed case") << QStringLiteral("Data_1.Mdx");
    }
    // A leftover file of number 1, whatever its extension or letter case, is left alone. The next
    // free name skips to data_2.dbf, the file keeps its bytes, and no entry is made for
    // data_1.dbf.
    void aFileLeftOnDiskIsNeverTakenOver() {
        QFETCH(QString, leftover);
        test::writeAll(path(leftover), QByteArray("left by someone"));
        QCOMPARE(catalog().freeFileName(), QStringLiteral("data_2.dbf"));
        QCOMPARE(catalog().createDatabase(QStringLiteral("New"), QString(), m_folders.programFolder),
                 QStringLiteral("data_2.dbf"));
        QCOMPARE(test::readAll(path(leftover)), QByteArray("left by someone"));
        QVERIFY(!fileNames().contains(QStringLiteral("data_1.dbf")));
    }

    void noFreeNumberLeft() {
        // Every name on disk already: the limit is reached without a new entry.
        for (int n = 1; n <= Catalog::kMaxTables; ++n)
            test::writeAll(path(QStringLiteral("data_%1.dbt").arg(n)), QByteArray("x"));
        QCOMPARE(catalog().freeFileName(), QString());
        QCOMPARE(catalog().createDatabase(QStringLiteral("Full"), QString(), m_folders.programFolder),
                 QString());
        QCOMPARE(fileNames(), QStringList{QStringLiteral("data.dbf")});
    }

    void fileNamesAreComparedWithoutLetterCase() {
        // An entry written in upper case by another program is the same database.
        DbfTable &t = m_db->catalog();
        // Writes the row straight into the catalog table, as another program could: an upper-case
        // file name, the name Five and a counter of 1.
        t.append();
        t.setString(kCatalogFileColumn, QStringLiteral("DATA_5.DBF"));
        t.setString(kCatalogNameColumn, QStringLiteral("Five"));
        t.setInteger(kCatalogCounterColumn, 1);
        t.post();
        QVERIFY(catalog().find(QStringLiteral("data_5.dbf")));
        QCOMPARE(m_db->catalog().asString(kCatalogNameColumn).trimmed(), QStringLiteral("Five"));
        // The table files are made in lower case beside the upper-case entry. Switching to the
        // table must reuse that entry, so master.dbf still holds exactly these two rows
        // afterwards.
        QVERIFY(m_db->createTableFromTemplate(folder(), QStringLiteral("data_5.dbf"), true));
        QVERIFY(m_db->switchDatabase(QStringLiteral("data_5.dbf")));
        QCOMPARE(catalogOnDisk(),
                 (QStringList{QStringLiteral("data.dbf|data.dbf"), QStringLiteral("DATA_5.DBF|Five")}));
        // and it is not offered as free
        QVERIFY(catalog().freeFileName() != QStringLiteral("data_5.dbf"));
        // updateEntry and entry also match the file name in any mixture of letter case, and the
        // non-ASCII name is kept as given.
        QVERIFY(
            catalog().updateEntry(QStringLiteral("Data_5.dbf"), QStringLiteral("Fünf"), QStringLiteral("d")));
        QCOMPARE(catalog().entry(QStringLiteral("data_5.DBF"))->name, QStringLiteral("Fünf"));
    }

    void theOpenDatabaseCannotBeDeleted() {
        // data.dbf is the database opened in init, so its deletion is refused and its files and
        // entry stay. The InUse message is checked on an outcome built by hand.
        QVERIFY(!catalog().canDelete(QStringLiteral("data.dbf")));
        QCOMPARE(catalog().deleteDatabase(QStringLiteral("data.dbf")).result, Catalog::DeleteResult::InUse);
        Catalog::DeleteOutcome inUse;
        inUse.result = Catalog::DeleteResult::InUse;
        QCOMPARE(inUse.message(), QStringLiteral("Table in use - cannot be deleted at this time!"));
        QVERIFY(exists(path(QStringLiteral("data.dbf"))));
        QVERIFY(exists(path(QStringLiteral("data.dbt"))));
        QCOMPARE(fileNames(), QStringList{QStringLiteral("data.dbf")});
    }

    // Besides the three table files, the copies in the folder's BACKUP subfolder and a stray
    // data_1.idx must go. The mixed-case name DATA_1.dbf still finds the entry.
    void deleteRemovesTheFilesThenTheEntry() {
        catalog().createDatabase(QStringLiteral("One"), QString(), m_folders.programFolder);
        const QString backup = app::Folders::join(folder(), QStringLiteral("BACKUP"));
        QDir().mkpath(backup);
        for (const char *f : {"data_1.dbf", "data_1.dbt", "data_1.mdx"})
            QFile::copy(path(QLatin1String(f)), app::Folders::join(backup, QLatin1String(f)));
        test::writeAll(path(QStringLiteral("data_1.idx")), QByteArray("sort"));
        QVERIFY(catalog().canDelete(QStringLiteral("data_1.dbf")));
        const Catalog::DeleteOutcome outcome = catalog().deleteDatabase(QStringLiteral("DATA_1.dbf"));
        QCOMPARE(outcome.result, Catalog::DeleteResult::Deleted);
        QCOMPARE(outcome.message(), QStringLiteral("Table Deleted."));
        for (const char *f : {"data_1.dbf", "data_1.dbt", "data_1.mdx", "data_1.idx"})
            QVERIFY2(!exists(path(QLatin1String(f))), f);
        for (const char *f : {"data_1.dbf", "data_1.dbt", "data_1.mdx"})
            QVERIFY2(!exists(app::Folders::join(backup, QLatin1String(f))), f);
        QCOMPARE(catalogOnDisk(), QStringList{QStringLiteral("data.dbf|data.dbf")});
        // packed: the deleted row is gone from the file itself
        DbfTable t;
        test::openTable(t, folder(), QStringLiteral("master.dbf"));
        // A dBase recordCount includes rows marked deleted, so 1 here means the pack removed the
        // row rather than only marking it.
        QCOMPARE(t.header().recordCount, 1u);
        // the catalog is open on its tag and still finds the open database's entry
        QVERIFY(m_db->catalog().isOpen());
        QCOMPARE(m_db->catalog().currentTag(), QStringLiteral("IDX0"));
        QVERIFY(!m_db->catalog().isExclusive());
        QVERIFY(catalog().find(QStringLiteral("data.dbf")));
        QVERIFY(m_prompt->shown.isEmpty());
    }

    void filesThatStayKeepTheEntry() {
        catalog().createDatabase(QStringLiteral("One"), QString(), m_folders.programFolder);
        // A memo file that cannot be removed (a folder in its place).
        QFile::remove(path(QStringLiteral("data_1.dbt")));
        QDir().mkpath(path(QStringLiteral("data_1.dbt/inside")));
        // A directory with contents stands where the memo file was, and a file removal cannot take
        // it away, so the result is FilesRemain. The message begins "Table Could Not Be Deleted!"
        // and a carriage return and names the table. data_1.dbf is still there, and the entry
        // stays in master.dbf.
        const Catalog::DeleteOutcome outcome = catalog().deleteDatabase(QStringLiteral("data_1.dbf"));
        QCOMPARE(outcome.result, Catalog::DeleteResult::FilesRemain);
        QVERIFY(outcome.message().startsWith(QStringLiteral("Table Could Not Be Deleted!\r")));
        QVERIFY(outcome.message().contains(QStringLiteral("data_1.dbf")));
        QVERIFY(exists(path(QStringLiteral("data_1.dbf"))));
        QCOMPARE(catalogOnDisk(),
                 (QStringList{QStringLiteral("data.dbf|data.dbf"), QStringLiteral("data_1.dbf|One")}));
    }

    void aPackThatCannotBeDoneIsLetGo() {
        catalog().createDatabase(QStringLiteral("One"), QString(), m_folders.programFolder);
        // Someone else has the catalog open: no exclusive use for the pack.
        DbfTable other;
        test::openTable(other, folder(), QStringLiteral("master.dbf"));
        // Without exclusive use the pack cannot run, yet the delete reports Deleted with no
        // prompt. The files are gone, and the row no longer shows in catalogOnDisk, which leaves
        // deleted rows out.
        const Catalog::DeleteOutcome outcome = catalog().deleteDatabase(QStringLiteral("data_1.dbf"));
        QCOMPARE(outcome.result, Catalog::DeleteResult::Deleted);
        QVERIFY(m_prompt->shown.isEmpty());
        QCOMPARE(catalogOnDisk(), QStringList{QStringLiteral("data.dbf|data.dbf")});
        QVERIFY(!exists(path(QStringLiteral("data_1.dbf"))));
        QVERIFY(m_db->catalog().isOpen());
        QVERIFY(catalog().find(QStringLiteral("data.dbf")));
    }

    // A file with no catalog entry gives NotListed. The message of a default-built outcome is the
    // general failure text.
    void anEntryThatVanishedIsNotDeleted() {
        QCOMPARE(catalog().deleteDatabase(QStringLiteral("data_8.dbf")).result,
                 Catalog::DeleteResult::NotListed);
        QCOMPARE(Catalog::DeleteOutcome{}.message(), QStringLiteral("Table Could Not Be Deleted!"));
    }

    // Editing changes the name and the description but keeps the file name data_1.dbf. Updating an
    // unknown file returns false.
    void editKeepsTheFileName() {
        catalog().createDatabase(QStringLiteral("One"), QStringLiteral("first"), m_folders.programFolder);
        QVERIFY(catalog().updateEntry(QStringLiteral("data_1.dbf"), QStringLiteral("Uno"),
                                      QStringLiteral("primo")));
        QCOMPARE(
            *catalog().entry(QStringLiteral("data_1.dbf")),
            (CatalogEntry{QStringLiteral("data_1.dbf"), QStringLiteral("Uno"), QStringLiteral("primo")}));
        QVERIFY(!catalog().updateEntry(QStringLiteral("data_4.dbf"), QStringLiteral("x"), QString()));
    }

    // Two copies of the program open the same new database at once: one entry. The catalog's
    // entry lock, held here while they start, makes them meet at the lock.
    void twoProcessesAddTheEntryOnce() {
        // The test process closes its own database, so the only users of the catalog are the two
        // helpers and the lock below.
        m_db->closeDatabase();
        const QString root = m_dir.path();
        for (int round = 0; round < 4; ++round) {
            // Four rounds, each with a new table from data_20.dbf to data_23.dbf whose files exist
            // but which has no catalog entry yet.
            const QString file = QStringLiteral("data_%1.dbf").arg(20 + round);
            QVERIFY(m_db->createTableFromTemplate(folder(), file, true));
            std::vector<std::unique_ptr<QProcess>> racers;
            for (int i = 0; i < 2; ++i) {
                auto p = std::make_unique<QProcess>();
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("GB_CATALOG_RACER_ROOT"), root);
                env.insert(QStringLiteral("GB_CATALOG_RACER_FILE"), file);
                p->setProcessEnvironment(env);
                // Each helper is this same test binary. main sees GB_CATALOG_RACER_ROOT in its
                // environment and runs runRacer instead of the tests.
                p->start(QCoreApplication::applicationFilePath(), {});
                QVERIFY(p->waitForStarted());
                racers.push_back(std::move(p));
            }
            for (auto &p : racers)
                QCOMPARE(waitLine(*p), QByteArray("ready"));
            {
                // Both look for the entry, find none and wait for the lock held here; then
                // they add it one after the other, each looking again first.
                DbfTable catalogFile;
                catalogFile.setFolder(folder());
                catalogFile.setFileName(QStringLiteral("master.dbf"));
                // While this lock object lives, both helpers must stay silent: the first round
                // waits 800 ms, later ones 300 ms. Any line or data arriving means a helper got
                // past the lock. Leaving the block releases the lock.
                Catalog::EntryLock lock(catalogFile);
                for (auto &p : racers)
                    p->write("go\n");
                QTest::qWait(round == 0 ? 800 : 300);
                for (auto &p : racers)
                    QVERIFY2(!p->canReadLine() && !p->waitForReadyRead(10), "went past the lock");
            }
            // Once the lock is released, both helpers report ok. Then "quit" and the closed input
            // end the wait that keeps each database open.
            for (auto &p : racers)
                QCOMPARE(waitLine(*p), QByteArray("ok"));
            for (auto &p : racers) {
                p->write("quit\n");
                p->closeWriteChannel();
                QVERIFY(p->waitForFinished(10000));
            }
            // Exactly one catalog row carries this round's file name, although both helpers opened
            // the table.
            QCOMPARE(catalogOnDisk().filter(file).size(), 1);
        }
    }
};

// Chooses the role: a process started with GB_CATALOG_RACER_ROOT set is a helper and never runs
// the test class.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("GB_CATALOG_RACER_ROOT"))
        return runRacer();
    TestCatalog tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_catalog.moc"
