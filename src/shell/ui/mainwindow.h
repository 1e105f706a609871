#pragma once

#include "settings/options.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QTabWidget;

namespace gb::shell {

class BookCommands;

// The book window: the frame around the two pages with the main menu, the speed bar, the
// display options menu and the keyboard commands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kLeftPageMinWidth = 180;
    static constexpr int kRightPageMinWidth = 230;
    static constexpr int kLetterBarWidth = 24;

    // The window works on the user's options; without them it keeps its own defaults.
    explicit MainWindow(settings::UserOptions *options = nullptr, QWidget *parent = nullptr);

    BookCommands *commands() const { return m_commands; }
    QTabWidget *speedBar() const { return m_speedBar; }
    QMenu *displayMenu() const { return m_displayMenu; }

    void setDatabaseCaption(const QString &databaseName, bool readOnly);
    void setStatusText(const QString &text);
    // The pages of the book, placed by the arrangement; the window takes them over.
    void setPages(QWidget *leftPage, QWidget *letterBar, QWidget *rightPage);
    int rightPageWidth() const { return m_rightPageWidth; }
    void setRightPageWidth(int width);

    // Menus and speed bars, their places and the letter bar's side, from the options.
    void applyDisplayOptions();
    // Places the pages, the letter bar and the speed bar.
    void arrange();

Q_SIGNALS:
    // The user closed the window (close box, Alt+F4); the program body decides what follows.
    void closeRequested();
    // A display option changed through the display menu.
    void displayOptionsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    settings::UserOptions m_ownOptions;
    settings::UserOptions *m_options;
    BookCommands *m_commands = nullptr;
    QWidget *m_area = nullptr;
    QTabWidget *m_speedBar = nullptr;
    QMenu *m_displayMenu = nullptr;
    QLabel *m_status = nullptr;
    QPointer<QWidget> m_leftPage, m_letterBar, m_rightPage;
    QWidget *m_grip = nullptr;
    int m_rightPageWidth = 280;
    bool m_speedBarShown = true;
    bool m_menuShown = true;
    bool m_closingForReal = false;
    friend class ProgramBody;
};

} // namespace gb::shell
