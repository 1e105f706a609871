#pragma once

#include "settings/colorblock.h"
#include "settings/options.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QTabWidget;

namespace gb::shell {

class BookCommands;
class LeftPageWidget;
class SplitterGrip;

// The book window: the frame around the two pages with the main menu, the speed bar, the
// display options menu and the keyboard commands.
//
// The window sees every key first: the keys of its keyboard commands are carried out by the
// window whichever of its controls has the focus, and never reach that control.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kLeftPageMinWidth = 180;
    static constexpr int kRightPageMinWidth = 230;
    static constexpr int kLetterBarWidth = 24;
    // The speed bar buttons: 4 pixels apart, the first 4 pixels from the left.
    static constexpr int kSpeedButtonGap = 4;
    static constexpr int kSpeedButtonMinWidth = 50;

    // Texts the user sees.
    static inline const QString kHint = QStringLiteral("Use Right Mouse Button To Display Popup Menus");
    static inline const QString kGripHint = QStringLiteral("Resize Left and Right Pages");
    static inline const QString kManualError = QStringLiteral(
        "Could not load Manual.rtf file!\rTry to load Manual.rtf file into your word processor.");
    static inline const QString kEmailError =
        QStringLiteral("Could not locate your email client software!\rMake sure you have selected Email "
                       "software in Internet Properties (Programs page).");
    static inline const QString kBrowserNotFound =
        QStringLiteral("Browser Not Found!\rYou have to start your Web Browser before using this "
                       "function.\rSee Help for a list of currently supported browsers.");

    // The window works on the user's options; without them it keeps its own defaults.
    explicit MainWindow(settings::UserOptions *options = nullptr, QWidget *parent = nullptr);

    BookCommands *commands() const { return m_commands; }
    QTabWidget *speedBar() const { return m_speedBar; }
    QMenu *displayMenu() const { return m_displayMenu; }
    QWidget *splitGrip() const { return m_grip; }
    SplitterGrip *splitControl() const { return m_split; }

    void setDatabaseCaption(const QString &databaseName, bool readOnly);
    void setStatusText(const QString &text);
    // The folder of the program, where the manual is; the executable's folder until set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }
    // The pages of the book, placed by the arrangement; the window takes them over. A left page
    // that is a LeftPageWidget also gets the keys of the left page (F3, F5 to F8, Ctrl+Alt+letter)
    // and its home page button opens the home page.
    void setPages(QWidget *leftPage, QWidget *letterBar, QWidget *rightPage);
    QWidget *leftPage() const { return m_leftPage; }
    QWidget *letterBar() const { return m_letterBar; }
    QWidget *rightPage() const { return m_rightPage; }
    int rightPageWidth() const { return m_rightPageWidth; }
    void setRightPageWidth(int width);

    // The colours of the window background and the speed bar; the left page and the letter bar
    // take theirs from the same scheme.
    void setColorScheme(const settings::ColorScheme &scheme);
    const settings::ColorScheme &colorScheme() const { return m_scheme; }

    // Menus and speed bars, their places and the letter bar's side, from the options.
    void applyDisplayOptions();
    // Places the pages, the letter bar and the speed bar.
    void arrange();
    // The height of the speed bar: its tabs and a row of buttons.
    int speedBarHeight() const;
    // The speed bar buttons show their glyphs alone, as squares, when their captions do not
    // fit in a row.
    bool speedBarCompact() const { return m_speedCompact; }
    // Closes the window for good: no closeRequested this time.
    void closeForGood();

public Q_SLOTS:
    // The Help menu's documents and addresses; a failure is reported to the user.
    void openManual();
    void openHomePage();
    void openFaqPage();
    void emailSupport();

Q_SIGNALS:
    // The user closed the window (close box, Alt+F4); the program body decides what follows.
    void closeRequested();
    // File, Exit: the program is to end, tray icon or not.
    void exitRequested();
    // A display option changed through the display menu.
    void displayOptionsChanged();
    // Alt+1 to Alt+9: the right page's tab 1 to 9.
    void tabRequested(int tab);
    // F4: the right page's menu, at a global position.
    void rightPageMenuRequested(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // What a key does when it is one of the window's; an empty function when it belongs to the
    // focused control.
    std::function<void()> keyCommand(const QKeyEvent &key);
    // Handles a key event on its way to a control of the window; true when it was the window's.
    bool previewKey(QObject *receiver, QKeyEvent *key);
    // Every widget of the window, now and later, shows the window its keys first.
    void watch(QObject *object);
    bool gripMouse(QMouseEvent *event);
    void finishSplit();
    void arrangeSpeedButtons();
    void applyColors();
    LeftPageWidget *bookLeftPage() const;
    QPoint sortMenuPosition(int which) const;

    settings::UserOptions m_ownOptions;
    settings::UserOptions *m_options;
    BookCommands *m_commands = nullptr;
    QWidget *m_area = nullptr;
    QTabWidget *m_speedBar = nullptr;
    QMenu *m_displayMenu = nullptr;
    QLabel *m_status = nullptr;
    QPointer<QWidget> m_leftPage, m_letterBar, m_rightPage;
    QWidget *m_grip = nullptr;
    SplitterGrip *m_split = nullptr;
    QString m_programFolder;
    settings::ColorScheme m_scheme;
    bool m_schemeSet = false;
    int m_rightPageWidth = 280;
    bool m_speedBarShown = true;
    bool m_menuShown = true;
    bool m_speedCompact = false;
    bool m_closingForReal = false;
};

} // namespace gb::shell
