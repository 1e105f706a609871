/*
 * Tests the startup steps of the shell, run in the order the program itself uses. First
 * establishFolders fixes the program and data root folders, then readProgramOptions may move the
 * data root and reports whether an options.dat was found. After that ensureDataFolders creates the
 * data tree, and readUserOptions picks the public data folder and the database to open for a
 * session. The shutdown marker and the hints parser come from the same startup path and are
 * checked in isolation. Each test gets an empty program folder, so every file it reads is one the
 * test wrote first.
 */
#include "settings/options.h"
#include "shell/hints.h"
#include "shell/shutdownmarker.h"
#include "shell/startup.h"
#include "support/dbtestutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::shell;

// Each test works inside one temporary folder, with prog as the program folder and root as a
// separate data root that only some tests create.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prog() const { return m_dir.path() + QStringLiteral("/prog"); }
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }

private Q_SLOTS:
    // Runs before each test: removeRecursively deletes the temporary folder itself, and mkpath
    // rebuilds it along with prog, so no options.dat or data folders carry over between tests.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(prog());
    }

    void foldersStartAtTheProgramFolder() {
        const app::Folders f = startup::establishFolders(prog());
        QCOMPARE(f.dataRootFolder, prog());
        QCOMPARE(f.publicDataFolder(), prog() + QStringLiteral("/DATA"));
        QCOMPARE(f.backupFolder(), prog() + QStringLiteral("/DATA/BACKUP"));
        // establishFolders also makes the program folder the working directory; both sides are
        // canonical paths, so a symbolic link inside the temporary path cannot make the comparison
        // fail.
        QCOMPARE(QDir::currentPath(), QDir(prog()).canonicalPath());
    }

    void noOptionsFileMeansDefaults() {
        app::Folders f = startup::establishFolders(prog());
        settings::ProgramOptions o;
        // Set to true first so the test shows that a missing options.dat resets the options to
        // their defaults, with false returned and the data root left at the program folder.
        o.multiUser = true;
        QVERIFY(!startup::readProgramOptions(f, o));
        QVERIFY(!o.multiUser);
        QVERIFY(!o.passwordRequired);
        QCOMPARE(f.dataRootFolder, prog());
    }

    void missingDataRootFallsBackToTheProgramFolder() {
        app::Folders f = startup::establishFolders(prog());
        settings::ProgramOptions o;
        // A data root that does not exist is replaced by the program folder in both the options
        // read and the Folders, while the other stored values such as multiUser still come
        // through.
        o.dataRootFolder = m_dir.path() + QStringLiteral("/gone");
        o.multiUser = true;
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), o));
        settings::ProgramOptions read;
        QVERIFY(startup::readProgramOptions(f, read));
        QCOMPARE(read.dataRootFolder, prog());
        QCOMPARE(f.dataRootFolder, prog());
        QVERIFY(read.multiUser);
    }

    // The data root's own options.dat supplies everything but the data root itself.
    void secondOptionsFileInTheDataRoot() {
        QDir().mkpath(root());
        settings::ProgramOptions first;
        first.dataRootFolder = root();
        first.multiUser = false;
        first.supervisorPassword = QStringLiteral("first");
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), first));
        settings::ProgramOptions second;
        second.dataRootFolder = prog(); // points back: read once only
        second.multiUser = true;
        second.passwordRequired = true;
        second.supervisorPassword = QStringLiteral("second");
        QVERIFY(settings::writeProgramOptions(root() + QStringLiteral("/options.dat"), second));
        app::Folders f = startup::establishFolders(prog());
        settings::ProgramOptions read;
        QVERIFY(startup::readProgramOptions(f, read));
        QCOMPARE(read.dataRootFolder, root());
        QCOMPARE(f.dataRootFolder, root());
        QVERIFY(read.multiUser);
        QVERIFY(read.passwordRequired);
        // Every value here comes from the data root's file, with multiUser, passwordRequired and
        // the password overriding the first file's, yet the data root stays root.
        QCOMPARE(read.supervisorPassword, QStringLiteral("second"));
    }

    // With no options.dat in the program folder the data root is never learned, so a file placed
    // there is ignored and the defaults stay.
    void dataRootFileAloneIsNotRead() {
        QDir().mkpath(root());
        settings::ProgramOptions second;
        second.multiUser = true;
        QVERIFY(settings::writeProgramOptions(root() + QStringLiteral("/options.dat"), second));
        app::Folders f = startup::establishFolders(prog());
        settings::ProgramOptions read;
        QVERIFY(!startup::readProgramOptions(f, read));
        QVERIFY(!read.multiUser);
    }

    void writesBothProgramFiles() {
        QDir().mkpath(root());
        app::Folders f = startup::establishFolders(prog());
        settings::ProgramOptions o;
        o.dataRootFolder = root();
        // One write lands in both folders with identical bytes, so either one read alone gives the
        // same options.
        startup::writeProgramOptions(f, o);
        QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/options.dat")));
        QCOMPARE(test::readAll(root() + QStringLiteral("/options.dat")),
                 test::readAll(prog() + QStringLiteral("/options.dat")));
    }

    void makesDataFolders() {
        app::Folders f = startup::establishFolders(prog());
        // Creates DATA and DATA/BACKUP under the data root, succeeds again when they already
        // exist, and returns false when the folder cannot be created.
        QVERIFY(startup::ensureDataFolders(f));
        QVERIFY(QFileInfo(prog() + QStringLiteral("/DATA/BACKUP")).isDir());
        QVERIFY(startup::ensureDataFolders(f)); // and again, when they exist
        f.dataRootFolder = QStringLiteral("/proc/no-such-folder");
        QVERIFY(!startup::ensureDataFolders(f));
    }

    // storedFolder is kept relative here and made absolute below. initial 1 means open the last
    // database. For example, "no public access" (access 3, not supervisor) keeps data.dbf in DATA,
    // "supervisor has it" with the same access restores data_3.dbf, and an absolute folder outside
    // the data root keeps the file but falls back to DATA.
    void restoresTheLastDatabase_data() {
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("storedFolder"); // relative to the data root, or absolute
        QTest::addColumn<int>("initial");
        QTest::addColumn<QString>("expectFile");
        QTest::addColumn<QString>("expectFolder");
        QTest::newRow("public, restored") << true << 1 << "DATA" << 1 << "data_3.dbf"
                                          << "DATA";
        QTest::newRow("private, restored") << false << 1 << "data0002" << 1 << "data_3.dbf"
                                           << "data0002";
        QTest::newRow("default file asked") << true << 1 << "data0002" << 0 << "data.dbf"
                                            << "DATA";
        QTest::newRow("no public access") << false << 3 << "DATA" << 1 << "data.dbf"
                                          << "DATA";
        QTest::newRow("supervisor has it") << true << 3 << "DATA" << 1 << "data_3.dbf"
                                           << "DATA";
        QTest::newRow("outside the data root") << true << 1 << "/elsewhere/DATA" << 1 << "data_3.dbf"
                                               << "DATA";
    }
    void restoresTheLastDatabase() {
        QFETCH(bool, supervisor);
        QFETCH(int, access);
        QFETCH(QString, storedFolder);
        QFETCH(int, initial);
        QFETCH(QString, expectFile);
        QFETCH(QString, expectFolder);
        app::Folders f = startup::establishFolders(prog());
        QDir().mkpath(f.publicDataFolder());
        settings::UserOptions u;
        u.openLastDatabase = initial == 1;
        u.lastDatabaseFile = QStringLiteral("data_3.dbf");
        // Relative stored folders are joined to prog, which is also the data root after
        // establishFolders.
        u.lastDataFolder = storedFolder.startsWith(QLatin1Char('/'))
                               ? storedFolder
                               : app::Folders::join(prog(), storedFolder);
        u.useLetterTabs = false;
        QVERIFY(settings::writeUserOptions(f.publicDataFolder() + QStringLiteral("/options.dat"), u));
        store::Session s;
        s.supervisor = supervisor;
        s.publicAccess = access;
        // file goes in as the default database name and comes out changed only when the last
        // database is restored.
        QString file = QStringLiteral("data.dbf");
        settings::UserOptions read;
        startup::readUserOptions(f, s, read, file);
        // The user options are always read from the public data folder, and dataFolder points
        // there whatever the session's rights.
        QCOMPARE(f.dataFolder, f.publicDataFolder());
        QVERIFY(!read.useLetterTabs);
        QCOMPARE(file, expectFile);
        QCOMPARE(f.databaseFolder, app::Folders::join(prog(), expectFolder));
    }

    void writesUserOptionsWithTheCurrentDatabase() {
        app::Folders f = startup::establishFolders(prog());
        QDir().mkpath(f.publicDataFolder());
        f.dataFolder = f.publicDataFolder();
        f.databaseFolder = prog() + QStringLiteral("/data0004");
        // Writes the passed options to dataFolder/options.dat, recording the given file name and
        // the current databaseFolder as the last database.
        startup::writeUserOptions(f, settings::UserOptions{}, QStringLiteral("data_9.dbf"));
        settings::UserOptions read;
        QVERIFY(settings::readUserOptions(f.dataFolder + QStringLiteral("/options.dat"), read));
        QCOMPARE(read.lastDatabaseFile, QStringLiteral("data_9.dbf"));
        QCOMPARE(read.lastDataFolder, f.databaseFolder);
    }

    // A missing marker counts as a clean end. markRunning and markStopped each overwrite shut.dat
    // with one fixed CRLF-ended line, and any other content reads as unclean. The stopped line
    // without its CRLF is still accepted.
    void shutdownMarker() {
        const QString d = prog();
        QVERIFY(shutdownmarker::lastRunEndedCleanly(d)); // no file
        shutdownmarker::markRunning(d);
        QCOMPARE(test::readAll(d + QStringLiteral("/shut.dat")), QByteArray("#10*\r\n"));
        QVERIFY(!shutdownmarker::lastRunEndedCleanly(d));
        shutdownmarker::markStopped(d);
        QCOMPARE(test::readAll(d + QStringLiteral("/shut.dat")), QByteArray("@a$)\r\n"));
        QVERIFY(shutdownmarker::lastRunEndedCleanly(d));
        test::writeAll(d + QStringLiteral("/shut.dat"), "garbage");
        QVERIFY(!shutdownmarker::lastRunEndedCleanly(d));
        test::writeAll(d + QStringLiteral("/shut.dat"), "@a$)");
        QVERIFY(shutdownmarker::lastRunEndedCleanly(d));
        // The program name passed in starts the message, and the sentences are joined with a bare
        // carriage return.
        QCOMPARE(shutdownmarker::notClosedWarning(QStringLiteral("P")),
                 QStringLiteral(
                     "P was not Closed normally!\rIt is STRONGLY recommended that you Restore the last used "
                     "database from your backup. For more information click on Help."));
    }

    // Hints files give a count on the first line, then "[k]" headers followed by their tip lines.
    // CRLF and LF both work, and a tip's lines are joined with \n. A count that is not a number
    // gives 0 tips, and a count larger than the tips present leaves the missing ones empty.
    void hints_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("tips");
        QTest::newRow("two tips") << QByteArray("2\r\n[1]\r\nFirst tip\r\non two lines\r\n[2]\r\nSecond\r\n")
                                  << 2
                                  << QStringList{QStringLiteral("First tip\non two lines"),
                                                 QStringLiteral("Second")};
        QTest::newRow("not a number") << QByteArray("many\r\n[1]\r\nx\r\n") << 0 << QStringList{};
        QTest::newRow("count beyond the tips")
            << QByteArray("3\n[1]\none\n") << 3 << QStringList{QStringLiteral("one"), QString(), QString()};
        QTest::newRow("empty") << QByteArray() << 0 << QStringList{};
    }
    void hints() {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        QFETCH(QStringList, tips);
        Hints h;
        h.parse(file);
        QCOMPARE(h.count(), count);
        for (int k = 1; k <= count; ++k)
            QCOMPARE(h.tip(k), tips[k - 1]);
        // A tip number above the count is clamped to the last tip.
        if (count > 0)
            QCOMPARE(h.tip(count + 5), tips.last()); // above N shows tip N
    }

    void firstTipIsNeverTheLast() {
        Hints h;
        h.parse("4\n[1]\na\n[2]\nb\n[3]\nc\n[4]\nd\n");
        // Across 200 calls with four tips every pick lies in 1..3, so the last tip is never shown
        // first. With one tip the answer is 1, and with none it is 0.
        for (int i = 0; i < 200; ++i) {
            const int k = h.firstTip();
            QVERIFY(k >= 1 && k <= 3);
        }
        Hints one;
        one.parse("1\n[1]\nonly\n");
        QCOMPARE(one.firstTip(), 1);
        Hints none;
        none.parse("0\n");
        QCOMPARE(none.firstTip(), 0);
    }

    void shippedHintsAreWellFormed() {
        Hints h;
        // Loads the hints file that ships with the program, found relative to GB_TEST_DATA. It
        // must hold at least ten tips, none empty, and a failure names the tip number.
        QVERIFY(h.load(QStringLiteral(GB_TEST_DATA "/../../data/hints.txt")));
        QVERIFY(h.count() >= 10);
        for (int k = 1; k <= h.count(); ++k)
            QVERIFY2(!h.tip(k).isEmpty(), qPrintable(QString::number(k)));
    }
};

// GUILESS is enough because none of these tests creates a widget.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
