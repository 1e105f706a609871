#pragma once

#include "app/folders.h"
#include "search/filterlist.h"
#include "settings/options.h"
#include "settings/templatelists.h"
#include "shell/shutdownmarker.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/traywindow.h"
#include "store/recordschema.h"
#include "store/session.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace gb::store {
class Database;
class RecordOps;
class SortIndex;
} // namespace gb::store

namespace gb::shell {

// The program from start to end: folders, options, login, windows, and the saves on the way
// out, in their fixed order.
class LeftPageWidget;
class RightPageWidget;
class SharedFolderWatch;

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

    app::Folders &folders() { return m_folders; }
    settings::ProgramOptions &programOptions() { return m_programOptions; }
    settings::UserOptions &userOptions() { return m_userOptions; }
    store::Session &session() { return m_session; }
    store::Database *database() { return m_database.get(); }
    store::SortIndex *sortIndex() { return m_index.get(); }
    MainWindow *mainWindow() { return m_mainWindow; }
    TrayWindow *trayWindow() { return m_trayWindow; }
    QStringList &captions() { return m_captions; }
    QList<int> &dateFormats() { return m_dateFormats; }
    bool loginFailed() const { return m_loginFailed; }
    SharedFolderWatch *folderWatch() { return m_folderWatch.get(); }
    // The message loop has started and the clean-shutdown check is done.
    bool activated() const { return m_activated; }
    bool accountDisabled() const { return m_accountDisabled; }

    // Shows the tips window modally.
    void showTips();
    LeftPageWidget *leftPage();
    RightPageWidget *rightPage();
    store::RecordSchema &schema() { return m_schema; }
    settings::TemplateLists &templateLists() { return m_templates; }
    search::FilterList &filters() { return m_filters; }
    // The filter applied again (quick filter, Set Filter's Apply) and the book re-opened.
    void applyFilter();
    // The filter state chosen on the sort button.
    void filterStateChosen();
    // The Find command: the Search window beside the book.
    void showFind();

private:
    bool runLoginGate(bool programOptionsRead);
    void createMainWindow();
    void closeMainWindowRequested(bool exitCommand);
    void buildBook();
    void displayOptionsChanged();
    // The book shows the first record of the current set (after opening or re-opening).
    void openBook();
    QString tabOrderPath() const;
    void saveTabOrder();
    void captionsChanged();

    app::Folders m_folders;
    settings::ProgramOptions m_programOptions;
    settings::UserOptions m_userOptions;
    store::Session m_session;
    // Before the database: the data table's before-post handler is the filter's.
    search::FilterList m_filters;
    std::unique_ptr<store::Database> m_database;
    std::unique_ptr<store::SortIndex> m_index;
    std::unique_ptr<store::RecordOps> m_recordOps;
    QPointer<LeftPageWidget> m_leftPage;
    QPointer<RightPageWidget> m_rightPage;
    store::RecordSchema m_schema;
    settings::TemplateLists m_templates;
    QStringList m_captions;
    QList<int> m_dateFormats;
    QPointer<MainWindow> m_mainWindow;
    QPointer<TrayWindow> m_trayWindow;
    std::unique_ptr<shutdownmarker::RunMarker> m_runMarker; // from the first activation on
    std::unique_ptr<SharedFolderWatch> m_folderWatch;
    bool m_loginFailed = false;
    bool m_accountDisabled = false;
    bool m_started = false;
    bool m_activated = false;
    bool m_shutDown = false;
    bool m_closing = false;
};

} // namespace gb::shell
