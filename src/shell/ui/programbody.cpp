/*
 * Drives the program's life from start to end. The constructor builds the context from the
 * established folders. start() shows the splash, reads program options, passes the login gate and
 * loads user settings. It then makes the tray window and the main window; the book and its feature
 * controllers exist only when the database opens. Closing the main window either hides it to the
 * tray or closes the tray window, whose terminated signal runs shutDown() and quits. shutDown()
 * writes the record, geometry and context files, deletes the controllers before the main window
 * and book, closes the database and ends the run marker; m_shutDown makes every later call a
 * no-op, so the destructor and the tray path may both reach it.
 */
#include "shell/ui/programbody.h"

#include "app/product.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "settings/smallfiles.h"
#include "shell/appcontext.h"
#include "shell/shutdownmarker.h"
#include "shell/startup.h"
#include "shell/ui/aboutbox.h"
#include "shell/ui/accountcontroller.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/databasecontroller.h"
#include "shell/ui/exchangecontroller.h"
#include "shell/ui/filtercontroller.h"
#include "shell/ui/findcontroller.h"
#include "shell/ui/helpcontroller.h"
#include "shell/ui/maintenancecontroller.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/printcontroller.h"
#include "shell/ui/summarycontroller.h"
#include "shell/ui/tipsdialog.h"
#include "shell/ui/traywindow.h"
#include "store/database.h"
#include "store/ui/logindialog.h"

#include <QAction>
#include <QApplication>
#include <QThread>
#include <QTimer>

