// Backup, restore, repair and pack killed at many points: a second process runs the work and
// ends with SIGKILL when a given number of bytes (renames and removals one each) has been
// written. After each death the program's next start finds a data table and a backup that both
// open, pass the engine's check and hold every record they held before (or, where the work got
// far enough, what it was to make of them), never a mixture.

#include "app/folders.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/maintenance.h"
#include "store/maintenancelog.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/freshinstall.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;

namespace {

constexpr int kNotesColumn = 23;
const char *const kChildVariable = "GB_MAINTENANCE_CHILD";

// What a table holds, the deleted rows left out: each row's name and notes, in file order.
using Rows = QStringList;

Rows rowsOf(DbfTable &t) {
    Rows out;
    t.setCurrentTag(QString());
    for (t.first(); !t.eof(); t.next())
        out << t.asString(kFirstFieldColumn) + QLatin1Char('|') + t.asString(kNotesColumn);
    return out;
}

Rows rowsOfFile(const QString &folder, const QString &file, QStringList *problems) {
    DbfTable t;
    t.setFolder(folder);
    t.setFileName(file);
    t.setReadOnly(true);
    t.open();
    *problems = t.check();
    return rowsOf(t);
}

void copyTree(const QString &from, const QString &to) {
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// Bytes written when the replacement of files was committed (the staged files say so in the
// log), so that the points around it can be tried one by one.
constexpr qint64 kLots = qint64(1) << 40;
qint64 g_budget = 0;
qint64 g_usedAtCommit = -1;

void noteCommit(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (g_usedAtCommit < 0 && QLatin1String(context.category) == QLatin1String("gearbook.store.staged") &&
        message.startsWith(QLatin1String("committing")))
        g_usedAtCommit = g_budget - dbase::DbFile::writeBudgetForTesting();
}

// The child: runs one piece of work on the installation and dies when the budget is spent.
int runChild() {
    const QStringList args = qEnvironmentVariable(kChildVariable).split(QLatin1Char('|'));
    const QString op = args.value(0);
    const qint64 budget = args.value(1).toLongLong();
    app::Folders folders = test::installedFolders(args.value(2));
    Database::setRetryPauseForTesting(0);
    Database db(folders);
    if (!db.openDatabase())
        return 10;
    MaintenanceLog log(folders.publicDataFolder() + QStringLiteral("/log.dat"));
    Maintenance m(db, log, nullptr, QStringLiteral("Office"));
    g_budget = budget < 0 ? kLots : budget;
    QLoggingCategory::setFilterRules(QStringLiteral("gearbook.store.staged.debug=true"));
    qInstallMessageHandler(noteCommit);
    dbase::DbFile::setWriteBudgetForTesting(g_budget);
    dbase::DbFile::setKillAtBudgetEndForTesting(true);
    Maintenance::Result r;
    if (op == QLatin1String("backup"))
        r = m.backup();
    else if (op == QLatin1String("restore"))
        r = m.restore(true);
    else if (op == QLatin1String("repair"))
        r = m.repair();
    else if (op == QLatin1String("pack"))
        r = m.pack();
    const qint64 used = (budget < 0 ? kLots : budget) - dbase::DbFile::writeBudgetForTesting();
    dbase::DbFile::setWriteBudgetForTesting(-1);
    QTextStream(stdout) << "used " << used << " commit " << g_usedAtCommit << Qt::endl;
    return r.done ? 0 : 11;
}

} // namespace

class TestMaintenanceKill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString pristine() const { return m_dir.path() + QStringLiteral("/pristine"); }
    QString root() const { return m_dir.path() + QStringLiteral("/run"); }
    QString data() const { return root() + QStringLiteral("/prog/DATA"); }

    Rows m_data, m_backup, m_packed;
    int m_killPoints = 0;

