#include "shell/ui/mainwindow.h"

#include "shell/product.h"
#include "shell/ui/bookcommands.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>

namespace gb::shell {

MainWindow::MainWindow(settings::UserOptions *options, QWidget *parent)
    : QMainWindow(parent), m_options(options ? options : &m_ownOptions) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(product::kFullName);
    setAccessibleName(windowTitle());
    setToolTip(QStringLiteral("Use Right Mouse Button To Display Popup Menus"));
    setMinimumSize(400, 300);
    resize(638, 519);
    // At the top of the screen against its right edge, until wnd.dat says otherwise.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().right() - frameGeometry().width() + 1,
             screen->availableGeometry().top() + 1);
    if (m_options->stayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_commands = new BookCommands(this);
    m_commands->fillMenuBar(menuBar());
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("BookArea"));
    setCentralWidget(m_area);
    m_speedBar = m_commands->createSpeedBar(m_area);
    m_displayMenu = m_commands->createDisplayMenu(*m_options, this);
    connect(m_commands, &BookCommands::displayOptionChanged, this, [this] {
        applyDisplayOptions();
        Q_EMIT displayOptionsChanged();
    });
    connect(m_commands->action(BookCommands::Exit), &QAction::triggered, this, &MainWindow::closeRequested);

    m_status = new QLabel(m_area);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAccessibleName(QStringLiteral("Status"));

    m_grip = new QWidget(m_area);
    m_grip->setObjectName(QStringLiteral("SplitGrip"));
    m_grip->setAccessibleName(QStringLiteral("Resize Left and Right Pages"));
    m_grip->setToolTip(QStringLiteral("Resize Left and Right Pages"));
    m_grip->setCursor(Qt::SizeHorCursor);
    m_grip->setFixedSize(10, 14);
    applyDisplayOptions();
}

void MainWindow::setDatabaseCaption(const QString &databaseName, bool readOnly) {
    QString caption = product::kFullName + QStringLiteral(" - Database: ") + databaseName;
    if (readOnly)
        caption += QStringLiteral(" [Read Only Mode]");
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void MainWindow::setStatusText(const QString &text) {
    m_status->setText(text);
}

void MainWindow::setPages(QWidget *leftPage, QWidget *letterBar, QWidget *rightPage) {
    m_leftPage = leftPage;
    m_letterBar = letterBar;
    m_rightPage = rightPage;
    for (QWidget *w : {leftPage, letterBar, rightPage})
        if (w) {
            w->setParent(m_area);
            w->show();
        }
    m_status->setVisible(!leftPage);
    arrange();
}

void MainWindow::setRightPageWidth(int width) {
    m_rightPageWidth = qMax(kRightPageMinWidth, width);
    arrange();
}

void MainWindow::applyDisplayOptions() {
    const int mode = m_options->menusAndSpeedBars;
    const bool showBar = mode != 1;
    const bool showMenu = mode != 2;
    // The window grows or shrinks by what appears or goes, so the pages keep their size.
    int delta = 0;
    if (showBar != m_speedBarShown)
        delta += (showBar ? 1 : -1) * m_speedBar->sizeHint().height();
    if (showMenu != m_menuShown)
        delta += (showMenu ? 1 : -1) * menuBar()->sizeHint().height();
    if (showBar && !m_speedBarShown)
        m_speedBar->setCurrentIndex(0);
    m_speedBarShown = showBar;
    m_menuShown = showMenu;
    m_speedBar->setVisible(showBar);
    menuBar()->setVisible(showMenu);
    if (delta != 0 && isVisible() && !isMaximized())
        resize(width(), height() + delta);
    else if (delta != 0 && !isVisible())
        resize(width(), height() + delta);
    arrange();
}

void MainWindow::arrange() {
    const int w = m_area->width();
    const int h = m_area->height();
    const int barHeight = m_speedBarShown ? m_speedBar->sizeHint().height() : 0;
    const int gripHeight = m_grip->height();
    const int pagesHeight = qMax(0, h - barHeight - gripHeight);
    const bool barOnTop = m_options->speedBarLocation == 0;
    const int pagesTop = barOnTop ? barHeight : 0;
    if (m_speedBarShown)
        m_speedBar->setGeometry(0, barOnTop ? 0 : pagesHeight + gripHeight, w, barHeight);

    // The left page takes what the letter bar and the right page leave, but never less than
    // its minimum: the right page gives up width down to its own.
    int right = qMax(kRightPageMinWidth, m_rightPageWidth);
    int left = w - kLetterBarWidth - right;
    if (left < kLeftPageMinWidth) {
        right = qMax(kRightPageMinWidth, right - (kLeftPageMinWidth - left));
        left = w - kLetterBarWidth - right;
    }
    if (left < kLeftPageMinWidth && isVisible() && !isMaximized())
        resize(width() + (kLeftPageMinWidth - left), height()); // the window grows by the rest
    left = qMax(left, kLeftPageMinWidth);
    const bool lettersRight = m_options->letterTabsLocation == 1;
    const int letterX = lettersRight ? left + right : left;
    const int rightX = lettersRight ? left : left + kLetterBarWidth;
    if (m_leftPage)
        m_leftPage->setGeometry(0, pagesTop, left, pagesHeight);
    else
        m_status->setGeometry(0, pagesTop, w, pagesHeight);
    if (m_letterBar)
        m_letterBar->setGeometry(letterX, pagesTop, kLetterBarWidth, pagesHeight);
    if (m_rightPage)
        m_rightPage->setGeometry(rightX, pagesTop, right, pagesHeight);
    m_grip->move(rightX - m_grip->width() / 2 - kLetterBarWidth / 2, pagesTop + pagesHeight);
    m_grip->setVisible(m_leftPage != nullptr);
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    arrange();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event) {
    m_displayMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        m_displayMenu->popup(mapToGlobal(QPoint(50, 100)));
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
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
