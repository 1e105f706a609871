/*
 * Checks the program's start every 100 ms from arm() on. The tips dialog is rejected. Any other
 * modal window ends the process at once with kFailedAtWindow. Once the body is activated and the
 * main window and left page are shown, the record count is printed and the event loop ends with 0.
 * Passing the time limit ends the process with kTimedOut.
 */
#include "shell/ui/startupcheck.h"

#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <cstdio>
#include <unistd.h>

namespace gb::shell {

namespace {

[[noreturn]] void endAt(int code, const QString &why) {
    // stderr is flushed by hand because _exit does not flush stdio buffers.
    std::fprintf(stderr, "gearbook: %s\n", qPrintable(why));
    std::fflush(stderr);
    // A modal window runs its own event loop; leaving through it would go on with the start.
    ::_exit(code);
}

} // namespace

StartupCheck::StartupCheck(ProgramBody &body, int timeLimitMs) : m_body(body), m_timeLimitMs(timeLimitMs) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &StartupCheck::look);
}

void StartupCheck::arm() {
    m_clock.start();
    m_timer.start();
}

void StartupCheck::look() {
    // After the first page was reported, later ticks return at once.
    if (m_done)
        return;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal->objectName() == QLatin1String("TipsDlg")) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject(); // as the user closes it
            // Returns so that the next tick looks again after the dialog has closed.
            return;
        }
        QString text = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text += QStringLiteral(": ") + box->text();
        endAt(kFailedAtWindow, QStringLiteral("the start stopped at a window (%1)").arg(text.simplified()));
    }
    MainWindow *window = m_body.mainWindow();
    LeftPageWidget *left = m_body.leftPage();
    // Until all four conditions hold, the check falls through to the time limit.
    if (m_body.activated() && window && window->isVisible() && left) {
        m_done = true;
        m_timer.stop();
        std::printf("gearbook: started; the book shows %lld records\n",
                    static_cast<long long>(left->page().recordCount()));
        std::fflush(stdout);
        m_body.shutDown();
        QCoreApplication::exit(0);
        return;
    }
    // The limit is shown in whole seconds: the default 60000 ms shows as 60 s, and a limit under
    // 1000 ms would show as 0 s.
    if (m_clock.elapsed() > m_timeLimitMs)
        endAt(kTimedOut,
              QStringLiteral("the book did not show its first page within %1 s").arg(m_timeLimitMs / 1000));
}

} // namespace gb::shell
