#include "shell/ui/printcontroller.h"

#include "app/prompt.h"
#include "platform/dbase/table.h"
#include "printing/pagepainter.h"
#include "printing/pagestore.h"
#include "printing/printjob.h"
#include "printing/reportoutput.h"
#include "printing/reportrenderer.h"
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
#include "store/tableschema.h"

#include <QAction>

namespace gb::shell {

using namespace gb::printing;

PrintController::PrintController(AppContext &context, BookController &book, MainWindow &window,
                                 QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    QAction *print = m_window.commands()->action(BookCommands::Print);
    print->setEnabled(true);
    connect(print, &QAction::triggered, this, [this] { printReport(false); });
    QAction *record = m_window.commands()->action(BookCommands::PrintRecord);
    record->setEnabled(true);
    connect(record, &QAction::triggered, this, [this] { printReport(true); });
}

void PrintController::printReport(bool oneRecord, Target target) {
    store::Database *db = m_context.database();
    LeftPageWidget *left = m_book.leftPage();
    if (!db || !db->data().isOpen() || !left || !m_book.saveBeforeCommand())
        return;
    dbase::DbfTable &table = db->data();
    if (oneRecord) {
        // The record on the right page, found in the record set.
        const uint32_t wanted = left->page().currentRecordNumber;
        bool found = false;
        if (wanted != 0)
            for (table.first(); !table.eof(); table.next())
                if (uint32_t(table.asInteger(store::kRecordNumberColumn)) == wanted) {
                    found = true;
                    break;
                }
        if (!found) {
            prompt().information(kEmptyRecord);
            return;
        }
    }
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

    const PageSetup setup = ReportRenderer::pageSetupOf(def);
    PrintJob job(setup);
    ReportRenderer renderer(def, source);
    auto run = [&](PageSink &sink) {
        ReportStatusDialog status(&m_window);
        const JobResult result = status.runJob(job, [&] { return renderer.run(job, sink); });
        left->refresh(); // the report walked the record set
        if (result == JobResult::Failed)
            prompt().error(job.errorText());
        return result;
    };
    // A printer or PDF file for the pages: false when none was chosen or there is none.
    auto choosePrinter = [](Prompt::PrinterChoice &choice) {
        if (!prompt().choosePrinter(QStringLiteral("Print"), choice))
            return false;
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
        if (run(sink) != JobResult::Failed && !sink.finish())
            prompt().error(kCannotPrint);
        return;
    }
    PageStore pages;
    if (run(pages) != JobResult::Completed)
        return;
    ReportPreview preview(pages, &m_window);
    preview.setCentimetres(def.units == ReportRec::Centimeters);
    preview.printRequested = [&] {
        Prompt::PrinterChoice choice;
        if (choosePrinter(choice) && !printPages(pages, setup, choice))
            prompt().error(kCannotPrint);
    };
    preview.exec();
}

} // namespace gb::shell
