#pragma once

#include "store/ui/maintenancedialog.h"

#include <QObject>
#include <QPointer>

namespace gb::store {
class MaintenanceLogWindow;
}

namespace gb::shell {

class AppContext;
class BookController;
class MainWindow;

// The Maintenance command: the maintenance window over the open database, its functions with
// their questions and the security check, the log window, the database opened again afterwards;
// and the reminder when the main window closes.
class MaintenanceController : public QObject {
    Q_OBJECT
public:
    MaintenanceController(AppContext &context, BookController &book, MainWindow &window,
                          QObject *parent = nullptr);
    ~MaintenanceController() override;

    // fromReminder: the functions the reminder asks for are marked.
    void openMaintenance(bool fromReminder = false);
    // The check when the main window closes: shows the reminder when a backup or a re-index is
    // due (and the reminder is on); true when the user chose to go to maintenance.
    bool remindOnClose();

    // The open maintenance window, for tests.
    store::MaintenanceDialog *dialog() const { return m_dialog; }

private:
    void run(store::MaintenanceDialog::Operation op);
    void showLog();
    bool confirmTypedYes(const QString &question);
    bool securityCheck();

    AppContext &m_context;
    BookController &m_book;
    MainWindow &m_window;
    QPointer<store::MaintenanceDialog> m_dialog;
    QPointer<store::MaintenanceLogWindow> m_logWindow;
    bool m_dataChanged = false;
    bool m_indexesReset = false;
};

} // namespace gb::shell
