/*
 * Enables and handles the Load Database and Table View commands. Loading first saves the shown
 * record and remembers the current file, folder and tab-order path. It then runs the dialog, saves
 * the old tab order, makes the book let go of its record and switches databases, going back to the
 * old file if the switch fails. Table View hides the window while the viewer runs, then reopens
 * the data table, applies the sort index again and shows the book.
 */
#include "shell/ui/databasecontroller.h"

#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "settings/smallfiles.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/tableviewerdialog.h"
#include "store/catalog.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "store/ui/loaddatabasedialog.h"

#include <QAction>

namespace gb::shell {

DatabaseController::DatabaseController(AppContext &context, BookController &book, MainWindow &window,
                                       QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    BookCommands *commands = m_window.commands();
    // These two actions start disabled in BookCommands and are enabled here.
    for (auto [command, slot] : {std::pair{BookCommands::LoadDatabase, &DatabaseController::loadDatabase},
                                 std::pair{BookCommands::TableView, &DatabaseController::viewTable}}) {
        QAction *action = commands->action(command);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    }
}

void DatabaseController::loadDatabase() {
    store::Database *db = m_context.database();
    if (!db || !m_book.saveBeforeCommand())
        return;
    const QString oldFile = db->fileName();
    // The open table's folder is kept, or the configured database folder when no table is open, so
    // it can be restored if the user stays or the switch fails.
    const QString oldFolder = db->data().isOpen() ? db->data().folder() : db->folders().databaseFolder;
    const QString oldTabOrderPath = m_context.tabOrderPath();

    store::LoadDatabaseDialog dialog(*db, m_context.session(), m_context.programOptions(), &m_window);
    // If the dialog is cancelled or no switch is needed, nothing has been touched yet.
    if (dialog.exec() != QDialog::Accepted || !dialog.switchNeeded())
        return;

    // The database left keeps its tab order (its filter and sort choice are saved by the switch).
    if (RightPageWidget *right = m_book.rightPage())
        settings::saveTabOrder(oldTabOrderPath, right->tabOrder());
    // If the user stays on the record, the folder is restored and master.dbf is reopened on tag
    // IDX0, ensuring it has an entry for the old file.
    if (!m_book.letGoOfShownRecord()) {
        // The user stays on the record: the catalog of the open database again.
        db->folders().databaseFolder = oldFolder;
        dbase::DbfTable &catalog = db->catalog();
        catalog.close();
        catalog.setCurrentTag(QStringLiteral("IDX0"));
        try {
            if (db->openTable(catalog, QStringLiteral("master.dbf"), false))
                store::Catalog(catalog).ensureEntry(oldFile);
        } catch (const dbase::DbError &e) {
            prompt().error(e.message());
        }
        return;
    }
    bool opened = false;
    try {
        opened = db->switchDatabase(dialog.chosenFile());
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    // Whether the switch failed or threw, the old file is switched back in. showDatabase runs in
    // every case, with errors shown as prompts.
    if (!opened) {
        // Back to the database that was open.
        db->folders().databaseFolder = oldFolder;
        try {
            db->switchDatabase(oldFile);
        } catch (const dbase::DbError &e) {
            prompt().error(e.message());
        }
    }
    m_book.showDatabase();
}

void DatabaseController::viewTable() {
    store::Database *db = m_context.database();
    if (!db || !db->data().isOpen() || !m_book.saveBeforeCommand())
        return;
    if (!m_book.letGoOfShownRecord())
        return;
    // The viewer lives in its own scope, so it is destroyed before the data table is closed and
    // reopened.
    m_window.hide();
    {
        TableViewerDialog viewer(*db, m_context.readOnly(), &m_window);
        viewer.exec();
    }
    // The table is taken back in its order, and the book shows it again.
    dbase::DbfTable &data = db->data();
    data.close();
    try {
        data.open();
        if (store::SortIndex *index = m_context.sortIndex())
            index->applySortIndex();
    } catch (const dbase::DbError &) {
        prompt().error(kCannotOpenTable);
    }
    m_window.show();
    // The window is shown even if reopening failed. The book reopens only on an open table, and
    // the count falls back to 0.
    if (data.isOpen())
        m_book.open();
    m_window.setStatusText(QStringLiteral("%1 records").arg(data.isOpen() ? data.rowCount() : 0));
}

} // namespace gb::shell
