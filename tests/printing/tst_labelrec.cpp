// Label definitions: label.dat byte for byte, the two values a plain writer cannot carry, the
// guarded later items, and the stock files shipped with the program.

#include "printing/fieldlistcomposer.h"
#include "printing/labellist.h"
#include "printing/labeloutput.h"
#include "printing/labelrec.h"
#include "printing/labelstock.h"
#include "printing/reportrec.h"
#include "settings/valuestream.h"

#include "support/dbtestutil.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::printing;
using gb::test::hex;

namespace {

// A fresh definition as label.dat holds it.
QByteArray defaultBytes() {
    // Each text item is a length byte followed by its characters, and each four-byte number is
    // written low byte first, as the "0a000000" for size 10 shows. A list is a 01 byte, its items,
    // and a closing 00.
    return hex("00"                            // Name
               "01 00"                         // no fields
               "00000000 00000000"             // StockKind ShapeKind
               "09 41562031325f323934"         // "AV 12_294"
               "00 00 00 00 00 00 00 00"       // geometry, Across, Down
               "01 31"                         // FromLabel "1"
               "03 302e35 03 302e35"           // BodyLeft BodyTop "0.5"
               "05 417269616c 01 0a000000"     // "Arial", bold, 10
               "01 00"                         // no header lines
               "03 302e32 03 302e32"           // HeaderLeft HeaderTop "0.2"
               "05 417269616c 00 08000000"     // "Arial", regular, 8
               "00 03 322e30 03 302e32"        // LogoFile, "2.0", "0.2"
               "00000000 00 00000000 00000000" // Orientation Units colours
               "00 00"                         // PageWidth PageHeight
               "00000000 01000000");           // PaperSize RecordsPerLabel
}

// Every item is set away from its default, so a round trip that dropped or swapped any item would
// fail the comparison.
LabelRec filled() {
    LabelRec r;
    r.name = QStringLiteral("Shelf tags");
    r.labelFields = {100, 105, 203};
    r.stockKind = LabelRec::AveryEurope;
    r.labelShape = LabelRec::Round;
    r.stockName = QStringLiteral("L7160");
    r.labelWidth = QStringLiteral("6.35");
    r.labelHeight = QStringLiteral("3.81");
    r.pitchAcross = QStringLiteral("6.604");
    r.pitchDown = QStringLiteral("3.81");
    r.sheetLeft = QStringLiteral("0.72");
    r.sheetTop = QStringLiteral("1.51");
    r.across = QStringLiteral("3");
    r.down = QStringLiteral("7");
    r.fromLabel = QStringLiteral("4");
    r.bodyFontName = QStringLiteral("Courier");
    r.bodyFontStyle = 3;
    r.bodyFontSize = 12;
    // The é is outside ASCII, so this value also checks the single-byte text encoding on the way
    // out and back in.
    r.headerLines = QStringList{QStringLiteral("Caf\u00e9 Ltd"), QStringLiteral("Inventory")};
    r.headerFontStyle = 2;
    r.logoFile = QStringLiteral("/tmp/logo.bmp");
    r.orientation = LabelRec::Landscape;
    r.units = LabelRec::Centimeters;
    r.headerFontColor = 0x0000FF;
    r.bodyFontColor = 0x123456;
    r.pageWidth = QStringLiteral("21");
    r.pageHeight = QStringLiteral("29.7");
    r.paperSize = LabelRec::A4;
    r.recordsPerLabel = 3;
    return r;
}

// Reads one definition from the start of the bytes. Any bytes left over only produce a warning, so
// a writer that adds extra bytes shows up in the log rather than as a failure here.
LabelRec readBack(const QByteArray &bytes) {
    gb::settings::ValueReader in(bytes);
    LabelRec r;
    r.readFrom(in);
    if (!in.atEnd())
        qWarning("bytes left after the definition: %lld", static_cast<long long>(in.remaining()));
    return r;
}

QString stockPath(const char *file) {
    // GB_SOURCE_DIR comes from the build. The stock .ini files live in the data folder next to the
    // sources, so the tests read the files that ship.
    return QStringLiteral(GB_SOURCE_DIR "/../data/") + QString::fromLatin1(file);
}

} // namespace

