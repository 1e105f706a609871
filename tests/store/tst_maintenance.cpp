// Maintenance of the open database through the core: the log, the reminder's stamps, repair,
// backup with its checksum list, restore, the index functions and the check, each read back
// from the files afterwards (the checksum list also by xxh128sum).

#include "app/folders.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/maintenance.h"
#include "store/maintenancelog.h"
#include "store/reminderstamps.h"
#include "store/sortindex.h"
#include "store/stagedfiles.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/freshinstall.h"
#include "support/othercopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;

namespace {

// The column addRecords fills with long notes; the repair tests read it back to see that the notes
// text came through.
constexpr int kNotesColumn = 23;

// Reads the first field of every row in the table's current order, leaving the passed table's
// cursor at eof.
QStringList names(DbfTable &t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asString(kFirstFieldColumn);
    return out;
}

// Record numbers in the order the rows stand in the file.
QList<int64_t> numbersInFileOrder(const QString &folder, const QString &file) {
    // Opens its own table on the file rather than using the Database's, so the Database's open
    // table and its cursor are left alone.
    DbfTable t;
    test::openTable(t, folder, file);
    QList<int64_t> out;
    for (t.first(); !t.eof(); t.next())
        out << t.asInteger(kRecordNumberColumn);
    return out;
}

// findKey places the catalog on the row keyed by the database file's name, and the counter column
// of that row is read; after a repair that numbers ten records from 1 it is 11.
int64_t counterOf(Database &db) {
    db.catalog().findKey(db.fileName());
    return db.catalog().asInteger(kCatalogCounterColumn);
}

} // namespace

// Each test gets a fresh install in the one temporary directory, a Database opened on it, and a
// log and reminder stamps that every Maintenance built by maintenance() writes to.
class TestMaintenance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    app::Folders m_folders;
    std::unique_ptr<Database> m_db;
    MaintenanceLog m_log;
    ReminderStamps m_stamps;

    // The open database's files lie here; backups go to its BACKUP subfolder.
    QString data() const { return m_folders.publicDataFolder(); }
    QString backup() const { return data() + QStringLiteral("/BACKUP"); }

    // Builds a new Maintenance for each call, bound to the fixture's database, log and stamps and
    // the station text "Office"; results are read back through m_log and m_stamps.
    Maintenance maintenance() { return Maintenance(*m_db, m_log, &m_stamps, QStringLiteral("Office")); }

    // Appends and posts one record per name through the Database's own table; with withNotes the
    // notes text is repeated 40 times, 440 characters for "notes of a ".
    void addRecords(const QStringList &names, bool withNotes = false) {
        DbfTable &t = m_db->data();
        for (const QString &n : names) {
            t.append();
            t.setString(kFirstFieldColumn, n);
            if (withNotes)
                t.setString(kNotesColumn, QStringLiteral("notes of %1 ").arg(n).repeated(40));
            t.post();
        }
    }
    // Creates list1.dbf to listN.dbf from the program folder's list.dbf, each with one row "item
    // k"; the backup tests expect each one and an .mdx beside it to be copied.
    void makeLists(int count) {
        for (int k = 1; k <= count; ++k) {
            DbfTable t;
            dbase::engine::copyTable(m_folders.programFolder + QStringLiteral("/list.dbf"),
                                     data() + QStringLiteral("/list%1.dbf").arg(k));
            test::openTable(t, data(), QStringLiteral("list%1.dbf").arg(k));
            t.append();
            t.setString(0, QStringLiteral("item %1").arg(k));
            t.post();
        }
    }
    // The log's descriptions in stored order, for comparing what each operation logged.
    QStringList descriptions() const {
        QStringList out;
        for (const auto &e : m_log.entries())
            out << e.description;
        return out;
    }

