// The button the book draws itself: its colours, bevel and focus frame, selection within its
// parent, the mouse and the keys.

#include "shell/ui/widgets/colorbutton.h"
#include "support/ui/widgettest.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

using namespace gb;
using namespace gb::shell;
using test::picture;
using test::roleOf;
using test::shoot;

// Every slot builds its own ColorButton, usually inside a parent that is shown and exposed first,
// so that focus, mouse grabs and painting behave as they would in a real window.
class TestColorButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new button has no caption and black text on 192 grey in both its normal and selected
    // colours, and has none of the stayDown, selected or default flags set.
    void colorButtonDefaults() {
        ColorButton b;
        QCOMPARE(b.objectName(), QStringLiteral("ColorButton"));
        QCOMPARE(b.caption(), QString());
        QCOMPARE(b.textColor(), QColor(Qt::black));
        QCOMPARE(b.bgndColor(), QColor(192, 192, 192));
        QCOMPARE(b.selTextColor(), QColor(Qt::black));
        QCOMPARE(b.selBgndColor(), QColor(192, 192, 192));
        QVERIFY(!b.stayDown() && !b.selected() && !b.isDefault());
        // The ampersand in "&Save" marks a mnemonic, so it is stripped from the accessible name.
        b.setCaption(QStringLiteral("&Save"));
        QCOMPARE(b.accessibleName(), QStringLiteral("Save"));
        QCOMPARE(roleOf(&b), QAccessible::Button);
    }

    // Selection is exclusive only among buttons that share a parent: selecting one clears its
    // siblings, and selectedUnder returns the selected child of a parent or nullptr when none is
    // selected.
    void colorButtonSelectionIsPerParent() {
        QWidget a, other;
        auto *b1 = new ColorButton(&a);
        auto *b2 = new ColorButton(&a);
        auto *b3 = new ColorButton(&other);
        b1->setSelected(true);
        b3->setSelected(true);
        // b3 was selected under the other parent and does not count for a, so b1 is still the one.
        QCOMPARE(ColorButton::selectedUnder(&a), b1);
        b2->setSelected(true);
        QVERIFY(!b1->selected());
        QVERIFY(b2->selected());
        QVERIFY(b3->selected()); // another parent keeps its own
        QCOMPARE(ColorButton::selectedUnder(&a), b2);
        QCOMPARE(ColorButton::selectedUnder(&other), b3);
        // Clearing the only selected button leaves its parent with no selection at all.
        b2->setSelected(false);
        QCOMPARE(ColorButton::selectedUnder(&a), nullptr);
        // b1 is selected again before it is deleted, so the parent has to drop a pointer that
        // would otherwise dangle.
        b1->setSelected(true);
        delete b1;
        QCOMPARE(ColorButton::selectedUnder(&a), nullptr); // a deleted button is forgotten
        // Selecting a sibling after the deletion clears the old selection, and must not reach the
        // button that is gone.
        b2->setSelected(true);
        QVERIFY(b2->selected());
    }

    // Steps: "p" left press inside, "r" right press, "o" move out, "i" move back in, "u" left
    // release where the mouse is, "U" right release.
    void colorButtonMouse_data() {
        QTest::addColumn<bool>("stayDown");
        QTest::addColumn<QString>("steps");
        // Character i of this string belongs to character i of steps: "1" means the button must be
        // down after that step.
        QTest::addColumn<QString>("downAfterEach"); // "1"/"0" per step
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selected");
        // A plain press and release inside gives one click, but without stayDown the button does
        // not stay selected.
        QTest::newRow("click") << false << "pu"
                               << "10" << 1 << false;
        QTest::newRow("click, stay down") << true << "pu"
                                          << "10" << 1 << true;
        // Trace of "pou": the press pushes the button down, moving out lifts it, and releasing
        // outside gives no click.
        QTest::newRow("move out and release") << false << "pou"
                                              << "100" << 0 << false;
        // Even with stayDown, a release outside the button neither clicks nor selects.
        QTest::newRow("move out, stay down") << true << "pou"
                                             << "100" << 0 << false;
        // Coming back inside while the button is held pushes it down again, so the release counts
        // as a click and, with stayDown, selects the button.
        QTest::newRow("out and back in") << true << "poiu"
                                         << "1010" << 1 << true;
        // A right press never pushes the button down and never clicks it.
        QTest::newRow("right button") << true << "rU"
                                      << "00" << 0 << false;
    }
    void colorButtonMouse() {
        QFETCH(bool, stayDown);
        QFETCH(QString, steps);
        QFETCH(QString, downAfterEach);
        QFETCH(int, clicks);
        QFETCH(bool, selected);

        QWidget parent;
        parent.resize(200, 100);
        auto *b = new ColorButton(&parent);
        // The points are in the button's own coordinates: (40, 15) lies inside its 80 by 30
        // rectangle, and (150, 15) lies past its 80-pixel width.
        b->setGeometry(10, 10, 80, 30);
        b->setStayDown(stayDown);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicked(b, &ColorButton::clicked);
        const QPoint inside(40, 15);
        const QPoint outside(150, 15);
        // at holds the pointer's last position, so a release happens wherever the last move left
        // the mouse.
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
            // The down state is checked after every step, not only at the end, so a state that is
            // wrong only for a moment still fails the row.
            QCOMPARE(b->isDown(), downAfterEach[i] == QLatin1Char('1'));
        }
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(b->selected(), selected);
        QVERIFY(b->hasFocus()); // a keyboard stop takes the focus on a left press
    }

    // With Qt::NoFocus the button is not a keyboard stop, so a click must leave the focus where it
    // was; colorButtonMouse checks the opposite case.
    void colorButtonPressTakesFocusOnlyWhenAStop() {
        QWidget parent;
        auto *b = new ColorButton(&parent);
        b->setFocusPolicy(Qt::NoFocus);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!b->hasFocus());
    }

    // Space always works the button, Return and keypad Enter work it only when it is the default
    // button, and any other key is ignored; downOnPress is the expected state between key down and
    // key up.
    void colorButtonKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<bool>("stayDown");
        QTest::addColumn<bool>("downOnPress");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("selected");
        QTest::newRow("space") << int(Qt::Key_Space) << false << false << true << 1 << false;
        QTest::newRow("space, stay down") << int(Qt::Key_Space) << false << true << true << 1 << true;
        QTest::newRow("enter, default") << int(Qt::Key_Return) << true << false << true << 1 << false;
        QTest::newRow("keypad enter, default") << int(Qt::Key_Enter) << true << false << true << 1 << false;
        // Return on a button that is not the default does nothing, even with stayDown set: it does
        // not go down, click or select.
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
        // sendEvent hands the event straight to the button and returns once it has been handled,
        // so its accepted flag can be read right afterwards.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QCOMPARE(b->isDown(), downOnPress);
        // Acceptance is checked only for the three keys the button handles.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            QVERIFY(press.isAccepted()); // swallowed even when it does nothing
        QCOMPARE(clicked.size(), 0);     // the click comes with the key up
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        // Key up always leaves the button raised, including in the rows where it never went down.
        QVERIFY(!b->isDown());
        QCOMPARE(clicked.size(), clicks);
        QCOMPARE(b->selected(), selected);
    }

    // b stays unfocused and f takes the focus with its own selected background colour, so one run
    // shows both frame styles side by side.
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
        QTRY_VERIFY(f->hasFocus());

        // For the 100 by 30 button, columns 0 and 1 are the black frame, the white bevel starts at
        // column 2, and the grey shadow lies at column 97 and row 27, which is 100 - 3 and 30 - 3.
        QImage img = picture(*b);
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(img.pixelColor(1, 15), QColor(Qt::black));
        QCOMPARE(img.pixelColor(2, 15), QColor(Qt::white)); // the bevel's left edge
        QCOMPARE(img.pixelColor(15, 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(97, 15), QColor(128, 128, 128)); // right edge
        QCOMPARE(img.pixelColor(50, 27), QColor(128, 128, 128)); // bottom edge
        // Where the light and dark edges meet, at the top-right and bottom-left corners, the white
        // wins.
        QCOMPARE(img.pixelColor(97, 2), QColor(Qt::white));      // the corners stay white
        QCOMPARE(img.pixelColor(2, 27), QColor(Qt::white));
        QCOMPARE(img.pixelColor(5, 5), QColor(192, 192, 192));

        img = picture(*f); // focused: the frame one pixel heavier, the dotted rectangle, sel colours
        // The focused frame is black through column 2, the bevel moves in to column 3, and on row
        // 4 the focus dots alternate black, selected colour, black at x 6, 7 and 8.
        QCOMPARE(img.pixelColor(2, 15), QColor(Qt::black));
        QCOMPARE(img.pixelColor(3, 15), QColor(Qt::white));
        QCOMPARE(img.pixelColor(6, 4), QColor(Qt::black));
        QCOMPARE(img.pixelColor(7, 4), QColor(255, 255, 192));
        QCOMPARE(img.pixelColor(8, 4), QColor(Qt::black));
        // The inside of a focused button is filled with its selected background colour.
        QCOMPARE(img.pixelColor(20, 7), QColor(255, 255, 192));
        shoot(parent, QStringLiteral("colorbuttons"));

        // The left press is held during the checks that follow, so the button is still down and
        // its accessible state reports pressed.
        QTest::mousePress(f, Qt::LeftButton, {}, QPoint(50, 15));
        QVERIFY(QAccessible::queryAccessibleInterface(f)->state().pressed);
        // The bevel turns grey at the left edge, and (7, 5) is now black where (7, 4) was the
        // fill, so the dots have moved down one row.
        img = picture(*f); // sunken: grey at top and left, focus dots one pixel lower
        QCOMPARE(img.pixelColor(2, 15), QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(7, 5), QColor(Qt::black));
        shoot(*f, QStringLiteral("colorbutton-pressed"));
        QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(50, 15));

        // A disabled button keeps its 192 grey fill.
        b->setEnabled(false);
        img = picture(*b);
        QCOMPARE(img.pixelColor(5, 5), QColor(192, 192, 192));
        shoot(*b, QStringLiteral("colorbutton-disabled"));
    }
};

QTEST_MAIN(TestColorButton)
#include "tst_colorbutton.moc"
