// bench_html: times a two-level HTML report site of a whole data table against the sqlite3
// command-line program writing the same fields of the same rows as an HTML table.
//
//     bench_html RECORDS.csv WORKDIR [SQLITE3]
//
// RECORDS.csv is what bench/records.py writes. Its rows are put in the order of their names'
// first letters (in upper case), with that letter in Custom 1, and the result goes into WORKDIR
// as grouped.csv, the data table data.dbf and the sqlite database records.sqlite (all
// overwritten). The site: grouped by Custom 1 (the first letter of the name), so a main page with
// the index of the letters and a page per letter; on every page a table of Name, Producer,
// Category, Price and Purchase Date, with the column headers and the total of Price. sqlite:
// sqlite3 -html of the same five columns of the same rows (loaded before timing) into a file.
//
// Output, one item per line, "name value":
//   rows N               rows read from the CSV
//   build MS             not compared: grouping the rows and appending them
//   site MS              the site (gb::html::generateSite)
//   site_pages P         its pages
//   site_bytes B         the bytes of its pages
//   sqlite_html MS       sqlite3 -html of the same rows and columns, less an empty sqlite3 run
//   sqlite_bytes B       the bytes of its output
//   ratio R              site / sqlite_html (goal: at most 2.0)
//   cpu_site MS, cpu_sqlite_html MS, cpu_ratio R   the same in processor time (user + system)
//   floor_read MS, cpu_floor_read MS   for information: the engine alone reading the six fields
//   peak_kib_half K      peak resident memory when the site had written half the records
//   peak_kib_full K      peak resident memory at the end of the site (VmHWM, reset before it)

#include "benchtable.h"
#include "html/htmldata.h"
#include "html/recordsource.h"
#include "html/sitegenerator.h"
#include "platform/dbase/csv.h"
#include "platform/dbase/table.h"
#include "store/recordschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <sys/resource.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace gb;
using bench::configure;
using bench::die;
using bench::peakKib;

namespace {

constexpr int kCustom1 = 14; // the CSV column of Custom 1

void print(const char *name, double value, int decimals = 1) {
    std::printf("%s %.*f\n", name, decimals, value);
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// The rows in the order of their names' first letters, the letter in Custom 1.
void groupRows(const QString &from, const QString &to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(from));
    QTextStream inText(&in);
    dbase::CsvReader csv(inText);
    QStringList header;
    if (!csv.readRow(header))
        die(QStringLiteral("%1 is empty").arg(from));
    QList<QStringList> rows;
    QStringList row;
    while (csv.readRow(row)) {
        if (row.size() != header.size())
            continue;
        row[kCustom1] = row[0].left(1).toUpper();
        rows << row;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QStringList &a, const QStringList &b) { return a[kCustom1] < b[kCustom1]; });
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die(QStringLiteral("cannot write %1").arg(to));
    QTextStream outText(&out);
    auto write = [&](const QStringList &r) {
        for (int i = 0; i < r.size(); ++i)
            outText << (i ? "," : "") << dbase::csvField(r[i]);
        outText << "\r\n";
    };
    write(header);
    for (const QStringList &r : rows)
        write(r);
}

struct Sqlite {
    QString program;
    double emptyMs = 0;
    double emptyCpuMs = 0;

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
};

