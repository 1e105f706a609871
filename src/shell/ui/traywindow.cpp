#include "shell/ui/traywindow.h"

#include "shell/product.h"

#include <QCloseEvent>

namespace gb::shell {

TrayWindow::TrayWindow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrayWnd"));
    setWindowTitle(product::kTitle);
    setAccessibleName(product::kTitle);
}

void TrayWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    Q_EMIT terminated();
}

} // namespace gb::shell
