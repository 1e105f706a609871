/*
 * Drives the book's custom widgets one at a time. Each test slot builds a widget on the stack,
 * feeds it mouse presses, key events, resizes or menu triggers, and compares the resulting state,
 * emitted signals and grabbed pixels against hand-worked numbers. Menus are checked as flat
 * strings through describe and split, and their actions are fired directly with trigger rather
 * than clicked. SortFixture ties a SortButton to a SortIndex over a Database, so a menu choice can
 * be read back from the index's choice and saved fields. ScriptedPrompt answers any question with
 * queued texts and records every prompt shown, while m_dir gives the header and template tests one
 * scratch folder for the whole run.
 */
#include "app/folders.h"
#include "app/ui/percentgauge.h"
#include "app/ui/progressdialog.h"
#include "shell/ui/widgets/colorbutton.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/nofocusbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "shell/ui/widgets/splittergrip.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "support/menutest.h"
#include "support/scriptedprompt.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace gb;
using namespace gb::shell;
using Choice = store::SortIndex::Choice;

// Registers Choice with the meta-type system, which QTest::addColumn<Choice> and QFETCH(Choice,
// ...) need to carry sort choices through the data tables of sortMenus and sortChoices.
Q_DECLARE_METATYPE(Choice)

namespace {

// Saves a picture of the widget when GB_WIDGET_SHOTS names a folder, to look at by eye.
void shoot(QWidget &w, const QString &name) {
    // An unset or empty variable turns shooting off, so a normal run writes no files and no check
    // depends on the pictures.
    const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
    if (dir.isEmpty())
        return;
    // The folder chain is created on demand; the picture is named after the caller's label with
    // ".png" appended.
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Converting to RGB32 gives every pixel full opacity, so the pixelColor comparisons below match
// plain QColor values whatever format grab produced.
QImage picture(QWidget &w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Falls back to NoRole when no accessible interface exists, so a widget missing accessibility
// fails the role comparison instead of dereferencing null.
QAccessible::Role roleOf(QWidget *w) {
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->role() : QAccessible::NoRole;
}

using test::describe;
using test::item;

// Returns null both when no item has that text and when the item has no submenu.
QMenu *submenu(const QMenu *menu, const QString &text) {
    QAction *a = item(menu, text);
    return a ? a->menu() : nullptr;
}

// Turns a comma list into the strings describe produces for a menu. In the rows below, "*" follows
// the checked item, "-" a disabled one, ">" an item with a submenu, and "|" stands for a
// separator. Empty parts are skipped, so no expected item can itself contain a comma.
QStringList split(const char *s) {
    return QString::fromLatin1(s).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The fields used with the sort button and the header: columns 2 to 7.
const QStringList kCaptions = {QStringLiteral("Name"),  QStringLiteral("Producer"), QStringLiteral("Price"),
                               QStringLiteral("Notes"), QStringLiteral("Picture"),  QStringLiteral("Model")};
// Column numbers of the book's fields; kCaptions[column - 2] is the caption, so Name = 2 reads
// "Name" and Model = 7 reads "Model". EntryOrder 0 stands for no sort field. ColumnHeader sections
// below use caption indexes instead (Name 0, Price 2).
enum Column { EntryOrder = 0, Name = 2, Producer = 3, Price = 4, Notes = 5, Pic = 6, Model = 7 };
// The kind lists given to setColumnKinds. In the menu rows, Notes and Picture always show
// disabled, and Price, in none of the three lists, behaves differently from the text fields where
// directions are concerned.
const QVector<int> kText = {Name, Producer, Model};
const QVector<int> kMemo = {Notes};
const QVector<int> kPictures = {Pic};

// value() yields an empty string for columns outside 2..7, so labelFor(0) or labelFor(99) returns
// "" rather than reading out of range.
QString labelFor(int column) {
    return kCaptions.value(column - 2);
}

} // namespace

// Each private slot is one test; m_dir is created once and shared, so each test that writes files
// uses its own file or subfolder name inside it.
class TestBookWidgets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The sort button as the book sets it up: its labels follow the index's choice.
    struct SortFixture {
        // Members are constructed in declaration order: folders before db, which is built from it,
        // and db before index, which is built from db. Reordering these three would hand an
        // unconstructed object to a constructor.
        app::Folders folders;
        store::Database db{folders};
        store::SortIndex index{db};
        SortButton button;
        // Sets the button up in the same order the book uses: index first, then captions and
        // kinds, then labels derived from the choice.
        explicit SortFixture(const Choice &c) {
            index.choice = c;
            button.setIndex(&index);
            button.setFieldCaptions(kCaptions);
            button.setColumnKinds(kText, kMemo, kPictures);
            // A secondary below 2 is either 0 (none) or 1, which names no sortable field here; a
            // secondary equal to the primary also counts as none. For example Choice{Name, 0,
            // Name, 1} gets the kNone label, matching the "secondary equal to primary is none"
            // row.
            const bool noSecondary = c.secondary < 2 || c.secondary == c.primary;
            // A primary of 0 shows the entry-order label; otherwise both labels come from
            // labelFor, and the int direction flags become the bools setLabels takes.
            button.setLabels(c.primary == 0 ? SortButton::kEntryOrder : labelFor(c.primary),
                             noSecondary ? SortButton::kNone : labelFor(c.secondary),
                             c.primaryDescending != 0, c.secondaryDescending != 0);
        }
    };

private Q_SLOTS:
    // Every later file path is built inside m_dir, so a failure to create it stops the run here
    // rather than in a confusing later check.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- ColorButton ----------------------------------------------------------------------------

    void colorButtonDefaults() {
        // Pins the defaults every other ColorButton test starts from: black text on 192 grey in
        // both normal and selected colours, and no stay-down, selected or default state.
        ColorButton b;
        QCOMPARE(b.objectName(), QStringLiteral("ColorButton"));
        QCOMPARE(b.caption(), QString());
        QCOMPARE(b.textColor(), QColor(Qt::black));
        QCOMPARE(b.bgndColor(), QColor(192, 192, 192));
        QCOMPARE(b.selTextColor(), QColor(Qt::black));
        QCOMPARE(b.selBgndColor(), QColor(192, 192, 192));
        QVERIFY(!b.stayDown() && !b.selected() && !b.isDefault());
        // The caption carries a mnemonic ampersand; the accessible name drops it and the role
        // reports a button.
        b.setCaption(QStringLiteral("&Save"));
        QCOMPARE(b.accessibleName(), QStringLiteral("Save"));
        QCOMPARE(roleOf(&b), QAccessible::Button);
    }

    // Selection is exclusive among buttons sharing a parent: selecting one clears its siblings,
    // while a button under another parent keeps its own selection. selectedUnder reports the
    // selected child or nullptr.
    void colorButtonSelectionIsPerParent() {
        QWidget a, other;
        auto *b1 = new ColorButton(&a);
        auto *b2 = new ColorButton(&a);
        auto *b3 = new ColorButton(&other);
        b1->setSelected(true);
        b3->setSelected(true);
        QCOMPARE(ColorButton::selectedUnder(&a), b1);
        b2->setSelected(true);
        QVERIFY(!b1->selected());
        QVERIFY(b2->selected());
        QVERIFY(b3->selected()); // another parent keeps its own
        QCOMPARE(ColorButton::selectedUnder(&a), b2);
        QCOMPARE(ColorButton::selectedUnder(&other), b3);
        b2->setSelected(false);
        QCOMPARE(ColorButton::selectedUnder(&a), nullptr);
        b1->setSelected(true);
        // Deleting the selected button leaves selectedUnder returning nullptr rather than a
        // dangling pointer, and a sibling can be selected afterwards.
        delete b1;
        QCOMPARE(ColorButton::selectedUnder(&a), nullptr); // a deleted button is forgotten
        b2->setSelected(true);
        QVERIFY(b2->selected());
    }

    // Steps: "p" left press inside, "r" right press, "o" move out, "i" move back in, "u" left
    // release where the mouse is, "U" right release.
    void colorButtonMouse_data() {
        QTest::addColumn<bool>("stayDown");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("downAfterEach"); // "1"/"0" per step
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selected");
        // A plain click: down after the press, up after the release, one clicked signal. With
        // stayDown the release also leaves the button selected.
        QTest::newRow("click") << false << "pu"
                               << "10" << 1 << false;
        QTest::newRow("click, stay down") << true << "pu"
                                          << "10" << 1 << true;
        // Moving out lifts the button while still pressed, and a release outside gives no click
        // and, even with stayDown, no selection.
        QTest::newRow("move out and release") << false << "pou"
                                              << "100" << 0 << false;
        QTest::newRow("move out, stay down") << true << "pou"
                                             << "100" << 0 << false;
        // Moving back in presses it again, so the release inside counts as a normal click and
        // selects.
        QTest::newRow("out and back in") << true << "poiu"
                                         << "1010" << 1 << true;
        // A right press never pushes the button down or clicks, even with stayDown set.
        QTest::newRow("right button") << true << "rU"
                                      << "00" << 0 << false;
    }
    // at follows the mouse, so a release step happens wherever the last move left the pointer;
    // downAfterEach must hold one character per step.
    void colorButtonMouse() {
        QFETCH(bool, stayDown);
        QFETCH(QString, steps);
        QFETCH(QString, downAfterEach);
        QFETCH(int, clicks);
        QFETCH(bool, selected);

        QWidget parent;
        parent.resize(200, 100);
        auto *b = new ColorButton(&parent);
        b->setGeometry(10, 10, 80, 30);
        b->setStayDown(stayDown);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicked(b, &ColorButton::clicked);
        const QPoint inside(40, 15);
        const QPoint outside(150, 15);
        QPoint at = inside;
        for (int i = 0; i < steps.size(); ++i) {
            switch (steps[i].toLatin1()) {
            case 'p': QTest::mousePress(b, Qt::LeftButton, {}, inside); break;
            case 'r': QTest::mousePress(b, Qt::RightButton, {}, inside); break;
            case 'o':
                at = outside;
                QTest::mouseMove(b, at);
                break;
            case 'i':
                at = inside;
                QTest::mouseMove(b, at);
                break;
            case 'u': QTest::mouseRelease(b, Qt::LeftButton, {}, at); break;
            case 'U': QTest::mouseRelease(b, Qt::RightButton, {}, at); break;
            }
            QCOMPARE(b->isDown(), downAfterEach[i] == QLatin1Char('1'));
        }
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(b->selected(), selected);
        QVERIFY(b->hasFocus()); // a keyboard stop takes the focus on a left press
    }

    // Counterpart of the last check in colorButtonMouse: with NoFocus policy a left press leaves
    // focus where it was.
    void colorButtonPressTakesFocusOnlyWhenAStop() {
        QWidget parent;
        auto *b = new ColorButton(&parent);
        b->setFocusPolicy(Qt::NoFocus);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!b->hasFocus());
    }

    void colorButtonKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("stayDown");
        QTest::addColumn<bool>("downOnPress");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selected");
        // Space pushes the button whether or not it is the default; Return and keypad Enter push
        // only a default button; any other key is ignored even by a default one.
        QTest::newRow("space") << int(Qt::Key_Space) << false << false << true << 1 << false;
        QTest::newRow("space, stay down") << int(Qt::Key_Space) << false << true << true << 1 << true;
        QTest::newRow("enter, default") << int(Qt::Key_Return) << true << false << true << 1 << false;
        QTest::newRow("keypad enter, default") << int(Qt::Key_Enter) << true << false << true << 1 << false;
        // A non-default button neither goes down nor clicks on Return, even with stayDown, yet the
        // press is still accepted.
        QTest::newRow("enter, not default") << int(Qt::Key_Return) << false << true << false << 0 << false;
        QTest::newRow("other key") << int(Qt::Key_A) << true << false << false << 0 << false;
    }
    void colorButtonKeyboard() {
        QFETCH(int, key);
        QFETCH(bool, isDefault);
        QFETCH(bool, stayDown);
        QFETCH(bool, downOnPress);
        QFETCH(int, clicks);
        QFETCH(bool, selected);
        QWidget parent;
        auto *b = new ColorButton(&parent);
        b->setIsDefault(isDefault);
        b->setStayDown(stayDown);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        b->setFocus();
        QSignalSpy clicked(b, &ColorButton::clicked);
        // Events go straight to the button with sendEvent, so the test depends on neither window
        // activation nor key routing.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QCOMPARE(b->isDown(), downOnPress);
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            QVERIFY(press.isAccepted()); // swallowed even when it does nothing
        QCOMPARE(clicked.size(), 0);     // the click comes with the key up
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QVERIFY(!b->isDown());
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(b->selected(), selected);
    }

