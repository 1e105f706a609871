// Buttons whose caption lights up red while the mouse is over them.

#include "shell/ui/widgets/hotbutton.h"
#include "support/ui/widgettest.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTest>

using namespace gb;
using namespace gb::shell;
using test::shoot;

class TestHotButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hotButtons() {
        QWidget parent;
        parent.resize(300, 80);
        auto *b = new HotButton(QStringLiteral("&Search"), &parent);
        b->setGeometry(10, 10, 100, 28);
        auto *s = new HotSpeedButton(&parent);
        s->setText(QStringLiteral("Next"));
        s->setGeometry(120, 10, 80, 28);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The accessible name drops the & of the mnemonic.
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), QStringLiteral("Search"));
        QVERIFY(!b->objectName().isEmpty() && !s->objectName().isEmpty());

        // Enter and leave are sent as synthetic events, and the cursor is placed over the button
        // as well. The hot state is later checked against the real cursor position.
        auto enter = [](QWidget *w) {
            QEnterEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(w, &e);
        };
        auto leave = [](QWidget *w) {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
        };
        const QColor red(Qt::red), black(Qt::black);
        QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
        enter(b);
        QVERIFY(b->isHot());
        QCOMPARE(b->palette().color(QPalette::ButtonText), red);
        shoot(parent, QStringLiteral("hotbutton"));
        leave(b);
        QCOMPARE(b->palette().color(QPalette::ButtonText), black);

        enter(s);
        QCOMPARE(s->palette().color(QPalette::ButtonText), red);
        leave(s);
        QCOMPARE(s->palette().color(QPalette::ButtonText), black);

        // A disabled button does not light up on enter.
        s->setEnabled(false);
        enter(s);
        QVERIFY(!s->isHot());

        // The mouse left without a leave: half a second after lighting up it turns black.
        QCursor::setPos(parent.mapToGlobal(QPoint(290, 70)));
        // Lets the cursor move take effect before the enter event arrives.
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        enter(b);
        QVERIFY(b->isHot());
        QTRY_VERIFY_WITH_TIMEOUT(!b->isHot(), 2000);
        // The lower bound of 450 ms shows that the colour was reset by the delayed check and not
        // straight away.
        QVERIFY(clock.elapsed() >= 450);
        // Still over it after half a second: it stays red.
        QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::processEvents();
        enter(b);
        // Waiting 700 ms, past the half second, shows that the delayed check keeps the button lit
        // while the cursor is still inside.
        QTest::qWait(700);
        QVERIFY(b->isHot());
    }
};

QTEST_MAIN(TestHotButton)
#include "tst_hotbutton.moc"
