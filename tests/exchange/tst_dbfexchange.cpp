// Export to and import from DBF files of the exchange folder: names reduced to a bare file name,
// the export read back by Debian's python3-dbfread, overwrite only when asked, a table of
// another structure refused before anything is appended, a missing file, counts.

#include "exchange/dbfexchange.h"
#include "exchange/exchangefields.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include "support/bookfixture.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace gb;
using namespace gb::exchange;
using test::BookFixture;

namespace {

// Each text is taken as UTF-8, so "Straße" compares equal to the values read back.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// These are table column numbers. kSmallPicture holds bytes that are not text.
constexpr int kName = 2, kProducer = 3, kPurchased = 7, kPrice = 10, kSmallPicture = 11, kNotes = 23;
// This fixed path is used both to look for dbfread and to run the read-back.
const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

class TestDbfExchange : public QObject {
    Q_OBJECT

    BookFixture m_book;
    BookFixture m_target;

    // This view carries the book's index, so an export follows the index order set at 528.
    RecordView view() { return {&m_book.data(), &m_book.index(), 'A'}; }

private Q_SLOTS:
    void init() {
        QVERIFY(m_book.open());
        QVERIFY(m_target.open());
    }
    void cleanup() {
        m_book.close();
        m_target.close();
    }

    // Each given name is reduced to a bare file name: folders dropped, cut at the first full stop,
    // upper-cased, with ".DBF" added.
    void bareFileNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << QStringLiteral("stock") << QStringLiteral("STOCK.DBF");
        QTest::newRow("cut at the first full stop")
            << QStringLiteral("stock.2024.txt") << QStringLiteral("STOCK.DBF");
        // Only the last part of a path is kept, so "../../etc/passwd" becomes PASSWD.DBF.
        QTest::newRow("folders up") << QStringLiteral("../../etc/passwd") << QStringLiteral("PASSWD.DBF");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x.dbf") << QStringLiteral("X.DBF");
        // A backslash also separates folders.
        QTest::newRow("Windows path") << QStringLiteral("C:\\data\\old.dbf") << QStringLiteral("OLD.DBF");
        QTest::newRow("nothing left") << QStringLiteral("../") << QString();
        // An empty result means the name is refused. Here cutting at the first full stop leaves
        // nothing.
        QTest::newRow("dot file") << QStringLiteral(".hidden") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("wildcards") << QStringLiteral("*.*") << QString();
    }
    void bareFileNames() {
        QFETCH(QString, given);
        QFETCH(QString, file);
        QCOMPARE(dbfFileName(given), file);
    }

    // Nothing outside the exchange folder is written, whatever the name.
    void exportStaysInTheExchangeFolder() {
        m_book.addRecords({QStringLiteral("one")});
        const ExchangeResult r =
            DbfExporter(m_book.folders).run(view(), QStringLiteral("../../outside.txt"), false);
        // The exchange folder is EXPIMP under the data folder.
        const QString folder = QDir(m_book.folders.dataFolder).filePath(QStringLiteral("EXPIMP"));
        QCOMPARE(r.path, QDir(folder).filePath(QStringLiteral("OUTSIDE.DBF")));
        QVERIFY(QFileInfo::exists(r.path));
        // Nothing appears where the relative name would have pointed.
        QVERIFY(!QFileInfo::exists(
            QDir(m_book.folders.dataFolder).filePath(QStringLiteral("../../outside.DBF"))));
        // The success message is the fixed text, a line break, then the path.
        QCOMPARE(DbfExporter::successMessage(r.path),
                 ExchangeResult::kExportedSuccessfully + QLatin1Char('\n') + r.path);
    }

