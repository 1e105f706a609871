// The field list of the report and label dialogs: a table of user steps and the list they
// leave, the widths, the buttons, the unit conversion and the stored forms.

#include "printing/fieldlistcomposer.h"
#include "printing/reportrec.h"

#include <QLocale>
#include <QTest>

using namespace gb::printing;
using Kind = FieldListComposer::Kind;
using Line = FieldListComposer::Line;

namespace {

// Two fields carry the same caption on purpose.
FieldListComposer fresh() {
    // The seven fields get the indices 0 to 6 used by the steps below (Name 0, Notes 1, Photo 2,
    // Price 3, Bought 4, Serial 5 and 6), so a line that shows "Serial" can only be told apart by
    // its field index.
    return FieldListComposer({{QStringLiteral("Name"), Kind::Text},
                              {QStringLiteral("Notes"), Kind::Memo},
                              {QStringLiteral("Photo"), Kind::Picture},
                              {QStringLiteral("Price"), Kind::Number},
                              {QStringLiteral("Bought"), Kind::Date},
                              {QStringLiteral("Serial"), Kind::Text},
                              {QStringLiteral("Serial"), Kind::Text}});
}

// Steps, separated by spaces: fN selects field N in "All Fields:", lN line N of "Included
// Fields:"; i include, n include in the same line, a include all, x exclude, X exclude all,
// u move up, d move down.
void run(FieldListComposer &c, const QString &steps) {
    // SkipEmptyParts drops the empty pieces that doubled or trailing spaces would leave, so an
    // empty step string runs nothing, and every token has at least one character for front().
    for (const QString &s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar op = s.front();
        // The number after the letter: "f5" gives 5; for the letters that take none, mid(1) is
        // empty and toInt gives 0, which is then not used.
        const int n = s.mid(1).toInt();
        // Letters are compared case-sensitively, which is what separates "x" (exclude) from "X"
        // (exclude all).
        if (op == QLatin1Char('f'))
            c.setFieldSelection(n);
        else if (op == QLatin1Char('l'))
            c.setLineSelection(n);
        else if (op == QLatin1Char('i'))
            c.include();
        else if (op == QLatin1Char('n'))
            c.includeInLine();
        else if (op == QLatin1Char('a'))
            c.includeAll();
        else if (op == QLatin1Char('x'))
            c.exclude();
        else if (op == QLatin1Char('X'))
            c.excludeAll();
        else if (op == QLatin1Char('u'))
            c.moveUp();
        else if (op == QLatin1Char('d'))
            c.moveDown();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + s));
    }
}

QStringList texts(const char *joined) {
    // An empty text gives an empty list, because splitting an empty QString would give one empty
    // string instead.
    if (!*joined)
        return {};
    // Expected lines are joined with "|", and in-line lines are written with the "+ " prefix that
    // lineTexts shows.
    return QString::fromUtf8(joined).split(QLatin1Char('|'));
}

} // namespace

