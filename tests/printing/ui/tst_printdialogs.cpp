// The print-type chooser, the report dialog and the label dialog: their rules on their own, and
// a report and a sheet of labels composed through the running program's windows, previewed and
// printed into PDF files that are read back.

#include "printing/labelrec.h"
#include "printing/reportrec.h"
#include "printing/ui/fieldlistpanel.h"
#include "printing/ui/labeldialog.h"
#include "printing/ui/numberbox.h"
#include "printing/ui/printtypedialog.h"
#include "printing/ui/reportdialog.h"
#include "printing/ui/reportpreview.h"
#include "shell/appcontext.h"
#include "shell/ui/printcontroller.h"
#include "shell/ui/programbody.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace gb;
using namespace gb::printing;
using Kind = FieldListComposer::Kind;

namespace {

// Same reader as in the print-command test: standard output of pdftotext -layout, waiting at most
// 30 seconds, and an empty string if the tool fails.
QString pdfText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Price is a number only when withNumber is true. The report dialog shows its Totals group only
// when a number field is present. Notes is the one memo field.
QList<FieldListComposer::Field> someFields(bool withNumber) {
    return {{QStringLiteral("Name"), Kind::Text},
            {QStringLiteral("Producer"), Kind::Text},
            {QStringLiteral("Notes"), Kind::Memo},
            {QStringLiteral("Price"), withNumber ? Kind::Number : Kind::Text}};
}

// A missing child is logged by name and returned as null, so the caller's own check fails.
template <typename T> T *child(QWidget *w, const char *name) {
    T *found = w->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// QVERIFY here returns from this helper only. A failure is still recorded against the test, but
// the caller goes on. A disabled button counts as a failure instead of being clicked.
void click(QWidget *w, const char *name) {
    QAbstractButton *b = child<QAbstractButton>(w, name);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The folder of stock files in the source tree. A missing av_na.ini there is reported with this
// path, as in withoutAStockFileTheKindTurnsCustom.
QString stockPath() {
    return QStringLiteral(GB_SOURCE_DIR "/../data");
}

} // namespace

// Each test builds its own dialogs or program. Only the output folder is shared.
class TestPrintDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;

private Q_SLOTS:
    // The C locale fixes the decimal point, so texts such as "2.54" compare the same on any
    // system.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // false gives the "Print" title and true gives "Print Record". Standard Report starts checked,
    // and choice() follows whichever option is checked.
    void theChooserOffersAReportOrLabels() {
        PrintTypeDialog all(false);
        QCOMPARE(all.windowTitle(), QStringLiteral("Print"));
        QVERIFY(all.option(PrintTypeDialog::StandardReport)->isChecked());
        QCOMPARE(all.option(PrintTypeDialog::StandardReport)->text(), QStringLiteral("Standard Report"));
        QCOMPARE(all.option(PrintTypeDialog::Labels)->text(), QStringLiteral("Labels"));
        PrintTypeDialog one(true);
        QCOMPARE(one.windowTitle(), QStringLiteral("Print Record"));
        one.option(PrintTypeDialog::Labels)->setChecked(true);
        QCOMPARE(one.choice(), PrintTypeDialog::Labels);
    }

    // Column 0 is 250 hundredths wide, shown as "2.5". Column 1 is in line with width 0, and the
    // included list marks it with "+ ". The true argument gives the one-record title.
    void theReportDialogOpensOnTheDefinition() {
        test::ScriptedPrompt prompt;
        ReportRec def;
        def.addColumn(0, 250);
        def.addColumn(1, 0);
        def.setInLine(1, true);
        ReportDialog d(def, someFields(false), true, m_out.filePath(QStringLiteral("report.dat")));
        QCOMPARE(d.windowTitle(), QStringLiteral("Print Report - One Record"));
        QCOMPARE(d.tabs()->tabText(0), QStringLiteral("Fields"));
        QCOMPARE(d.tabs()->count(), 5);
        QCOMPARE(d.fields()->included()->item(1)->text(), QStringLiteral("+ Producer"));
        QCOMPARE(d.fields()->included()->currentRow(), 0);
        QCOMPARE(child<QLineEdit>(&d, "E_Width")->text(), QStringLiteral("2.5"));
        // No number field: no Totals.
        QVERIFY(child<QGroupBox>(&d, "RG_Totals")->isHidden());
        // The dialog is never shown, so the check uses isVisibleTo(&d) instead of isVisible().
        QVERIFY(!child<QPushButton>(&d, "B_Previous")->isVisibleTo(&d));
    }

    // The default units are inches. Left 1 becomes 2.54 cm, and page width 8.5 becomes 21.59 (8.5
    // × 2.54). Switching back gives exactly 1 and 8.5.
    void unitsConvertThereAndBack() {
        ReportRec def;
        ReportDialog d(def, someFields(true), false, m_out.filePath(QStringLiteral("report.dat")));
        QVERIFY(!child<QGroupBox>(&d, "RG_Totals")->isHidden());
        click(&d, "RG_Units_1");
        QCOMPARE(child<QLineEdit>(&d, "E_Left")->text(), QStringLiteral("2.54"));
        QCOMPARE(child<QLineEdit>(&d, "E_PageWidth")->text(), QStringLiteral("21.59"));
        click(&d, "RG_Units_0");
        QCOMPARE(child<QLineEdit>(&d, "E_Left")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(&d, "E_PageWidth")->text(), QStringLiteral("8.5"));
        // With the left margin re-entered in inches and the units switched to centimetres, accept
        // writes the units and the converted margins into def. The right margin's default 1
        // arrives as "2.54".
        child<QLineEdit>(&d, "E_Left")->setText(QStringLiteral("1"));
        click(&d, "RG_Units_1");
        d.accept();
        QCOMPARE(def.units, uint8_t(ReportRec::Centimeters));
        QCOMPARE(def.marginRight, QStringLiteral("2.54"));
    }

    // A definition already in centimetres is shown as stored. 2.5 stays 2.5 and is not converted
    // again.
    void aCentimetreDefinitionLoadsUnconverted() {
        ReportRec def;
        def.units = ReportRec::Centimeters;
        def.marginLeft = QStringLiteral("2.5");
        ReportDialog d(def, someFields(true), false, m_out.filePath(QStringLiteral("report.dat")));
        QVERIFY(child<QRadioButton>(&d, "RG_Units_1")->isChecked());
        QCOMPARE(child<QLineEdit>(&d, "E_Left")->text(), QStringLiteral("2.5"));
    }

    // The rows layout hides the width and switches the grid off; a click on Totals leaves the
    // user's grid choice alone.
    void layoutGridAndTotals() {
        ReportRec def;
        def.grid = ReportRec::NoGrid;
        ReportDialog d(def, someFields(true), false, m_out.filePath(QStringLiteral("report.dat")));
        // Shown so that isVisible() reflects the layout's hiding of the width box.
        d.show();
        click(&d, "B_IncludeAll");
        QVERIFY(child<QLineEdit>(&d, "E_Width")->isVisible());
        // Turning Totals on switches the grid from NoGrid to the second grid option.
        click(&d, "RG_Totals_1");
        QVERIFY(child<QRadioButton>(&d, "RG_Grid_1")->isChecked());
        // The rows layout hides the width box and disables the whole grid group.
        click(&d, "RG_Layout_1");
        QVERIFY(!child<QLineEdit>(&d, "E_Width")->isVisible());
        QVERIFY(!child<QGroupBox>(&d, "RG_Grid")->isEnabled());
        // Back in columns, the grid is off again (first option).
        click(&d, "RG_Layout_0");
        QVERIFY(child<QRadioButton>(&d, "RG_Grid_0")->isChecked());
        // Here the grid is chosen by hand, so turning Totals off must leave it on.
        click(&d, "RG_Grid_1");
        click(&d, "RG_Totals_0");
        QVERIFY(child<QRadioButton>(&d, "RG_Grid_1")->isChecked());
    }

    void theWidthBoxKeepsTwoDecimalsAndTheKeyFilterHolds() {
        ReportRec def;
        ReportDialog d(def, someFields(true), false, m_out.filePath(QStringLiteral("report.dat")));
        d.show();
        click(&d, "B_Include");
        auto *width = child<QLineEdit>(&d, "E_Width");
        width->selectAll();
        // Typing "1.2345" keeps only two decimals, "1.23". The letter and minus sign that follow
        // are refused.
        QTest::keyClicks(width, QStringLiteral("1.2345"));
        QCOMPARE(width->text(), QStringLiteral("1.23"));
        QTest::keyClicks(width, QStringLiteral("x-"));
        QCOMPARE(width->text(), QStringLiteral("1.23"));
        d.accept();
        // 1.23 is stored as 123 hundredths.
        QCOMPARE(def.columnWidth(0), 123);
        // Pasted text goes through the validator.
        auto *left = child<QLineEdit>(&d, "E_Left");
        left->clear();
        // Puts non-numeric text on the clipboard. paste() must leave the box empty, because
        // pasting meets the same validator as typing.
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        left->paste();
        QCOMPARE(left->text(), QString());
    }

    void saveAsksForANewName() {
        test::ScriptedPrompt prompt;
        const QString path = m_out.filePath(QStringLiteral("saved.dat"));
        ReportRec def;
        ReportDialog d(def, someFields(true), false, path);
        d.show();
        click(&d, "B_IncludeAll");
        // The first save is answered with "First". The second is answered with "First" again, then
        // an empty name, then "Second".
        prompt.texts << QStringLiteral("First");
        d.save();
        prompt.texts << QStringLiteral("First") << QString() << QStringLiteral("Second");
        d.save();
        QStringList messages;
        for (const Prompt::Message &m : prompt.shown)
            messages << m.text;
        // Two of the answers bring up the in-use warning.
        QCOMPARE(messages.count(QStringLiteral("This Name Is Already In Use. Please Try Again.")), 2);
        QCOMPARE(prompt.shown.first().caption, QStringLiteral("Save Report Template"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("Enter Report Name:"));
        // The dialog is never accepted, so def keeps an empty name whatever was saved.
        QCOMPARE(def.name, QString());
    }

    // From av_na.ini in the stock folder, the default stock AV 12_294 gives 3 across, 10 down and
    // width 2.625. Stock sizes are read-only, the shape group is disabled, and no message is
    // shown.
    void theLabelDialogReadsTheDefaultStock() {
        test::ScriptedPrompt prompt;
        LabelRec def;
        LabelDialog d(def, someFields(true), false, stockPath(), m_out.filePath(QStringLiteral("label.dat")));
        QCOMPARE(d.windowTitle(), QStringLiteral("Print Labels"));
        QCOMPARE(d.tabs()->count(), 6);
        QCOMPARE(child<QComboBox>(&d, "CB_Stock")->currentText(), QStringLiteral("AV 12_294"));
        QCOMPARE(child<QLineEdit>(&d, "E_Across")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(&d, "E_Down")->text(), QStringLiteral("10"));
        QCOMPARE(child<QLineEdit>(&d, "E_LabelWidth")->text(), QStringLiteral("2.625"));
        QVERIFY(child<QLineEdit>(&d, "E_LabelWidth")->isReadOnly());
        QVERIFY(!child<QGroupBox>(&d, "RG_Shape")->isEnabled());
        QCOMPARE(child<QLineEdit>(&d, "E_Copies")->text(), QStringLiteral("1"));
        QVERIFY(prompt.shown.isEmpty());
    }

    // Without the stock file, exactly one error names the missing path. The kind falls back to
    // custom (third option), with an empty, editable width.
    void withoutAStockFileTheKindTurnsCustom() {
        test::ScriptedPrompt prompt;
        LabelRec def;
        LabelDialog d(def, someFields(true), false, QStringLiteral("/no/such/folder"),
                      m_out.filePath(QStringLiteral("label.dat")));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text,
                 QStringLiteral("Error! Could not read Label File: /no/such/folder/av_na.ini"));
        QVERIFY(child<QRadioButton>(&d, "RG_LabelType_2")->isChecked());
        QCOMPARE(child<QLineEdit>(&d, "E_LabelWidth")->text(), QString());
        QVERIFY(!child<QLineEdit>(&d, "E_LabelWidth")->isReadOnly());
    }

    void europeanStockInInchesAndLandscapeSwaps() {
        test::ScriptedPrompt prompt;
        LabelRec def;
        LabelDialog d(def, someFields(true), false, stockPath(), m_out.filePath(QStringLiteral("label.dat")));
        d.show();
        // The second kind selects the European stock list.
        click(&d, "RG_LabelType_1");
        auto *stock = child<QComboBox>(&d, "CB_Stock");
        stock->setCurrentText(QStringLiteral("L7670"));
        // setCurrentText does not emit activated, which belongs to user choices, so the signal is
        // emitted by hand to apply L7670.
        Q_EMIT stock->activated(stock->findText(QStringLiteral("L7670")));
        // L7670 shown in inches: width 2.5, 3 across, 4 down. Landscape swaps the counts to 4
        // across and 3 down.
        QCOMPARE(child<QLineEdit>(&d, "E_LabelWidth")->text(), QStringLiteral("2.5"));
        QCOMPARE(child<QLineEdit>(&d, "E_Across")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(&d, "E_Down")->text(), QStringLiteral("4"));
        click(&d, "RG_Orientation_1");
        QCOMPARE(child<QLineEdit>(&d, "E_Across")->text(), QStringLiteral("4"));
        QCOMPARE(child<QLineEdit>(&d, "E_Down")->text(), QStringLiteral("3"));
        QVERIFY(prompt.shown.isEmpty());
    }

    // Typing a stock name applies nothing until Enter; a name without a section says so and
    // turns the kind to custom.
    void theStockBoxAppliesOnEnterNotOnEveryKey() {
        test::ScriptedPrompt prompt;
        LabelRec def;
        LabelDialog d(def, someFields(true), false, stockPath(), m_out.filePath(QStringLiteral("label.dat")));
        d.show();
        // The dialog must be the active window for the key clicks to reach the focused edit.
        QApplication::setActiveWindow(&d);
        auto *stock = child<QComboBox>(&d, "CB_Stock");
        stock->lineEdit()->setFocus();
        stock->lineEdit()->selectAll();
        QTest::keyClicks(stock->lineEdit(), QStringLiteral("AV 5163"));
        QVERIFY(prompt.shown.isEmpty());
        // Typing alone leaves the default stock's 10 rows in place.
        QCOMPARE(child<QLineEdit>(&d, "E_Down")->text(), QStringLiteral("10"));
        QTest::keyClick(stock->lineEdit(), Qt::Key_Return);
        // Return applies AV 5163: 2 across, 5 down.
        QCOMPARE(child<QLineEdit>(&d, "E_Down")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(&d, "E_Across")->text(), QStringLiteral("2"));
        stock->lineEdit()->selectAll();
        // "AV 0" has no section in the stock file. Return brings up one error and turns the kind
        // to custom.
        QTest::keyClicks(stock->lineEdit(), QStringLiteral("AV 0"));
        QTest::keyClick(stock->lineEdit(), Qt::Key_Return);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Error! Could not read Label Parameters."));
        QVERIFY(child<QRadioButton>(&d, "RG_LabelType_2")->isChecked());
    }

    void theLabelFieldsGoBackWithLineNumbersAndTheColoursStay() {
        LabelRec def;
        // A colour and a field list are set before the dialog opens. Both must come back unchanged
        // through accept, and the included list again marks the second field "+ Producer".
        def.bodyFontColor = 0x00FF00;
        def.labelFields = {100, 101, 203};
        LabelDialog d(def, someFields(true), false, stockPath(), m_out.filePath(QStringLiteral("label.dat")));
        QCOMPARE(d.fields()->included()->item(1)->text(), QStringLiteral("+ Producer"));
        d.accept();
        QCOMPARE(def.labelFields, (QList<int32_t>{100, 101, 203}));
        QCOMPARE(def.bodyFontColor, 0x00FF00);
        // No stock name was set, so accept stores the default stock.
        QCOMPARE(def.stockName, QStringLiteral("AV 12_294"));
    }

    // Saves PNGs into GB_SCREENSHOTS, or the temporary folder when it is unset.
    // qWaitForWindowExposed makes sure each window has been painted before grab().
    void screenshots() {
        test::ScriptedPrompt prompt;
        ReportRec def;
        def.addColumn(0, 250);
        def.addColumn(1, 0);
        def.setInLine(1, true);
        def.addColumn(3, 150);
        ReportDialog report(def, someFields(true), false, m_out.filePath(QStringLiteral("r.dat")));
        report.resize(760, 460);
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        const QString dir = qEnvironmentVariable("GB_SCREENSHOTS", QDir::tempPath());
        QVERIFY(report.grab().save(dir + QStringLiteral("/reportdialog.png")));
        // Tab index 2 is grabbed for the page picture. For the label dialog, the same index is
        // grabbed as well.
        report.tabs()->setCurrentIndex(2);
        QVERIFY(report.grab().save(dir + QStringLiteral("/reportdialog-page.png")));
        LabelRec labels;
        labels.labelFields = {100, 101, 203};
        LabelDialog label(labels, someFields(true), false, stockPath(),
                          m_out.filePath(QStringLiteral("l.dat")));
        label.resize(760, 480);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.tabs()->setCurrentIndex(2);
        QVERIFY(label.grab().save(dir + QStringLiteral("/labeldialog.png")));
    }

    // Through the program: Print, "Standard Report", fields composed in the dialog, Preview and
    // Print into PDF files.
    void aReportComposedInTheDialog() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        const QString previewPdf = m_out.filePath(QStringLiteral("preview.pdf"));
        const QString printedPdf = m_out.filePath(QStringLiteral("printed.pdf"));
        // Consumed in order, one per job: the first by the run that Preview starts, the second by
        // the Print button.
        prompt.printers << Prompt::PrinterChoice{QString(), previewPdf, 1}
                        << Prompt::PrinterChoice{QString(), printedPdf, 1};
        auto modals = std::make_unique<test::ModalWindows>();
        bool composed = false;
        // OK with nothing changed keeps Standard Report, which the chooser checks by default.
        modals->answer(QStringLiteral("PrtDlg"), [](QWidget *w) { click(w, "B_OK"); });
        // The status window needs no answer.
        modals->answer(QStringLiteral("ReportForm"), [](QWidget *) {});
        modals->answer(QStringLiteral("RptPreviewForm"), [](QWidget *w) {
            auto *preview = qobject_cast<ReportPreview *>(w);
            if (!preview || !preview->isVisible())
                return;
            preview->action(QStringLiteral("Print"))->trigger();
            preview->action(QStringLiteral("Done"))->trigger();
        });
        // The dialog's steps run from its own event loop, so that the windows they open are
        // answered too.
        modals->answer(QStringLiteral("ReportDlg"), [&composed](QWidget *w) {
            // The handler can be called more than once for the same dialog. The guard runs the
            // steps once.
            if (composed)
                return;
            composed = true;
            // w is the timer's context, so the queued steps are dropped if the dialog is deleted
            // first.
            QTimer::singleShot(0, w, [w] {
                auto *d = qobject_cast<ReportDialog *>(w);
                // Row 0 is included as a column. Row 1 is added in line, giving two columns with
                // the second in line.
                d->fields()->allFields()->setCurrentRow(0);
                click(w, "B_Include");
                d->fields()->allFields()->setCurrentRow(1);
                click(w, "B_InLine");
                child<QLineEdit>(w, "E_Title")->setText(QStringLiteral("Composed here"));
                click(w, "B_Preview");
                click(w, "B_Print");
                click(w, "B_Close");
            });
        });
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        for (const auto &[name, producer] :
             {std::pair{"Alpha router", "Acme"}, std::pair{"Bravo switch", "Brightline"}}) {
            book.typeInto(1, QLatin1String(name));
            book.typeInto(2, QLatin1String(producer));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
        // Returns once the dialog has been closed, so composed and the stored definition can be
        // checked.
        body->print()->openPrintDialog(false);
        QVERIFY(composed);
        QVERIFY2(modals->unexpected.isEmpty(), qPrintable(modals->unexpected.join(QLatin1Char(','))));
        const ReportRec &def = body->context().report();
        QCOMPARE(def.columnCount(), 2);
        // The second column holds field 1 and is in line.
        QCOMPARE(def.columnField(1), 1);
        QVERIFY(def.isInLine(1));
        QCOMPARE(def.title, QStringLiteral("Composed here"));
        // The PDFs are read only after shutdown.
        body->shutDown();
        // The preview's print and the dialog's print must contain the same title and records.
        for (const QString &pdf : {previewPdf, printedPdf}) {
            const QString text = pdfText(pdf);
            for (const char *expected :
                 {"Composed here", "Alpha router", "Acme", "Bravo switch", "Brightline"})
                QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(pdf + QLatin1Char('\n') + text));
        }
    }

