/*
 * Makes the help window the viewer of numbered topics while the controller lives, and puts the
 * previous viewer back in the destructor. The window itself is created on the first topic shown
 * and reused after that.
 */
#include "shell/ui/helpcontroller.h"

#include "app/ui/helpwindow.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QMenu>

namespace gb::shell {

HelpController::HelpController(MainWindow &window, QObject *parent) : QObject(parent), m_window(window) {
    m_previous = app::setHelpViewer([this](int topic) { showTopic(topic); });
    QAction *contents = m_window.commands()->action(BookCommands::HelpContents);
    contents->setEnabled(true);
    connect(contents, &QAction::triggered, this, [this] { showTopic(kContentsHelpTopic); });
    // The display menu's Help is found by object name and is wired only when the window has such
    // an action.
    if (auto *displayHelp = m_window.findChild<QAction *>(QStringLiteral("D_Help"))) {
        displayHelp->setEnabled(true);
        connect(displayHelp, &QAction::triggered, this, [this] { showTopic(kDisplayMenuHelpTopic); });
    }
}

HelpController::~HelpController() {
    app::setHelpViewer(std::move(m_previous));
    // The help window has no parent, so it is deleted here; QPointer gives null if it is already
    // gone, and deleting null does nothing.
    delete m_help.data();
}

app::HelpWindow *HelpController::helpWindow() const {
    return m_help.data();
}

void HelpController::showTopic(int topic) {
    if (!m_help)
        m_help = new app::HelpWindow;
    m_help->showTopic(topic);
}

} // namespace gb::shell
