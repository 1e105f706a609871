#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace gb::shell {

class AppContext;
class LeftPageWidget;
class MainWindow;
class RightPageWidget;
class SharedFolderWatch;

// The book on the open database: its two pages placed in the main window, the paging and
// record commands, the other users' changes coming into view, and the record written back
// before the book closes. The pages belong to the main window; the controller keeps them by
// guarded pointers.
class BookController : public QObject {
    Q_OBJECT
public:
    BookController(AppContext &context, MainWindow &window, QObject *parent = nullptr);
    ~BookController() override;

    LeftPageWidget *leftPage() const;
    RightPageWidget *rightPage() const;
    SharedFolderWatch *folderWatch() const { return m_folderWatch.get(); }

    // The book shows the first record of the current set (after opening or re-opening).
    void open();
    // The record on the right page is written back (the user may choose to stay: false).
    bool saveBeforeCommand();
    // The right page lets go of its record and its cursor on the data table (it leaves the
    // record for a new one, saving it once more), so that nothing is written into the table
    // afterwards from what it showed; false when the user stays on the record.
    bool letGoOfShownRecord();
    // The book on the database that is open now (after a switch, or after the files were
    // replaced): rights, colours, tab order, first record, caption, record count.
    void showDatabase();
    // On the way out: the shown record saved or let go, its edit table closed, the tab order and
    // the left page's columns written. The folder watch stops.
    void closeForGood();
    // Letter tabs switched on or off in the display menu: the order is applied again and the
    // page starts at "A"; the option goes back when the user stays on an unsaved record.
    void letterTabsOptionChanged();

Q_SIGNALS:
    // The book shows the database anew: it may be another one, with other rights.
    void databaseShown();

private:
    void registerCommands();
    void followRecordCommands();
    void captionsChanged();
    void saveTabOrder();

    AppContext &m_context;
    MainWindow &m_window;
    QPointer<LeftPageWidget> m_leftPage;
    QPointer<RightPageWidget> m_rightPage;
    std::unique_ptr<SharedFolderWatch> m_folderWatch;
    bool m_closed = false;
};

} // namespace gb::shell