    void labelsComposedInTheDialog() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        const QString pdf = m_out.filePath(QStringLiteral("labels.pdf"));
        prompt.printers << Prompt::PrinterChoice{QString(), pdf, 1};
        auto modals = std::make_unique<test::ModalWindows>();
        bool composed = false;
        modals->answer(QStringLiteral("PrtDlg"), [](QWidget *w) {
            // Choosing Labels before OK opens the label dialog instead of the report dialog.
            child<QRadioButton>(w, "RB_Labels")->setChecked(true);
            click(w, "B_OK");
        });
        modals->answer(QStringLiteral("ReportForm"), [](QWidget *) {});
        modals->answer(QStringLiteral("RptPreviewForm"), [](QWidget *w) {
            auto *preview = qobject_cast<ReportPreview *>(w);
            if (!preview || !preview->isVisible())
                return;
            preview->action(QStringLiteral("Print"))->trigger();
            preview->action(QStringLiteral("Done"))->trigger();
        });
        modals->answer(QStringLiteral("LabelDlg"), [&composed](QWidget *w) {
            if (composed)
                return;
            composed = true;
            QTimer::singleShot(0, w, [w] {
                auto *d = qobject_cast<LabelDialog *>(w);
                d->fields()->allFields()->setCurrentRow(0);
                click(w, "B_Include");
                d->fields()->allFields()->setCurrentRow(1);
                click(w, "B_InLine");
                // Two copies: each record's label must appear twice in the PDF.
                child<QLineEdit>(w, "E_Copies")->setText(QStringLiteral("2"));
                click(w, "B_Preview");
                // Only Preview runs, so the single queued choice is used by the preview's Print.
                click(w, "B_Close");
            });
        });
        // The stock files as they lie beside the program.
        for (const char *stock : {"av_na.ini", "av_eu.ini"})
            QVERIFY(QFile::copy(stockPath() + QLatin1Char('/') + QLatin1String(stock),
                                folder.prog() + QLatin1Char('/') + QLatin1String(stock)));
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        for (const auto &[name, producer] :
             {std::pair{"Alpha router", "Acme"}, std::pair{"Bravo switch", "Brightline"}}) {
            book.typeInto(1, QLatin1String(name));
            book.typeInto(2, QLatin1String(producer));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
        body->print()->openPrintDialog(false);
        QVERIFY(composed);
        QVERIFY2(modals->unexpected.isEmpty(), qPrintable(modals->unexpected.join(QLatin1Char(','))));
        // The two included fields come back as these two entries.
        QCOMPARE(body->print()->labels().labelFields, (QList<int32_t>{100, 101}));
        body->shutDown();
        const QString text = pdfText(pdf);
        // Name and Producer share one label line, and -layout keeps them together. Each count is 2
        // because of the two copies.
        QCOMPARE(text.count(QStringLiteral("Alpha router Acme")), 2);
        QCOMPARE(text.count(QStringLiteral("Bravo switch Brightline")), 2);
    }
};

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
