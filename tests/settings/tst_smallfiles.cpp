// The small per-user files: labels.dat, date.dat, color.lst, wnd.dat, header.dat, the tab order.

#include "settings/smallfiles.h"

#include "support/dbtestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::settings;

namespace {

using gb::test::hex;
using gb::test::readAll;
using gb::test::writeAll;

using Formats = QList<int>;
// Copies the fixed-size DateFormats into a QList so QCOMPARE can match it against a Formats
// literal and print both sides when they differ.
Formats toList(const DateFormats &f) {
    return Formats(f.begin(), f.end());
}

using Columns = QList<HeaderColumn>;

} // namespace

// Registers the column list type so headerRead_data can use it as a data column.
Q_DECLARE_METATYPE(Columns)

namespace QTest {
// QTest calls this to print a HeaderColumn when a comparison of columns fails; the text comes from
// qstrdup because QTest releases it with delete[].
template <> char *toString(const HeaderColumn &c) {
    return qstrdup(QStringLiteral("(%1, %2)").arg(c.caption).arg(c.width).toUtf8().constData());
}
} // namespace QTest

// Drives each small settings file through its save, load and parse functions. All tests share one
// temporary folder, so each test overwrites the file it names instead of starting from an empty
// folder.
class TestSmallFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Points into a "missing" subfolder that is never created, so every save aimed here must fail
    // because the file cannot be opened.
    QString noFolder(const char *name) const {
        return m_dir.filePath(QStringLiteral("missing/") + QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- labels.dat ---

    void labelsWritten() {
        // The empty caption and the é check two things. An empty entry still takes a line of its
        // own. Text is written one byte per character, so é becomes the single byte e9 rather than
        // a UTF-8 pair, and every line, the last included, ends in CR LF.
        const QStringList labels = {QStringLiteral("Name"), QStringLiteral(u"Café"), QString(),
                                    QStringLiteral("Price")};
        QVERIFY(saveLabels(path("labels.dat"), labels));
        QCOMPARE(readAll(path("labels.dat")), QByteArray("Name\r\nCaf\xe9\r\n\r\nPrice\r\n"));
        // Starts with a stale entry to show that a successful load replaces the list instead of
        // appending to it.
        QStringList read = {QStringLiteral("stale")};
        QVERIFY(loadLabels(path("labels.dat"), read));
        QCOMPARE(read, labels);
        QVERIFY(!saveLabels(noFolder("labels.dat"), labels)); // "Could not Save Options to a File!"
    }

    void labelsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("one line, no end") << QByteArray("Make") << QStringList{QStringLiteral("Make")};
        QTest::newRow("last line without end")
            << QByteArray("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("bare LF") << QByteArray("a\nb\n")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A trailing line end closes the last line without adding an empty entry, but the blank
        // line before it is kept as an empty caption, so "a\r\n\r\n" gives two entries.
        QTest::newRow("empty caption")
            << QByteArray("a\r\n\r\n") << QStringList{QStringLiteral("a"), QString()};
        QTest::newRow("empty line only") << QByteArray("\r\n") << QStringList{QString()};
        // Byte 80 is read through Windows-1252, where it is the euro sign.
        QTest::newRow("windows-1252")
            << QByteArray("\x80 price\r\n") << QStringList{QStringLiteral(u"€ price")};
    }
    void labelsRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, labels);
        writeAll(path("labels.dat"), bytes);
        QStringList read;
        QVERIFY(loadLabels(path("labels.dat"), read));
        QCOMPARE(read, labels);
    }

    // A load from a missing file fails and still clears the list, so no stale caption survives.
    void labelsMissing() {
        QStringList read = {QStringLiteral("stale")};
        QVERIFY(!loadLabels(path("none.dat"), read));
        QVERIFY(read.isEmpty());
    }

    // --- date.dat ---

    void datesWritten() {
        // The numbers written follow the enumerators: DayMonthYear is stored as 1, YearMonthDay as
        // 2 and YearOnly as 3, each on its own CR LF line.
        QVERIFY(saveDateFormats(path("date.dat"), {DayMonthYear, YearMonthDay, YearOnly}));
        QCOMPARE(readAll(path("date.dat")), QByteArray("1\r\n2\r\n3\r\n"));
        DateFormats read{};
        QVERIFY(loadDateFormats(path("date.dat"), read));
        QCOMPARE(toList(read), (Formats{1, 2, 3}));

        // 4 is outside the accepted range, so the whole save is refused and the file written above
        // keeps its bytes.
        QVERIFY(!saveDateFormats(path("date.dat"), {0, 4, 0}));
        QCOMPARE(readAll(path("date.dat")), QByteArray("1\r\n2\r\n3\r\n"));

        QCOMPARE(dateFormatPattern(MonthDayYear), QStringLiteral("mm/dd/yyyy"));
        QCOMPARE(dateFormatPattern(DayMonthYear), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(dateFormatPattern(YearMonthDay), QStringLiteral("yyyy/mm/dd"));
        QCOMPARE(dateFormatPattern(YearOnly), QStringLiteral("yyyy"));
        // An unknown format number falls back to the month-first pattern, the same one
        // MonthDayYear gives.
        QCOMPARE(dateFormatPattern(9), QStringLiteral("mm/dd/yyyy"));
    }

    // Each of the first three lines is trimmed and accepted only if it is plain decimal digits
    // with a value from 0 to 3. Anything else, a missing line included, yields 0, and lines after
    // the third are ignored. For example, "4", "-1", "3" gives 0, 0, 3.
    void datesRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Formats>("formats");
        QTest::newRow("all three") << QByteArray("2\r\n0\r\n1\r\n") << Formats{2, 0, 1};
        QTest::newRow("empty file") << QByteArray() << Formats{0, 0, 0};
        QTest::newRow("one line") << QByteArray("3\r\n") << Formats{3, 0, 0};
        QTest::newRow("no last line end") << QByteArray("1\r\n1\r\n2") << Formats{1, 1, 2};
        QTest::newRow("bare LF") << QByteArray("1\n2\n3\n") << Formats{1, 2, 3};
        QTest::newRow("text") << QByteArray("x\r\n3\r\n1\r\n") << Formats{0, 3, 1};
        QTest::newRow("empty line") << QByteArray("\r\n3\r\n1\r\n") << Formats{0, 3, 1};
        QTest::newRow("out of range") << QByteArray("4\r\n-1\r\n3\r\n") << Formats{0, 0, 3};
        QTest::newRow("blanks around") << QByteArray(" 2 \r\n\t1\r\n3  \r\n") << Formats{2, 1, 3};
        QTest::newRow("not plain digits") << QByteArray("1.5\r\n+1\r\n0x2\r\n") << Formats{0, 0, 0};
        QTest::newRow("number and text") << QByteArray("2 dd\r\n1a\r\n3\r\n") << Formats{0, 0, 3};
        // The first line is too large for any integer and reads as 0 rather than wrapping into the
        // valid range.
        QTest::newRow("huge") << QByteArray("99999999999999999999\r\n3\r\n3\r\n") << Formats{0, 3, 3};
        QTest::newRow("leading zeros") << QByteArray("01\r\n002\r\n3\r\n") << Formats{1, 2, 3};
        QTest::newRow("extra lines") << QByteArray("1\r\n2\r\n3\r\n2\r\n") << Formats{1, 2, 3};
        QTest::newRow("binary") << QByteArray("\x00\xff\r\n\x02\r\n", 7) << Formats{0, 0, 0};
    }
    // Checks the parser on the raw bytes, then the loader on the same bytes in a file. The loader
    // starts from {3,3,3}, so any slot the load failed to set would show up.
    void datesRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(Formats, formats);
        QCOMPARE(toList(parseDateFormats(bytes)), formats);
        writeAll(path("date.dat"), bytes);
        DateFormats read = {3, 3, 3};
        QVERIFY(loadDateFormats(path("date.dat"), read));
        QCOMPARE(toList(read), formats);
    }

    // A missing date file resets all three slots to 0 and returns false, whereas a missing colour
    // file leaves the colours alone.
    void datesMissing() {
        DateFormats read = {3, 3, 3};
        QVERIFY(!loadDateFormats(path("none.dat"), read));
        QCOMPARE(toList(read), (Formats{0, 0, 0}));
    }

    // --- color.lst ---

    void colorsWritten() {
        // Fills the 27 slots with 0 to 15 repeating, so the expected file is each slot number
        // modulo 16, one raw byte per slot.
        ColorIndexes colors{};
        for (int i = 0; i < kColorCount; ++i)
            colors[size_t(i)] = uint8_t(i % 16);
        QVERIFY(saveColors(path("color.lst"), colors));
        QCOMPARE(readAll(path("color.lst")),
                 hex("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 00 01 02 03 04 05 06 07 08 09 0a"));
        ColorIndexes read{};
        QVERIFY(loadColors(path("color.lst"), read));
        QVERIFY(read == colors);

        // 16 lies past the palette of indexes 0 to 15, so the save is refused and the 27-byte file
        // from before stays in place.
        colors[26] = 16;
        QVERIFY(!saveColors(path("color.lst"), colors));
        QCOMPARE(readAll(path("color.lst")).size(), 27);
        QVERIFY(!saveColors(noFolder("color.lst"), read));
    }

    // What a file holds replaces the colours as far as it goes: a short file leaves the rest,
    // a long one counts for its first 27 bytes, an index outside the palette keeps its colour.
    void colorsPartlyRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected"); // the 27 colours after loading over sevens
        QTest::addColumn<bool>("whole");
        const QByteArray sevens(27, '\x07');
        QTest::newRow("empty") << QByteArray() << sevens << false;
        QTest::newRow("3 bytes") << hex("01 02 03") << hex("01 02 03") + QByteArray(24, '\x07') << false;
        QTest::newRow("26 bytes") << QByteArray(26, '\x01') << QByteArray(26, '\x01') + '\x07' << false;
        // The load counts as whole only when at least 27 bytes arrive and each of them is below
        // 16; the 28th byte in the next row is ignored.
        QTest::newRow("27 bytes") << QByteArray(27, '\x0f') << QByteArray(27, '\x0f') << true;
        QTest::newRow("28 bytes") << QByteArray(27, '\x02') + '\x05' << QByteArray(27, '\x02') << true;
        // A bad index in one slot does not stop the other slots from loading; that slot keeps its
        // 7 and the result is false.
        QTest::newRow("index 16 last")
            << QByteArray(26, '\x01') + '\x10' << QByteArray(26, '\x01') + '\x07' << false;
        QTest::newRow("index 255 first")
            << '\xff' + QByteArray(26, '\x01') << '\x07' + QByteArray(26, '\x01') << false;
    }
    void colorsPartlyRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(bool, whole);
        writeAll(path("color.lst"), bytes);
        ColorIndexes read{};
        read.fill(7);
        QCOMPARE(loadColors(path("color.lst"), read), whole);
        // Views the 27 colour bytes as a QByteArray so the outcome can be compared with expected
        // in one step.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.data()), int(read.size())), expected);
    }

    // A missing file leaves every colour untouched; only slot 0 is sampled here.
    void colorsMissing() {
        ColorIndexes read{};
        read.fill(7);
        QVERIFY(!loadColors(path("none.lst"), read));
        QCOMPARE(read[0], uint8_t(7));
    }

    // --- wnd.dat ---

    void windowWritten() {
        // The file holds the five values as 4-byte little-endian integers in the order given, so
        // -5 becomes fb ff ff ff and 800 becomes 20 03 00 00: twenty bytes in all.
        const WindowGeometry g{-5, 20, 800, 600, 300};
        QVERIFY(saveWindowGeometry(path("wnd.dat"), g));
        QCOMPARE(readAll(path("wnd.dat")),
                 hex("fb ff ff ff 14 00 00 00 20 03 00 00 58 02 00 00 2c 01 00 00"));
        WindowGeometry read;
        QVERIFY(loadWindowGeometry(path("wnd.dat"), read));
        QVERIFY(read == g);
        QCOMPARE(geometryAction(read), GeometryAction::Apply);

        // With the third argument true, the geometry passed in is not written; twenty zero bytes
        // are written instead, which geometryAction reads as Maximise.
        QVERIFY(saveWindowGeometry(path("wnd.dat"), g, true));
        QCOMPARE(readAll(path("wnd.dat")), QByteArray(20, '\0'));
        QVERIFY(loadWindowGeometry(path("wnd.dat"), read));
        QCOMPARE(geometryAction(read), GeometryAction::Maximise);

        QVERIFY(!saveWindowGeometry(noFolder("wnd.dat"), g));
    }

    // As the rows show, geometryAction returns Apply when the last three values are all above 0,
    // Maximise when all three are 0 whatever the position, and Ignore for any other mix. A file of
    // anything but exactly 20 bytes is not loaded at all.
    void windowAction_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<GeometryAction>("action");
        const QByteArray pos = hex("0a 00 00 00 14 00 00 00");
        QTest::newRow("all above 0") << pos + hex("20 03 00 00 58 02 00 00 2c 01 00 00") << true
                                     << GeometryAction::Apply;
        QTest::newRow("twenty zeros") << QByteArray(20, '\0') << true << GeometryAction::Maximise;
        QTest::newRow("zero size, some position")
            << pos + QByteArray(12, '\0') << true << GeometryAction::Maximise;
        QTest::newRow("width 0, height above 0")
            << pos + hex("00 00 00 00 58 02 00 00 2c 01 00 00") << true << GeometryAction::Ignore;
        QTest::newRow("right page 0")
            << pos + hex("20 03 00 00 58 02 00 00 00 00 00 00") << true << GeometryAction::Ignore;
        QTest::newRow("height only") << pos + hex("00 00 00 00 58 02 00 00 00 00 00 00") << true
                                     << GeometryAction::Ignore;
        QTest::newRow("negative width")
            << pos + hex("ff ff ff ff 58 02 00 00 2c 01 00 00") << true << GeometryAction::Ignore;
        QTest::newRow("19 bytes") << QByteArray(19, '\x01') << false << GeometryAction::Ignore;
        QTest::newRow("21 bytes") << QByteArray(21, '\x01') << false << GeometryAction::Ignore;
        QTest::newRow("empty") << QByteArray() << false << GeometryAction::Ignore;
    }
    // The geometry starts as 1 to 5 so a refused load can be shown to leave it unchanged; only a
    // loaded geometry is classified.
    void windowAction() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loaded);
        QFETCH(GeometryAction, action);
        writeAll(path("wnd.dat"), bytes);
        WindowGeometry read{1, 2, 3, 4, 5};
        QCOMPARE(loadWindowGeometry(path("wnd.dat"), read), loaded);
        if (!loaded)
            QVERIFY(read == (WindowGeometry{1, 2, 3, 4, 5}));
        else
            QCOMPARE(geometryAction(read), action);
    }

    // --- header.dat ---

    void headerWritten() {
        // 40000 forces the width to need more than two bytes, and Ölmotor gives the caption a
        // non-ASCII letter.
        const Columns columns = {{QStringLiteral("Name"), 150},
                                 {QStringLiteral("Price"), 80},
                                 {QStringLiteral(u"Ölmotor"), 40000}};
        QVERIFY(saveHeaderColumns(path("header.dat"), columns));
        // 01 opens the list and 00 closes it. Each caption is 06, a length byte and single-byte
        // text, with Ö as d6. Each width uses the narrowest integer tag that holds it: 80 fits one
        // byte after 02, 150 needs two after 03 (96 00), and 40000 needs four after 04.
        const QByteArray expected = hex("01") + hex("06 04") + "Name" + hex("03 96 00") + hex("06 05") +
                                    "Price" + hex("02 50") + hex("06 07 d6") + "lmotor" +
                                    hex("04 40 9c 00 00") + hex("00");
        QCOMPARE(readAll(path("header.dat")), expected);
        Columns read;
        QVERIFY(loadHeaderColumns(path("header.dat"), read));
        QCOMPARE(read, columns);

        // An empty list is written as just the opening and closing tags.
        QVERIFY(saveHeaderColumns(path("header.dat"), {}));
        QCOMPARE(readAll(path("header.dat")), hex("01 00"));
        QVERIFY(!saveHeaderColumns(noFolder("header.dat"), columns));
    }

    // Any fault makes the parse return false, yet the columns whose caption and width were both
    // read are kept: "width missing" keeps No/16 and drops Name. The "long string, int32" row
    // shows the reader also accepts tag 0c with a 4-byte length, and a 4-byte integer for a width
    // that would fit in fewer bytes.
    void headerRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Columns>("columns");
        const HeaderColumn name{QStringLiteral("Name"), 150};
        const HeaderColumn tiny{QStringLiteral("No"), 16};
        QTest::newRow("empty list") << hex("01 00") << true << Columns();
        QTest::newRow("one") << hex("01 06 04 4e 61 6d 65 03 96 00 00") << true << Columns{name};
        QTest::newRow("long string, int32")
            << hex("01 0c 04 00 00 00 4e 61 6d 65 04 96 00 00 00 00") << true << Columns{name};
        QTest::newRow("bytes after the list")
            << hex("01 06 04 4e 61 6d 65 03 96 00 00 ff ff") << true << Columns{name};
        QTest::newRow("empty file") << QByteArray() << false << Columns();
        QTest::newRow("no list start") << hex("06 02 4e 6f 02 10 00") << false << Columns();
        QTest::newRow("no list end") << hex("01 06 02 4e 6f 02 10") << false << Columns{tiny};
        QTest::newRow("width missing")
            << hex("01 06 02 4e 6f 02 10 06 04 4e 61 6d 65") << false << Columns{tiny};
        QTest::newRow("width is a string")
            << hex("01 06 02 4e 6f 02 10 06 04 4e 61 6d 65 06 01 31 00") << false << Columns{tiny};
        QTest::newRow("caption is a number") << hex("01 02 10 02 10 00") << false << Columns();
        QTest::newRow("caption cut") << hex("01 06 02 4e 6f 02 10 06 09 4e") << false << Columns{tiny};
        // A string length near 2^31 followed by a single byte must fail and yield no columns.
        QTest::newRow("absurd long string") << hex("01 0c ff ff ff 7f 4e") << false << Columns();
    }
    void headerRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(Columns, columns);
        Columns parsed;
        QCOMPARE(parseHeaderColumns(bytes, parsed), ok);
        QCOMPARE(parsed, columns);
        writeAll(path("header.dat"), bytes);
        // The stale column shows that every load, failing or not, replaces the list with exactly
        // what the parser produced.
        Columns read = {{QStringLiteral("stale"), 1}};
        QCOMPARE(loadHeaderColumns(path("header.dat"), read), ok);
        QCOMPARE(read, columns);
    }

    void headerMissing() {
        Columns read = {{QStringLiteral("stale"), 1}};
        // A missing file fails and clears the columns, as with labels.
        QVERIFY(!loadHeaderColumns(path("none.dat"), read));
        QVERIFY(read.isEmpty());
    }

    // --- tab order ---

    void tabOrderName_data() {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("tab");
        QTest::newRow("plain") << QStringLiteral("data.dbf") << QStringLiteral("data.tab");
        QTest::newRow("two dots") << QStringLiteral("my.data.dbf") << QStringLiteral("my.tab");
        QTest::newRow("no dot") << QStringLiteral("data") << QStringLiteral("datatab");
        QTest::newRow("ends in a dot") << QStringLiteral("data.") << QStringLiteral("data.tab");
        QTest::newRow("folder with a dot")
            << QStringLiteral("/home/a.b/parts.DBF") << QStringLiteral("/home/a.b/parts.tab");
        QTest::newRow("windows folder")
            << QStringLiteral("C:\\GB.1\\parts.dbf") << QStringLiteral("C:\\GB.1\\parts.tab");
        QTest::newRow("folder, no dot") << QStringLiteral("/x.y/data") << QStringLiteral("/x.y/datatab");
    }
    void tabOrderName() {
        QFETCH(QString, db);
        QFETCH(QString, tab);
        QCOMPARE(tabOrderFileName(db), tab);
    }

    // loadTabOrder returns only the first line, without its line end, and an empty string for a
    // missing or empty file; saveTabOrder writes the text followed by CR LF.
    void tabOrderFile() {
        const QString file = path("data.tab");
        QCOMPARE(loadTabOrder(file), QString());
        QVERIFY(saveTabOrder(file, QString::fromLatin1(kDefaultTabOrder)));
        QCOMPARE(readAll(file), QByteArray("1234\r\n"));
        QVERIFY(saveTabOrder(file, QStringLiteral("2413")));
        QCOMPARE(readAll(file), QByteArray("2413\r\n"));
        QCOMPARE(loadTabOrder(file), QStringLiteral("2413"));
        writeAll(file, "3142");
        QCOMPARE(loadTabOrder(file), QStringLiteral("3142"));
        writeAll(file, "4321\r\nmore\r\n");
        QCOMPARE(loadTabOrder(file), QStringLiteral("4321"));
        writeAll(file, QByteArray());
        QCOMPARE(loadTabOrder(file), QString());
        QVERIFY(!saveTabOrder(noFolder("data.tab"), QStringLiteral("1234")));
    }
};

// Runs the tests with a core application only, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestSmallFiles)
#include "tst_smallfiles.moc"
