#include "shell/fieldlayout.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace gb;
using namespace gb::shell;

namespace {

const FieldPlacement &placement(const FieldLayout &layout, int field) {
    const FieldPlacement *p = findPlacement(layout, field);
    Q_ASSERT(p);
    return *p;
}

FieldPlacement make(int field, store::FieldKind kind, int tab, QRect editor, QPoint caption) {
    FieldPlacement p;
    p.field = field;
    p.kind = kind;
    p.tab = tab;
    p.editor = editor;
    p.caption = caption;
    return p;
}

// A made-up tab: notes, a one-line editor below it, and more notes below that.
FieldLayout stackedNotes() {
    return {
        make(1, store::FieldKind::Notes, 1, {6, 20, 257, 100}, {6, 6}),
        make(2, store::FieldKind::Text, 1, {6, 140, 257, 24}, {7, 126}),
        make(3, store::FieldKind::Notes, 1, {6, 184, 257, 80}, {6, 170}),
    };
}

using Order = QVector<int>;

// A caption above its editor: higher than the editor's top, starting at most a few pixels right of
// its left edge and left of its right edge.
constexpr int kCaptionIndent = 4;
bool captionAbove(const FieldPlacement &p) {
    return p.caption.y() < p.editor.top() && p.caption.x() >= p.editor.left() &&
           p.caption.x() <= p.editor.left() + kCaptionIndent && p.caption.x() < p.editor.right();
}
// A caption left of its editor: starting left of it and within its height.
bool captionLeft(const FieldPlacement &p) {
    return p.caption.x() < p.editor.left() && p.caption.y() >= p.editor.top() &&
           p.caption.y() <= p.editor.bottom();
}
// The room a caption's text may take: from its corner to the editor's top (above it) or to the
// editor's left edge (left of it).
QRect captionRoom(const FieldPlacement &p) {
    if (captionAbove(p))
        return QRect(p.caption, QPoint(p.editor.right(), p.editor.top() - 1));
    return QRect(p.caption, QPoint(p.editor.left() - 1, p.editor.bottom()));
}

int rightmostEdge(const FieldLayout &layout, int tab) {
    int right = 0;
    for (const FieldPlacement &p : layout)
        if (p.tab == tab)
            right = std::max(right, p.editor.right());
    return right;
}

} // namespace

class TestFieldLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The design places every field of the record once, in field order, on the tab and with the
    // kind the record gives it; every tab holds something, and only the small picture is passed
    // over by the Tab key.
    void baseLayoutPlacesEveryFieldOnce() {
        const FieldLayout &base = baseFieldLayout();
        QCOMPARE(base.size(), store::kFieldCount);
        QSet<int> tabsUsed;
        for (int i = 0; i < base.size(); ++i) {
            const FieldPlacement &p = base[i];
            QCOMPARE(p.field, i + 1);
            QCOMPARE(findPlacement(base, p.field), &p);
            QCOMPARE(p.kind, store::recordField(p.field).kind);
            QCOMPARE(p.tab, store::recordField(p.field).tab);
            QVERIFY(p.tab >= 1 && p.tab <= store::kTabCount);
            QCOMPARE(p.keyboardStop, p.field != kSmallPictureField);
            tabsUsed.insert(p.tab);
        }
        QCOMPARE(tabsUsed.size(), store::kTabCount);
        QCOMPARE(findPlacement(base, 0), nullptr);
        QCOMPARE(findPlacement(base, store::kFieldCount + 1), nullptr);
        // The design font on the design page changes nothing.
        QCOMPARE(layoutFields(base, kBaseOneLineHeight, 0, 0), base);
    }

    // In the design the one-line editors have the one-line height; notes and pictures are
    // taller. Nothing lies left of or above the page.
    void baseLayoutHeights() {
        for (const FieldPlacement &p : baseFieldLayout()) {
            const QString field = QString::number(p.field);
            if (usesOneLineFont(p.kind))
                QCOMPARE(p.editor.height(), kBaseOneLineHeight);
            else
                QVERIFY2(p.editor.height() > kBaseOneLineHeight, qPrintable(field));
            QVERIFY2(p.editor.width() >= kMinEditorWidth, qPrintable(field));
            QVERIFY2(p.editor.left() >= 0 && p.editor.top() >= 0, qPrintable(field));
            QVERIFY2(p.caption.x() >= 0 && p.caption.y() >= 0, qPrintable(field));
        }
    }

    // What must hold on every tab of the design and of whatever the fonts and the page size make
    // of it: no two editors overlap; every caption sits above its editor (starting at most a few
    // pixels right of its left edge) or left of it (within its height), and stays there as its
    // editor moves; no caption's room runs into an editor.
    void everyLayoutKeepsItsTabsInOrder_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("page");
        QTest::newRow("design") << kBaseOneLineHeight << 0 << 0;
        for (int h : {12, 20, 28, 40})
            QTest::addRow("font %d", h) << h << 0 << 0;
        for (int d : {1, 40, 41, 300, -1, -41, -95, -96, -173, -300, -100000})
            QTest::addRow("width %+d", d) << kBaseOneLineHeight << d << 0;
        for (int d : {31, 60, 1000, -31, -60, -400, -100000})
            QTest::addRow("height %+d", d) << kBaseOneLineHeight << 0 << d;
        QTest::newRow("font 28, +40, +60") << 28 << 40 << 60;
        QTest::newRow("font 40, -41, -300") << 40 << -41 << -300;
        QTest::newRow("font 20, +300, -60") << 20 << 300 << -60;
    }
    void everyLayoutKeepsItsTabsInOrder() {
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(int, page);
        const FieldLayout &base = baseFieldLayout();
        const FieldLayout out = layoutFields(base, height, width, page);
        QCOMPARE(out.size(), base.size());
        for (int i = 0; i < out.size(); ++i) {
            const FieldPlacement &p = out[i];
            const FieldPlacement &designed = base[i];
            const QString field = QString::number(p.field);
            QCOMPARE(p.field, designed.field);
            QCOMPARE(p.tab, designed.tab);
            QCOMPARE(p.kind, designed.kind);
            QCOMPARE(p.keyboardStop, designed.keyboardStop);
            QVERIFY2(!p.editor.isEmpty(), qPrintable(field));
            QVERIFY2(captionAbove(p) || captionLeft(p), qPrintable(field));
            QCOMPARE(captionAbove(p), captionAbove(designed));
            QCOMPARE(p.caption - p.editor.topLeft(), designed.caption - designed.editor.topLeft());
            if (usesOneLineFont(p.kind))
                QCOMPARE(p.editor.height(), std::max(height, 1));
            for (const FieldPlacement &other : out) {
                if (other.tab != p.tab || other.field == p.field)
                    continue;
                const QString pair = field + QStringLiteral(" and ") + QString::number(other.field);
                QVERIFY2(!p.editor.intersects(other.editor), qPrintable(pair));
                QVERIFY2(!captionRoom(p).intersects(other.editor), qPrintable(pair));
            }
        }
    }

    // A wider page keeps the room right of each tab's editors as designed: the editors that end
    // their rows take all of it.
    void aWiderPageKeepsTheRightMargin() {
        const FieldLayout &base = baseFieldLayout();
        for (int d : {1, 2, 40, 41, 300}) {
            const FieldLayout out = layoutFields(base, kBaseOneLineHeight, d, 0);
            for (int tab = 1; tab <= store::kTabCount; ++tab)
                QCOMPARE(rightmostEdge(out, tab), rightmostEdge(base, tab) + d);
        }
    }

    void oneLineKinds() {
        for (const store::FieldDescriptor &f : store::recordFields())
            QCOMPARE(usesOneLineFont(f.kind), f.number != 10 && f.number != 22 && f.number != 23);
    }

    // A one-line height of 28 (+4) or 20 (-4) on the design page.
    void fontGrowth_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("field");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QPoint>("caption");
        const auto row = [](int h, int n, QRect editor, QPoint caption) {
            QTest::addRow("h%d field %d", h, n) << h << n << editor << caption;
        };
        // Part 1, rows 1 | 2 | 3 | 4+5 | 6+10 | 7 | 8 | 9: each row 4 taller, 4 further down.
        row(28, 1, {6, 20, 257, 28}, {7, 6});
        row(28, 2, {70, 57, 193, 28}, {6, 62});
        row(28, 3, {70, 92, 193, 28}, {6, 97});
        row(28, 4, {6, 139, 115, 28}, {7, 125});
        row(28, 5, {126, 139, 137, 28}, {127, 125});
        row(28, 6, {6, 185, 115, 28}, {7, 171});
        row(28, 7, {6, 229, 115, 28}, {7, 215});
        row(28, 8, {6, 273, 115, 28}, {7, 259});
        row(28, 9, {6, 317, 115, 28}, {7, 303});
        // The small picture moves with the row of field 6 and is not resized by the font; the
        // height rule then keeps its bottom one pixel below the bottom of field 9, as designed
        // (345 + 1 - 185 = 161).
        row(28, 10, {126, 185, 137, 161}, {127, 171});
        // Part 2, rows 11+12 | 13 | 14 | 15 | 16 | 17 | 18+19 | 20+21.
        row(28, 11, {6, 21, 112, 28}, {7, 7});
        row(28, 12, {123, 21, 140, 28}, {125, 7});
        row(28, 13, {70, 62, 193, 28}, {6, 67});
        row(28, 14, {70, 101, 193, 28}, {6, 106});
        row(28, 15, {70, 141, 193, 28}, {6, 146});
        row(28, 16, {70, 180, 193, 28}, {6, 185});
        row(28, 17, {70, 219, 193, 28}, {6, 224});
        row(28, 18, {6, 270, 113, 28}, {7, 256});
        row(28, 19, {124, 270, 139, 28}, {125, 256});
        row(28, 20, {6, 318, 113, 28}, {7, 304});
        row(28, 21, {124, 318, 139, 28}, {125, 304});
        // Parts 3 and 4 hold no one-line editor: nothing moves, nothing shrinks.
        row(28, 22, {6, 18, 257, 301}, {6, 4});
        row(28, 23, {6, 16, 260, 305}, {8, 2});
        // A smaller font pulls the rows up the same way.
        row(20, 2, {70, 49, 193, 20}, {6, 54});
        row(20, 5, {126, 115, 137, 20}, {127, 101});
        row(20, 9, {6, 261, 115, 20}, {7, 247});
        row(20, 10, {126, 153, 137, 129}, {127, 139});
        row(20, 19, {124, 222, 139, 20}, {125, 208});
        row(20, 21, {124, 262, 139, 20}, {125, 248});
        row(20, 22, {6, 18, 257, 301}, {6, 4});
    }
    void fontGrowth() {
        QFETCH(int, height);
        QFETCH(int, field);
        QFETCH(QRect, editor);
        QFETCH(QPoint, caption);
        const FieldPlacement &p = placement(layoutFields(baseFieldLayout(), height, 0, 0), field);
        QCOMPARE(p.editor, editor);
        QCOMPARE(p.caption, caption);
    }

    void sameRowEditorsMoveTogether_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("4 and 5") << 4 << 5;
        QTest::newRow("6 and 10") << 6 << 10;
        QTest::newRow("11 and 12") << 11 << 12;
        QTest::newRow("18 and 19") << 18 << 19;
        QTest::newRow("20 and 21") << 20 << 21;
    }
    void sameRowEditorsMoveTogether() {
        QFETCH(int, left);
        QFETCH(int, right);
        for (int h : {12, 20, 28, 40}) {
            const FieldLayout out = layoutFields(baseFieldLayout(), h, 0, 0);
            QCOMPARE(placement(out, left).editor.top(), placement(out, right).editor.top());
        }
    }

    void widthChange_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("field");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QPoint>("caption");
        const auto row = [](int d, int n, QRect editor, QPoint caption) {
            QTest::addRow("%+d field %d", d, n) << d << n << editor << caption;
        };
        // Alone in their rows: the whole change.
        row(40, 1, {6, 20, 297, 24}, {7, 6});
        row(40, 2, {70, 53, 233, 24}, {6, 58});
        row(40, 3, {70, 84, 233, 24}, {6, 89});
        // 4 and 5 share their row: 20 each, 5 and its caption move right by 20.
        row(40, 4, {6, 127, 135, 24}, {7, 113});
        row(40, 5, {146, 127, 157, 24}, {147, 113});
        // Field 6 shares its row with the small picture, but the picture comes after it in field
        // order and the editor before it (5) is in another row: 6 ends its row (7 is 40 lower) and
        // takes the whole change. So do 7, 8 and 9, which have rows of their own. The picture
        // shares its row, starts 126 from the left, so it moves right by the whole change and keeps
        // its width: the gap of 5 between the left column and the picture stays.
        row(40, 6, {6, 169, 155, 24}, {7, 155});
        row(40, 7, {6, 209, 155, 24}, {7, 195});
        row(40, 8, {6, 249, 155, 24}, {7, 235});
        row(40, 9, {6, 289, 155, 24}, {7, 275});
        row(40, 10, {166, 169, 137, 145}, {167, 155});
        row(40, 11, {6, 21, 132, 24}, {7, 7});
        row(40, 12, {143, 21, 160, 24}, {145, 7});
        row(40, 17, {70, 199, 233, 24}, {6, 204});
        row(40, 18, {6, 246, 133, 24}, {7, 232});
        row(40, 19, {144, 246, 159, 24}, {145, 232});
        row(40, 20, {6, 290, 133, 24}, {7, 276});
        row(40, 21, {144, 290, 159, 24}, {145, 276});
        row(40, 22, {6, 18, 297, 301}, {6, 4});
        row(40, 23, {6, 16, 300, 305}, {8, 2});
        // Odd changes: the half goes towards zero, the second editor takes the rest.
        row(41, 4, {6, 127, 135, 24}, {7, 113});
        row(41, 5, {146, 127, 158, 24}, {147, 113});
        row(41, 10, {167, 169, 137, 145}, {168, 155});
        row(-41, 4, {6, 127, 95, 24}, {7, 113});
        row(-41, 5, {106, 127, 116, 24}, {107, 113});
        row(-41, 6, {6, 169, 74, 24}, {7, 155});
        row(-41, 10, {85, 169, 137, 145}, {86, 155});
        row(-41, 12, {103, 21, 119, 24}, {105, 7});
        row(-41, 22, {6, 18, 216, 301}, {6, 4});
        row(-41, 23, {6, 16, 219, 305}, {8, 2});
        row(1, 4, {6, 127, 115, 24}, {7, 113});
        row(1, 5, {126, 127, 138, 24}, {127, 113});
        row(-1, 4, {6, 127, 115, 24}, {7, 113});
        row(-1, 5, {126, 127, 136, 24}, {127, 113});
        // Far too narrow: each tab stops at the narrowest arrangement that leaves every editor
        // 20 wide. Part 1: fields 6 to 9 (115) allow -95; Part 2: fields 13 to 17 (193) allow
        // -173; the notes (257) -237, the picture (260) -240.
        row(-300, 1, {6, 20, 162, 24}, {7, 6});
        row(-300, 4, {6, 127, 68, 24}, {7, 113});
        row(-300, 5, {79, 127, 89, 24}, {80, 113});
        row(-300, 6, {6, 169, 20, 24}, {7, 155});
        row(-300, 10, {31, 169, 137, 145}, {32, 155});
        row(-300, 11, {6, 21, 26, 24}, {7, 7});
        row(-300, 12, {37, 21, 53, 24}, {39, 7});
        row(-300, 13, {70, 58, 20, 24}, {6, 63});
        row(-300, 19, {38, 246, 52, 24}, {39, 232});
        row(-300, 22, {6, 18, 20, 301}, {6, 4});
        row(-300, 23, {6, 16, 20, 305}, {8, 2});
    }
    void widthChange() {
        QFETCH(int, delta);
        QFETCH(int, field);
        QFETCH(QRect, editor);
        QFETCH(QPoint, caption);
        const FieldPlacement &p =
            placement(layoutFields(baseFieldLayout(), kBaseOneLineHeight, delta, 0), field);
        QCOMPARE(p.editor, editor);
        QCOMPARE(p.caption, caption);
    }

    // However small the page, no editor is narrower than the minimum, none overlaps the editor
    // beside it, and nothing gets a negative size or position.
    void narrowPagesStaySane() {
        const FieldLayout &base = baseFieldLayout();
        for (int d : {-50, -94, -95, -96, -173, -174, -240, -241, -1000, -100000}) {
            for (int dh : {0, -300, -100000}) {
                const FieldLayout out = layoutFields(base, kBaseOneLineHeight, d, dh);
                for (const FieldPlacement &p : out) {
                    QVERIFY2(p.editor.width() >= kMinEditorWidth, qPrintable(QString::number(p.field)));
                    QVERIFY(p.editor.height() >= kBaseOneLineHeight);
                    QVERIFY(p.editor.left() >= 0);
                    QVERIFY(p.editor.top() >= 0);
                    QVERIFY(p.caption.x() >= 0);
                }
                const std::pair<int, int> sideBySide[] = {{4, 5}, {6, 10}, {11, 12}, {18, 19}, {20, 21}};
                for (const auto &[left, right] : sideBySide)
                    QVERIFY(placement(out, left).editor.right() < placement(out, right).editor.left());
            }
        }
    }

    void heightChange_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("field");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QPoint>("caption");
        const auto row = [](int h, int d, int n, QRect editor, QPoint caption) {
            QTest::addRow("h%d %+d field %d", h, d, n) << h << d << n << editor << caption;
        };
        // The notes editor, alone on Part 3, takes all the new room; so does the picture, alone in
        // its row on Part 4.
        row(24, 60, 22, {6, 18, 257, 361}, {6, 4});
        row(24, 60, 23, {6, 16, 260, 365}, {8, 2});
        // The small picture shares its row with field 6, so it does not take the room: its bottom
        // stays aligned with the bottom of field 9, the editor before it. One-line editors keep
        // their height.
        row(24, 60, 10, {126, 169, 137, 145}, {127, 155});
        row(24, 60, 9, {6, 289, 115, 24}, {7, 275});
        row(24, 60, 21, {124, 290, 139, 24}, {125, 276});
        row(24, -60, 22, {6, 18, 257, 241}, {6, 4});
        row(24, -60, 23, {6, 16, 260, 245}, {8, 2});
        // Much too low: the notes and the picture keep 24 pixels (Parts 3 and 4 hold no one-line
        // editor, so 24 also with a bigger font).
        row(24, -400, 22, {6, 18, 257, 24}, {6, 4});
        row(24, -400, 23, {6, 16, 260, 24}, {8, 2});
        row(28, -400, 22, {6, 18, 257, 24}, {6, 4});
        row(24, -400, 10, {126, 169, 137, 145}, {127, 155});
        // Bigger font and a higher page together.
        row(28, 60, 10, {126, 185, 137, 161}, {127, 171});
        row(28, 60, 22, {6, 18, 257, 361}, {6, 4});
    }
    void heightChange() {
        QFETCH(int, height);
        QFETCH(int, delta);
        QFETCH(int, field);
        QFETCH(QRect, editor);
        QFETCH(QPoint, caption);
        const FieldPlacement &p = placement(layoutFields(baseFieldLayout(), height, 0, delta), field);
        QCOMPARE(p.editor, editor);
        QCOMPARE(p.caption, caption);
    }

    // On a tab with notes above other editors, what lies below a grown editor moves down with it.
    void heightChangeMovesWhatLiesBelow_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QRect>("notesA");
        QTest::addColumn<QRect>("oneLine");
        QTest::addColumn<QPoint>("oneLineCaption");
        QTest::addColumn<QRect>("notesB");
        QTest::addColumn<QPoint>("notesBCaption");
        // 31 more pixels shared by two notes editors: 16 for the first, 15 for the second; the
        // one-line editor and the second notes editor move down by the first one's growth.
        QTest::newRow("+31") << 24 << 31 << QRect(6, 20, 257, 116) << QRect(6, 156, 257, 24) << QPoint(7, 142)
                             << QRect(6, 200, 257, 95) << QPoint(6, 186);
        QTest::newRow("-31") << 24 << -31 << QRect(6, 20, 257, 84) << QRect(6, 124, 257, 24) << QPoint(7, 110)
                             << QRect(6, 168, 257, 65) << QPoint(6, 154);
        // A 4 pixels taller one-line row pushes the second notes editor down by 4: the free space
        // shrinks by 4, which the notes give back (2 each), so the bottom stays where it was.
        QTest::newRow("font +4") << 28 << 0 << QRect(6, 20, 257, 98) << QRect(6, 138, 257, 28)
                                 << QPoint(7, 124) << QRect(6, 186, 257, 78) << QPoint(6, 172);
        // Squeezed flat: both notes keep the one-line height of their tab.
        QTest::newRow("-1000, font +4") << 28 << -1000 << QRect(6, 20, 257, 28) << QRect(6, 68, 257, 28)
                                        << QPoint(7, 54) << QRect(6, 116, 257, 28) << QPoint(6, 102);
    }
    void heightChangeMovesWhatLiesBelow() {
        QFETCH(int, height);
        QFETCH(int, delta);
        QFETCH(QRect, notesA);
        QFETCH(QRect, oneLine);
        QFETCH(QPoint, oneLineCaption);
        QFETCH(QRect, notesB);
        QFETCH(QPoint, notesBCaption);
        const FieldLayout out = layoutFields(stackedNotes(), height, 0, delta);
        QCOMPARE(out[0].editor, notesA);
        QCOMPARE(out[0].caption, QPoint(6, 6));
        QCOMPARE(out[1].editor, oneLine);
        QCOMPARE(out[1].caption, oneLineCaption);
        QCOMPARE(out[2].editor, notesB);
        QCOMPARE(out[2].caption, notesBCaption);
    }

    // The result is a function of the totals alone: the same totals give the same placements
    // whatever sizes the page went through on the way.
    void independentOfHistory() {
        const FieldLayout &base = baseFieldLayout();
        struct Step {
            int h, dw, dh;
        };
        const QVector<QVector<Step>> paths = {
            {{24, 41, 60}},
            {{24, 1, 1}, {28, 20, -30}, {24, 100, 90}, {24, 41, 60}},
            {{32, -41, -300}, {24, 0, 0}, {24, 41, 60}},
        };
        const FieldLayout direct = layoutFields(base, 24, 41, 60);
        for (const QVector<Step> &path : paths) {
            FieldLayout last;
            for (const Step &s : path)
                last = layoutFields(base, s.h, s.dw, s.dh);
            QCOMPARE(last, direct);
        }
        // Growing one pixel at a time and back again ends on the design exactly.
        FieldLayout last;
        for (int d = 1; d <= 41; ++d)
            last = layoutFields(base, 24, d, d);
        QCOMPARE(last, layoutFields(base, 24, 41, 41));
        for (int d = 41; d >= 0; --d)
            last = layoutFields(base, 24, d, d);
        QCOMPARE(last, base);
        // Why the totals matter: feeding a result back in as a new design would lose the halves
        // (+1 twice leaves field 4 as it was, +2 widens it by 1).
        const FieldLayout twice = layoutFields(layoutFields(base, 24, 1, 0), 24, 1, 0);
        QCOMPARE(placement(twice, 4).editor.width(), 115);
        QCOMPARE(placement(layoutFields(base, 24, 2, 0), 4).editor.width(), 116);
    }

    void pageSizes() {
        const FieldLayout &base = baseFieldLayout();
        const QSize design(272, 330);
        QCOMPARE(layoutFieldsForPage(base, design, design, 24), base);
        QCOMPARE(layoutFieldsForPage(base, design, QSize(312, 390), 28), layoutFields(base, 28, 40, 60));
        QCOMPARE(layoutFieldsForPage(base, design, QSize(231, 270), 24), layoutFields(base, 24, -41, -60));
    }

    void firstAndLastStops_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("Part 1") << 1 << 1 << 9; // the small picture (10) is passed over
        QTest::newRow("Part 2") << 2 << 11 << 21;
        QTest::newRow("Part 3") << 3 << 22 << 22;
        QTest::newRow("Part 4") << 4 << 23 << 23; // the big picture is a stop
        QTest::newRow("no such tab") << 5 << 0 << 0;
    }
    void firstAndLastStops() {
        QFETCH(int, tab);
        QFETCH(int, first);
        QFETCH(int, last);
        QCOMPARE(firstKeyboardStop(baseFieldLayout(), tab), first);
        QCOMPARE(lastKeyboardStop(baseFieldLayout(), tab), last);
    }

    void keyboardWalk_data() {
        QTest::addColumn<Order>("order");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        const Order plain{1, 2, 3, 4};
        QTest::newRow("1") << plain << 1 << 2 << 23; // Shift+Tab wraps to the last tab
        QTest::newRow("5") << plain << 5 << 6 << 4;
        QTest::newRow("9") << plain << 9 << 11 << 8; // 10 is skipped: on to Part 2
        QTest::newRow("10 clicked") << plain << 10 << 11 << 9;
        QTest::newRow("11") << plain << 11 << 12 << 9;
        QTest::newRow("21") << plain << 21 << 22 << 20;
        QTest::newRow("22") << plain << 22 << 23 << 21;
        QTest::newRow("23") << plain << 23 << 1 << 22; // Tab wraps to the first tab
        const Order dragged{3, 1, 4, 2};
        QTest::newRow("dragged 22") << dragged << 22 << 1 << 21;
        QTest::newRow("dragged 1") << dragged << 1 << 2 << 22;
        QTest::newRow("dragged 9") << dragged << 9 << 23 << 8;
        QTest::newRow("dragged 23") << dragged << 23 << 11 << 9;
        QTest::newRow("dragged 21") << dragged << 21 << 22 << 20;
        QTest::newRow("dragged 11") << dragged << 11 << 12 << 23;
        // A broken order is mended: repeats and unknown tabs dropped, missing tabs appended.
        const Order broken{2, 2, 9};
        QTest::newRow("broken 21") << broken << 21 << 1 << 20;
        QTest::newRow("broken 11") << broken << 11 << 12 << 23;
        QTest::newRow("broken 9") << broken << 9 << 22 << 8;
        QTest::newRow("unknown field") << plain << 0 << 1 << 1;
    }
    void keyboardWalk() {
        QFETCH(Order, order);
        QFETCH(int, field);
        QFETCH(int, next);
        QFETCH(int, previous);
        QCOMPARE(nextKeyboardStop(baseFieldLayout(), order, field), next);
        QCOMPARE(previousKeyboardStop(baseFieldLayout(), order, field), previous);
    }

    // Tab goes round every keyboard stop exactly once, a tab at a time in display order (as the
    // order is mended) and within a tab in field order; Shift+Tab goes the same round backwards.
    void keyboardWalkIsOneRoundOfEveryStop_data() {
        QTest::addColumn<Order>("order");
        QTest::newRow("plain") << Order{1, 2, 3, 4};
        QTest::newRow("dragged") << Order{3, 1, 4, 2};
        QTest::newRow("reversed") << Order{4, 3, 2, 1};
        QTest::newRow("broken") << Order{2, 2, 9};
        QTest::newRow("empty") << Order{};
    }
    void keyboardWalkIsOneRoundOfEveryStop() {
        QFETCH(Order, order);
        const FieldLayout &base = baseFieldLayout();
        QList<int> stops;
        for (const FieldPlacement &p : base)
            if (p.keyboardStop)
                stops << p.field;
        QList<int> round{nextKeyboardStop(base, order, 0)};
        while (round.size() <= base.size()) {
            const int next = nextKeyboardStop(base, order, round.last());
            if (next == round.first())
                break;
            round << next;
        }
        QList<int> visited = round;
        std::sort(visited.begin(), visited.end());
        QCOMPARE(visited, stops);

        // The display order as the walk mends it: known tabs once each, the rest in number order.
        Order mended;
        for (int tab : order)
            if (tab >= 1 && tab <= store::kTabCount && !mended.contains(tab))
                mended << tab;
        for (int tab = 1; tab <= store::kTabCount; ++tab)
            if (!mended.contains(tab))
                mended << tab;
        Order tabsInRound;
        for (int i = 0; i < round.size(); ++i) {
            const int tab = placement(base, round[i]).tab;
            if (tabsInRound.isEmpty() || tabsInRound.last() != tab)
                tabsInRound << tab;
            else
                QVERIFY(round[i] > round[i - 1]); // field order within a tab
        }
        QCOMPARE(tabsInRound, mended);

        for (int i = 0; i < round.size(); ++i)
            QCOMPARE(previousKeyboardStop(base, order, round[i]),
                     round[(i + round.size() - 1) % round.size()]);
    }

    void tabsWithoutStopsArePassedOver() {
        FieldLayout layout = baseFieldLayout();
        layout[22 - 1].keyboardStop = false; // Part 3 has no stop left
        const Order plain{1, 2, 3, 4};
        QCOMPARE(firstKeyboardStop(layout, 3), 0);
        QCOMPARE(nextKeyboardStop(layout, plain, 21), 23);
        QCOMPARE(previousKeyboardStop(layout, plain, 23), 21);
        QCOMPARE(nextKeyboardStop(layout, Order{3, 4, 1, 2}, 21), 23);

        // Only one tab with stops: the walk wraps round on that tab.
        FieldLayout one;
        for (const FieldPlacement &p : baseFieldLayout())
            if (p.tab == 4 || p.tab == 3)
                one << p;
        one[0].keyboardStop = false;
        QCOMPARE(nextKeyboardStop(one, plain, 23), 23);
        QCOMPARE(previousKeyboardStop(one, plain, 23), 23);
        // No stops at all.
        one[1].keyboardStop = false;
        QCOMPARE(nextKeyboardStop(one, plain, 23), 0);
        QCOMPARE(previousKeyboardStop(one, plain, 22), 0);
    }
};

QTEST_APPLESS_MAIN(TestFieldLayout)
#include "tst_fieldlayout.moc"
