#pragma once

#include "app/help.h"

#include <QObject>
#include <QPointer>

namespace gb::app {
class HelpWindow;
}

namespace gb::shell {

class MainWindow;

// The program's help: installs the help window as the viewer of the numbered topics while it
// lives, and runs "&Help Contents" (topic 1) and the display menu's "&Help" (topic 29).
class HelpController : public QObject {
    Q_OBJECT
public:
    static constexpr int kContentsHelpTopic = 1;
    static constexpr int kDisplayMenuHelpTopic = 29;

    explicit HelpController(MainWindow &window, QObject *parent = nullptr);
    ~HelpController() override;

    void showTopic(int topic);
    // Null until a topic was shown.
    app::HelpWindow *helpWindow() const;

private:
    MainWindow &m_window;
    QPointer<app::HelpWindow> m_help;
    app::HelpViewer m_previous;
};

} // namespace gb::shell
