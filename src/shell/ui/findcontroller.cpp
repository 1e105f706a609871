/*
 * Wires the Find command to the Search window. Construction enables the action and connects it.
 * Each trigger builds fresh hooks from the book's pages, the filter list and the schema, then
 * hands them to FindDialog::showFor with the database and sort index.
 */
#include "shell/ui/findcontroller.h"

#include "app/help.h"
#include "search/ui/finddialog.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/findbookhooks.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rightpagewidget.h"

#include <QAction>

namespace gb::shell {

FindController::FindController(AppContext &context, BookController &book, MainWindow &window, QObject *parent)
    : QObject(parent), m_context(context), m_book(book), m_window(window) {
    QAction *find = m_window.commands()->action(BookCommands::Find);
    find->setEnabled(true);
    connect(find, &QAction::triggered, this, &FindController::showFind);
}

void FindController::showFind() {
    // Nothing opens until both pages exist, because the hooks reach into them.
    if (!m_book.leftPage() || !m_book.rightPage())
        return;
    search::FindDialog::Hooks hooks;
    hooks.book = findBookOf(m_book.leftPage(), m_book.rightPage(), &m_window);
    // findBookOf leaves this hook unset; here it switches the evaluation flag of the context's
    // filter list.
    hooks.book.setFilterEvaluation = [this](bool on) { m_context.filters().evaluationFlag = on; };
    hooks.dateFormats = [this] { return m_context.schema().dateFormats; };
    if (app::helpAvailable())
        hooks.showHelp = [](int topic) { app::showHelp(topic); };
    search::FindDialog::showFor(&m_window, *m_context.database(), *m_context.sortIndex(),
                                m_context.schema().captions, std::move(hooks));
}

} // namespace gb::shell
