// Report definitions: rep.dat and report.dat byte for byte, the defaults, the column words and
// the reading of margins.

#include "printing/reportlist.h"
#include "printing/reportrec.h"
#include "settings/valuestream.h"

#include "support/dbtestutil.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::printing;
using gb::test::hex;
using gb::test::readAll;
using gb::test::writeAll;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// The default definition as rep.dat holds it.
QByteArray defaultBytes() {
    return hex("00"                                  // Name
               "00000000 00000000 00000000 00000000" // FieldNames Layout Grid Totals
               "02 3230"                             // Spare "20"
               "05 417269616c"                       // "Arial"
               "00"                                  // FontStyle
               "0a000000"                            // FontSize 10
               "01 31 01 31 01 31 01 31"             // margins "1"
               "03 382e35"                           // PageHeight "8.5"
               "02 3131"                             // PageWidth "11"
               "00000000 00000000"                   // PaperSize Orientation
               "00"                                  // Title
               "00000000 02000000"                   // TitleMode PageNumbers
               "00"                                  // Units
               "00000000"                            // FontColor
               "01 00");
}

} // namespace

class TestReportRec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The C locale makes the measure texts read and print alike on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void aFreshDefinitionHasTheDefaults() {
        const ReportRec r;
        QCOMPARE(r.name, QString());
        QCOMPARE(r.spare, QStringLiteral("20"));
        QCOMPARE(r.fontName, QStringLiteral("Arial"));
        QCOMPARE(r.fontSize, 10);
        QCOMPARE(r.marginLeft, QStringLiteral("1"));
        QCOMPARE(r.pageWidth, QStringLiteral("11"));
        QCOMPARE(r.pageNumbers, 2);
        QCOMPARE(r.columnCount(), 0);
    }

    // 54 bytes plus the characters of the ten strings.
    void theDefaultsAreWrittenByteForByte() {
        // Compared as spaced hex, so a mismatch shows which byte differs.
        const QByteArray bytes = ReportRec().serialise();
        QCOMPARE(bytes.toHex(' '), defaultBytes().toHex(' '));
        // The strings hold 2 + 5 + 4 × 1 + 3 + 2 = 16 characters (Spare, the font name, the four
        // margins, page height and page width); the other strings are empty and add none.
        QCOMPARE(bytes.size(), 54 + 2 + 5 + 4 + 3 + 2);
    }

    void aMissingFileLeavesTheDefaults() {
        QTemporaryDir dir;
        ReportRec r;
        r.addColumn(1, 100);
        // The file does not exist, yet the column added above is gone: the definition ends up
        // equal to a fresh one.
        r.readCurrent(dir.filePath(QStringLiteral("rep.dat")));
        QCOMPARE(r, ReportRec());
    }

    // Field 1 two units wide, then field 4 on its line: 20, 220, 123, 20.
    void columnsAreStoredWithTheirOffset() {
        ReportRec r;
        r.addColumn(0, 200);
        r.addColumn(3, 0);
        r.setInLine(1, true);
        // Each word holds the width above bit 16 and the field below it, with 100 added for an
        // in-line field: field 0 of width 200 is 200 << 16, and field 3 in-line is 3 + 100 = 103.
        QCOMPARE(r.columns, (QList<uint32_t>{200u << 16, 103}));
        const QByteArray bytes = r.serialise();
        QCOMPARE(bytes.right(10).toHex(' '), QByteArray("01 14 00 dc 00 7b 00 14 00 00"));
        // The 70 bytes of the default record grow by four for each of the two columns.
        QCOMPARE(bytes.size(), 70 + 8);
    }

    void everyFieldRoundTrips() {
        ReportRec r;
        // A non-ASCII letter in the name checks that the text encoding survives the round trip.
        r.name = QStringLiteral("Stock ü");
        r.fieldNames = 1;
        r.layout = 1;
        r.grid = 1;
        r.totals = 1;
        r.spare = QStringLiteral("x");
        r.fontName = QStringLiteral("Courier New");
        r.fontStyle = ReportRec::Bold | ReportRec::StrikeOut;
        r.fontSize = 12;
        // The comma form is kept as written, because the measure is stored as its text and not as
        // a number.
        r.marginLeft = QStringLiteral("2,5");
        r.pageHeight = QStringLiteral("29.7");
        r.paperSize = ReportRec::A4;
        r.orientation = 1;
        r.title = QStringLiteral("Hardware");
        r.titleMode = 1;
        r.pageNumbers = 0;
        r.units = 1;
        r.fontColor = 0x0000FF;
        // Three columns, the third one in-line, so the stored words carry field numbers, widths
        // and the in-line mark together.
        r.addColumn(22, 400);
        r.addColumn(8, 150);
        r.addColumn(5, 0);
        r.setInLine(2, true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rep.dat"));
        QVERIFY(r.writeCurrent(path));
        ReportRec back;
        back.readCurrent(path);
        QCOMPARE(back, r);
        // Serialising what was read gives back the exact bytes of the file.
        QCOMPARE(back.serialise(), readAll(path));
        QVERIFY(back.isInLine(2));
        QCOMPARE(back.columnField(2), 5);
        QCOMPARE(back.columnWidth(0), 400);
        // Indexes past the last column give 0 for both field and width.
        QCOMPARE(back.columnField(9), 0);
        QCOMPARE(back.columnWidth(9), 0);
    }

    // A file that breaks off keeps what was read; the rest keeps its values.
    void aCutFileKeepsWhatWasRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rep.dat"));
        QByteArray bytes = defaultBytes();
        bytes[1] = 1; // Don't Print Field Names
        // Only the first 10 bytes are written, which ends inside the first integers, long before
        // FontSize.
        writeAll(path, bytes.left(10));
        ReportRec r;
        r.fontSize = 14;
        r.readCurrent(path);
        QCOMPARE(r.fieldNames, 1);
        // FontSize was never reached, so the 14 set before reading stays.
        QCOMPARE(r.fontSize, 14);
    }

    void widthsAreCappedAndForeignFieldsDropped() {
        ReportRec r;
        // A width of 70000 is kept as 65515, the largest width the record holds.
        r.addColumn(2, 70000);
        QCOMPARE(r.columnWidth(0), 65515);
        QCOMPARE(r.serialise().right(5).toHex(' '), QByteArray("16 00 ff ff 00"));
        // Field 30 (stored 50) and an in-line field 99 (stored 219) name no field.
        QByteArray bytes = defaultBytes();
        // The last default byte is replaced by three stored columns and a closing byte.
        bytes.chop(1);
        bytes += hex("32 00 64 00  16 00 78 00  db 00 14 00 00");
        ReportRec back;
        gb::settings::ValueReader in(bytes);
        // Read straight from memory through a ValueReader, with no file involved.
        back.readFrom(in);
        // Both columns that name no field are dropped, leaving field 2 with width 100.
        QCOMPARE(back.columnCount(), 1);
        QCOMPARE(back.columnField(0), 2);
        QCOMPARE(back.columnWidth(0), 100);
    }

    // Each row pairs a measure text with the number it reads as and the text it normalises to.
    void measuresReadWithEitherSeparator_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("point") << "1.5" << 1.5 << "1.5";
        QTest::newRow("comma") << "2,54" << 2.54 << "2.54";
        // A leading separator reads as if a zero stood before it: ,75 is 0.75.
        QTest::newRow("leading separator") << ",75" << 0.75 << "0.75";
        QTest::newRow("letters dropped") << "1 in" << 1.0 << "1";
        // Only the last separator acts as the decimal point and the earlier ones are dropped, so
        // 1.2.5 reads as 12.5.
        QTest::newRow("last separator counts") << "1.2.5" << 12.5 << "12.5";
        // With no digits the value is 0 and the normalised text is empty.
        QTest::newRow("no number") << "abc" << 0.0 << "";
    }
    void measuresReadWithEitherSeparator() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, normalised);
        QCOMPARE(ReportRec::readMeasure(text), value);
        QCOMPARE(ReportRec::normalisedMeasure(text), normalised);
    }

    void theListIsWrittenByteForByte() {
        ReportList list;
        ReportRec a;
        a.name = QStringLiteral("A");
        ReportRec b;
        b.name = QStringLiteral("a");
        b.addColumn(0, 200);
        list.append(a);
        list.append(b);
        // The list's bytes are a leading 1, then each definition's bytes in order, then a zero
        // byte.
        const QByteArray expected = "\x01" + a.serialise() + b.serialise() + QByteArray(1, '\0');
        QCOMPARE(list.serialise(), expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.dat"));
        QVERIFY(list.saveList(path));
        ReportList back;
        QVERIFY(back.loadList(path));
        // Names that differ only in case are both kept.
        QCOMPARE(back.names(), strings({"A", "a"}));
        QCOMPARE(back.serialise(), readAll(path));
        // Lookup is case-sensitive: "a" is found at 1, not at A's 0, and an absent name gives -1.
        QCOMPARE(back.indexOfName(QStringLiteral("a")), 1);
        QCOMPARE(back.indexOfName(QStringLiteral("b")), -1);
        // An index past the end is ignored; deleting index 0 removes A.
        back.deleteAt(5);
        back.deleteAt(0);
        QCOMPARE(back.names(), strings({"a"}));
    }

    void aBrokenListKeepsTheWholeDefinitions() {
        ReportRec a;
        a.name = QStringLiteral("Kept");
        ReportRec b;
        b.name = QStringLiteral("Cut");
        // The second definition is cut off after 12 bytes.
        const QByteArray bytes = "\x01" + a.serialise() + b.serialise().left(12);
        ReportList list;
        // parse reports failure yet keeps every definition it read in full; the cut one is not
        // added.
        QVERIFY(!list.parse(bytes));
        QCOMPARE(list.names(), strings({"Kept"}));
    }
};

QTEST_GUILESS_MAIN(TestReportRec)
#include "tst_reportrec.moc"