    // Two buttons side by side so one can hold focus while the other is drawn plainly; pixel
    // positions are inside each button's own 100 by 30 grab.
    void colorButtonDrawing() {
        QWidget parent;
        parent.resize(300, 60);
        auto *b = new ColorButton(&parent);
        b->setGeometry(10, 10, 100, 30);
        b->setCaption(QStringLiteral("Caption"));
        auto *f = new ColorButton(&parent);
        f->setGeometry(120, 10, 100, 30);
        f->setCaption(QStringLiteral("Focused"));
        f->setSelBgndColor(QColor(255, 255, 192));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        f->setFocus();
        // Focus may only arrive once the window is active, so the check polls before any picture
        // is taken.
        QTRY_VERIFY(f->hasFocus());

        // Unfocused look: black on the outer pixels, a white highlight two pixels in along left
        // and top, mid grey along right and bottom, and the default 192 grey face inside.
        QImage img = picture(*b);
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(img.pixelColor(1, 15), QColor(Qt::black));
        QCOMPARE(img.pixelColor(2, 15), QColor(Qt::white)); // the bevel's left edge
        QCOMPARE(img.pixelColor(15, 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(97, 15), QColor(128, 128, 128)); // right edge
        QCOMPARE(img.pixelColor(50, 27), QColor(128, 128, 128)); // bottom edge
        QCOMPARE(img.pixelColor(97, 2), QColor(Qt::white));      // the corners stay white
        QCOMPARE(img.pixelColor(2, 27), QColor(Qt::white));
        QCOMPARE(img.pixelColor(5, 5), QColor(192, 192, 192));

        img = picture(*f); // focused: the frame one pixel heavier, the dotted rectangle, sel colours
        QCOMPARE(img.pixelColor(2, 15), QColor(Qt::black));
        QCOMPARE(img.pixelColor(3, 15), QColor(Qt::white));
        QCOMPARE(img.pixelColor(6, 4), QColor(Qt::black));
        QCOMPARE(img.pixelColor(7, 4), QColor(255, 255, 192));
        QCOMPARE(img.pixelColor(8, 4), QColor(Qt::black));
        QCOMPARE(img.pixelColor(20, 7), QColor(255, 255, 192));
        shoot(parent, QStringLiteral("colorbuttons"));

        // Holding the press reports the pressed state through accessibility and draws the button
        // sunken until the release.
        QTest::mousePress(f, Qt::LeftButton, {}, QPoint(50, 15));
        QVERIFY(QAccessible::queryAccessibleInterface(f)->state().pressed);
        img = picture(*f); // sunken: grey at top and left, focus dots one pixel lower
        QCOMPARE(img.pixelColor(2, 15), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(7, 5), QColor(Qt::black));
        shoot(*f, QStringLiteral("colorbutton-pressed"));
        QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(50, 15));

        // Disabled, the face keeps its background colour.
        b->setEnabled(false);
        img = picture(*b);
        QCOMPARE(img.pixelColor(5, 5), QColor(192, 192, 192));
        shoot(*b, QStringLiteral("colorbutton-disabled"));
    }

