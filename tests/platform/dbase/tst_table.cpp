#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "support/dbtestutil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace gb::dbase;
using namespace gb::test;

class TestTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

    void makeSample(const QString &name = QStringLiteral("items.dbf")) {
        engine::createTable(folder(), name, sampleFields(), true);
    }
    static void addRow(DbfTable &t, const QString &name, double price, const QDate &date = {},
                       const QByteArray &notes = {}) {
        t.append();
        t.setString(ColName, name);
        t.setFloat(ColPrice, price);
        t.setDate(ColDate, date);
        if (!notes.isEmpty())
            t.setBytes(ColNotes, notes);
        t.post();
    }
    static QStringList names(DbfTable &t) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(ColName);
        return out;
    }
    // A table file written byte by byte, as another program could have: fields are
    // "NAME:TYPE:WIDTH", records the bytes after each deletion flag.
    void writeTable(const QString &name, uint8_t version, const QStringList &fields,
                    const QList<QByteArray> &records) {
        int recordLength = 1;
        QByteArray descriptors;
        for (const QString &column : fields) {
            const QStringList p = column.split(QLatin1Char(':'));
            QByteArray d(32, '\0');
            d.replace(0, p[0].size(), p[0].toLatin1());
            d[11] = p[1].at(0).toLatin1();
            d[16] = char(p[2].toInt());
            descriptors += d;
            recordLength += p[2].toInt();
        }
        const int headerLength = 32 + int(descriptors.size()) + 1;
        QByteArray dbf(32, '\0');
        dbf[0] = char(version);
        dbf[1] = 124;
        dbf[2] = 1;
        dbf[3] = 1;
        dbf[4] = char(records.size());
        dbf[8] = char(headerLength & 0xFF);
        dbf[9] = char(headerLength >> 8);
        dbf[10] = char(recordLength & 0xFF);
        dbf[11] = char(recordLength >> 8);
        dbf += descriptors;
        dbf += char(0x0D);
        for (const QByteArray &r : records)
            dbf += ' ' + r.leftJustified(recordLength - 1, ' ', true);
        dbf += char(0x1A);
        writeAll(folder() + QLatin1Char('/') + name, dbf);
    }
    static QStringList namesBackward(DbfTable &t) {
        QStringList out;
        for (t.last(); !t.bof(); t.prior())
            out << t.asString(ColName);
        return out;
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() {
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + QLatin1Char('/') + f);
    }

    void roundTripsEveryColumnType() {
        makeSample();
        QByteArray big(100000, Qt::Uninitialized);
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(QRandomGenerator::global()->bounded(256));
        // memo sizes: empty, one byte, one 512-byte block with its 8-byte head, one over, many blocks
        const QList<QByteArray> memos = {QByteArray(), "x", QByteArray(504, 'a'), QByteArray(505, 'b'),
                                         QByteArray(5000, 'c')};
        {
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
                t.setBytes(ColPicture, i == 4 ? big : memos[i]);
                t.post();
            }
            t.append();
            t.post(); // an empty row
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QCOMPARE(t.rowCount(), memos.size() + 1);
        t.first();
        for (int i = 0; i < memos.size(); ++i, t.next()) {
            QVERIFY(!t.eof());
            QCOMPARE(t.asInteger(ColRecno), i + 1);
            // "№" is not in Windows-1252 and is stored as "?"
            QCOMPARE(t.asString(ColName), QStringLiteral("Café ?%1 é€").arg(i));
            QCOMPARE(t.asFloat(ColPrice), 1234.5 + i);
            QCOMPARE(t.asString(ColPrice), QString::number(1234.5 + i, 'f', 2));
            QCOMPARE(t.asDate(ColDate), QDate(1999 + i, 12, 31));
            QCOMPARE(t.asString(ColFlag), i % 2 ? QStringLiteral("T") : QStringLiteral("F"));
            QCOMPARE(t.asBytes(ColNotes), memos[i]);
            QCOMPARE(t.isEmpty(ColNotes), memos[i].isEmpty());
            QCOMPARE(t.asBytes(ColPicture), i == 4 ? big : memos[i]);
        }
        QVERIFY(!t.eof());
        for (int c = 0; c < t.fieldCount(); ++c)
            QVERIFY2(t.isEmpty(c), qPrintable(QString::number(c)));
        QVERIFY(!t.asDate(ColDate).isValid());
        t.next();
        QVERIFY(t.eof());
    }

    void editsMemoInPlaceAndElsewhere() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        addRow(t, QStringLiteral("A"), 1, {}, "first line\r\nsecond line");
        QCOMPARE(t.memoLines(ColNotes),
                 (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));
        t.edit();
        t.setBytes(ColNotes, QByteArray(3000, 'z'));
        t.post();
        t.edit();
        t.setBytes(ColNotes, "short");
        t.post();
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QCOMPARE(t.asBytes(ColNotes), QByteArray("short"));
        t.edit();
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
        QVERIFY_THROWS_EXCEPTION(DbError, t.setFloat(ColPrice, 1e15));
        t.setString(ColPrice, QStringLiteral("  "));
        QVERIFY(t.isEmpty(ColPrice));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(ColPrice, QStringLiteral("12a")));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(ColDate, QStringLiteral("31.12.2020")));
        t.cancel();
        QCOMPARE(t.rowCount(), 0);
    }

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
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        DbfTable t;
        openTable(t, dir, file);
        QCOMPARE(t.fieldCount(), columns);
        QCOMPARE(t.rowCount(), records);
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            for (int c = 0; c < t.fieldCount(); ++c)
                if (t.field(c).type != 'B' && t.field(c).type != 'G')
                    (void)t.asString(c);
            ++n;
        }
        QCOMPARE(n, records);
        QVERIFY(t.check().isEmpty());
    }

    void readsSampleValues() {
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        DbfTable t;
        openTable(t, dir, QStringLiteral("dbase_83.dbf"));
        t.first();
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
        QCOMPARE(t.moveBy(9), 9);
        QCOMPARE(t.asInteger(0), 34);
        QCOMPARE(t.asString(5), QStringLiteral("AB01"));
        QCOMPARE(t.asString(6), QStringLiteral("Apricot Brandy Fruitcake"));
        QCOMPARE(t.asFloat(9), 37.95);
        QCOMPARE(t.asString(13), QStringLiteral("F"));
        QVERIFY(t.asString(11).contains(QStringLiteral("\"It's a lip Smacker!\"")));

        openTable(t, dir, QStringLiteral("dbase_8b.dbf"));
        t.first();
        QCOMPARE(t.asString(0), QStringLiteral("One"));
        QCOMPARE(t.asDate(2), QDate(1970, 1, 1));
        QCOMPARE(t.asString(5), QStringLiteral("First memo\r\n"));
    }

    void missingMemoFileIsAnError() {
        const QString dir = copySamples(folder() + QStringLiteral("/samples"));
        QFile::remove(dir + QStringLiteral("/dbase_83_missing_memo.dbt"));
        DbfTable t;
        t.setFolder(dir);
        t.setFileName(QStringLiteral("dbase_83_missing_memo.dbf"));
        try {
            t.open();
            QFAIL("opened without its memo file");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("dbase_83_missing_memo.dbt")),
                     qPrintable(e.message()));
        }
        QVERIFY(!t.isOpen());
    }

    void lookupIgnoresLetterCase() {
        makeSample(QStringLiteral("DATA.DBF"));
        DbfTable t;
        openTable(t, folder(), QStringLiteral("data.dbf"));
        addRow(t, QStringLiteral("x"), 1);
        QCOMPARE(t.rowCount(), 1);
        QVERIFY(QFileInfo::exists(folder() + QStringLiteral("/DATA.DBT")));
    }

    void tagsOrderRowsAndSurviveReopen() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        const QStringList input = {QStringLiteral("delta"),   QStringLiteral("Alpha"),
                                   QStringLiteral("charlie"), QStringLiteral("Bravo"),
                                   QStringLiteral("alpha"),   QStringLiteral("Echo")};
        for (int i = 0; i < input.size(); ++i)
            addRow(t, input[i], 10.0 * (i % 3) + i);
        t.addTag(QStringLiteral("BYNAME"), QStringLiteral("UPPER(NAME)"), {});
        t.addTag(QStringLiteral("BYNAMED"), QStringLiteral("UPPER(NAME)"), {true, false});
        t.addTag(QStringLiteral("RAW"), QStringLiteral("NAME"), {});
        t.addTag(QStringLiteral("PRICED"), QStringLiteral("STR(999999999999999999-PRICE, 20, 4)"), {});
        QCOMPARE(t.tags().size(), 4);
        t.close();

        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("BYNAME"));
        // equal keys keep record-number order
        const QStringList up = {QStringLiteral("Alpha"),   QStringLiteral("alpha"), QStringLiteral("Bravo"),
                                QStringLiteral("charlie"), QStringLiteral("delta"), QStringLiteral("Echo")};
        QCOMPARE(names(t), up);
        QStringList back = up;
        std::reverse(back.begin(), back.end());
        QCOMPARE(namesBackward(t), back);
        t.setCurrentTag(QStringLiteral("BYNAMED"));
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Echo"), QStringLiteral("delta"), QStringLiteral("charlie"),
                              QStringLiteral("Bravo"), QStringLiteral("Alpha"), QStringLiteral("alpha")}));
        t.setCurrentTag(QStringLiteral("RAW"));
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Echo"),
                              QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("delta")}));
        t.setCurrentTag(QStringLiteral("PRICED"));
        QStringList byPrice;
        double last = 1e300;
        for (t.first(); !t.eof(); t.next()) {
            QVERIFY(t.asFloat(ColPrice) <= last);
            last = t.asFloat(ColPrice);
            byPrice << t.asString(ColName);
        }
        QCOMPARE(byPrice.size(), 6);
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
            t.setString(ColMark, i % 2 ? QStringLiteral("0") : QStringLiteral("2"));
            t.setString(ColName, input[i]);
            t.post();
        }
        t.addTag(QStringLiteral("IDX0"), QStringLiteral("UPPER(NAME)"), {});
        t.addTag(QStringLiteral("IDXF1"), QStringLiteral("MARK+UPPER(NAME)"), {});
        t.addTag(QStringLiteral("IDXD"), QStringLiteral("UPPER(NAME)"), {true, false});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("IDX0"));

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
        letterRange("M", "M\xFF");
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Modem"), QStringLiteral("monitor"), QStringLiteral("Mouse")}));
        QCOMPARE(namesBackward(t),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("monitor"), QStringLiteral("Modem")}));
        // "A" takes everything below it, "Z" everything above
        letterRange("\x01", "A\xFF");
        QCOMPARE(names(t), QStringList{QStringLiteral("3D Printer")});
        letterRange("Z", "\xFF");
        QCOMPARE(names(t), (QStringList{QStringLiteral("Zip drive"), QStringLiteral("Écran")}));
        QVERIFY(!t.findKey(QStringLiteral("MOUSE"))); // outside the range
        t.cancelRange();
        QCOMPARE(t.rowCount(), input.size());
        QVERIFY(t.findKey(QStringLiteral("MOUSE")));
        QCOMPARE(t.asString(ColName), QStringLiteral("Mouse"));
        QVERIFY(!t.findKey(QStringLiteral("MOUS")));
        QCOMPARE(t.asString(ColName), QStringLiteral("Mouse")); // a miss stays where it was

        // the filtered tag: a mark and a letter
        t.setCurrentTag(QStringLiteral("IDXF1"));
        letterRange("M", "M\xFF", QStringLiteral("2"));
        QCOMPARE(names(t), (QStringList{QStringLiteral("Modem"), QStringLiteral("Mouse")}));
        t.setRangeStart();
        t.setString(ColMark, QStringLiteral("0"));
        t.setRangeEnd();
        t.setString(ColMark, QStringLiteral("1"));
        t.applyRange();
        QCOMPARE(t.rowCount(), 4);

        // a descending tag takes its range from the high key to the low one
        t.setCurrentTag(QStringLiteral("IDXD"));
        letterRange("M\xFF", "M");
        QCOMPARE(names(t),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("monitor"), QStringLiteral("Modem")}));
        QCOMPARE(t.rowCount(), 3);
    }

    void editAndDeleteKeepTagsRight() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        for (const char *n : {"b", "d", "f", "h"})
            addRow(t, QString::fromLatin1(n), 1);
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f"),
                                        QStringLiteral("h")}));
        QVERIFY(t.findKey(QStringLiteral("D")));
        t.edit();
        t.setString(ColName, QStringLiteral("z"));
        t.post();
        QCOMPARE(t.asString(ColName), QStringLiteral("z"));
        t.next();
        QVERIFY(t.eof());
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("f"), QStringLiteral("h"),
                                        QStringLiteral("z")}));
        QVERIFY(t.findKey(QStringLiteral("F")));
        t.deleteRecord();
        QCOMPARE(t.asString(ColName), QStringLiteral("h")); // on to the next row
        QCOMPARE(t.rowCount(), 3);
        t.last();
        t.deleteRecord();
        QCOMPARE(t.asString(ColName), QStringLiteral("h")); // the last went: back to the one before
        t.setCurrentTag(QString());
        QCOMPARE(names(t), (QStringList{QStringLiteral("b"), QStringLiteral("h")}));
        QCOMPARE(t.rowCount(), 2);
        QVERIFY(t.check().isEmpty());
        t.first();
        t.edit();
        t.setString(ColName, QStringLiteral("changed"));
        t.cancel();
        QCOMPARE(t.asString(ColName), QStringLiteral("b"));
    }

    void handlersRunAtInsertAndPost() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        int counter = 1;
        t.afterInsert = [&](DbfTable &tb) { tb.setInteger(ColRecno, ++counter); };
        t.beforePost = [&](DbfTable &tb) {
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
        QVERIFY_THROWS_EXCEPTION(DbError, t.addTag(QStringLiteral("X"), QStringLiteral("NAME"), {}));
        QVERIFY_THROWS_EXCEPTION(DbError, t.pack(true));
        QVERIFY_THROWS_EXCEPTION(DbError, t.emptyTable());
        DbfTable other;
        other.setFolder(folder());
        other.setFileName(QStringLiteral("items.dbf"));
        other.setExclusive(true);
        QVERIFY_THROWS_EXCEPTION(DbError, other.open()); // we hold it shared
        t.close();
        other.open();
        DbfTable third;
        third.setFolder(folder());
        third.setFileName(QStringLiteral("items.dbf"));
        QVERIFY_THROWS_EXCEPTION(DbError, third.open()); // held exclusively
        QVERIFY_THROWS_EXCEPTION(DbError, engine::deleteTable(folder(), QStringLiteral("items.dbf")));
    }

    void badExpressionsNameThemselves() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        try {
            t.addTag(QStringLiteral("X"), QStringLiteral("UPPER(NOSUCH)"), {});
            QFAIL("accepted a bad expression");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("UPPER(NOSUCH)")), qPrintable(e.message()));
        }
        QCOMPARE(t.tags().size(), 0);
    }

    void tagLimitIsRefused() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        addRow(t, QStringLiteral("a"), 1);
        for (int i = 0; i < MdxFile::kMaxTags; ++i)
            t.addTag(QStringLiteral("IDX%1").arg(i), QStringLiteral("STR(PRICE, 20, %1)").arg(i % 5),
                     {i % 2 == 1, false});
        QVERIFY_THROWS_EXCEPTION(DbError, t.addTag(QStringLiteral("ONEMORE"), QStringLiteral("NAME"), {}));
        t.deleteTag(QStringLiteral("IDX3"));
        t.addTag(QStringLiteral("ONEMORE"), QStringLiteral("NAME"), {});
        t.close();
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("ONEMORE"));
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.tags().size(), MdxFile::kMaxTags);
    }

    void packEmptyAndRegenerate() {
        makeSample();
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), true);
        t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
        for (int i = 0; i < 50; ++i)
            addRow(t, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0')), i, {},
                   QByteArray(600, char('a' + i % 26)));
        t.first();
        for (int i = 0; i < 50; ++i) {
            if (i % 3 == 0)
                t.deleteRecord();
            else
                t.next();
        }
        QCOMPARE(t.rowCount(), 33);
        t.pack(true);
        QCOMPARE(t.header().recordCount, 33u);
        QCOMPARE(t.rowCount(), 33);
        t.setCurrentTag(QStringLiteral("N"));
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n) {
            QVERIFY(!t.asString(ColName).endsWith(QLatin1String("00")));
            QCOMPARE(t.asBytes(ColNotes).size(), 600);
        }
        QCOMPARE(n, 33);
        QVERIFY(t.check().isEmpty());
        t.regenerateIndexes();
        QVERIFY(t.check().isEmpty());
        t.emptyTable();
        QCOMPARE(t.rowCount(), 0);
        addRow(t, QStringLiteral("again"), 1);
        QCOMPARE(t.recno(), 1u);
        QVERIFY(t.check().isEmpty());
    }

    void copyRenameDelete() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            addRow(t, QStringLiteral("kept"), 3, QDate(2020, 2, 29), "memo");
        }
        makeSample(QStringLiteral("copy.dbf"));
        engine::copyTable(folder() + QStringLiteral("/items.dbf"), folder() + QStringLiteral("/copy.dbf"));
        DbfTable c;
        openTable(c, folder(), QStringLiteral("copy.dbf"), false, QStringLiteral("N"));
        QCOMPARE(c.rowCount(), 1);
        QCOMPARE(c.asBytes(ColNotes), QByteArray("memo"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, engine::renameTable(folder(), QStringLiteral("copy.dbf"), QStringLiteral("moved.dbf")));
        c.close();
        engine::renameTable(folder(), QStringLiteral("copy.dbf"), QStringLiteral("moved.dbf"));
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("/copy.dbt")));
        openTable(c, folder(), QStringLiteral("moved.dbf"), false, QStringLiteral("N"));
        QCOMPARE(c.asDate(ColDate), QDate(2020, 2, 29));
        c.close();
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
        a.setBytes(ColPicture, QByteArray("\x89PNG\0\x1A", 6));
        a.post();
        b.append();
        for (int c = 0; c < a.fieldCount(); ++c)
            b.copyField(c, a, c);
        b.post();
        for (int c = 0; c < a.fieldCount(); ++c)
            QCOMPARE(b.asBytes(c), a.asBytes(c));
    }

    // Files that lie about themselves give a database error and are left as they were.
    void brokenFilesGiveErrors_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("truncate");
        QTest::newRow("empty table file") << "items.dbf" << qint64(0) << QByteArray() << true;
        QTest::newRow("header cut short") << "items.dbf" << qint64(20) << QByteArray() << true;
        QTest::newRow("unknown version") << "items.dbf" << qint64(0) << QByteArray("\x07") << false;
        QTest::newRow("header length too big") << "items.dbf" << qint64(8) << QByteArray("\xFF\xFF") << false;
        QTest::newRow("record count too big")
            << "items.dbf" << qint64(4) << QByteArray("\x00\x00\x01\x00", 4) << false;
        QTest::newRow("record length too small")
            << "items.dbf" << qint64(10) << QByteArray("\x05\x00", 2) << false;
        QTest::newRow("no field list end") << "items.dbf" << qint64(32 + 8 * 32) << QByteArray("X") << false;
        QTest::newRow("field width 0") << "items.dbf" << qint64(32 + 16) << QByteArray("\x00", 1) << false;
        QTest::newRow("empty memo file") << "items.dbt" << qint64(0) << QByteArray() << true;
        QTest::newRow("memo block size 0") << "items.dbt" << qint64(20) << QByteArray("\x00\x00", 2) << false;
        QTest::newRow("empty index file") << "items.mdx" << qint64(0) << QByteArray() << true;
        QTest::newRow("index cut short") << "items.mdx" << qint64(1024) << QByteArray() << true;
        QTest::newRow("index tag page outside")
            << "items.mdx" << qint64(544) << QByteArray("\xFF\xFF\x00\x00", 4) << false;
    }
    void brokenFilesGiveErrors() {
        QFETCH(QString, file);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, truncate);
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            for (int i = 0; i < 3; ++i)
                addRow(t, QStringLiteral("row %1").arg(i), i, {}, "memo");
        }
        const QString path = folder() + QLatin1Char('/') + file;
        QByteArray content = readAll(path);
        if (truncate)
            content.truncate(offset);
        else
            content.replace(offset, bytes.size(), bytes);
        writeAll(path, content);
        const auto before = snapshot(folder());
        DbfTable t;
        t.setFolder(folder());
        t.setFileName(QStringLiteral("items.dbf"));
        t.setCurrentTag(QStringLiteral("N"));
        bool failed = false;
        try {
            t.open();
            for (t.first(); !t.eof(); t.next())
                (void)t.asBytes(ColNotes);
        } catch (const DbError &e) {
            failed = true;
            QVERIFY2(e.message().contains(QStringLiteral("items.")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        t.close();
        QCOMPARE(snapshot(folder()), before);
    }

    void memoPointingPastTheEndIsAnEngineError() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            addRow(t, QStringLiteral("a"), 1, {}, "memo");
        }
        // point the memo column at block 9999
        QByteArray dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        const int hdr = 32 + 8 * 32 + 1;
        const int notesOffset = 1 + 10 + 1 + 30 + 12 + 8 + 1;
        dbf.replace(hdr + notesOffset, 10, "      9999");
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QVERIFY_THROWS_EXCEPTION(EngineError, t.asBytes(ColNotes));
        QCOMPARE(t.asString(ColName), QStringLiteral("a"));
        QVERIFY(!t.check().isEmpty());
    }

    // A change cut short (here: the disk fills up half-way through) is found at the next open
    // and the index built again, so every posted row is there in every tag.
    void interruptedPostIsRepaired() {
        for (int budget : {10, 40, 200, 700, 1500, 3000}) {
            cleanup();
            makeSample();
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"), true);
                t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
                t.addTag(QStringLiteral("P"), QStringLiteral("STR(PRICE, 20, 4)"), {true, false});
            }
            QStringList posted;
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"));
                for (int i = 0; i < 200; ++i)
                    addRow(t, QStringLiteral("base %1").arg(i), i);
                DbFile::setWriteBudgetForTesting(budget);
                try {
                    for (int i = 0; i < 100; ++i) {
                        addRow(t, QStringLiteral("late %1").arg(i), 1000 + i, {}, QByteArray(300, 'm'));
                        posted << QStringLiteral("late %1").arg(i);
                    }
                    QFAIL("the write budget was not reached");
                } catch (const DbError &) {
                }
                DbFile::setWriteBudgetForTesting(-1);
            }
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            const QStringList all = names(t);
            QVERIFY(all.size() >= 200 + posted.size());
            for (const QString &p : posted)
                QVERIFY(all.contains(p));
            QVERIFY(std::is_sorted(all.begin(), all.end(), [](const QString &a, const QString &b) {
                return a.toUpper() < b.toUpper();
            }));
        }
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
            const QByteArray notes = i % 5 == 0 ? QByteArray() : QByteArray(100 + 97 * i, char('a' + i % 26));
            addRow(t, name, i, {}, notes);
            if (i % 4 != 1)
                kept.insert(name, notes);
        }
        // Memos rewritten larger leave free runs behind.
        for (t.first(); !t.eof(); t.next()) {
            const QString name = t.asString(ColName);
            if (name.endsWith(QLatin1Char('7'))) {
                t.edit();
                const QByteArray bigger(3000, 'z');
                t.setBytes(ColNotes, bigger);
                t.post();
                kept[name] = bigger;
            }
        }
        for (t.first(); !t.eof();) {
            if (!kept.contains(t.asString(ColName)))
                t.deleteRecord();
            else
                t.next();
        }
        const qint64 before = QFileInfo(t.memoPath()).size();
        t.pack(true);
        QCOMPARE(t.rowCount(), kept.size());
        int64_t blocks = 1;
        for (const QByteArray &v : kept)
            if (!v.isEmpty())
                blocks += (8 + v.size() + 1 + 511) / 512;
        const QByteArray dbt = readAll(t.memoPath());
        QCOMPARE(dbt.size(), blocks * 512);
        QVERIFY(dbt.size() < before);
        QCOMPARE(qFromLittleEndian<quint32>(dbt.constData()), quint32(blocks)); // no free run
        t.setCurrentTag(QStringLiteral("N"));
        QStringList seen;
        for (t.first(); !t.eof(); t.next()) {
            seen << t.asString(ColName);
            QCOMPARE(t.asBytes(ColNotes), kept.value(seen.last()));
        }
        QCOMPARE(seen, QStringList(kept.keys()));
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".pk$")));
        QVERIFY(!QFileInfo::exists(t.path() + QStringLiteral(".pj$")));
        // More rows go after the packed ones.
        addRow(t, QStringLiteral("after"), 1, {}, "later");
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
                t.cancel();
            }
            QVERIFY2(took == (ok && std::isfinite(want)), qPrintable(n));
            if (took)
                QCOMPARE(t.asString(ColPrice), fieldcodec::formatNumber(want, 2));
        }
        const QStringList dates{
            QStringLiteral("2021-02-28"),   QStringLiteral("20210228"),   QStringLiteral("2021-02-30"),
            QStringLiteral("2021/03/04"),   QStringLiteral("0000-01-01"), QStringLiteral("2021-3-4"),
            QStringLiteral(" 1999-12-31 "), QStringLiteral("19991231x"),  QStringLiteral("")};
        for (const QString &d : dates) {
            const QString tr = d.trimmed();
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
            QVERIFY2(took == (want.isValid() || tr.isEmpty()), qPrintable(d));
            if (took)
                QCOMPARE(t.asDate(ColDate), want);
        }
    }

    // What a pack that died before its marker was complete leaves is removed at the next open,
    // unless that pack is still running (its new table file is locked).
    void leftoversOfAPackAreRemoved() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            addRow(t, QStringLiteral("kept"), 1, {}, "memo");
        }
        const QString dbf = folder() + QStringLiteral("/items.dbf");
        writeAll(dbf + QStringLiteral(".pk$"), QByteArray(300, 'x'));
        writeAll(folder() + QStringLiteral("/items.dbt.pk$"), QByteArray(700, 'y'));
        writeAll(dbf + QStringLiteral(".pj$"), "gearbook packed files\nitems.dbt\nitem"); // cut short
        {
            DbFile running;
            running.open(dbf + QStringLiteral(".pk$"), true);
            QVERIFY(running.tryLock(0xF0000000ull, 1, DbFile::LockKind::Exclusive));
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"));
            QVERIFY(QFileInfo::exists(dbf + QStringLiteral(".pk$")));
        }
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"));
        QCOMPARE(t.asBytes(ColNotes), QByteArray("memo"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("items.dbf"), QStringLiteral("items.dbt"),
                              QStringLiteral("items.mdx")}));
    }

    // A pack cut short anywhere (the disk fills up, or the program dies: every write, rename and
    // removal after a budget fails) leaves a table that opens with every row it had and every
    // memo of those rows: the old files, or the packed ones once they were complete.
    void interruptedPackKeepsEveryRow() {
        const QString src = folder() + QStringLiteral("/src");
        const QString work = folder() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(src));
        QVERIFY(QDir().mkpath(work));
        engine::createTable(src, QStringLiteral("items.dbf"), sampleFields(), true);
        QMap<QString, QPair<QByteArray, QByteArray>> live; // name: notes, picture
        {
            DbfTable t;
            openTable(t, src, QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            t.addTag(QStringLiteral("P"), QStringLiteral("STR(PRICE, 20, 4)"), {true, false});
            for (int i = 0; i < 30; ++i) {
                const QString name = QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0'));
                const QByteArray notes =
                    i % 4 == 0 ? QByteArray() : QByteArray(40 + 61 * i, char('A' + i % 26));
                addRow(t, name, i, QDate(2020, 1, 1 + i), notes);
                QByteArray picture;
                if (i % 3 == 1) {
                    picture = QByteArray(700, char(i));
                    picture[0] = '\x1A';
                    t.edit();
                    t.setBytes(ColPicture, picture);
                    t.post();
                }
                if (i % 3 != 2)
                    live.insert(name, {notes, picture});
            }
            for (t.first(); !t.eof();) {
                if (!live.contains(t.asString(ColName)))
                    t.deleteRecord();
                else
                    t.next();
            }
        }
        const QStringList files{QStringLiteral("items.dbf"), QStringLiteral("items.dbt"),
                                QStringLiteral("items.mdx")};
        auto restore = [&] {
            for (const QString &f : QDir(work).entryList(QDir::Files))
                QVERIFY(QFile::remove(work + QLatin1Char('/') + f));
            for (const QString &f : files)
                QVERIFY(QFile::copy(src + QLatin1Char('/') + f, work + QLatin1Char('/') + f));
        };
        auto verify = [&](const QString &in, const QString &name) {
            DbfTable t;
            openTable(t, in, name, false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            QCOMPARE(t.rowCount(), live.size());
            QStringList seen;
            for (t.first(); !t.eof(); t.next()) {
                const QString n = t.asString(ColName);
                seen << n;
                QVERIFY2(live.contains(n), qPrintable(n));
                QCOMPARE(t.asBytes(ColNotes), live.value(n).first);
                QCOMPARE(t.asBytes(ColPicture), live.value(n).second);
            }
            QCOMPARE(seen, QStringList(live.keys()));
            for (const QString &f : QDir(in).entryList(QDir::Files))
                QVERIFY2(!f.endsWith(QLatin1String(".pk$")) && !f.endsWith(QLatin1String(".pj$")),
                         qPrintable(f));
        };
        // What a whole pack writes, and what the index rebuild after the swap takes of it.
        const int64_t plenty = int64_t(1) << 40;
        int64_t total = 0, rebuild = 0;
        {
            restore();
            DbfTable t;
            openTable(t, work, QStringLiteral("items.dbf"), true);
            DbFile::setWriteBudgetForTesting(plenty);
            t.pack(true);
            total = plenty - DbFile::writeBudgetForTesting();
            DbFile::setWriteBudgetForTesting(plenty);
            t.regenerateIndexes();
            rebuild = plenty - DbFile::writeBudgetForTesting();
            DbFile::setWriteBudgetForTesting(-1);
            QVERIFY(total > rebuild);
        }
        verify(work, QStringLiteral("items.dbf"));

        QList<int64_t> budgets;
        for (int64_t b = 0; b <= total; b += std::max<int64_t>(1, total / 30))
            budgets << b;
        // The marker, the two renames and the marker's removal come right before the rebuild:
        // every byte there.
        const int64_t swap = total - rebuild;
        for (int64_t b = std::max<int64_t>(0, swap - 120); b <= swap + 4; b += b < swap - 30 ? 7 : 1)
            budgets << b;
        budgets << total - 1 << total;
        int cutInSwap = 0, whole = 0;
        for (int64_t budget : budgets) {
            restore();
            bool failed = false;
            {
                DbfTable t;
                openTable(t, work, QStringLiteral("items.dbf"), true);
                DbFile::setWriteBudgetForTesting(budget);
                try {
                    t.pack(true);
                } catch (const DbError &) {
                    failed = true;
                }
                DbFile::setWriteBudgetForTesting(-1);
            }
            if (!failed)
                ++whole;
            if (QFileInfo::exists(work + QStringLiteral("/items.dbf.pj$"))) {
                ++cutInSwap;
                // Copying the table finishes the swap first, too.
                if (cutInSwap % 2 == 0) {
                    engine::copyTable(work + QStringLiteral("/items.dbf"),
                                      work + QStringLiteral("/copy.dbf"));
                    verify(work, QStringLiteral("copy.dbf"));
                }
            }
            verify(work, QStringLiteral("items.dbf"));
            if (QTest::currentTestFailed()) {
                qWarning("write budget %lld", static_cast<long long>(budget));
                return;
            }
        }
        QVERIFY(whole >= 1);
        QVERIFY(cutInSwap >= 3);
    }

    // Columns of other programs' tables narrower than their type needs read as empty.
    void narrowColumnsOfOtherPrograms() {
        writeTable(QStringLiteral("odd.dbf"), 0x30,
                   {QStringLiteral("NAME:C:3"), QStringLiteral("DAY:D:3"), QStringLiteral("NUM:I:1")},
                   {QByteArray("abc201\x07", 7)});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("odd.dbf"));
        QCOMPARE(t.asString(0), QStringLiteral("abc"));
        QVERIFY(!t.asDate(1).isValid());
        QCOMPARE(t.asFloat(2), 0.0);
        QCOMPARE(t.asInteger(2), 0);
    }

    // A row of another program's table can point into a memo file we do not read; clearing the
    // column drops the pointer, and a value cannot be written there.
    void memoColumnWithoutMemoFile() {
        writeTable(QStringLiteral("fox.dbf"), 0x30, {QStringLiteral("NAME:C:4"), QStringLiteral("NOTES:M:4")},
                   {QByteArray("abcd\x05\0\0\0", 8)});
        DbfTable t;
        openTable(t, folder(), QStringLiteral("fox.dbf"));
        QVERIFY_THROWS_EXCEPTION(EngineError, t.asBytes(1));
        t.edit();
        QVERIFY_THROWS_EXCEPTION(DbError, t.setString(1, QStringLiteral("text")));
        QVERIFY_THROWS_EXCEPTION(DbError, t.setBytes(1, "bytes"));
        t.clearField(1);
        t.post();
        QVERIFY(t.isEmpty(1));
        QCOMPARE(t.asBytes(1), QByteArray());
        QCOMPARE(t.header().incomplete, 0);
        QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
    }

    // The inputs the fuzz target (src/platform/dbase/fuzz/fuzz_dbase.cpp) found trouble with,
    // run the same way: the table file's and memo file's lengths (little-endian 32-bit), then
    // the table, memo and index files. Reading every row in every order, changing rows and
    // packing gives DbError at worst, and never makes a file grow wildly.
    void fuzzCorpusGivesOnlyDbErrors_data() {
        QTest::addColumn<QString>("input");
        const QDir dir(QStringLiteral(GB_TEST_DATA "/fuzz-corpus"));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &f : files)
            if (!f.startsWith(QLatin1String("README")))
                QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void fuzzCorpusGivesOnlyDbErrors() {
        QFETCH(QString, input);
        const QByteArray bytes = readAll(input);
        QVERIFY(bytes.size() >= 8);
        auto le32 = [&](int at) {
            quint32 v = 0;
            for (int i = 3; i >= 0; --i)
                v = v << 8 | uchar(bytes.at(at + i));
            return v;
        };
        const quint32 dbfLen = le32(0), dbtLen = le32(4);
        QVERIFY(qint64(dbfLen) + dbtLen <= bytes.size() - 8);
        const QByteArray dbt = bytes.mid(8 + dbfLen, dbtLen), mdx = bytes.mid(8 + qsizetype(dbfLen) + dbtLen);
        writeAll(folder() + QStringLiteral("/t.dbf"), bytes.mid(8, dbfLen));
        if (!dbt.isEmpty())
            writeAll(folder() + QStringLiteral("/t.dbt"), dbt);
        if (!mdx.isEmpty())
            writeAll(folder() + QStringLiteral("/t.mdx"), mdx);

        auto readAllRows = [](DbfTable &t) {
            for (t.first(); !t.eof(); t.next())
                for (int c = 0; c < t.fieldCount(); ++c) {
                    try {
                        const char type = t.field(c).type;
                        if (type == 'B' || type == 'G')
                            (void)t.asBytes(c);
                        else
                            (void)t.memoLines(c);
                        if (type == 'D')
                            (void)t.asDate(c);
                        else if (type == 'N' || type == 'F' || type == 'I')
                            (void)t.asFloat(c);
                    } catch (const DbError &) {
                    }
                }
        };
        auto attempt = [](DbfTable &t, const std::function<void()> &change) {
            try {
                change();
            } catch (const DbError &) {
                t.cancel();
            }
        };
        DbfTable t;
        t.setFolder(folder());
        t.setFileName(QStringLiteral("t.dbf"));
        try {
            t.open();
            readAllRows(t);
            for (const TagInfo &tag : t.tags()) {
                attempt(t, [&] {
                    t.setCurrentTag(tag.name);
                    readAllRows(t);
                    for (t.last(); !t.bof(); t.prior()) {
                    }
                });
            }
            (void)t.check();
        } catch (const DbError &) {
        }
        if (t.isOpen() && !t.isReadOnly()) {
            const QByteArray value = bytes.right(48);
            try {
                attempt(t, [&] {
                    t.first();
                    if (t.hasRow()) {
                        t.edit();
                        for (int c = 0; c < t.fieldCount(); ++c)
                            attempt(t, [&] {
                                if (t.field(c).isMemoLike())
                                    t.setBytes(c, value.repeated(value.isEmpty() ? 0 : uchar(value[0]) % 40));
                                else
                                    t.setString(c, QString::fromLatin1(value));
                            });
                        t.post();
                    }
                });
                attempt(t, [&] {
                    t.append();
                    t.post();
                });
                attempt(t, [&] {
                    t.last();
                    if (t.hasRow())
                        t.deleteRecord();
                });
                (void)t.check();
                t.close();
                t.setExclusive(true);
                t.open();
                t.pack(true);
                readAllRows(t);
                (void)t.check();
            } catch (const DbError &) {
            }
        }
        t.close();
        for (const QFileInfo &f : QDir(folder()).entryInfoList(QDir::Files))
            QVERIFY2(f.size() <= bytes.size() + 16 * 1024 * 1024,
                     qPrintable(QStringLiteral("%1: %2 bytes").arg(f.fileName()).arg(f.size())));
    }

    // A post cut short leaves the flag; the next change, by anyone, builds the index again
    // before it writes, so the damage is never hidden behind a cleared flag.
    void failedPostIsRepairedByTheNextChange() {
        for (int budget : {30, 120, 400, 900}) {
            cleanup();
            makeSample();
            {
                DbfTable t;
                openTable(t, folder(), QStringLiteral("items.dbf"), true);
                t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            }
            DbfTable a, b;
            openTable(a, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            openTable(b, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            for (int i = 0; i < 50; ++i)
                addRow(a, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0')), i);
            a.first();
            a.edit();
            a.setString(ColName, QStringLiteral("zzz changed"));
            a.setBytes(ColNotes, QByteArray(2000, 'n'));
            DbFile::setWriteBudgetForTesting(budget);
            try {
                a.post();
            } catch (const DbError &) {
            }
            DbFile::setWriteBudgetForTesting(-1);
            if (a.state() == DbfTable::State::Edit)
                a.cancel();
            b.last();
            b.edit();
            b.setString(ColName, QStringLiteral("another"));
            b.post();
            a.close();
            b.close();
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
            QVERIFY2(t.check().isEmpty(), qPrintable(t.check().join(QLatin1Char('\n'))));
            QCOMPARE(t.rowCount(), 50);
        }
    }

    void staleIndexFromAnotherProgramIsRebuilt() {
        makeSample();
        {
            DbfTable t;
            openTable(t, folder(), QStringLiteral("items.dbf"), true);
            t.addTag(QStringLiteral("N"), QStringLiteral("UPPER(NAME)"), {});
            addRow(t, QStringLiteral("b"), 1);
        }
        // another program appends a row without touching the index
        QByteArray dbf = readAll(folder() + QStringLiteral("/items.dbf"));
        const int hdr = 32 + 8 * 32 + 1, rec = 1 + 10 + 1 + 30 + 12 + 8 + 1 + 10 + 10;
        QByteArray row = dbf.mid(hdr, rec);
        row.replace(1 + 10 + 1, 30, QByteArray("a").leftJustified(30, ' '));
        dbf.insert(hdr + rec, row);
        dbf[4] = 2;
        writeAll(folder() + QStringLiteral("/items.dbf"), dbf);
        DbfTable t;
        openTable(t, folder(), QStringLiteral("items.dbf"), false, QStringLiteral("N"));
        QCOMPARE(names(t), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
