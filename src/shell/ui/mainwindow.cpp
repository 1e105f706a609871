/*
 * Builds and runs the book window. The constructor makes the menu bar, speed bar, display menu,
 * status label and splitter grip on one central area, and setPages hands over the pages that
 * arrange() then places. The layout follows the user options: applyDisplayOptions shows or hides
 * the bars and grows or shrinks the window, and arrange() shares the width out among the left
 * page, the letter bar and the right page. Through watch(), every widget below the window gets the
 * window as its event filter, so previewKey and keyCommand see keys first and the grip's mouse
 * events drive the SplitterGrip drag that finishSplit turns into a new right page width. The close
 * box only emits closeRequested; closeForGood sets a flag so the next close is accepted.
 */
#include "shell/ui/mainwindow.h"

#include "app/help.h"
#include "app/product.h"
#include "app/prompt.h"
#include "links/browserlink.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/hintfilter.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "shell/ui/widgets/splittergrip.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace gb::shell {

namespace {

// The grip under the pages that moves the border between them: a small raised knob.
class SplitGrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The raised look: white on the top and left edges, grey on the bottom and right. The lines
    // are drawn on the rectangle shrunk by one pixel so the right and bottom lines fall inside the
    // widget.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // Two grooves along the direction of the drag's marker.
        const int cx = width() / 2;
        // Each groove is a grey line with a white line one pixel to its right. With the fixed 10
        // by 14 size, cx is 5, so the grey lines stand at x 3 and 6 and run from y 3 to 10.
        for (int x : {cx - 2, cx + 1}) {
            p.setPen(QColor(128, 128, 128));
            p.drawLine(x, 3, x, height() - 4);
            p.setPen(Qt::white);
            p.drawLine(x + 1, 3, x + 1, height() - 4);
        }
    }
};

// Only these modifiers count when a key is matched to a command; other flags, such as
// Qt::KeypadModifier, are masked off before the comparison.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// F1 where no part of the window names a topic of its own.
constexpr int kContentsHelpTopic = 1;

} // namespace

