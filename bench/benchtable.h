#pragma once

// What the benchmarks over a whole data table share: the table built from the CSV file that
// bench/records.py writes, the peak memory, and the way out on an error.

#include "platform/dbase/csv.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace gb::bench {

inline const char *g_benchName = "bench";

[[noreturn]] inline void die(const QString &what) {
    std::fprintf(stderr, "%s: %s\n", g_benchName, qPrintable(what));
    std::exit(1);
}

// Peak resident memory so far in KiB (VmHWM), 0 when it cannot be read.
inline long peakKib() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

inline void configure(dbase::DbfTable &t, const QString &folder) {
    t.setFolder(folder);
    t.setFileName(QStringLiteral("data.dbf"));
    t.setExclusive(false);
}

// Makes data.dbf (with its memo file and index) in folder from the rows of the CSV file;
// returns the number of rows.
inline int64_t buildTable(const QString &csvPath, const QString &folder) {
    constexpr int kCsvColumns = 21;
    constexpr int kCsvToColumn[kCsvColumns] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                               14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    dbase::engine::createTable(folder, QStringLiteral("data.dbf"), store::dataTemplateFields(), true);
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&f);
    dbase::CsvReader csv(in);
    QStringList row;
    if (!csv.readRow(row) || row.size() != kCsvColumns)
        die(QStringLiteral("%1 does not have the columns of records.py").arg(csvPath));
    dbase::DbfTable t;
    configure(t, folder);
    t.open();
    int64_t n = 0;
    while (csv.readRow(row)) {
        if (row.size() != kCsvColumns)
            continue;
        t.append();
        t.setInteger(store::kRecordNumberColumn, ++n);
        t.setString(store::kFilterMarkColumn, QStringLiteral("0"));
        for (int c = 0; c < kCsvColumns; ++c)
            if (!row[c].isEmpty())
                t.setString(kCsvToColumn[c], row[c]);
        t.post();
    }
    t.saveChanges();
    return n;
}

} // namespace gb::bench
