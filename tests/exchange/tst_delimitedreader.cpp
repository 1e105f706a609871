// The reading machine of text and spreadsheet files: separators, enclosed values with doubled
// delimiters and line ends, memos between 0x03 bytes, line ends that end rows, the last line
// without a line end, and a buffer refilled in the middle of a value.

#include "exchange/delimitedreader.h"

#include <QBuffer>
#include <QTest>

using namespace gb::exchange;

namespace {

// Each text is taken as UTF-8 into a QStringList.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// The rows of the input, each as its values joined by "|".
QStringList rowsOf(const QByteArray &input, char separator, char delimiter, const QVector<bool> &memos = {}) {
    // QBuffer needs a non-const array, so the input is copied.
    QByteArray bytes = input;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The options are the separator, the delimiter (0 for none) and one memo flag per column.
    DelimitedReader reader(buffer, {separator, delimiter, memos});
    QStringList out;
    DelimitedReader::Row row;
    // readRow returns false once the input is used up.
    while (reader.readRow(row)) {
        QStringList values;
        for (const QByteArray &v : row.values)
            values << QString::fromLatin1(v);
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestDelimitedReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<char>("separator");
        QTest::addColumn<char>("delimiter");
        QTest::addColumn<QStringList>("rows");
        const QVector<bool> none;
        // char(0) means values are not enclosed.
        QTest::newRow("tabs") << QByteArray("a\tb\tc\r\nd\te\tf\r\n") << '\t' << char(0)
                              << strings({"a|b|c", "d|e|f"});
        QTest::newRow("last line without a line end")
            << QByteArray("a,b\r\nc,d") << ',' << char(0) << strings({"a|b", "c|d"});
        // A line end ends a row whatever its number of values.
        QTest::newRow("short line ends its row")
            << QByteArray("a,b,c\nd\ne,f,g\n") << ',' << char(0) << strings({"a|b|c", "d", "e|f|g"});
        // Empty lines give no rows.
        QTest::newRow("empty lines passed over")
            << QByteArray("\r\n\r\na,b\r\n\r\nc,d\r\n\r\n") << ',' << char(0) << strings({"a|b", "c|d"});
        // Two separators give three empty values.
        QTest::newRow("empty values") << QByteArray(",,\n") << ',' << char(0) << strings({"||"});
        QTest::newRow("lone CR ends a line")
            << QByteArray("a,b\rc,d\r") << ',' << char(0) << strings({"a|b", "c|d"});
        QTest::newRow("quoted with separator and quotes")
            << QByteArray("\"a,b\",\"say \"\"hi\"\"\"\r\n") << ',' << '"' << strings({"a,b|say \"hi\""});
        QTest::newRow("quoted line break")
            << QByteArray("\"one\r\ntwo\",x\r\ny,z\r\n") << ',' << '"' << strings({"one\r\ntwo|x", "y|z"});
        // A quote not followed by a separator or line end stays in the value.
        QTest::newRow("quote inside a value")
            << QByteArray("\"5\" disk\",x\n") << ',' << '"' << strings({"5\" disk|x"});
        QTest::newRow("unquoted values beside quoted ones")
            << QByteArray("a,\"b\",,c\n") << ',' << '"' << strings({"a|b||c"});
        QTest::newRow("quote in an unquoted value")
            << QByteArray("5\" disk,x\n") << ',' << '"' << strings({"5\" disk|x"});
        QTest::newRow("other delimiter") << QByteArray("'it''s';'x'\n") << ';' << '\'' << strings({"it's|x"});
        // Control bytes outside memos are removed: "a\x01\x03z" becomes "az".
        QTest::newRow("control bytes dropped")
            << QByteArray("a\x01\x03z,b\n") << ',' << char(0) << strings({"az|b"});
        // Without a closing quote, the rest of the input is one value, line break included.
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("\"a,b\nc") << ',' << '"' << strings({"a,b\nc"});
        QTest::newRow("nothing") << QByteArray() << ',' << '"' << QStringList{};
    }
    void rows() {
        QFETCH(QByteArray, input);
        QFETCH(char, separator);
        QFETCH(char, delimiter);
        QFETCH(QStringList, rows);
        QCOMPARE(rowsOf(input, separator, delimiter), rows);
    }

    void memos_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<char>("delimiter");
        QTest::addColumn<QStringList>("rows");
        // The memo is the second column of three.
        QTest::newRow("three lines") << QByteArray("a\t\x03line 1\r\nline 2\r\nline 3\x03\tc\r\nd\t\t\r\n")
                                     << char(0) << strings({"a|line 1\nline 2\nline 3|c", "d||"});
        // Between the 0x03 marks, the separator stays in the value.
        QTest::newRow("separator inside")
            << QByteArray("a\t\x03x\ty\x03\tc\r\n") << char(0) << strings({"a|x\ty|c"});
        // In an enclosed memo, quotes are doubled and CRLF becomes LF, while the comma stays.
        QTest::newRow("enclosed") << QByteArray("\"a\",\"\x03l1\r\n\"\"l2\"\",\x03\",\"c\"\r\n") << '"'
                                  << strings({"a|l1\n\"l2\",|c"});
        // A memo without marks is read as a plain value.
        QTest::newRow("memo without marks")
            << QByteArray("a\tplain\tc\n") << char(0) << strings({"a|plain|c"});
        // Bytes after the closing mark, up to the separator, are dropped.
        QTest::newRow("bytes after the closing mark")
            << QByteArray("a\t\x03m\x03junk\tc\n") << char(0) << strings({"a|m|c"});
    }
    void memos() {
        QFETCH(QByteArray, input);
        QFETCH(char, delimiter);
        QFETCH(QStringList, rows);
        // A comma is used when there is a delimiter, a tab otherwise.
        const char separator = delimiter ? ',' : '\t';
        QCOMPARE(rowsOf(input, separator, delimiter, {false, true, false}), rows);
    }

    // A value that runs across the reader's buffer, and the line numbers of the rows.
    void longValuesAndLines() {
        // The value is 614400 bytes long.
        const QByteArray big(600 * 1024, 'x');
        QByteArray input = "a,\"" + big + "\"\r\nb,c\r\n\"d\r\ne\",f";
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        DelimitedReader reader(buffer, {',', '"', {}});
        DelimitedReader::Row row;
        QVERIFY(reader.readRow(row));
        QCOMPARE(row.values.size(), 2);
        QCOMPARE(row.values.at(1), big);
        QCOMPARE(row.line, 1);
        QVERIFY(reader.readRow(row));
        QCOMPARE(row.line, 2);
        QVERIFY(reader.readRow(row));
        QCOMPARE(row.line, 3);
        // Inside an enclosed non-memo value, CRLF is kept unchanged.
        QCOMPARE(row.values.at(0), QByteArray("d\r\ne"));
        QVERIFY(!reader.readRow(row));
        // At the end, the position equals the input size.
        QCOMPARE(reader.position(), input.size());
    }

    void byteOrderMark() {
        QByteArray input = "\xEF\xBB\xBFName\r\n";
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        DelimitedReader reader(buffer, {',', '"', {}});
        // skipByteOrderMark reports the mark and moves past it, so the first value reads "Name".
        QVERIFY(reader.skipByteOrderMark());
        DelimitedReader::Row row;
        QVERIFY(reader.readRow(row));
        QCOMPARE(row.values, QVector<QByteArray>{"Name"});
    }
};

QTEST_GUILESS_MAIN(TestDelimitedReader)
#include "tst_delimitedreader.moc"