html::HtmlData definition() {
    html::HtmlData d;
    for (const char *label : {"Name:", "Producer:", "Category:", "Price:", "Purchase Date:"}) {
        html::DataField f(QString::fromLatin1(label));
        f.total = f.fieldName == QLatin1String("Price:");
        d.fields.append(f);
    }
    d.reportType = html::HtmlData::TwoLevels;
    d.groupBy1 = 15; // Custom 1 among the text, number and date fields
    d.mainPage.pageTitle = QStringLiteral("Inventory");
    d.mainPage.header.title = QStringLiteral("Inventory by letter");
    d.mainPage.iColumns = 6;
    d.l2Page.pageTitle = QStringLiteral("Inventory");
    return d;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    bench::g_benchName = "bench_html";
    const QStringList args = app.arguments();
    if (args.size() < 3)
        die(QStringLiteral("usage: bench_html RECORDS.csv WORKDIR [SQLITE3]"));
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
    const QString siteFolder = dir.filePath(QStringLiteral("site"));
    QDir(siteFolder).removeRecursively();

    QElapsedTimer timer;
    timer.start();
    const QString grouped = dir.filePath(QStringLiteral("grouped.csv"));
    groupRows(csvPath, grouped);
    const int64_t rows = bench::buildTable(grouped, work);
    print("rows", double(rows), 0);
    print("build", double(timer.elapsed()), 0);

    const QString db = dir.filePath(QStringLiteral("records.sqlite"));
    const QByteArray columns =
        "name,producer,category,symbol,serial,purchased,installed,warranty,price,phone,email,"
        "internet,shortnote,status,custom1,custom2,custom3,custom4,custom5,attachment,notes";
    sqlite.run({db}, "CREATE TABLE records(" + columns + ");\n.import --csv --skip 1 " + grouped.toUtf8() +
                         " records\n");
    sqlite.measureEmpty(db);

    // Ours.
    dbase::DbfTable t;
    configure(t, work);
    t.open();
    const store::RecordSchema schema;
    html::RecordSource source;
    source.table = &t;
    source.schema = &schema;
    source.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    long peakHalf = 0;
    html::SiteOptions options;
    options.progress = [&](qint64 n) {
        if (n >= rows / 2 && peakHalf == 0) // progress comes between runs of rows
            peakHalf = peakKib();
    };
    const html::HtmlData def = definition();
    malloc_trim(0); // what the grouping and the build freed goes back before the peak is reset
    resetPeak();
    double cpu = cpuMs(RUSAGE_SELF);
    timer.restart();
    const html::SiteResult r =
        html::generateSite(def, source, QDir(siteFolder).filePath(QStringLiteral("index.htm")), options);
    const double siteMs = double(timer.nsecsElapsed()) / 1e6;
    const double siteCpu = cpuMs(RUSAGE_SELF) - cpu;
    const long peakFull = peakKib();
    if (!r.ok)
        die(r.error);
    if (r.records != rows)
        die(QStringLiteral("the site holds %1 records of %2").arg(r.records).arg(rows));
    qint64 siteBytes = 0;
    for (const QString &page : r.pages)
        siteBytes += QFileInfo(page).size();

    // For information, the engine's part: the same six fields of every record read, nothing
    // written, in runs of rows as the site reads them.
    cpu = cpuMs(RUSAGE_SELF);
    timer.restart();
    qsizetype chars = 0;
    std::optional<dbase::DbfTable::ReadRun> run;
    int inRun = 0;
    for (run.emplace(t), t.first(); !t.eof(); t.next()) {
        for (int c : {2, 3, 4, 17})
            chars += t.asString(c).size();
        chars += qsizetype(t.asFloat(10));
        chars += t.asDate(7).day();
        if (++inRun == html::RecordWalk::kRunRows) {
            run.reset();
            run.emplace(t);
            inRun = 0;
        }
    }
    run.reset();
    const double floorMs = double(timer.nsecsElapsed()) / 1e6;
    const double floorCpu = cpuMs(RUSAGE_SELF) - cpu;
    if (chars == 0)
        die(QStringLiteral("nothing read"));

    // sqlite's.
    const QString sqliteOut = dir.filePath(QStringLiteral("sqlite.html"));
    cpu = cpuMs(RUSAGE_CHILDREN);
    const double sqliteMs =
        qMax(0.0, sqlite.run({QStringLiteral("-html"), db,
                              QStringLiteral("SELECT name,producer,category,price,purchased FROM records;")},
                             {}, sqliteOut) -
                      sqlite.emptyMs);
    const double sqliteCpu = cpuMs(RUSAGE_CHILDREN) - cpu - sqlite.emptyCpuMs;

    print("site", siteMs);
    print("site_pages", double(r.pages.size()), 0);
    print("site_bytes", double(siteBytes), 0);
    print("sqlite_html", sqliteMs);
    print("sqlite_bytes", double(QFileInfo(sqliteOut).size()), 0);
    print("ratio", siteMs / qMax(sqliteMs, 1.0), 2);
    print("cpu_site", siteCpu);
    print("cpu_sqlite_html", sqliteCpu);
    print("cpu_ratio", siteCpu / qMax(sqliteCpu, 1.0), 2);
    print("floor_read", floorMs);
    print("cpu_floor_read", floorCpu);
    print("peak_kib_half", double(peakHalf), 0);
    print("peak_kib_full", double(peakFull), 0);
    return 0;
}
