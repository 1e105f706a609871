// bench_exchange: times the export of a whole data table to a spreadsheet file and the import of
// that file into an empty table, beside the sqlite3 command-line program doing the same with the
// same rows in the same run.
//
//     bench_exchange RECORDS.csv WORKDIR [SQLITE3]
//
// RECORDS.csv is what bench/records.py writes; WORKDIR receives the tables, the sqlite databases
// and the CSV files (overwritten). SQLITE3 is the sqlite3 program (default: found on the PATH).
//
// Output, one item per line, "name value":
//   rows N                 rows read from RECORDS.csv
//   build MS               not compared: the data table made from RECORDS.csv
//   export_csv MS          the 21 fields of every record into a CSV file (gb::exchange::CsvExporter)
//   sqlite_export MS       sqlite3 -csv -header of the same 21 columns of the same rows, into a file
//   ratio_export R         export_csv / sqlite_export (goal: at most 1.0)
//   import_csv MS          that CSV file into an empty data table with the program's tags
//                          (gb::exchange::CsvImporter: header matching, numbers, dates, memos)
//   sqlite_import MS       sqlite3 .import of the same file into an empty database
//   ratio_import R         import_csv / sqlite_import (goal: at most 1.5)
//   import_rows N          rows the import wrote
//   summary MS             the summary grouped by Producer with the sum of Price over every record
//                          (gb::store::Summary, groups by name)
//   sqlite_summary MS      SELECT upper(producer), count(*), sum(price) ... GROUP BY upper(producer)
//   ratio_summary R        summary / sqlite_summary (goal: at most 1.0)
//   summary_groups N       the groups of ours (sqlite's count is checked against it)
//   floor_read MS          for information: the engine alone reading the same 21 fields of every
//                          record (asString, memo text; 256 rows to a read run, as the export
//                          reads them), which any export must do; export_csv less
//                          this is the cost of the CSV itself
//   floor_append MS        for information: the engine alone appending the rows of the exported
//                          file, parsed into memory before timing, into an empty data table
//                          (in runs as the import saves them: 256 rows, twice as many each time);
//                          import_csv less this is the cost of reading and converting the file
//   peak_kib_export K      peak resident memory during our export (VmHWM reset before it)
//   peak_kib_import K      the same for our import
//   peak_kib_import_half K the same for an import of the first half of the file: the import's
//                          memory does not grow with the file
//
// Each step and sqlite's are run in turn three times and the least time of each is counted (the
// machine's other work only ever adds to a time). The sqlite figures are the wall time of the sqlite3 process
// less that of an sqlite3 process that does nothing (the least of five), so both sides count the work alone.
// The cpu_ lines give the processor time (user + system) of the same steps, ours from getrusage of this
// process and sqlite's of the child less the empty one's: steadier than the wall time on a busy machine.

#include "exchange/csvexporter.h"
#include "exchange/csvimporter.h"
#include "exchange/exchangefields.h"
#include "exchange/recordwriter.h"
#include "platform/dbase/csv.h"
#include "platform/dbase/table.h"
#include "store/recordschema.h"
#include "store/summary.h"
#include "store/tableschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace gb;
using dbase::DbfTable;

namespace {

constexpr int kCsvColumns = 21;
constexpr int kRounds = 3; // each step is timed this many times, the least time counted
constexpr int kCsvToColumn[kCsvColumns] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench_exchange: %s\n", qPrintable(what));
    std::exit(1);
}

void print(const char *name, double value, int decimals = 0) {
    std::printf("%s %.*f\n", name, decimals, value);
    std::fflush(stdout);
}

// A step of ours beside sqlite's: wall and processor milliseconds.
struct Timing {
    double ms = 0;
    double cpuMs = 0;
};

// "NAME ms", "sqlite_STEP ms", "ratio_STEP r" and the same with "cpu_" in front.
void printComparison(const char *name, const char *step, Timing ours, Timing sqlite) {
    const QByteArray s(step), n(name);
    print(n.constData(), ours.ms);
    print(("sqlite_" + s).constData(), sqlite.ms);
    print(("ratio_" + s).constData(), ours.ms / qMax(sqlite.ms, 1.0), 2);
    print(("cpu_" + n).constData(), ours.cpuMs);
    print(("cpu_sqlite_" + s).constData(), sqlite.cpuMs);
    print(("cpu_ratio_" + s).constData(), ours.cpuMs / qMax(sqlite.cpuMs, 1.0), 2);
}

