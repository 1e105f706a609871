// A push button that never takes the focus.

#include "shell/ui/widgets/nofocusbutton.h"

#include <QAccessible>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

using namespace gb;
using namespace gb::shell;

class TestNoFocusButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noFocusBitBtn() {
        QWidget parent;
        auto *b = new NoFocusButton(QIcon(), QStringLiteral("&Print"), &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The policy is NoFocus from construction, so a mouse click emits clicked once yet leaves
        // the focus elsewhere.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QSignalSpy clicked(b, &QPushButton::clicked);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!b->hasFocus());
        // The accessible name drops the & of the Print mnemonic.
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), QStringLiteral("Print"));
    }
};

QTEST_MAIN(TestNoFocusButton)
#include "tst_nofocusbutton.moc"
