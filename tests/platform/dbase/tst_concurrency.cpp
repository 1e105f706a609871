// Two processes on one table: the test starts itself again as the second process.

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "support/dbtestutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace gb::dbase;
using namespace gb::test;

namespace {

// The second process: GB_CHILD names what it does, GB_FOLDER and GB_FILE the table. It says
// "ready" once it holds what it was asked to hold and waits for commands on standard input.
// The memo a row of packForever() holds: its name over and over, of a length its number gives.
QByteArray memoOf(const QString &name, int n) {
    // The memo is the name repeated 40 + (n * 37) % 300 times, so its length changes from row to
    // row and wraps below 340 repeats: row 0 gets 40 repeats, and row 10 gets 40 + 370 % 300 =
    // 110, which for the seven-character name "p000010" is 770 bytes. No two rows have the same
    // name, so a memo read back for the wrong row never matches.
    return name.toLatin1().repeated(40 + (n * 37) % 300);
}

// Packs the table over and over, opened exclusively each time: deletes its first row, appends
// one with a memo and packs, so that every pack moves the memos of the rows that stay. Says
// "packed N" after each.
int packForever() {
    // One table object serves every round. It is opened at the start of each round and closed at
    // the end, and an open refused with DbLockError is retried instead of ending the child.
    DbfTable t;
    t.setFolder(qEnvironmentVariable("GB_FOLDER"));
    t.setFileName(qEnvironmentVariable("GB_FILE"));
    t.setExclusive(true);
    for (int i = 0;; ++i) {
        try {
            t.open();
        } catch (const DbLockError &) {
            usleep(1000); // a copy is being taken
            continue;
        }
        t.first();
        t.deleteRecord();
        // A row's name is "p" plus the round number padded to six digits, e.g. round 7 gives
        // "p000007". The copy check reads the digits after the first letter back as n to rebuild
        // the memo it expects.
        const QString name = QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0'));
        t.append();
        t.setString(ColName, name);
        t.setBytes(ColNotes, memoOf(name, i));
        t.post();
        t.pack(true);
        // Closing before printing means the parent only hears of a round once this process has let
        // go of the files.
        t.close();
        usleep(5000); // time for a copy
        std::printf("packed %d\n", i);
        std::fflush(stdout);
    }
}

// Runs in the relaunched process. GB_CHILD picks the endless packer, the endless appender, or a
// table held open (shared, exclusive, or with one row in edit) that answers commands until "quit"
// or the end of standard input.
int childMain() {
    const QString mode = qEnvironmentVariable("GB_CHILD");
    if (mode == QLatin1String("packforever")) {
        try {
            return packForever();
        } catch (const DbError &e) {
            std::printf("error %s\n", qPrintable(e.message()));
            std::fflush(stdout);
            return 1;
        }
    }
    DbfTable t;
    t.setFolder(qEnvironmentVariable("GB_FOLDER"));
    t.setFileName(qEnvironmentVariable("GB_FILE"));
    // Only mode "exclusive" opens exclusively; "lock", "shared" and "appendforever" open shared.
    // GB_TAG becomes the current tag and is empty unless the test passes one.
    t.setExclusive(mode == QLatin1String("exclusive"));
    t.setCurrentTag(qEnvironmentVariable("GB_TAG"));
    try {
        t.open();
        // In mode "lock" the child moves to row GB_RECNO and leaves it in edit while it waits. The
        // row stays locked until a "post" command.
        if (mode == QLatin1String("lock")) {
            t.gotoRecno(qEnvironmentVariable("GB_RECNO").toUInt());
            t.edit();
        }
        // The appender never prints "ready". It posts k000000, k000001, ... with the price equal
        // to the counter, and on every fifth row a memo of 700 + i % 300 bytes (710 for row 10).
        // Each post is reported, so the parent knows how far it got when it kills the process.
        if (mode == QLatin1String("appendforever")) {
            for (int i = 0;; ++i) {
                t.append();
                t.setString(ColName, QStringLiteral("k%1").arg(i, 6, 10, QLatin1Char('0')));
                t.setFloat(ColPrice, i);
                if (i % 5 == 0)
                    t.setBytes(ColNotes, QByteArray(700 + i % 300, 'n'));
                t.post();
                std::printf("posted %d\n", i);
                std::fflush(stdout);
            }
        }
        // "ready" is printed only after open and, in lock mode, edit have succeeded. If either
        // throws, the catch prints "error" instead, which exclusiveAgainstShared expects when the
        // table is already held.
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        // "post" writes the row in edit, "append X" adds a row named X, "rename X" edits row
        // GB_RECNO, and "quit" leaves. Every other line, unknown ones included, answers "done", so
        // the parent waits for that before sending the next command.
        while (std::getline(std::cin, line)) {
            if (line == "post") {
                t.setString(ColName, QStringLiteral("changed by child"));
                t.post();
            } else if (line.rfind("append ", 0) == 0) {
                t.append();
                t.setString(ColName, QString::fromStdString(line.substr(7)));
                t.post();
            } else if (line.rfind("rename ", 0) == 0) {
                t.gotoRecno(qEnvironmentVariable("GB_RECNO").toUInt());
                t.edit();
                t.setString(ColName, QString::fromStdString(line.substr(7)));
                t.post();
            } else if (line == "quit") {
                break;
            }
            std::printf("done\n");
            std::fflush(stdout);
        }
    } catch (const DbError &e) {
        std::printf("error %s\n", qPrintable(e.message()));
        std::fflush(stdout);
        // Exit code 1 together with the "error" line lets the parent tell a refused open from a
        // clean quit.
        return 1;
    }
    return 0;
}

} // namespace

