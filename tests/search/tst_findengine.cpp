/*
 * Tests the find engine. It checks how search text is read as a number or a date and how one
 * column matches by kind. It follows step-by-step finds through the fields of a record, the
 * records of a set and the letters of the book, and checks non-stop searches that write marks and
 * switch the filter state. The engine talks to the book only through the `FindBook` callbacks,
 * which `open` points at a log, a letter and a flag, so each test can check which calls were made
 * and in what order. A window placement helper and the search history of the settings are checked
 * as well.
 */
#include "app/folders.h"
#include "platform/dbase/table.h"
#include "search/findengine.h"
#include "search/findmatcher.h"
#include "search/findplacement.h"
#include "search/findsettings.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QDate>
#include <QTest>
#include <QVariant>
#include <memory>

using namespace gb;
using namespace gb::search;
using namespace gb::store;

namespace {

// Columns of the data table (field n in column n + 1).
constexpr int kName = 2;      // field 1
constexpr int kProducer = 3;  // field 2
constexpr int kSerial = 6;    // field 5
constexpr int kPurchased = 7; // field 6, a date
constexpr int kWarranty = 9;  // field 8, text
constexpr int kPrice = 10;    // field 9, a number with 2 decimals
constexpr int kCustom3 = 19;  // field 18, a number
constexpr int kCustom5 = 21;  // field 20, a date
constexpr int kNotes = 23;    // field 22, a memo
// The last column of the data table.
constexpr int kLastColumn = 24;

// One record: column -> value (a QString, a double or a QDate).
using Rec = test::RecordValues;

// Starts from the given values and sets the name last, so the name always wins over a name in
// `more`.
Rec named(const QString &name, const Rec &more = {}) {
    Rec r = more;
    r.insert(kName, name);
    return r;
}

} // namespace

class TestFindEngine : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    std::unique_ptr<FindEngine> m_engine;
    // Every book call the engine makes is appended here in order, for tests that compare the exact
    // sequence.
    QStringList m_log; // what the book was asked to do
    // What `currentLetter` reports to the engine; `showFound` moves it to the letter of each find
    // that has one.
    char m_bookLetter = 'A';
    bool m_evaluating = true;
    int m_handlerPosts = 0;

    void open(const QList<Rec> &records, bool letterTabs) {
        // The engine is built on the book's database and index, so it is dropped before the book
        // opens again.
        m_engine.reset();
        QVERIFY(m_book.open());
        int number = 0;
        for (Rec r : records) {
            // Record numbers are 1, 2, 3 and so on, in the order of the list.
            r.insert(kRecordNumberColumn, ++number);
            m_book.addRecord(r);
        }
        dbase::DbfTable &t = m_book.data();
        // A stand-in for the filter's handler: it marks every record saved while it evaluates.
        m_evaluating = true;
        m_handlerPosts = 0;
        // Replaces the data table's beforePost for these tests.
        t.beforePost = [this](dbase::DbfTable &table) {
            ++m_handlerPosts;
            if (m_evaluating)
                table.setString(kFilterMarkColumn, QStringLiteral("2"));
        };
        // The set is in name order, with letter tabs or without, and the A range is applied, as
        // when a book shows its first page.
        QVERIFY(m_book.sortBy(kName, letterTabs));
        m_bookLetter = 'A';
        m_book.index().applyLetterRange('A');

        m_log.clear();
        m_book.prompt().shown.clear(); // a fresh installation makes its database
        m_engine = std::make_unique<FindEngine>(m_book.db(), m_book.index());
        FindBook &b = m_engine->book;
        // Saving succeeds by default; tests that need a refused save replace this callback.
        b.saveRecord = [this] {
            m_log << QStringLiteral("save");
            return true;
        };
        b.setEnabled = [this](bool on) {
            m_log << (on ? QStringLiteral("enable") : QStringLiteral("disable"));
        };
        b.currentLetter = [this] { return m_bookLetter; };
        // A letter of 0 means there are no letter tabs, and it is logged as "-".
        b.showFirstPage = [this](char letter) {
            m_log << QStringLiteral("page1 %1")
                         .arg(letter ? QString(QLatin1Char(letter)) : QStringLiteral("-"));
        };
        // The log line holds the letter, the index within the shown set (zero-based, so the second
        // Cedar or Cobalt record is 1) and the field of the match.
        b.showFound = [this](char letter, int64_t index, const FindMatch &m) {
            if (letter)
                m_bookLetter = letter;
            m_log << QStringLiteral("found %1 %2 %3")
                         .arg(letter ? QString(QLatin1Char(letter)) : QStringLiteral("-"))
                         .arg(index)
                         .arg(m.field());
        };
        b.lendTable = [this] { m_log << QStringLiteral("lend"); };
        b.takeTableBack = [this] { m_log << QStringLiteral("back"); };
        b.setFilterEvaluation = [this](bool on) { m_evaluating = on; };
        m_engine->query = FindMatcher::Query();
    }

    // The name of the data table's current row (where the engine left it).
    QString currentName() { return m_book.data().asString(kName); }
    // The names of the records in the current record set, in its order.
    QStringList namesInSet() {
        // Walks the current range from its first row and stops at the end or when no row is left,
        // which is how an empty range shows up.
        QStringList out;
        dbase::DbfTable &t = m_book.data();
        for (t.first(); !t.eof() && t.hasRow(); t.next())
            out << t.asString(kName);
        return out;
    }
    // Every record's name and mark, in entry order.
    QStringList marks() {
        // A table object of its own with no tag reads every record in entry order, as "name=mark",
        // so a mark that was never written shows as "name=".
        dbase::DbfTable t;
        t.setFolder(m_book.data().folder());
        t.setFileName(m_book.data().fileName());
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(kName) + QLatin1Char('=') + t.asString(kFilterMarkColumn);
        return out;
    }
    // Sorted, so two calls compare the same set of tags whatever order the table lists them in.
    QStringList tagNames() {
        QStringList out;
        for (const dbase::TagInfo &tag : m_book.data().tags())
            out << tag.name;
        out.sort();
        return out;
    }
    // The found record's name and the field of the match.
    QString foundWhere() {
        // Field numbers run one below the column, so Producer in column 3 shows as "@2".
        return currentName() + QLatin1Char('@') + QString::number(m_engine->match().field());
    }