namespace gb::shell {

// The context is built from the folders startup::establishFolders returns for the program folder;
// all other state waits for start().
ProgramBody::ProgramBody(const QString &programFolder, QObject *parent)
    : QObject(parent), m_context(std::make_unique<AppContext>(startup::establishFolders(programFolder))) {}

// Runs the closing order unless the tray path already did; the m_shutDown flag turns this second
// call into a no-op.
ProgramBody::~ProgramBody() {
    shutDown();
}

// Null until a database has opened and the book controller exists.
LeftPageWidget *ProgramBody::leftPage() {
    return m_book ? m_book->leftPage() : nullptr;
}

RightPageWidget *ProgramBody::rightPage() {
    return m_book ? m_book->rightPage() : nullptr;
}

bool ProgramBody::start() {
    AppContext &context = *m_context;
    // 1-2. folders, product constants, title
    QApplication::setApplicationName(app::product::kTitle);
    QApplication::setApplicationDisplayName(app::product::kTitle);

    // 3. the splash
    AboutBox splash(AboutBox::Mode::Splash);
    splash.show();
    for (int i = 0; i < 5; ++i) { // let the window system map it before the work starts
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        splash.repaint();
        QThread::msleep(10);
    }

    // 4-6. program-wide options, folders
    m_loginFailed = m_accountDisabled = false;
    // programRead feeds the login gate: when the options could not be read, the gate logs in as
    // supervisor without asking.
    const bool programRead = startup::readProgramOptions(context.folders(), context.programOptions());
    // The database folder starts as the public data folder; the login gate then replaces it with
    // the folder its login result names.
    context.folders().databaseFolder = context.folders().publicDataFolder();
    if (!startup::ensureDataFolders(context.folders()))
        prompt().warning(startup::kCannotCreateDataFolder);

    // 7-8. the login gate
    if (!runLoginGate(programRead)) {
        splash.close();
        prompt().error(m_accountDisabled ? store::kAccountDisabledText : store::kIncorrectLoginText);
        return false;
    }

    // 9-10. user options, captions, date formats
    const QString databaseFile = context.loadUserSettings();

    // 11. the root window that ends the program when it closes
    m_trayWindow = std::make_unique<TrayWindow>();
    // release() hands the tray window to deleteLater, so m_trayWindow no longer owns it when
    // shutDown() resets it, and the object is freed only after its own close handling returns.
    connect(m_trayWindow.get(), &TrayWindow::terminated, this, [this] {
        // Still inside the tray window's close: it is deleted once that is over.
        m_trayWindow.release()->deleteLater();
        shutDown();
        QCoreApplication::quit();
    });

    // 14. the main window opens the last database
    context.prepareDatabase(databaseFile);
    createMainWindow();

    // 15-16.
    splash.close();
    // m_started is set only here, after the main window exists; shutDown() relies on it to decide
    // whether there is anything to save.
    m_started = true;
    if (context.userOptions().tipsOnStartup)
        showTips();
    // Queued with zero delay, firstActivation runs once the event loop starts, after start() has
    // returned.
    if (m_mainWindow)
        QTimer::singleShot(0, this, &ProgramBody::firstActivation);
    return true;
}

// The supervisor login is always computed. It is used when the options were not read or say no
// login is needed; otherwise the dialog's result sets the session and database folder. On failure,
// m_accountDisabled tells start() which of its two messages to show.
bool ProgramBody::runLoginGate(bool programOptionsRead) {
    app::Folders &folders = m_context->folders();
    const store::LoginResult asSupervisor = store::supervisorLogin(folders);
    if (!programOptionsRead || !store::loginNeeded(m_context->programOptions())) {
        m_context->session() = asSupervisor.session;
        folders.databaseFolder = asSupervisor.databaseFolder;
        return true;
    }
    const store::LoginOutcome outcome = store::LoginDialog::run(m_context->programOptions(), folders);
    if (!outcome.ok()) {
        m_loginFailed = true;
        m_accountDisabled = outcome.result.status == store::LoginStatus::Disabled;
        return false;
    }
    m_context->session() = outcome.result.session;
    folders.databaseFolder = outcome.result.databaseFolder;
    return true;
}

// Help and accounts are made whether or not the database opens; the book and every controller
// taking it are made only when openDatabase succeeds.
void ProgramBody::createMainWindow() {
    AppContext &context = *m_context;
    m_mainWindow = std::make_unique<MainWindow>(&context.userOptions());
    MainWindow *window = m_mainWindow.get();
    window->setProgramFolder(context.folders().programFolder);
    // Close and Exit share one path; the flag is true only for Exit, which ends the program even
    // with the tray icon on.
    connect(window, &MainWindow::closeRequested, this, [this] { closeMainWindowRequested(false); });
    connect(window, &MainWindow::exitRequested, this, [this] { closeMainWindowRequested(true); });
    connect(window, &MainWindow::displayOptionsChanged, this, &ProgramBody::displayOptionsChanged);
    BookCommands *commands = window->commands();
    connect(commands->action(BookCommands::Tips), &QAction::triggered, this, &ProgramBody::showTips);
    connect(commands->action(BookCommands::About), &QAction::triggered, this, [this] {
        AboutBox about(AboutBox::Mode::About, m_mainWindow.get());
        about.exec();
    });
    m_help = std::make_unique<HelpController>(*window);
    m_accounts = std::make_unique<AccountController>(context, *window);

    // Saved geometry from wnd.dat is applied, turned into a maximised window, or ignored, as
    // settings::geometryAction decides; an unreadable file leaves the default geometry.
    settings::WindowGeometry g;
    if (settings::loadWindowGeometry(context.dataFile(QStringLiteral("wnd.dat")), g)) {
        switch (settings::geometryAction(g)) {
        case settings::GeometryAction::Apply:
            window->setGeometry(g.left, g.top, g.width, g.height);
            window->setRightPageWidth(g.rightPageWidth);
            break;
        case settings::GeometryAction::Maximise: window->setWindowState(Qt::WindowMaximized); break;
        case settings::GeometryAction::Ignore: break;
        }
    }

    bool opened = false;
    // A DbError is shown and counts as not opened; no other exception type is caught here.
    try {
        opened = context.openDatabase();
    } catch (const dbase::DbError &e) {
        prompt().error(e.message());
    }
    if (opened) {
        m_book = std::make_unique<BookController>(context, *window);
        m_filter = std::make_unique<FilterController>(context, *m_book);
        m_find = std::make_unique<FindController>(context, *m_book, *window);
        m_print = std::make_unique<PrintController>(context, *m_book, *window);
        // SummaryController takes the print controller, so m_print must exist first, and
        // shutDown() resets the summary before it.
        m_summary = std::make_unique<SummaryController>(context, *m_book, *window, *m_print);
        m_maintenance = std::make_unique<MaintenanceController>(context, *m_book, *window);
        m_databases = std::make_unique<DatabaseController>(context, *m_book, *window);
        m_exchange = std::make_unique<ExchangeController>(context, *m_book, *window);
        store::Database &db = *context.database();
        const QString name = db.catalog().asString(store::kCatalogNameColumn);
        // The caption is the catalog name, or the database file name when the catalog name is
        // empty.
        window->setDatabaseCaption(name.isEmpty() ? db.fileName() : name, context.readOnly());
        window->setStatusText(QStringLiteral("%1 records").arg(db.data().rowCount()));
    }
    if (!context.userOptions().hideOnStartup)
        window->show();
    if (!opened) {
        // The database could not be opened: the window asks to be closed at once (once no
        // modal window, such as the tips, runs on top of it: closing deletes their parent).
        closeWhenNoModalWindow();
    }
}

// A zero-delay timer checks for a modal window and retries every 50 ms while one is active. Only
// when none is open does it make the normal close request, which with the tray icon may still keep
// the program running.
void ProgramBody::closeWhenNoModalWindow() {
    QTimer::singleShot(0, this, [this] {
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(50, this, [this] { closeWhenNoModalWindow(); });
            return;
        }
        closeMainWindowRequested(false);
    });
}

