// bench_maintenance: times Backup and Restore of a whole database against copying its three
// files with cp(1), in one run.
//
//     bench_maintenance RECORDS.csv WORKDIR [RUNS]
//
// RECORDS.csv is what bench/records.py writes; WORKDIR receives an installation (prog/ with the
// template tables, prog/DATA with data.dbf, data.dbt and data.mdx; overwritten). Each step is
// run RUNS times (default 3) and the best time printed.
//
// Output, one item per line, "name value":
//   rows N            rows read from the CSV
//   bytes B           data.dbf + data.dbt + data.mdx
//   backup MS         Maintenance::backup(): a consistent copy of the three files into BACKUP
//                     (written and flushed to disk), the checksum list (XXH3-128), the swap
//   restore MS        Maintenance::restore(): the checksums checked, the copy back, the swap
//                     (the replaced table kept as TEMP$$$.DBF), the database opened again
//   cp MS             cp data.dbf data.dbt data.mdx into another folder (wall time of the process)
//   cp_sync MS        the same followed by sync -f on the copies' folder, as the backup flushes
//   info_copytable MS the engine's consistent copy of the three files alone (flushed to disk)
//   info_hash MS      the checksums of the three files alone, one after the other
//   backup_ratio R    backup / cp (goal: at most 2.0)
//   restore_ratio R   restore / cp (goal: at most 2.0)
//   peak_kib K        peak resident memory of the whole run (VmHWM)

#include "app/folders.h"
#include "benchtable.h"
#include "store/database.h"
#include "store/maintenance.h"
#include "store/maintenancelog.h"
#include "store/tableschema.h"
#include "store/xxh128.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace gb;

namespace {

double timeProcess(const QString &program, const QStringList &args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        bench::die(QStringLiteral("%1 failed").arg(program));
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    bench::g_benchName = "bench_maintenance";
    if (argc < 3)
        bench::die(QStringLiteral("usage: bench_maintenance RECORDS.csv WORKDIR [RUNS]"));
    const QString csv = QString::fromLocal8Bit(argv[1]);
    const QString work = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QDir(work).removeRecursively();
    app::Folders folders;
    folders.programFolder = work + QStringLiteral("/prog");
    folders.dataRootFolder = folders.programFolder;
    folders.databaseFolder = folders.publicDataFolder();
    folders.dataFolder = folders.databaseFolder;
    QDir().mkpath(folders.databaseFolder);
    store::ensureTemplateTables(folders.programFolder);
    const int64_t rows = bench::buildTable(csv, folders.databaseFolder);
    {
        // The two tags every data table has (record number and name order).
        dbase::DbfTable t;
        bench::configure(t, folders.databaseFolder);
        t.setExclusive(true);
        t.open();
        t.addTag(QStringLiteral("IDX0"), store::kDataTag0Expression, {});
        t.addTag(QStringLiteral("IDX1"), store::kDataTag1Expression, {});
    }
    qint64 bytes = 0;
    const QStringList files{QStringLiteral("data.dbf"), QStringLiteral("data.dbt"),
                            QStringLiteral("data.mdx")};
    for (const QString &f : files)
        bytes += QFileInfo(QDir(folders.databaseFolder).filePath(f)).size();

    store::Database db(folders);
    if (!db.openDatabase())
        bench::die(QStringLiteral("the database does not open"));
    store::MaintenanceLog log(QDir(folders.dataFolder).filePath(QStringLiteral("log.dat")));
    store::Maintenance m(db, log, nullptr, QStringLiteral("bench"));

    double copyMs = 1e18, hashMs = 1e18;
    for (int i = 0; i < runs; ++i) {
        const QString to = work + QStringLiteral("/copytable");
        QDir(to).removeRecursively();
        QDir().mkpath(to);
        QElapsedTimer t;
        t.start();
        dbase::engine::copyTable(QDir(folders.databaseFolder).filePath(QStringLiteral("data.dbf")),
                                 QDir(to).filePath(QStringLiteral("data.dbf")));
        copyMs = std::min(copyMs, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        for (const QString &f : files) {
            QFile in(QDir(to).filePath(f));
            if (!in.open(QIODevice::ReadOnly))
                bench::die(QStringLiteral("cannot read the copy"));
            store::Xxh128 h;
            while (!in.atEnd())
                h.addData(in.read(1 << 20));
            (void)h.hexResult();
        }
        hashMs = std::min(hashMs, double(t.nsecsElapsed()) / 1e6);
    }
    double backupMs = 1e18, restoreMs = 1e18, cpMs = 1e18, cpSyncMs = 1e18;
    const QString cpTarget = work + QStringLiteral("/cp");
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const store::Maintenance::Result b = m.backup();
        backupMs = std::min(backupMs, double(t.nsecsElapsed()) / 1e6);
        if (!b.done)
            bench::die(QStringLiteral("backup: %1 %2").arg(b.message, b.details.join(QLatin1Char(' '))));
        t.restart();
        const store::Maintenance::Result r = m.restore(true);
        restoreMs = std::min(restoreMs, double(t.nsecsElapsed()) / 1e6);
        if (!r.done || r.records != rows)
            bench::die(QStringLiteral("restore: %1 %2").arg(r.message, r.details.join(QLatin1Char(' '))));

        QDir(cpTarget).removeRecursively();
        QDir().mkpath(cpTarget);
        QStringList args;
        for (const QString &f : files)
            args << QDir(folders.databaseFolder).filePath(f);
        args << cpTarget;
        cpMs = std::min(cpMs, timeProcess(QStringLiteral("cp"), args));
        QDir(cpTarget).removeRecursively();
        QDir().mkpath(cpTarget);
        QStringList shArgs{QStringLiteral("-c"), QStringLiteral("cp \"$@\" && sync -f \"$0\"/*"), cpTarget};
        shArgs += args;
        cpSyncMs = std::min(cpSyncMs, timeProcess(QStringLiteral("sh"), shArgs));
    }
    db.closeDatabase();
    std::printf("rows %lld\n", static_cast<long long>(rows));
    std::printf("bytes %lld\n", static_cast<long long>(bytes));
    std::printf("backup %.1f\n", backupMs);
    std::printf("restore %.1f\n", restoreMs);
    std::printf("cp %.1f\n", cpMs);
    std::printf("cp_sync %.1f\n", cpSyncMs);
    std::printf("info_copytable %.1f\n", copyMs);
    std::printf("info_hash %.1f\n", hashMs);
    std::printf("backup_ratio %.2f\n", backupMs / cpMs);
    std::printf("restore_ratio %.2f\n", restoreMs / cpMs);
    std::printf("peak_kib %ld\n", bench::peakKib());
    return 0;
}