// Each test builds a composer from fresh(), drives it with the step language of run(), and checks
// lineTexts, the two selections, the buttons, the widths or the stored forms.
class TestFieldListComposer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The default locale is set to C before any test, so the point-decimal width texts below are
    // the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each row gives the steps, the lines they leave, the selected line (-1 when none) and the
    // selected field.
    void steps_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("fieldSelected");

        auto row = [](const char *name, const char *steps, const char *lines, int sel, int fieldSel) {
            QTest::newRow(name) << QString::fromUtf8(steps) << texts(lines) << sel << fieldSel;
        };
        row("nothing", "", "", -1, 0);
        row("include moves the field selection down", "i", "Name", 0, 1);
        row("include twice", "i i", "Name|Notes", 1, 2);
        // Field 6 is the last, so include leaves the field selection on it, and the second i
        // includes the same field again as a second line.
        row("the last field stays selected", "f6 i i", "Serial|Serial", 1, 6);
        row("include goes after the selected line", "i f5 i l0 f3 i", "Name|Price|Serial", 1, 4);
        row("include goes after the in-line lines", "i f5 n f6 n l0 f3 i", "Name|+ Serial|+ Serial|Price", 3,
            4);
        row("include after an in-line line goes after its group", "i f5 n f6 n l1 f3 i",
            "Name|+ Serial|+ Serial|Price", 3, 4);
        row("in line right after the selected line", "i f5 n l0 f6 n", "Name|+ Serial|+ Serial", 1, 6);
        // The refused in-line step changes nothing, not even the field selection, which stays on
        // the memo field 1.
        row("a memo field cannot go in line", "i f1 n", "Name", 0, 1);
        row("a picture field cannot go in line", "i f2 n", "Name", 0, 2);
        row("nothing goes in line with a memo line", "f1 i f0 n", "Notes", 0, 0);
        row("nothing goes in line with a picture line", "f2 i f0 n", "Photo", 0, 0);
        row("in line with nothing included", "n", "", -1, 0);
        row("include all", "i i a", "Name|Notes|Photo|Price|Bought|Serial|Serial", 0, 2);
        row("exclude the middle line", "a l3 x", "Name|Notes|Photo|Bought|Serial|Serial", 3, 0);
        row("exclude the last line", "a l6 x", "Name|Notes|Photo|Price|Bought|Serial", 5, 0);
        // Excluding a normal line takes its two in-line followers with it, leaving only Price.
        row("exclude a line with two in-line followers", "i f5 n f6 n f3 i l0 x", "Price", 0, 4);
        // Excluding an in-line line removes only that line; the selection stays at 1, on the
        // remaining "+ Serial".
        row("exclude an in-line line alone", "i f5 n f6 n l1 x", "Name|+ Serial", 1, 6);
        row("exclude the only line", "i x", "", -1, 1);
        row("exclude all", "a X", "", -1, 0);
        // Before the move the list is Name|+ Serial|Price|+ Bought; Price and its follower move up
        // as one group, ahead of Name's group.
        row("move a group up past a group", "i f5 n f3 i f4 n l2 u", "Price|+ Bought|Name|+ Serial", 0, 5);
        row("move a group down past a group", "i f5 n f3 i f4 n l0 d", "Price|+ Bought|Name|+ Serial", 2, 5);
        row("the first line does not move up", "a u", "Name|Notes|Photo|Price|Bought|Serial|Serial", 0, 0);
        row("the last group does not move down", "i f5 n f3 i d", "Name|+ Serial|Price", 2, 4);
        row("a plain line moves past a group", "i f5 n f6 n f3 i u", "Price|Name|+ Serial|+ Serial", 0, 4);
        row("an in-line line swaps with its neighbour", "i f5 n f4 n u", "Name|+ Bought|+ Serial", 1, 5);
        row("an in-line line swaps down", "i f5 n f4 n l1 d", "Name|+ Bought|+ Serial", 2, 5);
        // A move up from the first in-line line is refused, so it stays in its group below Name.
        row("an in-line line does not pass its normal line", "i f5 n u", "Name|+ Serial", 1, 6);
        row("an in-line line does not leave its group downward", "i f5 n f3 i l1 d", "Name|+ Serial|Price", 1,
            4);
    }

    void steps() {
        QFETCH(QString, steps);
        QFETCH(QStringList, lines);
        QFETCH(int, selected);
        QFETCH(int, fieldSelected);
        FieldListComposer c = fresh();
        run(c, steps);
        QCOMPARE(c.lineTexts(), lines);
        QCOMPARE(c.lineSelection(), selected);
        QCOMPARE(c.fieldSelection(), fieldSelected);
    }

    // Include and include all are expected to be enabled together; rows differ only in whether the
    // selected line and the selected field allow the in-line and exclude buttons.
    void buttons_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("include");
        QTest::addColumn<bool>("inLine");
        QTest::addColumn<bool>("exclude");
        // With no lines, include is on, but there is no line to exclude or to join in line.
        QTest::newRow("empty list") << QString() << true << false << false;
        QTest::newRow("a text line, a text field") << QStringLiteral("i f5") << true << true << true;
        QTest::newRow("a text line, a memo field") << QStringLiteral("i f1") << true << false << true;
        QTest::newRow("a text line, a picture field") << QStringLiteral("i f2") << true << false << true;
        QTest::newRow("a memo line, a text field") << QStringLiteral("f1 i f0") << true << false << true;
        QTest::newRow("an in-line line, a text field") << QStringLiteral("i f5 n f0") << true << true << true;
    }

    void buttons() {
        QFETCH(QString, steps);
        QFETCH(bool, include);
        QFETCH(bool, inLine);
        QFETCH(bool, exclude);
        FieldListComposer c = fresh();
        run(c, steps);
        const FieldListComposer::Buttons b = c.buttons();
        QCOMPARE(b.include, include);
        QCOMPARE(b.includeAll, include);
        QCOMPARE(b.includeInLine, inLine);
        QCOMPARE(b.exclude, exclude);
        // A composer made with no fields has include off, unlike a fresh() composer with an empty
        // list.
        QCOMPARE(FieldListComposer().buttons().include, false);
    }

    void defaultWidths_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inches");
        QTest::addColumn<int>("centimetres");
        // Widths are in hundredths; each centimetre value is the inch value times 2.54, e.g. 400
        // hundredths of an inch is 1016 hundredths of a centimetre.
        QTest::newRow("picture") << int(Kind::Picture) << 400 << 1016;
        QTest::newRow("memo") << int(Kind::Memo) << 300 << 762;
        QTest::newRow("number") << int(Kind::Number) << 150 << 381;
        QTest::newRow("date") << int(Kind::Date) << 100 << 254;
        QTest::newRow("text") << int(Kind::Text) << 200 << 508;
    }

    void defaultWidths() {
        QFETCH(int, kind);
        QFETCH(int, inches);
        QFETCH(int, centimetres);
        QCOMPARE(FieldListComposer::defaultWidth(Kind(kind), false), inches);
        QCOMPARE(FieldListComposer::defaultWidth(Kind(kind), true), centimetres);
    }

    void newLinesGetTheirKindsWidthAndInLineLinesNone() {
        FieldListComposer c = fresh();
        // Five includes take fields 0 to 4 in turn, because each include moves the field selection
        // down; f5 n then adds an in-line Serial.
        run(c, QStringLiteral("i i i i i f5 n"));
        QList<int> widths;
        for (const Line &l : c.lines())
            widths << l.width;
        // Each new line gets its kind's default width in inches (Name 200, Notes 300, Photo 400,
        // Price 150, Bought 100), and the in-line line gets 0.
        QCOMPARE(widths, (QList<int>{200, 300, 400, 150, 100, 0}));
    }

    void theKindsOfColumnTypes() {
        // Single-character column type codes map onto kinds; several codes share a kind (B and G
        // are pictures, F and Y numbers), and C gives Text.
        QCOMPARE(FieldListComposer::kindOfType('M'), Kind::Memo);
        QCOMPARE(FieldListComposer::kindOfType('B'), Kind::Picture);
        QCOMPARE(FieldListComposer::kindOfType('G'), Kind::Picture);
        QCOMPARE(FieldListComposer::kindOfType('F'), Kind::Number);
        QCOMPARE(FieldListComposer::kindOfType('Y'), Kind::Number);
        QCOMPARE(FieldListComposer::kindOfType('D'), Kind::Date);
        QCOMPARE(FieldListComposer::kindOfType('C'), Kind::Text);
    }

    // Each row gives the text typed, the text the box keeps and the width stored in hundredths:
    // "1.2345" is cut to "1.23" and stored as 123, "2." is kept as typed and stored as 200, and
    // "." holds no number, so 0.
    void theWidthBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("width");
        QTest::newRow("four decimals") << QStringLiteral("1.2345") << QStringLiteral("1.23") << 123;
        QTest::newRow("two decimals") << QStringLiteral("0.75") << QStringLiteral("0.75") << 75;
        QTest::newRow("whole") << QStringLiteral("3") << QStringLiteral("3") << 300;
        QTest::newRow("a trailing point") << QStringLiteral("2.") << QStringLiteral("2.") << 200;
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("no number") << QStringLiteral(".") << QStringLiteral(".") << 0;
    }

    void theWidthBox() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, width);
        FieldListComposer c = fresh();
        run(c, QStringLiteral("i"));
        QCOMPARE(c.setWidthText(typed), kept);
        QCOMPARE(c.lines().at(0).width, width);
    }

    void theWidthBoxShowsHundredthsAndOnlyForNormalColumnLines() {
        FieldListComposer c = fresh();
        run(c, QStringLiteral("f3 i f5 n"));
        QVERIFY(!c.widthShown(true));
        c.setLineSelection(0);
        QVERIFY(c.widthShown(true));
        QVERIFY(!c.widthShown(false));
        // Price's 150 hundredths are shown as "1.5", without the trailing zero.
        QCOMPARE(c.widthText(), QStringLiteral("1.5"));
    }

    void unitsConvertEveryWidthAndBack() {
        FieldListComposer c = fresh();
        run(c, QStringLiteral("i f3 i f5 n"));
        c.convertWidths(true);
        QCOMPARE(c.lines().at(0).width, 508);
        QCOMPARE(c.lines().at(1).width, 381);
        QCOMPARE(c.lines().at(2).width, 0);
        QVERIFY(c.centimetres());
        // Once centimetres are on, a new line gets the centimetre default: Bought goes after
        // Price's group at index 3 with 254.
        run(c, QStringLiteral("l1 f4 i"));
        QCOMPARE(c.lines().at(3).width, 254);
        // Converting back gives the inch widths again: 508 to 200, 381 to 150 and 254 to 100.
        c.convertWidths(false);
        QCOMPARE(c.lines().at(0).width, 200);
        QCOMPARE(c.lines().at(1).width, 150);
        QCOMPARE(c.lines().at(3).width, 100);
    }

    // The report definition keeps each line's own field: the second of two fields with one
    // caption stays the second.
    void columnsKeepTheirFieldsAlsoUnderOneCaption() {
        FieldListComposer c = fresh();
        run(c, QStringLiteral("f6 i f5 n f0 i"));
        ReportRec rec;
        c.writeColumns(rec);
        QCOMPARE(rec.columnCount(), 3);
        QCOMPARE(rec.columnField(0), 6);
        QCOMPARE(rec.columnField(1), 5);
        QVERIFY(rec.isInLine(1));
        QCOMPARE(rec.columnField(2), 0);
        QCOMPARE(rec.columnWidth(0), 200);

        FieldListComposer back = fresh();
        back.setColumns(rec);
        QCOMPARE(back.lines(), c.lines());
        QCOMPARE(back.lineTexts(),
                 QStringList({QStringLiteral("Serial"), QStringLiteral("+ Serial"), QStringLiteral("Name")}));
        QCOMPARE(back.lineSelection(), 0);
    }

    void labelFieldsNumberTheLines() {
        FieldListComposer c = fresh();
        run(c, QStringLiteral("f0 i f6 n f3 i"));
        QCOMPARE(c.labelFields(), (QList<int>{100, 106, 203}));
        FieldListComposer back = fresh();
        // Entries that share a hundred become one line with in-line followers, and the second
        // Serial keeps field 6.
        back.setLabelFields({100, 106, 203});
        QCOMPARE(back.lineTexts(),
                 QStringList({QStringLiteral("Name"), QStringLiteral("+ Serial"), QStringLiteral("Price")}));
        QCOMPARE(back.lines().at(1).field, 6);
    }

    void labelFieldsOutsideTheRecordAreLeftOut() {
        FieldListComposer c = fresh();
        c.setLabelFields({100, 150, 201});
        QCOMPARE(c.lineTexts(), QStringList({QStringLiteral("Name"), QStringLiteral("Notes")}));
    }
};

QTEST_GUILESS_MAIN(TestFieldListComposer)
#include "tst_fieldlistcomposer.moc"
