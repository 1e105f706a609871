// bench_filter: times applying a filter (gb::search::FilterList::apply) on a data table.
//
//     bench_filter RECORDS.csv WORKDIR
//
// RECORDS.csv is what bench/records.py writes. WORKDIR receives data.dbf, data.dbt and data.mdx
// (overwritten): the data template's columns and tags (IDX0 entry order, IDX1 name) plus the
// filtered tag of the name order (IDXF2, FMARK+UPPER(NAME)) that a Normal Filter in name order
// uses, so that every mark that changes moves a key of that tag too. Every record starts with
// the mark "0".
//
// The filter has three conditions, one of each kind:
//   Category One Of Laptop, Desktop, Server      (text)
//   Price Between 100 and 2000                    (number, bounds excluded)
//   Purchase Date >= 01/01/2018                   (date; empty dates are before every date)
//
// Output, one item per line, "name value":
//   rows N                  rows read from the CSV
//   build MS                not compared: append of every row and the tags
//   apply MS                the three-condition filter applied with the table open shared in
//                           name order, as the program applies it (marks "0" before)
//   cpu_apply MS            processor time of that step (user + system)
//   apply_inside K          records marked "2" afterwards
//   apply_written W         records whose mark changed and was saved
//   apply_again MS          the same filter once more (no mark changes), and cpu_apply_again
//   apply_flip MS           another filter (Price < 2250) that changes many marks, with
//   apply_flip_inside K     cpu_apply_flip and apply_flip_written
//   apply_flip_written W
//   check_* ok|FAILED       the marks counted again through the filtered tag agree
//   peak_kib K              peak resident memory of the whole run (getrusage ru_maxrss)

#include "platform/dbase/csv.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "search/filterlist.h"
#include "settings/options.h"
#include "store/tableschema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

using namespace gb;
using dbase::DbfTable;

namespace {

constexpr int kCsvColumns = 21;
// Data table column of each CSV column, in CSV order (field n is in column n + 1; the small
// picture, field 10, is not in the CSV).
constexpr int kCsvToColumn[kCsvColumns] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr int kCategory = 4;
constexpr int kPurchased = 7;
constexpr int kPrice = 10;

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench_filter: %s\n", qPrintable(what));
    std::exit(1);
}

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct StepTimer {
    QElapsedTimer wall;
    double cpuStart = 0;
    void start() {
        cpuStart = cpuNow();
        wall.start();
    }
    void print(const char *name) const {
        std::printf("%s %.1f\n", name, double(wall.nsecsElapsed()) / 1e6);
        std::printf("cpu_%s %.1f\n", name, cpuNow() - cpuStart);
        std::fflush(stdout);
    }
};

void configure(DbfTable &t, const QString &folder, bool exclusive, const QString &tag = QString()) {
    t.setFolder(folder);
    t.setFileName(QStringLiteral("data.dbf"));
    t.setExclusive(exclusive);
    t.setCurrentTag(tag);
}

int64_t build(const QString &csvPath, const QString &folder) {
    dbase::engine::createTable(folder, QStringLiteral("data.dbf"), store::dataTemplateFields(), true);
    {
        DbfTable t;
        configure(t, folder, true);
        t.open();
        t.addTag(QStringLiteral("IDX0"), store::kDataTag0Expression, {});
        t.addTag(QStringLiteral("IDX1"), store::kDataTag1Expression, {});
        t.addTag(QStringLiteral("IDXF2"), QStringLiteral("FMARK+") + store::kDataTag1Expression, {});
    }
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&f);
    dbase::CsvReader csv(in);
    QStringList row;
    if (!csv.readRow(row) || row.size() != kCsvColumns)
        die(QStringLiteral("%1 does not have the columns of records.py").arg(csvPath));
    DbfTable t;
    configure(t, folder, false);
    t.open();
    int64_t n = 0;
    const QString mark = search::kMarkOutside;
    while (csv.readRow(row)) {
        if (row.size() == 1 && row[0].isEmpty())
            continue;
        if (row.size() != kCsvColumns)
            die(QStringLiteral("row %1 has %2 columns").arg(n + 1).arg(row.size()));
        t.append();
        t.setInteger(store::kRecordNumberColumn, ++n);
        t.setString(store::kFilterMarkColumn, mark);
        for (int c = 0; c < kCsvColumns; ++c)
            if (!row[c].isEmpty())
                t.setString(kCsvToColumn[c], row[c]);
        t.post();
    }
    t.saveChanges();
    return n;
}

