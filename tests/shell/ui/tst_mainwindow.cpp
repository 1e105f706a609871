/*
 * Drives the main window through Qt Test. Each slot builds a MainWindow, either with plain
 * placeholder pages or through Book, which opens a small fixture database and places a real left
 * page beside a right page that holds one edit box. The tests click keys into that edit box, send
 * mouse events straight to the splitter grip and trigger menu actions. They then check window
 * geometry, the fields of the options object, emitted signals and QAction trigger counts.
 * initTestCase swaps the URL opener for a lambda that records each URL in m_opened and answers
 * m_openOk, so every link stays in the process. init resets both and makes a fresh ScriptedPrompt
 * for each test function, and cleanupTestCase clears the opener again.
 */
#include "app/folders.h"
#include "links/browserlink.h"
#include "settings/colorblock.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/hintfilter.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets/colorbutton.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "shell/ui/widgets/splittergrip.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"
#include "support/menutest.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace gb;
using gb::shell::BookCommands;
using gb::shell::LeftPageWidget;
using gb::shell::MainWindow;

namespace {

// Expected prompt for both manual failures, a missing file and a refused open, so both rows of
// helpEntriesOpenTheirAddresses_data share it and the two cases must show the same words. Its
// lines are split by a carriage return, like the other expected prompts.
const QString manualErrorText =
    QStringLiteral("Could not load Manual.rtf file!\rTry to load Manual.rtf file into your word processor.");

// Finds a Display menu action by object name. findChild searches recursively and returns null when
// nothing matches, so a misspelt name crashes at the caller's ->trigger() instead of failing a
// check.
QAction *displayItem(MainWindow &w, const char *name) {
    // The name is Latin-1, which is enough for the plain ASCII object names the tests pass.
    return w.displayMenu()->findChild<QAction *>(QString::fromLatin1(name));
}

// A right page with an edit box in it, where the keys are typed.
QWidget *rightPageWithEdit(QLineEdit **edit) {
    // The page is returned without a parent so the caller can hand it to setPages. The edit is
    // parented to the page and goes with it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("RightPage"));
    auto *layout = new QVBoxLayout(page);
    *edit = new QLineEdit(page);
    (*edit)->setObjectName(QStringLiteral("E_Field"));
    // The edit is found by keyClick through the pointer written into *edit, not by its object
    // name.
    layout->addWidget(*edit);
    // The stretch keeps the edit at the top of the page instead of spreading it over the page's
    // height.
    layout->addStretch();
    return page;
}

// The book on a small database: the window, a real left page, and a right page with an edit.
struct Book {
    // Declared before window, so it is destroyed after it: the window and the left page built on
    // fixture.db() never outlive the database they read.
    test::BookFixture fixture;
    std::unique_ptr<MainWindow> window; // goes first, and the left page with it
    // Both are borrowed pointers. They stay valid while window lives and are set only by a
    // successful open.
    LeftPageWidget *page = nullptr;
    QLineEdit *edit = nullptr;

    // The steps run in a fixed order: open the database, add the names as records, then build the
    // sort index on the first field, with letter tabs when letterTabs is true. The window comes
    // only after that. The first failure returns false so the caller's QVERIFY fails there.
    bool open(const QStringList &names, bool letterTabs) {
        if (!fixture.open())
            return false;
        fixture.addRecords(names);
        if (!fixture.sortBy(store::kFirstFieldColumn, letterTabs))
            return false;
        // The window keeps a pointer to the fixture's options, which the fixture member keeps
        // alive for as long as the window.
        window = std::make_unique<MainWindow>(&fixture.options);
        // The left page reads the database, the index and the record operations straight from the
        // fixture.
        page = new LeftPageWidget(fixture.db(), fixture.index(), fixture.ops(), fixture.options);
        // The letter bar passed to setPages is the one the left page owns, so selecting a letter
        // by key is visible on both.
        window->setPages(page, page->letterBar(), rightPageWithEdit(&edit));
        // A fixed geometry makes the positions checked later, such as menu placement against
        // frameGeometry(), repeatable.
        window->setGeometry(20, 30, 700, 520);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        // Tells the left page that the sort order is set once the window is on screen. The tests
        // then read shownLines() from it.
        page->orderChanged();
        // Window shortcuts fire only for keys that reach the active window, so open succeeds only
        // once activation is seen. The edit gets the focus that keyClick targets.
        window->activateWindow();
        edit->setFocus();
        return QTest::qWaitForWindowActive(window.get());
    }
};

// Sends a mouse event of the given kind straight to a widget.
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // On release no button is held any more. On press and move, buttons() carries the given
    // button, so a move reports a drag in progress. For example, mouse(grip, MouseMove, p,
    // Qt::LeftButton) sends button() NoButton with buttons() LeftButton.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    // sendEvent delivers at once without the window system, so the grip's state can be checked
    // right after each call.
    QApplication::sendEvent(w, &e);
}

} // namespace

// Slots run in declaration order, each `_data` slot feeding the rows of its test. init and cleanup
// wrap every row.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    // Filled only by the opener lambda set in initTestCase and cleared in init, so each row sees
    // only its own opens.
    QList<QUrl> m_opened; // what would have been opened, in order
    // Returned by the lambda for every URL, which lets a row act out a desktop that refuses to
    // open anything.
    bool m_openOk = true; // what the desktop answers

