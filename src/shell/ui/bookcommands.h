#pragma once

#include "settings/options.h"

#include <QList>
#include <QObject>
#include <QVector>

class QAction;
class QMenu;
class QMenuBar;
class QTabWidget;
class QWidget;

namespace gb::shell {

class HotButton;

// The book's commands: one action each, reached from the main menu, the speed bar and the
// keyboard alike. A command whose work is not built yet stays disabled.
class BookCommands : public QObject {
    Q_OBJECT
public:
    enum Command {
        NewRecord,
        LoadDatabase,
        Print,
        TableView,
        HtmlReport,
        Exit,
        Find,
        Replace,
        Options,
        First,
        PageUp,
        PageDown,
        Last,
        Previous,
        Next,
        Export,
        Import,
        Password,
        UserAccounts,
        Maintenance,
        Filter,
        Sort,
        Summary,
        HelpContents,
        Tips,
        Manual,
        HomePage,
        OnlineFaq,
        EmailSupport,
        About,
        // The record commands of the right page, reached by the keyboard alone; the right page
        // enables each while its button is enabled.
        SyncRecord,
        PrintRecord,
        DeleteRecord,
        UndoRecord,
        CopyRecord,
        PasteRecord,
        GoToWebPage,
        CaptureWebPage,
        CommandCount
    };

    explicit BookCommands(QWidget *window);

    QAction *action(Command c) const { return m_actions[c]; }
    void fillMenuBar(QMenuBar *bar);
    // The speed bar: the tabs "Standard" and "Advanced" of 26-pixel buttons. The window places
    // the buttons (see speedButtons).
    static constexpr int kSpeedButtonHeight = 26;
    QTabWidget *createSpeedBar(QWidget *parent);
    // The buttons of speed bar tab 0 ("Standard") or 1 ("Advanced"), left to right; each
    // button's accessible name is its caption.
    const QList<HotButton *> &speedButtons(int tab) const { return m_speedButtons[tab == 0 ? 0 : 1]; }
    // The display options menu on the user's options; optionChanged fires after a choice.
    QMenu *createDisplayMenu(settings::UserOptions &options, QWidget *parent);

Q_SIGNALS:
    void displayOptionChanged();

private:
    QAction *make(Command c, const QString &text, const QString &objectName, const QString &hint = QString());

    QWidget *m_window;
    QVector<QAction *> m_actions;
    QList<HotButton *> m_speedButtons[2];
};

} // namespace gb::shell