    // The export holds every column of every record, in the order of the view; dbfread reads it,
    // and the import brings the records back with new record numbers.
    void roundTripReadByDbfread() {
        m_book.addRecord({{kName, QStringLiteral("zeta")},
                          {kProducer, QStringLiteral("Straße")},
                          {kPurchased, QDate(2020, 5, 17)},
                          {kPrice, 99.95},
                          {kNotes, QStringLiteral("line 1\r\nline 2\r\nline 3")},
                          {kSmallPicture, QByteArray("\x89PNG not really", 15)}});
        m_book.addRecord({{kName, QStringLiteral("alpha")}});
        m_book.addRecord({{kName, QStringLiteral("Mike")}});
        // Ascending order puts "Mike" between "alpha" and "zeta", so case is not counted. By plain
        // character codes "Mike" would come first.
        QVERIFY(m_book.sortBy(kName, true));
        DbfExporter exporter(m_book.folders);
        const ExchangeResult out = exporter.run(view(), QStringLiteral("export"), false);
        QCOMPARE(out.read, 3);
        QCOMPARE(out.written, 3);
        QCOMPARE(out.refused, 0);

        // execute returns python3's exit code, and 0 means dbfread can be imported. Without it,
        // the read-back is skipped with a warning and the rest still runs.
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbfread")}) == 0) {
            QProcess p;
            p.start(kPython,
                    {QStringLiteral("-c"),
                     QStringLiteral("import json, sys\nfrom dbfread import DBF\n"
                                    "rows = [dict(NAME=r['NAME'], PRODUCER=r['PRODUCER'], "
                                    "PRICE=r['PRICE'], PURCHASED=str(r['PURCHASED']), NOTES=r['NOTES'])"
                                    " for r in DBF(sys.argv[1], encoding='cp1252')]\n"
                                    "print(json.dumps(rows))\n"),
                     out.path});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows.at(0).toObject().value(QStringLiteral("NAME")).toString(), QStringLiteral("alpha"));
            QCOMPARE(rows.at(1).toObject().value(QStringLiteral("NAME")).toString(), QStringLiteral("Mike"));
            const QJsonObject z = rows.at(2).toObject();
            QCOMPARE(z.value(QStringLiteral("NAME")).toString(), QStringLiteral("zeta"));
            QCOMPARE(z.value(QStringLiteral("PRODUCER")).toString(), QStringLiteral("Straße"));
            QCOMPARE(z.value(QStringLiteral("PRICE")).toDouble(), 99.95);
            QCOMPARE(z.value(QStringLiteral("PURCHASED")).toString(), QStringLiteral("2020-05-17"));
            // Read back by dbfread, the memo keeps its CRLF line ends.
            QCOMPARE(z.value(QStringLiteral("NOTES")).toString(),
                     QStringLiteral("line 1\r\nline 2\r\nline 3"));
        } else {
            qWarning("python3-dbfread is not installed: the export is not read back by it");
        }

        // Into another installation: the files are copied into its exchange folder.
        const QString targetFolder = exchangeFolder(m_target.folders);
        // The file goes to IN.DBF in the target's exchange folder, and "in.txt" at 567 reduces to
        // that same name.
        dbase::engine::copyTable(out.path, QDir(targetFolder).filePath(QStringLiteral("IN.DBF")));
        // This existing record shows that the import appends after it rather than replacing the
        // table.
        m_target.addRecords({QStringLiteral("already there")});
        const ExchangeResult in =
            DbfImporter(m_target.folders).run(m_target.data(), QStringLiteral("in.txt"));
        QCOMPARE(in.read, 3);
        QCOMPARE(in.written, 3);
        QCOMPARE(in.refused, 0);
        QVERIFY(in.complete());
        QCOMPARE(in.importMessage(), ExchangeResult::kImportedSuccessfully);
        dbase::DbfTable &t = m_target.data();
        // The existing record comes first, followed by the file's records in export order.
        QCOMPARE(m_target.texts(kName), (strings({"already there", "alpha", "Mike", "zeta"})));
        // New numbers from the counter, not those of the file.
        QList<qint64> numbers;
        for (t.first(); !t.eof(); t.next())
            numbers << t.asInteger(store::kRecordNumberColumn);
        // The numbers must run on by one from the first record's number, whatever numbers the file
        // carried.
        QCOMPARE(numbers, (QList<qint64>{numbers[0], numbers[0] + 1, numbers[0] + 2, numbers[0] + 3}));
        t.last();
        QCOMPARE(t.asString(kProducer), QStringLiteral("Straße"));
        QCOMPARE(t.asDate(kPurchased), QDate(2020, 5, 17));
        QCOMPARE(t.asFloat(kPrice), 99.95);
        QCOMPARE(t.memoLines(kNotes), (strings({"line 1", "line 2", "line 3"})));
        QCOMPARE(t.asBytes(kSmallPicture), QByteArray("\x89PNG not really", 15));
    }

    // An existing file is replaced only when the user said yes.
    void overwriteOnlyWhenAsked() {
        m_book.addRecords({QStringLiteral("one")});
        DbfExporter exporter(m_book.folders);
        // exists reduces the name like run does. After the export, "TWICE.txt" also finds
        // TWICE.DBF.
        QVERIFY(!exporter.exists(QStringLiteral("twice")));
        exporter.run(view(), QStringLiteral("twice"), false);
        QVERIFY(exporter.exists(QStringLiteral("TWICE.txt")));
        try {
            // A second export to the same name without overwrite throws kCannotCreate.
            exporter.run(view(), QStringLiteral("twice"), false);
            QFAIL("no message");
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(), DbfExporter::kCannotCreate);
        }
        m_book.addRecords({QStringLiteral("two")});
        // With overwrite, the new file holds both records now in the book.
        const ExchangeResult again = exporter.run(view(), QStringLiteral("twice"), true);
        QCOMPARE(again.written, 2);
    }

    // A table of another structure is refused before anything is appended.
    void foreignStructureIsRefusedFirst_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("fewer columns") << 0;
        QTest::newRow("a column renamed") << 1;
        QTest::newRow("a column of another type") << 2;
    }
    void foreignStructureIsRefusedFirst() {
        QFETCH(int, change);
        // The program's own structure, changed below in one of three ways.
        dbase::FieldList fields = store::dataTemplateFields();
        if (change == 0)
            fields.removeLast();
        else if (change == 1)
            fields[5].name = "OTHER";
        else
            fields[10].type = 'C'; // PRICE
        const QString folder = exchangeFolder(m_target.folders);
        dbase::engine::createTable(folder, QStringLiteral("FOREIGN.DBF"), fields, false);
        {
            dbase::DbfTable t;
            t.setFolder(folder);
            t.setFileName(QStringLiteral("FOREIGN.DBF"));
            t.open();
            // The foreign file holds a record, so a refusal can be told apart from an empty
            // import.
            t.append();
            t.setString(2, QStringLiteral("should not arrive"));
            t.post();
        }
        // structureProblem reports the changed field list.
        QCOMPARE(DbfImporter::structureProblem(fields).isEmpty(), false);
        try {
            DbfImporter(m_target.folders).run(m_target.data(), QStringLiteral("foreign"));
            QFAIL("no message");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("is not a table of this program")),
                     qPrintable(e.message()));
        }
        // Nothing may be appended before the structure is refused.
        QCOMPARE(m_target.data().rowCount(), 0);
    }

    void missingFileCannotBeOpened() {
        try {
            DbfImporter(m_target.folders).run(m_target.data(), QStringLiteral("nothing"));
            QFAIL("no message");
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(), DbfImporter::kCannotOpen);
        }
        // The program's own structure raises no problem.
        QVERIFY(DbfImporter::structureProblem(store::dataTemplateFields()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDbfExchange)
#include "tst_dbfexchange.moc"