// The records marked "2", counted through the filtered tag's range.
int64_t countInside(const QString &folder) {
    DbfTable t;
    configure(t, folder, false, QStringLiteral("IDXF2"));
    t.open();
    t.setRangeStart();
    t.setString(store::kFilterMarkColumn, QStringLiteral("1"));
    t.setRangeEnd();
    t.setString(store::kFilterMarkColumn, QStringLiteral("3"));
    t.applyRange();
    return t.rowCount();
}

void check(bool ok, const char *what) {
    std::printf("check_%s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok)
        die(QStringLiteral("check failed: %1").arg(QString::fromLatin1(what)));
}

search::FilterApplyResult timedApply(search::FilterList &filters, const QString &folder, const char *step) {
    DbfTable t;
    configure(t, folder, false, QStringLiteral("IDX1"));
    t.open();
    int64_t progressCalls = 0;
    StepTimer timer;
    timer.start();
    const search::FilterApplyResult r = filters.apply(t, [&progressCalls](int64_t, int64_t) {
        ++progressCalls;
        return true;
    });
    timer.print(step);
    std::printf("%s_inside %lld\n", step, static_cast<long long>(r.inside));
    std::printf("%s_written %lld\n", step, static_cast<long long>(r.written));
    std::printf("%s_progress_calls %lld\n", step, static_cast<long long>(progressCalls));
    return r;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_filter RECORDS.csv WORKDIR\n");
        return 2;
    }
    const QString csvPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir().mkpath(folder))
        die(QStringLiteral("cannot make %1").arg(folder));
    try {
        QElapsedTimer buildTimer;
        buildTimer.start();
        const int64_t n = build(csvPath, folder);
        std::printf("rows %lld\n", static_cast<long long>(n));
        std::printf("build %.1f\n", double(buildTimer.nsecsElapsed()) / 1e6);

        settings::UserOptions options; // FilterDateFormat 0: month/day/year
        search::FilterList filters;
        filters.setOptions(&options);
        filters.setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        filters.addCondition(kCategory);
        filters.setCondition(0, search::filterkind::Text, search::filterop::OneOf, QString(), QString(),
                             {QStringLiteral("Laptop"), QStringLiteral("Desktop"), QStringLiteral("Server")});
        filters.addCondition(kPrice);
        filters.setCondition(1, search::filterkind::Number, search::filterop::Between, QStringLiteral("100"),
                             QStringLiteral("2,000.00"), {});
        filters.addCondition(kPurchased);
        filters.setCondition(2, search::filterkind::Date, search::filterop::GreaterOrEqual,
                             QStringLiteral("01/01/2018"), QString(), {});

        const search::FilterApplyResult first = timedApply(filters, folder, "apply");
        check(first.done == n && first.written == first.inside, "apply_all_passed");
        check(countInside(folder) == first.inside, "apply_marks_in_tag");

        const search::FilterApplyResult again = timedApply(filters, folder, "apply_again");
        check(again.written == 0 && again.inside == first.inside, "apply_again_writes_nothing");

        search::FilterList flip;
        flip.setOptions(&options);
        flip.setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        flip.addCondition(kPrice);
        flip.setCondition(0, search::filterkind::Number, search::filterop::Less, QStringLiteral("2250"),
                          QString(), {});
        const search::FilterApplyResult flipped = timedApply(flip, folder, "apply_flip");
        check(countInside(folder) == flipped.inside, "apply_flip_marks_in_tag");
    } catch (const dbase::DbError &e) {
        die(e.message());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak_kib %ld\n", u.ru_maxrss);
    return 0;
}
