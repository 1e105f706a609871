/*
 * Connects the Summary command to openSummary. openSummary saves the book first, opens a second
 * table object on the same data file (not exclusive, read-only) and builds the list of fields that
 * can be summarised, with their captions. It then runs the summary dialog modally. The dialog's
 * print and graph callbacks, and the graph dialog's print callback, all send their output to the
 * printer through the print controller's jobs, sharing one page setup.
 */
#include "shell/ui/summarycontroller.h"

#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "printing/summaryrenderer.h"
#include "search/ui/summarydialog.h"
#include "search/ui/summarygraphdialog.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/printcontroller.h"
#include "store/database.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QAction>

namespace gb::shell {

SummaryController::SummaryController(AppContext &context, BookController &book, MainWindow &window,
                                     PrintController &print, QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window), m_print(print) {
    QAction *summary = m_window.commands()->action(BookCommands::Summary);
    // The action is enabled once its handler is connected here.
    summary->setEnabled(true);
    connect(summary, &QAction::triggered, this, &SummaryController::openSummary);
}

void SummaryController::openSummary() {
    store::Database *db = m_context.database();
    // A false return from saveBeforeCommand cancels the command, as does a missing database or a
    // closed data table.
    if (!db || !db->data().isOpen() || !m_book.saveBeforeCommand())
        return;
    // A table object of its own, read-only: the book's current record stays where it is.
    dbase::DbfTable table;
    table.setFolder(db->data().folder());
    table.setFileName(db->data().fileName());
    table.setExclusive(false);
    table.setReadOnly(true);
    try {
        // If the table cannot be opened, the error is shown and the command ends.
        table.open();
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
        return;
    }
    QList<search::SummaryDialog::Field> fields;
    for (int number = 1; number <= store::kFieldCount; ++number) {
        // Field number n sits at table column n + 1, so field 1 is column 2. The loop stops at the
        // first field whose column is past the table's last column, so a narrower table offers
        // fewer fields.
        const int column = number + 1;
        if (column >= table.fieldCount())
            break;
        const char type = table.field(column).type;
        // Memo, binary and picture columns (M, B, G) cannot be summarised. Among the rest, N, F
        // and Y columns are marked as numeric.
        if (type == 'M' || type == 'B' || type == 'G')
            continue;
        fields.append(
            {m_context.schema().caption(number), column, type == 'N' || type == 'F' || type == 'Y'});
    }
    const store::FilterState filter =
        m_context.sortIndex() ? m_context.sortIndex()->filterState : store::FilterState::AllRecords;
    search::SummaryDialog dialog(table, fields, filter, &m_window);
    const printing::PageSetup setup = printing::SummaryRenderer::pageSetup(QStringLiteral("Summary"));
    // The callbacks hold setup and the dialog by reference. Both are locals, so the callbacks are
    // only valid while dialog.exec() runs inside this function.
    dialog.printRequested = [this, &setup](const store::Summary &summary, const QStringList &headers,
                                           const QString &title) {
        printing::SummaryRenderer renderer(summary, headers, title);
        m_print.runJob(
            setup, false, PrintController::Target::Printer,
            [&](printing::PrintJob &job, printing::PageSink &sink) { return renderer.run(job, sink); });
    };
    dialog.graphRequested = [this, &setup, &dialog](const store::Summary &summary, const QString &title) {
        search::SummaryGraphDialog graph(summary, title, &dialog);
        graph.printRequested = [this, &setup](const QImage &chart) {
            m_print.runJob(setup, false, PrintController::Target::Printer,
                           [&](printing::PrintJob &job, printing::PageSink &sink) {
                               return printing::printChart(job, sink, chart);
                           });
        };
        // The graph dialog is modal and parented to the summary dialog, so it returns to it when
        // closed.
        graph.exec();
    };
    dialog.exec();
}

} // namespace gb::shell
