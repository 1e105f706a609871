#include "shell/ui/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gearbook"));
    QApplication::setOrganizationName(QStringLiteral("Gearbook"));
    gb::shell::MainWindow window;
    window.show();
    return QApplication::exec();
}
