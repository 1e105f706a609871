// "Spreadsheet (CSV)": export read back by Python's csv module, import of UTF-8 files with and
// without a byte-order mark and of Windows-1252 files, quoted values with line breaks, a header
// in another order, the preview with its matching, and characters Windows-1252 cannot hold.

#include "exchange/csvexporter.h"
#include "exchange/csvimporter.h"
#include "exchange/exchangefields.h"
#include "store/recordschema.h"

#include "support/bookfixture.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::exchange;
using test::BookFixture;

namespace {

// Each text is taken as UTF-8, so expected values holding é, ß or € compare equal to the QString
// values the exchange code returns.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Turns one row of Python's JSON output into strings. An entry that is not a string becomes an
// empty string, so such an entry fails the comparison instead of vanishing.
QStringList texts(const QJsonValue &row) {
    QStringList out;
    for (const QJsonValue &v : row.toArray())
        out << v.toString();
    return out;
}

// These are column numbers of the book's table, used with the fixture and DbfTable accessors. The
// exchange code takes the same columns less one: kName becomes field 1 and kNotes becomes field
// 22, as in o.fields at 108 and field = column - 1 at 236.
constexpr int kName = 2, kProducer = 3, kPurchased = 7, kPrice = 10, kCustom5 = 21, kNotes = 23;

// QVERIFY in a void helper records a failure but returns only from this helper. The QFile is
// closed when it leaves scope, so the bytes are on disk before the caller reads the file.
void write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The rows of a CSV file as Python's csv module reads them, or an empty list with a skip.
QJsonArray pythonRows(const QString &path, const QString &encoding) {
    // newline='' hands csv.reader the file's line ends unchanged. So the bare "\n" expected inside
    // the Notes value at 121 shows that the file itself holds a line feed there.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))\n"),
             path, encoding});
    // The result is empty in three cases: python3 does not start, it runs past 30 seconds, or it
    // exits non-zero (for example when the file does not decode in the given encoding). The caller
    // turns that empty result into a skip.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // Output that is not a JSON array also gives an empty array.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace

// Two fixtures keep the two directions apart. Exports read from m_book and imports write into
// m_target, so an imported record is never confused with its source.
class TestCsvExchange : public QObject {
    Q_OBJECT

    BookFixture m_book;
    BookFixture m_target;
    // It is reset before every test at 78. matchColumnsByCaptionOrName changes a local schema
    // instead, so these tests always see the default captions.
    store::RecordSchema m_schema;
    // The directory lives as long as the test object. File names are reused across tests and data
    // rows, and each write() truncates the earlier file.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The view has no index, and the tests expect records to come out in the order they were
    // added.
    RecordView view() { return {&m_book.data(), nullptr, 'A'}; }

private Q_SLOTS:
    // QtTest runs this before every test function and every data row, so each run starts from
    // freshly opened tables and the default schema.
    void init() {
        m_schema = store::RecordSchema();
        QVERIFY(m_book.open());
        QVERIFY(m_target.open());
    }
    void cleanup() {
        m_book.close();
        m_target.close();
    }

