// The gauge of the progress window: the share shaded, its text and how it is drawn.

#include "app/ui/percentgauge.h"
#include "support/ui/widgettest.h"

#include <QAccessible>
#include <QTest>
#include <cmath>

using namespace gb;
using test::picture;
using test::roleOf;
using test::shoot;

class TestPercentGauge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row first sets 50, so a clamped value has to replace a different one; values above 100
    // are stored as 100 and values below 0 as 0.
    void percentClamps_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << 0 << "0%";
        QTest::newRow("42") << 42 << 42 << "42%";
        QTest::newRow("100") << 100 << 100 << "100%";
        QTest::newRow("150") << 150 << 100 << "100%";
        QTest::newRow("-5") << -5 << 0 << "0%";
    }
    void percentClamps() {
        QFETCH(int, set);
        QFETCH(int, stored);
        QFETCH(QString, text);
        app::PercentGauge p;
        QCOMPARE(p.size(), QSize(90, 20));
        p.setPercentShaded(50);
        p.setPercentShaded(set);
        QCOMPARE(p.percentShaded(), stored);
        QCOMPARE(p.displayText(), text);
        // The boundary is the x at which shading stops: the width less 4 pixels of border, scaled
        // by the share and rounded, plus a 2-pixel left offset. At the default width of 90 and
        // 42%, round(86 × 0.42) = 36, so the boundary is 38.
        QCOMPARE(p.boundary(), int(std::lround((90 - 4) * stored / 100.0)) + 2);
        const QImage img = picture(p);
        // Two pixels left of the boundary on row 3 lies inside the shaded part for any share
        // strictly between the ends.
        const QColor inside = img.pixelColor(p.boundary() - 2, 3);
        if (stored == 0) { // empty: the black outline, then white
            QCOMPARE(img.pixelColor(2, 3), QColor(Qt::black));
            QCOMPARE(img.pixelColor(3, 3), QColor(Qt::white));
        } else if (stored == 100) { // full: shaded to the end
            // At a width of 90, x 87 is the last column before the 2-pixel margin on the right.
            QCOMPARE(img.pixelColor(87, 3), QColor(Qt::red));
        } else {
            QCOMPARE(inside, QColor(Qt::red));
        }
    }

    // At 100 × 20 and 50%, the top and left edges are grey and the far right column and the bottom
    // row are white; red runs from (1,1) up to x 49, a black outline starts at the boundary 50 and
    // reaches x 97, and there is white in between.
    void percentDrawing() {
        app::PercentGauge p;
        p.resize(100, 20);
        p.setPercentShaded(50); // b = round(96 x 0.5) + 2 = 50
        QImage img = picture(p);
        QCOMPARE(img.pixelColor(0, 19), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(0, 0), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(98, 0), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(99, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(50, 19), QColor(Qt::white));
        QCOMPARE(img.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(img.pixelColor(49, 2), QColor(Qt::red));
        QCOMPARE(img.pixelColor(50, 2), QColor(Qt::black)); // the outline of the unshaded part
        QCOMPARE(img.pixelColor(51, 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(97, 2), QColor(Qt::black));

        p.setShowPercent(false);
        p.setCaption(QStringLiteral("Copying"));
        QCOMPARE(p.displayText(), QStringLiteral("Copying"));
        QCOMPARE(p.accessibleName(), QStringLiteral("Copying"));
        QCOMPARE(roleOf(&p), QAccessible::ProgressBar);
        // The accessible interface has a value interface whose current value is the shaded
        // percent, here 50.
        QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(&p);
        QVERIFY(ai->valueInterface());
        QCOMPARE(ai->valueInterface()->currentValue().toInt(), 50);

        app::PercentGauge v; // higher than wide: fills from the top
        v.resize(20, 100);
        v.setPercentShaded(50);
        v.setShowPercent(false); // no text over the pixels looked at
        img = picture(v);
        // In a 20 × 100 gauge the boundary falls at y 50, round(96 × 0.5) + 2: red above it, the
        // black outline from it downwards, white further in.
        QCOMPARE(img.pixelColor(3, 49), QColor(Qt::red));
        QCOMPARE(img.pixelColor(3, 50), QColor(Qt::black));
        QCOMPARE(img.pixelColor(3, 60), QColor(Qt::white));

        // Three horizontal gauges at 0, 37 and 100 and one blue vertical gauge at 70, saved
        // together as a picture by shoot.
        QWidget strip;
        strip.resize(330, 110);
        const int values[] = {0, 37, 100};
        for (int i = 0; i < 3; ++i) {
            auto *g = new app::PercentGauge(&strip);
            g->setGeometry(10 + i * 100, 10, 90, 20);
            g->setPercentShaded(values[i]);
        }
        auto *vertical = new app::PercentGauge(&strip);
        vertical->setGeometry(10, 40, 24, 60);
        vertical->setPercentShaded(70);
        vertical->setPercentColor(Qt::blue);
        shoot(strip, QStringLiteral("percent"));
    }
};

QTEST_MAIN(TestPercentGauge)
#include "tst_percentgauge.moc"