// m_options points at m_ownOptions when no options are given, so every later use of m_options can
// skip a null check.
MainWindow::MainWindow(settings::UserOptions *options, QWidget *parent)
    : QMainWindow(parent), m_options(options ? options : &m_ownOptions),
      m_programFolder(QCoreApplication::applicationDirPath()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(app::product::kFullName);
    setAccessibleName(windowTitle());
    setToolTip(kHint);
    // 400 by 300 at the least, and wide enough for both pages at their narrowest.
    setMinimumSize(qMax(400, kLeftPageMinWidth + kLetterBarWidth + kRightPageMinWidth), 300);
    resize(638, 519);
    // At the top of the screen against its right edge, until wnd.dat says otherwise.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().right() - frameGeometry().width() + 1,
             screen->availableGeometry().top() + 1);
    // The flag is set before the window is shown; applyDisplayOptions does not look at stayOnTop.
    if (m_options->stayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // The commands come first: the menu bar, the speed bar and the display menu are all built from
    // them.
    m_commands = new BookCommands(this);
    m_commands->fillMenuBar(menuBar());
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("BookArea"));
    m_area->setAccessibleName(QStringLiteral("Book"));
    m_area->setAutoFillBackground(true);
    setCentralWidget(m_area);
    // Each tab page of the speed bar fills its background, so the LeftSpeedBar colour that
    // applyColors sets shows on it.
    m_speedBar = m_commands->createSpeedBar(m_area);
    for (int i = 0; i < m_speedBar->count(); ++i)
        m_speedBar->widget(i)->setAutoFillBackground(true);
    m_displayMenu = m_commands->createDisplayMenu(*m_options, this);
    // A change made through the display menu is laid out again before listeners hear of it.
    connect(m_commands, &BookCommands::displayOptionChanged, this, [this] {
        applyDisplayOptions();
        Q_EMIT displayOptionsChanged();
    });
    // The Help menu's actions go to the slots below; Exit is only passed on as exitRequested.
    connect(m_commands->action(BookCommands::Exit), &QAction::triggered, this, &MainWindow::exitRequested);
    connect(m_commands->action(BookCommands::Manual), &QAction::triggered, this, &MainWindow::openManual);
    connect(m_commands->action(BookCommands::HomePage), &QAction::triggered, this, &MainWindow::openHomePage);
    connect(m_commands->action(BookCommands::OnlineFaq), &QAction::triggered, this, &MainWindow::openFaqPage);
    connect(m_commands->action(BookCommands::EmailSupport), &QAction::triggered, this,
            &MainWindow::emailSupport);

    // The status label stands where the left page would be: setPages hides it once a left page is
    // given, and arrange() gives it the whole pages area while there is none.
    m_status = new QLabel(m_area);
    m_status->setObjectName(QStringLiteral("L_Status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAccessibleName(QStringLiteral("Status"));

    // The grip is a child of the area, so the window's filter watches it through the area's
    // ChildAdded event, and its mouse events reach gripMouse. Its fixed 10 by 14 size is the size
    // paintEvent draws for.
    m_grip = new SplitGrip(m_area);
    m_grip->setObjectName(QStringLiteral("SplitGrip"));
    m_grip->setAccessibleName(kGripHint);
    m_grip->setToolTip(kGripHint);
    m_grip->setCursor(Qt::SizeHorCursor);
    m_grip->setFixedSize(10, 14);
    m_split = new SplitterGrip(m_area);
    // These come last because arrange() uses the speed bar, the grip and the status label, which
    // must all exist by now.
    applyColors();
    applyDisplayOptions();
}

void MainWindow::setDatabaseCaption(const QString &databaseName, bool readOnly) {
    // For example, a database named Books opened read-only gives the product name, then " -
    // Database: Books [Read Only Mode]".
    QString caption = app::product::kFullName + QStringLiteral(" - Database: ") + databaseName;
    if (readOnly)
        caption += QStringLiteral(" [Read Only Mode]");
    setWindowTitle(caption);
    setAccessibleName(caption);
}

void MainWindow::setStatusText(const QString &text) {
    m_status->setText(text);
}

// Each page that is not null is moved onto the area and shown; a null page leaves its slot empty
// in arrange(). Qt::UniqueConnection keeps a second call with the same left page from connecting
// the home page twice.
void MainWindow::setPages(QWidget *leftPage, QWidget *letterBar, QWidget *rightPage) {
    m_leftPage = leftPage;
    m_letterBar = letterBar;
    m_rightPage = rightPage;
    for (QWidget *w : {leftPage, letterBar, rightPage})
        if (w) {
            w->setParent(m_area);
            w->show();
        }
    if (LeftPageWidget *page = bookLeftPage())
        connect(page, &LeftPageWidget::homePageRequested, this, &MainWindow::openHomePage,
                Qt::UniqueConnection);
    m_status->setVisible(!leftPage);
    // The grip is raised above the pages just placed on the area, so they never cover it.
    m_grip->raise();
    if (m_schemeSet)
        applyColors();
    arrange();
}

void MainWindow::setRightPageWidth(int width) {
    // Widths under 230 are raised to 230. arrange() may show the page narrower than this stored
    // width, but never changes it, so the page gets its width back once the window widens again.
    m_rightPageWidth = qMax(kRightPageMinWidth, width);
    arrange();
}

LeftPageWidget *MainWindow::bookLeftPage() const {
    // Null when there is no left page or when it is not a LeftPageWidget.
    return qobject_cast<LeftPageWidget *>(m_leftPage.data());
}

// --- colours ------------------------------------------------------------------------------------

void MainWindow::setColorScheme(const settings::ColorScheme &scheme) {
    m_scheme = scheme;
    m_schemeSet = true;
    applyColors();
}

void MainWindow::applyColors() {
    // The area and every speed bar tab take their colours from m_scheme even before any scheme is
    // set, so they show the default scheme.
    QPalette window = m_area->palette();
    window.setColor(QPalette::Window, m_scheme.color(settings::LeftWindowBackground));
    m_area->setPalette(window);
    for (int i = 0; i < m_speedBar->count(); ++i) {
        QWidget *page = m_speedBar->widget(i);
        QPalette bar = page->palette();
        bar.setColor(QPalette::Window, m_scheme.color(settings::LeftSpeedBar));
        page->setPalette(bar);
    }
    if (!m_schemeSet)
        return; // the pages keep the colours they were made with
    if (LeftPageWidget *page = bookLeftPage())
        page->setColorScheme(m_scheme);
    if (auto *letters = qobject_cast<LetterBar *>(m_letterBar.data()))
        letters->setColorScheme(m_scheme);
}

// --- arrangement --------------------------------------------------------------------------------

int MainWindow::speedBarHeight() const {
    // The 4 extra pixels leave 2 above the buttons, which arrangeSpeedButtons places at y 2, and 2
    // below them.
    return m_speedBar->tabBar()->sizeHint().height() + BookCommands::kSpeedButtonHeight + 4;
}

void MainWindow::applyDisplayOptions() {
    using Bars = settings::UserOptions::Bars;
    HintFilter::instance().setHintsShown(m_options->showHints);
    // MenusOnly hides the speed bar, SpeedBarOnly hides the menu, and any other value shows both.
    const bool showBar = m_options->bars != Bars::MenusOnly;
    const bool showMenu = m_options->bars != Bars::SpeedBarOnly;
    // The window grows or shrinks by what appears or goes, so the pages keep their size.
    int delta = 0;
    // The shown flags start true, matching the bars as the constructor made them. Hiding a shown
    // speed bar, for instance, takes speedBarHeight() pixels off the window.
    if (showBar != m_speedBarShown)
        delta += (showBar ? 1 : -1) * speedBarHeight();
    if (showMenu != m_menuShown)
        delta += (showMenu ? 1 : -1) * menuBar()->sizeHint().height();
    // A speed bar that appears again always opens on its first tab.
    if (showBar && !m_speedBarShown)
        m_speedBar->setCurrentIndex(0);
    m_speedBarShown = showBar;
    m_menuShown = showMenu;
    m_speedBar->setVisible(showBar);
    menuBar()->setVisible(showMenu);
    // A maximized window that is shown keeps its size; only the pages take up the change.
    if (delta != 0 && !(isVisible() && isMaximized()))
        resize(width(), height() + delta);
    arrange();
}

void MainWindow::arrange() {
    const int w = m_area->width();
    const int h = m_area->height();
    const int barHeight = m_speedBarShown ? speedBarHeight() : 0;
    const int gripHeight = m_grip->height();
    // Never negative, even when the area is shorter than the bar and the grip together.
    const int pagesHeight = qMax(0, h - barHeight - gripHeight);
    const bool barOnTop = m_options->speedBarPlace == settings::UserOptions::SpeedBarPlace::Top;
    const int pagesTop = barOnTop ? barHeight : 0;
    // The speed bar takes the window's width and never asks for more.
    m_speedBar->setGeometry(0, barOnTop ? 0 : pagesHeight, w, speedBarHeight());
    arrangeSpeedButtons();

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
    const bool lettersRight = m_options->letterBarPlace == settings::UserOptions::LetterBarPlace::Right;
    // With the letter bar on the right, the order is left page, right page, letter bar; otherwise
    // it is left page, letter bar, right page.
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
    // The grip goes under the lower of the pages and the speed bar.
    m_grip->move(rightX - m_grip->width() / 2 - kLetterBarWidth / 2,
                 barOnTop ? pagesTop + pagesHeight : pagesHeight + barHeight);
    // Without a left page there is nothing to share the width with, so the grip is hidden.
    m_grip->setVisible(m_leftPage != nullptr);
}

void MainWindow::arrangeSpeedButtons() {
    // With captions each button is as wide as its glyph and caption need; the buttons of both
    // tabs must fit in a row, else every one of them shows its glyph alone, as a square.
    const auto captionedWidth = [](const HotButton *b) {
        const int text = b->fontMetrics().horizontalAdvance(b->accessibleName());
        return qMax(kSpeedButtonMinWidth, text + b->iconSize().width() + 18);
    };
    const int barWidth = m_speedBar->width();
    bool fits = true;
    // Both tabs are measured: x adds every button and gap after a first gap, so x minus one gap is
    // the right end of the last button.
    for (int tab = 0; tab < 2; ++tab) {
        int x = kSpeedButtonGap;
        for (const HotButton *b : m_commands->speedButtons(tab))
            x += captionedWidth(b) + kSpeedButtonGap;
        if (x - kSpeedButtonGap > barWidth)
            fits = false;
    }
    // The same mode holds for both tabs: if one tab's row does not fit, every button of both tabs
    // goes square.
    m_speedCompact = !fits;
    const int h = BookCommands::kSpeedButtonHeight;
    for (int tab = 0; tab < 2; ++tab) {
        int x = kSpeedButtonGap;
        for (HotButton *b : m_commands->speedButtons(tab)) {
            const int bw = m_speedCompact ? h : captionedWidth(b);
            // Captions come from the accessible names, so clearing the text loses nothing; the
            // next arrangement puts the caption back when the row fits again.
            b->setText(m_speedCompact ? QString() : b->accessibleName());
            b->setGeometry(x, 2, bw, h);
            x += bw + kSpeedButtonGap;
        }
    }
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    // The base class runs first, and arrange() then places everything from the area's width and
    // height.
    QMainWindow::resizeEvent(event);
    arrange();
}

// --- the splitter -------------------------------------------------------------------------------

bool MainWindow::gripMouse(QMouseEvent *event) {
    // The return value says whether the event was consumed. A press starts a drag only with the
    // left button, no counted modifier and a right page. Moves count only while a drag runs, and
    // the left button's release ends it. The positions are in the grip's own coordinates.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || (event->modifiers() & kModifierKeys) || !m_rightPage)
            return false;
        m_split->start(m_grip, m_rightPage);
        return true;
    case QEvent::MouseMove:
        if (!m_split->inProgress())
            return false;
        m_split->move(event->position().toPoint().x(), event->position().toPoint().y());
        return true;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || !m_split->inProgress())
            return false;
        finishSplit();
        return true;
    default: return false;
    }
}