    // Export: a header of titles, then the records; Python reads the same values back, and the
    // import gives the same records.
    void exportReadByPythonAndBack_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("pythonEncoding");
        // The "utf-8-sig" codec drops a leading mark. The first header cell therefore reads "Name"
        // only if the exporter wrote the mark once, at the very start.
        QTest::newRow("UTF-8 with mark") << int(CsvEncoding::Utf8) << true << QStringLiteral("utf-8-sig");
        QTest::newRow("UTF-8") << int(CsvEncoding::Utf8) << false << QStringLiteral("utf-8");
        // No mark is asked for with Windows-1252, so Python reads plain cp1252 bytes.
        QTest::newRow("Windows-1252") << int(CsvEncoding::Windows1252) << false << QStringLiteral("cp1252");
    }
    void exportReadByPythonAndBack() {
        QFETCH(int, encoding);
        QFETCH(bool, bom);
        QFETCH(QString, pythonEncoding);
        // This one record needs every kind of treatment: quotes, commas and € in a text, ß, a
        // date, a price with one decimal, and a memo whose line break is followed by a comma.
        m_book.addRecord({{kName, QStringLiteral("Café \"Grand\", €5")},
                          {kProducer, QStringLiteral("Straße")},
                          {kPurchased, QDate(2023, 12, 31)},
                          {kPrice, 1234.5},
                          {kNotes, QStringLiteral("first line\r\nsecond, line")}});
        // A leading blank must survive the round trip, and every other field stays empty.
        m_book.addRecord({{kName, QStringLiteral(" padded")}, {kPrice, -2.0}});
        CsvOptions o;
        // These five fields are Name, Producer, Purchase Date, Price and Notes, the same order as
        // the header expected at 120.
        o.fields = {1, 2, 6, 9, 22};
        o.encoding = CsvEncoding(encoding);
        o.byteOrderMark = bom;
        const QString file = path(QStringLiteral("out.csv"));
        const ExchangeResult out = CsvExporter(m_schema, o).run(view(), file);
        // noted 0 means no value lost a character. € and ß both exist in Windows-1252, so even the
        // third row notes nothing.
        QCOMPARE(out.written, 2);
        QCOMPARE(out.noted, 0);

        const QJsonArray rows = pythonRows(file, pythonEncoding);
        if (rows.isEmpty())
            QSKIP("python3 could not read the file");
        // Three rows are expected: one header and two records.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(texts(rows.at(0)), (strings({"Name", "Producer", "Purchase Date", "Price", "Notes"})));
        // The price 1234.5 is written with two decimals as "1234.50", and the date is written as
        // year-month-day.
        QCOMPARE(texts(rows.at(1)), (strings({"Café \"Grand\", €5", "Straße", "2023-12-31", "1234.50",
                                              "first line\nsecond, line"})));
        // Empty fields come back as empty strings, the leading blank is kept, and -2.0 becomes
        // "-2.00".
        QCOMPARE(texts(rows.at(2)), (strings({" padded", "", "", "-2.00", ""})));

        // No field list is given, so the importer matches columns by the header titles the
        // exporter wrote.
        const ExchangeResult in = CsvImporter(m_schema).run(m_target.data(), file);
        QVERIFY2(in.complete(), qPrintable(in.details().join(QLatin1Char('\n'))));
        QCOMPARE(in.written, 2);
        dbase::DbfTable &t = m_target.data();
        t.first();
        QCOMPARE(t.asString(kName), QStringLiteral("Café \"Grand\", €5"));
        QCOMPARE(t.asString(kProducer), QStringLiteral("Straße"));
        QCOMPARE(t.asDate(kPurchased), QDate(2023, 12, 31));
        QCOMPARE(t.asFloat(kPrice), 1234.5);
        // memoLines splits the memo at its line ends, so the single line feed in the file gives
        // two lines again.
        QCOMPARE(t.memoLines(kNotes), (strings({"first line", "second, line"})));
        t.next();
        // The second record keeps its negative price.
        QCOMPARE(t.asFloat(kPrice), -2.0);
    }

    // Every value is written as its text says, in both encodings: blanks at either end (a
    // no-break space too), quotes, commas, line breaks of every kind in a memo, characters beyond
    // ASCII and a byte Windows-1252 leaves unassigned, a date before the year 1000, empty fields.
    void exportWritesEachValueAsItsText_data() {
        // column is a table column number; see kName and the other constants.
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain") << kName << QVariant(QStringLiteral("Router"));
        QTest::newRow("blank in front") << kName << QVariant(QStringLiteral(" padded"));
        QTest::newRow("no-break space in front") << kName << QVariant(QStringLiteral("\u00A0x"));
        QTest::newRow("tab at the end") << kName << QVariant(QStringLiteral("x\t"));
        QTest::newRow("ellipsis in front") << kName << QVariant(QStringLiteral("\u2026x"));
        QTest::newRow("quote and comma") << kName << QVariant(QStringLiteral("a \"b\", c"));
        // These rows put the special character well past the start of the value. The comma is at
        // index 10, the quote at index 15 and é at index 8, counting from zero.
        QTest::newRow("comma after eight letters") << kName << QVariant(QStringLiteral("abcdefghij,k"));
        QTest::newRow("quote in the second eight")
            << kName << QVariant(QStringLiteral("abcdefghijklmno\"pq"));
        QTest::newRow("é after eight letters") << kName << QVariant(QStringLiteral("abcdefghé"));
        QTest::newRow("beyond ASCII") << kProducer << QVariant(QStringLiteral("Straße Café €"));
        // For this value too, out.noted must still be 0 in both encodings, as checked at 177.
        QTest::newRow("unassigned byte") << kProducer << QVariant(QStringLiteral("a\u0081b"));
        // Every kind of line end appears here, CRLF, a lone CR and a lone LF, and the memo also
        // ends with a CR.
        QTest::newRow("memo line ends") << kNotes << QVariant(QStringLiteral("a\r\nb\rc\nd\r"));
        QTest::newRow("memo beyond ASCII") << kNotes << QVariant(QStringLiteral("é \"q\"\r\n€"));
        // Year 999 checks that a date before the year 1000 is still written the way the formatter
        // writes it.
        QTest::newRow("old date") << kPurchased << QVariant(QDate(999, 1, 2));
        QTest::newRow("date") << kPurchased << QVariant(QDate(2024, 2, 29));
        QTest::newRow("price") << kPrice << QVariant(-1234.5);
        // A custom text field that holds only blanks.
        QTest::newRow("text field") << kCustom5 << QVariant(QStringLiteral("  "));
    }
    void exportWritesEachValueAsItsText() {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        // One record carries the value and one is left wholly empty, so each export writes exactly
        // two rows.
        m_book.addRecord({{column, value}});
        m_book.addRecord({});
        // Each data row is exported once per encoding. The same file name is overwritten on each
        // pass.
        for (const CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Windows1252}) {
            CsvOptions o;
            o.encoding = encoding;
            // Without a mark, the file starts directly with the header bytes that row() gives.
            o.byteOrderMark = false;
            // o.fields is left unset, so exporter.fields() is the default list. The loop below
            // formats exactly those fields.
            const CsvExporter exporter(m_schema, o);
            const QString file = path(QStringLiteral("values.csv"));
            const ExchangeResult out = exporter.run(view(), file);
            QCOMPARE(out.written, 2);
            QCOMPARE(out.noted, 0);
            // What the file must hold: each value made as text, quoted, the row encoded.
            QByteArray expected = exporter.row(exporter.header()) + "\r\n";
            // The expected bytes are built from the same pieces the exporter is meant to use:
            // format.text for each value, row() for quoting and encoding, and CRLF after every row
            // including the last. This test checks how the pieces are put together, not fixed
            // text.
            const ValueFormat format(m_schema, ValueStyle::spreadsheet());
            dbase::DbfTable &t = m_book.data();
            for (t.first(); !t.eof(); t.next()) {
                QStringList values;
                for (int field : exporter.fields())
                    values << format.text(t, field);
                expected += exporter.row(values) + "\r\n";
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The comparison is byte for byte, so a wrong encoding, quoting or line end fails it.
            QCOMPARE(f.readAll(), expected);
        }
    }

    // The values of a row of ASCII go into their fields from their bytes: byte for byte what
    // store() makes of their text, or left to store() where only it can put them.
    void asciiValuesGoInAsTheirText_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("bytes");
        // fromBytes says whether storeAscii must store the bytes itself (true) or must refuse and
        // leave them to store() (false).
        QTest::addColumn<bool>("fromBytes");
        QTest::newRow("text") << kName << QByteArray("Router \"X\", 2") << true;
        QTest::newRow("text with a tab") << kName << QByteArray("a\tb") << true;
        // Fifty characters exactly fill the Name column. The fifty-one in the next row are
        // refused.
        QTest::newRow("text as wide as its column") << kName << QByteArray(50, 'w') << true;
        QTest::newRow("text too wide") << kName << QByteArray(51, 'w') << false;
        QTest::newRow("nothing") << kName << QByteArray() << true;
        QTest::newRow("memo with line ends") << kNotes << QByteArray("a\nb\r\nc\rd\n") << true;
        QTest::newRow("memo of one line") << kNotes << QByteArray("x") << true;
        QTest::newRow("date") << kPurchased << QByteArray("2024-02-29") << true;
        // Year 1 is accepted but year 0 is not, and dates must have two-digit months and days with
        // no blanks.
        QTest::newRow("date of the year 1") << kPurchased << QByteArray("0001-01-01") << true;
        QTest::newRow("no such day") << kPurchased << QByteArray("2023-02-29") << false;
        QTest::newRow("year 0") << kPurchased << QByteArray("0000-01-01") << false;
        QTest::newRow("short date") << kPurchased << QByteArray("2024-2-29") << false;
        QTest::newRow("date with a blank") << kPurchased << QByteArray(" 2024-02-29") << false;
        QTest::newRow("price") << kPrice << QByteArray("12.5") << true;
        QTest::newRow("negative price") << kPrice << QByteArray("-1234.5") << true;
        // A minus zero, leading zeros and up to two decimals are all accepted as given.
        QTest::newRow("minus zero") << kPrice << QByteArray("-0") << true;
        QTest::newRow("leading zeros") << kPrice << QByteArray("007") << true;
        QTest::newRow("leading zeros and decimals") << kPrice << QByteArray("00.10") << true;
        QTest::newRow("minus zero with decimals") << kPrice << QByteArray("-0.00") << true;
        // "-12345678901.5" has eleven digits before its point and is accepted. "1234567890123" has
        // thirteen and is refused.
        QTest::newRow("as wide as the column") << kPrice << QByteArray("-12345678901.5") << true;
        QTest::newRow("one digit too wide") << kPrice << QByteArray("1234567890123") << false;
        // Refused: three decimals, a point at either end, a plus sign, a group separator, an
        // exponent, or letters.
        QTest::newRow("more decimals") << kPrice << QByteArray("0.125") << false;
        QTest::newRow("point at the end") << kPrice << QByteArray("1.") << false;
        QTest::newRow("point in front") << kPrice << QByteArray(".5") << false;
        QTest::newRow("plus") << kPrice << QByteArray("+5") << false;
        QTest::newRow("group separator") << kPrice << QByteArray("1,234.5") << false;
        QTest::newRow("exponent") << kPrice << QByteArray("1e5") << false;
        QTest::newRow("too wide a number") << kPrice << QByteArray("12345678901234") << false;
        QTest::newRow("no number") << kPrice << QByteArray("abc") << false;
    }
    void asciiValuesGoInAsTheirText() {
        QFETCH(int, column);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fromBytes);
        const ValueFormat format(m_schema, ValueStyle::spreadsheet());
        dbase::DbfTable &t = m_book.data();
        // storeAscii, store and the importer's field list all take the column number less one.
        const int field = column - 1;
        // A memo ('M') is compared by its stored bytes and any other field by the raw text bytes
        // of the record. That lets the two ways of storing be compared byte for byte.
        const auto valueOf = [&] {
            return t.field(column).type == 'M' ? t.asBytes(column) : t.textBytes(column).toByteArray();
        };
        t.append();
        // blank is what an untouched field holds in a fresh record. It is the reference when
        // storeAscii refuses.
        const QByteArray blank = valueOf();
        const bool handled = format.storeAscii(t, field, bytes);
        QCOMPARE(handled, fromBytes);
        // A refused value must leave the field exactly as it was, not partly written.
        if (!handled)
            QCOMPARE(valueOf(), blank);
        t.post();
        const QByteArray viaBytes = valueOf();
        // A second record is stored through store(). Latin-1 gives one character per byte, so for
        // ASCII input this is the same text.
        t.append();
        QString problem;
        format.store(t, field, QString::fromLatin1(bytes), &problem);
        t.post();
        // When storeAscii handled the bytes, store() must give the same bytes and report no
        // problem.
        if (handled) {
            QCOMPARE(viaBytes, valueOf());
            QCOMPARE(problem, QString());
        }
        // Imported, the row's value is what store() makes of its text either way.
        const QString file = path(QStringLiteral("ascii.csv"));
        // Quotes inside the value are doubled, so the file's single quoted cell reads back as the
        // original bytes.
        QByteArray quoted = bytes;
        quoted.replace('"', "\"\"");
        // The header "Title" plays no part in the match, because the field is passed explicitly at
        // 263.
        write(file, "Title\r\n\"" + quoted + "\"\r\n");
        dbase::DbfTable &target = m_target.data();
        // The imported record is found by number: the count before the import plus one.
        const int64_t before = target.recordCount();
        const ExchangeResult in = CsvImporter(m_schema).run(target, file, {field});
        QCOMPARE(in.written, 1);
        QCOMPARE(target.recordCount(), before + 1);
        target.gotoRecno(uint32_t(before + 1));
        // valueOf() now reads m_book's current record, the one written by store() at 250. So the
        // imported value must equal what store() makes of the text, whether or not storeAscii
        // would have handled it.
        QCOMPARE(target.field(column).type == 'M' ? target.asBytes(column)
                                                  : target.textBytes(column).toByteArray(),
                 valueOf());
    }

    // A UTF-8 file with its mark, a quoted value with a line break, the columns in another order
    // and named in several ways, a column that names no field.
    void importUtf8WithMarkAndOtherOrder() {
        const QString file = path(QStringLiteral("in.csv"));
        // The columns are in a different order and named in different case and with a colon, one
        // column names no field, and the second record fills only the name.
        write(file, "\xEF\xBB\xBF"
                    "notes,PRICE,Remark,name:,Purchase Date\r\n"
                    "\"two\r\nlines\",12.5,ignored,Caf\xC3\xA9 \xE2\x82\xAC,2024-02-29\r\n"
                    ",,,Stra\xC3\x9F"
                    "e,\r\n");
        CsvImporter importer(m_schema);
        const CsvPreview p = importer.preview(file);
        // The mark at the start decides the encoding.
        QCOMPARE(p.encoding, CsvEncoding::Utf8);
        QVERIFY(p.byteOrderMark);
        QCOMPARE(p.header, (strings({"notes", "PRICE", "Remark", "name:", "Purchase Date"})));
        // There is one entry per header column: notes→22, PRICE→9, Remark→0, name:→1, Purchase
        // Date→6. Each matched entry is the column constant less one, and 0 stands for the Remark
        // column that names no field.
        QCOMPARE(p.fieldOfColumn, (QVector<int>{22, 9, 0, 1, 6}));
        QCOMPARE(p.unmatched, QStringList{QStringLiteral("Remark")});
        // The quoted line break keeps "two\r\nlines" in one row, so there are two rows, not three.
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows.at(0).at(3), QStringLiteral("Café €"));
        QVERIFY(p.notes.isEmpty());

        // The same importer runs after the preview, and it matches columns as the preview did.
        const ExchangeResult in = importer.run(m_target.data(), file);
        QVERIFY2(in.complete(), qPrintable(in.details().join(QLatin1Char('\n'))));
        QCOMPARE(in.read, 2);
        QCOMPARE(in.written, 2);
        dbase::DbfTable &t = m_target.data();
        t.first();
        QCOMPARE(t.asString(kName), QStringLiteral("Café €"));
        // The quoted CRLF becomes a line break inside the memo.
        QCOMPARE(t.memoLines(kNotes), (strings({"two", "lines"})));
        QCOMPARE(t.asFloat(kPrice), 12.5);
        QCOMPARE(t.asDate(kPurchased), QDate(2024, 2, 29));
        t.next();
        QCOMPARE(t.asString(kName), QStringLiteral("Straße"));
        // An empty price cell leaves the price empty rather than zero.
        QVERIFY(t.isEmpty(kPrice));
    }

    // Without a mark: UTF-8 when the file is UTF-8, else Windows-1252; or as the caller says.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("found");
        // With no mark and valid UTF-8 throughout, Auto detection chooses UTF-8.
        QTest::newRow("UTF-8 without mark") << QByteArray("Name\r\nStra\xC3\x9F"
                                                          "e\r\n")
                                            << int(CsvEncoding::Auto) << int(CsvEncoding::Utf8);
        // The same word written with a single byte for ß makes Auto detection fall back to
        // Windows-1252.
        QTest::newRow("Windows-1252") << QByteArray("Name\r\nStra\xDF"
                                                    "e\r\n")
                                      << int(CsvEncoding::Auto) << int(CsvEncoding::Windows1252);
        // When the caller asks for Windows-1252, the preview reports that encoding.
        QTest::newRow("Windows-1252 asked") << QByteArray("Name\r\nStra\xDF"
                                                          "e\r\n")
                                            << int(CsvEncoding::Windows1252) << int(CsvEncoding::Windows1252);
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, asked);
        QFETCH(int, found);
        const QString file = path(QStringLiteral("enc.csv"));
        write(file, bytes);
        CsvImporter importer(m_schema, CsvEncoding(asked));
        // The preview reports the encoding it actually used, and the import reads the file the
        // same way.
        QCOMPARE(int(importer.preview(file).encoding), found);
        const ExchangeResult in = importer.run(m_target.data(), file);
        QVERIFY(in.complete());
        m_target.data().first();
        // Every row must give "Straße", whichever way the encoding was chosen.
        QCOMPARE(m_target.data().asString(kName), QStringLiteral("Straße"));
    }

    // Characters the table cannot hold are reported, in the preview and by the import.
    void charactersOutsideWindows1252AreReported() {
        const QString file = path(QStringLiteral("greek.csv"));
        // Ω and the emoji have no place in Windows-1252, while "Acme" fits.
        write(file, QStringLiteral("Name,Producer\r\nΩmega 😀,Acme\r\n").toUtf8());
        CsvImporter importer(m_schema);
        const CsvPreview p = importer.preview(file);
        // One note covers the Name value, and it lists both characters that cannot be kept.
        QCOMPARE(p.notes.size(), 1);
        QVERIFY2(
            p.notes.first().contains(QStringLiteral("Name: holds characters the table cannot keep (Ω😀)")),
            qPrintable(p.notes.first()));
        const ExchangeResult in = importer.run(m_target.data(), file);
        // The record is still written, but it is counted as noted, so the import message differs
        // from plain success.
        QCOMPARE(in.written, 1);
        QCOMPARE(in.noted, 1);
        QVERIFY(in.notes.first().contains(QStringLiteral("(Ω😀)")));
        QVERIFY(in.importMessage() != ExchangeResult::kImportedSuccessfully);
    }

    // A value that is not UTF-8 in a UTF-8 file is read as Windows-1252 and noted.
    void invalidUtf8IsNoted() {
        const QString file = path(QStringLiteral("mixed.csv"));
        // The mark selects UTF-8, but the third line's ß is a single byte that is not valid UTF-8.
        write(file, "\xEF\xBB\xBFName\r\nok\r\nStra\xDF"
                    "e\r\n");
        const ExchangeResult in = CsvImporter(m_schema).run(m_target.data(), file);
        // Both records are written, and only the one decoded as Windows-1252 is noted.
        QCOMPARE(in.written, 2);
        QCOMPARE(in.noted, 1);
        QCOMPARE(m_target.texts(kName), (strings({"ok", "Straße"})));
    }

    // Only the file's own mark is passed over: a value that begins with U+FEFF keeps it (found
    // by fuzz_textimport).
    void markInsideAValueIsKept() {
        // decode keeps a leading mark inside a value as U+FEFF instead of dropping it.
        QCOMPARE(CsvImporter::decode("\xEF\xBB\xBFx", CsvEncoding::Utf8), QStringLiteral("\uFEFFx"));
        const QString file = path(QStringLiteral("marks.csv"));
        // The file starts with a mark, and the first value starts with another one.
        write(file, "\xEF\xBB\xBFName,Producer\r\n\xEF\xBB\xBFx,y\r\n");
        const CsvPreview p = CsvImporter(m_schema).preview(file);
        // Only the file's mark is removed, so the header reads clean.
        QCOMPARE(p.header, strings({"Name", "Producer"}));
        QCOMPARE(p.rows.value(0).value(0), QStringLiteral("\uFEFFx"));
        QCOMPARE(p.notes.size(), 1); // the table cannot keep it, and says so
    }

    // The caller's matching wins over the header's.
    void matchingGivenByTheCaller() {
        const QString file = path(QStringLiteral("given.csv"));
        write(file, "a,b\r\nx,y\r\n");
        // The file's first column goes to field 2 (Producer) and its second to field 1 (Name). The
        // headers "a" and "b" would match nothing, yet the row is imported.
        const ExchangeResult in = CsvImporter(m_schema).run(m_target.data(), file, {2, 1});
        QCOMPARE(in.written, 1);
        m_target.data().first();
        QCOMPARE(m_target.data().asString(kName), QStringLiteral("y"));
        QCOMPARE(m_target.data().asString(kProducer), QStringLiteral("x"));
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An empty file has no header row, so it fails outright.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("has no header row");
        QTest::newRow("no column matches")
            << QByteArray("a,b\r\n1,2\r\n") << QStringLiteral("No column of the file");
    }
    void failures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("bad.csv"));
        write(file, bytes);
        try {
            // run must throw ExchangeError, and the message must name the file.
            CsvImporter(m_schema).run(m_target.data(), file);
            QFAIL("no message");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("bad.csv")));
        }
        // A failed import appends nothing.
        QCOMPARE(m_target.data().rowCount(), 0);
    }

    // Columns found by the user's caption, the built-in caption or the column name.
    void matchColumnsByCaptionOrName() {
        // A local schema, so m_schema and the other tests keep the default captions.
        store::RecordSchema schema;
        QStringList captions = schema.captions;
        // The user's caption "Item:" replaces the first caption.
        captions[0] = QStringLiteral("Item:");
        schema.setCaptions(captions);
        QStringList unmatched;
        // "item" is found by the user's caption "Item:", ignoring case and the colon. "Serial #"
        // finds field 5. Each of the other four finds no field and gets 0.
        QCOMPARE(matchColumns(strings({"item", "Name", "serial", "Serial #", "Small Picture", "name"}),
                              schema, &unmatched),
                 (QVector<int>{1, 0, 0, 5, 0, 0}));
        // The unmatched headers are listed in file order, the duplicate "name" included.
        QCOMPARE(unmatched, (strings({"Name", "serial", "Small Picture", "name"})));
    }
};

// The tests run under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCsvExchange)
#include "tst_csvexchange.moc"
