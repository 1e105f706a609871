#include "shell/ui/printcontroller.h"

#include "app/prompt.h"
#include "platform/dbase/table.h"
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

void PrintController::printReport(bool oneRecord) {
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
    PageStore pages;
    PrintJob job(setup);
    ReportRenderer renderer(def, source);
    JobResult result = JobResult::Completed;
    {
        ReportStatusDialog status(&m_window);
        result = status.runJob(job, [&] { return renderer.run(job, pages); });
    }
    left->refresh(); // the report walked the record set
    if (result == JobResult::Failed) {
        prompt().error(job.errorText());
        return;
    }
    if (result != JobResult::Completed)
        return;
    ReportPreview preview(pages, &m_window);
    preview.printRequested = [&] {
        Prompt::PrinterChoice choice;
        if (!prompt().choosePrinter(QStringLiteral("Print"), choice))
            return;
        if (choice.pdfFile.isEmpty() && !printersInstalled()) {
            prompt().warning(kNoPrinters);
            return;
        }
        if (!printPages(pages, setup, choice))
            prompt().error(QStringLiteral("The report could not be printed."));
    };
    preview.exec();
}

} // namespace gb::shell
