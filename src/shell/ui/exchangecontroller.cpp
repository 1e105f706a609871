/*
 * Wires the Export and Import commands to one sequence: save the shown record, ask for the kind of
 * file, gather the options and a file name, run the exporter or importer inside runWithProgress,
 * then report through showResult. Both commands need an open data table. updateActions re-enables
 * them each time BookController emits databaseShown, and Import also needs importAllowed. Before
 * the work the book lets go of its shown record, and showDatabase follows whether or not the work
 * threw. An ExchangeResult carries the counts, the cancel flag and the written path from the run
 * into the final message.
 */
#include "shell/ui/exchangecontroller.h"

#include "app/prompt.h"
#include "app/ui/progressdialog.h"
#include "exchange/csvexporter.h"
#include "exchange/csvimporter.h"
#include "exchange/dbfexchange.h"
#include "exchange/exchangefields.h"
#include "exchange/textexporter.h"
#include "exchange/textimporter.h"
#include "exchange/ui/dbffiledialog.h"
#include "exchange/ui/exchangeoptionsdialog.h"
#include "exchange/ui/exchangetargetdialog.h"
#include "platform/dbase/dberror.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "store/database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace gb::shell {

using exchange::ExchangeOptionsDialog;
using exchange::ExchangeResult;
using exchange::ExchangeTargetDialog;
using Direction = ExchangeTargetDialog::Direction;
using Kind = ExchangeTargetDialog::Kind;