private Q_SLOTS:
    // Runs once before all tests; a zero retry pause keeps operations that meet a locked table
    // from waiting between tries.
    void initTestCase() { Database::setRetryPauseForTesting(0); }

    void init() {
        // The previous test's Database is destroyed before freshInstall works on the same
        // directory.
        m_db.reset();
        m_folders = test::freshInstall(m_dir.path());
        m_db = std::make_unique<Database>(m_folders);
        QVERIFY(m_db->openDatabase());
        // Log and stamps are replaced for each test, so counts and stamps start from nothing.
        m_log = MaintenanceLog(data() + QStringLiteral("/log.dat"));
        m_stamps = ReminderStamps();
    }
    void cleanup() {
        // Sets back the same -1 value that failedBackupLeavesThePreviousOne restores, so a test
        // that stops early cannot leave a write budget on the next one.
        dbase::DbFile::setWriteBudgetForTesting(-1);
        m_db.reset();
    }

    // --- the log

    void logKeepsOneEntryPerSecondAndText() {
        // A time with seconds, so the stored time text can be checked to the second.
        const QDateTime when(QDate(2026, 3, 1), QTime(10, 0, 5));
        QVERIFY(m_log.add(QStringLiteral("Office"), QStringLiteral("Database Packed."), when));
        // Same station, text and second as the line above: add still returns true but keeps no new
        // entry.
        QVERIFY(m_log.add(QStringLiteral("Office"), QStringLiteral("Database Packed."), when));
        QVERIFY(m_log.add(QStringLiteral("Office"), QStringLiteral("Database Packed."), when.addSecs(1)));
        // Another station at the same second is kept, giving three entries: the first, the one a
        // second later, and this one.
        QVERIFY(m_log.add(QStringLiteral("Home"), QStringLiteral("Database Packed."), when));
        QCOMPARE(m_log.count(), 3);
        // A second log object on the same path reads the file back to the same entries.
        MaintenanceLog again(m_log.path());
        QVERIFY(again.load());
        QCOMPARE(again.entries(), m_log.entries());
        QCOMPARE(again.entries().first().time, QStringLiteral("10:00:05"));
    }

    void logCutShortKeepsWhatItHolds() {
        for (int i = 0; i < 3; ++i)
            m_log.add(QStringLiteral("Office"), QStringLiteral("entry %1").arg(i));
        const QByteArray whole = test::readAll(m_log.path());
        // cut in the middle of the third entry
        test::writeAll(m_log.path(), whole.left(whole.size() - 6));
        MaintenanceLog cut(m_log.path());
        QVERIFY(!cut.load());
        QCOMPARE(cut.count(), 2);
        QCOMPARE(cut.entries().at(1).description, QStringLiteral("entry 1"));
        // Pins the values of the first and last byte of the file as written.
        QCOMPARE(uint8_t(whole.at(0)), uint8_t(0x01));
        QCOMPARE(uint8_t(whole.back()), uint8_t(0x00));
    }

    // --- the reminder's stamps

    void reminderDays_data() {
        // Days before now of the last backup and the last reminder; -1 means never and is stored
        // as 0.0.
        QTest::addColumn<int>("backupDaysAgo");
        QTest::addColumn<int>("remindedDaysAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("13 days") << 13 << 100 << false;
        // The backup is due from 14 days on, unless a reminder was shown fewer than 7 days ago.
        QTest::newRow("14 days") << 14 << 100 << true;
        QTest::newRow("14 days, reminded 6 days ago") << 14 << 6 << false;
        QTest::newRow("14 days, reminded 7 days ago") << 14 << 7 << true;
        QTest::newRow("never") << -1 << -1 << true;
    }
    void reminderDays() {
        QFETCH(int, backupDaysAgo);
        QFETCH(int, remindedDaysAgo);
        QFETCH(bool, due);
        const QDateTime now(QDate(2026, 6, 20), QTime(9, 0));
        ReminderStamps s;
        auto daysAgo = [&](int d) { return d < 0 ? 0.0 : ReminderStamps::serialOf(now.addDays(-d)); };
        s.setStamp(ReminderStamps::LastBackup, daysAgo(backupDaysAgo));
        s.setStamp(ReminderStamps::BackupReminded, daysAgo(remindedDaysAgo));
        // Reindex done and reminded a day ago, so only the backup can be due.
        s.setStamp(ReminderStamps::LastReindex, daysAgo(1));
        s.setStamp(ReminderStamps::ReindexReminded, daysAgo(1));
        const ReminderStamps::Due d = s.check(now);
        QCOMPARE(d.backup, due);
        QVERIFY(!d.reindex); // the two are counted apart
        if (due)
            QCOMPARE(s.stamp(ReminderStamps::BackupReminded), ReminderStamps::serialOf(now));
    }

    void reminderFileDamagedCountsAsNever() {
        const QString path = data() + QStringLiteral("/remind.dat");
        const QDateTime now(QDate(2026, 6, 20), QTime(9, 0));
        ReminderStamps s;
        // One stamp of each kind: NaN, 400 days in the future, a valid one two days ago, and
        // infinity.
        s.setStamp(ReminderStamps::LastBackup, std::numeric_limits<double>::quiet_NaN());
        s.setStamp(ReminderStamps::BackupReminded, ReminderStamps::serialOf(now.addDays(400))); // future
        s.setStamp(ReminderStamps::LastReindex, ReminderStamps::serialOf(now.addDays(-2)));
        s.setStamp(ReminderStamps::ReindexReminded, std::numeric_limits<double>::infinity());
        test::writeAll(path, s.toBytes());
        // 32 bytes for the four stamps, eight bytes each.
        QCOMPARE(QFileInfo(path).size(), 32);
        ReminderStamps read;
        read.load(path, now);
        // load turns each unusable stamp, NaN, future or infinite, into 0.0, the never value, and
        // keeps the valid one.
        QCOMPARE(read.stamp(ReminderStamps::LastBackup), 0.0);
        QCOMPARE(read.stamp(ReminderStamps::BackupReminded), 0.0);
        QCOMPARE(read.stamp(ReminderStamps::LastReindex), ReminderStamps::serialOf(now.addDays(-2)));
        QCOMPARE(read.stamp(ReminderStamps::ReindexReminded), 0.0);
        // first run: both due; saving fills the never-done stamps with now
        ReminderStamps first;
        // A file that does not exist loads as all never: the backup is due now and the reindex a
        // week later.
        first.load(data() + QStringLiteral("/none.dat"), now);
        QVERIFY(first.check(now).backup && first.check(now.addDays(7)).reindex);
        ReminderStamps fresh;
        // A fresh object saved: the never-done LastBackup and LastReindex are written as now,
        // while BackupReminded stays 0.0.
        QVERIFY(fresh.save(path, now));
        ReminderStamps back;
        back.load(path, now);
        QCOMPARE(back.stamp(ReminderStamps::LastBackup), ReminderStamps::serialOf(now));
        QCOMPARE(back.stamp(ReminderStamps::LastReindex), ReminderStamps::serialOf(now));
        QCOMPARE(back.stamp(ReminderStamps::BackupReminded), 0.0);
    }

    // --- repair

    void repairNumbersFromOneAndKeepsTheOriginal() {
        // Eleven names with notes; "gone" is deleted below, leaving ten.
        addRecords({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("gone"),
                    QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"),
                    QStringLiteral("h"), QStringLiteral("i"), QStringLiteral("j")},
                   true);
        // one deleted row, and numbers with gaps
        DbfTable &t = m_db->data();
        // No tag, so the walk follows the file's natural order.
        t.setCurrentTag(QString());
        for (t.first(); !t.eof(); t.next())
            if (t.asString(kFirstFieldColumn) == QLatin1String("gone")) {
                // The record is put in edit mode before deleteRecord.
                t.edit();
                t.deleteRecord();
                break;
            }
        const Maintenance::Result r = maintenance().repair();
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(
            r.message,
            QStringLiteral("Data File Repaired Successfully. The original file is saved as TEMP$$$.DBF"));
        QCOMPARE(r.failed, 0);
        // The ten kept rows are numbered 1 to 10 in file order, and the counter moves to 11, the
        // next free number.
        QCOMPARE(numbersInFileOrder(data(), QStringLiteral("data.dbf")),
                 (QList<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(counterOf(*m_db), 11);
        // The pre-repair file is kept as TEMP$$$.DBF; reading it gives ten rows, without the
        // deleted one.
        QVERIFY(QFileInfo::exists(data() + QStringLiteral("/TEMP$$$.DBF")));
        QCOMPARE(numbersInFileOrder(data(), QStringLiteral("TEMP$$$.DBF")).size(), 10);
        QVERIFY(descriptions().contains(QStringLiteral("Database Repaired.")));
        // the memos came along, and the program's table is open on the new file
        QCOMPARE(m_db->data().rowCount(), 10);
        m_db->data().first();
        QVERIFY(m_db->data().asString(kNotesColumn).startsWith(QStringLiteral("notes of")));
        // a second repair replaces the first one's set-aside file
        addRecords({QStringLiteral("k")});
        QVERIFY(maintenance().repair().done);
        // The second repair ran on 11 records, so TEMP$$$.DBF now holds 11 rows: the first
        // repair's set-aside file was replaced.
        QCOMPARE(numbersInFileOrder(data(), QStringLiteral("TEMP$$$.DBF")).size(), 11);
        // No *.new staging folder is left behind.
        QVERIFY(QDir(data()).entryList({QStringLiteral("*.new")}, QDir::Dirs).isEmpty());
    }

    void repairOfAnEmptyTable() {
        // An empty table repairs with the plain success message and stays empty.
        const Maintenance::Result r = maintenance().repair();
        QVERIFY(r.done);
        QCOMPARE(r.message, Maintenance::kRepaired);
        QCOMPARE(m_db->data().rowCount(), 0);
    }

    void repairKeepsWhatCanBeReadAndSaysWhatNot() {
        addRecords({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, true);
        // Closed so the memo file can be cut on disk, then reopened on the damaged file.
        m_db->closeDatabase();
        // the memo file cut short: the last memo's blocks are gone
        const QString dbt = data() + QStringLiteral("/data.dbt");
        const QByteArray memo = test::readAll(dbt);
        test::writeAll(dbt, memo.left(memo.size() - 700));
        QVERIFY(m_db->openDatabase());
        const Maintenance::Result r = maintenance().repair();
        QVERIFY(r.done);
        // Repair still completes: all three rows stay, the records it could not recover are
        // counted in failed and in the message, and each is logged with "Not recovered: ".
        QVERIFY(r.failed > 0);
        QCOMPARE(r.message, QStringLiteral("%1 records could not be Recovered!").arg(r.failed));
        QCOMPARE(m_db->data().rowCount(), 3);
        DbfTable check;
        test::openTable(check, data(), QStringLiteral("data.dbf"));
        // A separate table opened on the new data.dbf finds nothing in its own check.
        QVERIFY(check.check().isEmpty());
        const QStringList logged = descriptions();
        QVERIFY(std::any_of(logged.begin(), logged.end(),
                            [](const QString &d) { return d.startsWith(QLatin1String("Not recovered: ")); }));
    }

    // --- backup and restore

    void backupCopiesTableListsAndChecksums() {
        addRecords({QStringLiteral("one"), QStringLiteral("two")}, true);
        makeLists(5);
        const Maintenance::Result r = maintenance().backup();
        QVERIFY2(r.done, qPrintable(r.details.join(QLatin1Char('\n'))));
        QCOMPARE(r.message, Maintenance::kBackedUp);
        QCOMPARE(r.helpTopic, 123);
        // The log entry carries the record count, here 2.
        QVERIFY(descriptions().contains(QStringLiteral("Database Backed Up - 2 records.")));
        // backup sets LastBackup in the stamps it was given.
        QVERIFY(m_stamps.stamp(ReminderStamps::LastBackup) > 0);
        for (int k = 1; k <= 5; ++k)
            for (const char *ext : {"dbf", "mdx"})
                QVERIFY(QFileInfo::exists(backup() +
                                          QStringLiteral("/list%1.%2").arg(k).arg(QLatin1String(ext))));
        DbfTable b;
        test::openTable(b, backup(), QStringLiteral("data.dbf"));
        QCOMPARE(names(b), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        b.close();
        // the checksum list is what xxh128sum reads
        if (test::haveProgram(QStringLiteral("xxh128sum"))) {
            QProcess p;
            p.setWorkingDirectory(backup());
            p.start(QStringLiteral("xxh128sum"), {QStringLiteral("-c"), QStringLiteral("data.xxh128")});
            QVERIFY(p.waitForFinished());
            QCOMPARE(p.exitCode(), 0);
            // 13 OK lines: data.dbf, data.dbt and data.mdx, plus the .dbf and .mdx of five lists.
            QCOMPARE(p.readAllStandardOutput().count("OK"), 13); // table, memo, index, ten list files
        }
    }

    // The files a backup or a restore replaces are let go of: once the work is done no
    // descriptor of this process is left on a removed file.
    void replacedFilesAreLetGo() {
        // Two backups and two restores, so each one replaces files the one before it made.
        addRecords({QStringLiteral("one"), QStringLiteral("two")}, true);
        makeLists(2);
        QVERIFY(maintenance().backup().done);
        QVERIFY(maintenance().backup().done);
        QVERIFY(maintenance().restore(true).done);
        QVERIFY(maintenance().restore(true).done); // the first restore's TEMP$$$ files go
        const auto removedFilesHeld = [] {
            QStringList held;
            // On Linux each open descriptor is a link under /proc/self/fd, and a removed file's
            // target ends in " (deleted)".
            QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
            while (it.hasNext()) {
                it.next();
                const QString target = it.fileInfo().symLinkTarget();
                if (target.endsWith(QLatin1String(" (deleted)")))
                    held << target;
            }
            return held;
        };
        // QTRY_COMPARE repeats the check until it holds or times out, so a release that comes
        // shortly after the call still counts.
        QTRY_COMPARE(removedFilesHeld(), QStringList());
        QCOMPARE(names(m_db->data()), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    void failedBackupLeavesThePreviousOne() {
        addRecords({QStringLiteral("one")});
        QVERIFY(maintenance().backup().done);
        // The backup folder after a good backup, compared again after the failed one.
        const auto before = test::snapshot(backup());
        addRecords({QStringLiteral("two"), QStringLiteral("three")}, true);
        // A write budget of 3000 bytes makes this second backup, with more records and notes, fail
        // partway.
        dbase::DbFile::setWriteBudgetForTesting(3000);
        const Maintenance::Result r = maintenance().backup();
        dbase::DbFile::setWriteBudgetForTesting(-1);
        QVERIFY(!r.done);
        QCOMPARE(r.message, QStringLiteral("Backup Failed! Check if you have enough free disk space."));
        // settle finishes or drops any staged set left in the backup folder; after that the folder
        // must match the snapshot.
        StagedFiles::settle(backup());
        QCOMPARE(test::snapshot(backup()), before);
    }

    void restoreBringsTheBackupBackAndKeepsTheOriginal() {
        addRecords({QStringLiteral("one"), QStringLiteral("two")});
        makeLists(2);
        QVERIFY(maintenance().backup().done);
        // A third record after the backup, so the restore shows as two names again.
        addRecords({QStringLiteral("three")});
        // a list changed after the backup stays when lists are not restored
        const QByteArray list1 = test::readAll(data() + QStringLiteral("/list1.dbf"));
        {
            DbfTable l;
            test::openTable(l, data(), QStringLiteral("list1.dbf"));
            l.append();
            l.setString(0, QStringLiteral("new item"));
            l.post();
        }
        const QByteArray list1Changed = test::readAll(data() + QStringLiteral("/list1.dbf"));
        QVERIFY(list1Changed != list1);
        // restore(false) brings the data back but leaves the list files as they are.
        const Maintenance::Result r = maintenance().restore(false);
        QVERIFY2(r.done, qPrintable(r.message + r.details.join(QLatin1Char('\n'))));
        QCOMPARE(r.message,
                 QStringLiteral("Data File Restored Successfully. Original File Renamed To: TEMP$$$.DBF"));
        QCOMPARE(names(m_db->data()), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        DbfTable old;
        // The replaced data file is kept as TEMP$$$.DBF, with all three names.
        test::openTable(old, data(), QStringLiteral("TEMP$$$.DBF"));
        QCOMPARE(names(old).size(), 3);
        QCOMPARE(test::readAll(data() + QStringLiteral("/list1.dbf")), list1Changed);
        QVERIFY(descriptions().contains(QStringLiteral("Database Restored from backup - 2 records.")));
        // the counter stays above every number there is: the next record gets a new one
        QVERIFY(counterOf(*m_db) >= 3);
        // with lists
        QVERIFY(maintenance().restore(true).done);
        QCOMPARE(test::readAll(data() + QStringLiteral("/list1.dbf")), list1);
    }

    void damagedOrMissingBackupIsNotRestored() {
        addRecords({QStringLiteral("one")});
        // Before any backup, restore reports the data file missing.
        QCOMPARE(maintenance().restore(true).message, QStringLiteral("Backup Data File not found!"));
        QVERIFY(maintenance().backup().done);
        QByteArray dbf = test::readAll(backup() + QStringLiteral("/data.dbf"));
        // One bit of a byte near the end of the backed-up data.dbf is flipped, so its checksum no
        // longer matches.
        dbf[dbf.size() - 3] = char(dbf[dbf.size() - 3] ^ 0x20);
        test::writeAll(backup() + QStringLiteral("/data.dbf"), dbf);
        addRecords({QStringLiteral("two")});
        const auto before = test::snapshot(data());
        const Maintenance::Result r = maintenance().restore(true);
        QVERIFY(!r.done);
        QCOMPARE(r.message, Maintenance::kBackupDamaged.arg(QStringLiteral("data.dbf")));
        // Refused: both records stay, no TEMP$$$.DBF is made and data.dbf is unchanged.
        QCOMPARE(names(m_db->data()).size(), 2);
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/TEMP$$$.DBF")));
        QCOMPARE(test::snapshot(data()).value(QStringLiteral("data.dbf")),
                 before.value(QStringLiteral("data.dbf")));
        // the check finds it too
        const Maintenance::Result v = maintenance().verify();
        QCOMPARE(v.failed, 1);
        QVERIFY(v.details.first().contains(QStringLiteral("does not match the checksum")));
        // a line that names no file is itself a fault, and does not end the check early
        const QString sums = backup() + QStringLiteral("/data.xxh128");
        // A line of 32 zeros and two spaces, with no file name, goes first; restore must still go
        // on to refuse the damaged data.dbf.
        test::writeAll(sums, QByteArray(32, '0') + "  \n" + test::readAll(sums));
        const Maintenance::Result again = maintenance().restore(true);
        QVERIFY(!again.done);
        QCOMPARE(names(m_db->data()).size(), 2);
    }

    // A backup made before the lists were XXH3's has sha256sum's list: it is checked by that
    // list, restores when it matches, and the next backup leaves no stale list behind.
    void olderBackupIsCheckedByItsSha256List() {
        if (!test::haveProgram(QStringLiteral("sha256sum")))
            QSKIP("sha256sum is not installed");
        addRecords({QStringLiteral("one"), QStringLiteral("two")});
        makeLists(1);
        QVERIFY(maintenance().backup().done);
        // With the XXH3 list removed and sha256sum's output for the five backup files written,
        // only the older list remains.
        QVERIFY(QFile::remove(backup() + QStringLiteral("/data.xxh128")));
        QProcess p;
        p.setWorkingDirectory(backup());
        p.start(QStringLiteral("sha256sum"),
                {QStringLiteral("data.dbf"), QStringLiteral("data.dbt"), QStringLiteral("data.mdx"),
                 QStringLiteral("list1.dbf"), QStringLiteral("list1.mdx")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        const QByteArray list = p.readAllStandardOutput();
        test::writeAll(backup() + QStringLiteral("/data.sha256"), list);

        // damaged: refused by the old list, and Verify says so
        const QByteArray mdx = test::readAll(backup() + QStringLiteral("/list1.mdx"));
        QByteArray bad = mdx;
        // Flips the lowest bit of list1.mdx's last byte.
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
        test::writeAll(backup() + QStringLiteral("/list1.mdx"), bad);
        addRecords({QStringLiteral("three")});
        Maintenance::Result r = maintenance().restore(true);
        QVERIFY(!r.done);
        // The old list names the damaged file, and the three current records stay.
        QCOMPARE(r.message, Maintenance::kBackupDamaged.arg(QStringLiteral("list1.mdx")));
        QCOMPARE(names(m_db->data()).size(), 3);
        QCOMPARE(maintenance().verify().failed, 1);

        // whole again: restored
        test::writeAll(backup() + QStringLiteral("/list1.mdx"), mdx);
        r = maintenance().restore(true);
        QVERIFY2(r.done, qPrintable(r.message + r.details.join(QLatin1Char('\n'))));
        QCOMPARE(names(m_db->data()), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

        // a new backup writes the new list and removes the old one
        QVERIFY(maintenance().backup().done);
        // The new backup wrote data.xxh128 and removed data.sha256, and verify finds both the list
        // and files in order.
        QVERIFY(QFileInfo::exists(backup() + QStringLiteral("/data.xxh128")));
        QVERIFY(!QFileInfo::exists(backup() + QStringLiteral("/data.sha256")));
        QCOMPARE(maintenance().verify().failed, 0);
    }

    // --- index functions, emptying, the check

    void deleteIndexesKeepsTheTwoTemplateTags() {
        {
            // Adding tags needs the table open exclusively; afterwards it is reopened shared.
            m_db->data().close();
            m_db->data().setExclusive(true);
            m_db->data().open();
            m_db->data().addTag(QStringLiteral("IDX2"), QStringLiteral("UPPER(PRODUCER)"), {});
            m_db->data().addTag(QStringLiteral("IDXF3"), QStringLiteral("UPPER(SERIAL)"), {});
            m_db->data().close();
            m_db->data().setExclusive(false);
            m_db->data().open();
        }
        // The two template tags plus the two added here.
        QCOMPARE(m_db->data().tags().size(), 4);
        const Maintenance::Result r = maintenance().deleteIndexes();
        // deleteIndexes reports indexes reset and data changed, and leaves only IDX0 and IDX1.
        QVERIFY(r.done && r.indexesReset && r.dataChanged);
        QStringList tags;
        for (const auto &t : m_db->data().tags())
            tags << t.name;
        QCOMPARE(tags, (QStringList{QStringLiteral("IDX0"), QStringLiteral("IDX1")}));
        QCOMPARE(descriptions(), QStringList{QStringLiteral("Indexes Deleted.")});
    }

    void reindexAndPackNeedTheTableToThemselves() {
        addRecords({QStringLiteral("one")});
        // A second process of this test binary opens data.dbf; each of its replies is checked to
        // be "ok".
        test::OtherCopy other(m_dir.path(), false);
        QCOMPARE(other.ask(QStringLiteral("table data.dbf")), QStringLiteral("ok"));
        // Each operation is called through a member-function pointer on its own fresh Maintenance.
        for (auto run : {&Maintenance::reindex, &Maintenance::pack, &Maintenance::deleteIndexes}) {
            Maintenance m = maintenance();
            const Maintenance::Result r = (m.*run)();
            QVERIFY(!r.done);
            QCOMPARE(r.message,
                     QStringLiteral("Function Failed!\rDatabase may be used by someone else - this "
                                    "function requires Exclusive Database Use."));
        }
        // The failed runs log nothing.
        QCOMPARE(m_log.count(), 0);
        QCOMPARE(m_db->data().rowCount(), 1); // and the program's table is open again
        QCOMPARE(other.ask(QStringLiteral("table-close")), QStringLiteral("ok"));
        // Once the other process has closed the table, reindex and pack succeed, each logs, and
        // reindex stamps LastReindex.
        QVERIFY(maintenance().reindex().done);
        QVERIFY(maintenance().pack().done);
        QCOMPARE(descriptions(),
                 (QStringList{QStringLiteral("Database Reindexed."), QStringLiteral("Database Packed.")}));
        QVERIFY(m_stamps.stamp(ReminderStamps::LastReindex) > 0);
    }

    void deleteAllCountsAndKeepsTheCounter() {
        addRecords({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        const int64_t counter = counterOf(*m_db);
        const Maintenance::Result r = maintenance().deleteAll();
        QVERIFY(r.done);
        QCOMPARE(r.message, QStringLiteral("All Records Deleted."));
        QCOMPARE(descriptions(), QStringList{QStringLiteral("All Records Deleted - 3 records.")});
        QCOMPARE(m_db->data().rowCount(), 0);
        // deleteAll leaves the counter where it was, so numbers already given out are not used
        // again.
        QCOMPARE(counterOf(*m_db), counter);
    }

    void deleteShownStopsAtARowHeldElsewhere() {
        addRecords({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        test::OtherCopy other(m_dir.path());
        // the other copy holds the third record in edit mode
        DbfTable &t = m_db->data();
        // In IDX0 order two next() calls land on the third record, c, as the next comparison
        // confirms.
        t.setCurrentTag(QStringLiteral("IDX0"));
        t.first();
        t.next();
        t.next();
        QCOMPARE(t.asString(kFirstFieldColumn), QStringLiteral("c"));
        // The other process is told to hold that record, named by its record number.
        QCOMPARE(other.ask(QStringLiteral("hold %1").arg(t.asInteger(kRecordNumberColumn))),
                 QStringLiteral("ok"));
        // deleteShown removes a and b and stops at the held c, so d is not reached: two deleted, c
        // and d left.
        const Maintenance::Result r = maintenance().deleteShown();
        QCOMPARE(r.records, 2);
        QCOMPARE(descriptions(), QStringList{QStringLiteral("Selected Records Deleted - 2 records.")});
        QCOMPARE(names(m_db->data()), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
        QCOMPARE(other.ask(QStringLiteral("release")), QStringLiteral("ok"));
    }

    // Delete Selected under the reversed filter: the records marked "0", and only those.
    void deleteShownUnderTheReversedFilter() {
        addRecords({QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry"),
                    QStringLiteral("avocado"), QStringLiteral("blueberry")});
        DbfTable &t = m_db->data();
        t.setCurrentTag(QString());
        // Marks every record in natural order: "0" for the three outside the filter, "2" for the
        // rest.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            const QString name = t.asString(kFirstFieldColumn);
            // apple, cherry and blueberry are outside the filter
            const bool out = name == QLatin1String("apple") || name == QLatin1String("cherry") ||
                             name == QLatin1String("blueberry");
            t.setString(kFilterMarkColumn, out ? QStringLiteral("0") : QStringLiteral("2"));
            t.post();
        }
        // The shown set is built in this order: sort index, reversed filter state, then the filter
        // range, all before deleteShown.
        SortIndex index(*m_db);
        index.letterTabsOption = true;
        QVERIFY(index.applySortIndex());
        QVERIFY(index.setFilterState(FilterState::Reversed));
        index.applyFilterRange();
        // The reversed filter shows the records marked "0", so apple, cherry and blueberry are
        // deleted.
        const Maintenance::Result r = maintenance().deleteShown();
        QCOMPARE(r.records, 3);
        QCOMPARE(descriptions(), QStringList{QStringLiteral("Selected Records Deleted - 3 records.")});
        DbfTable check;
        test::openTable(check, data(), QStringLiteral("data.dbf"));
        // Sorted first, since the test does not fix the file order of what is left.
        QStringList left = names(check);
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("avocado"), QStringLiteral("banana")}));
    }

    void verifyChangesNothing() {
        addRecords({QStringLiteral("a")}, true);
        QVERIFY(maintenance().backup().done);
        m_db->closeDatabase();
        // Taken with the database closed, and compared after verify has run.
        const auto before = test::snapshot(data());
        QVERIFY(m_db->openDatabase());
        const Maintenance::Result clean = maintenance().verify();
        QCOMPARE(clean.failed, 0);
        QCOMPARE(clean.message, QStringLiteral("No problems found."));
        m_db->closeDatabase();
        const QString dbt = data() + QStringLiteral("/data.dbt");
        // Cutting data.dbt to its first 600 bytes damages the record's memo.
        test::writeAll(dbt, test::readAll(dbt).left(600));
        const auto damaged = test::snapshot(data());
        QVERIFY(m_db->openDatabase());
        const Maintenance::Result found = maintenance().verify();
        QVERIFY(found.failed > 0);
        m_db->closeDatabase();
        // verify left both the damaged memo and the data file exactly as they were.
        QCOMPARE(test::snapshot(data()).value(QStringLiteral("data.dbt")),
                 damaged.value(QStringLiteral("data.dbt")));
        QCOMPARE(test::snapshot(data()).value(QStringLiteral("data.dbf")),
                 before.value(QStringLiteral("data.dbf")));
        QVERIFY(m_db->openDatabase());
    }

    // --- the staged replacement on its own

    void stagedFilesFinishACommittedSetAndDropAnUnfinishedOne() {
        // A folder of its own, apart from the database.
        const QString folder = m_dir.path() + QStringLiteral("/staged");
        QDir().mkpath(folder);
        test::writeAll(folder + QStringLiteral("/a.txt"), "old a");
        test::writeAll(folder + QStringLiteral("/b.txt"), "old b");
        // committed, then "died" before the moves: the journal is there, the files are not moved
        QDir().mkpath(folder + QStringLiteral("/x.new"));
        test::writeAll(folder + QStringLiteral("/x.new/a.txt"), "new a");
        test::writeAll(folder + QStringLiteral("/x.new/b.txt"), "new b");
        // Journal lines are file, tab, the name to keep the old file under; b.txt's second name is
        // empty.
        test::writeAll(folder + QStringLiteral("/x.new/commit.lst"), "a.txt\tkept.txt\nb.txt\t\n../evil\t\n");
        // one move done already
        QVERIFY(QFile::rename(folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/kept.txt")));
        // and an unfinished set of another name
        QDir().mkpath(folder + QStringLiteral("/y.new"));
        // y.new has no commit.lst, so it counts as unfinished.
        test::writeAll(folder + QStringLiteral("/y.new/b.txt"), "half");
        // settle returns the names of the sets it finished, here only x; y.new is removed without
        // its file being applied.
        QCOMPARE(StagedFiles::settle(folder), QStringList{QStringLiteral("x")});
        QCOMPARE(test::readAll(folder + QStringLiteral("/a.txt")), QByteArray("new a"));
        QCOMPARE(test::readAll(folder + QStringLiteral("/kept.txt")), QByteArray("old a"));
        QCOMPARE(test::readAll(folder + QStringLiteral("/b.txt")), QByteArray("new b"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/x.new")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/y.new")));
        // a set being made (its lock held) is left alone
        {
            // A live StagedFiles holds the lock on z.new, so settle neither finishes nor removes
            // that set.
            StagedFiles live(folder, QStringLiteral("z"));
            test::writeAll(live.scratchPath(QStringLiteral("c.txt")), "c");
            QCOMPARE(StagedFiles::settle(folder), QStringList());
            QVERIFY(QFileInfo::exists(live.scratchPath(QStringLiteral("c.txt"))));
        }
        // At the end of the scope the uncommitted z set is gone.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/z.new")));
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The same binary serves as OtherCopy's second process: started as that, it runs the helper
    // instead of the tests.
    if (test::OtherCopy::isOtherCopy())
        return test::OtherCopy::run();
    TestMaintenance tc;
    // Records the source path for Qt Test, which QTEST_MAIN would otherwise do, since main is
    // written out here.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_maintenance.moc"