// The peak resident memory since the last reset, and the reset (Linux: clear_refs 5).
long peakKib() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Processor time (user + system) in milliseconds, of this process or of its finished children.
double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// An empty data table as the program makes one: the template's columns and its two tags.
void makeDataTable(const QString &folder, const QString &file) {
    dbase::engine::createTable(folder, file, store::dataTemplateFields(), true);
    DbfTable t;
    t.setFolder(folder);
    t.setFileName(file);
    t.setExclusive(true);
    t.open();
    t.addTag(QStringLiteral("TAG0"), store::kDataTag0Expression, {});
    t.addTag(QStringLiteral("TAG1"), store::kDataTag1Expression, {});
}

void openShared(DbfTable &t, const QString &folder, const QString &file) {
    t.setFolder(folder);
    t.setFileName(file);
    t.setExclusive(false);
    t.open();
}

// New records get the next record number and the mark "0", as the program's handlers give them.
void numberNewRecords(DbfTable &t) {
    auto counter = std::make_shared<int64_t>(0);
    t.afterInsert = [counter](DbfTable &table) {
        table.setInteger(store::kRecordNumberColumn, ++*counter);
        table.setString(store::kFilterMarkColumn, QStringLiteral("0"));
    };
}

int64_t build(const QString &csvPath, const QString &folder) {
    makeDataTable(folder, QStringLiteral("data.dbf"));
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&f);
    dbase::CsvReader csv(in);
    QStringList row;
    if (!csv.readRow(row) || row.size() != kCsvColumns)
        die(QStringLiteral("%1 does not have the columns of records.py").arg(csvPath));
    DbfTable t;
    openShared(t, folder, QStringLiteral("data.dbf"));
    numberNewRecords(t);
    int64_t n = 0;
    while (csv.readRow(row)) {
        if (row.size() != kCsvColumns)
            continue;
        t.append();
        for (int c = 0; c < kCsvColumns; ++c)
            if (!row[c].isEmpty())
                t.setString(kCsvToColumn[c], row[c]);
        t.post();
        ++n;
    }
    t.saveChanges();
    return n;
}

struct Sqlite {
    QString program;
    double emptyMs = 0;
    double emptyCpuMs = 0; // processor time of the empty process

    // Wall time of one sqlite3 process in milliseconds; its standard output to outFile if given.
    double run(const QStringList &arguments, const QByteArray &script = {},
               const QString &outFile = {}) const {
        QProcess p;
        if (!outFile.isEmpty())
            p.setStandardOutputFile(outFile);
        QElapsedTimer timer;
        timer.start();
        p.start(program, arguments);
        if (!p.waitForStarted())
            die(QStringLiteral("cannot start %1").arg(program));
        p.write(script);
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            die(QStringLiteral("sqlite3 failed: %1").arg(QString::fromUtf8(p.readAllStandardError())));
        return double(timer.nsecsElapsed()) / 1e6;
    }
    void measureEmpty(const QString &db) {
        emptyMs = emptyCpuMs = 1e9;
        for (int i = 0; i < 5; ++i) {
            const double cpu = cpuMs(RUSAGE_CHILDREN);
            emptyMs = qMin(emptyMs, run({db, QStringLiteral("SELECT 1;")}));
            emptyCpuMs = qMin(emptyCpuMs, cpuMs(RUSAGE_CHILDREN) - cpu);
        }
    }
    double work(const QStringList &arguments, const QByteArray &script = {},
                const QString &outFile = {}) const {
        return qMax(0.0, run(arguments, script, outFile) - emptyMs);
    }
};

// The engine's part of an export: every field of every record read, nothing written.
double floorRead(const QString &folder, double *cpu) {
    DbfTable t;
    openShared(t, folder, QStringLiteral("data.dbf"));
    const double before = cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    qsizetype bytes = 0;
    std::optional<DbfTable::ReadRun> run;
    int inRun = 0;
    for (run.emplace(t), t.first(); !t.eof(); t.next()) {
        for (int c : kCsvToColumn)
            bytes += t.field(c).type == 'M' ? t.asBytes(c).size() : t.asString(c).size();
        if (++inRun == 256) {
            run.reset();
            run.emplace(t);
            inRun = 0;
        }
    }
    run.reset();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *cpu = cpuMs(RUSAGE_SELF) - before;
    if (bytes == 0)
        die(QStringLiteral("nothing read"));
    return ms;
}

