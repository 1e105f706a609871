#pragma once

#include "store/sortindex.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace gb::shell {
class LeftPageWidget;
class MainWindow;
class ProgramBody;
class RightPageWidget;
} // namespace gb::shell

namespace gb::test {

// Drives the running program as a user does: keys go to the widget that has the focus (the
// window sees them first), clicks go to lines, letter tabs and buttons, and menu items are
// clicked in the pop-up menus that the right mouse button opens. Every step lets the window's
// events through. Failures of the driver itself (a menu item that is not there) are test
// failures, reported through QTest.
class BookDriver {
public:
    explicit BookDriver(shell::ProgramBody &body);

    shell::MainWindow *window() const;
    shell::LeftPageWidget *left() const;
    shell::RightPageWidget *right() const;

    // --- the right page
    // Clicks the field's tab, puts the focus into its editor, selects everything and types.
    void typeInto(int field, const QString &text);
    // The text the field's editor shows.
    QString fieldText(int field) const;
    // A key (with modifiers) to the widget that has the focus, or to the window.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks a button of the right page's speed bar by its object name ("B_Undo", ...).
    bool clickRecordButton(const char *objectName);

    // --- the left page
    void clickLetter(char letter);
    // The lines of the page as the user reads them: the first column of each non-empty line.
    QStringList lineTexts() const;
    int lineOf(const QString &firstColumn) const; // -1 when not on the page
    void clickLine(int line);
    // Opens the line's pop-up menu, as the right mouse button does.
    void rightClickLine(int line);
    // The line's pop-up menu (right click) and one of its items; false when the item is
    // missing or disabled.
    bool chooseLineMenuItem(int line, const QString &itemText);
    // The sort strip: button 1 (primary), 2 (secondary) or 3 (filter), right-clicked, and the
    // item of the menu that opens; false when the item is missing or disabled.
    bool chooseSortMenuItem(int button, const QString &itemText);
    void clickPagingButton(int which); // LeftPageWidget::PagingButton

    // --- the window
    // The display menu (F2) and one of its items, such as "Letter Tabs/Disabled".
    bool chooseDisplayMenuItem(const QString &itemPath);

    // --- pop-up menus
    // The pop-up menu that is open now, nullptr for none.
    static QMenu *openMenu();
    // Clicks the item of the open pop-up menu whose text (without "&") is itemText; a "/" in
    // itemText walks into sub-menus. False when it is missing or disabled (the menu is closed).
    static bool clickMenuItem(const QString &itemText);
    // The context menu of a widget, as a right click opens it.
    static void rightClick(QWidget *widget);

    static void settle(); // lets pending events through

private:
    shell::ProgramBody &m_body;
};

// A program folder for tests that run the whole program: root/prog holds the program's files
// (the tips beside it), root/prog/DATA becomes its data folder on the first start.
class ProgramFolder {
public:
    ProgramFolder();
    QString root() const { return m_dir.path(); }
    QString prog() const { return m_dir.path() + QStringLiteral("/prog"); }
    QString data() const { return prog() + QStringLiteral("/DATA"); }
    // Empties the folder for the next test.
    void reset();
    // Starts the program on it up to its message loop's first activation, as a user starts it;
    // nullptr when the start failed.
    std::unique_ptr<shell::ProgramBody> start() const;

private:
    QTemporaryDir m_dir;
};

// Answers the modal windows that open while it lives, so that a test never hangs on one: each
// window is handled by the function registered for its object name (or, for a window without
// one, its class name, such as "QFontDialog"); the tips window is closed
// as a user closes it; any other window is noted in unexpected and closed.
class ModalWindows {
public:
    ModalWindows();
    ~ModalWindows();
    ModalWindows(const ModalWindows &) = delete;
    ModalWindows &operator=(const ModalWindows &) = delete;

    void answer(const QString &objectName, std::function<void(QWidget *)> handler);
    // Print and Print Record as a user runs the definition as it stands: the print-type
    // chooser on the given choice ("RB_Standard" or "RB_Labels") and OK, then the report or
    // label dialog's Preview (after Include All when nothing is included) and Close. The preview
    // and the status window are the test's.
    void answerPrintDialogsWithPreview(const char *choice = "RB_Standard");
    QStringList unexpected;

private:
    void look();
    QHash<QString, std::function<void(QWidget *)>> m_handlers;
    QTimer *m_timer;
};

// The text of a menu item as the user reads it: without "&" and the shortcut after a tab.
QString plainMenuText(const QString &text);

} // namespace gb::test