void MainWindow::finishSplit() {
    // The drag narrows the right page by where the marker stands in it; the grip's centre,
    // not its left edge, is what the marker stood for.
    m_split->finish();
    // This reads the grip where it stands after m_split->finish().
    int width = m_rightPage->width() + (m_grip->x() + m_grip->width() / 2 - m_rightPage->x());
    // The two clamps can clash: with an area 400 wide, the second sets the width to 220, and
    // setRightPageWidth then raises it back to 230.
    width = qMax(width, kRightPageMinWidth);
    const int client = m_area->width();
    if (client - width < kLeftPageMinWidth)
        width = client - kLeftPageMinWidth;
    setRightPageWidth(width);
    m_speedBar->update();
    m_grip->update();
}

// --- keys ---------------------------------------------------------------------------------------

void MainWindow::watch(QObject *object) {
    // Only widgets are watched. The filter goes on the object and on every widget already below
    // it; widgets added later are caught by the ChildAdded case of eventFilter.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    const QList<QWidget *> below = object->findChildren<QWidget *>();
    for (QWidget *w : below)
        w->installEventFilter(this);
}

bool MainWindow::event(QEvent *event) {
    switch (event->type()) {
    // Children of the window itself are announced here, since the window is not among the objects
    // it filters.
    case QEvent::ChildAdded: watch(static_cast<QChildEvent *>(event)->child()); break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Both ShortcutOverride and KeyPress pass through previewKey, so a command key is taken
        // before any shortcut and before the control sees it.
        if (previewKey(this, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default: break;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ChildAdded: watch(static_cast<QChildEvent *>(event)->child()); break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (previewKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Only the grip's mouse events are looked at here; the mouse events of every other control
        // go on as usual.
        if (watched == m_grip && gripMouse(static_cast<QMouseEvent *>(event)))
            return true;
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::previewKey(QObject *receiver, QKeyEvent *key) {
    // Only the window's own controls: not its dialogs or pop-up menus.
    if (!receiver->isWidgetType() || static_cast<QWidget *>(receiver)->window() != this)
        return false;
    const std::function<void()> command = keyCommand(*key);
    if (!command)
        return false;
    // The shortcut override is taken so that no shortcut of the window runs the command a
    // second time: the key press that follows comes here.
    key->accept();
    // The ShortcutOverride only claims the key; the command runs once, on the KeyPress that
    // follows.
    if (key->type() == QEvent::KeyPress)
        command();
    return true;
}

std::function<void()> MainWindow::keyCommand(const QKeyEvent &event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & kModifierKeys;
    const int key = event.key();
    // Keys that Qt cannot name never match a command.
    if (key == 0 || key == Qt::Key_unknown)
        return {};

    // The commands with a key of their own; a disabled one takes its key and does nothing.
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
    // The actions' own shortcuts are checked first, so they win over the keys below. A disabled
    // command still swallows its key.
    for (int c = 0; c < BookCommands::CommandCount; ++c) {
        QAction *a = m_commands->action(BookCommands::Command(c));
        if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
            return [a] {
                if (a->isEnabled())
                    a->trigger();
            };
    }

    LeftPageWidget *page = bookLeftPage();
    if (mods == Qt::AltModifier && key >= Qt::Key_1 && key <= Qt::Key_9)
        return [this, key] { Q_EMIT tabRequested(key - Qt::Key_0); };
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Without a left page that uses letter tabs, the key is left to the focused control.
        if (!page || !page->letterTabsInUse())
            return {};
        return [page, key] { page->selectLetter(char('A' + (key - Qt::Key_A))); };
    }
    // Every other combination that has a counted modifier belongs to the focused control.
    if (mods != Qt::NoModifier)
        return {};
    switch (key) {
    // The help topic is looked up from the focused widget, with the contents topic when it names
    // none.
    case Qt::Key_F1: return [this] { app::showHelp(app::helpTopicOf(focusWidget(), kContentsHelpTopic)); };
    case Qt::Key_F2: return [this] { m_displayMenu->popup(mapToGlobal(QPoint(50, 100))); };
    case Qt::Key_F4:
        return [this] {
            const QRect frame = frameGeometry();
            Q_EMIT rightPageMenuRequested(QPoint(frame.left() + width() / 2 + 50, frame.top() + 200));
        };
    case Qt::Key_F3:
        if (page)
            return [page] { page->showLineMenu(page->focusedLine()); };
        break;
    case Qt::Key_F5:
        if (page)
            return [page] { page->showHeaderMenu(); };
        break;
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
        if (page) {
            // F6, F7 and F8 give the sort menus 1, 2 and 3.
            const int which = key - Qt::Key_F6 + 1;
            return [this, page, which] { page->showSortMenu(which, sortMenuPosition(which)); };
        }
        break;
    default: break;
    }
    return {};
}

QPoint MainWindow::sortMenuPosition(int which) const {
    const LeftPageWidget *page = bookLeftPage();
    if (!page)
        return {};
    const SortButton *sort = page->sortButton();
    // The position steps a third of the sort button's width per menu: with a button 90 wide, F7
    // (menu 2) lands 30 pixels right of F6's. The y is the button's bottom edge on the screen.
    const int x = frameGeometry().left() + 50 + (which - 1) * sort->width() / 3;
    return {x, sort->mapToGlobal(QPoint(0, sort->height())).y()};
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event) {
    // A right click that no child takes opens the display menu at the pointer.
    m_displayMenu->popup(event->globalPos());
    event->accept();
}

// --- the Help menu ------------------------------------------------------------------------------

void MainWindow::openManual() {
    // The manual is looked for in the program folder, which setProgramFolder may change. A missing
    // file gets the same message as a failure to open it.
    const QString path = QDir(m_programFolder).filePath(app::product::kManualFile);
    if (!QFileInfo::exists(path) || !links::openUrl(QUrl::fromLocalFile(path)))
        prompt().error(kManualError);
}

void MainWindow::openHomePage() {
    if (!links::openUrl(QUrl(app::product::kHomePage)))
        prompt().error(kBrowserNotFound);
}

void MainWindow::openFaqPage() {
    if (!links::openUrl(QUrl(app::product::kFaqPage)))
        prompt().error(kBrowserNotFound);
}

void MainWindow::emailSupport() {
    // The support address goes to the mail program as a mailto link.
    if (!links::openUrl(QUrl(QStringLiteral("mailto:") + app::product::kSupportEmail)))
        prompt().error(kEmailError);
}

// --- closing ------------------------------------------------------------------------------------

void MainWindow::closeForGood() {
    // The flag is set before close() so that closeEvent accepts, and it stays set afterwards.
    m_closingForReal = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (m_closingForReal) {
        event->accept();
        return;
    }
    // An ordinary close keeps the window open; the program body hears of it through
    // closeRequested.
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace gb::shell
