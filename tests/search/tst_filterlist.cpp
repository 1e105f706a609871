/*
 * Tests the filter list from its conditions to the marks it leaves in the data table. A list holds
 * at most one condition per column, is written to and read from a byte file, and keeps its old
 * contents when a file cannot be read. `apply` writes a mark into each record's mark column, and
 * the sort index's filter states and letter ranges then show only the records with one mark or the
 * other. The beforePost handler re-marks a saved record, and the quick filter loads a file,
 * applies it and switches to the Normal Filter. In each test `init` installs a fresh book, then
 * `openDb` opens it, and records are added before a filter is applied and a filter state is set.
 */
#include "app/folders.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "search/filterlist.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"

#include <QTest>
#include <algorithm>

using namespace gb;
using namespace gb::search;
using namespace gb::store;
using dbase::DbfTable;

namespace {

// Columns of the data template.
constexpr int kName = 2;
constexpr int kCategory = 4;
constexpr int kPurchased = 7;
constexpr int kPrice = 10;
// A memo column: `conditionOnAMemo` filters on it, and `addRecord` writes it only when notes are
// given.
constexpr int kNotes = 23;

using test::bytes;
using test::taggedString;

// Takes the list by value and sorts the copy, so a comparison checks which names are present
// without depending on the order they arrive in.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

} // namespace

