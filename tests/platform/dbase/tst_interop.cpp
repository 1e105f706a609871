// Other dBASE readers agree with what the engine writes: Debian's python3-dbfread for rows and
// memos, and the Perl XBase tools (dbf_dump for rows, index_dump for the index tags).

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "platform/text/codepage.h"
#include "support/dbtestutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::dbase;
using namespace gb::test;

// One table is written in initTestCase and then read by each outside tool. m_rows holds the
// written values in record order, without the deleted row, as the expected result for every test.
class TestInterop : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    struct Row {
        QString name;
        QString price; // as stored, with its two decimals
        // An invalid QDate stands for an empty date field; it turns into the empty text that the
        // tools print for one.
        QDate date;
        QByteArray notes;
        QByteArray picture;
    };
    // One entry per live record, in record order, because the tools list rows in that order.
    QList<Row> m_rows;

    // Worked row i = 1: the letter is 'A' + 7 = 'H', so the name is "H item 1 é". The price is 37
    // + 0.25 = "37.25", the date is 2000-01-01 plus 13 days, and the notes hold the two-line text
    // twice. Row 1 has no picture.
    void writeTable() {
        engine::createTable(folder(), QStringLiteral("items.dbf"), sampleFields(), true);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("BYNAME"), QStringLiteral("UPPER(NAME)"), {});
        t.addTag(QStringLiteral("BYPRICE"), QStringLiteral("STR(PRICE, 20, 4)"), {true, false});
        m_rows.clear();
        for (int i = 0; i < 400; ++i) {
            Row r;
            r.name = QStringLiteral("%1 item %2 é").arg(QChar(u'A' + (i * 7) % 26)).arg(i);
            r.price = QString::number((i * 37 % 1000) + 0.25 * (i % 4), 'f', 2);
            // Every ninth row, row 0 among them, gets an empty date.
            r.date = i % 9 == 0 ? QDate() : QDate(2000, 1, 1).addDays(i * 13);
            // Every fifth row has empty notes. The others repeat the text 1 to 40 times, so the
            // memos range from short to several blocks.
            r.notes = i % 5 == 0 ? QByteArray() : QByteArray("line one\r\nline two ").repeated(i % 40 + 1);
            if (i % 7 == 0)
                for (int k = 0; k < 600 + i; ++k)
                    r.picture.append(char((k * 31 + i) & 0xFF));
            t.append();
            t.setInteger(ColRecno, i + 1);
            t.setString(ColName, r.name);
            t.setString(ColPrice, r.price);
            t.setDate(ColDate, r.date);
            t.setBytes(ColNotes, r.notes);
            t.setBytes(ColPicture, r.picture);
            t.post();
            m_rows << r;
        }
        // a deleted row is hidden from readers that honour the flag
        t.gotoRecno(3);
        t.deleteRecord();
        m_rows.removeAt(2);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeTable();
    }

    // The script formats the price with two decimals and the date as ISO text to match the Row
    // fields. Missing notes and pictures become empty, matching an empty QByteArray and the empty
    // string that an invalid QDate gives.
    void dbfreadReadsRowsAndMemos() {
        int rc = 0;
        QByteArray err;
        const QString script = QStringLiteral(R"(
import json, sys, base64
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252', raw=False, ignore_missing_memofile=False)
rows = []
for r in t:
    pic = r['PICTURE']
    rows.append({'name': r['NAME'], 'price': None if r['PRICE'] is None else '%.2f' % r['PRICE'],
                 'date': r['BOUGHT'].isoformat() if r['BOUGHT'] else '',
                 'notes': r['NOTES'] or '',
                 'picture': base64.b64encode(pic if isinstance(pic, bytes) else b'').decode()})
print(json.dumps({'version': t.dbversion, 'rows': rows}))
)");
        const QByteArray out =
            runTool(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), script, folder() + QStringLiteral("/items.dbf")}, &rc, &err);
        // Only a missing Python module skips the test; any other failure of the script fails it.
        if (rc != 0 && err.contains("No module named"))
            QSKIP("python3-dbfread is not installed");
        QVERIFY2(rc == 0, err.constData());
        const QJsonObject doc = QJsonDocument::fromJson(out).object();
        const QJsonArray rows = doc.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), m_rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject r = rows[i].toObject();
            QCOMPARE(r.value(QStringLiteral("name")).toString(), m_rows[i].name);
            QCOMPARE(r.value(QStringLiteral("price")).toString(), m_rows[i].price);
            QCOMPARE(r.value(QStringLiteral("date")).toString(), m_rows[i].date.toString(Qt::ISODate));
            // dbfread decodes memos as cp1252 because the script asks for that encoding, so the
            // written bytes are decoded the same way before comparing.
            QCOMPARE(r.value(QStringLiteral("notes")).toString(), text::fromCp1252(m_rows[i].notes));
            // dbfread ends a binary value at its first 0x1F, the end mark dBASE leaves after text
            QByteArray picture = m_rows[i].picture;
            // Worked case: a picture whose first 0x1F is at byte 40 is compared on its first 40
            // bytes only.
            if (picture.indexOf('\x1F') >= 0)
                picture.truncate(picture.indexOf('\x1F'));
            QCOMPARE(QByteArray::fromBase64(r.value(QStringLiteral("picture")).toString().toLatin1()),
                     picture);
        }
    }

    // dbf_dump leaves out the deleted row: its line count must equal m_rows, which has that row
    // removed.
    void perlDbfDumpReadsRows() {
        if (!haveProgram(QStringLiteral("dbf_dump")))
            QSKIP("dbf_dump (libdbd-xbase-perl) is not installed");
        int rc = 0;
        QByteArray err;
        const QByteArray out =
            runTool(QStringLiteral("dbf_dump"),
                    {QStringLiteral("--fs"), QStringLiteral("|"), QStringLiteral("--fields"),
                     QStringLiteral("NAME,PRICE,BOUGHT"), folder() + QStringLiteral("/items.dbf")},
                    &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        const QList<QByteArray> lines = out.split('\n');
        QStringList got;
        for (const QByteArray &l : lines)
            if (!l.isEmpty())
                got << text::fromCp1252(l);
        QCOMPARE(got.size(), m_rows.size());
        for (int i = 0; i < got.size(); ++i) {
            const QStringList parts = got[i].split(QLatin1Char('|'));
            QCOMPARE(parts.value(0).trimmed(), m_rows[i].name);
            // Prices are compared as numbers, since the tool's spacing and decimals may differ
            // from the stored text.
            QCOMPARE(parts.value(1).trimmed().toDouble(), m_rows[i].price.toDouble());
            // Dates come out as yyyyMMdd, and an empty date as an empty field.
            QCOMPARE(parts.value(2).trimmed(), m_rows[i].date.isValid()
                                                   ? m_rows[i].date.toString(QStringLiteral("yyyyMMdd"))
                                                   : QString());
        }
    }

    // The row names follow BYPRICE's option pair {true, false} in writeTable.
    void perlIndexDumpAgreesOnTagOrder_data() {
        QTest::addColumn<QString>("tag");
        QTest::newRow("ascending") << "BYNAME";
        QTest::newRow("descending") << "BYPRICE";
    }
    // The last space-separated word of each index_dump line is taken as a record number. The list
    // must equal the record numbers met walking the same tag here.
    void perlIndexDumpAgreesOnTagOrder() {
        QFETCH(QString, tag);
        if (!haveProgram(QStringLiteral("index_dump")))
            QSKIP("index_dump (libdbd-xbase-perl) is not installed");
        int rc = 0;
        QByteArray err;
        const QByteArray out =
            runTool(QStringLiteral("index_dump"),
                    {QStringLiteral("--tag"), tag, folder() + QStringLiteral("/items.mdx")}, &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        QList<uint32_t> theirs;
        for (const QByteArray &line : out.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.isEmpty())
                continue;
            const qsizetype sp = l.lastIndexOf(' ');
            theirs << l.mid(sp + 1).toUInt();
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, tag);
        QList<uint32_t> ours;
        for (t.first(); !t.eof(); t.next())
            ours << t.recno();
        QCOMPARE(theirs, ours);
    }

    void gbdbfToolRoundTrip() {
        // GB_GBDBF is a path to the tool, set when the test is built.
        const QString tool = QStringLiteral(GB_GBDBF);
        const QString path = folder() + QStringLiteral("/tool.dbf");
        int rc = 0;
        QByteArray err;
        runTool(tool,
                {QStringLiteral("create"), path, QStringLiteral("NAME:C:20"), QStringLiteral("PRICE:N:10:2"),
                 QStringLiteral("BOUGHT:D"), QStringLiteral("NOTES:M")},
                &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        const QString csv = folder() + QStringLiteral("/in.csv");
        // The CSV covers a quoted value with CRLF inside, an empty date and empty notes, and
        // doubled quotes inside a quoted value.
        writeAll(csv, "NAME,PRICE,BOUGHT,NOTES\r\nzebra,1.50,2001-02-03,\"two\r\nlines\"\r\nApple,20,,"
                      "\r\nmango,3,,\"say \"\"hi\"\"\"\r\n");
        runTool(tool, {QStringLiteral("append"), path, csv}, &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        runTool(tool, {QStringLiteral("addtag"), path, QStringLiteral("N"), QStringLiteral("UPPER(NAME)")},
                &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        QByteArray out = runTool(
            tool, {QStringLiteral("dump"), path, QStringLiteral("--tag"), QStringLiteral("N")}, &rc, &err);
        QVERIFY2(rc == 0, err.constData());
        // In tag N order the rows come out as APPLE, MANGO, ZEBRA, prices with two decimals ("20"
        // becomes "20.00"), and quoting as in the input.
        QCOMPARE(out, QByteArray("NAME,PRICE,BOUGHT,NOTES\nApple,20.00,,\nmango,3.00,,\"say "
                                 "\"\"hi\"\"\"\nzebra,1.50,2001-02-03,\"two\r\nlines\"\n"));
        out = runTool(tool,
                      {QStringLiteral("dump"), path, QStringLiteral("--tag"), QStringLiteral("N"),
                       QStringLiteral("--start"), QStringLiteral("NAME=M"), QStringLiteral("--end"),
                       QStringLiteral("NAME=Z")},
                      &rc, &err);
        // With start M and end Z only mango is listed; zebra, although it begins with Z, is not.
        QCOMPARE(out, QByteArray("NAME,PRICE,BOUGHT,NOTES\nmango,3.00,,\"say \"\"hi\"\"\"\n"));
        out = runTool(tool, {QStringLiteral("check"), path}, &rc, &err);
        // Exit code 0 from check is the only sign of a sound table here; the output is not
        // examined.
        QCOMPARE(rc, 0);
        out = runTool(tool, {QStringLiteral("info"), path}, &rc, &err);
        QVERIFY(out.contains("N UPPER(NAME)"));
        QVERIFY(out.contains("records: 3"));
        runTool(tool, {QStringLiteral("pack"), path}, &rc, &err);
        QCOMPARE(rc, 0);
        runTool(tool, {QStringLiteral("reindex"), path}, &rc, &err);
        QCOMPARE(rc, 0);
        runTool(tool, {QStringLiteral("deltag"), path, QStringLiteral("N")}, &rc, &err);
        QCOMPARE(rc, 0);
        // a broken index is reported and the exit code says so
        QByteArray mdx = readAll(folder() + QStringLiteral("/tool.mdx"));
        runTool(tool, {QStringLiteral("addtag"), path, QStringLiteral("N"), QStringLiteral("UPPER(NAME)")},
                &rc, &err);
        mdx = readAll(folder() + QStringLiteral("/tool.mdx"));
        // Cutting the last 1024 bytes of the rebuilt index must make check exit with 1 and print
        // what it found.
        mdx.truncate(mdx.size() - 1024);
        writeAll(folder() + QStringLiteral("/tool.mdx"), mdx);
        out = runTool(tool, {QStringLiteral("check"), path}, &rc, &err);
        QCOMPARE(rc, 1);
        QVERIFY(!out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInterop)
#include "tst_interop.moc"
