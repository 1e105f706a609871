// The report's windows: the status window running a job (and cancelling one), the preview paged
// and zoomed with its keys, Print from the preview into a PDF file, and the load window's
// delete, OK and Cancel.

#include "printing/pagestore.h"
#include "printing/printjob.h"
#include "printing/reportlist.h"
#include "printing/reportrenderer.h"
#include "printing/ui/reportloaddialog.h"
#include "printing/ui/reportpreview.h"
#include "printing/ui/reportprinter.h"
#include "printing/ui/reportstatusdialog.h"

#include "store/recordschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace gb;
using namespace gb::printing;

// Shares one book, schema and report definition across its tests. initTestCase fills them once,
// and each test makes its own PageStore and PrintJob, so the pages rendered in one test never
// reach another.
class TestReportPreview : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    store::RecordSchema m_schema;
    ReportRec m_def;

    // Builds a ReportSource that points at the fixture's table, schema and index, so the fixture
    // must outlive the renderer. It then runs m_def into the given store, and the tests compare
    // the JobResult it returns with Completed or Canceled.
    JobResult render(PageStore &store, PrintJob &job) {
        ReportSource source;
        source.table = &m_book.data();
        source.schema = &m_schema;
        source.index = &m_book.index();
        ReportRenderer renderer(m_def, source);
        return renderer.run(job, store);
    }

