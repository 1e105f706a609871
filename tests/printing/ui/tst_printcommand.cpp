// The Print and Print Record commands of the running program: through the print-type chooser
// and the report dialog's Preview, the current report definition runs under the status window
// into the preview, whose Print writes a PDF file; the margin
// warning; the letter tab lifted for the report and back afterwards.

#include "printing/reportrec.h"
#include "printing/ui/reportpreview.h"
#include "printing/ui/reportprinter.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/printcontroller.h"
#include "shell/ui/programbody.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::shell;

namespace {

// Field arguments given to BookDriver::typeInto. The name goes into field 1 and the producer into
// field 2. The other file's tests type into the same two fields by literal number.
constexpr int kName = 1;
constexpr int kProducer = 2;

// Runs pdftotext with -layout, which keeps the words of one printed line together, and with "-",
// which writes the text to standard output. The wait is capped at 30 seconds. Whatever output was
// collected is returned. If the tool is missing or times out, the result is empty and every
// following contains() check fails.
QString pdfText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The members are shared by all test functions. init() clears the counters and the program folder,
// but m_out lives as long as the object, so each test writes its PDF under its own file name.
class TestPrintCommand : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    // Holds the PDF files. Each test reads back only the file it named itself.
    QTemporaryDir m_out;
    QStringList m_previewPages; // what each preview's page label showed
    // Counts distinct status windows: a window is counted once, however often its handler is
    // called for it.
    int m_statusWindows = 0;
    // A QPointer becomes null when its window is deleted, so a later status window compares
    // unequal even though init() never clears this.
    QPointer<QWidget> m_lastStatus;
    // Set from the last visible preview. It is only read right after a preview has run.
    bool m_previewCentimetres = false;

    // The modal windows of a print: the status window closes by itself; the preview prints
    // into pdf (when given) and is closed with Done.
    std::unique_ptr<test::ModalWindows> answerPrintWindows(const QString &pdf) {
        // The handlers live in the returned object, so they answer windows only while the caller
        // keeps it.
        auto modals = std::make_unique<test::ModalWindows>();
        modals->answerPrintDialogsWithPreview();
        modals->answer(QStringLiteral("ReportForm"), [this](QWidget *w) {
            if (m_lastStatus != w) {
                m_lastStatus = w;
                ++m_statusWindows;
            }
        });
        // pdf is captured by value because the handler runs after this function has returned.
        modals->answer(QStringLiteral("RptPreviewForm"), [this, pdf](QWidget *w) {
            auto *preview = qobject_cast<printing::ReportPreview *>(w);
            // The handler can see the widget before it is shown or as another type. Only a visible
            // ReportPreview is read and closed.
            if (!preview || !preview->isVisible())
                return;
            // Records the page label, for example "Page 1 of 1", so tests can check how many
            // previews ran and what they counted.
            m_previewPages << preview->findChild<QLabel *>(QStringLiteral("PageOf"))->text();
            m_previewCentimetres = preview->centimetres();
            // With an empty pdf, as in the margin and direct tests, the preview is only looked at
            // and closed, never printed.
            if (!pdf.isEmpty())
                preview->action(QStringLiteral("Print"))->trigger();
            // Done closes the preview, which lets the command that opened it return to the test.
            preview->action(QStringLiteral("Done"))->trigger();
        });
        return modals;
    }

