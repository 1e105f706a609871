// Moving a splitter: the marker drawn while the mouse moves and the panel resized at the end.

#include "shell/ui/widgets/splittergrip.h"
#include "support/ui/widgettest.h"

#include <QTest>

using namespace gb;
using namespace gb::shell;
using test::picture;
using test::shoot;

class TestSplitterGrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitControl() {
        QWidget window;
        window.resize(400, 300);
        auto *left = new QWidget(&window);
        left->setGeometry(0, 0, 200, 300);
        auto *splitter = new QWidget(&window);
        splitter->setGeometry(200, 0, 4, 300);
        auto *panel = new QWidget(&window);
        panel->setGeometry(204, 0, 196, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SplitterGrip split(&window);
        QVERIFY(!split.inProgress());
        // start takes the splitter and the panel that changes size; this 4 x 300 splitter counts
        // as vertical and moves along x.
        split.start(splitter, panel);
        QVERIFY(split.inProgress());
        QVERIFY(split.isVertical());
        split.move(-50, 10);
        // Moving 50 left puts the marker at x 150 to 153, the splitter's 4 pixels, spanning y 2 to
        // 295; the y offset of 10 does not shift it.
        QCOMPARE(split.markerRect(), QRect(QPoint(150, 2), QPoint(153, 295)));
        QVERIFY(split.markerWidget()->isVisible());
        // The marker widget covers the whole window and is the last child, so it is drawn over the
        // panels.
        QCOMPARE(split.markerWidget()->geometry(), window.rect());
        QCOMPARE(window.children().last(), split.markerWidget()); // above the others
        const QImage img = picture(window);
        QCOMPARE(img.pixelColor(150, 100).value() < 128 || img.pixelColor(151, 100).value() < 128, true);
        shoot(window, QStringLiteral("splitcontrol"));
        // finish returns the new edge less the panel's left: 150 - 204 = -54. The panel's width
        // grows by 54 to 250, the mouse grab is released and the marker is hidden.
        QCOMPARE(split.finish(), 150 - 204);
        QVERIFY(!split.inProgress());
        QVERIFY(!split.markerWidget()->isVisible());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(panel->width(), 196 + 54);

        // A horizontal splitter moves along y.
        auto *bar = new QWidget(&window);
        bar->setGeometry(0, 150, 400, 5);
        auto *bottom = new QWidget(&window);
        bottom->setGeometry(0, 155, 400, 145);
        bar->show();
        bottom->show();
        split.start(bar, bottom);
        QVERIFY(!split.isVertical());
        // The 400 x 5 bar at y 150 moves 30 down to rows 180 to 184; the x offset does not move
        // it. finish gives 180 - 155 = 25, and the bottom panel shrinks by 25 to 120.
        split.move(100, 30);
        QCOMPARE(split.markerRect(), QRect(QPoint(2, 180), QPoint(395, 184)));
        QCOMPARE(split.finish(), 180 - 155);
        QCOMPARE(bottom->height(), 145 - 25);
    }
};

QTEST_MAIN(TestSplitterGrip)
#include "tst_splittergrip.moc"
