#include "app/product.h"
#include "shell/ui/programbody.h"
#include "shell/ui/qtprompt.h"
#include "shell/ui/startupcheck.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the hidden root window ends the program
    gb::shell::QtPrompt prompt;
    gb::setPrompt(&prompt);

    gb::shell::ProgramBody body(QCoreApplication::applicationDirPath());
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &body, [&body](QSessionManager &) {
        gb::prompt().information(gb::app::product::kFullName + QStringLiteral(" is shutting down."));
        body.shutDown();
        QCoreApplication::quit();
    });
    // For scripts: start, show the first page, end (exit code 0 when the start went through).
    const bool checkOnly = QCoreApplication::arguments().contains(QStringLiteral("--quit-after-start"));
    gb::shell::StartupCheck check(body);
    if (checkOnly)
        check.arm();
    if (!body.start())
        return checkOnly ? gb::shell::StartupCheck::kFailedAtWindow : 0;
    const int rc = QApplication::exec();
    body.shutDown();
    gb::setPrompt(nullptr);
    return rc;
}
