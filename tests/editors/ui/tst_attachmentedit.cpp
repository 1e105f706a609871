// The attachment editor: it shows the file's name alone and takes no typing.

#include "editors/ui/attachmentedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace gb;
using namespace gb::editors;

class TestAttachmentEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attachmentShowsName();
};

void TestAttachmentEdit::attachmentShowsName() {
    AttachmentEdit e;
    QCOMPARE(e.toolTip(), QStringLiteral("Attachment Field - see help for more information"));
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setText(QStringLiteral("/home/user/docs/manual.pdf"));
    QCOMPARE(e.text(), QStringLiteral("/home/user/docs/manual.pdf"));
    QCOMPARE(e.edit()->text(), QStringLiteral("manual.pdf"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("/home/user/docs/manual.pdf"));
    // Another folder, the same name: still a change.
    e.setText(QStringLiteral("/tmp/manual.pdf"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(e.text(), QStringLiteral("/tmp/manual.pdf"));
    QCOMPARE(AttachmentEdit::shownName(QStringLiteral("C:\\Data\\clip.wav")), QStringLiteral("clip.wav"));
    QCOMPARE(AttachmentEdit::shownName(QStringLiteral("clip.wav")), QStringLiteral("clip.wav"));
    // Nothing can be typed into it, even when the record may change.
    e.setReadOnly(false);
    QTest::keyClicks(e.edit(), QStringLiteral("x"));
    QTest::keyClick(e.edit(), Qt::Key_Backspace);
    QCOMPARE(e.text(), QStringLiteral("/tmp/manual.pdf"));
    e.setText(QString());
    QCOMPARE(e.edit()->text(), QString());
    QVERIFY(!e.button()->isEnabled());
}

QTEST_MAIN(TestAttachmentEdit)
#include "tst_attachmentedit.moc"