private Q_SLOTS:
    void initTestCase() {
        // With the C locale, any text the windows format through the default locale matches the
        // literal strings compared below, such as "100.0".
        QLocale::setDefault(QLocale::c());
        QVERIFY(m_book.open());
        QStringList names;
        // Makes 150 records named Component 000 to Component 149. The three-digit zero padding
        // keeps text order equal to number order, and these rows are what fill the three pages the
        // tests count.
        for (int i = 0; i < 150; ++i)
            names << QStringLiteral("Component %1").arg(i, 3, 10, QLatin1Char('0'));
        m_book.addRecords(names);
        QVERIFY(m_book.sortBy(2, false));
        m_def.title = QStringLiteral("Components");
        m_def.addColumn(0, 250);
        m_def.addColumn(1, 200);
        m_def.addColumn(8, 150);
    }

    void theStatusWindowRunsTheJobAndClosesItself() {
        PageStore store;
        PrintJob job(ReportRenderer::pageSetupOf(m_def));
        ReportStatusDialog status;
        QCOMPARE(status.windowTitle(), QStringLiteral("Report Status Screen"));
        QElapsedTimer clock;
        clock.start();
        // The status window calls the render callable itself and passes back its result. The
        // lambda captures store and job by reference, so the pages it writes land in this test's
        // store.
        QCOMPARE(int(status.runJob(job, [&] { return render(store, job); })), int(JobResult::Completed));
        // A lower bound of 450 ms leaves room for timer granularity under the half second.
        QVERIFY(clock.elapsed() >= 450); // half a second to read it
        // Lines are joined by carriage returns, with an empty line before the final message.
        QCOMPARE(status.statusText(),
                 QStringLiteral("Printing Page 3\rPrinting Report Page\r\rReport Completed!"));
        QCOMPARE(store.pageCount(), 3);
    }

    // One row for each way of cancelling: the button and rejecting the window.
    void cancelStopsAfterThePage_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("Cancel") << false;
        QTest::newRow("closing the window") << true;
    }
    void cancelStopsAfterThePage() {
        QFETCH(bool, byClosing);
        PageStore store;
        PrintJob job(ReportRenderer::pageSetupOf(m_def));
        ReportStatusDialog status;
        auto *cancel = status.findChild<QPushButton *>(QStringLiteral("B_Cancel"));
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
        // The user acts while the first page's events are let through.
        bool cancelled = false;
        // A zero-delay timer can only fire once runJob lets events through, so betweenPages is
        // installed from inside the running job. The flag makes it cancel on its first call only.
        // processEvents on every call lets the click or the reject reach the window before the
        // next page.
        QTimer::singleShot(0, &status, [&] {
            job.betweenPages = [&] {
                if (!cancelled) {
                    cancelled = true;
                    if (byClosing)
                        status.reject();
                    else
                        cancel->click();
                }
                QCoreApplication::processEvents();
            };
        });
        bool stayed = false;
        // One second later the job has already stopped. The window should still be showing, and
        // this click on the button, which by then reads OK, is the test's way out.
        QTimer::singleShot(1000, &status, [&] {
            stayed = status.isVisible(); // the window stays for the user
            cancel->click();
        });
        QCOMPARE(int(status.runJob(job, [&] { return render(store, job); })), int(JobResult::Canceled));
        QVERIFY(stayed);
        // Only the page rendered before the cancel is kept: one page of three.
        QCOMPARE(store.pageCount(), 1);
        QVERIFY(status.statusText().endsWith(QLatin1String("\rReport Canceled!")));
        QCOMPARE(cancel->text(), QStringLiteral("OK"));
    }

    void thePreviewPagesAndZooms() {
        PageStore store;
        PrintJob job(ReportRenderer::pageSetupOf(m_def));
        QCOMPARE(int(render(store, job)), int(JobResult::Completed));
        QElapsedTimer clock;
        clock.start();
        ReportPreview preview(store);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Measures the time from constructing the preview to its first exposure, and it must stay
        // under one second.
        const qint64 firstPageMs = clock.elapsed();
        qInfo("first page shown in %lld ms", firstPageMs);
        QVERIFY(firstPageMs < 1000);
        QCOMPARE(preview.windowTitle(), QStringLiteral("Report Preview"));
        auto *label = preview.findChild<QLabel *>(QStringLiteral("PageOf"));
        auto *zoomBox = preview.findChild<QLineEdit *>(QStringLiteral("ZoomPercent"));
        auto *pageBox = preview.findChild<QLineEdit *>(QStringLiteral("PageNumber"));
        QVERIFY(label && zoomBox && pageBox);
        QCOMPARE(label->text(), QStringLiteral("Page 1 of 3"));
        QCOMPARE(zoomBox->text(), QStringLiteral("100.0"));
        // Each of these action names must exist; QVERIFY2 reports the one that is missing.
        for (const char *text : {"Zoom In", "Zoom Out", "Zoom Page Width", "Zoom Whole Page", "Prev Page",
                                 "Next Page", "Print", "Done"})
            QVERIFY2(preview.action(QLatin1String(text)), text);
        // On page 1, Prev Page starts disabled.
        QVERIFY(!preview.action(QStringLiteral("Prev Page"))->isEnabled());

        preview.action(QStringLiteral("Next Page"))->trigger();
        QCOMPARE(label->text(), QStringLiteral("Page 2 of 3"));
        pageBox->setText(QStringLiteral("3"));
        QTest::keyClick(pageBox, Qt::Key_Return);
        QCOMPARE(label->text(), QStringLiteral("Page 3 of 3"));
        QVERIFY(!preview.action(QStringLiteral("Next Page"))->isEnabled());
        // A page past the end (9 of 3) is refused: the label stays on page 3 and the box is reset
        // to "3".
        pageBox->setText(QStringLiteral("9"));
        QTest::keyClick(pageBox, Qt::Key_Return);
        QCOMPARE(label->text(), QStringLiteral("Page 3 of 3"));
        QCOMPARE(pageBox->text(), QStringLiteral("3"));
        preview.action(QStringLiteral("Prev Page"))->trigger();
        QCOMPARE(preview.currentPage(), 2);

        // Zoom In goes from 100.0 to 125.0, and two Zoom Outs give 100.0 and then 80.0, which fits
        // a factor of 1.25 each way.
        preview.action(QStringLiteral("Zoom In"))->trigger();
        QCOMPARE(zoomBox->text(), QStringLiteral("125.0"));
        preview.action(QStringLiteral("Zoom Out"))->trigger();
        preview.action(QStringLiteral("Zoom Out"))->trigger();
        QCOMPARE(zoomBox->text(), QStringLiteral("80.0"));
        zoomBox->setText(QStringLiteral("150"));
        QTest::keyClick(zoomBox, Qt::Key_Return);
        QCOMPARE(preview.zoom(), 150.0);
        QVERIFY(preview.isVisible()); // Enter did not close it

        auto *area = preview.findChild<QScrollArea *>(QStringLiteral("PreviewArea"));
        QScrollBar *v = area->verticalScrollBar();
        QScrollBar *h = area->horizontalScrollBar();
        // End jumps to the bottom, Home to the top, and PageDown moves one viewport height,
        // clamped at the scroll bar's maximum.
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(v->value(), v->maximum());
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(v->value(), 0);
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(v->value(), qMin(v->maximum(), area->viewport()->height()));
        QTest::keyClick(&preview, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(v->value() > 0);
        // Ctrl+Shift+Right moves one viewport width and Ctrl+Left one single step back, never
        // below 0. For example, with a 600-pixel viewport, a maximum of 1000 and a step of 20, the
        // values are 600 and then 580.
        QTest::keyClick(&preview, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h->value(), qMin(h->maximum(), area->viewport()->width()));
        QTest::keyClick(&preview, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(h->value(), qMax(0, qMin(h->maximum(), area->viewport()->width()) - h->singleStep()));

        // At page width nothing scrolls sideways; at whole page nothing scrolls either way.
        preview.action(QStringLiteral("Zoom Page Width"))->trigger();
        QCOMPARE(h->maximum(), 0);
        preview.action(QStringLiteral("Zoom Whole Page"))->trigger();
        QCOMPARE(v->maximum(), 0);
        QCOMPARE(h->maximum(), 0);

        // Page 1 at page width in a 700×900 window is saved as a screenshot. processEvents lets
        // the resize and zoom lay out before the grab.
        preview.resize(700, 900);
        preview.setPage(1);
        preview.action(QStringLiteral("Zoom Page Width"))->trigger();
        QCoreApplication::processEvents();
        const QString shot = QStringLiteral("/tmp/gearbook-report-preview.png");
        QVERIFY(preview.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }

    void printFromThePreviewIntoAPdf() {
        PageStore store;
        PrintJob job(ReportRenderer::pageSetupOf(m_def));
        QCOMPARE(int(render(store, job)), int(JobResult::Completed));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        // Queues one printer choice holding the PDF path, for choosePrinter to hand out.
        m_book.prompt().printers << Prompt::PrinterChoice{QString(), path, 1};
        ReportPreview preview(store);
        // The Print action calls this hook. It asks the prompt for a printer and prints the stored
        // pages with the same page setup the renderer used.
        preview.printRequested = [&] {
            Prompt::PrinterChoice choice;
            QVERIFY(prompt().choosePrinter(QStringLiteral("Print"), choice));
            QVERIFY(printPages(store, ReportRenderer::pageSetupOf(m_def), choice));
        };
        preview.action(QStringLiteral("Print"))->trigger();
        QProcess p;
        // pdftotext with "-" writes the extracted text to standard output.
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Finding the last record proves that every page reached the PDF.
        QVERIFY2(text.contains(QLatin1String("Component 149")), qPrintable(text.left(300)));
        QCOMPARE(text.count(QLatin1String("Components")), 1); // the title on the first page only
        preview.action(QStringLiteral("Done"))->trigger();
        QCOMPARE(preview.result(), int(QDialog::Accepted));
    }

    void theLoadWindowDeletesOnlyOnOk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.dat"));
        ReportList list;
        for (const char *name : {"First", "Second", "Third"}) {
            ReportRec r;
            r.name = QLatin1String(name);
            r.title = r.name + QStringLiteral(" title");
            list.append(r);
        }
        QVERIFY(list.saveList(path));
        const QByteArray before = test::readAll(path);
        ReportRec current;
        {
            ReportLoadDialog dialog(path, current);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Report Template"));
            QCOMPARE(dialog.list()->count(), 3);
            QCOMPARE(dialog.list()->selectedItems().size(), 0);
            // Deletes row 0 (First) after a queued Yes answer to the confirmation prompt.
            dialog.list()->setCurrentRow(0);
            m_book.prompt().answers << Prompt::Yes;
            dialog.deleteSelected();
            QCOMPARE(m_book.prompt().shown.last().text, QStringLiteral("Delete Selected Item?"));
            QCOMPARE(dialog.list()->count(), 2);
            dialog.reject();
        }
        QCOMPARE(test::readAll(path), before); // Cancel: untouched
        {
            ReportLoadDialog dialog(path, current);
            // Row 1 is Second. Once it is deleted, Third moves up to row 1, and OK loads that row
            // into current.
            dialog.list()->setCurrentRow(1);
            m_book.prompt().answers << Prompt::Yes;
            dialog.deleteSelected();
            dialog.list()->setCurrentRow(1); // Third
            dialog.acceptChoice();
        }
        // Reading the file back shows that OK wrote the delete.
        ReportList back;
        QVERIFY(back.loadList(path));
        QCOMPARE(back.names(), (QStringList{QStringLiteral("First"), QStringLiteral("Third")}));
        QCOMPARE(current.name, QStringLiteral("Third"));
        QCOMPARE(current.title, QStringLiteral("Third title"));
        // Nothing deleted: the file is not written, so a tail it could not read stays.
        test::writeAll(path, test::readAll(path).chopped(1) + QByteArray("\x05junk", 5));
        const QByteArray damaged = test::readAll(path);
        {
            // OK with nothing deleted must still load the chosen record, First, while the damaged
            // bytes stay as written.
            ReportLoadDialog dialog(path, current);
            dialog.list()->setCurrentRow(0);
            dialog.acceptChoice();
        }
        QCOMPARE(test::readAll(path), damaged);
        QCOMPARE(current.name, QStringLiteral("First"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
