// Export to and import from text files: round trips with every separator and delimiter, the
// bytes of a memo, and the faults mended: the last line without a line end, a short line that
// must not fill the next line's record, delimiters doubled, values that hold the separator
// noted, files that cannot be made or opened, no separator, no field, counts, the success
// message only when nothing was refused, cancel, and the order of the letter tabs.

#include "exchange/exchangefields.h"
#include "exchange/recordwriter.h"
#include "exchange/textexporter.h"
#include "exchange/textimporter.h"
#include "platform/dbase/dberror.h"
#include "store/recordschema.h"
#include "store/session.h"

#include "support/bookfixture.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::exchange;
using test::BookFixture;
using test::RecordValues;

namespace {

QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

constexpr int kName = 2, kProducer = 3, kCategory = 4, kPurchased = 7, kPrice = 10, kShortNote = 15,
              kCustom5 = 21, kAttachment = 22, kNotes = 23;

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

ValueStyle plainStyle() {
    ValueStyle s;
    s.decimal = QLatin1Char('.');
    s.group = QLatin1Char(',');
    s.dateSeparator = QLatin1Char('/');
    return s;
}

// The records the round trips carry.
QList<RecordValues> sampleRecords() {
    return {
        {{kName, QStringLiteral("Monitor \"Ultra\", 27 inch")},
         {kProducer, QStringLiteral("Acme, Inc.")},
         {kPurchased, QDate(2024, 2, 29)},
         {kPrice, 1234.5},
         {kCustom5, QDate(1999, 1, 1)},
         {kNotes, QStringLiteral("line 1\r\nline 2\r\nline 3")},
         {kAttachment, QString(254, QLatin1Char('a'))}},
        {{kName, QStringLiteral("Keyboard")},
         {kShortNote, QStringLiteral("a 'quoted' note; with \"both\"")},
         {kNotes, QString(300, QLatin1Char('m'))}},
        {{kName, QStringLiteral("Mouse")}, {kPrice, -3.25}},
    };
}

} // namespace

class TestTextExchange : public QObject {
    Q_OBJECT

    BookFixture m_book;   // exported from
    BookFixture m_target; // imported into
    store::RecordSchema m_schema;
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    RecordView view() { return {&m_book.data(), nullptr, 'A'}; }

    // Every exchangeable field of every record in the table, in its current order.
    QList<QStringList> snapshot(BookFixture &book) {
        QList<QStringList> out;
        ValueFormat format(m_schema, ValueStyle::spreadsheet());
        dbase::DbfTable &t = book.data();
        for (t.first(); !t.eof(); t.next()) {
            QStringList r;
            for (int n : exchangeableFields())
                r << format.text(t, n);
            out << r;
        }
        return out;
    }

    TextOptions options(char separator, char delimiter) {
        TextOptions o;
        o.fields = exchangeableFields();
        o.separator = separator;
        o.delimiter = delimiter;
        return o;
    }

private Q_SLOTS:
    void init() {
        m_schema = store::RecordSchema();
        m_schema.dateFormats = {settings::MonthDayYear, settings::DayMonthYear, settings::YearOnly};
        QVERIFY(m_book.open());
        QVERIFY(m_target.open());
    }
    void cleanup() {
        m_book.close();
        m_target.close();
    }

