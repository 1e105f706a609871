// The phone, e-mail and web address editors: their hints and the text they take.

#include "editors/ui/buttonedit.h"
#include "editors/ui/linkedits.h"
#include "support/ui/editortest.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace gb;
using namespace gb::editors;
using test::EditorKind;
using test::makeEditor;

class TestLinkEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linkEditorsTakeText_data();
    void linkEditorsTakeText();
};

// Each row is a link editor kind, built the same way as in the other tests, paired with the
// tooltip that editor shows.
void TestLinkEdits::linkEditorsTakeText_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("hint");
    QTest::newRow("phone") << int(EditorKind::Phone)
                           << QStringLiteral("Phone Field - Enter Phone Number Here");
    QTest::newRow("e-mail") << int(EditorKind::Email) << QStringLiteral("E-Mail Address Field");
    QTest::newRow("web") << int(EditorKind::Web)
                         << QStringLiteral(
                                "Internet Address Field - see Help on how to use it with your Web Browser");
}

void TestLinkEdits::linkEditorsTakeText() {
    QFETCH(int, which);
    QFETCH(QString, hint);
    std::unique_ptr<QWidget> w(makeEditor(EditorKind(which)));
    // Every kind here must be a ButtonEdit, so its line edit and button can be reached.
    auto *e = qobject_cast<ButtonEdit *>(w.get());
    QVERIFY(e);
    QCOMPARE(e->toolTip(), hint);
    e->setText(QStringLiteral("555-0100"));
    QCOMPARE(e->text(), QStringLiteral("555-0100"));
    // The typed digit lands after the text, so setText leaves the cursor at the end.
    QTest::keyClicks(e->edit(), QStringLiteral("9"));
    QCOMPARE(e->text(), QStringLiteral("555-01009"));
    // No action behind the button yet.
    QVERIFY(!e->button()->isEnabled());
    // Turning the editor off and on again does not turn the button on; it stays off with no action
    // behind it.
    e->setEnabled(false);
    e->setEnabled(true);
    QVERIFY(!e->button()->isEnabled());
    // The button carries an accessible name even while it is disabled.
    QVERIFY(!e->button()->accessibleName().isEmpty());
}

QTEST_MAIN(TestLinkEdits)
#include "tst_linkedits.moc"