    // Runs the work in a child with this budget; returns what the child printed, or "killed".
    QByteArray runWork(const QString &op, qint64 budget) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), QStringLiteral("%1|%2|%3").arg(op).arg(budget).arg(root()));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.warning=false"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return "hung";
        }
        if (p.exitStatus() == QProcess::CrashExit)
            return "killed";
        return p.readAllStandardOutput().trimmed() + " exit " + QByteArray::number(p.exitCode());
    }

    // After a death: the next start settles the folders and opens; both tables are whole and
    // hold one of the allowed contents.
    void verifyAfter(const QString &op, qint64 budget, const QList<Rows> &dataMay,
                     const QList<Rows> &backupMay) {
        const QString where = QStringLiteral("%1 killed after %2 bytes").arg(op).arg(budget);
        app::Folders folders = test::installedFolders(root());
        {
            Database db(folders);
            QVERIFY2(db.openDatabase(), qPrintable(where));
        }
        QStringList problems;
        const Rows d = rowsOfFile(data(), QStringLiteral("data.dbf"), &problems);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(where + QStringLiteral(": data: ") + problems.join(QLatin1Char(';'))));
        QVERIFY2(
            dataMay.contains(d),
            qPrintable(
                where +
                QStringLiteral(": the data table holds %1 rows, first %2").arg(d.size()).arg(d.value(0))));
        const Rows b = rowsOfFile(data() + QStringLiteral("/BACKUP"), QStringLiteral("data.dbf"), &problems);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(where + QStringLiteral(": backup: ") + problems.join(QLatin1Char(';'))));
        QVERIFY2(backupMay.contains(b),
                 qPrintable(where + QStringLiteral(": the backup holds %1 rows").arg(b.size())));
        const QStringList leftovers =
            QDir(data()).entryList({QStringLiteral("*.new")}, QDir::Dirs) +
            QDir(data() + QStringLiteral("/BACKUP")).entryList({QStringLiteral("*.new")}, QDir::Dirs);
        QVERIFY2(leftovers.isEmpty(),
                 qPrintable(where + QStringLiteral(": left ") + leftovers.join(QLatin1Char(' '))));
    }

    void killAtManyPoints(const QString &op, const QList<Rows> &dataMay, const QList<Rows> &backupMay) {
        copyTree(pristine(), root());
        const QByteArray whole = runWork(op, -1);
        QVERIFY2(whole.startsWith("used ") && whole.endsWith("exit 0"), whole.constData());
        const QList<QByteArray> words = whole.split(' ');
        const qint64 used = words.value(1).toLongLong();
        const qint64 commit = words.value(3).toLongLong();
        QVERIFY(used > 0);
        verifyAfter(op, used, dataMay, backupMay);
        // every one of the first bytes (the small writes: headers, journals, renames), then
        // points spread over the rest
        QList<qint64> points;
        for (qint64 k = 0; k < 24; ++k)
            points << k;
        constexpr int kSpread = 40;
        for (int i = 1; i < kSpread; ++i)
            points << used * i / kSpread;
        for (qint64 k = used - 12; k < used; ++k)
            points << k;
        // around the commit of the replacement, byte by byte: the journal, the renames
        if (commit >= 0)
            for (qint64 k = commit - 2; k < std::min(used, commit + 160); ++k)
                points << k;
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        for (const qint64 k : std::as_const(points)) {
            if (k < 0 || k >= used)
                continue;
            copyTree(pristine(), root());
            const QByteArray outcome = runWork(op, k);
            QVERIFY2(
                outcome == "killed",
                qPrintable(
                    QStringLiteral("%1 with %2 bytes: %3").arg(op).arg(k).arg(QString::fromUtf8(outcome))));
            ++m_killPoints;
            verifyAfter(op, k, dataMay, backupMay);
            if (QTest::currentTestFailed())
                return;
        }
    }

private Q_SLOTS:
    void initTestCase() {
        Database::setRetryPauseForTesting(0);
        // An installation whose data table holds 40 records with notes (4 of them deleted) and
        // whose backup holds the first 25 of them.
        app::Folders folders = test::freshInstall(pristine());
        {
            Database db(folders);
            QVERIFY(db.openDatabase());
            DbfTable &t = db.data();
            for (int i = 0; i < 40; ++i) {
                t.append();
                t.setString(kFirstFieldColumn, QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0')));
                t.setString(kNotesColumn, QStringLiteral("notes of item %1; ").arg(i).repeated(30 + i));
                t.post();
                if (i == 24) {
                    MaintenanceLog log(folders.publicDataFolder() + QStringLiteral("/log.dat"));
                    QVERIFY(Maintenance(db, log, nullptr, QStringLiteral("Office")).backup().done);
                }
            }
            t.setCurrentTag(QString());
            int n = 0;
            for (t.first(); !t.eof(); t.next(), ++n)
                if (n % 10 == 3) {
                    t.edit();
                    t.deleteRecord();
                }
            m_data = rowsOf(t);
        }
        QStringList problems;
        m_backup = rowsOfFile(folders.publicDataFolder() + QStringLiteral("/BACKUP"),
                              QStringLiteral("data.dbf"), &problems);
        QCOMPARE(m_backup.size(), 25);
        QCOMPARE(m_data.size(), 36);
    }

    void backupKilled() { killAtManyPoints(QStringLiteral("backup"), {m_data}, {m_backup, m_data}); }
    void restoreKilled() { killAtManyPoints(QStringLiteral("restore"), {m_data, m_backup}, {m_backup}); }
    void repairKilled() { killAtManyPoints(QStringLiteral("repair"), {m_data}, {m_backup}); }
    void packKilled() { killAtManyPoints(QStringLiteral("pack"), {m_data}, {m_backup}); }

    void cleanupTestCase() { qInfo("kill points tried: %d", m_killPoints); }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild();
    TestMaintenanceKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_maintenancekill.moc"
