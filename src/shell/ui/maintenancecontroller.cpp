/*
 * Runs the book's Maintenance command: it opens a modal maintenance dialog and carries out each
 * operation the dialog asks for. openMaintenance saves and releases the book's shown record, then
 * keeps m_dialog pointed at the dialog while it is open. Once the dialog closes, if any operation
 * changed data, it resets the sort choice when indexes were reset and reopens the database, and
 * the book shows it again. run asks each operation's questions and calls the matching Maintenance
 * method, with a progress callback where one is taken. It turns a DbError into an error result and
 * reports the message. m_dataChanged and m_indexesReset collect over all operations of one dialog
 * session.
 */
#include "shell/ui/maintenancecontroller.h"

#include "app/prompt.h"
#include "app/ui/confirmdialog.h"
#include "app/ui/progressdialog.h"
#include "platform/dbase/dberror.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/mainwindow.h"
#include "store/database.h"
#include "store/maintenance.h"
#include "store/sortindex.h"
#include "store/ui/logindialog.h"
#include "store/ui/maintenancelogwindow.h"
#include "store/ui/reminderdialog.h"

#include <QAction>
#include <QApplication>

namespace gb::shell {

using store::Maintenance;
using Operation = store::MaintenanceDialog::Operation;

namespace {

const QString kConfirmWarning = QStringLiteral("WARNING! This operation cannot be Undone!");
const QString kListsNotYet = QStringLiteral(
    "The list editor is not part of this version yet: the lists are edited where they are used, "
    "in the lookup fields of the right page.");

} // namespace

MaintenanceController::MaintenanceController(AppContext &context, BookController &book, MainWindow &window,
                                             QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    QAction *action = window.commands()->action(BookCommands::Maintenance);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this] { openMaintenance(false); });
}

MaintenanceController::~MaintenanceController() = default;

void MaintenanceController::openMaintenance(bool fromReminder) {
    // A non-null m_dialog means a dialog is already open, so a second trigger does nothing;
    // without a database there is nothing to maintain.
    if (m_dialog || !m_context.database())
        return;
    // The book lets go of its record and its own cursor while the window works on the table.
    if (!m_book.saveBeforeCommand() || !m_book.letGoOfShownRecord())
        return;
    // The flags cover only this session's operations.
    m_dataChanged = m_indexesReset = false;
    store::MaintenanceDialog dialog(fromReminder, &m_window);
    // m_dialog points at a stack object and is valid only during exec; run, confirmTypedYes,
    // securityCheck and showLog all parent to it or call it, and run is only connected to this
    // dialog's signal.
    m_dialog = &dialog;
    dialog.setReadOnly(m_context.readOnly());
    connect(&dialog, &store::MaintenanceDialog::operationRequested, this, &MaintenanceController::run);
    dialog.exec();
    m_dialog = nullptr;

    store::Database &db = *m_context.database();
    if (m_dataChanged) {
        if (m_indexesReset && m_context.sortIndex()) {
            m_context.sortIndex()->resetChoice();
            // Writing the choice keeps the reset sort choice after the program restarts.
            m_context.sortIndex()->writeChoice();
        }
        // The files may have been replaced: everything is opened again.
        if (!db.switchDatabase(db.fileName()))
            prompt().error(QStringLiteral("Database could not be open!"));
    }
    // This is reached whether or not anything changed, because the book let go of its shown record
    // before the dialog opened.
    m_book.showDatabase();
}

bool MaintenanceController::confirmTypedYes(const QString &question) {
    app::ConfirmDialog confirm(question, kConfirmWarning, m_dialog);
    confirm.setWindowTitle(app::ConfirmDialog::kCaption);
    return confirm.exec() == QDialog::Accepted;
}

bool MaintenanceController::securityCheck() {
    return store::LoginDialog::runSecurityCheck(m_context.programOptions(), m_context.folders(),
                                                m_context.session(), m_dialog);
}

void MaintenanceController::showLog() {
    store::MaintenanceLogWindow window(m_context.maintenanceLog(), m_dialog);
    m_logWindow = &window;
    window.exec();
}

