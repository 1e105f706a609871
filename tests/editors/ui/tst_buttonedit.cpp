// The editor with a button at the right end of its edit box: its text, the button and the keys
// that click it, read-only and disabled, the focus and where the caret goes on entry, the layout,
// and the accessible name it hands on to its edit box.

#include "editors/ui/buttonedit.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "support/ui/editortest.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace gb;
using namespace gb::editors;
using test::showActive;

class TestButtonEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessibleNameReachesTheEditBox();
    void buttonEditText();
    void buttonEditButton();
    void buttonEditReadOnlyAndDisabled();
    void buttonEditFocus();
    void buttonEditCaretOnEntry();
    void buttonEditLayout();
};

void TestButtonEdit::accessibleNameReachesTheEditBox() {
    QWidget window;
    auto *direct = new DateEdit(&window);
    direct->setAccessibleName(QStringLiteral("Purchase Date:"));
    QCOMPARE(direct->edit()->accessibleName(), QStringLiteral("Purchase Date:"));

    // Named through QWidget, as a list of editors does: the edit box has it once shown.
    auto *plain = new CurrencyEdit(&window);
    static_cast<QWidget *>(plain)->setAccessibleName(QStringLiteral("Price:"));
    QVERIFY(showActive(window));
    QCOMPARE(plain->edit()->accessibleName(), QStringLiteral("Price:"));

    // A new name given while shown reaches it when the editor is entered.
    static_cast<QWidget *>(plain)->setAccessibleName(QStringLiteral("Cost:"));
    plain->setFocus(Qt::TabFocusReason);
    QVERIFY(plain->edit()->hasFocus());
    QCOMPARE(plain->edit()->accessibleName(), QStringLiteral("Cost:"));
}

void TestButtonEdit::buttonEditText() {
    ButtonEdit e;
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setText(QStringLiteral("hello"));
    QCOMPARE(e.text(), QStringLiteral("hello"));
    QCOMPARE(e.edit()->text(), QStringLiteral("hello"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("hello"));
    QTest::keyClicks(e.edit(), QStringLiteral("!"));
    QCOMPARE(e.text(), QStringLiteral("hello!"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("hello!"));
}

void TestButtonEdit::buttonEditButton() {
    ButtonEdit e;
    QSignalSpy clicked(&e, &ButtonEdit::buttonClicked);
    QTest::mouseClick(e.button(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::keyClick(e.edit(), Qt::Key_F4);
    QCOMPARE(clicked.count(), 2);
    QTest::keyClick(e.edit(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(e.text(), QString()); // the keys typed nothing
    QCOMPARE(e.button()->focusPolicy(), Qt::NoFocus);

    e.setButtonVisible(false);
    QVERIFY(e.button()->isHidden());
    QTest::keyClick(e.edit(), Qt::Key_F4);
    QCOMPARE(clicked.count(), 3);
}

void TestButtonEdit::buttonEditReadOnlyAndDisabled() {
    QWidget window;
    auto *e = new ButtonEdit(&window);
    e->setText(QStringLiteral("abc"));
    e->setReadOnly(true);
    QVERIFY(e->isReadOnly());
    QVERIFY(e->edit()->isReadOnly());
    QTest::keyClicks(e->edit(), QStringLiteral("x"));
    QCOMPARE(e->text(), QStringLiteral("abc"));
    QVERIFY(e->button()->isEnabled()); // the action still runs from a read-only editor
    e->setReadOnly(false);
    QVERIFY(!e->edit()->isReadOnly());

    e->setEnabled(false);
    QVERIFY(!e->edit()->isEnabled());
    QVERIFY(!e->button()->isEnabled());
    e->setEnabled(true);
    QVERIFY(e->edit()->isEnabled());
    QVERIFY(e->button()->isEnabled());
    window.setEnabled(false);
    QVERIFY(!e->edit()->isEnabled());
}

void TestButtonEdit::buttonEditFocus() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *e = new ButtonEdit(&window);
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(e);
    layout->addWidget(after);
    e->setText(QStringLiteral("some text"));
    QVERIFY(showActive(window));

    QCOMPARE(e->focusProxy(), e->edit());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(e->edit()->hasFocus());
    QVERIFY(e->hasFocus());
    // Entered by Tab: nothing selected, the caret at the start.
    QVERIFY(!e->edit()->hasSelectedText());
    QCOMPARE(e->edit()->cursorPosition(), 0);
    QTest::keyClick(e->edit(), Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(e->edit()->hasFocus());
    QTest::keyClick(e->edit(), Qt::Key_Backtab);
    QVERIFY(before->hasFocus());

    // With auto-select the whole text is selected on entry.
    e->setAutoSelect(true);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(e->edit()->selectedText(), QStringLiteral("some text"));
}

void TestButtonEdit::buttonEditCaretOnEntry() {
    // The first editor of a new window gets the focus when the window comes up.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new DateEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(e);
    layout->addWidget(other);
    e->setDate(QDate(2024, 3, 15));
    QCOMPARE(e->edit()->cursorPosition(), 10);
    QVERIFY(showActive(window));
    QVERIFY(e->edit()->hasFocus());
    QCOMPARE(e->edit()->cursorPosition(), 0);

    // Away for a pop-up menu and back: the caret stays where it was.
    e->edit()->setCursorPosition(4);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(e->edit(), &out);
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(e->edit(), &back);
    QCOMPARE(e->edit()->cursorPosition(), 4);
    // Entered from another field: the caret goes to the start.
    other->setFocus(Qt::TabFocusReason);
    e->setFocus(Qt::BacktabFocusReason);
    QCOMPARE(e->edit()->cursorPosition(), 0);
}

void TestButtonEdit::buttonEditLayout() {
    ButtonEdit e;
    e.resize(120, 24);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const QRect b = e.button()->geometry();
    QCOMPARE(b.width(), ButtonEdit::kButtonWidth);
    QVERIFY(b.right() < e.width());
    QVERIFY(b.right() >= e.width() - 4); // at the right end, inside the frame
    QCOMPARE(e.edit()->geometry(), e.rect());
    QCOMPARE(e.edit()->textMargins().right(), ButtonEdit::kButtonWidth);
    e.setButtonVisible(false);
    QCOMPARE(e.edit()->textMargins().right(), 0);
}

QTEST_MAIN(TestButtonEdit)
#include "tst_buttonedit.moc"
