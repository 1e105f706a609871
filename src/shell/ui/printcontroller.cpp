/*
 * Ties the Print and Print Record commands to the printing flow. openPrintDialog checks the
 * database and the left page, asks for a standard report or labels, and opens the matching
 * settings dialog, whose callbacks call printReport or printLabels. Each of these builds a
 * ReportSource over the data table, the sort index and the current letter, checks the settings,
 * and hands a renderer to runJob. runJob runs it under a status dialog, either straight to a
 * chosen printer or into a PageStore for a preview that can print the stored pages. m_printer
 * keeps the last printer chosen for the next job, always with one copy.
 */
#include "shell/ui/printcontroller.h"

#include "app/prompt.h"
#include "platform/dbase/table.h"
#include "printing/labeloutput.h"
#include "printing/labelrenderer.h"
#include "printing/pagepainter.h"
#include "printing/pagestore.h"
#include "printing/printjob.h"
#include "printing/reportoutput.h"
#include "printing/reportrenderer.h"
#include "printing/ui/labeldialog.h"
#include "printing/ui/printtypedialog.h"
#include "printing/ui/reportdialog.h"
#include "printing/ui/reportpreview.h"
#include "printing/ui/reportprinter.h"
#include "printing/ui/reportstatusdialog.h"
#include "shell/appcontext.h"
#include "shell/leftpage.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "store/database.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QAction>

