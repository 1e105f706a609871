// bench_engine: times the dBASE engine on a table shaped like Gearbook's data table.
//
//     bench_engine RECORDS.csv WORKDIR
//
// RECORDS.csv is what bench/records.py writes (header row, then the 21 non-picture fields of a
// record in field order). WORKDIR receives data.dbf, data.dbt and data.mdx (overwritten).
//
// Output, one item per line, "name value":
//   rows N                      rows read from the CSV
//   append|addtag|first20|letters|finds|sortletters|pack MS
//                               milliseconds of each step, timed with QElapsedTimer
//   sortletters_key EXPR        the key the sort choice Producer, then Price gives (SortIndex::buildKey)
//   sortletters_counts C1 .. C26 rows under each letter tab A..Z in that order
//   cpu_<step> MS               processor time of the step (user + system)
//   letters_counts C1 .. C26    rows under each letter tab A..Z
//   letters_sum S of T ok|MISMATCH
//   check_* ...                 sanity checks of the results (a failure exits with 1)
//   mem_csv_kib K               memory held by the parsed CSV during the append step
//   mem_before_append_kib K     resident memory when the append step starts (CSV included)
//   mem_peak_<step>_kib K       peak resident memory while the step ran (VmHWM, reset before
//                               each step after malloc_trim; append includes the CSV)
//   peak_kib K                  peak resident memory of the whole run (getrusage ru_maxrss)
//   size_<file> BYTES           final sizes of data.dbf, data.dbt, data.mdx
//   info_append_1000_after_pack MS
//                               not compared: 1,000 more rows with notes on the packed table
//   info_rank_first|info_rank_index_10|info_rank_walk_10 MS
//                               not compared: the position of ten records in name order, read
//                               from the index (the first of them alone, then all ten) and walked
//                               to from the first row as the program did before
//
// Only the engine's work is timed: the CSV is parsed into memory before the append step.

#include "platform/dbase/csv.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "store/sortindex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace gb::dbase;

