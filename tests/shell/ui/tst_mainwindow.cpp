#include "shell/product.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using gb::shell::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionNamesTheDatabase() {
        MainWindow w;
        QCOMPARE(w.windowTitle(), gb::shell::product::kFullName);
        w.setDatabaseCaption(QStringLiteral("Office"), false);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Office"));
        w.setDatabaseCaption(QStringLiteral("Office"), true);
        QCOMPARE(w.windowTitle(), QStringLiteral("Halvard Gearbook - Office [Read Only Mode]"));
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
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
