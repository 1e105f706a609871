/*
 * Exercises the dbase table layer through Qt Test: each private slot builds tables in a temporary
 * folder, drives a DbfTable through appends, edits, deletes, tags, ranges, batch runs and read
 * runs, and checks what reads back or lands on disk. Helpers at the top create the sample table,
 * add rows, walk the current order forward or backward, and write foreign table files byte by
 * byte. init checks the folder before each test and cleanup removes its top-level files
 * afterwards. Codec tests call fieldcodec directly on one-column record buffers and check the
 * results against std::from_chars or QString parsing. Several tests build two tables the same way
 * and compare their files byte for byte or their row orders tag by tag.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "support/dbtestutil.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <optional>
#include <string>

using namespace gb::dbase;
using namespace gb::test;

// Every test slot runs against the same temporary folder, and the helpers are members so they can
// reach it through folder().
class TestTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every table path in the tests is built from this folder, so all files stay inside the
    // temporary directory and are removed with it.
    QString folder() const { return m_dir.path(); }

    // Creates the sample table from the shared field list; tests that need a second table call it
    // again with another name, and lookupIgnoresLetterCase passes an upper-case one.
    void makeSample(const QString &name = QStringLiteral("items.dbf")) {
        engine::createTable(folder(), name, sampleFields(), true);
    }
    // Adds and saves one row: append() starts a record, the setters fill name, price and date, and
    // post() writes it. A default QDate is invalid, and the round-trip test reads such a date back
    // as an empty column.
    static void addRow(DbfTable &t, const QString &name, double price, const QDate &date = {},
                       const QByteArray &notes = {}) {
        t.append();
        t.setString(ColName, name);
        t.setFloat(ColPrice, price);
        t.setDate(ColDate, date);
        // Notes are set only when given, so rows added without them keep an empty memo, which
        // packCompactsTheMemoFile counts as taking no memo blocks.
        if (!notes.isEmpty())
            t.setBytes(ColNotes, notes);
        t.post();
    }
    static QStringList names(DbfTable &t) {
        QStringList out;
        // Walks the current order, whether tag or physical and with any applied range, from
        // first() until eof(), so the table is left at eof afterwards.
        for (t.first(); !t.eof(); t.next())
            out << t.asString(ColName);
        return out;
    }
    // A table file written byte by byte, as another program could have: fields are
    // "NAME:TYPE:WIDTH", records the bytes after each deletion flag.
    void writeTable(const QString &name, uint8_t version, const QStringList &fields,
                    const QList<QByteArray> &records) {
        // Starts at 1 for the deletion flag at the head of every record, and each field adds its
        // width: NAME:C:3, DAY:D:3 and NUM:I:1 give 1+3+3+1 = 8.
        int recordLength = 1;
        QByteArray descriptors;
        for (const QString &column : fields) {
            const QStringList p = column.split(QLatin1Char(':'));
            // Each field descriptor is 32 bytes, with the name from offset 0, the type letter at
            // 11 and the width at 16; every other byte stays zero.
            QByteArray d(32, '\0');
            d.replace(0, p[0].size(), p[0].toLatin1());
            d[11] = p[1].at(0).toLatin1();
            d[16] = char(p[2].toInt());
            descriptors += d;
            recordLength += p[2].toInt();
        }
        // The header is the 32-byte table header, the descriptors and one terminator byte, so
        // three fields give 32+96+1 = 129.
        const int headerLength = 32 + int(descriptors.size()) + 1;
        QByteArray dbf(32, '\0');
        dbf[0] = char(version);
        dbf[1] = 124;
        dbf[2] = 1;
        dbf[3] = 1;
        // The record count goes into byte 4 alone, so this helper serves lists of fewer than 256
        // records; bytes 5 to 7 stay zero.
        dbf[4] = char(records.size());
        // Header length and record length are stored low byte first, in bytes 8–9 and 10–11.
        dbf[8] = char(headerLength & 0xFF);
        dbf[9] = char(headerLength >> 8);
        dbf[10] = char(recordLength & 0xFF);
        dbf[11] = char(recordLength >> 8);
        dbf += descriptors;
        // This byte closes the descriptor list and is the one counted by the +1 in headerLength.
        dbf += char(0x0D);
        for (const QByteArray &r : records)
            dbf += ' ' + r.leftJustified(recordLength - 1, ' ', true);
        // A single 0x1A byte follows the last record.
        dbf += char(0x1A);
        writeAll(folder() + QLatin1Char('/') + name, dbf);
    }
    // Walks from last() back with prior() until bof(), giving the reverse of names() for the same
    // order and range.
    static QStringList namesBackward(DbfTable &t) {
        QStringList out;
        for (t.last(); !t.bof(); t.prior())
            out << t.asString(ColName);
        return out;
    }

private Q_SLOTS:
    // Runs before each test, so a temporary directory that could not be made fails the test at
    // once.
    void init() { QVERIFY(m_dir.isValid()); }
    // Runs after each test and deletes only the files directly in the folder. Subfolders made by
    // tests, such as single, run or samples, stay in place.
    void cleanup() {
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + QLatin1Char('/') + f);
    }

    // A number given as its plain text is written byte for byte as setNumber() writes the
    // text's value, or refused with the record untouched: fixed texts and random ones, in
    // columns of several widths and decimals.
    void plainNumberTextIsWrittenAsItsValue() {
        // The fixed texts cover leading zeros, signs, a bare point on either side, exponents,
        // commas, blanks and the empty text, each of which setPlainNumber may take or refuse.
        QList<QByteArray> texts = {"0",     "-0",    "007",  "00.10", "-0.00", "12.5",  "-1234.5", "1.",
                                   ".5",    "+5",    "1e5",  "1,5",   "- 5",   "5 ",    "",        "-",
                                   "0.125", "99.99", "-9.9", "100",   "1.000", "0.0001"};
        // A fixed seed gives the same 3000 random texts on every run, so a failure can be
        // repeated.
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i) {
            QByteArray t = rng.bounded(4) == 0 ? "-" : "";
            // A bound of 1 << k, with k from 1 to 59, gives integers of up to 18 digits, many of
            // them too wide for the narrower columns.
            t += QByteArray::number(rng.bounded(quint64(1) << rng.bounded(1, 60)));
            // Half the texts get a fraction of one to five digits cut from a number below 100000.
            // right() keeps its last digits, so the fraction can start with zeros.
            if (rng.bounded(2))
                t += "." + QByteArray::number(rng.bounded(100000)).right(rng.bounded(1, 6));
            texts << t;
        }
        // Four columns are tried: two decimals in 15, none in 10, four in a 20-wide F column, and
        // two in only 5, where most random values cannot fit.
        for (const FieldDef &f : {FieldDef{"N", 'N', 15, 2}, FieldDef{"I", 'N', 10, 0},
                                  FieldDef{"F", 'F', 20, 4}, FieldDef{"S", 'N', 5, 2}}) {
            for (const QByteArray &text : texts) {
                // One byte more than the column, all 'x', stands for a record made of a flag byte
                // and this column. Any byte that a refused write changed shows up against it.
                const QByteArray before(f.length + 1, 'x');
                QByteArray plain = before;
                const bool written = fieldcodec::setPlainNumber(f, plain, text);
                double value = 0;
                // The reference value comes from std::from_chars, which takes no leading '+' or
                // blank, so such texts never count as fitting.
                const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
                QByteArray viaValue = before;
                // A text fits only if from_chars read all of it and setNumber accepted the value.
                // setNumber throwing DbError, as for a value too wide, also makes it not fit.
                bool fits = r.ec == std::errc() && r.ptr == text.data() + text.size();
                if (fits) {
                    try {
                        fieldcodec::setNumber(f, viaValue, value);
                    } catch (const DbError &) {
                        fits = false;
                    }
                }
                // setPlainNumber may refuse a text that fits, but whatever it writes must equal,
                // byte for byte, what setNumber writes for the parsed value. A refusal must leave
                // the buffer exactly as it was.
                if (written) {
                    QVERIFY2(fits, text.constData());
                    QCOMPARE(plain, viaValue);
                } else {
                    QCOMPARE(plain, before);
                }
            }
        }
    }

    // A stored number reads as the C library reads its text: plain digits with a sign and a
    // point (read without the general reader up to 15 digits) and every other shape alike, to
    // the last bit and the sign of a zero.
    void storedNumbersReadAsTheirText() {
        // A 24-wide column with four decimals leaves the random texts below room for more than 15
        // significant digits.
        const FieldDef f{"PRICE", 'N', 24, 4};
        // The expected reading trims blanks, gives no value for empty or star-filled text, treats
        // a comma as the point, drops one leading '+' unless a '-' follows, and needs a finite
        // double from from_chars. The whole text need not be consumed, so "12.5x" gives 12.5 and
        // "1.2.3" gives 1.2, while "--1", "- 5", "-" and "." give none.
        const auto reference = [](QByteArray t) -> std::optional<double> {
            t = t.trimmed();
            if (t.isEmpty() || t[0] == '*')
                return std::nullopt;
            t.replace(',', '.');
            if (t.startsWith('+')) {
                t.remove(0, 1);
                if (t.startsWith('-'))
                    return std::nullopt;
            }
            double v = 0;
            const auto r = std::from_chars(t.constData(), t.constData() + t.size(), v);
            if (r.ec != std::errc() || !std::isfinite(v))
                return std::nullopt;
            return v;
        };
        QList<QByteArray> texts = {"0",
                                   "-0",
                                   "-0.000",
                                   "007",
                                   "1.",
                                   ".5",
                                   "-.5",
                                   "+5",
                                   "1e5",
                                   "1,5",
                                   "- 5",
                                   "-",
                                   ".",
                                   "12.5x",
                                   "*****",
                                   "1.2.3",
                                   "--1",
                                   "0.1",
                                   "0.3",
                                   "9007199254740993",
                                   "999999999999999",
                                   "9999999999999999",
                                   "123456789012.345",
                                   "0.0000001",
                                   "123456.78901234",
                                   "-382.87"};
        // About a third of the random texts are negative; integers run up to 62 bits, and two
        // thirds get a fraction of 1 to 11 digits.
        QRandomGenerator rng(11);
        for (int i = 0; i < 20000; ++i) {
            QByteArray t = rng.bounded(3) == 0 ? "-" : "";
            t += QByteArray::number(rng.bounded(quint64(1) << rng.bounded(1, 63)));
            if (rng.bounded(3))
                t += "." + QByteArray::number(rng.bounded(quint64(1) << 40)).right(rng.bounded(1, 12));
            // left(f.length) keeps each text within 24 characters, so rightJustified below never
            // widens the column.
            texts << t.left(f.length);
        }
        for (const QByteArray &text : texts) {
            // The record is one flag byte followed by the number right-aligned with blanks, as a
            // stored numeric column holds it.
            QByteArray record(1, ' ');
            record += text.rightJustified(f.length);
            const std::optional<double> read = fieldcodec::number(f, record), expected = reference(text);
            // Both readers must first agree on whether there is a value at all.
            QVERIFY2(read.has_value() == expected.has_value(), text.constData());
            // Comparing bit patterns rather than doubles catches a lost sign on "-0" and any
            // difference in the last bit of rounding.
            if (read)
                QVERIFY2(std::bit_cast<uint64_t>(*read) == std::bit_cast<uint64_t>(*expected),
                         qPrintable(QStringLiteral("%1: %2 against %3")
                                        .arg(QLatin1String(text))
                                        .arg(*read, 0, 'g', 17)
                                        .arg(*expected, 0, 'g', 17)));
        }
    }

    // A stored number is read as written, whatever the locale the program runs in says of the
    // decimal point.
    void numbersReadTheSameInALocaleWithADecimalComma() {
        // These cases are read after the C library's numeric locale is switched, to show that
        // number() gives the same values whatever that locale's decimal point is.
        const FieldDef f{"PRICE", 'N', 15, 2};
        const auto numberOf = [&](const QByteArray &text) {
            QByteArray record(1, ' ');
            record += text.rightJustified(f.length);
            return fieldcodec::number(f, record);
        };
        // The current locale name is copied, because the string setlocale returns may be
        // overwritten by the next call.
        const std::string before = setlocale(LC_NUMERIC, nullptr);
        bool comma = false;
        // Common locale names are tried until one exists whose decimal point is a comma. On a
        // system with none of them, the locale stays as it was.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
            if (setlocale(LC_NUMERIC, name) && std::string(localeconv()->decimal_point) == ",") {
                comma = true;
                break;
            }
        // All five readings are taken while the comma locale is in force, before it is restored.
        const std::optional<double> pointed = numberOf("382.87"), signed_ = numberOf("+5"),
                                    negative = numberOf("-0.5"), commaed = numberOf("1,5"),
                                    none = numberOf("x");
        // The locale is restored before any QCOMPARE, because a failed compare returns from the
        // test and would leave the comma locale set for later tests.
        setlocale(LC_NUMERIC, before.c_str());
        QCOMPARE(pointed, std::optional<double>(382.87));
        QCOMPARE(signed_, std::optional<double>(5));
        QCOMPARE(negative, std::optional<double>(-0.5));
        QCOMPARE(commaed, std::optional<double>(1.5));
        QCOMPARE(none, std::optional<double>());
        // The checks above have already run; the skip only records that no comma locale could be
        // tried.
        if (!comma)
            QSKIP("no locale with a decimal comma here: read in the C locale only");
    }

    void roundTripsEveryColumnType() {
        makeSample();
        // The 100000 random bytes span many 512-byte blocks and include every byte value. They go
        // into the picture column of the fifth row.
        QByteArray big(100000, Qt::Uninitialized);
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(QRandomGenerator::global()->bounded(256));
        // memo sizes: empty, one byte, one 512-byte block with its 8-byte head, one over, many blocks
        const QList<QByteArray> memos = {QByteArray(), "x", QByteArray(504, 'a'), QByteArray(505, 'b'),
                                         QByteArray(5000, 'c')};
        {
            // The inner block ends this table's life before the file is opened again below, so the
            // checks read what reached disk.
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            for (int i = 0; i < memos.size(); ++i) {
                t.append();
                t.setInteger(ColRecno, i + 1);
                t.setString(ColMark, QStringLiteral("2"));
                t.setString(ColName, QStringLiteral("Café №%1 é€").arg(i));
                t.setFloat(ColPrice, 1234.5 + i);
                t.setDate(ColDate, QDate(1999 + i, 12, 31));
                t.setString(ColFlag, i % 2 ? QStringLiteral("T") : QStringLiteral("F"));
                t.setBytes(ColNotes, memos[i]);
                // The fifth row takes the 100000-byte value in the picture column and the
                // 5000-byte memo in notes; every other row gets the same memo in both.
                t.setBytes(ColPicture, i == 4 ? big : memos[i]);
                t.post();
            }
            // An append and post with nothing set saves a row whose every column is empty, which
            // the checks after the loop expect.
            t.append();
            t.post(); // an empty row
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        // The five rows with memos plus the empty one make six.
        QCOMPARE(t.rowCount(), memos.size() + 1);
        t.first();
        for (int i = 0; i < memos.size(); ++i, t.next()) {
            QVERIFY(!t.eof());
            QCOMPARE(t.asInteger(ColRecno), i + 1);
            // "№" is not in Windows-1252 and is stored as "?"
            QCOMPARE(t.asString(ColName), QStringLiteral("Café ?%1 é€").arg(i));
            QCOMPARE(t.asFloat(ColPrice), 1234.5 + i);
            // The price column keeps two decimals, so 1234.5 reads back as the text 1234.50.
            QCOMPARE(t.asString(ColPrice), QString::number(1234.5 + i, 'f', 2));
            QCOMPARE(t.asDate(ColDate), QDate(1999 + i, 12, 31));
            QCOMPARE(t.asString(ColFlag), i % 2 ? QStringLiteral("T") : QStringLiteral("F"));
            QCOMPARE(t.asBytes(ColNotes), memos[i]);
            // A memo reads as empty only when it was stored empty; the one-byte value counts as
            // set.
            QCOMPARE(t.isEmpty(ColNotes), memos[i].isEmpty());
            QCOMPARE(t.asBytes(ColPicture), i == 4 ? big : memos[i]);
        }
        QVERIFY(!t.eof());
        // Every column of the last row, memo columns included, must report empty.
        for (int c = 0; c < t.fieldCount(); ++c)
            QVERIFY2(t.isEmpty(c), qPrintable(QString::number(c)));
        // An empty date column gives an invalid QDate rather than some fixed date.
        QVERIFY(!t.asDate(ColDate).isValid());
        t.next();
        QVERIFY(t.eof());
    }

    void editsMemoInPlaceAndElsewhere() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        addRow(t, QStringLiteral("A"), 1, {}, "first line\r\nsecond line");
        // memoLines splits at CR LF, so the two stored lines come back without their line ends.
        QCOMPARE(t.memoLines(ColNotes),
                 (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));
        t.edit();
        // Growing the memo to 3000 bytes and then shrinking it to five covers a value larger than
        // its old room and one smaller than it. After the reopen, only the last value may read
        // back.
        t.setBytes(ColNotes, QByteArray(3000, 'z'));
        t.post();
        t.edit();
        t.setBytes(ColNotes, "short");
        t.post();
        // Closing and reopening makes the read below come from the files, not from anything the
        // open table kept.
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QCOMPARE(t.asBytes(ColNotes), QByteArray("short"));
        t.edit();
        // clearField on a memo empties it, and an empty check() means the table and memo file
        // still agree.
        t.clearField(ColNotes);
        t.post();
        QVERIFY(t.isEmpty(ColNotes));
        QVERIFY(t.check().isEmpty());
    }

    void numericWidthIsChecked() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        t.append();
        // 1e15 has too many digits for the price column, so setFloat throws instead of cutting the
        // value.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setFloat(ColPrice, 1e15));
        // A blank text empties a numeric column instead of being refused.
        t.setString(ColPrice, QStringLiteral("  "));
        QVERIFY(t.isEmpty(ColPrice));
        // Text that is not a number is refused for a numeric column, and a day.month.year text for
        // a date column; the forms a date column does take are tried in textToNumbersAndDates.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(ColPrice, QStringLiteral("12a")));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(ColDate, QStringLiteral("31.12.2020")));
        // cancel() drops the appended row after its failed sets, so the table stays empty.
        t.cancel();
        QCOMPARE(t.rowCount(), 0);
    }

    // Each row names a sample file with its expected record and column counts; copySamples
    // supplies the files.
    void readsThirdPartySamples_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("columns");
        QTest::newRow("dBASE III") << "dbase_03.dbf" << 14 << 31;
        QTest::newRow("dBASE III memo") << "dbase_83.dbf" << 67 << 15;
        QTest::newRow("dBASE IV memo") << "dbase_8b.dbf" << 10 << 6;
        QTest::newRow("FoxPro, code page 1251") << "cp1251.dbf" << 4 << 2;
    }
    void readsThirdPartySamples() {
        QFETCH(QString, file);
        QFETCH(int, records);
        QFETCH(int, columns);
        // The samples are copied into the temporary folder first, so the test opens the copies.
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        DbfTable t;
        openTable(t, dir, file);
        QCOMPARE(t.fieldCount(), columns);
        QCOMPARE(t.rowCount(), records);
        int n = 0;
        // Every column of every row is read as text except those typed 'B' or 'G'. The values are
        // thrown away: the reads only have to succeed.
        for (t.first(); !t.eof(); t.next()) {
            for (int c = 0; c < t.fieldCount(); ++c)
                if (t.field(c).type != 'B' && t.field(c).type != 'G')
                    (void)t.asString(c);
            ++n;
        }
        // Counting the walk apart from rowCount() shows that first() and next() visit exactly as
        // many rows as the count reports.
        QCOMPARE(n, records);
        // check() lists the problems it finds in the table and its files; the third-party samples
        // must give an empty list too.
        QVERIFY(t.check().isEmpty());
    }

    void readsSampleValues() {
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        DbfTable t;
        openTable(t, dir, QStringLiteral("dbase_83.dbf"));
        t.first();
        // These column indexes and values are those of the first record of the dbase_83 sample.
        QCOMPARE(t.asInteger(0), 87);
        QCOMPARE(t.asString(5), QStringLiteral("1"));
        QCOMPARE(t.asString(6), QStringLiteral("Assorted Petits Fours"));
        QCOMPARE(t.asString(7), QStringLiteral("graphics/00000001/t_1.jpg"));
        QCOMPARE(t.asFloat(12), 5.51);
        QCOMPARE(t.asString(13), QStringLiteral("T"));
        QVERIFY(
            t.asString(11).startsWith(QStringLiteral("Our Original assortment...a little taste of heaven")));
        QVERIFY(
            t.asString(11).endsWith(QStringLiteral("Roasted Almond, Triple Chocolate, Chocolate Hazelnut,\r\n"
                                                   "Grand Orange, Plum Squares, Milk chocolate squares, and "
                                                   "Raspberry Blanc.")));
        // moveBy returns how many rows it actually moved, and 9 from the first row lands on the
        // tenth.
        QCOMPARE(t.moveBy(9), 9);
        QCOMPARE(t.asInteger(0), 34);
        QCOMPARE(t.asString(5), QStringLiteral("AB01"));
        QCOMPARE(t.asString(6), QStringLiteral("Apricot Brandy Fruitcake"));
        QCOMPARE(t.asFloat(9), 37.95);
        QCOMPARE(t.asString(13), QStringLiteral("F"));
        QVERIFY(t.asString(11).contains(QStringLiteral("\"It's a lip Smacker!\"")));

        // The same DbfTable object is opened again on a second sample.
        openTable(t, dir, QStringLiteral("dbase_8b.dbf"));
        t.first();
        QCOMPARE(t.asString(0), QStringLiteral("One"));
        QCOMPARE(t.asDate(2), QDate(1970, 1, 1));
        // asString keeps the memo's trailing CR LF, which memoLines would drop.
        QCOMPARE(t.asString(5), QStringLiteral("First memo\r\n"));
    }

    void missingMemoFileIsAnError() {
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        // Only the memo file is removed, so the table file is intact and the error can come only
        // from the missing memo.
        QFile::remove(dir + QStringLiteral("/dbase_83_missing_memo.dbt"));
        DbfTable t;
        t.setFolder(dir);
        t.setFileName(QStringLiteral("dbase_83_missing_memo.dbf"));
        try {
            t.open();
            QFAIL("opened without its memo file");
        } catch (const DbError &e) {
            // The message must name the missing memo file, not only the table.
            QVERIFY2(e.message().contains(QStringLiteral("dbase_83_missing_memo.dbt")),
                     qPrintable(e.message()));
        }
        // A failed open leaves the table closed.
        QVERIFY(!t.isOpen());
    }

    void lookupIgnoresLetterCase() {
        // The table is created with an upper-case name and opened in lower case; the rows still
        // land in the same files.
        makeSample(QStringLiteral("DATA.DBF"));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("data.dbf"));
        addRow(t, QStringLiteral("x"), 1);
        QCOMPARE(t.rowCount(), 1);
        // The memo file exists under the upper-case name the table was created with.
        QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/DATA.DBT")));
    }

    void tagsOrderRowsAndSurviveReopen() {
        makeSample();
        DbfTable t;
        // The fourth argument is true here, which addTag needs: opened without it, addTag throws
        // in exclusiveOperationsNeedExclusiveUse.
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const QStringList input = {QStringLiteral("delta"),   QStringLiteral("Alpha"),
                                   QStringLiteral("charlie"), QStringLiteral("Bravo"),
                                   QStringLiteral("alpha"),   QStringLiteral("Echo")};
        // Prices of 10*(i%3)+i give 0, 11, 22, 3, 14 and 25 to delta, Alpha, charlie, Bravo, alpha
        // and Echo.
        for (int i = 0; i < input.size(); ++i)
            addRow(t, input[i], 10.0 * (i % 3) + i);
        t.addTag(QStringLiteral("BYNAME"), QStringLiteral("UPPER(NAME)"), {});
        // The first member of the options sets descending order, as tags()[1] confirms at the end.
        t.addTag(QStringLiteral("BYNAMED"), QStringLiteral("UPPER(NAME)"), {true, false});
        t.addTag(QStringLiteral("RAW"), QStringLiteral("NAME"), {});
        // Subtracting the price from a large constant turns an ascending text key into descending
        // price order: Echo at 25 comes first and delta at 0 last.
        t.addTag(QStringLiteral("PRICED"), QStringLiteral("STR(999999999999999999-PRICE, 20, 4)"), {});
        QCOMPARE(t.tags().size(), 4);
        // The reopen with BYNAME current shows that the tags outlived closing the table.
        t.close();

        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("BYNAME"));
        // equal keys keep record-number order
        const QStringList up = {QStringLiteral("Alpha"),   QStringLiteral("alpha"), QStringLiteral("Bravo"),
                                QStringLiteral("charlie"), QStringLiteral("delta"), QStringLiteral("Echo")};
        // UPPER makes Alpha and alpha equal keys, and Alpha, row 2, comes before alpha, row 5.
        QCOMPARE(names(t), up);
        QStringList back = up;
        std::reverse(back.begin(), back.end());
        QCOMPARE(namesBackward(t), back);
        t.setCurrentTag(QStringLiteral("BYNAMED"));
        // The descending tag reverses the keys but not the rows of one key: Alpha still comes
        // before alpha.
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Echo"), QStringLiteral("delta"), QStringLiteral("charlie"),
                              QStringLiteral("Bravo"), QStringLiteral("Alpha"), QStringLiteral("alpha")}));
        t.setCurrentTag(QStringLiteral("RAW"));
        // Without UPPER the key is the raw bytes, so every capitalised name sorts before every
        // lower-case one.
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Echo"),
                              QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("delta")}));
        t.setCurrentTag(QStringLiteral("PRICED"));
        QStringList byPrice;
        double last = 1e300;
        for (t.first(); !t.eof(); t.next()) {
            // Each price must be at most the one before, and starting from 1e300 lets the first
            // row pass.
            QVERIFY(t.asFloat(ColPrice) <= last);
            last = t.asFloat(ColPrice);
            byPrice << t.asString(ColName);
        }
        QCOMPARE(byPrice.size(), 6);
        // An empty tag name returns to physical order, which is the order the rows were added in.
        t.setCurrentTag(QString());
        QCOMPARE(names(t), input);
        QCOMPARE(t.tags()[1].options.descending, true);
        QCOMPARE(t.tags()[0].expression, QStringLiteral("UPPER(NAME)"));
    }

    void rangesFindAndCounts() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const QStringList input = {QStringLiteral("Mouse"),     QStringLiteral("monitor"),
                                   QStringLiteral("Modem"),     QStringLiteral("Laptop"),
                                   QStringLiteral("Printer"),   QStringLiteral("3D Printer"),
                                   QStringLiteral("Zip drive"), QStringLiteral("Écran")};
        for (int i = 0; i < input.size(); ++i) {
            t.append();
            // Even rows get mark 2 and odd rows mark 0: Mouse, Modem, Printer and Zip drive are 2,
            // while monitor, Laptop, 3D Printer and Écran are 0.
            t.setString(ColMark, i % 2 ? QStringLiteral("0") : QStringLiteral("2"));
            t.setString(ColName, input[i]);
            t.post();
        }
        t.addTag(QStringLiteral("IDX0"), QStringLiteral("UPPER(NAME)"), {});
        t.addTag(QStringLiteral("IDXF1"), QStringLiteral("MARK+UPPER(NAME)"), {});
        t.addTag(QStringLiteral("IDXD"), QStringLiteral("UPPER(NAME)"), {true, false});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("IDX0"));

        // After setRangeStart() and after setRangeEnd(), the setters supply the key values for
        // that end; applyRange() then limits the table to the rows between them in the current
        // tag.
        auto letterRange = [&](const QByteArray &lo, const QByteArray &hi, const QString &mark = QString()) {
            t.setRangeStart();
            if (!mark.isEmpty())
                t.setString(ColMark, mark);
            t.setBytes(ColName, lo);
            t.setRangeEnd();
            if (!mark.isEmpty())
                t.setString(ColMark, mark);
            t.setBytes(ColName, hi);
            t.applyRange();
        };
        // The byte 0xFF after M reaches past every upper-case name that starts with M, so the
        // range holds MODEM, MONITOR and MOUSE.
        letterRange("M", "M\xFF");
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Modem"), QStringLiteral("monitor"), QStringLiteral("Mouse")}));
        QCOMPARE(namesBackward(t),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("monitor"), QStringLiteral("Modem")}));
        // "A" takes everything below it, "Z" everything above
        letterRange("\x01", "A\xFF");
        // The digit of 3D PRINTER sorts below every letter, so only it lies between 0x01 and A
        // followed by 0xFF.
        QCOMPARE(names(t), QStringList{QStringLiteral("3D Printer")});
        // É, upper-cased and stored as one byte above Z, sorts after ZIP DRIVE, so both names fall
        // in this range.
        letterRange("Z", "\xFF");
        QCOMPARE(names(t), (QStringList{QStringLiteral("Zip drive"), QStringLiteral("Écran")}));
        QVERIFY(!t.findKey(QStringLiteral("MOUSE"))); // outside the range
        t.cancelRange();
        // cancelRange() brings back all eight rows.
        QCOMPARE(t.rowCount(), input.size());
        QVERIFY(t.findKey(QStringLiteral("MOUSE")));
        QCOMPARE(t.asString(ColName), QStringLiteral("Mouse"));
        // A key shorter than the stored one does not match, so findKey does not search by prefix
        // here.
        QVERIFY(!t.findKey(QStringLiteral("MOUS")));
        QCOMPARE(t.asString(ColName), QStringLiteral("Mouse")); // a miss stays where it was

        // the filtered tag: a mark and a letter
        t.setCurrentTag(QStringLiteral("IDXF1"));
        // With mark 2 in the key, monitor (mark 0) drops out and only Modem and Mouse remain.
        letterRange("M", "M\xFF", QStringLiteral("2"));
        QCOMPARE(names(t), (QStringList{QStringLiteral("Modem"), QStringLiteral("Mouse")}));
        // A range on the mark alone, 0 to 1, leaves the four rows marked 0: monitor, Laptop, 3D
        // Printer and Écran.
        t.setRangeStart();
        t.setString(ColMark, QStringLiteral("0"));
        t.setRangeEnd();
        t.setString(ColMark, QStringLiteral("1"));
        t.applyRange();
        QCOMPARE(t.rowCount(), 4);

        // a descending tag takes its range from the high key to the low one
        t.setCurrentTag(QStringLiteral("IDXD"));
        // On a descending tag the start is the higher key, so M followed by 0xFF comes first and
        // the walk runs Mouse, monitor, Modem.
        letterRange("M\xFF", "M");
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("monitor"), QStringLiteral("Modem")}));
        QCOMPARE(t.rowCount(), 3);
    }

    void editAndDeleteKeepTagsRight() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        // The tag is added under exclusive use, and the table is then opened shared with N current
        // for the rest of the test.
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        for (const char *n : {"b", "d", "f", "h"})
            addRow(t, QString::fromLatin1(n), 1);
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f"),
                                        QStringLiteral("h")}));
        // findKey moves the table onto the matching row, so the edit below changes d.
        QVERIFY(t.findKey(QStringLiteral("D")));
        t.edit();
        t.setString(ColName, QStringLiteral("z"));
        // After post the current row is still the edited one, now keyed Z and last in tag order,
        // so next() reaches eof.
        t.post();
        QCOMPARE(t.asString(ColName), QStringLiteral("z"));
        t.next();
        QVERIFY(t.eof());
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("f"), QStringLiteral("h"),
                                        QStringLiteral("z")}));
        QVERIFY(t.findKey(QStringLiteral("F")));
        // deleteRecord moves on to the next row in the current order.
        t.deleteRecord();
        QCOMPARE(t.asString(ColName), QStringLiteral("h")); // on to the next row
        QCOMPARE(t.rowCount(), 3);
        t.last();
        t.deleteRecord();
        QCOMPARE(t.asString(ColName), QStringLiteral("h")); // the last went: back to the one before
        // In physical order the deleted rows are skipped as well, leaving b and h.
        t.setCurrentTag(QString());
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("h")}));
        QCOMPARE(t.rowCount(), 2);
        QVERIFY(t.check().isEmpty());
        t.first();
        t.edit();
        t.setString(ColName, QStringLiteral("changed"));
        // cancel() drops the unsaved change, and the row reads as before.
        t.cancel();
        QCOMPARE(t.asString(ColName), QStringLiteral("b"));
    }

    // afterInsert runs inside append() and beforePost inside post(), so with addRow both fire for
    // each row, and beforePost sees the name already set.
    void handlersRunAtInsertAndPost() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        int counter = 1;
        // counter is captured by reference and incremented before use, so the rows get 2 and then
        // 3.
        t.afterInsert = [&](DbfTable &tb) { tb.setInteger(ColRecno, ++counter); };
        t.beforePost = [&](DbfTable &tb) {
            // Names starting with A get mark 2 and all others 0, which is decided when the row is
            // saved.
            tb.setString(ColMark, tb.asString(ColName).startsWith(QLatin1Char('A')) ? QStringLiteral("2")
                                                                                    : QStringLiteral("0"));
        };
        addRow(t, QStringLiteral("Apple"), 1);
        addRow(t, QStringLiteral("Pear"), 1);
        t.first();
        QCOMPARE(t.asInteger(ColRecno), 2);
        QCOMPARE(t.asString(ColMark), QStringLiteral("2"));
        t.next();
        QCOMPARE(t.asInteger(ColRecno), 3);
        QCOMPARE(t.asString(ColMark), QStringLiteral("0"));
    }

    void exclusiveOperationsNeedExclusiveUse() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        // Opened shared, the table refuses to add a tag, to pack and to empty itself.
        QVERIFY_THROWS_EXCEPTION(DbError, t.addTag(QStringLiteral("X"), QStringLiteral("NAME"), {}));
        QVERIFY_THROWS_EXCEPTION(DbError, t.pack(true));
        QVERIFY_THROWS_EXCEPTION(DbError, t.emptyTable());
        DbfTable other;
        other.setFolder(folder());
        other.setFileName(QStringLiteral("items.dbf"));
        other.setExclusive(true);
        QVERIFY_THROWS_EXCEPTION(DbError, other.open()); // we hold it shared
        t.close();
        // Once the shared user closes, the exclusive open succeeds.
        other.open();
        DbfTable third;
        third.setFolder(folder());
        third.setFileName(QStringLiteral("items.dbf"));
        QVERIFY_THROWS_EXCEPTION(DbError, third.open()); // held exclusively
        // deleteTable also refuses a table that someone holds open.
        QVERIFY_THROWS_EXCEPTION(DbError, engine::deleteTable(folder(), QStringLiteral("items.dbf")));
    }

    void badExpressionsNameThemselves() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        try {
            // The expression names a column the table lacks, and the error message must contain
            // the whole expression.
            t.addTag(QStringLiteral("X"), QStringLiteral("UPPER(NOSUCH)"), {});
            QFAIL("accepted a bad expression");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("UPPER(NOSUCH)")), qPrintable(e.message()));
        }
        // A refused tag leaves no partly made tag behind.
        QCOMPARE(t.tags().size(), 0);
    }

    void tagLimitIsRefused() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        addRow(t, QStringLiteral("a"), 1);
        // Fills every tag slot using STR with 0 to 4 decimals and every second tag descending.
        for (int i = 0; i < MdxFile::kMaxTags; ++i)
            t.addTag(QStringLiteral("IDX%1").arg(i), QStringLiteral("STR(PRICE, 20, %1)").arg(i % 5),
                     {i % 2 == 1, false});
        // One tag past kMaxTags is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, t.addTag(QStringLiteral("ONEMORE"), QStringLiteral("NAME"), {}));
        // Deleting one tag frees its slot for the next addTag.
        t.deleteTag(QStringLiteral("IDX3"));
        t.addTag(QStringLiteral("ONEMORE"), QStringLiteral("NAME"), {});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("ONEMORE"));
        QCOMPARE(t.rowCount(), 1);
        // After the reopen the count is back at the limit: kMaxTags less IDX3 plus ONEMORE.
        QCOMPARE(t.tags().size(), MdxFile::kMaxTags);
    }

    void packEmptyAndRegenerate() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        // Each row gets a 600-byte memo, more than one 512-byte block, so the pack has memos to
        // carry over.
        for (int i = 0; i < 50; ++i)
            addRow(t, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0')), i, {},
                   QByteArray(600, char('a' + i % 26)));
        t.first();
        for (int i = 0; i < 50; ++i) {
            // deleteRecord moves on to the next row by itself, so next() is called only for kept
            // rows. Rows 0, 3, …, 48 go, 17 of the 50.
            if (i % 3 == 0)
                t.deleteRecord();
            else
                t.next();
        }
        // rowCount already leaves out the deleted rows before the pack.
        QCOMPARE(t.rowCount(), 33);
        t.pack(true);
        // After the pack the header's record count is 33 as well, so the deleted rows are gone
        // from the file.
        QCOMPARE(t.header().recordCount, 33u);
        QCOMPARE(t.rowCount(), 33);
        t.setCurrentTag(QStringLiteral("N"));
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n) {
            // Row 00 was deleted (0 is a multiple of three), and no kept name ends in 00.
            QVERIFY(!t.asString(ColName).endsWith(QLatin1String("00")));
            QCOMPARE(t.asBytes(ColNotes).size(), 600);
        }
        QCOMPARE(n, 33);
        QVERIFY(t.check().isEmpty());
        // regenerateIndexes rebuilds the tags, and check() stays empty before and after.
        t.regenerateIndexes();
        QVERIFY(t.check().isEmpty());
        t.emptyTable();
        QCOMPARE(t.rowCount(), 0);
        addRow(t, QStringLiteral("again"), 1);
        // After emptyTable the next row added is record 1 again.
        QCOMPARE(t.recno(), 1u);
        QVERIFY(t.check().isEmpty());
    }

    void copyRenameDelete() {
        makeSample();
        {
            // The block closes the source table before it is copied.
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            addRow(t, QStringLiteral("kept"), 3, QDate(2020, 2, 29), "memo");
        }
        // copy.dbf is first made as an empty sample table; after copyTable it holds the source's
        // row, memo and tag.
        makeSample(QStringLiteral("copy.dbf"));
        engine::copyTable(folder() + QStringLiteral("/items.dbf"), folder() + QStringLiteral("/copy.dbf"));
        DbfTable c;
        openTable(c, folder(), QStringLiteral("copy.dbf"), false, QStringLiteral("N"));
        QCOMPARE(c.rowCount(), 1);
        QCOMPARE(c.asBytes(ColNotes), QByteArray("memo"));
        // Renaming fails while c still holds copy.dbf open.
        QVERIFY_THROWS_EXCEPTION(
            DbError, engine::renameTable(folder(), QStringLiteral("copy.dbf"), QStringLiteral("moved.dbf")));
        c.close();
        engine::renameTable(folder(), QStringLiteral("copy.dbf"), QStringLiteral("moved.dbf"));
        // Renaming takes the memo file along, so no copy.dbt is left behind.
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/copy.dbt")));
        openTable(c, folder(), QStringLiteral("moved.dbf"), false, QStringLiteral("N"));
        QCOMPARE(c.asDate(ColDate), QDate(2020, 2, 29));
        c.close();
        // Deleting moved.dbf removes its companion files too, leaving only the three files of
        // items.
        engine::deleteTable(folder(), QStringLiteral("moved.dbf"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("items.dbf"), QStringLiteral("items.dbt"),
                              QStringLiteral("items.mdx")}));
    }

    void copyFieldBetweenTables() {
        makeSample();
        makeSample(QStringLiteral("other.dbf"));
        DbfTable a, b;
        openTable(a, folder(), QStringLiteral("items.dbf"));
        openTable(b, folder(), QStringLiteral("other.dbf"));
        addRow(a, QStringLiteral("source"), 12.34, QDate(2001, 1, 2), "notes here");
        a.edit();
        // A six-byte value that contains a zero byte goes into the picture column.
        a.setBytes(ColPicture, QByteArray("\x89PNG\0\x1A", 6));
        a.post();
        b.append();
        // Copies every column by index from a's current row into b's new row; both tables have the
        // same field list.
        for (int c = 0; c < a.fieldCount(); ++c)
            b.copyField(c, a, c);
        b.post();
        // Each column's raw bytes must match, the memo columns included.
        for (int c = 0; c < a.fieldCount(); ++c)
            QCOMPARE(b.asBytes(c), a.asBytes(c));
    }

    // A pack copies the memos of the rows it keeps into a new memo file, which has no free
    // blocks left; the values and the index stay right, and the freed room is gone.
    void packCompactsTheMemoFile() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        QMap<QString, QByteArray> kept;
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0'));
            // Every fifth row has no memo; the others grow with i, from 197 bytes at i=1 to 5823
            // at i=59.
            const QByteArray notes = i % 5 == 0 ? QByteArray() : QByteArray(100 + 97 * i, char('a' + i % 26));
            addRow(t, name, i, {}, notes);
            // Rows with i%4 == 1 stay out of kept, so they are deleted below.
            if (i % 4 != 1)
                kept.insert(name, notes);
        }
        // Memos rewritten larger leave free runs behind.
        for (t.first(); !t.eof(); t.next()) {
            const QString name = t.asString(ColName);
            // Names ending in 7 are rows 07, 17, 27, 37, 47 and 57. kept[name] also inserts 17, 37
            // and 57, which the first pass left out, so those rows survive the deletion.
            if (name.endsWith(QLatin1Char('7'))) {
                t.edit();
                const QByteArray bigger(3000, 'z');
                t.setBytes(ColNotes, bigger);
                t.post();
                kept[name] = bigger;
            }
        }
        // deleteRecord moves on by itself, so next() follows only kept rows. 48 rows remain: the
        // 45 with i%4 != 1, plus 17, 37 and 57.
        for (t.first(); !t.eof();) {
            if (!kept.contains(t.asString(ColName)))
                t.deleteRecord();
            else
                t.next();
        }
        // The memo file's size before the pack, to show that the pack shrinks it.
        const qint64 before = QFileInfo(t.memoPath()).size();
        t.pack(true);
        QCOMPARE(t.rowCount(), kept.size());
        // One block for the memo file's header, then each non-empty memo in whole 512-byte blocks
        // of its 8-byte head, its bytes and one byte more. A 3000-byte memo gives
        // (8+3000+1+511)/512 = 6 blocks.
        int64_t blocks = 1;
        for (const QByteArray &v : kept)
            if (!v.isEmpty())
                blocks += (8 + v.size() + 1 + 511) / 512;
        const QByteArray dbt = readAll(t.memoPath());
        QCOMPARE(dbt.size(), blocks * 512);
        QVERIFY(dbt.size() < before);
        // The first four bytes, read little-endian, must equal the total block count, so nothing
        // is free before the end of the file.
        QCOMPARE(qFromLittleEndian<quint32>(dbt.constData()), quint32(blocks)); // no free run
        t.setCurrentTag(QStringLiteral("N"));
        QStringList seen;
        for (t.first(); !t.eof(); t.next()) {
            seen << t.asString(ColName);
            QCOMPARE(t.asBytes(ColNotes), kept.value(seen.last()));
        }
        // QMap keys are sorted, and every name has the same case, so key order is the order of the
        // N tag.
        QCOMPARE(seen, QStringList(kept.keys()));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        // The pack leaves no file with the .pk$ or .pj$ suffix beside the table.
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".pk$")));
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".pj$")));
        // More rows go after the packed ones.
        addRow(t, QStringLiteral("after"), 1, {}, "later");
        // The new memo is written after the packed ones and reads back, and check() stays empty.
        QCOMPARE(t.asBytes(ColNotes), QByteArray("later"));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // Numbers and dates given as text are taken as QString::toDouble and the ISO date forms
    // take them (a quick path reads the plain forms).
    void textToNumbersAndDates() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        const QStringList numbers{
            QStringLiteral("12.5"),  QStringLiteral("-3"),          QStringLiteral("+4.25"),
            QStringLiteral(" 7 "),   QStringLiteral("007"),         QStringLiteral(".5"),
            QStringLiteral("5."),    QStringLiteral("1e3"),         QStringLiteral("-0"),
            QStringLiteral("1.005"), QStringLiteral("abc"),         QStringLiteral("1.2.3"),
            QStringLiteral("--1"),   QStringLiteral("+"),           QStringLiteral("-."),
            QStringLiteral("1,5"),   QStringLiteral("٣"),           QStringLiteral("0.125"),
            QStringLiteral("inf"),   QStringLiteral("99999999.994")};
        for (const QString &n : numbers) {
            bool ok = false;
            const double want = n.trimmed().toDouble(&ok);
            t.append();
            bool took = true;
            try {
                t.setString(ColPrice, n);
                t.post();
            } catch (const DbError &) {
                took = false;
                // A refused set leaves the appended row unsaved, and cancel drops it before the
                // next text.
                t.cancel();
            }
            QVERIFY2(took == (ok && std::isfinite(want)), qPrintable(n));
            // A number that was taken reads back with the column's two decimals, as formatNumber
            // writes the parsed value; 99999999.994 reads as 99999999.99.
            if (took)
                QCOMPARE(t.asString(ColPrice), fieldcodec::formatNumber(want, 2));
        }
        const QStringList dates{
            QStringLiteral("2021-02-28"),   QStringLiteral("20210228"),   QStringLiteral("2021-02-30"),
            QStringLiteral("2021/03/04"),   QStringLiteral("0000-01-01"), QStringLiteral("2021-3-4"),
            QStringLiteral(" 1999-12-31 "), QStringLiteral("19991231x"),  QStringLiteral("")};
        for (const QString &d : dates) {
            const QString tr = d.trimmed();
            // The expected date tries ISO first and the eight-digit yyyyMMdd form second.
            QDate want = QDate::fromString(tr, Qt::ISODate);
            if (!want.isValid())
                want = QDate::fromString(tr, QStringLiteral("yyyyMMdd"));
            t.append();
            bool took = true;
            try {
                t.setString(ColDate, d);
                t.post();
            } catch (const DbError &) {
                took = false;
                t.cancel();
            }
            // The empty text is taken as well and stores an empty date, whose invalid QDate the
            // compare below then expects.
            QVERIFY2(took == (want.isValid() || tr.isEmpty()), qPrintable(d));
            if (took)
                QCOMPARE(t.asDate(ColDate), want);
        }
    }

    // Columns of other programs' tables narrower than their type needs read as empty.
    void narrowColumnsOfOtherPrograms() {
        writeTable(QStringLiteral("odd.dbf"), 0x30,
                   {QStringLiteral("NAME:C:3"), QStringLiteral("DAY:D:3"), QStringLiteral("NUM:I:1")},
                   {QByteArray("abc201\x07", 7)});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("odd.dbf"));
        QCOMPARE(t.asString(0), QStringLiteral("abc"));
        // Three characters cannot hold a date, so the column reads as no date at all.
        QVERIFY(!t.asDate(1).isValid());
        // The one-byte integer column reads as zero even though its byte is not blank.
        QCOMPARE(t.asFloat(2), 0.0);
        QCOMPARE(t.asInteger(2), 0);
    }

    // A value cut to its column's width is logged under gearbook.dbase; blanks lost are not.
    void cutValuesAreLogged() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        const QString longName = QStringLiteral("a name that is longer than thirty characters");
        // ignoreMessage must be set before the warning is sent; the expected text gives the file,
        // the column and both lengths, 44 and 30.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "items\\.dbf: column NAME: a value of 44 characters "
                                               "was cut to the column's width of 30")));
        addRow(t, longName, 1);
        // Only the first 30 characters are stored.
        QCOMPARE(t.asString(ColName), longName.left(30));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("column NAME: a value of 33")));
        t.edit();
        // setBytes cuts values as setString does and is logged the same way, here with a length of
        // 33.
        t.setBytes(ColName, QByteArray(33, 'b'));
        t.post();
        // From here on any cut warning fails the test, so the 40 trailing blanks must be dropped
        // without one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("was cut")));
        addRow(t, QStringLiteral("short") + QString(40, QLatin1Char(' ')), 2);
        // The 45-character text loses only blanks, and the stored name reads back without them.
        QCOMPARE(t.asString(ColName), QStringLiteral("short"));
    }

    // '?' is a logical column's unknown value; it reads as empty, as in other readers.
    void unknownLogicalReadsEmpty() {
        // Three rows of a four-character name and one logical byte: T, ?, and a blank.
        writeTable(QStringLiteral("flags.dbf"), 0x03, {QStringLiteral("NAME:C:4"), QStringLiteral("OK:L:1")},
                   {QByteArray("aaaaT"), QByteArray("bbbb?"), QByteArray("cccc ")});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("flags.dbf"));
        t.first();
        QCOMPARE(t.asString(1), QStringLiteral("T"));
        // T is a set value; both ? and the blank below read as empty.
        QVERIFY(!t.isEmpty(1));
        t.next();
        QCOMPARE(t.asString(1), QString());
        QVERIFY(t.isEmpty(1));
        t.next();
        QCOMPARE(t.asString(1), QString());
        QVERIFY(t.isEmpty(1));
    }

    // A dBASE level 7 table is refused as such, not for what its other layout looks like.
    void levelSevenTableIsRefused() {
        // Only the version byte differs from the tables the other tests write, and the message
        // must name dBASE level 7.
        writeTable(QStringLiteral("seven.dbf"), 0x04, {QStringLiteral("NAME:C:4")}, {QByteArray("aaaa")});
        DbfTable t;
        try {
            openTable(t, folder(), QStringLiteral("seven.dbf"));
            QFAIL("a level 7 table was opened");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("dBASE level 7")), qPrintable(e.message()));
        }
    }

    // A dBASE IV memo block holds its length, so a text memo keeps its 0x1A bytes: ours and
    // those of another program, e.g. a picture stored in an M column.
    void memoKeepsEndOfFileMarks() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        // The literal is split after \x1A because a hex escape takes every hex digit that follows,
        // and the a and f of "after" are hex digits.
        addRow(t, QStringLiteral("mark"), 1, {},
               QByteArray("before\x1A"
                          "after"));
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"));
        t.first();
        QCOMPARE(t.asBytes(ColNotes), QByteArray("before\x1A"
                                                 "after"));
        // asString keeps the 0x1A byte as a character too.
        QCOMPARE(t.asString(ColNotes), QStringLiteral("before\x1A"
                                                      "after"));
        t.close();

        // 27297 bytes of a repeating pattern that covers every byte value need (8+27297+511)/512 =
        // 54 blocks.
        QByteArray picture(27297, '\0');
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 131 + 7) & 0xFF);
        // One byte is set to 0x1A so that the marker lies early in the value.
        picture[53] = '\x1A';
        // The record holds pic1 and then the number 1, right-aligned in the 10-wide memo column,
        // pointing to the first block after the memo file's header.
        writeTable(QStringLiteral("pics.dbf"), 0x8B, {QStringLiteral("NAME:C:4"), QStringLiteral("PIC:M:10")},
                   {QByteArray("pic1         1")});
        // The memo file's first 512 bytes are its header block; the value follows from block 1,
        // where the record points.
        QByteArray dbt(512, '\0');
        const int blocks = int((8 + picture.size() + 511) / 512);
        // Bytes 0 and 1 hold 1+blocks = 55, the block just past the value, low byte first.
        dbt[0] = char((1 + blocks) & 0xFF);
        dbt[1] = char((1 + blocks) >> 8);
        dbt[21] = 2; // block size 512
        // Four head bytes come first, then the length as four little-endian bytes counting the
        // 8-byte head (27305 here), then the picture itself.
        QByteArray value("\xFF\xFF\x08\x00", 4);
        const quint32 length = quint32(8 + picture.size());
        for (int k = 0; k < 4; ++k)
            value += char((length >> (8 * k)) & 0xFF);
        value += picture;
        // The value is padded with zeros to whole blocks: 54 × 512 = 27648 bytes.
        dbt += value.leftJustified(qsizetype(blocks) * 512, '\0');
        writeAll(folder() + QStringLiteral("/pics.dbt"), dbt);
        openTable(t, folder(), QStringLiteral("pics.dbf"));
        t.first();
        // The size check comes first, so a read stopped at the 0x1A byte shows up as a length
        // mismatch.
        QCOMPARE(t.asBytes(1).size(), picture.size());
        QCOMPARE(t.asBytes(1), picture);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // A row of another program's table can point into a memo file we do not read; clearing the
    // column drops the pointer, and a value cannot be written there.
    void memoColumnWithoutMemoFile() {
        // The 4-wide memo column holds four raw bytes rather than blanks, and no memo file is
        // written beside the table.
        writeTable(QStringLiteral("fox.dbf"), 0x30, {QStringLiteral("NAME:C:4"), QStringLiteral("NOTES:M:4")},
                   {QByteArray("abcd\x05\0\0\0", 8)});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("fox.dbf"));
        // Reading the memo throws EngineError; the try block below catches it again to check its
        // message.
        QVERIFY_THROWS_EXCEPTION(EngineError, t.asBytes(1));
        try {
            (void)t.asBytes(1);
        } catch (const EngineError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("FoxPro memo file (.fpt)")),
                     qPrintable(e.message()));
        }
        t.edit();
        // Writing text or bytes to the column is refused while it points into the file that is not
        // read.
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(1, QStringLiteral("text")));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setBytes(1, "bytes"));
        // Clearing the column is allowed and drops the pointer, so after post it reads as empty.
        t.clearField(1);
        t.post();
        QVERIFY(t.isEmpty(1));
        QCOMPARE(t.asBytes(1), QByteArray());
        QCOMPARE(t.header().incomplete, 0);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // A table of 300 rows with names drawn at random (many of them equal) and a memo on some,
    // under a name tag and a tag of the mark before the name.
    // With runRows, the rows are added that many at a time as runs (beginBatch).
    void makeMarkedSample(const QString &dir, quint32 seed, int runRows = 0) {
        // mkpath lets the sample go into a subfolder of the temporary directory, so two samples
        // can sit side by side.
        QDir().mkpath(dir);
        engine::createTable(dir, QStringLiteral("items.dbf"), sampleFields(), true);
        DbfTable t;
        openTable(t, dir, QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        t.addTag(QStringLiteral("M"), QStringLiteral("MARK+UPPER(NAME)"), {});
        // Three tags: the name, the mark before the name, and the price as a descending 12-wide
        // text.
        t.addTag(QStringLiteral("P"), QStringLiteral("STR(PRICE, 12, 2)"), {true, false});
        // One seed gives the same names, prices and memo sizes, so two calls with the same seed
        // build the same data however the rows are added.
        QRandomGenerator rng(seed);
        for (int i = 0; i < 300; ++i) {
            // Every runRows rows the open run is ended and a new one begun. With 7, runs start at
            // rows 0, 7, …, 294: 43 runs, the last of 6 rows.
            if (runRows > 0 && i % runRows == 0) {
                if (t.inBatch())
                    t.endBatch();
                t.beginBatch();
            }
            t.append();
            t.setString(ColMark, QStringLiteral("0"));
            // Sixty possible names among 300 rows make many equal keys.
            t.setString(ColName, QStringLiteral("n%1").arg(rng.bounded(60)));
            t.setFloat(ColPrice, rng.bounded(500));
            // Every fourth row, 75 in all, gets a memo of 50 to 949 bytes.
            if (i % 4 == 0)
                t.setBytes(ColNotes, QByteArray(50 + rng.bounded(900), char('a' + i % 26)));
            t.post();
        }
        // The last run is ended here; runOfAppendsCutShortLeavesTheRowsBefore shows that the rows
        // of a run never ended are not there on the next open.
        if (t.inBatch())
            t.endBatch();
    }
    // Record numbers in the order of every tag, and in physical order.
    static QList<QList<uint32_t>> orders(DbfTable &t) {
        QList<QList<uint32_t>> out;
        // Physical order comes first, then the N, M and P tags, and the table is set back to
        // physical order before returning.
        for (const QString &tag :
             {QString(), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")}) {
            t.setCurrentTag(tag);
            QList<uint32_t> recnos;
            for (t.first(); !t.eof(); t.next())
                recnos << t.recno();
            out << recnos;
        }
        t.setCurrentTag(QString());
        return out;
    }
    // The marks of a filter flip, with a name and a memo changed now and then: every row whose
    // number is not a multiple of three.
    static void flipMarks(DbfTable &t, bool batched) {
        if (batched)
            t.beginBatch();
        // The row count is read once, before any edit.
        const uint32_t rows = uint32_t(t.rowCount());
        for (uint32_t r = 1; r <= rows; ++r) {
            // Skipping multiples of three edits 200 of the 300 rows.
            if (r % 3 == 0)
                continue;
            t.gotoRecno(r);
            // tryEdit must succeed here, since no other user holds these rows.
            QVERIFY(t.tryEdit());
            t.setString(ColMark, QStringLiteral("2"));
            // Every seventh edited row also gets a new name, which moves it in the N and M tags.
            if (r % 7 == 0)
                t.setString(ColName, QStringLiteral("renamed %1").arg(r % 11));
            // Rows 1, 11, 21 and so on get a memo of 3r bytes, 33 bytes for row 11 for example,
            // when they are not skipped as multiples of three.
            if (r % 10 == 1)
                t.setBytes(ColNotes, QByteArray(int(r) * 3, 'z'));
            t.post();
            // Rows 100 and 200 split the edits into three runs; row 300 is a multiple of three and
            // never reaches this point.
            if (batched && r % 100 == 0) {
                t.endBatch(); // runs one after the other
                t.beginBatch();
            }
        }
        if (batched)
            t.endBatch();
    }

    // Edits saved as one run leave the same table and memo file, byte for byte, as the same
    // edits saved one by one, and an index with the same entries in every tag.
    void runOfEditsSavesWhatSingleSavesDo() {
        const QString one = folder() + QStringLiteral("/single"), run = folder() + QStringLiteral("/run");
        // Both folders get the same sample from seed 17.
        makeMarkedSample(one, 17);
        makeMarkedSample(run, 17);
        const QString dbf = QStringLiteral("/items.dbf");
        // The two samples are identical before the edits, so any later difference comes from how
        // the edits were saved.
        QCOMPARE(readAll(run + dbf), readAll(one + dbf));
        DbfTable single, batch;
        openTable(single, one, QStringLiteral("items.dbf"));
        openTable(batch, run, QStringLiteral("items.dbf"));
        flipMarks(single, false);
        flipMarks(batch, true);
        QVERIFY(!batch.inBatch());
        // The index files are not compared byte for byte; instead, the row orders of every tag
        // must match.
        QCOMPARE(orders(batch), orders(single));
        QVERIFY2(batch.check().isEmpty(), qPrintable(batch.check().join(QLatin1Char('\n'))));
        QCOMPARE(batch.header().incomplete, 0);
        single.close();
        batch.close();
        // Once both tables are closed, their table and memo files must be non-empty and equal byte
        // for byte.
        for (const QString &file : {dbf, QStringLiteral("/items.dbt")}) {
            const QByteArray a = readAll(one + file), b = readAll(run + file);
            QVERIFY(!a.isEmpty());
            QVERIFY2(a == b, qPrintable(file));
        }
        // Opened again, the orders hold.
        openTable(batch, run, QStringLiteral("items.dbf"), false, QStringLiteral("M"));
        openTable(single, one, QStringLiteral("items.dbf"), false, QStringLiteral("M"));
        QCOMPARE(orders(batch), orders(single));
    }

    // In a run, a row another user holds is passed over (tryEdit() says so) and keeps its
    // values; rows cannot be deleted; the index follows once the run ends.
    void runOfEditsPassesOverHeldRows() {
        makeMarkedSample(folder(), 5);
        DbfTable other, t;
        openTable(other, folder(), QStringLiteral("items.dbf"));
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("M"));
        // other holds row 2 in edit state, which t meets during its run.
        other.gotoRecno(2);
        other.edit();
        t.beginBatch();
        // A run cannot be begun inside another.
        QVERIFY_THROWS_EXCEPTION(DbError, t.beginBatch());
        int written = 0, held = 0;
        for (uint32_t r = 1; r <= 4; ++r) {
            t.gotoRecno(r);
            // tryEdit returns false for row 2 instead of throwing, and the loop moves on, so rows
            // 1, 3 and 4 are written.
            if (!t.tryEdit()) {
                ++held;
                continue;
            }
            t.setString(ColMark, QStringLiteral("2"));
            t.post();
            ++written;
        }
        // Deleting is refused while a run is open.
        QVERIFY_THROWS_EXCEPTION(DbError, t.deleteRecord());
        t.endBatch();
        QCOMPARE(written, 3);
        {
            // Nor are tags added or deleted during a run.
            DbfTable x;
            // Both users close so that x can open the table exclusively; adding or deleting a tag
            // and packing are refused while its run is open.
            other.cancel();
            other.close();
            t.close();
            openTable(x, folder(), QStringLiteral("items.dbf"), true);
            x.beginBatch();
            QVERIFY_THROWS_EXCEPTION(DbError, x.deleteTag(QStringLiteral("M")));
            QVERIFY_THROWS_EXCEPTION(DbError, x.addTag(QStringLiteral("Q"), QStringLiteral("NAME"), {}));
            QVERIFY_THROWS_EXCEPTION(DbError, x.pack(true));
            x.endBatch();
            QCOMPARE(x.tags().size(), 3);
            x.close();
            // The two users are set up again as before, with other holding row 2, for the checks
            // below.
            openTable(other, folder(), QStringLiteral("items.dbf"));
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("M"));
            other.gotoRecno(2);
            other.edit();
        }
        QCOMPARE(held, 1);
        other.cancel();
        other.gotoRecno(2);
        // Row 2 kept mark 0, since the run passed over it.
        QCOMPARE(other.asString(ColMark), QStringLiteral("0"));
        QCOMPARE(t.rowCount(), 300);
        QStringList marks;
        // In tag M, mark before name, the 297 rows still marked 0 come first and the three marked
        // 2 come last.
        for (t.first(); !t.eof() && marks.size() < 4; t.next())
            marks << t.asString(ColMark);
        QCOMPARE(marks, QStringList(4, QStringLiteral("0")));
        // Walking back from the end picks up the three rows marked 2.
        for (t.last(); marks.size() < 7; t.prior())
            marks << t.asString(ColMark);
        QCOMPARE(marks.mid(4), QStringList(3, QStringLiteral("2")));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        // A run of no edits writes nothing.
        const QByteArray before = readAll(folder() + QStringLiteral("/items.dbf"));
        // A run with no edits must leave the table file unchanged.
        t.beginBatch();
        t.endBatch();
        QCOMPARE(readAll(folder() + QStringLiteral("/items.dbf")), before);
    }

    // Rows added in runs (one row, a few, many, mixed with edits of rows the run added) leave
    // the same table and memo file, byte for byte, as rows added one by one, and an index with
    // the same entries in every tag.
    void runOfAppendsSavesWhatSingleAppendsDo() {
        const QString one = folder() + QStringLiteral("/single");
        makeMarkedSample(one, 23);
        // Runs of 1, 7 and 300 rows: one row per run, runs that do not divide 300, and the whole
        // table in one run.
        for (int runRows : {1, 7, 300}) {
            const QString run = folder() + QStringLiteral("/run%1").arg(runRows);
            makeMarkedSample(run, 23, runRows);
            DbfTable single, batch;
            openTable(single, one, QStringLiteral("items.dbf"));
            openTable(batch, run, QStringLiteral("items.dbf"));
            QCOMPARE(batch.rowCount(), 300);
            QCOMPARE(orders(batch), orders(single));
            QVERIFY2(batch.check().isEmpty(), qPrintable(batch.check().join(QLatin1Char('\n'))));
            QCOMPARE(batch.header().incomplete, 0);
            // Added and then changed in the same run.
            for (DbfTable *t : {&single, &batch}) {
                if (t == &batch)
                    t->beginBatch();
                t->append();
                t->setString(ColName, QStringLiteral("added"));
                t->post();
                // tryEdit right after post, in the same run, edits the row the run has just added.
                QVERIFY(t->tryEdit());
                t->setString(ColName, QStringLiteral("added then renamed"));
                t->setBytes(ColNotes, QByteArray(700, 'q'));
                t->post();
                if (t == &batch)
                    t->endBatch();
            }
            QCOMPARE(orders(batch), orders(single));
            QVERIFY2(batch.check().isEmpty(), qPrintable(batch.check().join(QLatin1Char('\n'))));
            single.close();
            batch.close();
            // Once both tables are closed, their files must match byte for byte.
            for (const QString &file : {QStringLiteral("/items.dbf"), QStringLiteral("/items.dbt")})
                QVERIFY2(readAll(one + file) == readAll(run + file), qPrintable(file));
            // The sample gets its extra row again for the next comparison.
            QVERIFY(QDir(one).removeRecursively());
            // The sample is rebuilt from seed 23, so the next runRows is compared against a sample
            // without the added row.
            makeMarkedSample(one, 23);
        }
    }

    // A run of added rows cut short (the table closed as a crash would leave it) is not there
    // for the next user: the header counts the rows before the run, the index is built again,
    // and the next row added takes the first free number.
    void runOfAppendsCutShortLeavesTheRowsBefore() {
        makeMarkedSample(folder(), 31);
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            t.beginBatch();
            // Twenty rows with memos are added in a run that is never ended.
            for (int i = 0; i < 20; ++i) {
                t.append();
                t.setString(ColName, QStringLiteral("lost %1").arg(i));
                t.setBytes(ColNotes, QByteArray(100, 'l'));
                t.post();
            }
            QCOMPARE(t.rowCount(), 320); // the run sees its own rows
            t.close();                   // no endBatch(): as if the program had stopped here
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        // The reopen counts only the 300 rows from before the run.
        QCOMPARE(t.rowCount(), 300);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        // No entry for the lost rows remains in the N tag.
        QVERIFY(!t.findKey(QStringLiteral("LOST 1")));
        t.append();
        t.setString(ColName, QStringLiteral("next"));
        t.post();
        // The next row takes number 301, right after the 300 rows that were kept.
        QCOMPARE(t.recno(), 301u);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // While rows are read as one run the table reads as ever, changes through it throw, and
    // after the run it takes changes again; a run inside a run keeps the outer one's count.
    void readRunReadsAndRefusesChanges() {
        makeMarkedSample(folder(), 41);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QList<uint32_t> walked;
        {
            // A ReadRun lasts for its scope; this one covers the whole walk and the refusals
            // below.
            DbfTable::ReadRun run(t);
            for (t.first(); !t.eof(); t.next()) {
                // An inner ReadRun is made and destroyed on every pass, and its end must not end
                // the outer run, or the refusals after the loop would not throw.
                DbfTable::ReadRun inner(t);
                walked << t.recno();
            }
            // While the run is open, edit, append, delete and beginBatch all throw, and the state
            // stays Browse.
            QVERIFY_THROWS_EXCEPTION(DbError, t.edit());
            QVERIFY_THROWS_EXCEPTION(DbError, t.append());
            QVERIFY_THROWS_EXCEPTION(DbError, t.deleteRecord());
            QVERIFY_THROWS_EXCEPTION(DbError, t.beginBatch());
            QCOMPARE(t.state(), DbfTable::State::Browse);
        }
        // The walk followed tag N, the tag set at open, and orders(t).at(1) is the N order.
        QCOMPARE(walked, orders(t).at(1));
        // orders() left the table in physical order, so N is made current again.
        t.setCurrentTag(QStringLiteral("N"));
        t.first();
        t.edit();
        t.setString(ColName, QStringLiteral("after the run"));
        t.post();
        t.append();
        t.post();
        // The one appended row brings the count to 301.
        QCOMPARE(t.rowCount(), 301);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // Memos read in a run (a stretch of the memo file at a time when they follow one another)
    // are those read one by one: small and large values (past a stretch), values moved by later
    // edits, empty ones, in physical and in name order.
    void readRunReadsMemosAsOneByOne() {
        QDir().mkpath(folder());
        engine::createTable(folder(), QStringLiteral("items.dbf"), sampleFields(), true);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        QRandomGenerator rng(12);
        for (int i = 0; i < 400; ++i) {
            t.append();
            t.setString(ColName, QStringLiteral("n%1").arg(rng.bounded(90)));
            // Rows with i%37 == 5 get 70000 to 149999 bytes; of the others, multiples of nine get
            // no memo and the rest get 1 to 3000 bytes.
            if (i % 37 == 5)
                t.setBytes(ColNotes, QByteArray(70000 + int(rng.bounded(80000)), char('A' + i % 26)));
            else if (i % 9 != 0)
                t.setBytes(ColNotes, QByteArray(1 + int(rng.bounded(3000)), char('a' + i % 26)));
            t.post();
        }
        // Every thirteenth row from row 3, 31 rows in all, gets a memo of 4000+r bytes.
        for (uint32_t r = 3; r <= 400; r += 13) { // grown values move to the end of the file
            t.gotoRecno(r);
            t.edit();
            t.setBytes(ColNotes, QByteArray(4000 + int(r), 'z'));
            t.post();
        }
        // Memos are read in physical order and in the order of the N tag.
        for (const QString &tag : {QString(), QStringLiteral("N")}) {
            t.setCurrentTag(tag);
            QList<QByteArray> oneByOne, inRuns;
            for (t.first(); !t.eof(); t.next())
                oneByOne << t.asBytes(ColNotes);
            // optional lets the run end and a new one begin in the middle of the walk.
            std::optional<DbfTable::ReadRun> run;
            int inRun = 0;
            for (run.emplace(t), t.first(); !t.eof(); t.next()) {
                inRuns << t.asBytes(ColNotes);
                // After 256 rows the run is ended and a fresh one begun, so the 400 rows are read
                // as 256 and then 144.
                if (++inRun == 256) {
                    run.reset();
                    run.emplace(t);
                    inRun = 0;
                }
            }
            run.reset();
            QCOMPARE(inRuns.size(), 400);
            // Each memo read inside the runs must equal its one-by-one reading, in the same order.
            QVERIFY(inRuns == oneByOne);
        }
    }

    // A row read in a run stays the current row when the stretch of rows it came with is read
    // again or let go: the walk passes deleted rows at a stretch's edge, a jump out of order and
    // back reads the same rows, and after the run the row reads, and saves, as it was.
    void readRunRowsOutliveTheStretchTheyCameIn() {
        QDir().mkpath(folder());
        engine::createTable(folder(), QStringLiteral("items.dbf"), sampleFields(), true);
        // 789 rows of 83 bytes fill 65487 of 65536 bytes and one more row would pass 64 KiB, so 83
        // bytes per row is what the scribbles below assume too.
        constexpr uint32_t kRows = 2000; // stretches of 64 KiB hold 789 rows of this table
        const auto nameOf = [](uint32_t r) { return QStringLiteral("row %1").arg(r); };
        // Rows 780 to 800 (21 rows) straddle row 789, and rows 1990 to 2000 end the table deleted,
        // so the walk must step over deleted rows at a stretch's edge and at the end.
        const auto deleted = [](uint32_t r) { return (r >= 780 && r <= 800) || r >= 1990; };
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            // The 2000 rows go in as one run, and the deletions are then made one by one after it.
            t.beginBatch();
            for (uint32_t r = 1; r <= kRows; ++r) {
                t.append();
                t.setString(ColMark, QStringLiteral("x"));
                t.setString(ColName, nameOf(r));
                t.setFloat(ColPrice, r * 1.25);
                t.post();
            }
            t.endBatch();
            for (uint32_t r = 1; r <= kRows; ++r) {
                if (deleted(r)) {
                    t.gotoRecno(r);
                    t.deleteRecord();
                }
            }
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QList<uint32_t> walked, live;
        // live holds the 1968 row numbers the walk must visit, in order.
        for (uint32_t r = 1; r <= kRows; ++r)
            if (!deleted(r))
                live << r;
        {
            DbfTable::ReadRun run(t);
            for (t.first(); !t.eof(); t.next()) {
                walked << t.recno();
                QCOMPARE(t.asString(ColName), nameOf(t.recno()));
                // At row 300 the walk jumps to row 1700, in another stretch, and back; both reads
                // must give their own names.
                if (t.recno() == 300) {
                    t.gotoRecno(1700);
                    QCOMPARE(t.asString(ColName), nameOf(1700));
                    t.gotoRecno(300);
                    QCOMPARE(t.asString(ColName), nameOf(300));
                }
            }
        }
        QCOMPARE(walked, live);
        // The stops are the first row, the rows just before and just after the deleted block, a
        // row in a later stretch, and the last live row.
        for (const uint32_t stop : {1u, 779u, 801u, 1580u, 1989u}) {
            {
                DbfTable::ReadRun run(t);
                // The walk halts at stop inside the run, and the run ends when the block closes;
                // reaching eof first fails the test.
                for (t.first(); t.recno() != stop; t.next())
                    QVERIFY(!t.eof());
            }
            // The run's rows are let go: their room goes to other bytes.
            std::vector<QByteArray> scribbles;
            // Each of the eight blocks has the size of one stretch, 789 × 83 bytes.
            for (int i = 0; i < 8; ++i)
                scribbles.emplace_back(789 * 83, 'z');
            QCOMPARE(t.recno(), stop);
            QCOMPARE(t.asString(ColName), nameOf(stop));
            QCOMPARE(t.asFloat(ColPrice), stop * 1.25);
            // Saving the row that came from the ended run must write mark y and leave its other
            // columns as they were.
            t.edit();
            t.setString(ColMark, QStringLiteral("y"));
            t.post();
        }
        // After the reopen, each stop row has mark y together with the name and price it was
        // given.
        openTable(t, folder(), QStringLiteral("items.dbf"));
        for (const uint32_t stop : {1u, 779u, 801u, 1580u, 1989u}) {
            t.gotoRecno(stop);
            QCOMPARE(t.asString(ColMark), QStringLiteral("y"));
            QCOMPARE(t.asString(ColName), nameOf(stop));
            QCOMPARE(t.asFloat(ColPrice), stop * 1.25);
        }
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // The rank of the current row, read from the index, is where a walk from the first row
    // finds it: in every order, within ranges, among equal keys, after rows were added,
    // changed and deleted.
    void rankIsTheWalkedPosition() {
        makeMarkedSample(folder(), 99);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QRandomGenerator rng(4);
        // verifyRanks covers physical order and the three tags, each plain and under two ranges;
        // physical order is checked without a range.
        const auto verifyRanks = [&] {
            for (const QString &tag :
                 {QString(), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")}) {
                for (int range = 0; range < (tag.isEmpty() ? 1 : 3); ++range) {
                    t.setCurrentTag(tag);
                    // Each range sets name, mark and price, so whichever tag is current finds its
                    // key columns set: N spans n2 to n4, M spans 0 with N2 up to 2 with N4, and
                    // the descending P runs from 400 down to 100.
                    if (range == 1) {
                        t.setRangeStart();
                        t.setString(ColName, QStringLiteral("n2"));
                        t.setString(ColMark, QStringLiteral("0"));
                        t.setFloat(ColPrice, 400);
                        t.setRangeEnd();
                        t.setString(ColName, QStringLiteral("n4"));
                        t.setString(ColMark, QStringLiteral("2"));
                        t.setFloat(ColPrice, 100);
                        t.applyRange();
                    } else if (range == 2) {
                        // Both ends are equal, so the range holds only rows with that exact key,
                        // which tests ranks among equal keys.
                        t.setRangeStart();
                        t.setString(ColName, QStringLiteral("n33"));
                        t.setString(ColMark, QStringLiteral("2"));
                        t.setFloat(ColPrice, 250);
                        t.setRangeEnd();
                        t.setString(ColName, QStringLiteral("n33"));
                        t.setString(ColMark, QStringLiteral("2"));
                        t.setFloat(ColPrice, 250);
                        t.applyRange();
                    }
                    QList<uint32_t> walked;
                    for (t.first(); !t.eof(); t.next()) {
                        // rank() is 0 on the first row and grows by one with each step of the
                        // walk.
                        QCOMPARE(t.rank(), int64_t(walked.size()));
                        walked << t.recno();
                    }
                    QCOMPARE(int64_t(walked.size()), t.rowCount());
                    // Reached from elsewhere, as the program does, in another order.
                    for (int k = 0; k < 20 && !walked.isEmpty(); ++k) {
                        const int at = int(rng.bounded(int(walked.size())));
                        // Up to 20 rows are reached at random through gotoRecno, and each rank
                        // must equal the row's place in the walk.
                        t.gotoRecno(walked[at]);
                        QCOMPARE(t.rank(), int64_t(at));
                    }
                    if (range > 0) {
                        // A row outside the range has none.
                        for (uint32_t r = 1; r <= 300; ++r)
                            if (!walked.contains(r)) {
                                try {
                                    t.gotoRecno(r);
                                } catch (const DbError &) {
                                    continue; // deleted
                                }
                                // The first row outside the range that still exists must report
                                // rank -1; deleted rows throw from gotoRecno and are passed over.
                                QCOMPARE(t.rank(), int64_t(-1));
                                break;
                            }
                        // The range is lifted before the next case.
                        t.cancelRange();
                    }
                }
            }
            t.setCurrentTag(QString());
        };
        verifyRanks();
        // Forty more rows make 340, and row numbers 1 to 340 are then picked at random.
        for (int i = 0; i < 40; ++i)
            addRow(t, QStringLiteral("n%1").arg(rng.bounded(60)), rng.bounded(500));
        for (int i = 0; i < 60; ++i) {
            try {
                // bounded(340) gives 0 to 339, so rows 1 to 340 can be picked; a row already
                // deleted throws and is skipped.
                t.gotoRecno(1 + rng.bounded(340));
            } catch (const DbError &) {
                continue; // deleted already
            }
            // Even passes delete the row; odd ones change its mark and name, which moves it in the
            // N and M tags.
            if (i % 2 == 0) {
                t.deleteRecord();
            } else {
                t.edit();
                t.setString(ColMark, QStringLiteral("2"));
                t.setString(ColName, QStringLiteral("n%1").arg(rng.bounded(60)));
                t.post();
            }
        }
        verifyRanks();
        t.first();
        // After all the changes the first row still has rank 0.
        QVERIFY(t.rank() == 0);
    }
};

// Builds main() with a QCoreApplication, without a GUI, and runs every private slot in turn with
// init and cleanup around each.
QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
