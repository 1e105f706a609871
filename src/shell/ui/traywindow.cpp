/*
 * Root window titled with the product name; closing it is always accepted and reported through the
 * terminated signal.
 */
#include "shell/ui/traywindow.h"

#include "app/product.h"

#include <QCloseEvent>

namespace gb::shell {

TrayWindow::TrayWindow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrayWnd"));
    setWindowTitle(app::product::kTitle);
    setAccessibleName(app::product::kTitle);
}

void TrayWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    Q_EMIT terminated();
}

} // namespace gb::shell