namespace {

// %1 is the number of records written. The import text has no path because records go into the
// open table. The export text gets the native-separator path after a '\r', the same line break
// showResult uses to join its lines.
const QString kCancelledImport = QStringLiteral("Import cancelled: %1 records were imported and are kept.");
const QString kCancelledExport = QStringLiteral("Export cancelled: %1 records were written to: \r%2");

// The chooser's edit still holds a pattern ("*.*"): no table is named.
bool isPattern(const QString &name) {
    // Any '*' or '?' means the chooser still holds a wildcard. For example "*.DBF" counts as a
    // pattern and "ADDR.DBF" does not.
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

// Connects the two menu actions and the book's databaseShown signal, then sets the actions'
// initial enabled state.
ExchangeController::ExchangeController(AppContext &context, BookController &book, MainWindow &window,
                                       QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    BookCommands *commands = window.commands();
    connect(commands->action(BookCommands::Export), &QAction::triggered, this,
            &ExchangeController::exportRecords);
    connect(commands->action(BookCommands::Import), &QAction::triggered, this,
            &ExchangeController::importRecords);
    connect(&book, &BookController::databaseShown, this, &ExchangeController::updateActions);
    // Without this call the actions keep the state they were created with until the first
    // databaseShown arrives.
    updateActions();
}

void ExchangeController::updateActions() {
    // database() is null when no book is loaded; otherwise its data table must also be open.
    const bool open = m_context.database() && m_context.database()->data().isOpen();
    BookCommands *commands = m_window.commands();
    commands->action(BookCommands::Export)->setEnabled(open);
    // Export needs only an open table. Import also needs importAllowed for the current session and
    // folders.
    commands->action(BookCommands::Import)
        ->setEnabled(open && exchange::importAllowed(m_context.session(), m_context.folders()));
}

// Runs the work synchronously, so the lambdas below can capture locals by reference. result is
// assigned only when work returns normally; on a throw it keeps its old value and false is
// returned.
bool ExchangeController::runWithProgress(
    const QString &caption, bool counting,
    const std::function<exchange::ExchangeResult(const exchange::Progress &)> &work, ExchangeResult &result) {
    app::ProgressDialog *window = app::ProgressDialog::showWith(caption);
    window->setCancellable(true);
    // In counting mode the count text starts as the record label followed by "0". Otherwise it is
    // empty and only the gauge is shown.
    window->setCountText(counting ? exchange::TextImporter::kRecordLabel + QLatin1Char('0') : QString());
    exchange::Progress progress;
    // Looks up the current dialog on every call instead of capturing window, so the call does
    // nothing once no dialog is current.
    progress.caption = [](const QString &text) {
        if (app::ProgressDialog *p = app::ProgressDialog::current())
            p->setCaption(text);
    };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Total and position are set on every step. The count text and event processing are throttled
    // to steps at least 40 ms apart, about 25 times a second. Returning false asks the work to
    // stop. With no dialog it always continues.
    progress.step = [&sinceEvents, counting](const exchange::ProgressStep &step) {
        app::ProgressDialog *p = app::ProgressDialog::current();
        if (!p)
            return true;
        p->setTotal(step.total);
        p->setPosition(step.position);
        if (sinceEvents.elapsed() >= 40) {
            if (counting)
                p->setCountText(exchange::TextImporter::kRecordLabel + QString::number(step.records));
            // The main window is disabled: only the progress window's Cancel takes input.
            QApplication::processEvents();
            sinceEvents.restart();
        }
        // Cancel is read on every step, but a click is only seen after a processEvents call has
        // delivered it.
        return !p->cancelRequested();
    };
    // The main window stays disabled during processEvents, so no other command or edit can start
    // while the table is being walked.
    m_window.setEnabled(false);
    bool ok = true;
    try {
        result = work(progress);
    } catch (const exchange::ExchangeError &e) {
        // Closes the progress window and re-enables the main window before the error prompt. Only
        // ExchangeError and DbError are caught here.
        app::ProgressDialog::closeCurrent();
        m_window.setEnabled(true);
        prompt().error(e.message());
        ok = false;
    } catch (const dbase::DbError &e) {
        app::ProgressDialog::closeCurrent();
        m_window.setEnabled(true);
        prompt().error(e.message());
        ok = false;
    }
    app::ProgressDialog::closeCurrent();
    m_window.setEnabled(true);
    return ok;
}

// Builds one message box. Information is used when the result is complete, Warning otherwise.
void ExchangeController::showResult(const ExchangeResult &result, bool importing, const QString &firstLine) {
    const Prompt::Icon icon = result.complete() ? Prompt::Icon::Information : Prompt::Icon::Warning;
    QString text;
    // A finished import uses importMessage. Every other case starts with the cancel text or
    // firstLine and, when the result is not complete, adds the counts and the first details.
    if (importing && !result.cancelled) {
        text = result.importMessage(); // the counts and the first reasons when not complete
    } else {
        // Example: an export cancelled after 120 records gives "Export cancelled: 120 records were
        // written to: " and then the path on the next line.
        if (result.cancelled)
            text = importing
                       ? kCancelledImport.arg(result.written)
                       : kCancelledExport.arg(result.written).arg(QDir::toNativeSeparators(result.path));
        else
            text = firstLine;
        if (!result.complete())
            text += QLatin1Char('\r') + result.counts();
        const QStringList details = result.complete() ? QStringList() : result.details();
        if (!details.isEmpty())
            text += QLatin1Char('\r') + details.mid(0, 10).join(QLatin1Char('\r'));
    }
    prompt().ask({QString(), text, icon, Prompt::Ok, 0});
}

// Stops at once if there is no database or if saving the shown record returns false.
void ExchangeController::exportRecords() {
    if (!m_context.database() || !m_book.saveBeforeCommand())
        return;
    ExchangeTargetDialog target(Direction::Export, &m_window);
    if (target.exec() != QDialog::Accepted)
        return;
    const Kind kind = target.kind();
    const store::RecordSchema &schema = m_context.schema();

    exchange::TextOptions text;
    exchange::CsvOptions csv;
    QString file;
    // A DBF target is chosen in the folder-based chooser. Text and CSV targets first go through
    // the options dialog and then a save-file dialog.
    if (kind == Kind::Dbf) {
        const QString title = exchange::DbfFileDialog::kExportTitle;
        QString folder;
        try {
            // exchangeFolder can throw. Its message is shown and the export stops.
            folder = exchange::exchangeFolder(m_context.folders());
        } catch (const exchange::ExchangeError &e) {
            prompt().error(e.message());
            return;
        }
        exchange::DbfFileDialog chooser(title, folder, ExchangeOptionsDialog::kExportHelpTopic, &m_window);
        // A rejected chooser and an empty name both end the command without a message.
        if (chooser.exec() != QDialog::Accepted || chooser.fileName().isEmpty())
            return;
        file = chooser.fileName();
        if (isPattern(file)) {
            prompt().error(exchange::DbfExporter::kCannotCreate);
            return;
        }
    } else {
        ExchangeOptionsDialog options(Direction::Export, kind, schema, &m_window);
        if (options.exec() != QDialog::Accepted)
            return;
        // Text and CSV share the chosen field list. Separator and delimiter go only to the text
        // options, so every other CSV option keeps its default.
        text.fields = csv.fields = options.includedFields();
        text.separator = options.separator();
        text.delimiter = options.delimiter();
        // Every kind uses the DBF export title. Only the file filter depends on the kind.
        file = prompt().chooseFileToSave(exchange::DbfFileDialog::kExportTitle,
                                         kind == Kind::Csv ? kCsvFilter : kTextFilter);
        if (file.isEmpty())
            return;
    }

    // Built for every kind because the work lambda captures it by reference; only the DBF case
    // calls run.
    exchange::DbfExporter dbf(m_context.folders());
    bool overwrite = false;
    // The exists check may throw. Declining to overwrite shows the cannot-create message and
    // stops. Accepting passes overwrite = true to run.
    if (kind == Kind::Dbf) {
        try {
            if (dbf.exists(file)) {
                overwrite = prompt().yesNo(exchange::DbfExporter::kAlreadyExists, Prompt::Icon::Warning);
                if (!overwrite) {
                    prompt().error(exchange::DbfExporter::kCannotCreate);
                    return;
                }
            }
        } catch (const exchange::ExchangeError &e) {
            prompt().error(e.message());
            return;
        }
    }

    // The walk moves the table's record: the book lets go of its own and shows the first one
    // afterwards.
    if (!m_book.letGoOfShownRecord())
        return;
    dbase::DbfTable &table = m_context.database()->data();
    // The record view starts at letter 'A'. The left page's current letter replaces it when that
    // page exists.
    exchange::RecordView view{&table, m_context.sortIndex(), 'A'};
    if (LeftPageWidget *left = m_book.leftPage())
        view.letter = left->page().currentLetter;
    ExchangeResult result;
    // counting is false, so an export shows only the gauge and no record count.
    const bool done = runWithProgress(
        exchange::TextExporter::kCaption, false,
        [&](const exchange::Progress &progress) {
            // Text and CSV return from inside the switch. Dbf breaks out to the dbf.run below, so
            // every kind yields a result.
            switch (kind) {
            case Kind::Text: return exchange::TextExporter(schema, text).run(view, file, progress);
            case Kind::Csv: return exchange::CsvExporter(schema, csv).run(view, file, progress);
            case Kind::Dbf: break;
            }
            return dbf.run(view, file, overwrite, progress);
        },
        result);
    // Called even when the work threw, because the shown record was already let go.
    m_book.showDatabase();
    if (done)
        showResult(result, false,
                   exchange::DbfExporter::successMessage(QDir::toNativeSeparators(result.path)));
}

// Checks the database, the import permission, then the save of the shown record, each before any
// dialog opens.
void ExchangeController::importRecords() {
    if (!m_context.database())
        return;
    // Checked again at the command itself. On failure the actions are refreshed, which disables
    // Import, and nothing else happens.
    if (!exchange::importAllowed(m_context.session(), m_context.folders())) {
        updateActions();
        return;
    }
    if (!m_book.saveBeforeCommand())
        return;
    ExchangeTargetDialog source(Direction::Import, &m_window);
    if (source.exec() != QDialog::Accepted)
        return;
    const Kind kind = source.kind();
    const store::RecordSchema &schema = m_context.schema();

    exchange::TextOptions text;
    QVector<int> fieldOfColumn;
    QString file;
    // The order differs by kind. Text asks for options before the file. CSV asks for the file
    // first, because the options dialog is given a preview of that file's columns.
    switch (kind) {
    case Kind::Dbf: {
        QString folder;
        try {
            folder = exchange::exchangeFolder(m_context.folders());
        } catch (const exchange::ExchangeError &e) {
            prompt().error(e.message());
            return;
        }
        exchange::DbfFileDialog chooser(exchange::DbfFileDialog::kImportTitle, folder,
                                        ExchangeOptionsDialog::kImportHelpTopic, &m_window);
        if (chooser.exec() != QDialog::Accepted || chooser.fileName().isEmpty())
            return;
        file = chooser.fileName();
        if (isPattern(file)) {
            prompt().error(exchange::DbfImporter::kCannotOpen);
            return;
        }
        break;
    }
    case Kind::Text: {
        ExchangeOptionsDialog options(Direction::Import, kind, schema, &m_window);
        if (options.exec() != QDialog::Accepted)
            return;
        text.fields = options.includedFields();
        text.separator = options.separator();
        text.delimiter = options.delimiter();
        file = prompt().chooseFileToOpen(exchange::DbfFileDialog::kImportTitle, kTextFilter);
        if (file.isEmpty())
            return;
        break;
    }
    case Kind::Csv: {
        file = prompt().chooseFileToOpen(exchange::DbfFileDialog::kImportTitle, kCsvFilter);
        if (file.isEmpty())
            return;
        exchange::CsvPreview preview;
        try {
            // The preview read can throw. Its message is shown and the import stops.
            preview = exchange::CsvImporter(schema).preview(file);
        } catch (const exchange::ExchangeError &e) {
            prompt().error(e.message());
            return;
        }
        ExchangeOptionsDialog options(Direction::Import, kind, schema, &m_window);
        options.setPreview(preview);
        if (options.exec() != QDialog::Accepted)
            return;
        // The column-to-field choice made in the dialog. Only the CSV run below uses it.
        fieldOfColumn = options.fieldOfColumn();
        break;
    }
    }

    if (!m_book.letGoOfShownRecord())
        return;
    dbase::DbfTable &table = m_context.database()->data();
    ExchangeResult result;
    const bool done = runWithProgress(
        exchange::TextImporter::kCaption, kind == Kind::Text,
        [&](const exchange::Progress &progress) {
            switch (kind) {
            case Kind::Text: return exchange::TextImporter(schema, text).run(table, file, progress);
            case Kind::Csv: return exchange::CsvImporter(schema).run(table, file, fieldOfColumn, progress);
            case Kind::Dbf: break;
            }
            // Dbf breaks out of the switch to here, like the export path. A new DbfImporter is
            // made for each run.
            return exchange::DbfImporter(m_context.folders()).run(table, file, progress);
        },
        result);
    m_book.showDatabase();
    if (done)
        showResult(result, true, QString());
}

} // namespace gb::shell
