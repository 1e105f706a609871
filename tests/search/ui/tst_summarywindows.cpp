// The Summary command through the running program: the groups of the records in the summary
// window, the order by value, the graph as bars and as a pie, and both printed into PDF files
// that are read back.

#include "search/ui/summarydialog.h"
#include "search/ui/summarygraphdialog.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace gb;

namespace {

// Runs pdftotext with -layout and "-" as the output, waiting up to 30 seconds; it returns whatever
// the tool printed, an empty string if it could not run, so the contains checks then fail and
// print the text.
QString pdfText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// If the button is missing, QVERIFY2 fails the test and returns from this helper only.
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    // Near the left edge: a radio button takes clicks on its mark and its text only.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Each grid row becomes one string with its cells joined by '|'; the result is empty when the grid
// is absent.
QStringList gridRows(QWidget *w) {
    auto *grid = w->findChild<QTableWidget *>(QStringLiteral("G_Summary"));
    QStringList rows;
    for (int r = 0; grid && r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Pictures for people to look at, when GB_SCREENSHOTS names a folder.
void shoot(QWidget *w, const char *name) {
    const QString dir = qEnvironmentVariable("GB_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

class TestSummaryWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;

private Q_SLOTS:
    void summaryGraphAndPrinting() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        const QString tablePdf = m_out.filePath(QStringLiteral("summary.pdf"));
        const QString chartPdf = m_out.filePath(QStringLiteral("chart.pdf"));
        // The two printer choices go to the first and second print in turn: the summary table
        // prints first, the graph second.
        prompt.printers << Prompt::PrinterChoice{QString(), tablePdf, 1}
                        << Prompt::PrinterChoice{QString(), chartPdf, 1};
        test::ModalWindows modals;
        // The report form needs no answer here.
        modals.answer(QStringLiteral("ReportForm"), [](QWidget *) {});
        QStringList byName, byValue;
        QList<std::pair<QString, double>> bars, pie;
        bool graphShown = false, done = false;
        // Only the first appearance of the graph is handled; the clicks wait on a zero timer so
        // they run once the window is up. Clicking RG_Chart_1 switches the bars to a pie before
        // printing.
        modals.answer(QStringLiteral("PieGraphDlg"), [&](QWidget *w) {
            if (graphShown)
                return;
            graphShown = true;
            QTimer::singleShot(0, w, [&, w] {
                auto *graph = qobject_cast<search::SummaryGraphDialog *>(w);
                bars = graph->shownPoints();
                shoot(w, "summary-bars");
                click(w, "RG_Chart_1");
                pie = graph->shownPoints();
                shoot(w, "summary-pie");
                click(w, "B_Print");
                click(w, "B_Close");
            });
        });
        // The summary script: Graph with nothing chosen raises the "List Empty!" message checked
        // below. It then groups by Producer, reads the grid by name and by value, prints, opens
        // the graph and closes.
        modals.answer(QStringLiteral("SummaryDlg"), [&](QWidget *w) {
            if (done)
                return;
            done = true;
            QTimer::singleShot(0, w, [&, w] {
                auto *d = qobject_cast<search::SummaryDialog *>(w);
                click(w, "B_Graph");    // nothing chosen yet: the message
                d->chooseGroupField(1); // Producer
                byName = gridRows(w);
                click(w, "RG_SortBy_1");
                byValue = gridRows(w);
                shoot(w, "summary");
                click(w, "B_Print");
                click(w, "B_Graph");
                click(w, "B_Close");
            });
        });
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        // Four records with a name, a producer and a price are typed into fields 1, 2 and 9, with
        // Ctrl+N after each and Escape after the last.
        for (const auto &[name, producer, price] :
             {std::tuple{"Alpha router", "Acme", "10"}, std::tuple{"Bravo switch", "Brightline", "300"},
              std::tuple{"Beta modem", "ACME", "20.5"}, std::tuple{"Gamma cable", "Corvid", "1"}}) {
            book.typeInto(1, QLatin1String(name));
            book.typeInto(2, QLatin1String(producer));
            book.typeInto(9, QLatin1String(price));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
        body->mainWindow()->commands()->action(shell::BookCommands::Summary)->trigger();
        QVERIFY(done);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(prompt.shownTexts().contains(
            QStringLiteral("List Empty!\rYou have to select the field from Summary By list first.")));
        // Acme and ACME form one group: 10 + 20.5 = 30.50 over 2 records, and 30.5 / 331.5 is 9.2
        // %. Brightline's 300 is 90.5 % and Corvid's 1 is 0.3 %. The total row has no percentage.
        QCOMPARE(byName,
                 (QStringList{QStringLiteral("Acme|2|30.50|9.2"), QStringLiteral("Brightline|1|300.00|90.5"),
                              QStringLiteral("Corvid|1|1.00|0.3"), QStringLiteral("Total:|4|331.50|")}));
        // Sorting by value puts the largest group, Brightline at 300.00, first.
        QCOMPARE(byValue.first(), QStringLiteral("Brightline|1|300.00|90.5"));
        // The bar graph has one bar per group, Brightline's 300 first.
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[0].first, QStringLiteral("Brightline"));
        QCOMPARE(bars[0].second, 300.0);
        // Corvid's 0.3 % goes into OTHER.
        QCOMPARE(pie.size(), 3);
        // The last slice holds Corvid's value of 1 under OTHER with its percentage.
        QCOMPARE(pie.last().first, QStringLiteral("OTHER (0.3%)"));
        QCOMPARE(pie.last().second, 1.0);
        body->shutDown();

        // The PDFs are read only after shutdown. The table's text is checked; the chart is only
        // checked for being larger than 1000 bytes.
        const QString table = pdfText(tablePdf);
        for (const char *expected : {"Summary By Producer", "Brightline", "300.00", "Total :", "331.50"})
            QVERIFY2(table.contains(QLatin1String(expected)), qPrintable(table));
        QVERIFY(QFileInfo(chartPdf).size() > 1000);
    }
};

QTEST_MAIN(TestSummaryWindows)
#include "tst_summarywindows.moc"
