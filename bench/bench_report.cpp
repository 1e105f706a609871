// bench_report: times a columns report of a whole data table printed into a PDF file, against
// the floor of Qt's PDF output: a bare loop that reads the same records and draws the same
// strings at the same places with QPainter on a QPdfWriter.
//
//     QT_QPA_PLATFORM=offscreen bench_report RECORDS.csv WORKDIR
//
// RECORDS.csv is what bench/records.py writes; WORKDIR receives data.dbf, data.dbt and data.mdx
// (overwritten). The report: Name, Producer, Category, Price and Purchase Date in columns on
// Letter paper with 1 inch margins, field names, no grid (the bare loop draws strings only),
// totals, page numbers at the bottom.
//
// Output, one item per line, "name value":
//   rows N               rows read from the CSV
//   build MS             not compared: append of every row
//   report_pdf MS        the report into a PDF file, page by page (gb::printing::reportToPdf)
//   report_pages P       its pages
//   bare_pdf MS          the bare loop into another PDF file
//   ratio R              report_pdf / bare_pdf (goal: at most 1.5)
//   report_grid_pdf MS   the same report with the grid (cell sides and rules), for information
//   store MS             the report into the preview's page store
//   preview_first MS     the preview window made and its first page painted (goal: under 300)
//   peak_kib_pdf K       peak resident memory after the PDF steps (VmHWM)
//   peak_kib K           peak resident memory of the whole run (getrusage ru_maxrss)

#include "benchtable.h"
#include "platform/dbase/table.h"
#include "printing/pagestore.h"
#include "printing/printjob.h"
#include "printing/reportfont.h"
#include "printing/reportoutput.h"
#include "printing/reportrenderer.h"
#include "printing/ui/reportpreview.h"
#include "settings/datetext.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace gb;
using bench::configure;
using bench::die;
using bench::peakKib;
using dbase::DbfTable;

namespace {

printing::ReportRec definition(bool grid) {
    printing::ReportRec d;
    d.grid = grid ? printing::ReportRec::PrintGrid : printing::ReportRec::NoGrid;
    d.addColumn(0, 200); // Name
    d.addColumn(1, 150); // Producer
    d.addColumn(2, 120); // Category
    d.addColumn(8, 100); // Price
    d.addColumn(5, 80);  // Purchase Date
    return d;
}

// The floor: the same records read, the same strings drawn at the same places, a page at a
// time, with nothing of the report engine.
int bareLoop(DbfTable &t, const store::RecordSchema &schema, const QString &path) {
    const printing::PageSetup setup = printing::ReportRenderer::pageSetupOf(definition(false));
    QPdfWriter writer(path);
    writer.setResolution(int(printing::kReferenceDpi));
    writer.setPageLayout(setup.pageLayout());
    QPainter p(&writer);
    const printing::FontSpec fontSpec;
    const QFont font = printing::referenceFont(fontSpec);
    printing::FontSpec boldSpec;
    boldSpec.bold = true;
    const QFont bold = printing::referenceFont(boldSpec);
    const QFont small = printing::referenceFont(printing::FontSpec{QStringLiteral("Arial"), 8});
    const QFontMetricsF m(font);
    const double k = printing::kReferenceDpi;
    const double lh = fontSpec.lineHeight() * k;
    const double base = (lh - m.height()) / 2 + m.ascent();
    const double x[] = {1.0, 3.0, 4.5, 5.7, 6.7};
    const double w[] = {2.0, 1.5, 1.2, 1.0, 0.8};
    const int lines = int((11.0 - 2.0) * k / lh + 1e-6);
    const QChar separator = settings::systemDateSeparator();
    int pages = 0;
    t.first();
    while (!t.eof()) {
        if (pages++)
            writer.newPage();
        p.setFont(bold);
        for (int c = 0; c < 5; ++c)
            p.drawText(QPointF(x[c] * k, k + base), schema.caption(c == 3 ? 9 : c == 4 ? 6 : c + 1));
        p.setFont(font);
        double y = k + lh;
        for (int line = 1; line < lines && !t.eof(); ++line, t.next()) {
            for (int c = 0; c < 3; ++c)
                p.drawText(QPointF(x[c] * k, y + base), t.asString(c + 2));
            const QString price = printing::ReportRenderer::formatNumber(t.asFloat(10), 2);
            p.drawText(QPointF((x[3] + w[3]) * k - m.horizontalAdvance(price), y + base), price);
            const QDate d = t.asDate(7);
            if (d.isValid())
                p.drawText(QPointF(x[4] * k, y + base),
                           settings::formatDate(d, schema.datePattern(6), separator));
            y += lh;
        }
        p.setFont(small);
        p.drawText(QPointF(k, 10 * k + base), QStringLiteral("Date 01/01/2026"));
        p.drawText(QPointF(7 * k, 10 * k + base), QStringLiteral("Page ") + QString::number(pages));
    }
    p.end();
    return pages;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::g_benchName = "bench_report";
    if (argc != 3)
        die(QStringLiteral("usage: bench_report RECORDS.csv WORKDIR"));
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QElapsedTimer clock;
    clock.start();
    const int64_t rows = bench::buildTable(QString::fromLocal8Bit(argv[1]), folder);
    std::printf("rows %lld\nbuild %lld\n", static_cast<long long>(rows),
                static_cast<long long>(clock.elapsed()));

    DbfTable t;
    configure(t, folder);
    t.open();
    store::RecordSchema schema;
    printing::ReportSource source;
    source.table = &t;
    source.schema = &schema;

    const QString ours = QDir(folder).filePath(QStringLiteral("report.pdf"));
    clock.restart();
    const QString error = printing::reportToPdf(definition(false), source, ours);
    const double reportMs = double(clock.nsecsElapsed()) / 1e6;
    if (!error.isEmpty())
        die(error);
    std::printf("report_pdf %.1f\n", reportMs);

    const QString bare = QDir(folder).filePath(QStringLiteral("bare.pdf"));
    clock.restart();
    const int barePages = bareLoop(t, schema, bare);
    const double bareMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("bare_pdf %.1f\nbare_pages %d\nratio %.2f\n", bareMs, barePages, reportMs / bareMs);
    std::printf("report_bytes %lld\nbare_bytes %lld\n", static_cast<long long>(QFileInfo(ours).size()),
                static_cast<long long>(QFileInfo(bare).size()));

    clock.restart();
    if (!printing::reportToPdf(definition(true), source, ours).isEmpty())
        die(QStringLiteral("the grid report failed"));
    std::printf("report_grid_pdf %.1f\n", double(clock.nsecsElapsed()) / 1e6);
    std::printf("peak_kib_pdf %ld\n", peakKib());

    printing::PageStore store;
    {
        clock.restart();
        const printing::ReportRec def = definition(false);
        printing::PrintJob job(printing::ReportRenderer::pageSetupOf(def));
        printing::ReportRenderer renderer(def, source);
        if (renderer.run(job, store) != printing::JobResult::Completed)
            die(job.errorText());
        std::printf("store %.1f\nreport_pages %d\n", double(clock.nsecsElapsed()) / 1e6, store.pageCount());
    }
    clock.restart();
    {
        printing::ReportPreview preview(store);
        preview.show();
        const QPixmap first = preview.grab();
        std::printf("preview_first %.1f\n", double(clock.nsecsElapsed()) / 1e6);
        if (first.isNull())
            die(QStringLiteral("the preview painted nothing"));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kib %ld\n", usage.ru_maxrss);
    return 0;
}