// Each test builds a fresh table in one temporary folder, starts this same executable as a child
// in some mode, and drives it through its standard input and output.
class TestConcurrency : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    // The child gets its mode, row number and tag through the environment, and always works on
    // items.dbf in this test's folder. The caller owns the process and must make it quit, kill it
    // or wait for it.
    std::unique_ptr<QProcess> child(const QString &mode, const QString &tag = QString(), uint32_t recno = 0) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GB_CHILD"), mode);
        env.insert(QStringLiteral("GB_FOLDER"), folder());
        env.insert(QStringLiteral("GB_FILE"), QStringLiteral("items.dbf"));
        env.insert(QStringLiteral("GB_TAG"), tag);
        env.insert(QStringLiteral("GB_RECNO"), QString::number(recno));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        p->waitForStarted();
        return p;
    }
    // Waits at most 200 times 100 ms, about 20 seconds, for a whole line. If none comes it returns
    // whatever readLine gives, usually empty, so the caller's comparison fails instead of hanging.
    static QByteArray waitLine(QProcess &p) {
        for (int i = 0; i < 200 && !p.canReadLine(); ++i)
            p.waitForReadyRead(100);
        return p.readLine().trimmed();
    }
    // Sends "quit" and then closes standard input, so a child waiting in getline also sees end of
    // input and leaves its loop. The check fails if it has not exited within 10 seconds.
    static void finish(QProcess &p) {
        p.write("quit\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(10000));
    }
    // Walks from the top in the current order, so the list follows whichever tag is current, and
    // leaves the cursor at end of file.
    static QStringList names(DbfTable &t) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(ColName);
        return out;
    }
    // Deletes every file in the folder first, so no table, memo or index from an earlier test
    // remains. It then creates items.dbf with tag N on UPPER(NAME) and appends the names, so
    // record numbers 1, 2, ... follow the list order.
    void makeTable(const QStringList &rows) {
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + QLatin1Char('/') + f);
        engine::createTable(folder(), QStringLiteral("items.dbf"), sampleFields(), true);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        for (const QString &r : rows) {
            t.append();
            t.setString(ColName, r);
            t.post();
        }
    }