namespace {

constexpr int kCsvColumns = 21;
constexpr int kFinds = 1000;

// Table columns.
enum Col {
    cRecno = 0,
    cMark,
    cName,
    cProducer,
    cCategory,
    cSymbol,
    cSerial,
    cPurchased,
    cInstalled,
    cWarranty,
    cPrice,
    cSPicture,
    cPhone,
    cEmail,
    cInternet,
    cShortNote,
    cStatus,
    cCustom1,
    cCustom2,
    cCustom3,
    cCustom4,
    cCustom5,
    cAttach,
    cNotes,
    cLPicture,
    cColumnCount
};

// Table column of each CSV column, in CSV order.
constexpr int kCsvToColumn[kCsvColumns] = {cName,      cProducer, cCategory, cSymbol,  cSerial,  cPurchased,
                                           cInstalled, cWarranty, cPrice,    cPhone,   cEmail,   cInternet,
                                           cShortNote, cStatus,   cCustom1,  cCustom2, cCustom3, cCustom4,
                                           cCustom5,   cAttach,   cNotes};

FieldDef fieldDef(const char *name, char type, int length = 0, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

FieldList dataTableFields() {
    return {
        fieldDef("RECNO", 'N', 10, 0),  fieldDef("MARK", 'C', 1),        fieldDef("NAME", 'C', 30),
        fieldDef("PRODUCER", 'C', 30),  fieldDef("CATEGORY", 'C', 30),   fieldDef("SYMBOL", 'C', 20),
        fieldDef("SERIAL", 'C', 30),    fieldDef("PURCHASED", 'D'),      fieldDef("INSTALLED", 'D'),
        fieldDef("WARRANTY", 'C', 20),  fieldDef("PRICE", 'N', 12, 2),   fieldDef("SPICTURE", 'B'),
        fieldDef("PHONE", 'C', 30),     fieldDef("EMAIL", 'C', 60),      fieldDef("INTERNET", 'C', 80),
        fieldDef("SHORTNOTE", 'C', 60), fieldDef("STATUS", 'C', 30),     fieldDef("CUSTOM1", 'C', 40),
        fieldDef("CUSTOM2", 'C', 40),   fieldDef("CUSTOM3", 'N', 12, 2), fieldDef("CUSTOM4", 'C', 40),
        fieldDef("CUSTOM5", 'D'),       fieldDef("ATTACH", 'C', 120),    fieldDef("NOTES", 'M'),
        fieldDef("LPICTURE", 'B'),
    };
}

// The CSV rows, kept as one block of UTF-16 text with the start of every field, so that the
// append step can hand the engine QStrings without allocating (QString::fromRawData) and the
// memory goes back to the system in one piece afterwards.
struct Rows {
    std::vector<char16_t> text;
    std::vector<uint32_t> starts; // field c of row r: [starts[i], ends[i]) with i = r * kCsvColumns + c
    std::vector<uint32_t> ends;
    size_t count = 0;

    QString field(size_t row, int col) const {
        const size_t i = row * kCsvColumns + size_t(col);
        return QString::fromRawData(reinterpret_cast<const QChar *>(text.data() + starts[i]),
                                    qsizetype(ends[i] - starts[i]));
    }
    size_t bytes() const {
        return text.size() * sizeof(char16_t) + (starts.size() + ends.size()) * sizeof(uint32_t);
    }
    void release() {
        std::vector<char16_t>().swap(text);
        std::vector<uint32_t>().swap(starts);
        std::vector<uint32_t>().swap(ends);
    }
};

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench_engine: %s\n", qPrintable(what));
    std::exit(1);
}

Rows readCsv(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(path));
    QTextStream in(&f); // UTF-8
    CsvReader csv(in);
    Rows rows;
    rows.text.reserve(size_t(f.size()) + 16);
    QStringList row;
    if (!csv.readRow(row))
        die(QStringLiteral("%1 is empty").arg(path));
    if (row.size() != kCsvColumns)
        die(QStringLiteral("%1: the header has %2 columns, not %3")
                .arg(path)
                .arg(row.size())
                .arg(kCsvColumns));
    while (csv.readRow(row)) {
        if (row.size() == 1 && row[0].isEmpty())
            continue; // a blank last line
        if (row.size() != kCsvColumns)
            die(QStringLiteral("%1: row %2 has %3 columns, not %4")
                    .arg(path)
                    .arg(rows.count + 1)
                    .arg(row.size())
                    .arg(kCsvColumns));
        for (const QString &v : row) {
            rows.starts.push_back(uint32_t(rows.text.size()));
            const auto *p = reinterpret_cast<const char16_t *>(v.constData());
            rows.text.insert(rows.text.end(), p, p + v.size());
            rows.ends.push_back(uint32_t(rows.text.size()));
        }
        ++rows.count;
    }
    if (rows.text.size() >= UINT32_MAX)
        die(QStringLiteral("%1 is too large for this benchmark").arg(path));
    return rows;
}

// --- memory

long statusKib(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::strtol(line.c_str() + k.size(), nullptr, 10);
    return -1;
}

long maxRssKib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long g_peakKib = 0; // ru_maxrss as seen before every reset of the high-water mark
bool g_canReset = true;

// Starts a new high-water mark for the next step (Linux: "5" to clear_refs), after handing
// the memory the last step freed back to the system, so that each step's peak is its own.
void resetPeak() {
    g_peakKib = std::max(g_peakKib, maxRssKib());
    malloc_trim(0);
    if (!g_canReset)
        return;
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    if (!out)
        g_canReset = false;
}

void printPeak(const char *step) {
    const long hwm = statusKib("VmHWM");
    std::printf("mem_peak_%s_kib %ld%s\n", step, hwm, g_canReset ? "" : " (whole run so far)");
    g_peakKib = std::max(g_peakKib, maxRssKib());
}

// --- steps