void MaintenanceController::run(Operation op) {
    store::Database &db = *m_context.database();
    Maintenance maintenance(db, m_context.maintenanceLog(), &m_context.reminderStamps(),
                            Maintenance::databaseNameOf(db));
    // Everything but Verify and DisplayLog counts as writing, EditLists included, so in read-only
    // mode those return here silently before any question is asked.
    const bool writing = op != Operation::Verify && op != Operation::DisplayLog;
    if (writing && m_context.readOnly())
        return;

    // The questions first, then the security check where the function destroys or replaces.
    bool restoreLists = false;
    switch (op) {
    case Operation::Reindex:
        if (!prompt().yesNo(
                QStringLiteral("Rebuilding indexes may be time consuming. Are you sure you want to do this?"),
                Prompt::Icon::Warning))
            return;
        break;
    case Operation::DeleteIndexes:
        if (!prompt().yesNo(
                QStringLiteral("Deleting indexes may be time consuming. Are you sure you want to do this?"),
                Prompt::Icon::Warning))
            return;
        break;
    case Operation::Pack:
        if (!prompt().yesNo(
                QStringLiteral(
                    "Packing the Database may be time consuming. Are you sure you want to do this?"),
                Prompt::Icon::Warning))
            return;
        break;
    case Operation::DeleteAll:
        if (!confirmTypedYes(QStringLiteral("If you want to Delete All Records please")) || !securityCheck())
            return;
        break;
    case Operation::DeleteSelected:
        // Deleting the displayed records needs a sort index with a Normal or Reversed filter; with
        // all records shown it would be the same as Delete All.
        if (!m_context.sortIndex() || m_context.sortIndex()->filterState == store::FilterState::AllRecords) {
            prompt().warning(QStringLiteral("You have to set a Normal or Reversed Filter first!"));
            return;
        }
        if (!confirmTypedYes(QStringLiteral("If you want to Delete All Displayed Records please")) ||
            !securityCheck())
            return;
        break;
    case Operation::Repair:
        if (!confirmTypedYes(QStringLiteral("If you want to Repair the Data File please")) ||
            !securityCheck())
            return;
        break;
    case Operation::Backup:
        if (!confirmTypedYes(QStringLiteral("If you want to Backup the Data File please")) ||
            !securityCheck())
            return;
        break;
    case Operation::Restore:
        if (!confirmTypedYes(QStringLiteral("If you want to Restore data from the Backup file please")) ||
            !securityCheck())
            return;
        // Asked only after the typed confirmation and the security check have passed.
        restoreLists =
            prompt().yesNo(QStringLiteral("Do you also want to Restore Lists?\r(Recommended Answer - YES)"));
        break;
    case Operation::Verify: break;
    case Operation::EditLists: prompt().information(kListsNotYet); return;
    case Operation::DisplayLog: showLog(); return;
    }

    m_dialog->setBusy(true);
    // Each operation that reports progress gets a callback that shows the progress dialog with its
    // caption, sets total and position, and handles pending non-input events so the dialog
    // repaints; it always returns true.
    auto progressFor = [](const QString &caption) {
        return [caption](qint64 done, qint64 total) {
            app::ProgressDialog *p = app::ProgressDialog::showWith(caption);
            p->setTotal(total);
            p->setPosition(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        };
    };
    Maintenance::Result r;
    try {
        switch (op) {
        case Operation::Reindex: r = maintenance.reindex(); break;
        case Operation::DeleteIndexes: r = maintenance.deleteIndexes(); break;
        case Operation::Pack: r = maintenance.pack(); break;
        case Operation::DeleteAll: r = maintenance.deleteAll(); break;
        case Operation::DeleteSelected:
            // The records of every letter that the filter shows.
            m_context.sortIndex()->applyFilterRange();
            r = maintenance.deleteShown();
            break;
        case Operation::Repair:
            r = maintenance.repair(progressFor(QStringLiteral("Data Repair Progress")));
            break;
        case Operation::Backup: r = maintenance.backup(progressFor(QStringLiteral("Backup Progress"))); break;
        case Operation::Restore:
            r = maintenance.restore(restoreLists, progressFor(QStringLiteral("Restore Progress")));
            break;
        case Operation::Verify: r = maintenance.verify(); break;
        // EditLists and DisplayLog have already returned, so nothing else reaches here.
        default: break;
        }
    } catch (const dbase::DbError &e) {
        r.message = e.message();
        r.icon = Prompt::Icon::Error;
    }
    // Closed whether the operation finished, threw, or never showed progress.
    app::ProgressDialog::closeCurrent();
    m_dialog->setBusy(false);
    // OR-ed in, so an operation that changes nothing does not undo the reopen that an earlier one
    // in the same session needs.
    m_dataChanged = m_dataChanged || r.dataChanged;
    m_indexesReset = m_indexesReset || r.indexesReset;
    if (m_logWindow)
        m_logWindow->refill();
    if (!r.message.isEmpty()) {
        QString text = r.message;
        if (!r.details.isEmpty() && op != Operation::Verify)
            text += QLatin1Char('\r') + r.details.mid(0, 10).join(QLatin1Char('\r'));
        prompt().ask(
            {QString(), text, r.icon, r.helpTopic ? Prompt::Ok | Prompt::Help : Prompt::Ok, r.helpTopic});
    }
}

bool MaintenanceController::remindOnClose() {
    settings::UserOptions &options = m_context.userOptions();
    // With reminders switched off, or no reminder stamp due, closing goes ahead without a dialog.
    if (!options.showReminders)
        return false;
    if (!m_context.reminderStamps().check().any())
        return false;
    store::ReminderDialog reminder(&m_window);
    const bool go = reminder.exec() == QDialog::Accepted;
    // Ticking the do-not-display box turns reminders off for later closes, whichever button closed
    // the dialog.
    options.showReminders = !reminder.doNotDisplay();
    return go;
}

} // namespace gb::shell