    // Three records are stored, two of them starting with B. The letter-tab test relies on this:
    // tab B must show Beta modem and Bravo switch but not Alpha router.
    void enterRecords(test::BookDriver &book) {
        for (const auto &[name, producer] :
             {std::pair{"Alpha router", "Acme"}, std::pair{"Bravo switch", "Brightline"},
              std::pair{"Beta modem", "Corvid"}}) {
            book.typeInto(kName, QLatin1String(name));
            book.typeInto(kProducer, QLatin1String(producer));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
    }

    // Widths are in hundredths of the unit: 250 shows as 2.5 in the dialog's width box, and 200 as
    // 2.0. Tests call this again to get the expected title and columns.
    static printing::ReportRec definition() {
        printing::ReportRec def;
        def.title = QStringLiteral("Network gear");
        def.addColumn(0, 250);
        def.addColumn(1, 200);
        return def;
    }

private Q_SLOTS:
    // Runs before each test, so every test starts the program on a fresh folder with zero counters
    // and no recorded pages.
    void init() {
        m_folder.reset();
        m_previewPages.clear();
        m_statusWindows = 0;
    }

    void printRunsIntoThePreviewAndAPdf() {
        test::ScriptedPrompt prompt;
        const QString pdf = m_out.filePath(QStringLiteral("all.pdf"));
        // Declared outside the inner scope so that it can be compared with what shutDown stored in
        // rep.dat.
        printing::ReportRec afterDialog;
        {
            // The inner scope ends the handlers and the program before the PDF and rep.dat are
            // read back.
            std::unique_ptr<test::ModalWindows> modals = answerPrintWindows(pdf);
            auto body = m_folder.start();
            QVERIFY(body);
            test::BookDriver book(*body);
            enterRecords(book);
            // The definition is set directly; this test never composes it in the report dialog.
            body->context().report() = definition();
            // Queues the chooser's answer: output into pdf, one copy. The second and third values
            // are the ones printStraightToTheDevice reads back as pdfFile and copies.
            prompt.printers << Prompt::PrinterChoice{QString(), pdf, 1};
            QAction *print = body->mainWindow()->commands()->action(BookCommands::Print);
            QVERIFY(print->isEnabled());
            // trigger() returns only after every modal window has been answered, so the counts
            // below are final.
            print->trigger();
            QCOMPARE(m_statusWindows, 1);
            // The three short records fit on a single page, and only one preview ran.
            QCOMPARE(m_previewPages, QStringList{QStringLiteral("Page 1 of 1")});
            // unexpected lists windows that no handler answered. They are joined into the failure
            // message.
            QVERIFY2(modals->unexpected.isEmpty(), qPrintable(modals->unexpected.join(QLatin1Char(','))));
            // The dialog gives the page its paper's size; the title and columns stay.
            afterDialog = body->context().report();
            QCOMPARE(afterDialog.title, definition().title);
            QCOMPARE(afterDialog.columns, definition().columns);
            // Shuts the program down while the handlers are still registered.
            body->shutDown();
        }
        const QString text = pdfText(pdf);
        for (const char *expected :
             {"Network gear", "Alpha router", "Bravo switch", "Beta modem", "Brightline"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        // The definition is kept at the end of the run.
        printing::ReportRec stored;
        // The stored copy must equal the one read after the dialog, page size included, not the
        // bare definition().
        stored.readCurrent(m_folder.data() + QStringLiteral("/rep.dat"));
        QCOMPARE(stored, afterDialog);
    }

    // Print Record: only the record on the selected line is printed.
    void printRecordPrintsTheRecordShown() {
        test::ScriptedPrompt prompt;
        const QString pdf = m_out.filePath(QStringLiteral("one.pdf"));
        std::unique_ptr<test::ModalWindows> modals = answerPrintWindows(pdf);
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book);
        body->context().report() = definition();
        printing::ReportRec def = definition();
        def.units = printing::ReportRec::Centimeters;
        def.addColumn(2, 0); // widths of 0 cm: only the first two columns print
        def.setInLine(2, true);
        body->context().report() = def;
        // A negative line means the name was not found in the list.
        const int line = book.lineOf(QStringLiteral("Bravo switch"));
        QVERIFY(line >= 0);
        book.clickLine(line);
        prompt.printers << Prompt::PrinterChoice{QString(), pdf, 1};
        // Alt+P runs Print Record on the selected line. A single preview is expected.
        book.key(Qt::Key_P, Qt::AltModifier);
        QCOMPARE(m_previewPages.size(), 1);
        QVERIFY(m_previewCentimetres); // the rulers in the definition's unit
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Bravo switch")), qPrintable(text));
        // Alpha router is absent from the PDF, so the other records were not printed.
        QVERIFY(!text.contains(QLatin1String("Alpha router")));
        body->shutDown();
    }

    // Margins of 4 on each side must bring up the warning, and nothing may run after it: no status
    // window and no preview.
    void marginsThatLeaveNoRoomAreRefused() {
        test::ScriptedPrompt prompt;
        std::unique_ptr<test::ModalWindows> modals = answerPrintWindows(QString());
        auto body = m_folder.start();
        QVERIFY(body);
        printing::ReportRec def = definition();
        def.marginLeft = QStringLiteral("4");
        def.marginRight = QStringLiteral("4");
        body->context().report() = def;
        body->mainWindow()->commands()->action(BookCommands::Print)->trigger();
        QVERIFY(prompt.shownTexts().contains(
            QStringLiteral("Left/Right Margins too large or Page Width too small!")));
        QCOMPARE(m_statusWindows, 0);
        QVERIFY(m_previewPages.isEmpty());
        body->shutDown();
    }

    // Straight to the chosen printer or file, without the preview; with neither a file nor any
    // printer the job is not started.
    void printStraightToTheDevice() {
        // The file target comes from the PrinterChoice below. No preview is expected, so the
        // handlers get an empty pdf.
        test::ScriptedPrompt prompt;
        const QString pdf = m_out.filePath(QStringLiteral("direct.pdf"));
        std::unique_ptr<test::ModalWindows> modals = answerPrintWindows(QString());
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book);
        body->context().report() = definition();
        // Two copies, with both trailing flags false. The second setup's offer reports the collate
        // flag as false.
        prompt.printers << Prompt::PrinterChoice{QString(), pdf, 2, false, false};
        // With the Printer target, the job goes straight to the file: the status window runs but
        // no preview opens.
        body->print()->printReport(false, PrintController::Target::Printer);
        QCOMPARE(m_statusWindows, 1);
        QVERIFY(m_previewPages.isEmpty());
        QVERIFY(pdfText(pdf).contains(QLatin1String("Beta modem")));
        // The last message shown belongs to the Report Setup step.
        QCOMPARE(prompt.shown.last().caption, QStringLiteral("Report Setup"));

        prompt.shown.clear();
        // The queue of chooser answers is now empty. The only text shown is the choose-printer
        // prompt, and no second status window opens.
        body->print()->printReport(false, PrintController::Target::Printer); // the chooser cancelled
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("choose printer")});
        QCOMPARE(m_statusWindows, 1);
        // The second setup starts where the first ended, but on one copy.
        QCOMPARE(prompt.offered.size(), 2);
        // The first offer had no file. The second offers the file from the first run, with collate
        // off and copies back at 1.
        QCOMPARE(prompt.offered[0].pdfFile, QString());
        QCOMPARE(prompt.offered[1].pdfFile, pdf);
        QVERIFY(!prompt.offered[1].collate);
        QCOMPARE(prompt.offered[1].copies, 1);
        // This part runs only on machines without printers. There, an empty choice must bring up
        // the no-printers message and start no job.
        if (!printing::printersInstalled()) {
            prompt.printers << Prompt::PrinterChoice{};
            body->print()->printReport(false, PrintController::Target::Printer);
            QVERIFY(prompt.shownTexts().contains(
                QStringLiteral("No printers installed on your system! Cannot perform this function.")));
            QCOMPARE(m_statusWindows, 1);
        }
        body->shutDown();
    }

    void theLetterTabComesBack() {
        test::ScriptedPrompt prompt;
        const QString pdf = m_out.filePath(QStringLiteral("letters.pdf"));
        std::unique_ptr<test::ModalWindows> modals = answerPrintWindows(pdf);
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book);
        // Sorting by Name is needed before letter tabs can filter the list by first letter.
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Name:")));
        QVERIFY(book.chooseDisplayMenuItem(QStringLiteral("Letter Tabs/Enabled")));
        book.clickLetter('B');
        QCOMPARE(book.lineTexts(),
                 (QStringList{QStringLiteral("Beta modem"), QStringLiteral("Bravo switch")}));
        body->context().report() = definition();
        prompt.printers << Prompt::PrinterChoice{QString(), pdf, 1};
        body->mainWindow()->commands()->action(BookCommands::Print)->trigger();
        // The report covers every record, including Alpha router, which tab B hides.
        QVERIFY(pdfText(pdf).contains(QLatin1String("Alpha router")));
        // settle() lets queued events run, so that the restored tab is what the list shows.
        test::BookDriver::settle();
        QCOMPARE(book.lineTexts(),
                 (QStringList{QStringLiteral("Beta modem"), QStringLiteral("Bravo switch")}));
        body->shutDown();
    }
};

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