double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall time of a step, and the processor time it took (user and system; steadier than the
// wall time when other work shares the machine).
struct StepTimer {
    QElapsedTimer wall;
    double cpuStart = 0;
    void start() {
        cpuStart = cpuNow();
        wall.start();
    }
    void restart() { start(); }
    qint64 nsecsElapsed() const { return wall.nsecsElapsed(); }
    double cpuMs() const { return cpuNow() - cpuStart; }
};

void printStep(const char *name, const StepTimer &t) {
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double cpu = t.cpuMs();
    std::printf("%s %.1f\n", name, ms);
    std::printf("cpu_%s %.1f\n", name, cpu);
    std::fflush(stdout);
}

void check(bool ok, const QString &what) {
    std::printf("check_%s %s\n", qPrintable(what), ok ? "ok" : "FAILED");
    if (!ok)
        die(QStringLiteral("check failed: %1").arg(what));
}

void configure(DbfTable &t, const QString &folder, bool exclusive, const QString &tag = QString()) {
    t.setFolder(folder);
    t.setFileName(QStringLiteral("data.dbf"));
    t.setExclusive(exclusive);
    t.setCurrentTag(tag);
}

void stepAppend(const QString &folder, const Rows &rows) {
    const QString mark = QStringLiteral("0");
    StepTimer timer;
    timer.start();
    DbfTable t;
    configure(t, folder, false);
    t.open();
    for (size_t r = 0; r < rows.count; ++r) {
        t.append();
        t.setInteger(cRecno, int64_t(r + 1));
        t.setString(cMark, mark);
        for (int c = 0; c < kCsvColumns; ++c) {
            const QString v = rows.field(r, c);
            if (!v.isEmpty())
                t.setString(kCsvToColumn[c], v);
        }
        t.post();
    }
    t.saveChanges();
    t.close();
    printStep("append", timer);
}

void stepAddTag(const QString &folder) {
    StepTimer timer;
    timer.start();
    DbfTable t;
    configure(t, folder, true);
    t.open();
    t.addTag(QStringLiteral("IDX2"), QStringLiteral("UPPER(NAME)"), {});
    t.close();
    printStep("addtag", timer);
}

void stepFirst20(const QString &folder) {
    StepTimer timer;
    timer.start();
    DbfTable t;
    configure(t, folder, false, QStringLiteral("IDX2"));
    t.open();
    QStringList seen;
    int n = 0;
    for (; n < 20 && !t.eof(); ++n) {
        seen << t.asString(cName) + QLatin1Char('|') + t.asString(cProducer) + QLatin1Char('|') +
                    t.asString(cPurchased) + QLatin1Char('|') + t.asString(cPrice);
        t.next();
    }
    printStep("first20", timer);
    t.close();
    check(n == 20, QStringLiteral("first20_rows"));
    std::printf("first20_first %s\n", qPrintable(seen.value(0)));
    std::printf("first20_last %s\n", qPrintable(seen.value(19)));
}

// Letter tabs and finds share one shared open with the tag current.
void stepLettersAndFinds(const QString &folder, const QStringList &findKeys, int64_t expectedRows) {
    DbfTable t;
    configure(t, folder, false, QStringLiteral("IDX2"));
    t.open();
    const int64_t all = t.rowCount();

    // letters
    std::vector<int64_t> counts;
    StepTimer timer;
    timer.start();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QByteArray lo = letter == 'A' ? QByteArray("\x01") : QByteArray(1, letter);
        const QByteArray hi = letter == 'Z' ? QByteArray("\xFF") : QByteArray(1, letter) + '\xFF';
        t.setRangeStart();
        t.setBytes(cName, lo);
        t.setRangeEnd();
        t.setBytes(cName, hi);
        t.applyRange();
        counts.push_back(t.rowCount());
    }
    printStep("letters", timer);
    int64_t sum = 0;
    std::printf("letters_counts");
    for (int64_t c : counts) {
        std::printf(" %lld", static_cast<long long>(c));
        sum += c;
    }
    std::printf("\n");
    std::printf("letters_sum %lld of %lld %s\n", static_cast<long long>(sum), static_cast<long long>(all),
                sum == all ? "ok" : "MISMATCH");
    check(all == expectedRows, QStringLiteral("row_count"));

    // finds
    t.cancelRange();
    int found = 0;
    timer.restart();
    for (const QString &k : findKeys)
        if (t.findKey(k))
            ++found;
    printStep("finds", timer);
    std::printf("finds_found %d of %lld\n", found, static_cast<long long>(findKeys.size()));
    t.close();
    check(found == findKeys.size(), QStringLiteral("finds_all_found"));
}

