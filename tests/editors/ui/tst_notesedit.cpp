// The notes editor: the lines it is given are the lines it gives back.

#include "editors/ui/notesedit.h"

#include <QTest>

using namespace gb;
using namespace gb::editors;

class TestNotesEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memoLines_data();
    void memoLines();
};

// The rows cover no lines at all, and blank lines inside and at the end. They also cover a
// no-break space, leading spaces, and a line far wider than the 120-pixel editor; each must come
// back unchanged.
void TestNotesEdit::memoLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList{QStringLiteral("one line")};
    QTest::newRow("blank lines kept")
        << QStringList{QStringLiteral("first"), QString(), QStringLiteral("third"), QString()};
    QTest::newRow("no-break space") << QStringList{QStringLiteral("a\u00A0b"), QStringLiteral("  indented")};
    QTest::newRow("long line") << QStringList{QString(500, QLatin1Char('x'))};
}

void TestNotesEdit::memoLines() {
    QFETCH(QStringList, lines);
    NotesEdit e;
    e.resize(120, 80);
    e.setLines(lines);
    // lines() gives back exactly the list that was set, trailing empty lines included, however
    // narrow the editor is.
    QCOMPARE(e.lines(), lines);
    // The vertical scroll bar is always shown, and Tab moves focus instead of typing a tab.
    QCOMPARE(e.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(e.tabChangesFocus());
}

QTEST_MAIN(TestNotesEdit)
#include "tst_notesedit.moc"
