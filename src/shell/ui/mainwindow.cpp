#include "shell/ui/mainwindow.h"

#include "shell/product.h"

#include <QCloseEvent>
#include <QLabel>

namespace gb::shell {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(product::kFullName);
    setAccessibleName(windowTitle());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAccessibleName(QStringLiteral("Status"));
    setCentralWidget(m_status);
    resize(800, 560);
}

void MainWindow::setDatabaseCaption(const QString &databaseName, bool readOnly) {
    QString caption = product::kFullName + QStringLiteral(" - ") + databaseName;
    if (readOnly)
        caption += QStringLiteral(" [Read Only Mode]");
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void MainWindow::setStatusText(const QString &text) {
    m_status->setText(text);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_closingForReal) {
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace gb::shell