// Not compared: where a record stands in an order, as the record counter needs it after an order
// or filter change. Walked from the first row, reading each row's record number, as the program
// did (RecordOps::indexOf), and read from the index (gotoRecno, then DbfTable::rank). Ten records
// spread over the table, in name order (IDX2) on a table opened again; the first rank is timed
// apart, since the entry counts of the index are not kept yet then.
void stepRank(const QString &folder, int64_t expectedRows) {
    DbfTable t;
    configure(t, folder, false, QStringLiteral("IDX2"));
    t.open();
    std::vector<uint32_t> targets;
    for (int k = 0; k < 10; ++k)
        targets.push_back(uint32_t(1 + (expectedRows - 1) * (2 * k + 1) / 20));
    std::vector<int64_t> ranks;
    StepTimer timer;
    timer.start();
    for (size_t k = 0; k < targets.size(); ++k) {
        t.gotoRecno(targets[k]);
        ranks.push_back(t.rank());
        if (k == 0)
            printStep("info_rank_first", timer);
    }
    printStep("info_rank_index_10", timer);
    timer.restart();
    std::vector<int64_t> walked;
    for (uint32_t target : targets) {
        int64_t index = 0;
        for (t.first(); !t.eof() && t.hasRow(); t.next(), ++index)
            if (uint32_t(t.asInteger(cRecno)) == target)
                break;
        walked.push_back(index);
    }
    printStep("info_rank_walk_10", timer);
    t.close();
    check(walked == ranks, QStringLiteral("rank_is_walked_position"));
}

// A new sort choice as the program applies it (SortIndex::ApplySortIndex, then CountLetters): the
// tag of the choice "Producer, then Price" is added with the table open exclusively, the table
// is opened again shared in that tag, and the 26 letter ranges are counted from Z to A.
void stepSortLetters(const QString &folder, int64_t expectedRows) {
    gb::store::SortIndex::Choice choice;
    choice.primary = cProducer;
    choice.secondary = cPrice;
    const gb::store::SortIndex::Key key = gb::store::SortIndex::buildKey(choice, dataTableFields());
    if (key.expression.isEmpty())
        die(QStringLiteral("no key for the sort choice"));
    std::printf("sortletters_key %s\n", qPrintable(key.expression));
    std::vector<int64_t> counts(26, 0);
    StepTimer timer;
    timer.start();
    {
        DbfTable t;
        configure(t, folder, true);
        t.open();
        TagOptions options;
        options.descending = key.descending;
        t.addTag(QStringLiteral("SORT"), key.expression, options);
        t.close();
    }
    DbfTable t;
    configure(t, folder, false, QStringLiteral("SORT"));
    t.open();
    for (char letter = 'Z'; letter >= 'A'; --letter) {
        const QByteArray lo = letter == 'A' ? QByteArray("\x01") : QByteArray(1, letter);
        const QByteArray hi = letter == 'Z' ? QByteArray("\xFF") : QByteArray(1, letter) + '\xFF';
        t.setRangeStart();
        t.setBytes(cProducer, lo);
        t.setRangeEnd();
        t.setBytes(cProducer, hi);
        t.applyRange();
        t.first();
        counts[size_t(letter - 'A')] = t.rowCount();
    }
    printStep("sortletters", timer);
    t.close();
    int64_t sum = 0;
    std::printf("sortletters_counts");
    for (int64_t c : counts) {
        std::printf(" %lld", static_cast<long long>(c));
        sum += c;
    }
    std::printf("\n");
    std::printf("sortletters_sum %lld of %lld\n", static_cast<long long>(sum),
                static_cast<long long>(expectedRows));
}