// Each test slot starts from `init`, which installs a fresh book and default options; `openDb`
// rebuilds the filter list and the database on top of that.
class TestFilterList : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    // Empty until `openDb` runs; the afterDataOpened hook set there dereferences it, so it must be
    // created before the database is opened.
    std::unique_ptr<FilterList> m_filters;

    // The database of the installation opened as the program opens it: the sort choice and the
    // filter of the data folder read, or cleared for a new table.
    void openDb() {
        // The old list is dropped before the book restarts, and the new one is created and
        // configured before `openDatabase`, because the hook below may load filter.dat into it
        // while the database opens.
        m_filters.reset();
        m_book.start();
        m_filters = std::make_unique<FilterList>();
        m_filters->setOptions(&m_book.options);
        m_filters->setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        // Runs inside `openDatabase` and again whenever the data table opens. A new table gets the
        // default sort choice and an empty filter, and an existing one gets its saved choice and
        // the filter of filter.dat. The sort index is applied before the filter is read.
        m_book.db().afterDataOpened = [this](bool newTable) {
            if (newTable)
                m_book.index().resetChoice();
            else
                m_book.index().loadChoice();
            m_book.index().applySortIndex();
            m_filters->tableOpened(newTable, m_book.folders.dataFolder);
        };
        QVERIFY(m_book.openDatabase());
    }
    // Every record gets a mark, "outside" unless given; notes and the purchase date are written
    // only when given, so an empty string or an invalid date leaves that column blank, as for
    // Laptop and Keyboard.
    void addRecord(const QString &name, double price, const QString &mark = kMarkOutside,
                   const QString &notes = QString(), const QDate &purchased = QDate()) {
        test::RecordValues values{{kFilterMarkColumn, mark}, {kName, name}, {kPrice, price}};
        if (!notes.isEmpty())
            values.insert(kNotes, notes);
        if (purchased.isValid())
            values.insert(kPurchased, purchased);
        m_book.addRecord(values);
    }
    // The eight records of most tests; Price Between 10 and 20 holds the first four.
    void addEight() {
        // An empty string, so `addRecord` leaves the notes column of these records blank.
        const QString none;
        addRecord(QStringLiteral("Mouse"), 15, kMarkOutside, none, QDate(2020, 3, 1));
        addRecord(QStringLiteral("Modem"), 12, kMarkOutside, none, QDate(2019, 5, 2));
        addRecord(QStringLiteral("Laptop"), 18);
        // The only name that starts with an accented letter; `letterTabsWithAFilter` expects it to
        // be counted under 'Z' and the name order to put it after Mouse.
        addRecord(QStringLiteral("Écran"), 19.99, kMarkOutside, none, QDate(2021, 1, 9));
        addRecord(QStringLiteral("Monitor"), 25, kMarkOutside, none, QDate(2018, 7, 4));
        addRecord(QStringLiteral("Keyboard"), 5);
        // Printer at 10 and Scanner at 20 sit exactly on the bounds and still belong to `outside`,
        // so the tests expect Between to leave both ends out.
        addRecord(QStringLiteral("Printer"), 10, kMarkOutside, none, QDate(2022, 2, 2));
        addRecord(QStringLiteral("Scanner"), 20, kMarkOutside, none, QDate(2017, 12, 24));
    }
    // Written in the order the name sort shows them, which puts Écran last; tests that do not
    // check the order compare these through `sorted`.
    const QStringList inside = {QStringLiteral("Laptop"), QStringLiteral("Modem"), QStringLiteral("Mouse"),
                                QStringLiteral("Écran")};
    const QStringList outside = {QStringLiteral("Keyboard"), QStringLiteral("Monitor"),
                                 QStringLiteral("Printer"), QStringLiteral("Scanner")};

    // Reuses the column's condition if it has one, since a second `addCondition` on the same
    // column fails with -1, and only then adds a new one.
    void filterOn(int column, uint8_t kind, uint8_t op, const QString &first,
                  const QString &second = QString(), const QStringList &list = {}) {
        int i = m_filters->indexOfColumn(column);
        if (i < 0)
            i = m_filters->addCondition(column);
        m_filters->setCondition(i, kind, op, first, second, list);
    }
    // Clears the list first so the price range is the only condition, whatever an earlier step
    // set.
    void priceBetween10And20() {
        m_filters->clear();
        filterOn(kPrice, filterkind::Number, filterop::Between, QStringLiteral("10"), QStringLiteral("20"));
    }
    // The mark of every record, by name, read through a table object of its own.
    QMap<QString, QString> marks() {
        QMap<QString, QString> out;
        DbfTable t;
        test::openTable(t, m_book.folders.databaseFolder, QStringLiteral("data.dbf"));
        for (t.first(); !t.eof(); t.next())
            out.insert(t.asString(kName), t.asString(kFilterMarkColumn));
        return out;
    }
    // The names whose mark equals `mark`, sorted, for comparison with `inside` or `outside`.
    QStringList namesMarked(const QString &mark) {
        QStringList out;
        const QMap<QString, QString> m = marks();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.value() == mark)
                out << it.key();
        return sorted(out);
    }
    // The names the data table shows in its current order and range.
    QStringList shown() { return m_book.texts(kName); }
    // The current choice is saved before it is replaced. The four values are the primary column,
    // its descending flag, the secondary column and its flag, and column 0 stands for entry order
    // in `filterRangeInEveryOrder`. Returns whether the new sort index could be applied.
    bool sortBy(int primary, int pDesc, int secondary = 0, int sDesc = 0) {
        m_book.index().saveChoice();
        m_book.index().choice = {primary, pDesc, secondary, sDesc};
        return m_book.index().applySortIndex();
    }
    QString dataFile(const char *name) const { return m_book.dataPath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // The filter list is released before the reinstall, so no list from the last test survives
    // into the next one.
    void init() {
        m_filters.reset();
        m_book.install();
        m_book.options = settings::UserOptions();
    }

    // --- the list and the file

    void conditionsAtMostOnePerField() {
        FilterList list;
        // Indices follow the order of adding: Price gets 0, Name gets 1, and a second Price is
        // refused with -1.
        QCOMPARE(list.addCondition(kPrice), 0);
        QCOMPARE(list.addCondition(kName), 1);
        QCOMPARE(list.addCondition(kPrice), -1);
        // Column 0 and column 256 are both refused; the stored column is a uint8_t, so 256 would
        // not fit.
        QCOMPARE(list.addCondition(0), -1);
        QCOMPARE(list.addCondition(256), -1);
        QCOMPARE(list.indexOfColumn(kName), 1);
        QCOMPARE(list.indexOfColumn(kCategory), -1);
        QVERIFY(list.item(2) == nullptr);
        QVERIFY(list.item(-1) == nullptr);
        // A new condition starts inactive, so the list has no active condition until
        // `setCondition` fills one in.
        QCOMPARE(list.item(0)->inactive, uint8_t(1));
        QVERIFY(!list.hasActiveCondition());
        list.setCondition(1, filterkind::Text, filterop::Equal, QStringLiteral("x"), QString(), {});
        QVERIFY(list.hasActiveCondition());
        // Removing index 0 moves the Name condition down to index 0.
        list.removeAt(0);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.item(0)->column, uint8_t(kName));
        list.clear();
        QVERIFY(list.isEmpty());
    }

    // Four conditions of different shapes go into one file: a number range, a value list with
    // characters outside ASCII, a condition added but never edited, and a text value. The test
    // checks the bytes, then saves, loads and writes them again.
    void fileBytes() {
        FilterList list;
        list.setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        list.addCondition(kPrice);
        list.setCondition(0, filterkind::Number, filterop::Between, QStringLiteral("10"),
                          QStringLiteral("20"), {});
        list.addCondition(kCategory);
        list.setCondition(1, filterkind::Text, filterop::OneOf, QString(), QString(),
                          {QStringLiteral("Red"), QStringLiteral("Blue €é")});
        list.addCondition(kName); // added, never edited
        // Column 3 has no constant in this file; the expected bytes hold its value "abc" in upper
        // case.
        list.addCondition(3);
        list.setCondition(3, filterkind::Text, filterop::Equal, QStringLiteral("abc"), QString(), {});

        const QByteArray expected =
            bytes({0x01}) +
            // Price Between 10 and 20
            bytes({0x0A, 0x06, 0x00, 0x05}) + taggedString("10") + taggedString("20") + bytes({0x01, 0x00}) +
            // Category One Of Red, Blue €é (Windows-1252)
            bytes({0x04, 0x01, 0x00, 0x06}) + taggedString("") + taggedString("") + bytes({0x01}) +
            taggedString("Red") + bytes({0x06, 0x07}) + QByteArray("Blue ") + bytes({0x80, 0xE9}) +
            bytes({0x00}) +
            // Name, inactive
            bytes({0x02, 0x00, 0x01, 0x00}) + taggedString("") + taggedString("") + bytes({0x01, 0x00}) +
            // Producer = abc, kept in upper case
            bytes({0x03, 0x01, 0x00, 0x02}) + taggedString("ABC") + taggedString("") + bytes({0x01, 0x00}) +
            bytes({0x00});
        // `toBytes` and the saved file must both give exactly the expected bytes.
        QCOMPARE(list.toBytes(), expected);
        const QString path = m_book.scratchPath(QStringLiteral("tml1.flt"));
        QVERIFY(list.save(path));
        QCOMPARE(test::readAll(path), expected);

        FilterList back;
        QVERIFY(back.load(path));
        QCOMPARE(back.count(), 4);
        QCOMPARE(back.item(1)->valueList, (QStringList{QStringLiteral("Red"), QStringLiteral("Blue €é")}));
        QCOMPARE(back.item(2)->inactive, uint8_t(1));
        // Loading prepares the number condition just as `setCondition` would, so the loaded list
        // is ready to apply without another call.
        QVERIFY(back.item(0)->valuesAreNumbers); // prepared as it was read
        // A load followed by a write gives back the same bytes, so nothing is lost or reordered in
        // the round trip.
        QCOMPARE(back.toBytes(), expected);

        // An empty list still writes two bytes, the same bytes that open and close the expected
        // array above.
        QCOMPARE(FilterList().toBytes(), bytes({0x01, 0x00}));
    }

    void longValuesAndOtherTags() {
        FilterList list;
        list.addCondition(kName);
        // A 300-character value, longer than any in `fileBytes`, to check that a long string value
        // is written and read back whole.
        const QString longValue(300, QLatin1Char('X'));
        list.setCondition(0, filterkind::Text, filterop::Equal, longValue, QString(), {});
        const QByteArray b = list.toBytes();
        // Checks the five bytes that open the long value at a fixed offset, which differ from the
        // tags of the short values, and then reads the whole value back.
        QCOMPARE(b.mid(5, 5), bytes({0x0C, 0x2C, 0x01, 0x00, 0x00}));
        FilterList back;
        QVERIFY(back.fromBytes(b));
        QCOMPARE(back.item(0)->firstValue, longValue);
        // A tag that is no string where a value is expected.
        FilterList kept;
        kept.addCondition(kPrice);
        // A non-string byte where a value must be makes `fromBytes` fail, and the list keeps its
        // one earlier condition.
        QVERIFY(!kept.fromBytes(bytes({0x01, 0x0A, 0x06, 0x00, 0x02, 0x02, 0x05})));
        QCOMPARE(kept.count(), 1);
    }

    // A file that ends early: nothing of it is taken, the list stays as it was.
    void fileThatEndsEarly() {
        FilterList full;
        full.addCondition(kPrice);
        full.setCondition(0, filterkind::Number, filterop::Less, QStringLiteral("5"), QString(), {});
        full.addCondition(kCategory);
        full.setCondition(1, filterkind::Text, filterop::OneOf, QString(), QString(), {QStringLiteral("A")});
        const QByteArray b = full.toBytes();
        const QString path = m_book.scratchPath(QStringLiteral("short.flt"));
        // Every cut from zero bytes up to one byte short of the end must fail to load. Each
        // failure leaves the list's earlier Name condition in place, and `QVERIFY2` reports which
        // length broke.
        for (int n = 0; n < b.size(); ++n) {
            test::writeAll(path, b.left(n));
            FilterList list;
            list.addCondition(kName);
            QVERIFY2(!list.load(path), qPrintable(QString::number(n)));
            QCOMPARE(list.count(), 1);
            QCOMPARE(list.item(0)->column, uint8_t(kName));
        }
        FilterList list;
        // A file that does not exist fails the same way.
        QVERIFY(!list.load(m_book.scratchPath(QStringLiteral("missing.flt"))));
    }

    // filter.dat: read when the data table opens (cleared for a new table), written at a
    // switch and at the end.
    void filterFileOfTheDataFolder() {
        FilterList written;
        written.addCondition(kPrice);
        written.setCondition(0, filterkind::Number, filterop::Less, QStringLiteral("5"), QString(), {});
        // `saveFilterFile` writes filter.dat in the data folder, with the same bytes as `toBytes`.
        QVERIFY(written.saveFilterFile(m_book.folders.dataFolder));
        QCOMPARE(test::readAll(dataFile("filter.dat")), written.toBytes());

        // The first open makes the data table, so the hook clears the list even though filter.dat
        // is already there.
        openDb(); // the data table is made: a new table, no filter
        QVERIFY(m_filters->isEmpty());
        openDb(); // opened again: the filter of filter.dat
        QCOMPARE(m_filters->count(), 1);
        QCOMPARE(m_filters->item(0)->firstValue, QStringLiteral("5"));
        // A direct call with a new table clears the list that was just loaded.
        m_filters->tableOpened(true, m_book.folders.dataFolder);
        QVERIFY(m_filters->isEmpty());

        // cut short: the list is empty
        test::writeAll(dataFile("filter.dat"), written.toBytes().left(7));
        m_filters->addCondition(kName);
        // Unlike `load`, which keeps the list on failure, reading a damaged filter.dat at table
        // open leaves the list empty, including the Name condition added just before.
        m_filters->tableOpened(false, m_book.folders.dataFolder);
        QVERIFY(m_filters->isEmpty());

        // a folder that cannot take the file
        QVERIFY(!written.saveFilterFile(m_book.scratchPath(QStringLiteral("no/such/folder"))));
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Error Saving Filter to a file.")});
        QCOMPARE(m_book.prompt().shown.first().icon, Prompt::Icon::Error);
    }

    // --- apply

    void applyWritesMarksAndTheFilterStateShowsThem() {
        openDb();
        addEight();
        // Letter tabs are off, so `applyFilterRange` spans the whole table instead of one letter.
        m_book.index().letterTabsOption = false;
        QVERIFY(sortBy(kName, 0));
        priceBetween10And20();
        // Cleared so the test can see that `apply` switches evaluation back on.
        m_filters->evaluationFlag = false;
        const FilterApplyResult r = m_filters->apply(m_book.data());
        QVERIFY(r.applied);
        QVERIFY(!r.stopped);
        QCOMPARE(r.total, 8);
        QCOMPARE(r.done, 8);
        QCOMPARE(r.inside, 4);
        // Only marks that change are written. All eight records were added with the outside mark,
        // so the four records inside the range are the only writes.
        QCOMPARE(r.written, 4); // the others were "0" already
        QVERIFY(m_filters->evaluationFlag);
        QCOMPARE(namesMarked(kMarkInside), sorted(inside));
        QCOMPARE(namesMarked(kMarkOutside), sorted(outside));
        // physical order, at the first record
        QVERIFY(m_book.data().currentTag().isEmpty());
        QCOMPARE(m_book.data().asString(kName), QStringLiteral("Mouse"));

        // The Normal state switches the table to a tag whose name starts with IDXF, and
        // `filterVariant` records that a filter order is in use.
        QVERIFY(m_book.index().setFilterState(FilterState::Normal));
        QVERIFY(m_book.index().filterVariant);
        QVERIFY(m_book.data().currentTag().startsWith(QLatin1String("IDXF")));
        // The state alone does not change the visible set; the range must be applied again before
        // `shown` reflects it.
        m_book.index().applyFilterRange(); // as the page does when the order changed
        QCOMPARE(shown(), (QStringList{QStringLiteral("Laptop"), QStringLiteral("Modem"),
                                       QStringLiteral("Mouse"), QStringLiteral("Écran")}));
        QVERIFY(m_book.index().setFilterState(FilterState::Reversed));
        m_book.index().applyFilterRange();
        QCOMPARE(shown(), (QStringList{QStringLiteral("Keyboard"), QStringLiteral("Monitor"),
                                       QStringLiteral("Printer"), QStringLiteral("Scanner")}));
        // All Records leaves the filter variant and shows all eight records again.
        QVERIFY(m_book.index().setFilterState(FilterState::AllRecords));
        QVERIFY(!m_book.index().filterVariant);
        m_book.index().applyFilterRange();
        QCOMPARE(shown().size(), 8);

        // the same filter again writes nothing
        const FilterApplyResult again = m_filters->apply(m_book.data());
        QCOMPARE(again.written, 0);
        QCOMPARE(again.inside, 4);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    // With letter tabs, each letter's range holds only the records of the filter state.
    void letterTabsWithAFilter() {
        openDb();
        addEight();
        m_book.index().letterTabsOption = true;
        QVERIFY(sortBy(kName, 0));
        priceBetween10And20();
        m_filters->apply(m_book.data());
        QVERIFY(m_book.index().setFilterState(FilterState::Normal));
        // The M range holds Modem and Mouse but not Monitor, which is outside the filter.
        QVERIFY(m_book.index().applyLetterRange('M'));
        QCOMPARE(shown(), (QStringList{QStringLiteral("Modem"), QStringLiteral("Mouse")}));
        // `letterCounts` is indexed by letter minus 'A', and each count covers only the records of
        // the current filter state.
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 2);
        QCOMPARE(m_book.index().letterCounts['L' - 'A'], 1);
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 1); // Écran
        QCOMPARE(m_book.index().letterCounts['K' - 'A'], 0);
        QVERIFY(m_book.index().setFilterState(FilterState::Reversed));
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 1);
        QCOMPARE(m_book.index().letterCounts['K' - 'A'], 1);
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 0);
        // the filter alone, whatever the letter
        m_book.index().applyFilterRange();
        QCOMPARE(sorted(shown()), sorted(outside));
    }

    // The filter range holds exactly the marked records in every order, also where a blank key
    // part is the highest value (descending numbers and dates, descending entry order).
    void filterRangeInEveryOrder_data() {
        // The single descending flag is passed for both the primary and the secondary key in the
        // test below.
        QTest::addColumn<int>("primary");
        QTest::addColumn<int>("descending");
        QTest::addColumn<int>("secondary");
        QTest::newRow("entry order") << 0 << 0 << 0;
        QTest::newRow("entry order descending") << 0 << 1 << 0;
        QTest::newRow("price descending") << kPrice << 1 << 0;
        QTest::newRow("date descending") << kPurchased << 1 << 0;
        QTest::newRow("name descending") << kName << 1 << 0;
        QTest::newRow("name, price") << kName << 0 << kPrice;
        QTest::newRow("price descending, name") << kPrice << 1 << kName;
    }
    void filterRangeInEveryOrder() {
        QFETCH(int, primary);
        QFETCH(int, descending);
        QFETCH(int, secondary);
        openDb();
        addEight();
        m_book.index().letterTabsOption = false;
        priceBetween10And20();
        m_filters->apply(m_book.data());
        // The filter is applied before the sort changes, so the marks must hold in an order chosen
        // afterwards.
        QVERIFY(sortBy(primary, descending, secondary, descending));
        QVERIFY(m_book.index().setFilterState(FilterState::Normal));
        // With letter tabs off, `applyLetterRange` returns false, and the set is still limited to
        // the filter state.
        QVERIFY(!m_book.index().applyLetterRange('A'));
        QCOMPARE(sorted(shown()), sorted(inside));
        QVERIFY(m_book.index().setFilterState(FilterState::Reversed));
        QVERIFY(!m_book.index().applyLetterRange('A'));
        QCOMPARE(sorted(shown()), sorted(outside));
    }

    // Many records: the marks are written a block at a time, with the progress after each block;
    // deleted records are passed over; the caller can stop.
    void applyInBlocksWithProgressAndStop() {
        openDb();
        const int n = 400;
        for (int i = 1; i <= n; ++i)
            addRecord(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), i);
        DbfTable &t = m_book.data();
        // With no tag the table is in physical order, so `gotoRecno` finds records by their
        // number.
        t.setCurrentTag(QString());
        int deleted = 0;
        // Deletes records 50, 100, up to 400, eight in all, and counts them in `deleted`.
        for (uint32_t r = 50; r <= uint32_t(n); r += 50, ++deleted) {
            t.gotoRecno(r);
            t.deleteRecord();
        }
        filterOn(kPrice, filterkind::Number, filterop::Less, QStringLiteral("100"));
        QList<QPair<int64_t, int64_t>> calls;
        // The callback gets the records done and the total after each block; returning true lets
        // the apply go on.
        const FilterApplyResult r = m_filters->apply(t, [&](int64_t done, int64_t total) {
            calls.append({done, total});
            return true;
        });
        // Total and done both count the deleted records too: all 400, not the 392 still present.
        QCOMPARE(r.total, n);
        QCOMPARE(r.done, n);
        // 99 records are below 100, and record 50 is deleted, which leaves 98.
        QCOMPARE(r.inside, 99 - 1); // 50 is deleted
        QVERIFY(calls.size() >= 2);
        // Each progress call reports more records done than the one before, and the last call
        // reports 400 of 400.
        for (int i = 1; i < calls.size(); ++i)
            QVERIFY(calls[i].first > calls[i - 1].first);
        QCOMPARE(calls.last(), (QPair<int64_t, int64_t>(n, n)));
        QCOMPARE(namesMarked(kMarkInside).size(), 98);
        QCOMPARE(marks().size(), n - deleted);

        // stopped after the first block: the marks of that block are written, the rest stay
        const int64_t perBlock = calls.first().first;
        m_filters->clear();
        filterOn(kPrice, filterkind::Number, filterop::GreaterOrEqual, QStringLiteral("100"));
        // Returning false at the first call stops the apply after that block.
        const FilterApplyResult s = m_filters->apply(t, [](int64_t, int64_t) { return false; });
        QVERIFY(s.stopped);
        QCOMPARE(s.done, perBlock);
        const QMap<QString, QString> m = marks();
        for (auto it = m.begin(); it != m.end(); ++it) {
            const int number = it.key().mid(1).toInt();
            const bool inFirstBlock = number <= perBlock;
            // Records in the first block carry the new condition, 100 or more. The rest keep the
            // marks of the previous apply, below 100. "R042".mid(1) gives 42, for example.
            const bool expectInside = inFirstBlock ? number >= 100 : number < 100;
            QCOMPARE(it.value(), expectInside ? kMarkInside : kMarkOutside);
        }
    }

    // A record another user holds in edit mode keeps its mark; the others are written.
    void recordInUseKeepsItsMark() {
        openDb();
        addEight();
        // A second table object holds Modem in edit mode while the filter is applied through the
        // data table.
        DbfTable other;
        test::openTable(other, m_book.folders.databaseFolder, QStringLiteral("data.dbf"));
        while (other.asString(kName) != QStringLiteral("Modem"))
            other.next();
        other.edit();
        priceBetween10And20();
        const FilterApplyResult r = m_filters->apply(m_book.data());
        // The held record is counted as in use and not written. Only Laptop, Mouse and Écran
        // change, which makes three writes.
        QCOMPARE(r.inUse, 1);
        QCOMPARE(r.written, 3);
        other.cancel();
        QCOMPARE(marks().value(QStringLiteral("Modem")), kMarkOutside);
        QCOMPARE(marks().value(QStringLiteral("Mouse")), kMarkInside);
    }

    // A condition on a memo column is evaluated through the table.
    void conditionOnAMemo() {
        openDb();
        // Two records have notes. Three is added already marked inside but has no notes, so
        // `apply` must rewrite its mark to outside.
        addRecord(QStringLiteral("One"), 1, kMarkOutside, QStringLiteral("hello"));
        addRecord(QStringLiteral("Two"), 2, kMarkOutside, QStringLiteral("good bye"));
        addRecord(QStringLiteral("Three"), 3, kMarkInside);
        // The stored text is "hello" and the condition "Hello", so the test expects the memo
        // comparison to ignore case.
        filterOn(kNotes, filterkind::Text, filterop::Equal, QStringLiteral("Hello"));
        const FilterApplyResult r = m_filters->apply(m_book.data());
        QCOMPARE(r.inside, 1);
        QCOMPARE(namesMarked(kMarkInside), QStringList{QStringLiteral("One")});
    }

    // --- saving a record

    void beforePostMarksTheRecord() {
        openDb();
        // Installs the filter's handler as the data table's beforePost, so every post evaluates
        // the record.
        m_filters->attachTo(m_book.data());
        DbfTable &t = m_book.data();
        // no condition: every record saved is marked "2", whatever the flag
        m_filters->evaluationFlag = false;
        t.append();
        t.setString(kName, QStringLiteral("New"));
        t.setFloat(kPrice, 50);
        t.post();
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkInside);

        // The table holds only the record "New", so going to `first()` edits that record.
        auto editPrice = [&](DbfTable &table, double price) {
            table.first();
            table.edit();
            table.setFloat(kPrice, price);
            table.post();
        };
        priceBetween10And20();
        m_filters->evaluationFlag = true;
        editPrice(t, 50);
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkOutside);
        editPrice(t, 15);
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkInside);

        // as the right page saves: its own table object calls the data table's handler
        DbfTable page;
        test::openTable(page, m_book.folders.databaseFolder, QStringLiteral("data.dbf"));
        // The page's handler forwards to whatever handler the data table has at the time of the
        // post, so detaching the data table's handler also silences the page.
        page.beforePost = [this](DbfTable &tb) {
            if (m_book.data().beforePost)
                m_book.data().beforePost(tb);
        };
        editPrice(page, 50);
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkOutside);

        // the flag off (after a non-stop search): an edit leaves the mark alone
        m_filters->evaluationFlag = false;
        editPrice(page, 15);
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkOutside);
        // the handler detached: nothing at all is evaluated
        m_filters->evaluationFlag = true;
        {
            // While this object lives the data table has no beforePost; leaving the scope puts the
            // handler back.
            DetachedFilterHandler detached(t);
            QVERIFY(!t.beforePost);
            editPrice(page, 15);
            QCOMPARE(marks().value(QStringLiteral("New")), kMarkOutside);
        }
        QVERIFY(t.beforePost);
        // the next apply switches the flag on again
        m_filters->evaluationFlag = false;
        // `apply` switches evaluation on again and re-marks New, whose price of 15 lies inside the
        // range.
        m_filters->apply(t);
        QVERIFY(m_filters->evaluationFlag);
        QCOMPARE(marks().value(QStringLiteral("New")), kMarkInside);
    }

    void markHelpers() {
        openDb();
        addRecord(QStringLiteral("A"), 1, kMarkInside);
        DbfTable &t = m_book.data();
        t.first();
        // `hasInsideMark` reads the current row's mark, and `setFilterMark` writes it within an
        // edit that the post then stores.
        QVERIFY(hasInsideMark(t));
        t.edit();
        setFilterMark(t, false);
        t.post();
        QVERIFY(!hasInsideMark(t));
        QCOMPARE(marks().value(QStringLiteral("A")), kMarkOutside);
    }

    // --- the quick filter

    void quickFilter_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<bool>("loaded");
        // no condition: the marks of the last apply stay, and the Normal Filter shows them
        QTest::newRow("no condition") << bytes({0x01, 0x00}) << QStringList{QStringLiteral("Laptop")} << true;
        // conditions never filled in: every record is marked "2"
        QTest::newRow("all inactive") << bytes({0x01, kPrice, 6, 1, 2}) + taggedString("") +
                                             taggedString("") + bytes({0x01, 0x00}) + bytes({0x00})
                                      << QStringList{} << true;
        // Below 13 holds Keyboard at 5, Printer at 10 and Modem at 12.
        QTest::newRow("price below 13")
            << bytes({0x01, kPrice, 6, 0, 0}) + taggedString("13") + taggedString("") + bytes({0x01, 0x00}) +
                   bytes({0x00})
            << QStringList{QStringLiteral("Keyboard"), QStringLiteral("Modem"), QStringLiteral("Printer")}
            << true;
        // A null array means no file is written, so the quick filter must fail to load.
        QTest::newRow("missing") << QByteArray() << QStringList{QStringLiteral("Laptop")} << false;
    }
    void quickFilter() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, marked);
        QFETCH(bool, loaded);
        openDb();
        addEight();
        m_book.index().letterTabsOption = false;
        QVERIFY(sortBy(kName, 0));
        // the last apply marked only Laptop
        filterOn(kName, filterkind::Text, filterop::Equal, QStringLiteral("laptop"));
        m_filters->apply(m_book.data());
        QVERIFY(m_book.index().setFilterState(FilterState::AllRecords));
        const QString path = dataFile("tml1.flt");
        // Only the missing row leaves the path unwritten; its null array is told apart from real
        // file bytes here.
        if (!file.isNull())
            test::writeAll(path, file);
        FilterShowResult result;
        // Loads the file into the list, applies it, and returns whether the file could be loaded.
        QCOMPARE(search::quickFilter(*m_filters, m_book.db(), m_book.index(), path, {}, &result), loaded);
        if (!loaded) {
            QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Error Loading Template.")});
            // A failed load shows a prompt and changes neither the list nor the filter state.
            QCOMPARE(m_filters->count(), 1); // the filter as it was
            QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
            return;
        }
        QVERIFY(result.shown);
        // A successful quick filter always switches the book to the Normal Filter.
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        // An empty `marked` stands for all eight records.
        const QStringList expected = marked.isEmpty() ? sorted(inside + outside) : sorted(marked);
        QCOMPARE(namesMarked(kMarkInside), expected);
        m_book.index().applyFilterRange();
        QCOMPARE(sorted(shown()), expected);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestFilterList)
#include "tst_filterlist.moc"
