/*
 * Binds the book's two pages to the open database and to the window's commands. The constructor
 * builds the left and right pages from the context's database, sort index, record operations and
 * options, and gives them to the window. It links a choice on the left to the record shown on the
 * right and back, connects the commands, opens the first record and starts the shared folder
 * watch. Later calls, such as showDatabase after a switch, letGoOfShownRecord before the table is
 * taken away and closeForGood on exit, act on the right page's record. The pages are held by
 * QPointer, so these methods check for null first.
 */
#include "shell/ui/bookcontroller.h"

#include "settings/smallfiles.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/sharedfolderwatch.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QAction>

namespace gb::shell {

BookController::BookController(AppContext &context, MainWindow &window, QObject *parent)
    : QObject(parent), m_context(context), m_window(window) {
    // The context's database, sort index and record operations are dereferenced unchecked, so all
    // three must exist when the controller is built.
    store::Database &db = *m_context.database();
    store::SortIndex &index = *m_context.sortIndex();
    store::RecordOps &ops = *m_context.recordOps();
    settings::UserOptions &options = m_context.userOptions();
    const bool readOnly = m_context.readOnly();

    // The left page is built first, because the right page takes it by reference. Its captions,
    // date formats and read-only state are set before loadHeader.
    m_leftPage = new LeftPageWidget(db, index, ops, options);
    m_leftPage->setFieldCaptions(m_context.schema().captions);
    m_leftPage->setDateFormats(m_context.schema().dateFormats);
    m_leftPage->setReadOnly(readOnly);
    m_leftPage->loadHeader();
    m_rightPage = new RightPageWidget(db, index, ops, *m_leftPage, options, m_context.schema());
    m_rightPage->page().readOnly = readOnly;
    m_window.setPages(m_leftPage, m_leftPage->letterBar(), m_rightPage);
    m_window.setColorScheme(m_context.colors());
    m_rightPage->setColorScheme(m_context.colors());
    m_rightPage->setTabOrder(settings::loadTabOrder(m_context.tabOrderPath()));
    m_leftPage->header()->setTemplateList(&m_context.templates().headers);
    m_leftPage->sortButton()->setTemplateList(&m_context.templates().filters);
    m_rightPage->setLabelTemplates(&m_context.templates().labels);

    connect(m_leftPage, &LeftPageWidget::recordChosen, m_rightPage,
            [this](int line) { m_rightPage->page().showRecord(int64_t(line) + 1); });
    connect(m_rightPage, &RightPageWidget::recordChanged, m_leftPage,
            [this] { m_leftPage->setCurrentRecordNumber(m_rightPage->page().recordNumber()); });
    connect(m_rightPage, &RightPageWidget::captionsChanged, this, &BookController::captionsChanged);
    // A new record set, such as a new filter or order, is passed on to the right page's state
    // before that page refreshes its own state.
    connect(m_leftPage, &LeftPageWidget::recordSetChanged, m_rightPage, [this] {
        m_rightPage->page().recordSetChanged();
        m_rightPage->updateState();
    });
    connect(&m_window, &MainWindow::tabRequested, m_rightPage, &RightPageWidget::selectTab);
    connect(&m_window, &MainWindow::rightPageMenuRequested, m_rightPage, &RightPageWidget::showPageMenu);
    // Commands are bound before open(), so any commandsChanged emitted while the first record is
    // shown already reaches followRecordCommands.
    registerCommands();
    open();
    // The first lambda is true only while the right page exists, its edit table is open and the
    // book has not been closed. The second lambda shows other users' changes on the left and
    // refreshes the right page.
    m_folderWatch = std::make_unique<SharedFolderWatch>(
        db.data(), &m_window,
        [this] { return m_rightPage && m_rightPage->page().editTableOpen() && !m_closed; },
        [this] {
            m_leftPage->showOtherUsersChanges();
            m_rightPage->page().recordSetChanged();
            m_rightPage->updateState();
        });
}

// Defaulted here, where SharedFolderWatch is a complete type, as unique_ptr needs in order to
// delete it.
BookController::~BookController() = default;

LeftPageWidget *BookController::leftPage() const {
    return m_leftPage;
}

RightPageWidget *BookController::rightPage() const {
    return m_rightPage;
}

void BookController::registerCommands() {
    BookCommands *commands = m_window.commands();
    // Connects an action's triggered signal to a page slot. The receiver is the connection's
    // context, so the link ends if that page is destroyed.
    auto on = [commands](BookCommands::Command command, auto *receiver, auto slot) {
        connect(commands->action(command), &QAction::triggered, receiver, slot);
    };
    on(BookCommands::First, m_leftPage.data(), &LeftPageWidget::firstPage);
    on(BookCommands::PageUp, m_leftPage.data(), &LeftPageWidget::pageUp);
    on(BookCommands::PageDown, m_leftPage.data(), &LeftPageWidget::pageDown);
    on(BookCommands::Last, m_leftPage.data(), &LeftPageWidget::lastPage);
    on(BookCommands::NewRecord, m_rightPage.data(), &RightPageWidget::newRecord);
    on(BookCommands::Previous, m_rightPage.data(), &RightPageWidget::previous);
    on(BookCommands::Next, m_rightPage.data(), &RightPageWidget::next);
    on(BookCommands::SyncRecord, m_rightPage.data(), &RightPageWidget::synchronise);
    on(BookCommands::DeleteRecord, m_rightPage.data(), &RightPageWidget::deleteRecord);
    on(BookCommands::UndoRecord, m_rightPage.data(), &RightPageWidget::undo);
    on(BookCommands::CopyRecord, m_rightPage.data(), &RightPageWidget::copyRecord);
    on(BookCommands::PasteRecord, m_rightPage.data(), &RightPageWidget::pasteRecord);
    // The page's Print Record is the book's command, wherever it was chosen.
    QAction *printRecord = commands->action(BookCommands::PrintRecord);
    // A Print Record request from the page goes through the action, so it runs whatever is bound
    // to PrintRecord. The page's print state starts from the action and follows enabledChanged.
    connect(m_rightPage, &RightPageWidget::printRecordRequested, printRecord, &QAction::trigger);
    m_rightPage->setPrintEnabled(printRecord->isEnabled());
    connect(printRecord, &QAction::enabledChanged, m_rightPage, &RightPageWidget::setPrintEnabled);
    // The keys of the record commands work only while their buttons do.
    connect(m_rightPage, &RightPageWidget::commandsChanged, this, &BookController::followRecordCommands);
}

// Copies the right page's Enabled flags onto the actions. SyncRecord ignores those flags: it is
// enabled whenever the shown record is not a new one.
void BookController::followRecordCommands() {
    BookCommands *commands = m_window.commands();
    const RightPage::Enabled e = m_rightPage->page().enabled();
    commands->action(BookCommands::NewRecord)->setEnabled(e.newRecord);
    commands->action(BookCommands::Previous)->setEnabled(e.previous);
    commands->action(BookCommands::Next)->setEnabled(e.next);
    commands->action(BookCommands::SyncRecord)->setEnabled(!m_rightPage->page().isNewRecord());
    commands->action(BookCommands::DeleteRecord)->setEnabled(e.deleteRecord);
    commands->action(BookCommands::UndoRecord)->setEnabled(e.undo);
    commands->action(BookCommands::CopyRecord)->setEnabled(e.copy);
    commands->action(BookCommands::PasteRecord)->setEnabled(e.paste);
}

// Does nothing if either page is gone. showFirst runs only when openEditTable succeeds.
void BookController::open() {
    if (!m_leftPage || !m_rightPage)
        return;
    m_leftPage->orderChanged();
    if (m_rightPage->page().openEditTable())
        m_rightPage->page().showFirst();
}

// With no right page there is nothing to write back, so the answer is true.
bool BookController::saveBeforeCommand() {
    return !m_rightPage || m_rightPage->page().saveBeforeCommand();
}

// Returns true when there is no right page or its edit table is already closed. Otherwise it
// returns true only after a successful move to a new record and closeEditTable.
bool BookController::letGoOfShownRecord() {
    RightPageWidget *right = m_rightPage;
    if (!right || !right->page().editTableOpen())
        return true;
    // The page holds its record until it leaves it: it leaves it for a new record now (saving
    // it once more), so that nothing is written into the table afterwards from what it showed.
    if (!right->page().newRecord())
        return false;
    right->page().closeEditTable();
    return true;
}

// Read-only state, colours and tab order are applied before open(), which runs only if the data
// table is open. The caption uses the catalog's name column; a blank name falls back to the file
// name. The status bar shows "0 records" when no table is open.
void BookController::showDatabase() {
    store::Database &db = *m_context.database();
    const bool readOnly = m_context.readOnly();
    m_context.reloadColors();
    m_window.setColorScheme(m_context.colors());
    if (LeftPageWidget *left = m_leftPage)
        left->setReadOnly(readOnly);
    if (RightPageWidget *right = m_rightPage) {
        right->page().readOnly = readOnly;
        right->setColorScheme(m_context.colors());
        right->setTabOrder(settings::loadTabOrder(m_context.tabOrderPath()));
    }
    if (db.data().isOpen())
        open();
    const QString name =
        db.catalog().isOpen() ? db.catalog().asString(store::kCatalogNameColumn).trimmed() : QString();
    m_window.setDatabaseCaption(name.isEmpty() ? db.fileName() : name, readOnly);
    m_window.setStatusText(QStringLiteral("%1 records").arg(db.data().isOpen() ? db.data().rowCount() : 0));
    Q_EMIT databaseShown();
}

// m_closed makes later calls do nothing and also turns the folder watch's predicate false. The
// watch is reset first, so its callback cannot touch the pages during shutdown. An unsaved record
// is saved or discarded before its edit table closes.
void BookController::closeForGood() {
    if (m_closed)
        return;
    m_closed = true;
    m_folderWatch.reset();
    if (m_rightPage) {
        if (!m_rightPage->page().isSaved())
            m_rightPage->page().saveOrDiscard();
        m_rightPage->page().closeEditTable();
        saveTabOrder();
    }
    if (m_leftPage)
        m_leftPage->saveHeader();
}

// The option is compared with the index's current letterTabsOption. If they are the same, nothing
// happens. If the user stays on an unsaved record, the option is reverted. Otherwise the index
// saves its choice before the new setting and order are applied.
void BookController::letterTabsOptionChanged() {
    settings::UserOptions &options = m_context.userOptions();
    store::SortIndex &index = *m_context.sortIndex();
    const bool tabs = options.useLetterTabs;
    if (tabs == index.letterTabsOption)
        return;
    if (!saveBeforeCommand()) {
        options.useLetterTabs = index.letterTabsOption; // the user stays
        return;
    }
    index.saveChoice();
    index.letterTabsOption = tabs;
    if (m_leftPage)
        m_leftPage->orderChanged();
}

// The captions are saved through the context first, then given to the left page, which redraws
// with them.
void BookController::captionsChanged() {
    m_context.saveCaptions();
    if (m_leftPage) {
        m_leftPage->setFieldCaptions(m_context.schema().captions);
        m_leftPage->refresh();
    }
}

void BookController::saveTabOrder() {
    if (m_rightPage)
        settings::saveTabOrder(m_context.tabOrderPath(), m_rightPage->tabOrder());
}

} // namespace gb::shell