// The engine's part of an import: the rows of a CSV file, parsed before timing, appended.
double floorAppend(const QString &folder, const QString &csvPath, double *cpu) {
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&f);
    dbase::CsvReader csv(in);
    QList<QStringList> rows;
    QStringList row;
    csv.readRow(row);
    while (csv.readRow(row))
        rows << row;
    const QString file = QStringLiteral("floor.dbf");
    makeDataTable(folder, file);
    DbfTable t;
    openShared(t, folder, file);
    numberNewRecords(t);
    const double before = cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    int inRun = 0, runRows = exchange::RecordWriter::kRunRows; // runs as the import makes them
    for (const QStringList &r : rows) {
        if (inRun++ == 0)
            t.beginBatch();
        t.append();
        for (int c = 0; c < kCsvColumns && c < r.size(); ++c)
            if (!r[c].isEmpty())
                t.setString(kCsvToColumn[c], r[c]);
        t.post();
        if (inRun == runRows) {
            t.endBatch();
            inRun = 0;
            runRows = std::min(runRows * 2, exchange::RecordWriter::kMostRunRows);
        }
    }
    t.endBatch();
    t.saveChanges();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *cpu = cpuMs(RUSAGE_SELF) - before;
    return ms;
}

double importInto(const QString &folder, const QString &csvPath, int64_t *written) {
    const QString file = QStringLiteral("imported.dbf");
    makeDataTable(folder, file);
    DbfTable t;
    openShared(t, folder, file);
    numberNewRecords(t);
    const store::RecordSchema schema;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const exchange::ExchangeResult r = exchange::CsvImporter(schema).run(t, csvPath);
    t.saveChanges();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (r.refused > 0)
        die(QStringLiteral("the import refused %1 rows: %2").arg(r.refused).arg(r.refusals.value(0)));
    *written = r.written;
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        die(QStringLiteral("usage: bench_exchange RECORDS.csv WORKDIR [SQLITE3]"));
    const QString csvPath = QFileInfo(args.at(1)).absoluteFilePath();
    const QString work = QFileInfo(args.at(2)).absoluteFilePath();
    Sqlite sqlite;
    sqlite.program = args.size() > 3 ? args.at(3) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.program.isEmpty())
        die(QStringLiteral("no sqlite3 on the PATH"));
    QDir().mkpath(work);
    for (const QString &name : QDir(work).entryList(QDir::Files))
        QFile::remove(QDir(work).filePath(name));
    const QDir dir(work);

    QElapsedTimer timer;
    timer.start();
    const int64_t rows = build(csvPath, work);
    print("rows", double(rows));
    print("build", double(timer.elapsed()));

    // The same rows in sqlite: records.csv's 21 columns, loaded before timing.
    const QString db = dir.filePath(QStringLiteral("records.sqlite"));
    const QString columns = QStringLiteral(
        "name,producer,category,symbol,serial,purchased,installed,warranty,price,phone,email,internet,"
        "shortnote,status,custom1,custom2,custom3,custom4,custom5,attachment,notes");
    const QByteArray create = "CREATE TABLE records(" + columns.toUtf8() + ");\n";
    sqlite.run({db}, create + ".import --csv --skip 1 " + csvPath.toUtf8() + " records\n");
    sqlite.measureEmpty(db);

    // Export: ours, in the order of the table, and sqlite's of the same columns; the two in
    // turn kRounds times, the least time of each counted.
    const store::RecordSchema schema;
    const QString ours = dir.filePath(QStringLiteral("export.csv"));
    double exportMs = 1e18, exportCpu = 1e18, sqliteExport = 1e18, sqliteExportCpu = 1e18;
    long exportPeak = 0;
    double cpu = 0;
    for (int round = 0; round < kRounds; ++round) {
        DbfTable t;
        openShared(t, work, QStringLiteral("data.dbf"));
        resetPeak();
        cpu = cpuMs(RUSAGE_SELF);
        timer.restart();
        const exchange::ExchangeResult out =
            exchange::CsvExporter(schema, {}).run(exchange::RecordView{&t, nullptr, 'A'}, ours);
        exportMs = std::min(exportMs, double(timer.nsecsElapsed()) / 1e6);
        exportCpu = std::min(exportCpu, cpuMs(RUSAGE_SELF) - cpu);
        exportPeak = std::max(exportPeak, peakKib());
        t.close();
        if (out.written != rows)
            die(QStringLiteral("the export wrote %1 of %2 rows").arg(out.written).arg(rows));
        cpu = cpuMs(RUSAGE_CHILDREN);
        sqliteExport =
            std::min(sqliteExport,
                     sqlite.work({QStringLiteral("-csv"), QStringLiteral("-header"), db,
                                  QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM records;")},
                                 {}, dir.filePath(QStringLiteral("sqlite-export.csv"))));
        sqliteExportCpu = std::min(sqliteExportCpu, cpuMs(RUSAGE_CHILDREN) - cpu - sqlite.emptyCpuMs);
    }
    printComparison("export_csv", "export", {exportMs, exportCpu}, {sqliteExport, sqliteExportCpu});

    // The summary by Producer with the sum of Price, over every record, groups by name.
    {
        DbfTable st;
        openShared(st, work, QStringLiteral("data.dbf"));
        const int producer = st.fieldIndex(QStringLiteral("PRODUCER"));
        const int price = st.fieldIndex(QStringLiteral("PRICE"));
        if (producer < 0 || price < 0)
            die(QStringLiteral("the data table has no PRODUCER or PRICE column"));
        store::Summary summary;
        const QString groupsFile = dir.filePath(QStringLiteral("sqlite-summary.csv"));
        double summaryMs = 1e18, summaryCpu = 1e18, sqliteSummary = 1e18, sqliteSummaryCpu = 1e18;
        for (int round = 0; round < kRounds; ++round) {
            summary = store::Summary();
            cpu = cpuMs(RUSAGE_SELF);
            timer.restart();
            summary.build(st, producer, price, store::FilterState::AllRecords, store::Summary::Order::ByName);
            summaryMs = std::min(summaryMs, double(timer.nsecsElapsed()) / 1e6);
            summaryCpu = std::min(summaryCpu, cpuMs(RUSAGE_SELF) - cpu);
            cpu = cpuMs(RUSAGE_CHILDREN);
            sqliteSummary = std::min(
                sqliteSummary,
                sqlite.work({QStringLiteral("-csv"), db,
                             QStringLiteral("SELECT upper(producer), count(*), sum(price) FROM records GROUP "
                                            "BY upper(producer) ORDER BY 1;")},
                            {}, groupsFile));
            sqliteSummaryCpu = std::min(sqliteSummaryCpu, cpuMs(RUSAGE_CHILDREN) - cpu - sqlite.emptyCpuMs);
        }
        QFile groups(groupsFile);
        const qsizetype sqliteGroups =
            groups.open(QIODevice::ReadOnly) ? groups.readAll().count('\n') : qsizetype(-1);
        if (summary.totalCount() != rows || sqliteGroups != summary.groups().size())
            die(QStringLiteral("the summary counted %1 records in %2 groups, sqlite %3 groups")
                    .arg(summary.totalCount())
                    .arg(summary.groups().size())
                    .arg(sqliteGroups));
        printComparison("summary", "summary", {summaryMs, summaryCpu}, {sqliteSummary, sqliteSummaryCpu});
        print("summary_groups", double(summary.groups().size()));
    }

    // Import of our export: ours into an empty data table, sqlite's into an empty database; the
    // two in turn kRounds times, the least time of each counted (the machine's other work
    // only ever adds).
    int64_t written = 0;
    double importMs = 1e18, importCpu = 1e18, sqliteImport = 1e18, sqliteImportCpu = 1e18;
    long importPeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(dir.filePath(QStringLiteral("imported.dbf")));
        cpu = cpuMs(RUSAGE_SELF);
        importMs = std::min(importMs, importInto(work, ours, &written));
        importCpu = std::min(importCpu, cpuMs(RUSAGE_SELF) - cpu);
        importPeak = std::max(importPeak, peakKib());
        const QString emptyDb = dir.filePath(QStringLiteral("import.sqlite"));
        QFile::remove(emptyDb);
        sqlite.run({emptyDb, QStringLiteral("SELECT 1;")});
        cpu = cpuMs(RUSAGE_CHILDREN);
        sqliteImport =
            std::min(sqliteImport, sqlite.work({emptyDb}, ".import --csv " + ours.toUtf8() + " records\n"));
        sqliteImportCpu = std::min(sqliteImportCpu, cpuMs(RUSAGE_CHILDREN) - cpu - sqlite.emptyCpuMs);
    }
    printComparison("import_csv", "import", {importMs, importCpu}, {sqliteImport, sqliteImportCpu});
    print("import_rows", double(written));

    // The first half of the file, for the memory.
    const QString half = dir.filePath(QStringLiteral("half.csv"));
    {
        QFile in(ours), outHalf(half);
        if (!in.open(QIODevice::ReadOnly) || !outHalf.open(QIODevice::WriteOnly))
            die(QStringLiteral("cannot write %1").arg(half));
        const QByteArray all = in.readAll();
        outHalf.write(all.left(all.indexOf("\r\n", all.size() / 2) + 2));
    }
    int64_t halfWritten = 0;
    QFile::remove(dir.filePath(QStringLiteral("imported.dbf")));
    importInto(work, half, &halfWritten);
    const long halfPeak = peakKib();
    double readCpu = 0, appendCpu = 0;
    print("floor_read", floorRead(work, &readCpu));
    print("cpu_floor_read", readCpu);
    print("floor_append", floorAppend(work, ours, &appendCpu));
    print("cpu_floor_append", appendCpu);
    print("peak_kib_export", double(exportPeak));
    print("peak_kib_import", double(importPeak));
    print("peak_kib_import_half", double(halfPeak));
    return 0;
}