private Q_SLOTS:
    // Installed once for the whole run. The lambda captures this, which stays valid because the
    // test object lives until cleanupTestCase removes the opener.
    void initTestCase() {
        // Nothing is ever handed to a real browser here.
        links::setUrlOpener([this](const QUrl &url) {
            // The URL is recorded before the answer is given, so a refused open still appears in
            // m_opened.
            m_opened << url;
            return m_openOk;
        });
    }
    // Runs before each row of each test function, so m_openOk set by one row cannot leak into the
    // next.
    void init() {
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_opened.clear();
        m_openOk = true;
    }
    // The prompt is dropped after every row. helpEntriesOpenTheirAddresses reads the prompts it
    // shows through its shown list.
    void cleanup() { m_prompt.reset(); }
    void cleanupTestCase() { links::setUrlOpener({}); }

    // The caption is the program name alone, then gains the database name, and a read-only suffix
    // when the second argument is true. The accessible name follows the caption.
    void captionNamesTheDatabase() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook"));
        w.setDatabaseCaption(QStringLiteral("Office"), false);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Database: Office"));
        w.setDatabaseCaption(QStringLiteral("Office"), true);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Database: Office [Read Only Mode]"));
        QCOMPARE(w.accessibleName(), w.windowTitle());
    }

    // Closing the window asks the program, which decides whether it hides or ends.
    void closeIsAskedFor() {
        // close() returning false means the window refused its close event. It emits
        // closeRequested exactly once and stays visible until the program decides.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy spy(&w, &MainWindow::closeRequested);
        QVERIFY(!w.close());
        QCOMPARE(spy.count(), 1);
        QVERIFY(w.isVisible());
    }

    // "Show Only Menus" takes the speed bar away and the window shrinks by its height; "Show
    // Both" brings it back on its first tab.
    void menusAndSpeedBars() {
        // The window writes each Display menu choice into the options object passed by pointer,
        // and the test reads those fields back.
        gb::settings::UserOptions o;
        MainWindow w(&o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Measured after exposure. With menus only, the new height must be full minus the speed
        // bar height, e.g. 500 minus a 40-pixel bar gives 460.
        const int full = w.height();
        const int bar = w.speedBarHeight();
        QCOMPARE(w.speedBar()->height(), bar);
        // Moving to the second tab first shows that Show Both puts the speed bar back on its first
        // tab rather than where it was left.
        w.speedBar()->setCurrentIndex(1);
        displayItem(w, "D_ShowOnlyMenus")->trigger();
        QCOMPARE(o.bars, gb::settings::UserOptions::Bars::MenusOnly);
        QVERIFY(!w.speedBar()->isVisible());
        QCOMPARE(w.height(), full - bar);
        displayItem(w, "D_ShowBoth")->trigger();
        QCOMPARE(w.height(), full);
        QVERIFY(w.speedBar()->isVisible());
        QCOMPARE(w.speedBar()->currentIndex(), 0);
        displayItem(w, "D_ShowOnlySpeedBars")->trigger();
        QVERIFY(!w.menuBar()->isVisible());
        displayItem(w, "D_ImmediateDelete")->trigger();
        QCOMPARE(o.deleteMode, gb::settings::UserOptions::DeleteMode::Immediate);
        displayItem(w, "D_DisplayOnRightSide")->trigger();
        QCOMPARE(o.letterBarPlace, gb::settings::UserOptions::LetterBarPlace::Right);
    }

    // "Hide" keeps every hint of the program from showing; "Show" lets them through again.
    void hintMessages() {
        // Each trigger below is checked through the options field it sets and through the shared
        // HintFilter instance.
        gb::settings::UserOptions o;
        MainWindow w(&o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *target = w.speedBar();
        // One tooltip event is built once and reused, so the only thing that changes between
        // checks is the window's hint setting.
        QHelpEvent hint(QEvent::ToolTip, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
        // Calls the filter directly. A true result means the event is swallowed before the target
        // sees it.
        auto blocked = [&] { return gb::shell::HintFilter::instance().eventFilter(target, &hint); };
        QVERIFY(!blocked());
        displayItem(w, "D_Hide")->trigger();
        QVERIFY(!o.showHints);
        QVERIFY(blocked());
        displayItem(w, "D_Show")->trigger();
        QVERIFY(!blocked());
    }

    // The left page never gets narrower than 180 pixels: the right page gives up width first.
    void arrangementLimits() {
        // Plain widgets stand in for the pages, so only the window's own layout decides their
        // sizes.
        gb::settings::UserOptions o;
        MainWindow w(&o);
        auto *left = new QWidget;
        auto *letters = new QWidget;
        auto *right = new QWidget;
        w.setPages(left, letters, right);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With a 400-pixel right page, the left page gets the rest of the central width after the
        // letter bar, and the letter bar sits right after the left page.
        w.setRightPageWidth(400);
        QCOMPARE(right->width(), 400);
        QCOMPARE(left->width(), w.centralWidget()->width() - MainWindow::kLetterBarWidth - 400);
        QCOMPARE(letters->x(), left->width()); // in the centre
        // At 500 pixels the pages can no longer all keep their widths, yet each must stay at or
        // above its minimum.
        w.resize(500, 500);
        QVERIFY(left->width() >= MainWindow::kLeftPageMinWidth);
        QVERIFY(right->width() >= MainWindow::kRightPageMinWidth);
        o.letterBarPlace = gb::settings::UserOptions::LetterBarPlace::Right;
        // applyDisplayOptions rereads the options, moving the letter bar to the far right.
        w.applyDisplayOptions();
        QCOMPARE(letters->x(), right->x() + right->width()); // on the right side
        auto *grip = w.findChild<QWidget *>(QStringLiteral("SplitGrip"));
        // The grip's centre sits half a letter bar width left of the right page's edge.
        QCOMPARE(grip->x(), right->x() - grip->width() / 2 - MainWindow::kLetterBarWidth / 2);
    }

    // The speed bar above or below the pages; the grip under the lower of the two.
    void verticalOrder_data() {
        // An int rather than the enum keeps the data column a plain type. 0 is top and 1 is
        // bottom.
        QTest::addColumn<int>("location");
        QTest::newRow("speed bar at the top") << 0;
        QTest::newRow("speed bar at the bottom") << 1;
    }
    void verticalOrder() {
        QFETCH(int, location);
        gb::settings::UserOptions o;
        o.speedBarPlace = location == 0 ? gb::settings::UserOptions::SpeedBarPlace::Top
                                        : gb::settings::UserOptions::SpeedBarPlace::Bottom;
        MainWindow w(&o);
        auto *left = new QWidget;
        auto *letters = new QWidget;
        auto *right = new QWidget;
        w.setPages(left, letters, right);
        w.resize(700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int client = w.centralWidget()->height();
        const int bar = w.speedBarHeight();
        // Page height is what the client leaves after the speed bar and the grip. Say client 480,
        // bar 40, grip 6: pages are 434 high and the grip starts at 474 in both rows.
        const int pages = client - bar - w.splitGrip()->height();
        for (QWidget *page : {left, letters, right})
            QCOMPARE(page->geometry().top(), location == 0 ? bar : 0);
        QCOMPARE(left->height(), pages);
        QCOMPARE(letters->height(), pages);
        QCOMPARE(w.speedBar()->y(), location == 0 ? 0 : pages);
        // The grip comes last whatever the bar's place: in the bottom row the bar is at pages and
        // the grip at bar + pages.
        QCOMPARE(w.splitGrip()->y(), bar + pages);
        QCOMPARE(w.splitGrip()->y() + w.splitGrip()->height(), client);
    }

    // --- keyboard commands ----------------------------------------------------------------------

    // Every keyboard command of the window is carried out from inside an edit box, once, and the
    // edit box never sees the key.
    void keysReachTheirCommands_data() {
        // The columns hold ints, cast back to Qt::Key, KeyboardModifiers and BookCommands::Command
        // in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        const int ctrl = int(Qt::ControlModifier);
        const int alt = int(Qt::AltModifier);
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << int(BookCommands::First);
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << ctrl << int(BookCommands::PageUp);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << ctrl << int(BookCommands::PageDown);
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << int(BookCommands::Last);
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << int(BookCommands::Find);
        QTest::newRow("Ctrl+G") << int(Qt::Key_G) << ctrl << int(BookCommands::HomePage);
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << int(BookCommands::NewRecord);
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << int(BookCommands::Options);
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << int(BookCommands::Print);
        QTest::newRow("Alt+PgUp") << int(Qt::Key_PageUp) << alt << int(BookCommands::Previous);
        QTest::newRow("Alt+PgDn") << int(Qt::Key_PageDown) << alt << int(BookCommands::Next);
        QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << alt << int(BookCommands::DeleteRecord);
        QTest::newRow("Alt+C") << int(Qt::Key_C) << alt << int(BookCommands::CopyRecord);
        QTest::newRow("Alt+T") << int(Qt::Key_T) << alt << int(BookCommands::PasteRecord);
        QTest::newRow("Alt+U") << int(Qt::Key_U) << alt << int(BookCommands::UndoRecord);
        QTest::newRow("Alt+P") << int(Qt::Key_P) << alt << int(BookCommands::PrintRecord);
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << alt << int(BookCommands::SyncRecord);
        QTest::newRow("Alt+G") << int(Qt::Key_G) << alt << int(BookCommands::GoToWebPage);
        QTest::newRow("Alt+W") << int(Qt::Key_W) << alt << int(BookCommands::CaptureWebPage);
    }
    void keysReachTheirCommands() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        MainWindow w;
        QLineEdit *edit = nullptr;
        // Placeholder pages around the right page with the edit; only the keyboard path matters
        // here.
        w.setPages(new QWidget, new QWidget, rightPageWithEdit(&edit));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        // Text and cursor are set so that any leaked key would show: Ctrl+End would move the
        // cursor to 3, and Alt+C might type.
        edit->setText(QStringLiteral("abc"));
        edit->setCursorPosition(1);
        QAction *action = w.commands()->action(BookCommands::Command(command));
        // Enabled by hand because several commands start disabled, as
        // commandsNotBuiltYetAreDisabled checks for Find, Print and CopyRecord.
        action->setEnabled(true);
        // The spy counts triggers, so a shortcut that fired twice, or from a second place, would
        // fail the count of one.
        QSignalSpy spy(action, &QAction::triggered);
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QCOMPARE(edit->cursorPosition(), 1);

        // A disabled command takes its key and does nothing with it.
        action->setEnabled(false);
        // The key is clicked again while disabled. The count staying at one and the edit staying
        // untouched show the key is consumed all the same.
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QCOMPARE(edit->cursorPosition(), 1);
    }

    // The window's keys leave the others to the control: typing still types.
    void otherKeysReachTheControl() {
        // Checks the other side of keysReachTheirCommands: keys without a window shortcut must
        // reach the edit.
        MainWindow w;
        QLineEdit *edit = nullptr;
        w.setPages(new QWidget, new QWidget, rightPageWithEdit(&edit));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        // "Gyt" is typed, Home moves the cursor to 0, and an unshifted X types a lowercase x
        // there, giving "xGyt".
        QTest::keyClicks(edit, QStringLiteral("Gyt"));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(edit->text(), QStringLiteral("xGyt"));
        // Ctrl+A has no window command, so the edit's own select-all runs.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // select all: the edit's own
        QCOMPARE(edit->selectedText(), QStringLiteral("xGyt"));
    }

    // Alt+1 to Alt+9 ask for a tab of the right page; F4 for the right page's menu.
    void tabAndRightPageMenuKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("tab");
        QTest::newRow("Alt+1") << int(Qt::Key_1) << 1;
        QTest::newRow("Alt+4") << int(Qt::Key_4) << 4;
        QTest::newRow("Alt+9") << int(Qt::Key_9) << 9;
    }
    void tabAndRightPageMenuKeys() {
        // Three rows sample the first, a middle and the last digit. The signal carries the digit
        // as a tab number.
        QFETCH(int, key);
        QFETCH(int, tab);
        MainWindow w;
        QLineEdit *edit = nullptr;
        w.setPages(new QWidget, new QWidget, rightPageWithEdit(&edit));
        // The fixed geometry makes the F4 menu position below predictable.
        w.setGeometry(30, 40, 640, 480);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QSignalSpy tabs(&w, &MainWindow::tabRequested);
        QTest::keyClick(edit, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.first().first().toInt(), tab);
        // Alt+digit must not type the digit into the edit.
        QVERIFY(edit->text().isEmpty());

        QSignalSpy menu(&w, &MainWindow::rightPageMenuRequested);
        QTest::keyClick(edit, Qt::Key_F4);
        QCOMPARE(menu.count(), 1);
        // frameGeometry() includes the window frame, so the point is in screen coordinates. With a
        // 640-pixel window the menu x is frame left + 370, and y is frame top + 200.
        const QRect frame = w.frameGeometry();
        QCOMPARE(menu.first().first().toPoint(),
                 QPoint(frame.left() + w.width() / 2 + 50, frame.top() + 200));
    }

    // F2, F3, F5 to F8 open their menus from anywhere in the window; the sort menus stand 50
    // pixels right of the window's edge (and a third or two thirds of the sort strip further)
    // just below the strip.
    void functionKeysOpenTheirMenus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        // 0, 1 or 2 for the primary, secondary and filter menus; -1 for menus not placed against
        // the sort strip.
        QTest::addColumn<int>("third"); // of the sort strip's width, for the sort menus; else -1
        QTest::newRow("F2 display") << int(Qt::Key_F2) << QStringLiteral("DisplayMenu") << -1;
        QTest::newRow("F3 line") << int(Qt::Key_F3) << QStringLiteral("LineMenu") << -1;
        QTest::newRow("F5 header") << int(Qt::Key_F5) << QStringLiteral("HeaderMenu") << -1;
        QTest::newRow("F6 primary") << int(Qt::Key_F6) << QStringLiteral("SortMenu1") << 0;
        QTest::newRow("F7 secondary") << int(Qt::Key_F7) << QStringLiteral("SortMenu2") << 1;
        QTest::newRow("F8 filter") << int(Qt::Key_F8) << QStringLiteral("FilterMenu") << 2;
    }
    void functionKeysOpenTheirMenus() {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(int, third);
        // Needs a real left page, since the sort menus are placed against its sort button.
        Book book;
        QVERIFY(book.open({QStringLiteral("Anvil"), QStringLiteral("Bolt"), QStringLiteral("Cable")}, false));
        auto *m = book.window->findChild<QMenu *>(menu);
        QVERIFY(m);
        QVERIFY(!m->isVisible());
        QTest::keyClick(book.edit, Qt::Key(key));
        // QTRY_VERIFY polls for a while, since the popup is not necessarily visible when keyClick
        // returns.
        QTRY_VERIFY(m->isVisible());
        if (third >= 0) {
            const shell::SortButton *sort = book.page->sortButton();
            // The product is taken before dividing by three. For a 300-pixel strip, F7 lands at
            // window left + 50 + 100, at the strip's bottom in screen coordinates.
            const QPoint at(book.window->frameGeometry().left() + 50 + third * sort->width() / 3,
                            sort->mapToGlobal(QPoint(0, sort->height())).y());
            QCOMPARE(m->pos(), at);
        }
        // The line menu's Quick View submenu starts with the first shown record, Anvil, when no
        // line has the focus.
        if (key == Qt::Key_F3) {
            // No line has the focus: the menu is the first line's.
            const QMenu *quick = test::item(m, QStringLiteral("&Quick View"))->menu();
            QCOMPARE(quick->actions().first()->text(), QStringLiteral("Anvil"));
        }
        // Hiding the menu before the end keeps an open popup from reaching the next test.
        m->hide();
        // The function keys must not type anything into the edit.
        QCOMPARE(book.edit->text(), QString());
    }

    // Ctrl+Alt+letter selects the letter while letter tabs are in use, and only then.
    void ctrlAltLetterSelectsTheLetter() {
        // Letter tabs on. The book opens on A, the first record's letter.
        Book book;
        QVERIFY(book.open({QStringLiteral("Anvil"), QStringLiteral("Magnet"), QStringLiteral("Motor"),
                           QStringLiteral("Zip tie")},
                          true));
        QCOMPARE(book.page->page().currentLetter, 'A');
        QTest::keyClick(book.edit, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(book.page->page().currentLetter, 'M');
        QCOMPARE(book.page->letterBar()->selectedLetter(), 'M');
        // Magnet sorts before Motor, so it heads the M page.
        QCOMPARE(book.page->shownLines().first().texts.first(), QStringLiteral("Magnet"));

        // The same key in a book without letter tabs changes neither the letter nor the first
        // shown line.
        Book plain;
        QVERIFY(plain.open({QStringLiteral("Anvil"), QStringLiteral("Magnet")}, false));
        QTest::keyClick(plain.edit, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(plain.page->page().currentLetter, 'A');
        QCOMPARE(plain.page->shownLines().first().texts.first(), QStringLiteral("Anvil"));
    }

    // --- the splitter ---------------------------------------------------------------------------

    // A left drag of the grip moves the border between the pages: the grip's centre goes where
    // the mouse is let go, within the limits of both pages.
    void splitterDrag_data() {
        // The drag is split into a move to half of moveBy and a move to all of it, with the
        // release at the latter.
        QTest::addColumn<int>("moveBy"); // from the grip's centre
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("rightWidth");
        const int left = int(Qt::LeftButton);
        // The right page starts at 400: dragging 100 to the left widens it to 500, and dragging 50
        // to the right narrows it to 350.
        QTest::newRow("to the left") << -100 << left << 0 << 500;
        QTest::newRow("to the right") << 50 << left << 0 << 350;
        QTest::newRow("where it was") << 0 << left << 0 << 400;
        QTest::newRow("right page at its minimum") << 1000 << left << 0 << MainWindow::kRightPageMinWidth;
        QTest::newRow("left page keeps 180") << -1000 << left << 0 << 900 - MainWindow::kLeftPageMinWidth;
        // Drags with a modifier or with the right button must leave the width at 400.
        QTest::newRow("with Shift nothing") << -100 << left << int(Qt::ShiftModifier) << 400;
        QTest::newRow("with Ctrl nothing") << -100 << left << int(Qt::ControlModifier) << 400;
        QTest::newRow("right button nothing") << -100 << int(Qt::RightButton) << 0 << 400;
    }
    void splitterDrag() {
        QFETCH(int, moveBy);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, rightWidth);
        gb::settings::UserOptions o;
        o.bars =
            gb::settings::UserOptions::Bars::SpeedBarOnly; // no menu bar: the client is as wide as the window
        MainWindow w(&o);
        auto *left = new QWidget;
        auto *right = new QWidget;
        w.setPages(left, new QWidget, right);
        // The 900-pixel width is what the expected widths in the data rows are worked from.
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Sets the known starting border before any drag.
        w.setRightPageWidth(400);
        QCOMPARE(w.centralWidget()->width(), 900);
        QWidget *grip = w.splitGrip();
        // Grip-local coordinates, since mouse() sends straight to the grip.
        const QPoint centre(grip->width() / 2, grip->height() / 2);
        const auto b = Qt::MouseButton(button);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        mouse(grip, QEvent::MouseButtonPress, centre, b, mods);
        // A drag starts only for the left button with no modifiers.
        QCOMPARE(w.splitControl()->inProgress(), b == Qt::LeftButton && mods == Qt::NoModifier);
        // The 3-pixel vertical offset shows that only the horizontal position matters.
        mouse(grip, QEvent::MouseMove, centre + QPoint(moveBy / 2, 3), b, mods);
        if (w.splitControl()->inProgress())
            QCOMPARE(w.splitControl()->markerRect().left(), grip->x() + centre.x() + moveBy / 2);
        mouse(grip, QEvent::MouseMove, centre + QPoint(moveBy, 0), b, mods);
        mouse(grip, QEvent::MouseButtonRelease, centre + QPoint(moveBy, 0), b, mods);
        // A release always ends the drag, whether or not one started.
        QVERIFY(!w.splitControl()->inProgress());
        QCOMPARE(w.rightPageWidth(), rightWidth);
        QVERIFY(left->width() >= MainWindow::kLeftPageMinWidth);
        QVERIFY(right->width() >= MainWindow::kRightPageMinWidth);
        // The three widths always fill the client exactly, wherever the border lands.
        QCOMPARE(left->width() + MainWindow::kLetterBarWidth + right->width(), 900);
        // The grip follows the border.
        QCOMPARE(grip->x(), right->x() - grip->width() / 2 - MainWindow::kLetterBarWidth / 2);
        // A drag moves the border only; it never resizes the window.
        QCOMPARE(w.width(), 900);
    }

    // --- the speed bar --------------------------------------------------------------------------

    // When the buttons no longer fit in a row they show their glyphs alone, as squares; the
    // window never grows for them. Wide enough again, the captions come back.
    void speedBarButtonsLoseTheirCaptions() {
        gb::settings::UserOptions o;
        MainWindow w(&o);
        w.setPages(new QWidget, new QWidget, new QWidget);
        w.resize(450, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Lets pending layout and resize events run before anything is measured.
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 450);
        // The window must not ask for more than 400 pixels because of the speed bar, so it can
        // stay at 450.
        QVERIFY(w.minimumSizeHint().width() <= 400);
        QCOMPARE(w.speedBar()->width(), w.centralWidget()->width());
        QVERIFY(w.speedBarCompact());
        for (int tab = 0; tab < 2; ++tab) {
            const QList<shell::HotButton *> &buttons = w.commands()->speedButtons(tab);
            // The first tab holds 9 buttons and the second 7.
            QCOMPARE(buttons.size(), tab == 0 ? 9 : 7);
            for (int i = 0; i < buttons.size(); ++i) {
                QVERIFY(buttons[i]->text().isEmpty());
                QVERIFY(!buttons[i]->icon().isNull());
                // Compact buttons are squares of the speed button height, 4 pixels apart, 2 from
                // the top. With a height of 24, the third button (i = 2) sits at x 60.
                QCOMPARE(buttons[i]->geometry(),
                         QRect(4 + i * (BookCommands::kSpeedButtonHeight + 4), 2,
                               BookCommands::kSpeedButtonHeight, BookCommands::kSpeedButtonHeight));
            }
        }

        w.resize(790, 500);
        QCOMPARE(w.width(), 790);
        QVERIFY(!w.speedBarCompact());
        for (int tab = 0; tab < 2; ++tab) {
            // Full buttons are laid out in a row from x 4, each one 4 pixels after the previous
            // one's right edge.
            int x = 4;
            for (const shell::HotButton *b : w.commands()->speedButtons(tab)) {
                QCOMPARE(b->text(), b->accessibleName());
                QCOMPARE(b->x(), x);
                QCOMPARE(b->height(), BookCommands::kSpeedButtonHeight);
                QVERIFY(b->width() >= MainWindow::kSpeedButtonMinWidth);
                // Each button must be wider than its caption text.
                QVERIFY(b->width() > b->fontMetrics().horizontalAdvance(b->text()));
                x += b->width() + 4;
            }
            // After the loop x is 4 past the last right edge, so x - 4 is the row's end, which
            // must fit in the bar.
            QVERIFY(x - 4 <= w.speedBar()->width());
        }
        QCOMPARE(w.commands()->speedButtons(0).first()->text(), QStringLiteral("Find"));
        QCOMPARE(w.commands()->speedButtons(1).last()->text(), QStringLiteral("Summary"));

        // Shrinking again must bring the compact mode back without the window growing.
        w.resize(450, 500);
        QVERIFY(w.speedBarCompact());
        QCOMPARE(w.width(), 450);
    }

    // --- the Help menu --------------------------------------------------------------------------

    void helpMenu() {
        MainWindow w;
        // The Help menu is found under the menu bar by object name.
        auto *help = w.menuBar()->findChild<QMenu *>(QStringLiteral("M_Help"));
        QVERIFY(help);
        // The entries are compared, in menu order, with the list test::describe produces.
        QCOMPARE(test::describe(help),
                 (QStringList{QStringLiteral("&Help Contents-"), QStringLiteral("&Tips"),
                              QStringLiteral("&Manual"), QStringLiteral("|"), QStringLiteral("Home &Page"),
                              QStringLiteral("&Online FAQ"), QStringLiteral("&Email Support"),
                              QStringLiteral("|"), QStringLiteral("&About")}));
    }

    // Each Help entry hands its document or address to the desktop; a failure is told.
    void helpEntriesOpenTheirAddresses_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("manualThere");
        QTest::addColumn<bool>("openOk");
        // The url column names the local manual file by a keyword, resolved against the temporary
        // folder in the test.
        QTest::addColumn<QString>("url"); // "manual" for the manual's file
        QTest::addColumn<QString>("error");
        // A null QString in url or error means no open and no prompt is expected for that row.
        const QString none;
        QTest::newRow("manual") << int(BookCommands::Manual) << true << true << QStringLiteral("manual")
                                << none;
        QTest::newRow("manual missing")
            << int(BookCommands::Manual) << false << true << none << manualErrorText;
        QTest::newRow("manual not opened")
            << int(BookCommands::Manual) << true << false << QStringLiteral("manual") << manualErrorText;
        QTest::newRow("home page") << int(BookCommands::HomePage) << false << true
                                   << QStringLiteral("https://gearbook.example/") << none;
        QTest::newRow("home page, no browser")
            << int(BookCommands::HomePage) << false << false << QStringLiteral("https://gearbook.example/")
            << QStringLiteral("Browser Not Found!\rYou have to start your Web Browser before using this "
                              "function.\rSee Help for a list of currently supported browsers.");
        QTest::newRow("faq") << int(BookCommands::OnlineFaq) << false << true
                             << QStringLiteral("https://gearbook.example/faq.html") << none;
        QTest::newRow("email") << int(BookCommands::EmailSupport) << false << true
                               << QStringLiteral("mailto:support@gearbook.example") << none;
        QTest::newRow("email, no program")
            << int(BookCommands::EmailSupport) << false << false
            << QStringLiteral("mailto:support@gearbook.example")
            << QStringLiteral("Could not locate your email client software!\rMake sure you have selected "
                              "Email software in Internet Properties (Programs page).");
    }
    void helpEntriesOpenTheirAddresses() {
        QFETCH(int, command);
        QFETCH(bool, manualThere);
        QFETCH(bool, openOk);
        QFETCH(QString, url);
        QFETCH(QString, error);
        // The temporary folder stands as the program folder and is removed when the row ends.
        QTemporaryDir programFolder;
        const QString manual = programFolder.filePath(QStringLiteral("manual.rtf"));
        // The manual file is written only in rows where it should exist, so "manual missing" finds
        // no file.
        if (manualThere)
            test::writeAll(manual, "{\\rtf1 Gearbook}");
        MainWindow w;
        w.setProgramFolder(programFolder.path());
        // Set before the trigger, so the opener lambda returns this answer.
        m_openOk = openOk;
        QAction *a = w.commands()->action(BookCommands::Command(command));
        QVERIFY(a->isEnabled());
        a->trigger();
        // Either nothing was opened, or exactly the one expected URL was opened; the manual is
        // opened as a local file URL.
        if (url.isEmpty())
            QVERIFY(m_opened.isEmpty());
        else
            QCOMPARE(m_opened,
                     QList<QUrl>{url == QStringLiteral("manual") ? QUrl::fromLocalFile(manual) : QUrl(url)});
        if (error.isEmpty()) {
            QVERIFY(m_prompt->shown.isEmpty());
        } else {
            QCOMPARE(m_prompt->shownTexts(), QStringList{error});
            // Only the first prompt's icon is checked; the text comparison already requires
            // exactly one prompt.
            QCOMPARE(m_prompt->shown.first().icon, Prompt::Icon::Error);
        }
    }

    // Ctrl+G and the paging bar's home page button open the home page.
    void homePageFromTheKeyboardAndTheButton() {
        Book book;
        QVERIFY(book.open({QStringLiteral("Anvil")}, false));
        // Ctrl+G goes through the window's HomePage command.
        QTest::keyClick(book.edit, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://gearbook.example/"))});
        // The paging bar's Home button must open the same page a second time, giving two recorded
        // opens.
        QTest::mouseClick(book.page->pagingButton(LeftPageWidget::Home), Qt::LeftButton);
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last(), QUrl(QStringLiteral("https://gearbook.example/")));
        QCOMPARE(book.page->pagingButton(LeftPageWidget::Home)->toolTip(),
                 QStringLiteral("Click to visit Halvard home page"));
    }

    // --- colours --------------------------------------------------------------------------------

    // The colour scheme reaches the window, the speed bar, the left page, its lines and the
    // letter tabs, which are coloured by what each letter holds.
    void colourScheme() {
        Book book;
        // "Anvil" and "apple" both fall under A, B has Bolt, and D is empty, so each tab colour
        // rule has a letter to show it.
        QVERIFY(book.open({QStringLiteral("Anvil"), QStringLiteral("apple"), QStringLiteral("Bolt")}, true));
        settings::ColorScheme scheme;
        // Each element stores a palette index in the scheme's block, indexed by the element's
        // value.
        auto set = [&scheme](settings::ColorElement e, int index) {
            scheme.block[size_t(e)] = uint8_t(index);
        };
        set(settings::RecordButtonText, 12);              // navy
        set(settings::RecordButtonBackground, 3);         // yellow
        set(settings::SelectedRecordButtonText, 3);       // yellow
        set(settings::SelectedRecordButtonBackground, 8); // maroon
        set(settings::NotEmptyLetterTabText, 5);          // red
        set(settings::NotEmptyLetterTabBackground, 0);    // white
        set(settings::EmptyLetterTabText, 10);            // green
        set(settings::EmptyLetterTabBackground, 14);      // gray
        set(settings::SelectedLetterTabText, 2);          // aqua
        set(settings::SelectedLetterTabBackground, 13);   // purple
        set(settings::LeftPages, 9);                      // olive
        set(settings::LeftSpeedBar, 4);                   // lime
        set(settings::LeftWindowBackground, 11);          // teal
        book.window->setColorScheme(scheme);

        // Expected colours are worked out through the same palette lookup by index.
        const auto colour = [](int index) { return settings::paletteColor(index); };
        QCOMPARE(book.window->centralWidget()->palette().color(QPalette::Window), colour(11));
        QVERIFY(book.window->centralWidget()->autoFillBackground());
        QCOMPARE(book.window->speedBar()->currentWidget()->palette().color(QPalette::Window), colour(4));
        QCOMPARE(book.page->clientArea()->palette().color(QPalette::Window), colour(9));
        // Grabbing a pixel checks that the colour is actually painted, not only set in the
        // palette.
        QCOMPARE(book.page->clientArea()->grab().toImage().pixelColor(2, 2), colour(9));

        shell::LetterBar *letters = book.page->letterBar();
        QCOMPARE(letters->tab('B')->textColor(), colour(5)); // a letter with records
        QCOMPARE(letters->tab('B')->bgndColor(), colour(0));
        QCOMPARE(letters->tab('D')->textColor(), colour(10)); // an empty letter
        QCOMPARE(letters->tab('D')->bgndColor(), colour(14));
        QCOMPARE(letters->tab('A')->currentTextColor(), colour(2)); // the current letter
        QCOMPARE(letters->tab('A')->currentBgndColor(), colour(13));

        // The record on the right page is drawn in the selected colours, the others not.
        book.page->setCurrentRecordNumber(book.page->shownLines()[1].recordNumber);
        // The focus is on the edit, so the colours checked below come from the selection alone.
        book.edit->setFocus(); // no line has the focus
        const QList<shell::FormattedButton *> &lines = book.page->lines();
        // The current record's line uses the selected colours, and the first line keeps the plain
        // record colours.
        QVERIFY(lines[1]->selected());
        QCOMPARE(lines[1]->currentTextColor(), colour(3));
        QCOMPARE(lines[1]->currentBgndColor(), colour(8));
        QCOMPARE(lines[0]->currentTextColor(), colour(12));
        QCOMPARE(lines[0]->currentBgndColor(), colour(3));
    }

    // Pictures of the book, wide and narrow, when GB_WIDGET_SHOTS names a folder to put them in.
    void picture() {
        // Runs only when the variable names a folder, which is created if it does not exist.
        const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
        if (dir.isEmpty())
            QSKIP("GB_WIDGET_SHOTS is not set");
        QDir().mkpath(dir);
        Book book;
        QVERIFY(book.open({QStringLiteral("Anvil"), QStringLiteral("Angle grinder"),
                           QStringLiteral("Bolt cutter"), QStringLiteral("Cable tester"),
                           QStringLiteral("Drill"), QStringLiteral("Monitor"), QStringLiteral("Zip tie")},
                          true));
        book.window->setGeometry(20, 30, 760, 540);
        // A selected second line makes the selection colours show in the picture.
        book.page->setCurrentRecordNumber(book.page->shownLines()[1].recordNumber);
        QVERIFY(book.window->grab().save(dir + QStringLiteral("/book-wide.png")));
        book.window->resize(470, 540);
        // At 470 pixels the speed bar must already be compact.
        QVERIFY(book.window->speedBarCompact());
        QVERIFY(book.window->grab().save(dir + QStringLiteral("/book-narrow.png")));
    }

    // --- the rest -------------------------------------------------------------------------------

    void placementAndStayOnTop() {
        gb::settings::UserOptions o;
        o.stayOnTop = 1;
        MainWindow w(&o);
        // A new window has a fixed size. Its frame's right edge lines up with the right edge of
        // the screen's available area, one pixel below the area's top.
        QCOMPARE(w.size(), QSize(638, 519));
        // stayOnTop set in the options turns into the window flag; a window without options has no
        // such flag.
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(w.frameGeometry().right(), screen.right());
        QCOMPARE(w.y(), screen.top() + 1);
        MainWindow plain;
        QVERIFY(!(plain.windowFlags() & Qt::WindowStaysOnTopHint));
    }

    void commandsNotBuiltYetAreDisabled() {
        MainWindow w;
        // These commands must start disabled and the next group enabled.
        for (BookCommands::Command c : {BookCommands::Find, BookCommands::Print, BookCommands::Maintenance,
                                        BookCommands::HelpContents, BookCommands::CopyRecord})
            QVERIFY(!w.commands()->action(c)->isEnabled());
        for (BookCommands::Command c : {BookCommands::Exit, BookCommands::Tips, BookCommands::About,
                                        BookCommands::First, BookCommands::Manual, BookCommands::HomePage})
            QVERIFY(w.commands()->action(c)->isEnabled());
        // Spying on both signals shows that Exit emits exitRequested and not closeRequested.
        QSignalSpy exits(&w, &MainWindow::exitRequested);
        QSignalSpy closes(&w, &MainWindow::closeRequested);
        w.commands()->action(BookCommands::Exit)->trigger();
        QCOMPARE(exits.count(), 1); // Exit ends the program, tray icon or not
        QCOMPARE(closes.count(), 0);
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