// Runs once: the flag guards against a repeat and against a call after shutdown. begin() returning
// true leads to a beep and a warning from notClosedWarning, with a Help button.
void ProgramBody::firstActivation() {
    if (m_activated || m_shutDown)
        return;
    m_activated = true;
    m_runMarker = std::make_unique<shutdownmarker::RunMarker>(m_context->folders().dataFolder);
    if (m_runMarker->begin()) {
        QApplication::beep();
        prompt().ask({QString(), shutdownmarker::notClosedWarning(app::product::kFullName),
                      Prompt::Icon::Warning, Prompt::Ok | Prompt::Help, 123});
    }
    if (m_mainWindow) {
        m_mainWindow->activateWindow();
        m_mainWindow->setFocus();
    }
}

// The tips come from hints.txt in the program folder; the dialog's start-up choice is written back
// to tipsOnStartup after it closes.
void ProgramBody::showTips() {
    TipsDialog tips(app::Folders::join(m_context->folders().programFolder, QStringLiteral("hints.txt")),
                    m_mainWindow.get());
    tips.exec();
    m_context->userOptions().tipsOnStartup = tips.displayTipsOnStartup();
}

// A refused record save cancels the whole close; the maintenance reminder and hiding the window
// come before the tray decision.
void ProgramBody::closeMainWindowRequested(bool exitCommand) {
    if (m_shutDown)
        return;
    // The record on the right page is written back first; the user may choose to stay.
    // (It stays held for editing: with the tray icon the window may come back to it.)
    if (m_book && !m_book->saveBeforeCommand())
        return;
    // The reminder to back up and pack; the user may go to the maintenance window first.
    if (m_maintenance && m_maintenance->remindOnClose())
        m_maintenance->openMaintenance(true);
    if (m_mainWindow)
        m_mainWindow->hide();
    if (m_context->userOptions().showTrayIcon && !exitCommand)
        return; // keeps running in the tray
    if (m_trayWindow)
        m_trayWindow->close(); // ends the program
}

// Only the letter tabs react to a display option change, and only while a book exists.
void ProgramBody::displayOptionsChanged() {
    if (m_book)
        m_book->letterTabsOptionChanged();
}

// The window rectangle and right page width are stored together with the maximised state, which is
// passed separately.
void ProgramBody::saveWindowGeometry() {
    settings::WindowGeometry g;
    const QRect r = m_mainWindow->geometry();
    g.top = r.top();
    g.left = r.left();
    g.width = r.width();
    g.height = r.height();
    g.rightPageWidth = m_mainWindow->rightPageWidth();
    settings::saveWindowGeometry(m_context->dataFile(QStringLiteral("wnd.dat")), g,
                                 m_mainWindow->isMaximized());
}

void ProgramBody::shutDown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Before start() finished, nothing was loaded that needs saving, so only the tray window is
    // dropped.
    if (!m_started) {
        m_trayWindow.reset();
        return;
    }
    AppContext &context = *m_context;
    // The record on the right page, the tab order, then the main window's saves, in their order.
    if (m_book)
        m_book->closeForGood();
    if (m_mainWindow)
        saveWindowGeometry();
    context.saveDatabaseChoices();
    context.saveOptions();
    context.saveReport();
    context.saveMaintenanceFiles();
    // Controllers go before the main window and the book they hold references to.
    m_exchange.reset();
    m_databases.reset();
    m_accounts.reset();
    m_summary.reset();
    m_maintenance.reset();
    m_print.reset();
    m_find.reset();
    m_filter.reset();
    if (m_mainWindow) {
        m_mainWindow->closeForGood();
        m_mainWindow.reset(); // the pages with it
    }
    m_help.reset();
    m_book.reset();
    // The tables, the marker.
    context.closeDatabase();
    if (m_runMarker)
        m_runMarker->end();
    else if (shutdownmarker::lastRunEndedCleanly(context.folders().dataFolder))
        shutdownmarker::markStopped(
            context.folders().dataFolder); // ended before it ran: a marker all the same
    m_runMarker.reset();
    // The template lists are saved to the data folder after the database has closed.
    context.templates().saveLists(context.folders().dataFolder);
    // On the terminated path the tray window was already released, so this reset deletes nothing.
    m_trayWindow.reset();
}

} // namespace gb::shell