class TestLabelRec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fixed C locale keeps the decimal point and digit grouping the same on every machine. The
    // measures in these tests are written as text like "0.5".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void theDefaultsAreWrittenByteForByte() {
        // The defaults are checked both ways: writing a fresh LabelRec must give exactly the
        // stored bytes, and reading those bytes must give a LabelRec equal to a fresh one.
        QCOMPARE(LabelRec().serialise().toHex(' '), defaultBytes().toHex(' '));
        QCOMPARE(readBack(defaultBytes()), LabelRec());
    }

    void theFieldsAreStoredPlusTwenty() {
        LabelRec r;
        r.labelFields = {100, 105, 203};
        const QByteArray bytes = r.serialise();
        // Each field goes out as its value plus twenty in four bytes. The bytes sit between the
        // empty name and the 00 that closes the list, so 100 is stored as 120.
        QVERIFY(bytes.startsWith(hex("00 01 78000000 7d000000 df000000 00")));
    }

    void everyItemReadsBack() {
        const LabelRec r = filled();
        const QByteArray bytes = r.serialise();
        // Reading the bytes back must give an equal record, and writing that record again must
        // give the same bytes.
        QCOMPARE(readBack(bytes), r);
        QCOMPARE(readBack(bytes).serialise(), bytes);
    }

    // Header lines as a list of Windows-1252 short strings.
    void headerLinesAreShortStrings() {
        LabelRec r;
        r.headerLines = {QStringLiteral("Caf\u00e9")};
        // The four characters take four bytes, so é is stored as one byte and not as a multi-byte
        // sequence.
        QVERIFY(r.serialise().contains(hex("01 04 436166e9 00")));
    }

    // An empty line goes out as one space, which the old reading takes as a line and which
    // reads back here as the empty line; the lines after it stay in place.
    void anEmptyHeaderLineReadsBack() {
        LabelRec r = filled();
        r.headerLines = {QStringLiteral("Acme"), QString(), QStringLiteral("Stores")};
        const QByteArray bytes = r.serialise();
        // The empty middle line is written as the one-byte string " ". A zero-length string would
        // start with 00 and end the list early.
        QVERIFY(bytes.contains(hex("01 04 41636d65 01 20 06 53746f726573 00")));
        QCOMPARE(readBack(bytes), r);
        QCOMPARE(readBack(bytes).serialise(), bytes);
    }

    // Field 5 on line 10 would be stored as 1024, whose low byte ends the list: its line takes
    // the next number that stores without a zero low byte, the lines after it follow on.
    void aFieldWithAZeroLowByteReadsBack() {
        LabelRec r = filled();
        r.labelFields.clear();
        // Lines one to nine each hold one field, numbered line times one hundred. The tenth line
        // holds 1004 and 1005, and 1100 comes after it.
        for (int line = 1; line <= 9; ++line)
            r.labelFields << 100 * line;
        r.labelFields << 1004 << 1005 << 1100;
        const QList<int32_t> storable = r.storableFields();
        // 1004 + 20 = 1024 = 4 × 256, so its low byte is 0. The tenth line moves to 1104, which
        // gives 1124 with low byte 100. The line after it moves by one as well, so 1100 becomes
        // 1200.
        QCOMPARE(storable.mid(9), (QList<int32_t>{1104, 1105, 1200}));
        // Every stored value, value plus twenty, must have a nonzero low byte. A zero low byte
        // would read as the byte that ends the list.
        for (const int32_t v : storable)
            QVERIFY((v + 20) % 256 != 0);
        const QByteArray bytes = r.serialise();
        const LabelRec back = readBack(bytes);
        QCOMPARE(back.labelFields, storable);
        QCOMPARE(back.recordsPerLabel, 3);
        QCOMPARE(back.serialise(), bytes);

        // The same included lines: field 4 and field 5 in line on the tenth line.
        const QList<FieldListComposer::Field> fields(23, FieldListComposer::Field{QStringLiteral("F")});
        FieldListComposer before(fields), after(fields);
        before.setLabelFields(r.labelFields);
        after.setLabelFields(back.labelFields);
        // The moved line numbers must give the same lines, in the same order, as the original
        // numbers.
        QCOMPARE(after.lines(), before.lines());
        // The entry at index 10 is marked inLine, so the second field of the tenth line is still
        // joined to the first after the move.
        QVERIFY(after.lines().at(10).inLine);
    }

    void aFileWithoutTheLaterItemsKeepsTheirDefaults() {
        LabelRec r = filled();
        QByteArray bytes = r.serialise();
        // Cut the definition after LogoTop: 4+1+4+4 + 1+2 + 1+4 + 4+4 bytes of later items.
        bytes.chop(4 + 1 + 4 + 4 + 1 + 2 + 1 + 4 + 4 + 4);
        // The cut definition is wrapped in the list's opening 01 and closing 00, as saveList
        // writes a whole file.
        QByteArray file = hex("01") + bytes + hex("00");
        LabelList list;
        list.parse(file);
        QCOMPARE(list.count(), 1);
        const LabelRec &back = list.at(0);
        QCOMPARE(back.name, r.name);
        QCOMPARE(back.logoFile, r.logoFile);
        QCOMPARE(back.orientation, 0);
        QCOMPARE(back.units, uint8_t(0));
        QCOMPARE(back.bodyFontColor, 0);
        QCOMPARE(back.pageHeight, QString());
        // Records per label defaults to 1, not 0, as the fresh bytes show.
        QCOMPARE(back.recordsPerLabel, 1);
    }

    void aBreakBeforeTheLaterItemsKeepsTheDefinitionsBefore() {
        LabelRec a = filled();
        LabelRec b = filled();
        b.name = QStringLiteral("Second");
        const QByteArray whole = a.serialise();
        // The second definition stops after 30 bytes, partway through its items.
        QByteArray file = hex("01") + whole + b.serialise().left(30);
        LabelList list;
        // Parsing reports failure, but the whole first definition stays in the list.
        QVERIFY(!list.parse(file));
        QCOMPARE(list.names(), QStringList{QStringLiteral("Shelf tags")});
    }

    void theListRoundTrips() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("label.dat"));
        LabelList list;
        LabelRec a = filled();
        LabelRec b;
        b.name = QStringLiteral("Plain");
        list.append(a);
        list.append(b);
        QVERIFY(list.saveList(path));
        // The file is the 01 byte, each definition in order, and a closing 00.
        QCOMPARE(gb::test::readAll(path), hex("01") + a.serialise() + b.serialise() + hex("00"));
        LabelList back;
        QVERIFY(back.loadList(path));
        QCOMPARE(back.names(), (QStringList{QStringLiteral("Shelf tags"), QStringLiteral("Plain")}));
        QCOMPARE(back.at(0), a);
        QCOMPARE(back.indexOfName(QStringLiteral("Plain")), 1);
        // Names are matched with case, so "plain" is not found.
        QCOMPARE(back.indexOfName(QStringLiteral("plain")), -1);
        back.deleteAt(0);
        // The only index left is 0, so deleteAt(7) removes nothing.
        back.deleteAt(7);
        QCOMPARE(back.names(), QStringList{QStringLiteral("Plain")});
        // A missing file loads as an empty list and still reports success.
        QVERIFY(back.loadList(dir.filePath(QStringLiteral("none.dat"))));
        QCOMPARE(back.count(), 0);
    }

    void theStockFilesLoad_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("pageHeight");
        QTest::newRow("North America") << stockPath("av_na.ini") << 8.5 << 11.0;
        QTest::newRow("Europe") << stockPath("av_eu.ini") << 21.0 << 29.7;
    }

    // Every stock named in the index has a section whose sheet fits its paper.
    void theStockFilesLoad() {
        QFETCH(QString, file);
        QFETCH(double, pageWidth);
        QFETCH(double, pageHeight);
        LabelStock stock;
        QVERIFY(stock.load(file));
        // Each shipped file must name at least twelve stocks in its index.
        QVERIFY(stock.names().size() >= 12);
        for (const QString &name : stock.names()) {
            const auto s = stock.section(name);
            QVERIFY2(s.has_value(), qPrintable(name));
            auto m = [&](const char *key) {
                return ReportRec::readMeasure(s->value(QString::fromLatin1(key)));
            };
            const int across = s->value(QStringLiteral("Across")).toInt();
            const int down = s->value(QStringLiteral("Down")).toInt();
            QVERIFY2(across > 0 && down > 0 && m("Width") > 0 && m("Height") > 0, qPrintable(name));
            // The left edge of the last label column plus its width must fit within the page
            // width. The 1e-9 allows for rounding in the decimal measures.
            QVERIFY2(m("SpacingLeft") + (across - 1) * m("SpacingWidth") + m("Width") <= pageWidth + 1e-9,
                     qPrintable(name));
            QVERIFY2(m("SpacingTop") + (down - 1) * m("SpacingHeight") + m("Height") <= pageHeight + 1e-9,
                     qPrintable(name));
        }
    }

    void theDefaultStockIsThreeByTen() {
        LabelStock stock;
        QVERIFY(stock.load(stockPath("av_na.ini")));
        QCOMPARE(stock.names().front(), QStringLiteral("AV 12_294"));
        const auto s = stock.section(QStringLiteral("AV 12_294"));
        QVERIFY(s);
        QCOMPARE(s->value(QStringLiteral("Across")), QStringLiteral("3"));
        QCOMPARE(s->value(QStringLiteral("Down")), QStringLiteral("10"));
    }

    void theDefaultStockFillsTheGeometry() {
        LabelRec d;
        // A fresh definition uses the North American stock "AV 12_294". An empty return means the
        // stock was found and its geometry was copied in.
        QCOMPARE(applyStock(d, QStringLiteral(GB_SOURCE_DIR "/../data")), QString());
        QCOMPARE(d.labelWidth, QStringLiteral("2.625"));
        QCOMPARE(d.pitchAcross, QStringLiteral("2.75"));
        QCOMPARE(d.sheetTop, QStringLiteral("0.5"));
        QCOMPARE(d.across, QStringLiteral("3"));
        QCOMPARE(d.down, QStringLiteral("10"));
        QCOMPARE(d.labelShape, int(LabelRec::RoundRect));
    }

    void aEuropeanStockShownInInchesIsDividedBy254() {
        LabelRec d;
        d.stockKind = LabelRec::AveryEurope;
        d.stockName = QStringLiteral("L7670");
        QCOMPARE(applyStock(d, QStringLiteral(GB_SOURCE_DIR "/../data")), QString());
        QCOMPARE(d.labelWidth, QStringLiteral("2.5"));
        // In inches, each centimetre measure is divided by 2.54. The 6.35 cm width gives 2.5, and
        // the left margin gives 0.8 / 2.54.
        QCOMPARE(d.sheetLeft, QStringLiteral("0.31496062992126"));
        QCOMPARE(d.labelShape, int(LabelRec::Round));
        // After switching to centimetres, applying the stock again gives the file's own value,
        // unconverted.
        d.units = LabelRec::Centimeters;
        QCOMPARE(applyStock(d, QStringLiteral(GB_SOURCE_DIR "/../data")), QString());
        QCOMPARE(d.labelWidth, QStringLiteral("6.35"));
    }

    void aStockThatCannotBeReadSaysSo() {
        LabelRec d;
        // The message names the file it tried to read, in the folder it was given.
        QCOMPARE(applyStock(d, QStringLiteral("/no/such/folder")),
                 QStringLiteral("Error! Could not read Label File: /no/such/folder/av_na.ini"));
        // A failed read leaves the geometry untouched.
        QCOMPARE(d.labelWidth, QString());
        // This stock name has no section in the readable file, so a different message comes back.
        d.stockName = QStringLiteral("AV 0000");
        QCOMPARE(applyStock(d, QStringLiteral(GB_SOURCE_DIR "/../data")),
                 QStringLiteral("Error! Could not read Label Parameters."));
        d.stockKind = LabelRec::CustomStock;
        // A custom stock reads no file, so even a missing folder gives no error.
        QCOMPARE(applyStock(d, QStringLiteral("/no/such/folder")), QString());
    }

    // The last line of a file is a stock name like the others; a name without a section has
    // none; an unreadable file says so.
    void theReaderTakesTheLastLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        // CRLF line endings and no newline after the last name: "Two" must still count as a stock.
        gb::test::writeAll(path, "[Index]\r\nOne\r\nTwo");
        LabelStock stock;
        QVERIFY(stock.load(path));
        QCOMPARE(stock.names(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        QVERIFY(!stock.section(QStringLiteral("One")));
        // Plain LF endings, and spaces around "=" are trimmed from both key and value.
        gb::test::writeAll(path, "[Index]\nA\n[A]\nShape=Round\nAcross = 2\n");
        QVERIFY(stock.load(path));
        QCOMPARE(stock.names(), QStringList{QStringLiteral("A")});
        QCOMPARE(stock.section(QStringLiteral("A"))->value(QStringLiteral("Across")), QStringLiteral("2"));
        // Loading a file that does not exist reports failure.
        QVERIFY(!stock.load(dir.filePath(QStringLiteral("missing.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestLabelRec)
#include "tst_labelrec.moc"
