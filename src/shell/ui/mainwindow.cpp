#include "shell/ui/mainwindow.h"

#include <QLabel>

namespace gb::shell {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Gearbook"));
    auto *label = new QLabel(QStringLiteral("Gearbook"), this);
    label->setObjectName(QStringLiteral("PlaceholderLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(label->text());
    setCentralWidget(label);
    resize(800, 560);
}

} // namespace gb::shell
