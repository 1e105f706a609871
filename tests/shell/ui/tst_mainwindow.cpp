#include "shell/product.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using gb::shell::BookCommands;
using gb::shell::MainWindow;

namespace {
QAction *displayItem(MainWindow &w, const char *name) {
    return w.displayMenu()->findChild<QAction *>(QString::fromLatin1(name));
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionNamesTheDatabase() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), gb::shell::product::kFullName);
        w.setDatabaseCaption(QStringLiteral("Office"), false);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Database: Office"));
        w.setDatabaseCaption(QStringLiteral("Office"), true);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Database: Office [Read Only Mode]"));
        QCOMPARE(w.accessibleName(), w.windowTitle());
    }

    // Closing the window asks the program, which decides whether it hides or ends.
    void closeIsAskedFor() {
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
        gb::settings::UserOptions o;
        MainWindow w(&o);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int full = w.height();
        const int bar = w.speedBar()->sizeHint().height();
        w.speedBar()->setCurrentIndex(1);
        displayItem(w, "D_ShowOnlyMenus")->trigger();
        QCOMPARE(o.menusAndSpeedBars, int16_t(1));
        QVERIFY(!w.speedBar()->isVisible());
        QCOMPARE(w.height(), full - bar);
        displayItem(w, "D_ShowBoth")->trigger();
        QCOMPARE(w.height(), full);
        QVERIFY(w.speedBar()->isVisible());
        QCOMPARE(w.speedBar()->currentIndex(), 0);
        displayItem(w, "D_ShowOnlySpeedBars")->trigger();
        QVERIFY(!w.menuBar()->isVisible());
        displayItem(w, "D_ImmediateDelete")->trigger();
        QCOMPARE(o.recordDeleteMode, int16_t(1));
        displayItem(w, "D_DisplayOnRightSide")->trigger();
        QCOMPARE(o.letterTabsLocation, int16_t(1));
    }

    // The left page never gets narrower than 180 pixels: the right page gives up width first.
    void arrangementLimits() {
        gb::settings::UserOptions o;
        MainWindow w(&o);
        auto *left = new QWidget;
        auto *letters = new QWidget;
        auto *right = new QWidget;
        w.setPages(left, letters, right);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setRightPageWidth(400);
        QCOMPARE(right->width(), 400);
        QCOMPARE(left->width(), w.centralWidget()->width() - MainWindow::kLetterBarWidth - 400);
        QCOMPARE(letters->x(), left->width()); // in the centre
        w.resize(500, 500);
        QVERIFY(left->width() >= MainWindow::kLeftPageMinWidth);
        QVERIFY(right->width() >= MainWindow::kRightPageMinWidth);
        o.letterTabsLocation = 1;
        w.applyDisplayOptions();
        QCOMPARE(letters->x(), right->x() + right->width()); // on the right side
        auto *grip = w.findChild<QWidget *>(QStringLiteral("SplitGrip"));
        QCOMPARE(grip->x(), right->x() - grip->width() / 2 - MainWindow::kLetterBarWidth / 2);
    }

    void keysReachTheirCommands_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier)
                                   << int(BookCommands::First);
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier)
                                   << int(BookCommands::PageUp);
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier)
                                   << int(BookCommands::PageDown);
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << int(BookCommands::Last);
    }
    void keysReachTheirCommands() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QSignalSpy spy(w.commands()->action(BookCommands::Command(command)), &QAction::triggered);
        QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), 1);
    }

    void placementAndStayOnTop() {
        gb::settings::UserOptions o;
        o.stayOnTop = 1;
        MainWindow w(&o);
        QCOMPARE(w.size(), QSize(638, 519));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(w.frameGeometry().right(), screen.right());
        QCOMPARE(w.y(), screen.top() + 1);
        MainWindow plain;
        QVERIFY(!(plain.windowFlags() & Qt::WindowStaysOnTopHint));
    }

    void commandsNotBuiltYetAreDisabled() {
        MainWindow w;
        for (BookCommands::Command c : {BookCommands::Find, BookCommands::Print, BookCommands::Maintenance})
            QVERIFY(!w.commands()->action(c)->isEnabled());
        for (BookCommands::Command c :
             {BookCommands::Exit, BookCommands::Tips, BookCommands::About, BookCommands::First})
            QVERIFY(w.commands()->action(c)->isEnabled());
        QSignalSpy spy(&w, &MainWindow::closeRequested);
        w.commands()->action(BookCommands::Exit)->trigger();
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
