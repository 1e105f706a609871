// The left page's line: its columns laid out by percentage, cut to fit, clipped and drawn.

#include "shell/ui/widgets/formattedbutton.h"
#include "support/ui/widgettest.h"

#include <QFontMetrics>
#include <QTest>
#include <algorithm>

using namespace gb;
using namespace gb::shell;
using test::picture;
using test::shoot;

// Each data row gives the button width, the gap and the column percents, then the widths and left
// edges expected. The usable width is the button width less one gap per column and less 8. Every
// left edge after the first is the previous left plus its width plus the gap, starting from 6: 6,
// 6 + 140 + 4 = 150, 150 + 70 + 4 = 224.
class TestFormattedButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatedWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QList<int>>("percents");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("lefts");
        // 300 - 3 x 4 - 8 = 280
        QTest::newRow("three") << 300 << 4 << QList<int>{50, 25, 25} << QList<int>{140, 70, 70}
                               << QList<int>{6, 150, 224};
        // 200 - 2 x 4 - 8 = 184: 33% is 60.72, rounded down
        QTest::newRow("round down") << 200 << 4 << QList<int>{33, 67} << QList<int>{60, 123}
                                    << QList<int>{6, 70};
        // Four columns take four gaps even though two of them get no width: 300 - 16 - 8 = 276, so
        // 50% is 138. A zero column still pushes the next left edge on by one gap, giving 6 + 0 +
        // 4 = 10, then 10 + 138 + 4 + 0 + 4 = 156.
        QTest::newRow("zero and 101 take nothing") << 300 << 4 << QList<int>{0, 50, 101, 50}
                                                   << QList<int>{0, 138, 0, 138} << QList<int>{0, 10, 0, 156};
        // A negative percent acts like zero here. That leaves 300 - 8 - 8 = 284 for the 100%
        // column, whose left edge is 6 + 0 + 4.
        QTest::newRow("negative") << 300 << 4 << QList<int>{-5, 100} << QList<int>{0, 284}
                                  << QList<int>{0, 10};
        // 200 - 2 x 10 - 8 = 172
        QTest::newRow("gap 10") << 200 << 10 << QList<int>{50, 50} << QList<int>{86, 86}
                                << QList<int>{6, 102};
        // With no gap, 108 - 8 leaves exactly 100 pixels for the single full column, starting at
        // 6.
        QTest::newRow("gap 0") << 108 << 0 << QList<int>{100} << QList<int>{100} << QList<int>{6};
    }
    void formatedWidths() {
        QFETCH(int, width);
        QFETCH(int, gap);
        QFETCH(QList<int>, percents);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, lefts);
        FormattedButton b;
        b.resize(width, 24);
        b.setGap(gap);
        for (int p : percents)
            b.addColumn(QStringLiteral("x"), p);
        // layoutColumns stores each computed width in its column, which columns() reads back.
        const QList<FormattedButton::DrawnColumn> drawn = b.layoutColumns();
        QList<int> got, gotLefts;
        for (const LineColumn &c : b.columns())
            got << c.width;
        for (const FormattedButton::DrawnColumn &d : drawn)
            gotLefts << (d.rect.isNull() ? 0 : d.rect.left());
        QCOMPARE(got, widths);
        QCOMPARE(gotLefts, lefts);
        for (int i = 0; i < drawn.size(); ++i)
            if (widths[i] == 0)
                QVERIFY(drawn[i].text.isEmpty()); // draws nothing
    }

    void formatedWidthsFollowTheSize() {
        FormattedButton b;
        b.resize(300, 24);
        b.addColumn(QStringLiteral("a"), 50);
        b.layoutColumns();
        // With one column and the default gap of 4: (300 - 4 - 8) / 2 = 144, and 94 after the
        // resize. The width follows the current size each time layoutColumns runs.
        QCOMPARE(b.columns()[0].width, (300 - 4 - 8) / 2);
        b.resize(200, 24);
        b.layoutColumns();
        QCOMPARE(b.columns()[0].width, (200 - 4 - 8) / 2);
    }

    void formatedTextIsCutFromTheEnd() {
        FormattedButton b;
        b.resize(200, 24);
        const QString longText = QStringLiteral("Motherboard ASUS P5Q Deluxe, socket 775");
        b.addColumn(longText, 30);       // (200 - 8 - 8) x 30% = 55 pixels
        b.addColumn(longText, 70, true); // 128 pixels, right-aligned
        const QList<FormattedButton::DrawnColumn> drawn = b.layoutColumns();
        // The cut is measured with the button's own font, so the checks measure with the same
        // metrics.
        const QFontMetrics fm(b.font());
        QCOMPARE(b.columns()[0].width, 55);
        const QString left = drawn[0].text;
        QVERIFY(longText.startsWith(left));
        QVERIFY(left.size() < longText.size());
        QVERIFY(fm.horizontalAdvance(left) <= 55);
        QVERIFY(fm.horizontalAdvance(longText.left(left.size() + 1)) > 55); // one more would not fit
        QVERIFY(!left.contains(QLatin1Char('\n')));

        const QString right = drawn[1].text; // the text and one space
        QVERIFY(right.endsWith(QLatin1Char(' ')));
        QVERIFY(longText.startsWith(right.chopped(1)));
        QVERIFY(fm.horizontalAdvance(right) <= 128);
        // One more character before the trailing space would overflow the 128 pixels, so the right
        // column is cut as tightly as the left one.
        QVERIFY(fm.horizontalAdvance(longText.left(right.size()) + QLatin1Char(' ')) > 128);
        QVERIFY(drawn[1].right);
        // The right column starts after the first: 6 + 55 + the default gap of 4.
        QCOMPARE(drawn[1].rect.left(), 6 + 55 + 4);
    }

    void formatedColumnsAreClippedAndFollowThePress() {
        FormattedButton b;
        b.resize(100, 24);
        b.setGap(0);
        b.addColumn(QStringLiteral("12"), 100, true); // 100 - 8 = 92 wide, from 6: ends past 94
        QList<FormattedButton::DrawnColumn> drawn = b.layoutColumns();
        QCOMPARE(drawn[0].rect.left(), 6);
        // The rect ends at 100 - 6 - 1 = 93 instead of 6 + 92 - 1 = 97, so a column running past
        // the right margin is clipped to it.
        QCOMPARE(drawn[0].rect.right(), 100 - 6 - 1);
        QCOMPARE(drawn[0].text, QStringLiteral("12 "));
        const QFontMetrics fm(b.font());
        // The text height is the font height capped at the button height less 6. It is centred
        // vertically but never placed above y = 2.
        const int textHeight = std::min(fm.height(), 24 - 6);
        QCOMPARE(drawn[0].rect.top(), std::max(2, (24 - textHeight) / 2));
        QCOMPARE(drawn[0].rect.height(), textHeight);

        // With stayDown set, selecting keeps the button drawn pressed, and the whole text rect
        // shifts by one pixel right and down.
        b.setStayDown(true);
        b.setSelected(true); // drawn down
        const QList<FormattedButton::DrawnColumn> down = b.layoutColumns();
        QCOMPARE(down[0].rect.topLeft(), drawn[0].rect.topLeft() + QPoint(1, 1));
    }

    void formatedOperations() {
        FormattedButton b;
        b.addColumn(QString(200, QLatin1Char('x')), 50);
        // A 200-character text is kept cut to its first 128 characters.
        QCOMPARE(b.columns()[0].text.size(), 128);
        b.addColumn(QStringLiteral("b"), 50);
        b.setColumnText(1, QStringLiteral("c"));
        b.setColumnAlignment(1, true);
        QCOMPARE(b.columns()[1].text, QStringLiteral("c"));
        QVERIFY(b.columns()[1].right);
        b.setColumnText(5, QStringLiteral("ignored"));
        // clearColumnTexts empties every text but keeps both columns; clearColumns then removes
        // them, while the gap stays at its default of 4.
        b.clearColumnTexts();
        QCOMPARE(b.columnCount(), 2);
        QVERIFY(b.columns()[0].text.isEmpty() && b.columns()[1].text.isEmpty());
        b.clearColumns();
        QCOMPARE(b.columnCount(), 0);
        QCOMPARE(b.gap(), 4);
    }

    void formatedDrawing() {
        QWidget parent;
        parent.resize(420, 40);
        auto *b = new FormattedButton(&parent);
        b->setGeometry(5, 5, 410, 26);
        b->addColumn(QStringLiteral("Western Digital Caviar Blue 500 GB"), 40);
        b->addColumn(QStringLiteral("Hard disk"), 25);
        b->addColumn(QStringLiteral("59.90"), 15, true);
        b->addColumn(QStringLiteral("12/05/2009"), 20, true);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        shoot(parent, QStringLiteral("formatedbutton"));
        b->setStayDown(true);
        b->setSelected(true);
        b->setSelBgndColor(QColor(0, 0, 128));
        b->setSelTextColor(Qt::white);
        shoot(parent, QStringLiteral("formatedbutton-selected"));
        const QImage img = picture(*b);
        // A pixel near the top of the selected, pressed button shows the selection background set
        // just before.
        QCOMPARE(img.pixelColor(200, 3), QColor(0, 0, 128));
    }
};

QTEST_MAIN(TestFormattedButton)
#include "tst_formattedbutton.moc"