    // --- FormattedButton -------------------------------------------------------------------------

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
        // 300 - 4 x 4 - 8 = 276, so each 50% is 138. Columns of 0% or over 100% get width 0 and a
        // null rect, reported as left 0, but still use a gap: 6 + 0 + 4 = 10, then 10 + 138 + 4 =
        // 152, then 152 + 0 + 4 = 156.
        QTest::newRow("zero and 101 take nothing") << 300 << 4 << QList<int>{0, 50, 101, 50}
                                                   << QList<int>{0, 138, 0, 138} << QList<int>{0, 10, 0, 156};
        // 300 - 2 x 4 - 8 = 284: -5% is treated as nothing, 100% takes all 284, and the second
        // column starts at 6 + 0 + 4 = 10.
        QTest::newRow("negative") << 300 << 4 << QList<int>{-5, 100} << QList<int>{0, 284}
                                  << QList<int>{0, 10};
        // 200 - 2 x 10 - 8 = 172
        QTest::newRow("gap 10") << 200 << 10 << QList<int>{50, 50} << QList<int>{86, 86}
                                << QList<int>{6, 102};
        // With no gap, 108 - 8 = 100 pixels, all of it to one 100% column.
        QTest::newRow("gap 0") << 108 << 0 << QList<int>{100} << QList<int>{100} << QList<int>{6};
    }
    // layoutColumns both writes the widths back into columns() and returns the drawn pieces, so
    // widths are read from one and lefts from the other.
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

    // The widths follow the current size each time layoutColumns runs: (300 - 4 - 8) / 2 = 144,
    // then (200 - 4 - 8) / 2 = 94.
    void formatedWidthsFollowTheSize() {
        FormattedButton b;
        b.resize(300, 24);
        b.addColumn(QStringLiteral("a"), 50);
        b.layoutColumns();
        QCOMPARE(b.columns()[0].width, (300 - 4 - 8) / 2);
        b.resize(200, 24);
        b.layoutColumns();
        QCOMPARE(b.columns()[0].width, (200 - 4 - 8) / 2);
    }

    // Text is cut to the longest leading part whose width fits the column, with no wrapping. The
    // 70% column is 184 x 0.7 = 128.8, rounded down to 128.
    void formatedTextIsCutFromTheEnd() {
        FormattedButton b;
        b.resize(200, 24);
        const QString longText = QStringLiteral("Motherboard ASUS P5Q Deluxe, socket 775");
        b.addColumn(longText, 30);       // (200 - 8 - 8) x 30% = 55 pixels
        b.addColumn(longText, 70, true); // 128 pixels, right-aligned
        const QList<FormattedButton::DrawnColumn> drawn = b.layoutColumns();
        const QFontMetrics fm(b.font());
        QCOMPARE(b.columns()[0].width, 55);
        const QString left = drawn[0].text;
        QVERIFY(longText.startsWith(left));
        QVERIFY(left.size() < longText.size());
        QVERIFY(fm.horizontalAdvance(left) <= 55);
        QVERIFY(fm.horizontalAdvance(longText.left(left.size() + 1)) > 55); // one more would not fit
        QVERIFY(!left.contains(QLatin1Char('\n')));

        // A right-aligned column keeps one trailing space, so its fit is measured with that space
        // included; its rect starts after the first column and one gap: 6 + 55 + 4.
        const QString right = drawn[1].text; // the text and one space
        QVERIFY(right.endsWith(QLatin1Char(' ')));
        QVERIFY(longText.startsWith(right.chopped(1)));
        QVERIFY(fm.horizontalAdvance(right) <= 128);
        QVERIFY(fm.horizontalAdvance(longText.left(right.size()) + QLatin1Char(' ')) > 128);
        QVERIFY(drawn[1].right);
        QCOMPARE(drawn[1].rect.left(), 6 + 55 + 4);
    }

    // The rect is clipped to end six pixels inside the right edge, at 100 - 6 - 1 = 93. Height is
    // the font height capped at 24 - 6 = 18, centred but never starting above y = 2.
    void formatedColumnsAreClippedAndFollowThePress() {
        FormattedButton b;
        b.resize(100, 24);
        b.setGap(0);
        b.addColumn(QStringLiteral("12"), 100, true); // 100 - 8 = 92 wide, from 6: ends past 94
        QList<FormattedButton::DrawnColumn> drawn = b.layoutColumns();
        QCOMPARE(drawn[0].rect.left(), 6);
        QCOMPARE(drawn[0].rect.right(), 100 - 6 - 1);
        QCOMPARE(drawn[0].text, QStringLiteral("12 "));
        const QFontMetrics fm(b.font());
        const int textHeight = std::min(fm.height(), 24 - 6);
        QCOMPARE(drawn[0].rect.top(), std::max(2, (24 - textHeight) / 2));
        QCOMPARE(drawn[0].rect.height(), textHeight);

        // A stay-down button that is selected is drawn pressed, which shifts every column rect by
        // one pixel right and down.
        b.setStayDown(true);
        b.setSelected(true); // drawn down
        const QList<FormattedButton::DrawnColumn> down = b.layoutColumns();
        QCOMPARE(down[0].rect.topLeft(), drawn[0].rect.topLeft() + QPoint(1, 1));
    }

    // Column texts are cut to 128 characters on add, setColumnText with an index past the end does
    // nothing, clearColumnTexts empties texts but keeps the columns, and the gap defaults to 4.
    void formatedOperations() {
        FormattedButton b;
        b.addColumn(QString(200, QLatin1Char('x')), 50);
        QCOMPARE(b.columns()[0].text.size(), 128);
        b.addColumn(QStringLiteral("b"), 50);
        b.setColumnText(1, QStringLiteral("c"));
        b.setColumnAlignment(1, true);
        QCOMPARE(b.columns()[1].text, QStringLiteral("c"));
        QVERIFY(b.columns()[1].right);
        b.setColumnText(5, QStringLiteral("ignored"));
        b.clearColumnTexts();
        QCOMPARE(b.columnCount(), 2);
        QVERIFY(b.columns()[0].text.isEmpty() && b.columns()[1].text.isEmpty());
        b.clearColumns();
        QCOMPARE(b.columnCount(), 0);
        QCOMPARE(b.gap(), 4);
    }

    // Four columns mixing left and right alignment; the only pixel check is the selected
    // background near the top of the button once it is selected.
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
        QCOMPARE(img.pixelColor(200, 3), QColor(0, 0, 128));
    }

    // --- SortButton ------------------------------------------------------------------------------

    void sortButtonLooks() {
        // Defaults to 300 by 20 with three 100-pixel buttons; on a width of 301 the third absorbs
        // the odd pixel. No sub-button takes focus, and each has an object name and an accessible
        // name.
        SortButton s;
        QCOMPARE(s.size(), QSize(300, 20));
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.button(1)->width(), 100);
        QCOMPARE(s.button(3)->geometry(), QRect(200, 0, 100, 20));
        s.resize(301, 20);
        QCOMPARE(s.button(3)->width(), 101); // the third takes the rest
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(s.button(i)->focusPolicy(), Qt::NoFocus);
            QVERIFY(!s.button(i)->objectName().isEmpty());
            QVERIFY(!s.button(i)->accessibleName().isEmpty());
        }
        QCOMPARE(s.button(1)->text(), QStringLiteral("Entry Order"));
        QCOMPARE(s.button(2)->text(), QStringLiteral("NONE"));
        QCOMPARE(s.button(3)->text(), QStringLiteral("All Records"));
        // The down state of each label follows its descending flag, so Name descending is drawn
        // down and Price ascending is not.
        s.setLabels(QStringLiteral("Name"), QStringLiteral("Price"), true, false);
        QCOMPARE(s.label1(), QStringLiteral("Name"));
        QCOMPARE(s.label2(), QStringLiteral("Price"));
        QVERIFY(s.isDown1() && !s.isDown2());
        QCOMPARE(s.button(1)->text(), QStringLiteral("Name"));
        s.setFilterState(store::FilterState::Reversed);
        QCOMPARE(s.button(3)->text(), QStringLiteral("Reversed Filter"));
        s.setHint1(QStringLiteral("Primary sort field"));
        QCOMPARE(s.button(1)->toolTip(), QStringLiteral("Primary sort field"));
        QCOMPARE(roleOf(&s), QAccessible::Grouping);

        // A plain click on button 2 emits buttonClicked with 2, a plain click on button 3 emits
        // filterButtonClicked, and a Control-click on button 3 emits quickFilterLoaded in its
        // place, leaving the filter count at 1.
        QSignalSpy click(&s, &SortButton::buttonClicked);
        QSignalSpy filter(&s, &SortButton::filterButtonClicked);
        s.button(2)->click();
        s.button(3)->click();
        QCOMPARE(click.size(), 1);
        QCOMPARE(click[0][0].toInt(), 2);
        QCOMPARE(filter.size(), 1);
        QSignalSpy quick(&s, &SortButton::quickFilterLoaded);
        QTest::mouseClick(s.button(3), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(quick.size(), 1);
        QCOMPARE(filter.size(), 1);
        s.resize(420, 20);
        shoot(s, QStringLiteral("sortbutton"));
    }

    void sortMenus_data() {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QStringList>("primaryFields");
        QTest::addColumn<QStringList>("primaryDirection");
        QTest::addColumn<QStringList>("menu2");
        QTest::addColumn<QStringList>("secondaryFields");
        QTest::addColumn<QStringList>("secondaryDirection");
        // Second menu with both submenus enabled, used by the rows that have a real secondary
        // field.
        const char *menu2Enabled = "&Secondary Sort Field>,Sort &Direction>,|,&Help";
        // In entry order the second menu's submenus are disabled, and the memo and picture fields
        // stay disabled in both field lists.
        QTest::newRow("entry order") << Choice{0, 0, 0, 0}
                                     << split("Entry Order*,Name,Producer,Price,Notes-,Picture-,Model")
                                     << split("Ascending*,Descending")
                                     << split("&Secondary Sort Field>-,Sort &Direction>-,|,&Help")
                                     << split("NONE*,Name,Producer,Price,Notes-,Picture-,Model")
                                     << split("Ascending*,Descending");
        // A primary with no secondary enables the secondary field list but not the secondary
        // direction; the primary field itself is disabled there.
        QTest::newRow("numeric primary, no secondary")
            << Choice{Price, 1, 0, 0} << split("Entry Order,Name,Producer,Price*,Notes-,Picture-,Model")
            << split("Ascending,Descending*") << split("&Secondary Sort Field>,Sort &Direction>-,|,&Help")
            << split("NONE*,Name,Producer,Price-,Notes-,Picture-,Model") << split("Ascending*,Descending");
        QTest::newRow("secondary equal to primary is none")
            << Choice{Name, 0, Name, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split("&Secondary Sort Field>,Sort &Direction>-,|,&Help")
            << split("NONE*,Name-,Producer,Price,Notes-,Picture-,Model") << split("Ascending,Descending*");
        QTest::newRow("text, numeric")
            << Choice{Name, 0, Price, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split(menu2Enabled)
            << split("NONE,Name-,Producer,Price*,Notes-,Picture-,Model") << split("Ascending,Descending*");
        // With two text fields the secondary direction other than the current one is disabled, so
        // it cannot differ from the primary's direction.
        QTest::newRow("both text, descending")
            << Choice{Name, 1, Model, 1} << split("Entry Order,Name*,Producer,Price,Notes-,Picture-,Model")
            << split("Ascending,Descending*") << split(menu2Enabled)
            << split("NONE,Name-,Producer,Price,Notes-,Picture-,Model*") << split("Ascending-,Descending*");
        QTest::newRow("both text, ascending")
            << Choice{Producer, 0, Name, 0} << split("Entry Order,Name,Producer*,Price,Notes-,Picture-,Model")
            << split("Ascending*,Descending") << split(menu2Enabled)
            << split("NONE,Name*,Producer-,Price,Notes-,Picture-,Model") << split("Ascending*,Descending-");
    }
    // Builds both menus from the fixture and compares every level; a rebuild gives the same second
    // menu.
    void sortMenus() {
        QFETCH(Choice, choice);
        QFETCH(QStringList, primaryFields);
        QFETCH(QStringList, primaryDirection);
        QFETCH(QStringList, menu2);
        QFETCH(QStringList, secondaryFields);
        QFETCH(QStringList, secondaryDirection);
        SortFixture f(choice);
        QMenu *m1 = f.button.buildSortMenu1();
        QCOMPARE(describe(m1), split("&Primary Sort Field>,&Sort Direction>,|,&Help"));
        QCOMPARE(describe(submenu(m1, SortButton::kPrimaryField)), primaryFields);
        QCOMPARE(describe(submenu(m1, SortButton::kPrimaryDirection)), primaryDirection);
        QMenu *m2 = f.button.buildSortMenu2();
        QCOMPARE(describe(m2), menu2);
        QCOMPARE(describe(submenu(m2, SortButton::kSecondaryField)), secondaryFields);
        QCOMPARE(describe(submenu(m2, SortButton::kSecondaryDirection)), secondaryDirection);
        // Built again, the menus are the same.
        f.button.buildSortMenu2();
        QCOMPARE(describe(f.button.buildSortMenu2()), menu2);
        if (QByteArray(QTest::currentDataTag()) == "both text, descending") {
            QMenu *direction = submenu(m2, SortButton::kSecondaryDirection);
            direction->adjustSize();
            shoot(*direction, QStringLiteral("sortmenu2-direction"));
            QMenu *fields = submenu(m1, SortButton::kPrimaryField);
            fields->adjustSize();
            shoot(*fields, QStringLiteral("sortmenu1-fields"));
            m2->adjustSize();
            shoot(*m2, QStringLiteral("sortmenu2"));
        }
        // The count of QMenu children stays fixed however often the second menu is rebuilt, so
        // rebuilding does not pile up menus under the button.
        QCOMPARE(f.button.findChildren<QMenu *>().size(), 3 + 2 + 2); // the old submenus are gone
    }

    void sortChoices_data() {
        QTest::addColumn<Choice>("before");
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Choice>("after");
        QTest::addColumn<QString>("signal"); // "" for none
        const QString p = SortButton::kPrimaryField, pd = SortButton::kPrimaryDirection;
        const QString s = SortButton::kSecondaryField, sd = SortButton::kSecondaryDirection;
        // Entry order zeroes both fields but keeps both direction flags as they were.
        QTest::newRow("entry order clears both")
            << Choice{Producer, 1, Model, 1} << 1 << p << "Entry Order" << Choice{0, 1, 0, 1} << "sortBy";
        QTest::newRow("the checked field does nothing")
            << Choice{Name, 0, Price, 0} << 1 << p << "Name" << Choice{Name, 0, Price, 0} << "";
        QTest::newRow("numeric primary")
            << Choice{Name, 0, Producer, 1} << 1 << p << "Price" << Choice{Price, 0, Producer, 1} << "sortBy";
        // Picking the secondary's field as primary clears the secondary field and keeps its
        // direction flag.
        QTest::newRow("primary equal to secondary clears it")
            << Choice{Name, 0, Producer, 1} << 1 << p << "Producer" << Choice{Producer, 0, 0, 1} << "sortBy";
        // Moving the primary to a text field over a text secondary copies the primary's direction
        // (1) onto the secondary, which was 0.
        QTest::newRow("text primary over text secondary: directions follow")
            << Choice{Price, 1, Producer, 0} << 1 << p << "Model" << Choice{Model, 1, Producer, 1}
            << "sortBy";
        QTest::newRow("secondary text under text primary follows it")
            << Choice{Name, 1, 0, 0} << 2 << s << "Producer" << Choice{Name, 1, Producer, 1} << "sortBy";
        // A numeric secondary keeps its own direction, 0, under a descending text primary.
        QTest::newRow("secondary numeric keeps its direction")
            << Choice{Name, 1, 0, 0} << 2 << s << "Price" << Choice{Name, 1, Price, 0} << "sortBy";
        QTest::newRow("secondary none")
            << Choice{Name, 0, Producer, 0} << 2 << s << "NONE" << Choice{Name, 0, 0, 0} << "sortBy";
        QTest::newRow("secondary none again does nothing")
            << Choice{Name, 0, 0, 0} << 2 << s << "NONE" << Choice{Name, 0, 0, 0} << "";
        QTest::newRow("secondary checked does nothing")
            << Choice{Name, 0, Producer, 0} << 2 << s << "Producer" << Choice{Name, 0, Producer, 0} << "";
        // Direction changes emit primaryMenuChosen or secondaryMenuChosen, not sortFieldChosen;
        // with two text fields the secondary direction follows the primary's.
        QTest::newRow("primary descending")
            << Choice{Price, 0, Name, 0} << 1 << pd << "Descending" << Choice{Price, 1, Name, 0} << "sort1";
        QTest::newRow("primary descending, both text")
            << Choice{Name, 0, Model, 0} << 1 << pd << "Descending" << Choice{Name, 1, Model, 1} << "sort1";
        QTest::newRow("primary ascending again")
            << Choice{Price, 1, 0, 0} << 1 << pd << "Ascending" << Choice{Price, 0, 0, 0} << "sort1";
        QTest::newRow("primary direction checked does nothing")
            << Choice{Price, 1, 0, 0} << 1 << pd << "Descending" << Choice{Price, 1, 0, 0} << "";
        QTest::newRow("secondary descending")
            << Choice{Price, 0, Name, 0} << 2 << sd << "Descending" << Choice{Price, 0, Name, 1} << "sort2";
        // Even in entry order the primary direction can be changed.
        QTest::newRow("entry order primary descending")
            << Choice{0, 0, 0, 0} << 1 << pd << "Descending" << Choice{0, 1, 0, 0} << "sort1";
    }
    // saved is preset to a marker choice with primary 99 so the test can tell whether the button
    // stored the previous choice; it does so only when something changed.
    void sortChoices() {
        QFETCH(Choice, before);
        QFETCH(int, menu);
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(Choice, after);
        QFETCH(QString, signal);
        SortFixture f(before);
        const Choice saved{99, 0, 0, 0};
        f.index.saved = saved;
        QSignalSpy sortBy(&f.button, &SortButton::sortFieldChosen);
        QSignalSpy sort1(&f.button, &SortButton::primaryMenuChosen);
        QSignalSpy sort2(&f.button, &SortButton::secondaryMenuChosen);
        QMenu *m = menu == 1 ? f.button.buildSortMenu1() : f.button.buildSortMenu2();
        QMenu *s = submenu(m, sub);
        QVERIFY(s);
        QAction *a = item(s, text);
        // Only enabled items are tried, since a disabled item cannot be picked by the user.
        QVERIFY(a && a->isEnabled());
        a->trigger();
        QCOMPARE(f.index.choice, after);
        QCOMPARE(sortBy.size(), signal == QLatin1String("sortBy") ? 1 : 0);
        QCOMPARE(sort1.size(), signal == QLatin1String("sort1") ? 1 : 0);
        QCOMPARE(sort2.size(), signal == QLatin1String("sort2") ? 1 : 0);
        // The choice before the change is saved; nothing is saved when nothing changed.
        QCOMPARE(f.index.saved, signal.isEmpty() ? saved : before);
        if (sub == SortButton::kPrimaryDirection || sub == SortButton::kSecondaryDirection) {
            // The check marks moved to the chosen direction.
            QVERIFY(a->isChecked());
            for (QAction *other : s->actions())
                if (other != a)
                    QVERIFY(!other->isChecked());
        }
    }

    // The current filter state's item is disabled, and both template submenus are disabled while
    // no template names are known.
    void filterMenu() {
        SortFixture f(Choice{Name, 0, 0, 0});
        QMenu *m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records-,Normal Filter,Reversed Filter,|,&Load From Template>-,"
                                    "&Save As Template,&Delete Template>-,|,&Help"));
        m->adjustSize();
        shoot(*m, QStringLiteral("filtermenu"));
        QSignalSpy filter(&f.button, &SortButton::filterStateChosen);
        item(m, QStringLiteral("Normal Filter"))->trigger();
        QCOMPARE(filter.size(), 1);
        QCOMPARE(f.button.filterState(), store::FilterState::Normal);
        QCOMPARE(f.button.button(3)->text(), QStringLiteral("Normal Filter"));

        // With names set, both template submenus are enabled, and Load and Delete report the
        // chosen name through their own signals.
        f.button.setFilterTemplates({QStringLiteral("Disks"), QStringLiteral("Old")});
        m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records,Normal Filter-,Reversed Filter,|,&Load From Template>,"
                                    "&Save As Template,&Delete Template>,|,&Help"));
        QCOMPARE(describe(submenu(m, SortButton::kLoadTemplate)), split("Disks,Old"));
        QSignalSpy load(&f.button, &SortButton::templateLoadChosen);
        QSignalSpy del(&f.button, &SortButton::templateDeleteChosen);
        QSignalSpy save(&f.button, &SortButton::templateSaveChosen);
        QSignalSpy help(&f.button, &SortButton::helpRequested);
        item(submenu(m, SortButton::kLoadTemplate), QStringLiteral("Old"))->trigger();
        item(submenu(m, SortButton::kDeleteTemplate), QStringLiteral("Disks"))->trigger();
        QCOMPARE(load.value(0).value(0).toString(), QStringLiteral("Old"));
        QCOMPARE(del.value(0).value(0).toString(), QStringLiteral("Disks"));

        // The queued text answers the save prompt, whose caption and text are checked, and becomes
        // the name carried by templateSaveChosen.
        test::ScriptedPrompt prompt;
        prompt.texts << QStringLiteral("Graphics cards");
        item(m, SortButton::kSaveTemplate)->trigger();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("Save Filter As Template"));
        QCOMPARE(prompt.shown[0].text, QStringLiteral("Template Name:"));
        QCOMPARE(save.value(0).value(0).toString(), QStringLiteral("Graphics cards"));
        item(m, SortButton::kSaveTemplate)->trigger(); // cancelled: nothing
        QCOMPARE(save.size(), 1);
        item(m, SortButton::kHelp)->trigger();
        QCOMPARE(help.size(), 1);
    }

    // --- ColumnHeader -----------------------------------------------------------------------------

    void headerLoadsAndSaves() {
        // Sections are caption, width, percent, field. A missing file makes load fail and leaves
        // two default columns whose percents are worked from the 400-pixel width: 180 is 45%, 120
        // is 30%.
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        QVERIFY(!h.load(m_dir.filePath(QStringLiteral("missing.dat"))));
        QCOMPARE(h.count(), 2);
        // Without a file: the name and the producer, wide enough to read on a new installation.
        QCOMPARE(h.sections()[0], (ColumnHeader::Section{QStringLiteral("Name"), 180, 45, 0}));
        QCOMPARE(h.sections()[1], (ColumnHeader::Section{QStringLiteral("Producer"), 120, 30, 1}));

        h.setSections({{QStringLiteral("Model"), 120, 0, 5}, {QStringLiteral("Unknown"), 80, 0, 9}});
        const QString path = m_dir.filePath(QStringLiteral("header.dat"));
        // Percents are recomputed on load: 120 of 400 is 30, 80 of 400 is 20. Model keeps field 5,
        // while Unknown's field 9 comes back as -1.
        QVERIFY(h.save(path));
        ColumnHeader again;
        again.resize(400, 20);
        again.setFieldCaptions(kCaptions);
        QVERIFY(again.load(path));
        QCOMPARE(again.sections()[0], (ColumnHeader::Section{QStringLiteral("Model"), 120, 30, 5}));
        QCOMPARE(again.sections()[1], (ColumnHeader::Section{QStringLiteral("Unknown"), 80, 20, -1}));

        // Captions change (the user renamed field 6): applied by field number.
        QStringList renamed = kCaptions;
        renamed[5] = QStringLiteral("Model / Version");
        again.setFieldCaptions(renamed);
        // applyCaptions renames by field number and leaves widths alone; a section with field -1
        // keeps its caption.
        again.applyCaptions();
        QCOMPARE(again.sections()[0].caption, QStringLiteral("Model / Version"));
        QCOMPARE(again.sections()[0].width, 120);
        QCOMPARE(again.sections()[1].caption, QStringLiteral("Unknown"));
        again.setSections({{QStringLiteral("Price"), 10, 0, -1}});
        // linkCaptions finds the field of a section by its caption: "Price" is kCaptions[2].
        again.linkCaptions();
        QCOMPARE(again.sections()[0].field, 2);
    }

    // Percent is width over header width, rounded: 100 of 400 is 25, 150 of 400 is 37.5 giving 38.
    void headerPercentages() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0},
                       {QStringLiteral("b"), 150, 0, 1},
                       {QStringLiteral("c"), 0, 0, 2}});
        QCOMPARE(h.sections()[0].percent, 25);
        QCOMPARE(h.sections()[1].percent, 38); // 37.5 rounded
        QCOMPARE(h.sections()[2].percent, 0);
        // With zero header width every percent is 0 instead of a division by zero.
        h.resize(0, 20);
        h.recomputePercentages();
        QCOMPARE(h.sections()[0].percent, 0); // no width: 0
    }

    void headerInsert_data() {
        QTest::addColumn<int>("headerWidth");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        // With room, the new column takes all that is left: 400 - 150 = 250; with 154 it takes
        // exactly 4.
        QTest::newRow("room to spare") << 400 << QList<int>{50, 100} << QList<int>{50, 100, 250};
        QTest::newRow("just enough") << 154 << QList<int>{50, 100} << QList<int>{50, 100, 4};
        // With no room, the last column is halved and the new one takes the other half: 200
        // becomes 100 and 100.
        QTest::newRow("full: the one before gives half")
            << 300 << QList<int>{100, 200} << QList<int>{100, 100, 100};
        // Three spare pixels go to the new column on top of the half: 303 - 300 = 3, so 100 + 3 =
        // 103.
        QTest::newRow("3 pixels left") << 303 << QList<int>{100, 200} << QList<int>{100, 100, 103};
        // 100 + 230 is 30 over 300, so the last column first loses 30, to 200, and is then halved
        // into 100 and 100.
        QTest::newRow("overflow paid by the one before")
            << 300 << QList<int>{100, 230} << QList<int>{100, 100, 100};
        QTest::newRow("narrow ones are skipped")
            << 300 << QList<int>{280, 10, 10} << QList<int>{140, 10, 10, 140};
        QTest::newRow("the one before has no width") << 300 << QList<int>{300, 0} << QList<int>{300, 0, 0};
        // An odd width is halved with the larger half kept by the existing column: 301 gives 151
        // and 150.
        QTest::newRow("odd width halved") << 301 << QList<int>{301} << QList<int>{151, 150};
    }
    // The first before.size() captions are shown with fields 0, 1, ...; inserting the next caption
    // must append it with the next field number and its percent worked from the final width.
    void headerInsert() {
        QFETCH(int, headerWidth);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        ColumnHeader h;
        h.resize(headerWidth, 20);
        h.setFieldCaptions(kCaptions);
        QList<ColumnHeader::Section> sections;
        for (int i = 0; i < before.size(); ++i)
            sections << ColumnHeader::Section{kCaptions[i], before[i], 0, i};
        h.setSections(sections);
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QMenu *m = h.buildMenu();
        const QString next = kCaptions[before.size()];
        item(submenu(m, ColumnHeader::kInsertField), next)->trigger();
        QCOMPARE(changed.size(), 1);
        QList<int> widths;
        for (const ColumnHeader::Section &s : h.sections())
            widths << s.width;
        QCOMPARE(widths, after);
        QCOMPARE(h.sections().last().caption, next);
        QCOMPARE(h.sections().last().field, int(before.size()));
        QCOMPARE(h.sections().last().percent, int(std::lround(after.last() * 100.0 / headerWidth)));
    }

    // Price and Name are already shown, and Notes and Picture are of the kinds given to
    // setColumnKinds, so only Producer and Model can be inserted. Help is disabled in this menu.
    void headerMenu() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        h.setColumnKinds(kMemo, kPictures);
        h.setSections({{QStringLiteral("Price"), 100, 0, 2}, {QStringLiteral("Name"), 100, 0, 0}});
        QMenu *m = h.buildMenu();
        QCOMPARE(describe(m),
                 split("&Insert New Field>,&Remove Field>,|,&Load From Template>-,&Save As Template,"
                       "&Delete Template>-,|,&Help-"));
        QCOMPARE(describe(submenu(m, ColumnHeader::kInsertField)), split("Producer,Model"));
        m->adjustSize();
        shoot(*m, QStringLiteral("headermenu"));
        QCOMPARE(describe(submenu(m, ColumnHeader::kRemoveField)), split("Price,Name"));

        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        // Removing a column emits columnsChanged and recomputes the remaining percents: 100 of 400
        // is 25.
        item(submenu(m, ColumnHeader::kRemoveField), QStringLiteral("Price"))->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.sections()[0].caption, QStringLiteral("Name"));
        QCOMPARE(h.sections()[0].percent, 25);
        m = h.buildMenu();
        QCOMPARE(describe(m).value(1), QStringLiteral("&Remove Field>-")); // never the last one
        // Removing the last column directly is refused as well, so a header always keeps at least
        // one column here.
        h.removeSection(0);
        QCOMPARE(h.count(), 1);

        // Template names enable the load submenu; loading and saving go out as signals, with the
        // save name taken from the prompt.
        h.setHeaderTemplates({QStringLiteral("Short")});
        m = h.buildMenu();
        QCOMPARE(describe(m).value(3), QStringLiteral("&Load From Template>"));
        QSignalSpy load(&h, &ColumnHeader::templateLoadChosen);
        QSignalSpy save(&h, &ColumnHeader::templateSaveChosen);
        item(submenu(m, ColumnHeader::kLoadTemplate), QStringLiteral("Short"))->trigger();
        QCOMPARE(load.value(0).value(0).toString(), QStringLiteral("Short"));
        test::ScriptedPrompt prompt;
        prompt.texts << QStringLiteral("Wide");
        item(m, ColumnHeader::kSaveTemplate)->trigger();
        QCOMPARE(prompt.shown.value(0).caption, QStringLiteral("Save Header As Template"));
        QCOMPARE(prompt.shown.value(0).text, QStringLiteral("Template Name:"));
        QCOMPARE(save.value(0).value(0).toString(), QStringLiteral("Wide"));
    }

    void headerDrag_data() {
        QTest::addColumn<int>("from"); // x pressed
        QTest::addColumn<int>("to");   // x released
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("changes");
        // sections a 0..99, b 100..199, c 200..299
        QTest::newRow("a onto c") << 50 << 250 << "bca" << 1;
        QTest::newRow("a onto b") << 50 << 150 << "bac" << 1;
        QTest::newRow("c onto a") << 250 << 20 << "cab" << 1;
        QTest::newRow("b onto the border of a") << 150 << 100 << "bac" << 1;
        // Releasing inside the section that was pressed moves nothing and emits nothing; 150 to
        // 195 also stays inside b.
        QTest::newRow("within a section") << 50 << 90 << "abc" << 0;
        QTest::newRow("b less than a section right") << 150 << 195 << "abc" << 0;
        QTest::newRow("past the last section") << 50 << 350 << "bca" << 1;
        // A press at 97, just left of the a/b divider at 100, starts a resize, so the order stays
        // and the one change is a width change.
        QTest::newRow("near a border: a resize, not a drag") << 97 << 250 << "abc" << 1;
    }
    void headerDrag() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(int, changes);
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0},
                       {QStringLiteral("b"), 100, 0, 1},
                       {QStringLiteral("c"), 100, 0, 2}});
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(from, 10));
        // The pointer passes through the midpoint before reaching the end, so the header sees a
        // drag with movement rather than a jump from press to release.
        QTest::mouseMove(&h, QPoint((from + to) / 2, 10));
        QTest::mouseMove(&h, QPoint(to, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(to, 10));
        QString got;
        for (const ColumnHeader::Section &s : h.sections())
            got += s.caption;
        QCOMPARE(got, order);
        QCOMPARE(changed.size(), changes);
    }

    void headerResize() {
        ColumnHeader h;
        h.resize(400, 20);
        h.setSections({{QStringLiteral("a"), 100, 0, 0}, {QStringLiteral("b"), 100, 0, 1}});
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        // Pressing at 101, one pixel past the divider, and releasing at 161 moves the divider by
        // 60: 100 + 60 = 160, which is 40% of 400.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(101, 10)); // on the divider of a
        QTest::mouseMove(&h, QPoint(150, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(161, 10));
        QCOMPARE(h.sections()[0].width, 160);
        QCOMPARE(h.sections()[0].percent, 40);
        QCOMPARE(changed.size(), 1);
        // Dragging the divider back to x = 2 would give 160 + (2 - 160) = 2, which is held at the
        // 4-pixel minimum.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(160, 10));
        QTest::mouseMove(&h, QPoint(2, 10));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(2, 10));
        QCOMPARE(h.sections()[0].width, 4); // no narrower than 4 pixels
        QCOMPARE(changed.size(), 2);
    }

    void headerDrawing() {
        ColumnHeader h;
        h.resize(420, 22);
        h.setFieldCaptions(kCaptions);
        h.setSections({{QStringLiteral("Name"), 160, 0, 0},
                       {QStringLiteral("Producer"), 120, 0, 1},
                       {QStringLiteral("Price"), 80, 0, 2}});
        QCOMPARE(roleOf(&h), QAccessible::ColumnHeader);
        // The accessible description lists the shown captions in order, joined by a comma and a
        // space.
        QCOMPARE(h.accessibleDescription(), QStringLiteral("Name, Producer, Price"));
        h.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h));
        shoot(h, QStringLiteral("corvoheader"));
        // The picture is taken mid-drag, before the release, to show the drag being drawn.
        QTest::mousePress(&h, Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseMove(&h, QPoint(250, 10));
        shoot(h, QStringLiteral("corvoheader-dragging"));
        QTest::mouseRelease(&h, Qt::LeftButton, {}, QPoint(250, 10));
    }

    // --- PercentGauge and ProgressDialog ------------------------------------------------------------------

    void percentClamps_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << 0 << "0%";
        QTest::newRow("42") << 42 << 42 << "42%";
        QTest::newRow("100") << 100 << 100 << "100%";
        // Values are clamped to 0..100 both in the stored percent and in the shown text.
        QTest::newRow("150") << 150 << 100 << "100%";
        QTest::newRow("-5") << -5 << 0 << "0%";
    }
    void percentClamps() {
        QFETCH(int, set);
        QFETCH(int, stored);
        QFETCH(QString, text);
        app::PercentGauge p;
        QCOMPARE(p.size(), QSize(90, 20));
        // Every row starts from 50, so each set, including the 0 row, moves the gauge to a new
        // value.
        p.setPercentShaded(50);
        p.setPercentShaded(set);
        QCOMPARE(p.percentShaded(), stored);
        QCOMPARE(p.displayText(), text);
        // The boundary is the shaded length across the inner width, plus the 2-pixel border: 42%
        // of 86 is 36.12, rounded to 36, giving 38; 100% gives 88.
        QCOMPARE(p.boundary(), int(std::lround((90 - 4) * stored / 100.0)) + 2);
        const QImage img = picture(p);
        const QColor inside = img.pixelColor(p.boundary() - 2, 3);
        if (stored == 0) { // empty: the black outline, then white
            QCOMPARE(img.pixelColor(2, 3), QColor(Qt::black));
            QCOMPARE(img.pixelColor(3, 3), QColor(Qt::white));
        } else if (stored == 100) { // full: shaded to the end
            // Column 87 is the last one before the 88 boundary of a full gauge.
            QCOMPARE(img.pixelColor(87, 3), QColor(Qt::red));
        } else {
            QCOMPARE(inside, QColor(Qt::red));
        }
    }

    void percentDrawing() {
        app::PercentGauge p;
        p.resize(100, 20);
        p.setPercentShaded(50); // b = round(96 x 0.5) + 2 = 50
        QImage img = picture(p);
        // Outer frame: mid grey on the left and top, white on the right and bottom; the shaded
        // part starts at x = 1.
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

        // With the percent hidden, the caption becomes the displayed text and the accessible name;
        // the accessible value still reports the 50 set earlier.
        p.setShowPercent(false);
        p.setCaption(QStringLiteral("Copying"));
        QCOMPARE(p.displayText(), QStringLiteral("Copying"));
        QCOMPARE(p.accessibleName(), QStringLiteral("Copying"));
        QCOMPARE(roleOf(&p), QAccessible::ProgressBar);
        QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(&p);
        QVERIFY(ai->valueInterface());
        QCOMPARE(ai->valueInterface()->currentValue().toInt(), 50);

        // Taller than wide, the boundary runs along y instead of x, at 50 for half of 100.
        app::PercentGauge v; // higher than wide: fills from the top
        v.resize(20, 100);
        v.setPercentShaded(50);
        v.setShowPercent(false); // no text over the pixels looked at
        img = picture(v);
        QCOMPARE(img.pixelColor(3, 49), QColor(Qt::red));
        QCOMPARE(img.pixelColor(3, 50), QColor(Qt::black));
        QCOMPARE(img.pixelColor(3, 60), QColor(Qt::white));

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

    // Only one progress dialog exists at a time: showWith either creates it or reuses it and
    // retitles it, and a wait cursor is overridden for as long as it stays open.
    void percentDialog() {
        QVERIFY(!app::ProgressDialog::current());
        app::ProgressDialog *d = app::ProgressDialog::showWith(QStringLiteral("Importing"));
        QVERIFY(d);
        QCOMPARE(app::ProgressDialog::current(), d);
        QCOMPARE(app::ProgressDialog::showWith(QStringLiteral("Sorting")), d); // at most one
        QCOMPARE(d->windowTitle(), QStringLiteral("Sorting"));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCOMPARE(d->size(), QSize(357, 76));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(d->isVisible());
        app::PercentGauge *g = d->findChild<app::PercentGauge *>(QStringLiteral("Percent1"));
        QCOMPARE(g, d->gauge());
        QCOMPARE(g->geometry(), QRect(30, 21, 297, 33));
        QCOMPARE(g->percentColor(), QColor(0, 128, 0));
        QCOMPARE(g->font().pixelSize(), 13);
        QCOMPARE(d->position(), 0);
        QCOMPARE(d->total(), 0);

        // Percent is position over total, rounded: 50 of 200 is 25, 51 of 200 is 25.5 giving 26;
        // 300 of 200 is held at 100.
        d->setTotal(200);
        d->setPosition(50);
        QCOMPARE(d->position(), 50);
        QCOMPARE(g->percentShaded(), 25);
        d->step();
        QCOMPARE(d->position(), 51);
        QCOMPARE(g->percentShaded(), 26); // 25.5 rounded
        d->setPosition(200);
        QCOMPARE(g->percentShaded(), 100);
        d->setPosition(300);
        QCOMPARE(g->percentShaded(), 100);
        // Waiting for the window to be exposed before shooting means the grab holds drawn content.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->setPosition(120);
        shoot(*d, QStringLiteral("percentdlg"));

        // Closing restores the cursor, so none is overridden afterwards.
        app::ProgressDialog::closeCurrent();
        QVERIFY(!app::ProgressDialog::current());
        QVERIFY(!QApplication::overrideCursor());
        app::ProgressDialog::closeCurrent(); // nothing open: nothing happens

        d = app::ProgressDialog::showWith(QStringLiteral("Copying"));
        g = d->gauge();
        QCOMPARE(g->percentShaded(), 0);
        // A fresh dialog starts at 0%. Setting the position it already has changes nothing, but
        // any move with a total of 0 shows 100%.
        d->setPosition(0); // the same position: nothing
        QCOMPARE(g->displayText(), QStringLiteral("0%"));
        d->step(); // a total of 0 shows 100% once the position moves
        QCOMPARE(g->displayText(), QStringLiteral("100%"));
        app::ProgressDialog::closeCurrent();
        QVERIFY(!QApplication::overrideCursor());
    }

    // --- the rest --------------------------------------------------------------------------------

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
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), QStringLiteral("Search"));
        QVERIFY(!b->objectName().isEmpty() && !s->objectName().isEmpty());

        // QEnterEvent needs local, scene and global positions; the scene and global ones are both
        // the widget's point mapped to the screen.
        auto enter = [](QWidget *w) {
            QEnterEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(w, &e);
        };
        auto leave = [](QWidget *w) {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(w, &e);
        };
        // Hot buttons draw their text red while hot and black otherwise; both the button and the
        // speed-button variant follow the same rule.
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

        // A disabled button ignores the enter and never lights up.
        s->setEnabled(false);
        enter(s);
        QVERIFY(!s->isHot());

        // The mouse left without a leave: half a second after lighting up it turns black.
        QCursor::setPos(parent.mapToGlobal(QPoint(290, 70)));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        enter(b);
        QVERIFY(b->isHot());
        QTRY_VERIFY_WITH_TIMEOUT(!b->isHot(), 2000);
        QVERIFY(clock.elapsed() >= 450);
        // Still over it after half a second: it stays red.
        QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::processEvents();
        enter(b);
        QTest::qWait(700);
        QVERIFY(b->isHot());
    }

    // Clicking still emits clicked, but the button never takes focus, and its accessible name
    // drops the ampersand of "&Print".
    void noFocusBitBtn() {
        QWidget parent;
        auto *b = new NoFocusButton(QIcon(), QStringLiteral("&Print"), &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QSignalSpy clicked(b, &QPushButton::clicked);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!b->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), QStringLiteral("Print"));
    }

    // A splitter 4 wide and 300 high counts as vertical and moves along x; the panel to its right
    // is the one that gets resized.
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
        split.start(splitter, panel);
        QVERIFY(split.inProgress());
        QVERIFY(split.isVertical());
        // Only the x offset counts for a vertical splitter: 200 - 50 = 150, and the marker spans
        // the splitter's own 4 pixels, 150 to 153.
        split.move(-50, 10);
        QCOMPARE(split.markerRect(), QRect(QPoint(150, 2), QPoint(153, 295)));
        QVERIFY(split.markerWidget()->isVisible());
        // The marker widget covers the whole window and is its last child, so it is drawn above
        // the other children.
        QCOMPARE(split.markerWidget()->geometry(), window.rect());
        QCOMPARE(window.children().last(), split.markerWidget()); // above the others
        const QImage img = picture(window);
        // Either of the marker's first two columns is dark, which shows it was drawn.
        QCOMPARE(img.pixelColor(150, 100).value() < 128 || img.pixelColor(151, 100).value() < 128, true);
        shoot(window, QStringLiteral("splitcontrol"));
        // finish returns the marker's position minus the panel's left edge, 150 - 204 = -54, and
        // the panel grows by the opposite amount, 196 + 54 = 250. The marker is hidden and the
        // mouse grab released.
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
        // A bar 400 wide and 5 high is horizontal and moves along y: 150 + 30 = 180, and the
        // marker is the bar's 5 rows, 180 to 184. finish gives 180 - 155 = 25, so the panel below
        // shrinks by 25.
        split.start(bar, bottom);
        QVERIFY(!split.isVertical());
        split.move(100, 30);
        QCOMPARE(split.markerRect(), QRect(QPoint(2, 180), QPoint(395, 184)));
        QCOMPARE(split.finish(), 180 - 155);
        QCOMPARE(bottom->height(), 145 - 25);
    }

    // --- the template items over the template lists ----------------------------------------------

    void headerTemplatesThroughTheList() {
        const QString folder = m_dir.filePath(QStringLiteral("headertemplates"));
        QVERIFY(QDir().mkpath(folder));
        settings::HeaderTemplateList list(folder);
        ColumnHeader h;
        h.resize(400, 20);
        h.setFieldCaptions(kCaptions);
        h.setSections({{QStringLiteral("Name"), 120, 0, 0}, {QStringLiteral("Price"), 80, 0, 2}});
        h.setHeaderTemplates({QStringLiteral("ignored while a list is set")});
        h.setTemplateList(&list);
        QCOMPARE(h.templateList(), &list);
        QSignalSpy changed(&h, &ColumnHeader::columnsChanged);
        QSignalSpy requests(&h, &ColumnHeader::templateLoadChosen);
        test::ScriptedPrompt prompt;

        QMenu *m = h.buildMenu();
        QCOMPARE(describe(m).mid(3, 3), split("&Load From Template>-,&Save As Template,&Delete Template>-"));
        // The saved name is trimmed, so "  Wide " is stored as "Wide"; the first template is
        // written as tml1.hdr in the list's folder with the header's current columns.
        prompt.texts << QStringLiteral("  Wide ");
        item(m, ColumnHeader::kSaveTemplate)->trigger();
        QCOMPARE(list.names(), QStringList{QStringLiteral("Wide")});
        QCOMPARE(list.header(), &h);
        QList<settings::HeaderColumn> columns;
        QVERIFY(settings::loadHeaderColumns(folder + QStringLiteral("/tml1.hdr"), columns));
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns[0].caption, QStringLiteral("Name"));
        QCOMPARE(columns[0].width, 120);

        // The same name again is refused.
        prompt.texts << QStringLiteral("Wide");
        item(m, ColumnHeader::kSaveTemplate)->trigger();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Duplicate name - Template Not Saved!"));
        QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Error);
        QCOMPARE(list.count(), 1);

        // Loading puts the columns back and tells the owner.
        h.setSections({{QStringLiteral("Model"), 300, 0, 5}});
        // Loading replaces the columns with the saved ones, recomputes their percents for the
        // 400-pixel width, emits columnsChanged once, and does not emit templateLoadChosen.
        m = h.buildMenu();
        QCOMPARE(describe(submenu(m, ColumnHeader::kLoadTemplate)), split("Wide"));
        item(submenu(m, ColumnHeader::kLoadTemplate), QStringLiteral("Wide"))->trigger();
        QCOMPARE(h.count(), 2);
        QCOMPARE(h.sections()[0], (ColumnHeader::Section{QStringLiteral("Name"), 120, 30, 0}));
        QCOMPARE(h.sections()[1], (ColumnHeader::Section{QStringLiteral("Price"), 80, 20, 2}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(requests.isEmpty());

        // A template whose file is gone: the message, and the header as the load left it.
        const int messages = int(prompt.shown.size());
        // With the file removed, the load shows the error, leaves the header with no columns, and
        // still emits columnsChanged.
        QVERIFY(QFile::remove(folder + QStringLiteral("/tml1.hdr")));
        item(submenu(m, ColumnHeader::kLoadTemplate), QStringLiteral("Wide"))->trigger();
        QCOMPARE(prompt.shown.size(), messages + 1);
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Error Loading Template."));
        QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Error);
        QCOMPARE(h.count(), 0);
        QCOMPARE(changed.size(), 2);

        // Deleting the only template leaves the load submenu disabled again.
        item(submenu(m, ColumnHeader::kDeleteTemplate), QStringLiteral("Wide"))->trigger();
        QCOMPARE(list.count(), 0);
        QCOMPARE(describe(h.buildMenu()).value(3), QStringLiteral("&Load From Template>-"));
    }

    void filterTemplatesThroughTheList() {
        const QString folder = m_dir.filePath(QStringLiteral("filtertemplates"));
        QVERIFY(QDir().mkpath(folder));
        // The list stores and restores the filter only through the two payload functions given
        // below, which here write and read this byte array.
        QByteArray filter = "Price > 100";
        settings::FilterTemplateList list(folder);
        // The writer saves the current bytes to the path and fails on a short write; the reader
        // empties the bytes first, so a failed open leaves them empty.
        list.setPayload({[&filter](const QString &path) {
                             QFile f(path);
                             return f.open(QIODevice::WriteOnly) && f.write(filter) == filter.size();
                         },
                         [&filter](const QString &path) {
                             filter.clear();
                             QFile f(path);
                             if (!f.open(QIODevice::ReadOnly))
                                 return false;
                             filter = f.readAll();
                             return true;
                         }});
        SortFixture f(Choice{Name, 0, 0, 0});
        f.button.setTemplateList(&list);
        QSignalSpy quick(&f.button, &SortButton::quickFilterLoaded);
        QSignalSpy requests(&f.button, &SortButton::templateSaveChosen);
        test::ScriptedPrompt prompt;

        QMenu *m = f.button.buildFilterMenu();
        QCOMPARE(describe(m), split("All Records-,Normal Filter,Reversed Filter,|,&Load From Template>-,"
                                    "&Save As Template,&Delete Template>-,|,&Help"));
        // Three answers are queued for three saves: the first two are stored as tml1.flt and
        // tml2.flt with different filter bytes, and the third repeats a name and is refused.
        prompt.texts << QStringLiteral("Expensive") << QStringLiteral("R&D") << QStringLiteral("Expensive");
        item(m, SortButton::kSaveTemplate)->trigger();
        filter = "Producer = X";
        item(m, SortButton::kSaveTemplate)->trigger();
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[0].caption, QStringLiteral("Save Filter As Template"));
        item(m, SortButton::kSaveTemplate)->trigger();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Duplicate name - Template Not Saved!"));
        QCOMPARE(list.names(), (QStringList{QStringLiteral("Expensive"), QStringLiteral("R&D")}));
        // With a list set, saving goes through the list, so templateSaveChosen is never emitted.
        QVERIFY(requests.isEmpty());

        // A name with "&" shows it as it is.
        m = f.button.buildFilterMenu();
        QCOMPARE(describe(submenu(m, SortButton::kLoadTemplate)), split("Expensive,R&&D"));
        // Loading "Expensive" reads back the bytes saved first and emits quickFilterLoaded once.
        item(submenu(m, SortButton::kLoadTemplate), QStringLiteral("Expensive"))->trigger();
        QCOMPARE(filter, QByteArray("Price > 100"));
        QCOMPARE(quick.size(), 1);

        // A failed load tells the user and applies nothing.
        QVERIFY(QFile::remove(folder + QStringLiteral("/tml2.flt")));
        // The "R&D" template's file, tml2.flt, is gone, so the load shows the error and
        // quickFilterLoaded is not emitted again.
        item(submenu(m, SortButton::kLoadTemplate), QStringLiteral("R&&D"))->trigger();
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Error Loading Template."));
        QCOMPARE(quick.size(), 1);

        // Item i of "&Delete Template" is template i.
        item(submenu(m, SortButton::kDeleteTemplate), QStringLiteral("Expensive"))->trigger();
        QCOMPARE(list.names(), QStringList{QStringLiteral("R&D")});
        QVERIFY(!QFile::exists(folder + QStringLiteral("/tml1.flt")));
        // A stale menu does not delete another template in its place.
        item(submenu(m, SortButton::kDeleteTemplate), QStringLiteral("R&&D"))->trigger();
        QCOMPARE(list.names(), QStringList{QStringLiteral("R&D")});
        QCOMPARE(f.button.templateList(), &list);
    }
};

QTEST_MAIN(TestBookWidgets)
#include "tst_bookwidgets.moc"