private Q_SLOTS:
    void recordLockedByAnotherProcess() {
        makeTable({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        auto p = child(QStringLiteral("lock"), QString(), 2);
        QCOMPARE(waitLine(*p), QByteArray("ready"));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        t.gotoRecno(2);
        // The held row is the expected case: tryEdit says so and changes nothing; edit throws.
        QVERIFY(!t.tryEdit());
        QCOMPARE(t.state(), DbfTable::State::Browse);
        QCOMPARE(t.recno(), 2u);
        QVERIFY_THROWS_EXCEPTION(DbLockError, t.edit());
        // Deleting needs the same row, so it throws as well, and the count of three shows nothing
        // was removed.
        QVERIFY_THROWS_EXCEPTION(DbError, t.deleteRecord());
        QCOMPARE(t.rowCount(), 3);
        t.gotoRecno(1);
        QVERIFY(t.tryEdit()); // other rows are free
        QCOMPARE(t.state(), DbfTable::State::Edit);
        t.setString(ColName, QStringLiteral("uno"));
        t.post();
        // Once the child posts, its lock is released and its new name shows here after the move to
        // row 2.
        p->write("post\n");
        QCOMPARE(waitLine(*p), QByteArray("done"));
        t.gotoRecno(2);
        QCOMPARE(t.asString(ColName), QStringLiteral("changed by child"));
        t.edit(); // the lock went with the post
        t.cancel();
        finish(*p);
    }

    // The child keeps row 1 in edit and is killed without posting. The final edit only works if
    // that lock ended with the process.
    void lockGoesWithTheProcess() {
        makeTable({QStringLiteral("one")});
        auto p = child(QStringLiteral("lock"), QString(), 1);
        QCOMPARE(waitLine(*p), QByteArray("ready"));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QVERIFY_THROWS_EXCEPTION(DbError, t.edit());
        p->kill();
        p->waitForFinished();
        t.edit();
        t.post();
    }

    // Three cases. An exclusive child refuses our open until it quits. A shared child refuses our
    // exclusive open but allows a shared one. Our exclusive open makes a shared child fail its
    // open, print "error" and exit.
    void exclusiveAgainstShared() {
        makeTable({QStringLiteral("one")});
        {
            auto p = child(QStringLiteral("exclusive"));
            QCOMPARE(waitLine(*p), QByteArray("ready"));
            DbfTable t;
            t.setFolder(folder());
            t.setFileName(QStringLiteral("items.dbf"));
            QVERIFY_THROWS_EXCEPTION(DbError, t.open());
            finish(*p);
            // The same object opens once the child has quit, so a refused open leaves it reusable.
            t.open();
        }
        {
            auto p = child(QStringLiteral("shared"));
            QCOMPARE(waitLine(*p), QByteArray("ready"));
            DbfTable t;
            t.setFolder(folder());
            t.setFileName(QStringLiteral("items.dbf"));
            t.setExclusive(true);
            QVERIFY_THROWS_EXCEPTION(DbError, t.open());
            t.setExclusive(false);
            t.open(); // shared beside shared
            finish(*p);
        }
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            auto p = child(QStringLiteral("shared"));
            // This child never prints "ready": its open throws, the catch prints "error" and it
            // exits with 1.
            QVERIFY(waitLine(*p).startsWith("error"));
            p->waitForFinished();
        }
    }

    // In tag N order the table starts as bravo, delta, foxtrot, with the cursor on bravo. The
    // child appends alpha, charlie and echo and renames record 1 (delta) to golf. The expected
    // order is then alpha, bravo, charlie, echo, foxtrot, golf.
    void seesRowsAnotherProcessPosts() {
        makeTable({QStringLiteral("delta"), QStringLiteral("bravo"), QStringLiteral("foxtrot")});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        t.first();
        QCOMPARE(t.asString(ColName), QStringLiteral("bravo"));
        auto p = child(QStringLiteral("shared"), QString(), 1);
        QCOMPARE(waitLine(*p), QByteArray("ready"));
        // Each command waits for its "done", so all four changes are written before this process
        // moves its cursor.
        for (const char *cmd : {"append alpha\n", "append charlie\n", "append echo\n", "rename golf\n"}) {
            p->write(cmd);
            QCOMPARE(waitLine(*p), QByteArray("done"));
        }
        // our cursor goes on from where it was, through the new rows
        t.next();
        // The next row is charlie, not delta: record 1 now holds golf, so the key after BRAVO is
        // the appended CHARLIE.
        QCOMPARE(t.asString(ColName), QStringLiteral("charlie"));
        t.next();
        QCOMPARE(t.asString(ColName), QStringLiteral("echo"));
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("bravo"), QStringLiteral("charlie"),
                              QStringLiteral("echo"), QStringLiteral("foxtrot"), QStringLiteral("golf")}));
        QCOMPARE(t.rowCount(), 6);
        finish(*p);
    }

    // A writer killed at any moment leaves a table whose every posted row is there, in order.
    void killedWriter() {
        // The writer is killed after at least 20, 170, 320 and 470 reported posts (20 + round *
        // 150), so the kill lands at different table and index sizes. Each round starts from an
        // empty table.
        for (int round = 0; round < 4; ++round) {
            makeTable({});
            auto p = child(QStringLiteral("appendforever"), QStringLiteral("N"));
            int lastPosted = -1;
            const int target = 20 + round * 150;
            while (lastPosted < target) {
                const QByteArray line = waitLine(*p);
                // Any line other than "posted N", such as an error, fails the test with that line
                // as the message.
                QVERIFY2(line.startsWith("posted "), line.constData());
                lastPosted = line.mid(7).toInt();
            }
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished();
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            const QStringList all = names(t);
            // Every reported row must be there. Rows posted after the last line read may be there
            // too. Names k000000 onward in tag order show that no row is missing or out of place.
            QVERIFY(all.size() >= lastPosted + 1);
            for (int i = 0; i < all.size(); ++i)
                QCOMPARE(all[i], QStringLiteral("k%1").arg(i, 6, 10, QLatin1Char('0')));
        }
    }

    // A copy taken while another process packs the table over and over pairs each table file
    // with its own memo file: every row of every copy has the memo it was written with. (A copy
    // that only kept writers out could take the table file before a pack and the memo file
    // after it.) The copy waits for no one: while the table is in exclusive use it is refused.
    void copyWhileAnotherProcessPacks() {
        // The table starts with 400 rows, s000000 to s000399, each with memoOf its own name and
        // number. The packer then replaces them one by one with p rows, so copies see a mix of
        // both.
        makeTable({});
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            for (int i = 0; i < 400; ++i) {
                const QString name = QStringLiteral("s%1").arg(i, 6, 10, QLatin1Char('0'));
                t.append();
                t.setString(ColName, name);
                t.setBytes(ColNotes, memoOf(name, i));
                t.post();
            }
        }
        auto p = child(QStringLiteral("packforever"));
        // The first "packed" line shows one pack has finished, so copying starts while the packer
        // keeps going.
        QVERIFY2(waitLine(*p).startsWith("packed "), "the packing process did not start");
        const QString copy = folder() + QStringLiteral("/copy.dbf");
        int copies = 0, refused = 0;
        QElapsedTimer clock;
        clock.start();
        // Stops after 60 good copies or one minute, whichever comes first. At least 20 copies must
        // have succeeded by then.
        while (copies < 60 && clock.elapsed() < 60000) {
            try {
                engine::copyTable(folder() + QStringLiteral("/items.dbf"), copy);
            } catch (const DbLockError &) {
                // A refusal while the packer holds the table is expected. It is counted and
                // retried after 2 ms.
                ++refused;
                usleep(2000);
                continue;
            }
            ++copies;
            DbfTable c;
            openTable(c, folder(), QStringLiteral("copy.dbf"));
            QStringList wrong;
            for (c.first(); !c.eof(); c.next()) {
                const QString name = c.asString(ColName);
                // The number after the one-letter prefix (s or p) is the n the row was written
                // with, so memoOf(name, n) rebuilds exactly the bytes expected.
                const int n = name.mid(1).toInt();
                QByteArray memo;
                try {
                    memo = c.asBytes(ColNotes);
                } catch (const DbError &e) {
                    wrong << QStringLiteral("%1: %2").arg(name, e.message());
                    continue;
                }
                if (memo != memoOf(name, n))
                    wrong << QStringLiteral("%1: the memo of another row").arg(name);
            }
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("copy %1: %2 rows wrong, first %3")
                                                     .arg(copies)
                                                     .arg(wrong.size())
                                                     .arg(wrong.value(0))));
            // The copy is closed before the next round copies over the same file name.
            c.close();
        }
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished();
        QVERIFY(copies >= 20);
        qInfo("%d copies, %d refused while the table was packed", copies, refused);
    }
};

int main(int argc, char *argv[]) {
    // With GB_CHILD set the executable acts as the child and runs no tests. child() sets that
    // variable when it relaunches this executable.
    if (qEnvironmentVariableIsSet("GB_CHILD")) {
        QCoreApplication app(argc, argv);
        return childMain();
    }
    QCoreApplication app(argc, argv);
    TestConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_concurrency.moc"