void stepAppendMore(const QString &folder, const QStringList &notes) {
    StepTimer timer;
    timer.start();
    DbfTable t;
    configure(t, folder, false);
    t.open();
    const int64_t before = t.rowCount();
    for (int i = 0; i < notes.size(); ++i) {
        t.append();
        t.setInteger(cRecno, before + i + 1);
        t.setString(cMark, QStringLiteral("0"));
        t.setString(cName, QStringLiteral("Extra item %1").arg(i + 1));
        t.setString(cNotes, notes[i]);
        t.post();
    }
    t.saveChanges();
    t.close();
    std::printf("info_append_%lld_after_pack %.1f\n", static_cast<long long>(notes.size()),
                double(timer.nsecsElapsed()) / 1e6);
}

void stepPack(const QString &folder, int64_t rowsBefore) {
    DbfTable t;
    configure(t, folder, true);
    t.open();
    int64_t deleted = 0;
    for (uint32_t r = 10; r <= uint32_t(rowsBefore); r += 10) {
        t.gotoRecno(r);
        t.deleteRecord();
        ++deleted;
    }
    StepTimer timer;
    timer.start();
    t.pack(true);
    printStep("pack", timer);
    const int64_t left = t.rowCount();
    t.close();
    std::printf("pack_deleted %lld\n", static_cast<long long>(deleted));
    check(left == rowsBefore - deleted, QStringLiteral("rows_after_pack"));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_engine RECORDS.csv WORKDIR\n");
        return 2;
    }
    const QString csvPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir().mkpath(folder))
        die(QStringLiteral("cannot make %1").arg(folder));

    try {
        Rows rows = readCsv(csvPath);
        const int64_t n = int64_t(rows.count);
        std::printf("rows %lld\n", static_cast<long long>(n));
        if (n < 20)
            die(QStringLiteral("the benchmark needs at least 20 rows"));

        // Keys for the finds: every (N/1000)-th row's name as the tag holds it.
        QStringList findKeys;
        const size_t step = std::max<size_t>(1, rows.count / kFinds);
        for (size_t r = step - 1; r < rows.count && findKeys.size() < kFinds; r += step) {
            const QString v = rows.field(r, 0);
            findKeys << QString(v.constData(), v.size()).toUpper(); // a copy, as below
        }

        // Notes for the rows added after the pack: those of the first 1,000 rows.
        QStringList notesForMore;
        for (size_t r = 0; r < rows.count && notesForMore.size() < 1000; ++r) {
            const QString v = rows.field(r, 20);
            notesForMore << QString(v.constData(), v.size()); // a copy: the CSV text goes away
        }

        engine::createTable(folder, QStringLiteral("data.dbf"), dataTableFields(), true);

        std::printf("mem_csv_kib %zu\n", rows.bytes() / 1024);
        resetPeak();
        std::printf("mem_before_append_kib %ld\n", statusKib("VmRSS"));
        stepAppend(folder, rows);
        printPeak("append");
        rows.release();

        resetPeak();
        stepAddTag(folder);
        printPeak("addtag");

        resetPeak();
        stepFirst20(folder);
        printPeak("first20");

        resetPeak();
        stepLettersAndFinds(folder, findKeys, n);
        printPeak("letters_finds");

        resetPeak();
        stepSortLetters(folder, n);
        printPeak("sortletters");

        stepRank(folder, n);

        resetPeak();
        stepPack(folder, n);
        printPeak("pack");

        g_peakKib = std::max(g_peakKib, maxRssKib());
        std::printf("peak_kib %ld\n", g_peakKib);
        for (const char *name : {"data.dbf", "data.dbt", "data.mdx"})
            std::printf("size_%s %lld\n", name,
                        static_cast<long long>(QFileInfo(QDir(folder).filePath(QLatin1String(name))).size()));

        // Not one of the compared steps: a few rows more on the packed table, whose memo file
        // now has the blocks of the deleted rows' notes to reuse.
        stepAppendMore(folder, notesForMore);
    } catch (const DbError &e) {
        die(e.message());
    }
    return 0;
}