namespace gb::shell {

using namespace gb::printing;

PrintController::PrintController(AppContext &context, BookController &book, MainWindow &window,
                                 QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    QAction *print = m_window.commands()->action(BookCommands::Print);
    print->setEnabled(true);
    // Print covers the record set, and Print Record the one record on the right page.
    connect(print, &QAction::triggered, this, [this] { openPrintDialog(false); });
    QAction *record = m_window.commands()->action(BookCommands::PrintRecord);
    record->setEnabled(true);
    connect(record, &QAction::triggered, this, [this] { openPrintDialog(true); });
}

QList<FieldListComposer::Field> PrintController::recordFields() const {
    QList<FieldListComposer::Field> out;
    store::Database *db = m_context.database();
    // Field n of the report is read from table column n + 1. A field whose column is missing, or
    // that is asked for while the table is closed, keeps the default kind but still gets its
    // caption.
    for (int field = 1; field <= ReportRec::kFieldCount; ++field) {
        const int column = field + 1;
        FieldListComposer::Field f;
        f.caption = m_context.schema().caption(field);
        if (db && db->data().isOpen() && column < db->data().fieldCount())
            f.kind = FieldListComposer::kindOfType(db->data().field(column).type);
        out << f;
    }
    return out;
}

bool PrintController::findRightPageRecord() {
    store::Database *db = m_context.database();
    LeftPageWidget *left = m_book.leftPage();
    if (!db || !left)
        return false;
    dbase::DbfTable &table = db->data();
    // A current record number of 0 means no record is shown, so the user gets the empty record
    // message at once.
    const uint32_t wanted = left->page().currentRecordNumber;
    // A linear walk from the first row; on success the table's cursor is left on the record found.
    if (wanted != 0)
        for (table.first(); !table.eof(); table.next())
            if (uint32_t(table.asInteger(store::kRecordNumberColumn)) == wanted)
                return true;
    prompt().information(kEmptyRecord);
    return false;
}

void PrintController::openPrintDialog(bool oneRecord) {
    store::Database *db = m_context.database();
    // Nothing happens when there is no open table or left page, or when saveBeforeCommand gives
    // false.
    if (!db || !db->data().isOpen() || !m_book.leftPage() || !m_book.saveBeforeCommand())
        return;
    if (oneRecord && !findRightPageRecord())
        return;
    PrintTypeDialog chooser(oneRecord, &m_window);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString programFolder = m_context.folders().programFolder;
    if (chooser.choice() == PrintTypeDialog::StandardReport) {
        ReportDialog dialog(m_context.report(), recordFields(), oneRecord,
                            m_context.dataFile(QStringLiteral("report.dat")), &m_window);
        // The callbacks run while the modal dialog is open and print with its settings as they
        // stand. The dialog's preview flag picks between a preview and a printer.
        dialog.printRequested = [this, oneRecord](bool preview) {
            printReport(oneRecord, preview ? Target::Preview : Target::Printer);
        };
        dialog.selectRequested = [this] { selectPrinter(); };
        dialog.exec();
    } else {
        LabelDialog dialog(m_labels, recordFields(), oneRecord, programFolder,
                           m_context.dataFile(QStringLiteral("label.dat")), &m_window);
        dialog.printRequested = [this, oneRecord](bool preview, int copies) {
            printLabels(oneRecord, preview ? Target::Preview : Target::Printer, copies);
        };
        dialog.selectRequested = [this] { selectPrinter(); };
        dialog.exec();
    }
}

void PrintController::selectPrinter() {
    if (!printersInstalled()) {
        prompt().warning(kNoPrinters);
        return;
    }
    // The choice starts from the remembered printer and replaces it only when the user confirms.
    Prompt::PrinterChoice choice = m_printer;
    if (prompt().choosePrinter(kSelectCaption, choice))
        remember(choice);
}

void PrintController::remember(const Prompt::PrinterChoice &choice) {
    m_printer = choice;
    // Copies are reset so the next job starts from one.
    m_printer.copies = 1; // copies are asked for each job
}

void PrintController::runJob(const PageSetup &setup, bool centimetres, Target target, const Runner &runner) {
    LeftPageWidget *left = m_book.leftPage();
    PrintJob job(setup);
    auto run = [&](PageSink &sink) {
        ReportStatusDialog status(&m_window);
        // The status dialog runs the renderer. Afterwards the left page is refreshed and a failure
        // shows the job's error text.
        const JobResult result = status.runJob(job, [&] { return runner(job, sink); });
        if (left)
            left->refresh(); // the job walked the record set
        if (result == JobResult::Failed)
            prompt().error(job.errorText());
        return result;
    };
    // A printer or PDF file for the pages: false when none was chosen or there is none.
    auto choosePrinter = [this](Prompt::PrinterChoice &choice) {
        choice = m_printer;
        if (!prompt().choosePrinter(kSetupCaption, choice))
            return false;
        remember(choice);
        // A PDF file is accepted even when no printers are installed.
        if (choice.pdfFile.isEmpty() && !printersInstalled()) {
            prompt().warning(kNoPrinters);
            return false;
        }
        return true;
    };

    if (target == Target::Printer) {
        Prompt::PrinterChoice choice;
        if (!choosePrinter(choice))
            return;
        const std::unique_ptr<QPrinter> printer = printerFor(choice, setup);
        DeviceSink sink(*printer, setup);
        // The sink is finished unless the job failed, so a job that ended any other way still
        // finishes the sink; a false finish is reported as a print error.
        if (run(sink) != JobResult::Failed && !sink.finish())
            prompt().error(kCannotPrint);
        return;
    }
    PageStore pages;
    // Only a completed job gets a preview.
    if (run(pages) != JobResult::Completed)
        return;
    ReportPreview preview(pages, &m_window);
    preview.setCentimetres(centimetres);
    // Printing from the preview sends the stored pages to a newly chosen printer without running
    // the renderer again. The reference captures stay valid because preview.exec() is modal and
    // returns inside this function.
    preview.printRequested = [&] {
        Prompt::PrinterChoice choice;
        if (choosePrinter(choice) && !printPages(pages, setup, choice))
            prompt().error(kCannotPrint);
    };
    preview.exec();
}

void PrintController::printReport(bool oneRecord, Target target) {
    store::Database *db = m_context.database();
    LeftPageWidget *left = m_book.leftPage();
    // The checks are made again because this runs from the dialog's callback, after the user may
    // have changed things.
    if (!db || !db->data().isOpen() || !left || !m_book.saveBeforeCommand())
        return;
    if (oneRecord && !findRightPageRecord())
        return;
    dbase::DbfTable &table = db->data();
    // A non-empty text from checkPage is a warning, and then nothing is printed.
    const ReportRec def = printableDefinition(m_context.report(), table);
    const QString check = ReportRenderer::checkPage(def);
    if (!check.isEmpty()) {
        prompt().warning(check);
        return;
    }
    ReportSource source;
    source.table = &table;
    source.schema = &m_context.schema();
    source.index = m_context.sortIndex();
    source.letter = left->page().currentLetter;
    source.oneRecord = oneRecord;
    ReportRenderer renderer(def, source);
    // The centimetres flag comes from the report's units and is only passed to the preview.
    runJob(ReportRenderer::pageSetupOf(def), def.units == ReportRec::Centimeters, target,
           [&](PrintJob &job, PageSink &sink) { return renderer.run(job, sink); });
}

void PrintController::printLabels(bool oneRecord, Target target, int copies) {
    store::Database *db = m_context.database();
    LeftPageWidget *left = m_book.leftPage();
    if (!db || !db->data().isOpen() || !left || !m_book.saveBeforeCommand())
        return;
    if (oneRecord && !findRightPageRecord())
        return;
    dbase::DbfTable &table = db->data();
    // The copies come from the label dialog, not from m_printer, which always keeps one copy.
    const LabelSettings settings = LabelSettings::of(printableLabels(m_labels, table), copies);
    const QString check = LabelRenderer::checkGeometry(settings);
    if (!check.isEmpty()) {
        prompt().warning(check);
        return;
    }
    ReportSource source;
    source.table = &table;
    source.schema = &m_context.schema();
    source.index = m_context.sortIndex();
    source.letter = left->page().currentLetter;
    source.oneRecord = oneRecord;
    LabelRenderer renderer(settings, source);
    // The units are read from m_labels itself, not from the printable copy made for the settings.
    runJob(settings.page, m_labels.units == LabelRec::Centimeters, target,
           [&](PrintJob &job, PageSink &sink) { return renderer.run(job, sink); });
}

} // namespace gb::shell
