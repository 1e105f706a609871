#pragma once

#include "shell/shutdownmarker.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/traywindow.h"

#include <QObject>
#include <memory>

namespace gb::shell {

class AccountController;
class AppContext;
class BookController;
class DatabaseController;
class ExchangeController;
class FilterController;
class FindController;
class HelpController;
class LeftPageWidget;
class PrintController;
class SummaryController;
class MaintenanceController;
class RightPageWidget;
class SharedFolderWatch;

// The program from start to end: the splash, the login, the context's state read, the windows
// and the feature controllers made, and the saves on the way out, in their fixed order.
class ProgramBody : public QObject {
    Q_OBJECT
public:
    explicit ProgramBody(const QString &programFolder, QObject *parent = nullptr);
    ~ProgramBody() override;

    // Runs the start-up up to the message loop. False when the program must end at once (a
    // failed login); nothing has been written then.
    bool start();
    // What the message loop does when it starts: the clean-shutdown check and mark.
    void firstActivation();
    // The closing order, as when the tray window ends the program. Safe to call twice.
    void shutDown();

    AppContext &context() { return *m_context; }
    MainWindow *mainWindow() { return m_mainWindow.get(); }
    TrayWindow *trayWindow() { return m_trayWindow.get(); }
    // Null while no database is open.
    BookController *book() { return m_book.get(); }
    LeftPageWidget *leftPage();
    RightPageWidget *rightPage();
    FilterController *filter() { return m_filter.get(); }
    FindController *find() { return m_find.get(); }
    PrintController *print() { return m_print.get(); }
    HelpController *help() { return m_help.get(); }
    AccountController *accounts() { return m_accounts.get(); }

    bool loginFailed() const { return m_loginFailed; }
    bool accountDisabled() const { return m_accountDisabled; }
    // The message loop has started and the clean-shutdown check is done.
    bool activated() const { return m_activated; }

    // Shows the tips window modally.
    void showTips();

private:
    bool runLoginGate(bool programOptionsRead);
    void createMainWindow();
    void closeMainWindowRequested(bool exitCommand);
    void closeWhenNoModalWindow();
    void displayOptionsChanged();
    void saveWindowGeometry();

    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TrayWindow> m_trayWindow;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<BookController> m_book;
    std::unique_ptr<FilterController> m_filter;
    std::unique_ptr<FindController> m_find;
    std::unique_ptr<PrintController> m_print;
    std::unique_ptr<SummaryController> m_summary;
    std::unique_ptr<MaintenanceController> m_maintenance;
    std::unique_ptr<DatabaseController> m_databases;
    std::unique_ptr<HelpController> m_help;
    std::unique_ptr<AccountController> m_accounts;
    std::unique_ptr<ExchangeController> m_exchange;
    std::unique_ptr<shutdownmarker::RunMarker> m_runMarker; // from the first activation on
    bool m_loginFailed = false;
    bool m_accountDisabled = false;
    bool m_started = false;
    bool m_activated = false;
    bool m_shutDown = false;
};

} // namespace gb::shell
