#pragma once

#include "settings/options.h"

#include <QObject>
#include <QVector>

class QAction;
class QMenu;
class QMenuBar;
class QTabWidget;
class QWidget;

namespace gb::shell {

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
        CommandCount
    };

    explicit BookCommands(QWidget *window);

    QAction *action(Command c) const { return m_actions[c]; }
    void fillMenuBar(QMenuBar *bar);
    // The speed bar: the tabs "Standard" and "Advanced" of 26-pixel buttons.
    QTabWidget *createSpeedBar(QWidget *parent);
    // The display options menu on the user's options; optionChanged fires after a choice.
    QMenu *createDisplayMenu(settings::UserOptions &options, QWidget *parent);

Q_SIGNALS:
    void displayOptionChanged();

private:
    QAction *make(Command c, const QString &text, const QString &objectName, const QString &hint = QString());

    QWidget *m_window;
    QVector<QAction *> m_actions;
};

} // namespace gb::shell