    void roundTrip_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<char>("delimiter");
        QTest::newRow("tabs, nothing") << '\t' << char(0);
        QTest::newRow("tabs, quotes") << '\t' << '"';
        QTest::newRow("commas, quotes") << ',' << '"';
        QTest::newRow("semicolons, apostrophes") << ';' << '\'';
        QTest::newRow("commas, apostrophes") << ',' << '\'';
    }
    void roundTrip() {
        QFETCH(char, separator);
        QFETCH(char, delimiter);
        for (const RecordValues &r : sampleRecords())
            m_book.addRecord(r);
        const QList<QStringList> before = snapshot(m_book);
        const QString file = path(QStringLiteral("roundtrip.txt"));
        const TextOptions o = options(separator, delimiter);
        const ExchangeResult out = TextExporter(m_schema, o, plainStyle()).run(view(), file);
        QCOMPARE(out.read, 3);
        QCOMPARE(out.written, 3);
        QCOMPARE(out.refused, 0);
        QCOMPARE(out.noted, 0); // nothing that would not read back

        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.read, 3);
        QCOMPARE(in.written, 3);
        QCOMPARE(in.refused, 0);
        QVERIFY2(in.complete(), qPrintable(in.details().join(QLatin1Char('\n'))));
        QCOMPARE(in.importMessage(), ExchangeResult::kImportedSuccessfully);
        QCOMPARE(snapshot(m_target), before);
    }

    // The memo of three lines as the file has it, with and without quotes.
    void memoBytes_data() {
        QTest::addColumn<char>("delimiter");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("nothing") << char(0) << QByteArray("Printer\t\x03line 1\r\nline 2\r\nline 3\x03\r\n");
        QTest::newRow("quotes") << '"'
                                << QByteArray("\"Printer\"\t\"\x03line 1\r\nline 2\r\nline 3\x03\"\r\n");
    }
    void memoBytes() {
        QFETCH(char, delimiter);
        QFETCH(QByteArray, line);
        m_book.addRecord(
            {{kName, QStringLiteral("Printer")}, {kNotes, QStringLiteral("line 1\r\nline 2\r\nline 3")}});
        TextOptions o = options('\t', delimiter);
        o.fields = {1, 22};
        const QString file = path(QStringLiteral("memo.txt"));
        TextExporter(m_schema, o, plainStyle()).run(view(), file);
        QCOMPARE(readAll(file), line);
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.written, 1);
        m_target.data().first();
        QCOMPARE(m_target.data().memoLines(kNotes), (strings({"line 1", "line 2", "line 3"})));
    }

    // A delimiter inside a value is doubled, which the import reads as one.
    void exportDoublesTheDelimiter() {
        m_book.addRecord({{kName, QStringLiteral("say \"hi\", twice")}, {kProducer, QStringLiteral("\"")}});
        TextOptions o = options(',', '"');
        o.fields = {1, 2};
        const QString file = path(QStringLiteral("quotes.txt"));
        const ExchangeResult out = TextExporter(m_schema, o, plainStyle()).run(view(), file);
        QCOMPARE(out.noted, 0);
        QCOMPARE(readAll(file), QByteArray("\"say \"\"hi\"\", twice\",\"\"\"\"\r\n"));
        TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        m_target.data().first();
        QCOMPARE(m_target.data().asString(kName), QStringLiteral("say \"hi\", twice"));
        QCOMPARE(m_target.data().asString(kProducer), QStringLiteral("\""));
    }

    // Without a delimiter, a value that holds the separator or a line end is noted: it will not
    // read back as it was. It is written all the same.
    void exportWithoutDelimiterNotesTheSeparator_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("note");
        QTest::newRow("separator") << QStringLiteral("Acme, Inc.") << QStringLiteral("separator");
        QTest::newRow("line end") << QStringLiteral("two\r\nlines") << QStringLiteral("line end");
    }
    void exportWithoutDelimiterNotesTheSeparator() {
        QFETCH(QString, value);
        QFETCH(QString, note);
        m_book.addRecord({{kName, QStringLiteral("one")}});
        m_book.addRecord({{kName, QStringLiteral("two")}, {kProducer, value}});
        TextOptions o = options(',', 0);
        o.fields = {1, 2};
        const ExchangeResult out =
            TextExporter(m_schema, o, plainStyle()).run(view(), path(QStringLiteral("n.txt")));
        QCOMPARE(out.written, 2);
        QCOMPARE(out.noted, 1);
        QVERIFY2(out.notes.first().startsWith(QStringLiteral("Record 2, Producer:")),
                 qPrintable(out.notes.first()));
        QVERIFY(out.notes.first().contains(note));
        QVERIFY(!out.complete());
    }

    // The last line without a line end is a record like the others.
    void lastLineWithoutLineEnd() {
        const QString file = path(QStringLiteral("last.txt"));
        write(file, "one\tAcme\r\ntwo\tBeta");
        TextOptions o = options('\t', 0);
        o.fields = {1, 2};
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.read, 2);
        QCOMPARE(in.written, 2);
        QCOMPARE(m_target.texts(kProducer), (strings({"Acme", "Beta"})));
    }

    // A line end outside a memo or an enclosed value ends the record: a short line does not
    // take the next line's values, and its missing fields get a new record's values.
    void shortLineEndsItsRecord_data() {
        QTest::addColumn<char>("delimiter");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << char(0) << QByteArray("one\tAcme\t12.5\r\ntwo\r\nthree\tGamma\t7\r\n");
        QTest::newRow("quotes")
            << '"' << QByteArray("\"one\"\t\"Acme\"\t\"12.5\"\r\n\"two\"\r\n\"three\"\t\"Gamma\"\t\"7\"\r\n");
    }
    void shortLineEndsItsRecord() {
        QFETCH(char, delimiter);
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("short.txt"));
        write(file, bytes);
        TextOptions o = options('\t', delimiter);
        o.fields = {1, 2, 9};
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.read, 3);
        QCOMPARE(in.written, 3);
        QCOMPARE(in.noted, 1);
        QVERIFY2(in.notes.first().startsWith(QStringLiteral("Line 2: 1 values for 3 fields")),
                 qPrintable(in.notes.first()));
        QCOMPARE(m_target.texts(kName), (strings({"one", "two", "three"})));
        QCOMPARE(m_target.texts(kProducer), (strings({"Acme", "", "Gamma"})));
        dbase::DbfTable &t = m_target.data();
        t.first();
        t.next();
        QVERIFY(t.isEmpty(kPrice));
        t.next();
        QCOMPARE(t.asFloat(kPrice), 7.0);
    }

    // A line with more values than fields: the extra ones are left out, and that is noted.
    void longLineLeavesTheRestOut() {
        const QString file = path(QStringLiteral("long.txt"));
        write(file, "one,Acme,extra,more\r\ntwo,Beta\r\n");
        TextOptions o = options(',', 0);
        o.fields = {1, 2};
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.written, 2);
        QCOMPARE(in.noted, 1);
        QVERIFY(in.notes.first().startsWith(
            QStringLiteral("Line 1: 4 values for 2 fields; the last 2 are left out")));
        QCOMPARE(m_target.texts(kProducer), (strings({"Acme", "Beta"})));
    }

    // Values the fields cannot take: noted, the field left as in a new record.
    void valuesThatAreNoNumberOrDate() {
        const QString file = path(QStringLiteral("bad.txt"));
        write(file, "one\tabc\t31/02/2020\r\ntwo\t1,234.50\t29/02/2020\r\n");
        TextOptions o = options('\t', 0);
        o.fields = {1, 9, 7}; // Installation Date is day/month/year here
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.written, 2);
        QCOMPARE(in.refused, 0);
        QCOMPARE(in.noted, 2);
        QVERIFY(in.notes.at(0).contains(QStringLiteral("\"abc\" is no number for Price:")));
        QVERIFY(in.notes.at(1).contains(QStringLiteral("\"31/02/2020\" is no date for Installation Date:")));
        QVERIFY(in.importMessage() != ExchangeResult::kImportedSuccessfully);
        dbase::DbfTable &t = m_target.data();
        t.first();
        QVERIFY(t.isEmpty(kPrice));
        QVERIFY(!t.asDate(8).isValid());
        t.next();
        QCOMPARE(t.asFloat(kPrice), 1234.5);
        QCOMPARE(t.asDate(8), QDate(2020, 2, 29));
    }

    // A year-only date goes out as the year and comes back as the 1st of January; another day of
    // that year is noted, since it comes back as the 1st of January too.
    void yearOnlyDate() {
        m_book.addRecord({{kName, QStringLiteral("a")}, {kCustom5, QDate(1999, 1, 1)}});
        m_book.addRecord({{kName, QStringLiteral("b")}, {kCustom5, QDate(2001, 6, 15)}});
        TextOptions o = options('\t', 0);
        o.fields = {1, 20};
        const QString file = path(QStringLiteral("year.txt"));
        const ExchangeResult out = TextExporter(m_schema, o, plainStyle()).run(view(), file);
        QCOMPARE(readAll(file), QByteArray("a\t1999\r\nb\t2001\r\n"));
        QCOMPARE(out.noted, 1);
        QVERIFY(out.notes.first().contains(QStringLiteral("2001-06-15 is written as its year alone")));
        TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        m_target.data().first();
        QCOMPARE(m_target.data().asDate(kCustom5), QDate(1999, 1, 1));
    }

    // A value longer than its column is cut to it and noted.
    void valueLongerThanItsColumn() {
        const QString file = path(QStringLiteral("wide.txt"));
        write(file, QByteArray(300, 'w') + "\r\n");
        TextOptions o = options('\t', 0);
        o.fields = {1};
        const ExchangeResult in = TextImporter(m_schema, o, plainStyle()).run(m_target.data(), file);
        QCOMPARE(in.written, 1);
        QCOMPARE(in.noted, 1);
        QVERIFY(in.notes.first().contains(QStringLiteral("cut to its 50 characters")));
        m_target.data().first();
        QCOMPARE(m_target.data().asString(kName), QString(50, QLatin1Char('w')));
    }

    void failuresGiveAMessage_data() {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<char>("separator");
        QTest::addColumn<bool>("noFields");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("/nonexistent-folder/x.txt");
        QTest::newRow("export: no separator")
            << true << char(0) << false << QString() << TextOptions::kNoSeparator;
        QTest::newRow("import: no separator")
            << false << char(0) << false << QString() << TextOptions::kNoSeparator;
        QTest::newRow("export: no field") << true << '\t' << true << QString() << TextOptions::kNoFields;
        QTest::newRow("import: no field") << false << '\t' << true << QString() << TextOptions::kNoFields;
        QTest::newRow("export: cannot create")
            << true << '\t' << false << missing << TextExporter::cannotCreate(missing);
        QTest::newRow("import: cannot open")
            << false << '\t' << false << missing << TextImporter::cannotOpen(missing);
        QTest::newRow("same characters") << true << '"' << false << QString() << TextOptions::kSameCharacters;
    }
    void failuresGiveAMessage() {
        QFETCH(bool, exporting);
        QFETCH(char, separator);
        QFETCH(bool, noFields);
        QFETCH(QString, file);
        QFETCH(QString, message);
        m_book.addRecord({{kName, QStringLiteral("one")}});
        TextOptions o = options(separator, '"');
        if (noFields)
            o.fields.clear();
        if (file.isEmpty()) {
            file = path(QStringLiteral("f.txt"));
            write(file, "x\r\n");
        }
        try {
            if (exporting)
                TextExporter(m_schema, o).run(view(), file);
            else
                TextImporter(m_schema, o).run(m_target.data(), file);
            QFAIL("no message");
        } catch (const ExchangeError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(m_target.data().rowCount(), 0);
    }

    // A record the table refuses is counted with its reason, the others go on; the success
    // message is not given.
    void refusedRecordsAreCounted() {
        const QString file = path(QStringLiteral("refuse.txt"));
        write(file, "one\r\nREFUSE\r\nthree\r\n");
        m_target.data().beforePost = [](dbase::DbfTable &t) {
            if (t.asString(kName) == QLatin1String("REFUSE"))
                throw dbase::DbError(QStringLiteral("the record is held by someone else"));
        };
        TextOptions o = options('\t', 0);
        o.fields = {1};
        const ExchangeResult in = TextImporter(m_schema, o).run(m_target.data(), file);
        m_target.data().beforePost = nullptr;
        QCOMPARE(in.read, 3);
        QCOMPARE(in.written, 2);
        QCOMPARE(in.refused, 1);
        QCOMPARE(in.refusals, QStringList{QStringLiteral("Line 2: the record is held by someone else")});
        QCOMPARE(in.counts(), QStringLiteral("Records read: 3, written: 2, refused: 1."));
        QVERIFY(in.importMessage().startsWith(in.counts()));
        QVERIFY(!in.importMessage().contains(ExchangeResult::kImportedSuccessfully));
        QCOMPARE(m_target.texts(kName), (strings({"one", "three"})));
    }

    // Cancel keeps what was imported and says how many. The progress hears of the records
    // between two runs of saved records.
    void cancelKeepsWhatWasImported() {
        const QString file = path(QStringLiteral("many.txt"));
        const int runRows = RecordWriter::kRunRows;
        QByteArray bytes;
        for (int i = 1; i <= 2 * runRows + 20; ++i)
            bytes += "record " + QByteArray::number(i) + "\r\n";
        write(file, bytes);
        TextOptions o = options('\t', 0);
        o.fields = {1};
        Progress progress;
        QString caption;
        qint64 lastPosition = 0, total = 0;
        QList<qint64> seen;
        progress.caption = [&](const QString &c) { caption = c; };
        progress.step = [&](const ProgressStep &s) {
            lastPosition = s.position;
            total = s.total;
            seen << s.records;
            return s.records < runRows;
        };
        const ExchangeResult in = TextImporter(m_schema, o).run(m_target.data(), file, progress);
        QCOMPARE(caption, TextImporter::kCaption);
        QVERIFY(in.cancelled);
        QCOMPARE(seen, QList<qint64>{runRows});
        QCOMPARE(in.written, runRows);
        QVERIFY(lastPosition > 0 && lastPosition < bytes.size());
        QCOMPARE(total, bytes.size());
        QVERIFY(in.counts().contains(
            QStringLiteral("Cancelled: the %1 records written before are kept.").arg(runRows)));
        QCOMPARE(m_target.data().rowCount(), runRows);
        QVERIFY(m_target.data().check().isEmpty());
    }

    // With letter tabs the records go out letter by letter from A to Z, and the left page's
    // letter range is back afterwards.
    void exportInTheOrderOfTheView() {
        m_book.addRecords({QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("charlie"),
                           QStringLiteral("bravo"), QStringLiteral("1st")});
        QVERIFY(m_book.sortBy(kName, true));
        QVERIFY(m_book.index().applyLetterRange('C'));
        TextOptions o = options('\t', 0);
        o.fields = {1};
        QStringList captions;
        Progress progress;
        progress.caption = [&](const QString &c) { captions << c; };
        const QString file = path(QStringLiteral("order.txt"));
        const ExchangeResult out =
            TextExporter(m_schema, o).run({&m_book.data(), &m_book.index(), 'C'}, file, progress);
        QCOMPARE(out.written, 5);
        QCOMPARE(readAll(file), QByteArray("1st\r\nAlpha\r\nbravo\r\ncharlie\r\ndelta\r\n"));
        QCOMPARE(captions.size(), 27);
        QCOMPARE(captions.at(1), QStringLiteral("Exporting. Please Wait... (A)"));
        QCOMPARE(m_book.texts(kName), QStringList{QStringLiteral("charlie")});

        // Without letter tabs: the order of the tag, from the first record.
        QVERIFY(m_book.sortBy(kName, false));
        TextExporter(m_schema, o).run({&m_book.data(), &m_book.index(), 'A'}, file);
        QCOMPARE(readAll(file), QByteArray("1st\r\nAlpha\r\nbravo\r\ncharlie\r\ndelta\r\n"));
    }

    // The gauge of an export: in the table's physical order the rows' numbers of the file
    // (deleted rows included, nothing counted beforehand), in a tag's order the records counted.
    void exportGauge() {
        QStringList names;
        for (int i = 1; i <= 600; ++i)
            names << QStringLiteral("item %1").arg(i, 3, 10, QLatin1Char('0'));
        m_book.addRecords(names);
        dbase::DbfTable &t = m_book.data();
        for (uint32_t r : {7u, 300u, 599u, 600u}) {
            t.gotoRecno(r);
            t.deleteRecord();
        }
        TextOptions o = options('\t', 0);
        o.fields = {1};
        const QString file = path(QStringLiteral("gauge.txt"));
        for (const bool physical : {true, false}) {
            QVERIFY(m_book.sortBy(kName, false));
            if (physical)
                t.setCurrentTag(QString());
            QList<ProgressStep> steps;
            Progress progress;
            progress.step = [&](const ProgressStep &s) {
                steps << s;
                return true;
            };
            const ExchangeResult out = TextExporter(m_schema, o).run({&t, nullptr, 'A'}, file, progress);
            QCOMPARE(out.written, 596);
            QVERIFY(steps.size() >= 3);
            QCOMPARE(steps.constLast().total, physical ? 600 : 596);
            QCOMPARE(steps.constLast().position, physical ? 598 : 596);
            for (qsizetype i = 1; i < steps.size(); ++i)
                QVERIFY(steps.at(i).position >= steps.at(i - 1).position);
        }
    }

    // Import is offered only to users who may change the current database.
    void importIsNotOfferedToReadOnlyUsers() {
        store::Session session;
        session.supervisor = false;
        session.publicAccess = store::Session::ReadOnly;
        app::Folders folders = m_book.folders;
        folders.databaseFolder = folders.publicDataFolder();
        QVERIFY(!importAllowed(session, folders));
        session.publicAccess = store::Session::ReadWrite;
        QVERIFY(importAllowed(session, folders));
    }

    void fieldChoice() {
        const QVector<int> fields = exchangeableFields();
        QCOMPARE(fields.size(), 21);
        QVERIFY(!fields.contains(10) && !fields.contains(23));
        QCOMPARE(fieldsOfLabels(m_schema, {QStringLiteral("notes:"), QStringLiteral("NAME:"),
                                           QStringLiteral("Picture:"), QStringLiteral("nothing")}),
                 (QVector<int>{22, 1}));
        QCOMPARE(fieldLabels(m_schema, {1, 9}), (strings({"Name:", "Price:"})));
    }
};

QTEST_GUILESS_MAIN(TestTextExchange)
#include "tst_textexchange.moc"
