// bench_label: times a sheet-of-labels print of a whole data table into a PDF file, against
// the floor of Qt's PDF output: a bare loop that reads the same records and draws the same
// strings at the same places with QPainter on a QPdfWriter.
//
//     QT_QPA_PLATFORM=offscreen bench_label RECORDS.csv WORKDIR
//
// RECORDS.csv is what bench/records.py writes; WORKDIR receives data.dbf, data.dbt and data.mdx
// (overwritten). The labels: a Letter sheet of 3 across and 10 down (2.625 by 1 inch labels),
// three lines each (Name, Producer, Category), round-cornered outlines, one copy.
//
// Output, one item per line, "name value":
//   rows N            rows read from the CSV
//   build MS          not compared: append of every row
//   labels_pdf MS     the labels into a PDF file (gb::printing::labelsToPdf)
//   bare_pdf MS       the bare loop into another PDF file
//   bare_pages P      its pages
//   ratio R           labels_pdf / bare_pdf (goal: at most 1.5)
//   peak_kib K        peak resident memory of the whole run (VmHWM)

#include "benchtable.h"
#include "printing/labeloutput.h"
#include "printing/labelrenderer.h"
#include "printing/reportfont.h"
#include "printing/reportrenderer.h"
#include "store/recordschema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

using namespace gb;
using dbase::DbfTable;

namespace {

printing::LabelSettings sheet() {
    printing::LabelSettings s;
    s.shape = printing::LabelRec::RoundRect;
    s.labelWidth = 2.625;
    s.labelHeight = 1.0;
    s.pitchAcross = 2.75;
    s.pitchDown = 1.0;
    s.sheetLeft = 0.1875;
    s.sheetTop = 0.5;
    s.across = 3;
    s.down = 10;
    s.page.paperCode = printing::paper::Letter;
    s.page.width = 8.5;
    s.page.height = 11;
    s.page.left = s.page.right = s.page.top = s.page.bottom = 0;
    s.page.title = QStringLiteral("Labels");
    s.bodyLeft = 0.1;
    s.bodyTop = 0.1;
    s.lines = {{0, false, 0}, {1, false, 0}, {2, false, 0}}; // Name, Producer, Category
    return s;
}

// The floor: the same records read and the same three strings drawn at the same places, a
// page of 30 labels at a time, with nothing of the label engine.
int bareLoop(DbfTable &t, const QString &path) {
    const printing::LabelSettings s = sheet();
    QPdfWriter writer(path);
    writer.setResolution(int(printing::kReferenceDpi));
    writer.setPageLayout(s.page.pageLayout());
    QPainter p(&writer);
    const printing::FontSpec fontSpec;
    const QFont font = printing::referenceFont(fontSpec);
    const QFontMetricsF m(font);
    const double k = printing::kReferenceDpi;
    const double lh = fontSpec.lineHeight() * k;
    const double base = (lh - m.height()) / 2 + m.ascent();
    p.setFont(font);
    int pages = 0;
    t.first();
    while (!t.eof()) {
        if (pages++)
            writer.newPage();
        for (int row = 0; row < s.down && !t.eof(); ++row)
            for (int column = 0; column < s.across && !t.eof(); ++column, t.next()) {
                const double x = (s.sheetLeft + column * s.pitchAcross + s.bodyLeft) * k;
                double y = (s.sheetTop + row * s.pitchDown + s.bodyTop) * k;
                for (int line = 0; line < 3; ++line, y += lh)
                    p.drawText(QPointF(x, y + base), t.asString(line + 2));
            }
    }
    p.end();
    return pages;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::g_benchName = "bench_label";
    if (argc != 3)
        bench::die(QStringLiteral("usage: bench_label RECORDS.csv WORKDIR"));
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    const int64_t rows = bench::buildTable(QString::fromLocal8Bit(argv[1]), folder);
    std::printf("rows %lld\nbuild %lld\n", static_cast<long long>(rows),
                static_cast<long long>(clock.elapsed()));

    DbfTable t;
    bench::configure(t, folder);
    t.open();
    store::RecordSchema schema;
    printing::ReportSource source;
    source.table = &t;
    source.schema = &schema;

    const QString ours = QDir(folder).filePath(QStringLiteral("labels.pdf"));
    clock.restart();
    const QString error = printing::labelsToPdf(sheet(), source, ours);
    const double labelsMs = double(clock.nsecsElapsed()) / 1e6;
    if (!error.isEmpty())
        bench::die(error);
    std::printf("labels_pdf %.1f\n", labelsMs);

    const QString bare = QDir(folder).filePath(QStringLiteral("bare.pdf"));
    clock.restart();
    const int barePages = bareLoop(t, bare);
    const double bareMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("bare_pdf %.1f\nbare_pages %d\nratio %.2f\n", bareMs, barePages, labelsMs / bareMs);
    std::printf("labels_bytes %lld\nbare_bytes %lld\n", static_cast<long long>(QFileInfo(ours).size()),
                static_cast<long long>(QFileInfo(bare).size()));
    std::printf("peak_kib %ld\n", bench::peakKib());
    return 0;
}