private Q_SLOTS:
    // ------------------------------------------------------------ reading the search text

    void readsNumbersInPlainNotation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QStringLiteral("42") << true << 42.0;
        QTest::newRow("decimals") << QStringLiteral("12.5") << true << 12.5;
        QTest::newRow("sign and blanks") << QStringLiteral(" -3.25 ") << true << -3.25;
        QTest::newRow("exponent") << QStringLiteral("1.5e3") << true << 1500.0;
        QTest::newRow("leading point") << QStringLiteral(".5") << true << 0.5;
        // Only plain notation is read: a comma in either role makes the text no number, while
        // blanks around it, a sign, an exponent and a leading point are accepted.
        QTest::newRow("thousands separator") << QStringLiteral("1,000") << false << 0.0;
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << false << 0.0;
        QTest::newRow("text") << QStringLiteral("12 pcs") << false << 0.0;
        QTest::newRow("blank") << QStringLiteral(" ") << false << 0.0;
    }
    void readsNumbersInPlainNotation() {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> n = FindMatcher::readNumber(text);
        QCOMPARE(n.has_value(), reads);
        if (reads)
            QCOMPARE(*n, value);
    }

    void readsDatesInTheFieldsFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QDate>("date");
        // Format 0 is month/day/year, 1 is day/month/year, 2 is year-month-day and 3 is the year
        // alone, which reads as 1 January of that year.
        QTest::newRow("month/day/year") << QStringLiteral("01/15/2024") << 0 << QDate(2024, 1, 15);
        QTest::newRow("short parts") << QStringLiteral("1/5/2024") << 0 << QDate(2024, 1, 5);
        QTest::newRow("day/month/year") << QStringLiteral("15.01.2024") << 1 << QDate(2024, 1, 15);
        QTest::newRow("year/month/day") << QStringLiteral("2024-01-15") << 2 << QDate(2024, 1, 15);
        // The two-digit year 24 reads as 2024.
        QTest::newRow("two-digit year") << QStringLiteral("01/15/24") << 0 << QDate(2024, 1, 15);
        QTest::newRow("year alone") << QStringLiteral("1999") << 3 << QDate(1999, 1, 1);
        // A day that does not exist, a day and month in the wrong order, or a full date where only
        // a year is expected, all give no date.
        QTest::newRow("no such day") << QStringLiteral("02/30/2024") << 0 << QDate();
        QTest::newRow("wrong order") << QStringLiteral("15/01/2024") << 0 << QDate();
        QTest::newRow("full date in a year format") << QStringLiteral("01/15/2024") << 3 << QDate();
        QTest::newRow("text") << QStringLiteral("soon") << 1 << QDate();
    }
    void readsDatesInTheFieldsFormat() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QDate, date);
        const std::optional<QDate> d = FindMatcher::readDate(text, format);
        // `value_or` turns "no date" into an invalid QDate, so every row compares the same way.
        QCOMPARE(d.value_or(QDate()), date);
    }

    // ------------------------------------------------------------ matching one column

    void matchesAColumnByItsKind_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<int>("offset");
        const QDate day(2024, 1, 15);
        // For columns that are not memos a match reports offset -1 and length 0; only the memo
        // rows carry a position.
        QTest::newRow("text, any case")
            << kSerial << QVariant(QStringLiteral("Serial abc-77")) << QStringLiteral("ABC") << true << -1;
        QTest::newRow("text, upper search")
            << kSerial << QVariant(QStringLiteral("xyz")) << QStringLiteral("Y") << true << -1;
        // Case is ignored but accents are not: "CAFÉ" does not find "café".
        QTest::newRow("text, accents kept apart")
            << kSerial << QVariant(QStringLiteral("caf\u00e9")) << QStringLiteral("CAF\u00c9") << false << -1;
        QTest::newRow("text, missing")
            << kSerial << QVariant(QStringLiteral("abc")) << QStringLiteral("abd") << false << -1;
        QTest::newRow("text, trailing blank")
            << kSerial << QVariant(QStringLiteral("abc")) << QStringLiteral("abc ") << false << -1;
        QTest::newRow("text holding 1,000")
            << kWarranty << QVariant(QStringLiteral("1,000 hours")) << QStringLiteral("1,000") << true << -1;
        // Number columns compare the value, not the digits: 12.5 matches the stored 12.50, but
        // 12.55 does not match, and "12" does not match 125.
        QTest::newRow("price 12.50 for 12.5")
            << kPrice << QVariant(12.5) << QStringLiteral("12.5") << true << -1;
        QTest::newRow("price 12.55 for 12.5")
            << kPrice << QVariant(12.55) << QStringLiteral("12.5") << false << -1;
        // "1,000" is not a number in plain notation, so it cannot match 1000, while "1000.00"
        // does.
        QTest::newRow("price 1000 for 1,000")
            << kPrice << QVariant(1000.0) << QStringLiteral("1,000") << false << -1;
        QTest::newRow("price 1000 for 1000.00")
            << kPrice << QVariant(1000.0) << QStringLiteral("1000.00") << true << -1;
        QTest::newRow("price, part of the digits")
            << kPrice << QVariant(125.0) << QStringLiteral("12") << false << -1;
        // An empty number column does not match 0.
        QTest::newRow("empty number for 0") << kCustom3 << QVariant() << QStringLiteral("0") << false << -1;
        // Each date column is read in its own format from `dateFormats`, so 15/01/2024 matches in
        // Purchased and 01/15/2024 does not.
        QTest::newRow("date dd/mm/yyyy")
            << kPurchased << QVariant(day) << QStringLiteral("15/01/2024") << true << -1;
        QTest::newRow("date in another format")
            << kPurchased << QVariant(day) << QStringLiteral("01/15/2024") << false << -1;
        QTest::newRow("date, other day")
            << kPurchased << QVariant(day) << QStringLiteral("16/01/2024") << false << -1;
        // A year-only column matches on the year alone.
        QTest::newRow("year-only field, its year")
            << kCustom5 << QVariant(day) << QStringLiteral("2024") << true << -1;
        QTest::newRow("year-only field, other year")
            << kCustom5 << QVariant(day) << QStringLiteral("2023") << false << -1;
        QTest::newRow("memo, first line")
            << kNotes << QVariant(QStringLiteral("dead pixel")) << QStringLiteral("PIXEL") << true << 5;
        // Each line break counts as one character: "First line" (10) plus a break (1), then
        // "Second" (6) plus a break (1), and "A " (2) put "dead" at 20. In the next row "ab" plus
        // a lone CR puts "cd" at 3.
        QTest::newRow("memo, after line breaks")
            << kNotes << QVariant(QStringLiteral("First line\r\nSecond\r\nA dead pixel"))
            << QStringLiteral("dead") << true << 20;
        QTest::newRow("memo, lone CR")
            << kNotes << QVariant(QStringLiteral("ab\rcd")) << QStringLiteral("cd") << true << 3;
        // Lines are matched one at a time, so "bc" is not found across a break.
        QTest::newRow("memo, not across a break")
            << kNotes << QVariant(QStringLiteral("ab\r\ncd")) << QStringLiteral("bc") << false << -1;
        QTest::newRow("memo, empty") << kNotes << QVariant() << QStringLiteral("a") << false << -1;
    }
    void matchesAColumnByItsKind() {
        QFETCH(int, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QFETCH(int, offset);
        Rec r = named(QStringLiteral("Item"));
        if (stored.isValid())
            r.insert(column, stored);
        open({r}, false);
        FindMatcher::Query q;
        q.text = text;
        q.column = column;
        // One format per date column, in column order.
        q.dateFormats = {1, 0, 3}; // field 6 dd/mm/yyyy, field 7 mm/dd/yyyy, field 20 the year
        const FindMatcher matcher(q, m_book.data().fields());
        dbase::DbfTable &t = m_book.data();
        t.first();
        FindMatch m;
        // `matchColumn` fills the match only when the column matches.
        QCOMPARE(matcher.matchColumn(t, column, m), matches);
        if (matches) {
            QCOMPARE(m.offset, offset);
            QCOMPARE(m.length, offset < 0 ? 0 : int(text.size()));
        }
    }

    void memosAreSkippedOnlyWhenSearchingAllFields_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("found");
        // Skipping memos applies only to an all-fields search; a search in the memo column itself
        // ignores the box.
        QTest::newRow("all fields") << 0 << false << true;
        QTest::newRow("all fields, memos skipped") << 0 << true << false;
        QTest::newRow("the memo field, box checked") << kNotes << true << true;
    }
    void memosAreSkippedOnlyWhenSearchingAllFields() {
        QFETCH(int, column);
        QFETCH(bool, skip);
        QFETCH(bool, found);
        open({named(QStringLiteral("Printer"), {{kNotes, QStringLiteral("paper jam")}})}, false);
        m_engine->query.text = QStringLiteral("jam");
        m_engine->query.column = column;
        m_engine->query.skipMemos = skip;
        const FindEngine::Result r = m_engine->find(FindDirection::Forward);
        QCOMPARE(r == FindEngine::Result::Found, found);
        if (found)
            QCOMPARE(m_engine->match().column, kNotes);
    }

    // ------------------------------------------------------------ step by step

    void findNextGoesThroughTheFieldsOfARecordFirst() {
        // "key" is in fields 2 and 5 of Beta and in field 1 of Delta.
        open({named(QStringLiteral("Alpha")),
              named(QStringLiteral("Beta"),
                    {{kProducer, QStringLiteral("Keystone")}, {kSerial, QStringLiteral("KEY-1")}}),
              named(QStringLiteral("Gamma")), named(QStringLiteral("Delta key"))},
             false);
        // Within one record the fields are searched in order before the next record is tried:
        // Producer "Keystone" (field 2), then Serial "KEY-1" (field 5), then the name of Delta
        // key.
        m_engine->query.text = QStringLiteral("key");
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("Beta@2"));
        QVERIFY(m_engine->canFindNext());
        QVERIFY(!m_engine->canFindPrevious());
        QCOMPARE(m_engine->findNext(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("Beta@5"));
        QVERIFY(m_engine->canFindPrevious());
        QCOMPARE(m_engine->findNext(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("Delta key@1"));
        // The index is zero-based in name order: Alpha 0, Beta 1, Delta key 2, Gamma 3.
        QCOMPARE(m_engine->recordIndex(), 2); // Alpha, Beta, Delta key, Gamma
        QCOMPARE(m_engine->findPrevious(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("Beta@5"));
        QCOMPARE(m_engine->findPrevious(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("Beta@2"));
        // Going back past the first find fails with a prompt and leaves no position text; finding
        // next is still possible.
        QCOMPARE(m_engine->findPrevious(), FindEngine::Result::NotFound);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Text Not Found!")});
        QVERIFY(!m_engine->canFindPrevious());
        QVERIFY(m_engine->canFindNext());
        QCOMPARE(m_engine->positionText(), QString());
    }

    void oneFieldIsSearchedAlone_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("found");
        // Only the chosen column is searched. The name search finds Mouse red alone, the Producer
        // search finds "Redwood" and "Red Co", and an all-fields search finds all three in record
        // and field order.
        QTest::newRow("name") << kName << QStringList{QStringLiteral("Mouse red@1")};
        QTest::newRow("producer") << kProducer
                                  << QStringList{QStringLiteral("Keyboard@2"), QStringLiteral("Mouse red@2")};
        QTest::newRow("all fields") << 0
                                    << QStringList{QStringLiteral("Keyboard@2"),
                                                   QStringLiteral("Mouse red@1"),
                                                   QStringLiteral("Mouse red@2")};
    }
    void oneFieldIsSearchedAlone() {
        QFETCH(int, column);
        QFETCH(QStringList, found);
        open({named(QStringLiteral("Keyboard"), {{kProducer, QStringLiteral("Redwood")}}),
              named(QStringLiteral("Mouse red"), {{kProducer, QStringLiteral("Red Co")}})},
             false);
        m_engine->query.text = QStringLiteral("red");
        m_engine->query.column = column;
        QStringList seen;
        FindEngine::Result r = m_engine->find(FindDirection::Forward);
        while (r == FindEngine::Result::Found) {
            seen << foundWhere();
            r = m_engine->findNext();
        }
        QCOMPARE(seen, found);
        QCOMPARE(r, FindEngine::Result::NotFound);
    }

    void findWithLetterTabsGoesOnThroughTheLetters_data() {
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("book");
        // A forward find saves, shows the first page at A, disables the book while it searches and
        // enables it again, and then shows the first find, Cobalt xq. Its index is 1 within the C
        // range, after Cedar, and its field is 1. Backward finds start from Z instead.
        QTest::newRow("forward") << false
                                 << QStringList{QStringLiteral("C 2 Cobalt xq"),
                                                QStringLiteral("M 1 Mango xq"), QStringLiteral("M 2 Mint xq")}
                                 << QStringList{QStringLiteral("save"), QStringLiteral("page1 A"),
                                                QStringLiteral("disable"), QStringLiteral("enable"),
                                                QStringLiteral("found C 1 1")};
        QTest::newRow("backward") << true
                                  << QStringList{QStringLiteral("M 2 Mint xq"),
                                                 QStringLiteral("M 1 Mango xq"),
                                                 QStringLiteral("C 2 Cobalt xq")}
                                  << QStringList{QStringLiteral("save"), QStringLiteral("page1 Z"),
                                                 QStringLiteral("disable"), QStringLiteral("enable"),
                                                 QStringLiteral("found M 1 1")};
    }
    void findWithLetterTabsGoesOnThroughTheLetters() {
        QFETCH(bool, fromEnd);
        QFETCH(QStringList, found);
        QFETCH(QStringList, book);
        open({named(QStringLiteral("Alpha")), named(QStringLiteral("Cobalt xq")),
              named(QStringLiteral("Cedar")), named(QStringLiteral("Mango xq")),
              named(QStringLiteral("Mint xq")), named(QStringLiteral("Zulu"))},
             true);
        // The book shows K, yet a new find starts from the first or last letter in its direction,
        // not from the letter shown.
        m_bookLetter = 'K';
        m_engine->query.text = QStringLiteral("XQ");
        QStringList seen;
        FindEngine::Result r = m_engine->find(fromEnd ? FindDirection::Backward : FindDirection::Forward);
        QCOMPARE(m_log, book);
        while (r == FindEngine::Result::Found) {
            // The position text is the letter and the 1-based place within that letter, so Cobalt
            // xq, second under C, shows as "C 2".
            seen << m_engine->positionText() + QLatin1Char(' ') + currentName();
            r = fromEnd ? m_engine->findPrevious() : m_engine->findNext();
        }
        QCOMPARE(seen, found);
        // Past "Z" (before "A"): not found, and the book goes back to the letter it showed last.
        QCOMPARE(r, FindEngine::Result::NotFound);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Text Not Found!")});
        // After the last miss the book goes back to the page of the letter found last, and the
        // data set is ranged to that letter.
        QCOMPARE(m_log.last(), QStringLiteral("page1 %1").arg(QLatin1Char(fromEnd ? 'C' : 'M')));
        QCOMPARE(namesInSet().first().at(0), QLatin1Char(fromEnd ? 'C' : 'M'));
    }

    void aStepStartsFromTheLetterOfTheLastFind() {
        open({named(QStringLiteral("Berry xq")), named(QStringLiteral("Kiwi")),
              named(QStringLiteral("Lime xq"))},
             true);
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::Found);
        QCOMPARE(m_engine->positionText(), QStringLiteral("B 1"));
        // The user looks at another letter meanwhile.
        m_book.index().applyLetterRange('K');
        m_bookLetter = 'K';
        QCOMPARE(m_engine->findNext(), FindEngine::Result::Found);
        QCOMPARE(m_engine->positionText(), QStringLiteral("L 1"));
        QCOMPARE(currentName(), QStringLiteral("Lime xq"));
    }

    void aFindWithoutLetterTabsCoversTheWholeSet() {
        open({named(QStringLiteral("Zed xq")), named(QStringLiteral("Abe")), named(QStringLiteral("Mo xq"))},
             false);
        m_engine->query.text = QStringLiteral("xq");
        // Without letter tabs a backward find starts at the end of the whole set, which is Abe, Mo
        // xq, Zed xq in name order. Zed xq is 3rd and Mo xq is 2nd, and Abe gives the miss.
        QCOMPARE(m_engine->find(FindDirection::Backward), FindEngine::Result::Found);
        QCOMPARE(m_engine->positionText(), QStringLiteral("3"));
        QVERIFY(m_log.contains(QStringLiteral("page1 -")));
        QCOMPARE(m_engine->findPrevious(), FindEngine::Result::Found);
        QCOMPARE(m_engine->positionText(), QStringLiteral("2"));
        QCOMPARE(m_engine->findPrevious(), FindEngine::Result::NotFound);
    }

    void aFoundRecordThatWasDeletedIsPassedByItsIndex() {
        open({named(QStringLiteral("A1 xq")), named(QStringLiteral("A2 xq")),
              named(QStringLiteral("A3"), {{kProducer, QStringLiteral("xq")}})},
             false);
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::Found);
        QCOMPARE(m_engine->findNext(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("A2 xq@1"));
        dbase::DbfTable &t = m_book.data();
        // The found record A2 xq is deleted through the data table while it is the current row.
        t.edit();
        t.deleteRecord();
        // The search goes on at index 1, now A3, from the field after the one found last.
        QCOMPARE(m_engine->findNext(), FindEngine::Result::Found);
        QCOMPARE(foundWhere(), QStringLiteral("A3@2"));
        QCOMPARE(m_engine->recordIndex(), 1);
    }

    // A new order makes the last find's index meaningless, so `orderChanged` drops the steps and
    // the last find.
    void anOrderChangeTakesTheStepsAway() {
        open({named(QStringLiteral("A1 xq")), named(QStringLiteral("A2 xq"))}, false);
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::Found);
        QVERIFY(m_engine->canFindNext());
        m_engine->orderChanged();
        QVERIFY(!m_engine->canFindNext());
        QVERIFY(!m_engine->hasLastFound());
    }

    void aRefusedSaveStopsTheFind() {
        open({named(QStringLiteral("A1 xq"))}, false);
        // A refused save cancels before anything else: no prompt is shown and the book is never
        // disabled.
        m_engine->book.saveRecord = [] { return false; };
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::Cancelled);
        QVERIFY(m_book.prompt().shown.isEmpty());
        QVERIFY(!m_log.contains(QStringLiteral("disable")));
    }

    void anEmptyTextAsksForOne() {
        open({named(QStringLiteral("A1"))}, false);
        // With no search text both kinds of search stop at once, each showing the same prompt, and
        // no book callback is called, not even the save.
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::NoText);
        QCOMPARE(m_engine->findNonStop().ran, false);
        QCOMPARE(m_book.prompt().shownTexts(), (QStringList{QStringLiteral("You have to enter Text!"),
                                                            QStringLiteral("You have to enter Text!")}));
        QVERIFY(m_log.isEmpty());
    }

    void stopEndsAStep() {
        QList<Rec> many;
        for (int i = 0; i < 300; ++i)
            many << named(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
        open(many, false);
        // With a step interval of 1 the progress callback runs often, so the stop arrives within
        // the first few records.
        m_engine->stepInterval = 1;
        int calls = 0;
        m_engine->progress = [&](int64_t, int64_t total) {
            // `QCOMPARE` returns from the function it is in, so it is wrapped in a void lambda
            // inside this bool-returning callback.
            [&] { QCOMPARE(total, 0); }();
            // Returns false on the tenth call, which asks the engine to stop.
            return ++calls < 10;
        };
        m_engine->query.text = QStringLiteral("nowhere");
        // A stopped step reports NotFound, with `stopRequested` set and the index well short of
        // the 300 records.
        QCOMPARE(m_engine->find(FindDirection::Forward), FindEngine::Result::NotFound);
        QVERIFY(m_engine->stopRequested());
        QVERIFY(calls >= 10);
        QVERIFY(m_engine->recordIndex() < 20);
    }

    // ------------------------------------------------------------ non-stop

    void nonStopMarksTheFoundRecordsAndShowsThemFiltered_data() {
        QTest::addColumn<bool>("letterTabs");
        QTest::newRow("letter tabs") << true;
        QTest::newRow("no letter tabs") << false;
    }
    void nonStopMarksTheFoundRecordsAndShowsThemFiltered() {
        QFETCH(bool, letterTabs);
        // "dust" is in Anvil's memo on its second line, in the name Duster and in Drill's producer
        // "Stardust Tools". Brush and Crate hold no such text.
        open({named(QStringLiteral("Anvil"), {{kNotes, QStringLiteral("heavy\r\nDUST")}}),
              named(QStringLiteral("Brush")), named(QStringLiteral("Duster")),
              named(QStringLiteral("Crate"), {{kPrice, 12.5}}),
              named(QStringLiteral("Drill"), {{kProducer, QStringLiteral("Stardust Tools")}})},
             letterTabs);
        m_engine->query.text = QStringLiteral("dust");
        const int posts = m_handlerPosts;
        QList<int64_t> done;
        // With a progress interval of 1 the progress is reported after every record; here the
        // total is 5 and the done count runs from 0 to 5.
        m_engine->progressInterval = 1;
        m_engine->progress = [&](int64_t d, int64_t total) {
            [&] { QCOMPARE(total, 5); }();
            done << d;
            return true;
        };
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QVERIFY(r.ran);
        QVERIFY(!r.stopped);
        QCOMPARE(r.found, 3);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{FindEngine::recordsFoundMessage(3)});
        QCOMPARE(FindEngine::recordsFoundMessage(3),
                 QStringLiteral(
                     "3 Record(s) Found!\rTo return later to All-Record-Display set Filter to All Records."));
        QCOMPARE(done.first(), 0);
        QCOMPARE(done.last(), 5);
        // Marks in entry order; the filter's handler took no part.
        QCOMPARE(marks(), (QStringList{QStringLiteral("Anvil=2"), QStringLiteral("Brush=0"),
                                       QStringLiteral("Duster=2"), QStringLiteral("Crate=0"),
                                       QStringLiteral("Drill=2")}));
        // The marks were written without the filter's handler. The handler is back on the table
        // afterwards, and evaluation was left off through `setFilterEvaluation`.
        QCOMPARE(m_handlerPosts, posts);
        QVERIFY(m_book.data().beforePost);
        QVERIFY(!m_evaluating);
        // Save, disable the book, lend it the table, enable the book, take the table back: the
        // order a non-stop search is expected to follow.
        QCOMPARE(m_log,
                 (QStringList{QStringLiteral("save"), QStringLiteral("disable"), QStringLiteral("lend"),
                              QStringLiteral("enable"), QStringLiteral("back")}));
        // The Normal Filter shows exactly the found records.
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        QVERIFY(m_book.index().filterVariant);
        QStringList shown;
        // With letter tabs every letter gives a range and the found names are collected letter by
        // letter. Without them the first call returns false and the whole filtered set is read
        // once.
        for (char l = 'A'; l <= 'Z'; ++l) {
            const bool ranged = m_book.index().applyLetterRange(l);
            QCOMPARE(ranged, letterTabs);
            shown << namesInSet();
            if (!ranged)
                break;
        }
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("Anvil"), QStringLiteral("Drill"), QStringLiteral("Duster")}));
    }

    void nonStopThatFindsNothingShowsAllRecords() {
        open({named(QStringLiteral("Anvil")), named(QStringLiteral("Brush"))}, false);
        // Starts in the Normal state to show that finding nothing switches back to All Records.
        m_book.index().filterState = FilterState::Normal;
        m_engine->query.text = QStringLiteral("nothing like it");
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QCOMPARE(r.found, 0);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("No Records Found!")});
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
        QVERIFY(!m_book.index().filterVariant);
        // Marks that were blank are written as "0".
        QCOMPARE(marks(), (QStringList{QStringLiteral("Anvil=0"), QStringLiteral("Brush=0")}));
        m_book.index().applyLetterRange('A');
        QCOMPARE(namesInSet(), (QStringList{QStringLiteral("Anvil"), QStringLiteral("Brush")}));
    }

    void stopLeavesTheMarksWrittenSoFar() {
        open({named(QStringLiteral("A xq")), named(QStringLiteral("B xq")), named(QStringLiteral("C xq")),
              named(QStringLiteral("D xq"))},
             false);
        m_engine->query.text = QStringLiteral("xq");
        m_engine->progressInterval = 1;
        // Returns false once two records are done, which stops the search.
        m_engine->progress = [&](int64_t done, int64_t) { return done < 2; };
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QVERIFY(r.stopped);
        // A stopped search reports nothing found, shows no prompt and leaves All Records. A and B
        // keep the marks written so far, and C and D are never written.
        QCOMPARE(r.found, 0);
        QCOMPARE(m_engine->foundCount(), 0);
        QCOMPARE(m_engine->recordIndex(), 0);
        QVERIFY(m_book.prompt().shown.isEmpty());
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
        QCOMPARE(marks(), (QStringList{QStringLiteral("A xq=2"), QStringLiteral("B xq=2"),
                                       QStringLiteral("C xq="), QStringLiteral("D xq=")}));
    }

    void aRefusedSaveWritesNoMarksButSetsTheState() {
        open({named(QStringLiteral("A xq"))}, false);
        // A refused save writes no marks but still moves the filter state to All Records, and the
        // table is never lent.
        m_book.index().filterState = FilterState::Normal;
        m_engine->book.saveRecord = [] { return false; };
        m_engine->query.text = QStringLiteral("xq");
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QVERIFY(!r.ran);
        QVERIFY(m_book.prompt().shown.isEmpty());
        QCOMPARE(marks(), QStringList{QStringLiteral("A xq=")});
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
        QVERIFY(!m_log.contains(QStringLiteral("lend")));
        QVERIFY(!m_log.contains(QStringLiteral("back")));
    }

    void editingARecordAfterANonStopSearchKeepsTheMarks() {
        open({named(QStringLiteral("Anvil")), named(QStringLiteral("Brush xq")),
              named(QStringLiteral("Chisel"))},
             false);
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->findNonStop().found, 1);
        // The book edits Anvil (marked "0") and saves it: the mark stays.
        dbase::DbfTable &t = m_book.data();
        m_book.index().applyLetterRange('A');
        QCOMPARE(namesInSet(), QStringList{QStringLiteral("Brush xq")});
        dbase::DbfTable other;
        other.setFolder(t.folder());
        other.setFileName(t.fileName());
        other.open();
        other.first();
        QCOMPARE(other.asString(kName), QStringLiteral("Anvil"));
        // The other table takes the data table's handler, as a page saving with its own table
        // would; evaluation was left off by the non-stop search.
        other.beforePost = t.beforePost;
        other.edit();
        other.setString(kProducer, QStringLiteral("Forge Ltd"));
        other.post();
        other.close();
        // Anvil keeps its "0" after the save and stays out of the filtered A range.
        QCOMPARE(marks(), (QStringList{QStringLiteral("Anvil=0"), QStringLiteral("Brush xq=2"),
                                       QStringLiteral("Chisel=0")}));
        m_book.index().applyLetterRange('A');
        QCOMPARE(namesInSet(), QStringList{QStringLiteral("Brush xq")});
    }

    void theMarksAreWrittenOnlyWhereTheyChange() {
        open({named(QStringLiteral("Anvil xq")), named(QStringLiteral("Brush"))}, false);
        m_engine->query.text = QStringLiteral("xq");
        QCOMPARE(m_engine->findNonStop().found, 1);
        // Another user holds Anvil: its mark is right already, so the search passes it.
        dbase::DbfTable other;
        other.setFolder(m_book.data().folder());
        other.setFileName(m_book.data().fileName());
        other.open();
        other.first();
        other.edit();
        m_engine->query.text = QStringLiteral("anvil");
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QVERIFY(!r.failed);
        QCOMPARE(r.found, 1);
        // Now Brush would change while it is held: the search ends there.
        other.cancel();
        other.next();
        other.edit();
        m_engine->query.text = QStringLiteral("brush");
        const FindEngine::NonStopResult held = m_engine->findNonStop();
        QVERIFY(held.failed);
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("No Records Found!"));
        other.cancel();
        other.close();
        // The failed search had already moved Anvil's mark from "2" to "0" before it reached
        // Brush, so both marks end as "0".
        QCOMPARE(marks(), (QStringList{QStringLiteral("Anvil xq=0"), QStringLiteral("Brush=0")}));
    }

    void theFilteredOrderStaysRightWhenManyMarksChange_data() {
        QTest::addColumn<bool>("shared");
        QTest::newRow("the table to itself") << false;
        QTest::newRow("another user has the table open") << true;
    }
    void theFilteredOrderStaysRightWhenManyMarksChange() {
        QFETCH(bool, shared);
        QList<Rec> many;
        QStringList all, fives;
        // Every fifth of the 1500 names gets " five", which gives 300 such names. The zero-padded
        // numbers keep the name order equal to the list order.
        for (int i = 0; i < 1500; ++i) {
            QString name = QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'));
            if (i % 5 == 0)
                name += QStringLiteral(" five");
            all << name;
            if (i % 5 == 0)
                fives << name;
            many << named(name);
        }
        open(many, false);
        m_engine->query.text = QStringLiteral("item");
        // "item" is in every name, so all 1500 records are marked first and the IDXF2 tag shows
        // them all.
        QCOMPARE(m_engine->findNonStop().found, all.size());
        const QStringList tagsBefore = tagNames();
        QVERIFY(tagsBefore.contains(QStringLiteral("IDXF2")));
        m_book.index().applyLetterRange('A');
        QCOMPARE(namesInSet(), all);

        dbase::DbfTable other;
        if (shared) {
            other.setFolder(m_book.data().folder());
            other.setFileName(m_book.data().fileName());
            other.open();
        }
        m_engine->query.text = QStringLiteral("five");
        const FindEngine::NonStopResult r = m_engine->findNonStop();
        QVERIFY(!r.failed);
        QCOMPARE(r.found, fives.size());
        // The second search changes 1200 marks from "2" to "0". That is more than 1000 writes, yet
        // the filtered order still holds exactly the fives and the table has the same tags as
        // before.
        QVERIFY(r.written > 1000);
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        m_book.index().applyLetterRange('A');
        QCOMPARE(namesInSet(), fives);
        QCOMPARE(tagNames(), tagsBefore);
        // The records another user reads through the filtered order are the same.
        if (shared) {
            // A second table reading through IDXF2 sees the marked records in the same order as
            // the book.
            other.setCurrentTag(QStringLiteral("IDXF2"));
            QStringList seen;
            for (other.first(); !other.eof(); other.next())
                if (other.asString(kFilterMarkColumn) == QLatin1String("2"))
                    seen << other.asString(kName);
            QCOMPARE(seen, fives);
        }
    }

    void theWindowOpensBesideTheMainWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("place");
        // A 300 x 400 window on a 1920 x 1080 screen.
        QTest::newRow("left half, room right") << QRect(100, 50, 800, 600) << QPoint(900, 50);
        QTest::newRow("centre on the line") << QRect(560, 0, 800, 600) << QPoint(1360, 0);
        QTest::newRow("right half") << QRect(1000, 50, 800, 600) << QPoint(700, 50);
        // No room on either side puts the window at 0, 0.
        QTest::newRow("no room right") << QRect(0, 0, 1800, 1000) << QPoint(0, 0);
        // A place that would run off the screen is pulled back inside: 1080 - 400 gives y 680, and
        // y -40 becomes 0.
        QTest::newRow("low on the screen") << QRect(100, 900, 400, 100) << QPoint(500, 680);
        QTest::newRow("above the screen") << QRect(1200, -40, 600, 300) << QPoint(900, 0);
    }
    void theWindowOpensBesideTheMainWindow() {
        QFETCH(QRect, main);
        QFETCH(QPoint, place);
        QCOMPARE(findWindowPlace(main, QSize(300, 400), QRect(0, 0, 1920, 1080)), place);
    }

    void theSettingsKeepTheHistoryWithoutDuplicates() {
        FindSettings s;
        s.rememberText(QStringLiteral("one"));
        s.rememberText(QStringLiteral("two"));
        // A repeated text is not added again and keeps its place in the history, but it still
        // becomes the last text.
        s.rememberText(QStringLiteral("one"));
        QCOMPARE(s.history, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(s.lastText, QStringLiteral("one"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestFindEngine)
#include "tst_findengine.moc"
