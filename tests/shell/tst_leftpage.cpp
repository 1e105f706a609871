/*
 * Checks how LeftPage pages through the records sorted by name, with and without letter tabs. Each
 * test calls open() first. open() rebuilds the fixture book and a ten-line page starting at letter
 * A. shown() then collects the first column of every non-empty line that fill() returns. The tests
 * compare that text with the navigation buttons and with what each move (pageDown, pageUp,
 * firstPage, lastPage, selectLetter) returns and where it lands.
 */
#include "shell/leftpage.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QLocale>
#include <QTest>

using namespace gb;
using namespace gb::shell;
using namespace gb::store;

class TestLeftPage : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    std::unique_ptr<LeftPage> m_page;

    static constexpr int kName = kFirstFieldColumn;

    // The order matters here: the records are sorted before letters are counted, and letters are
    // counted before 'A' is selected, so every test starts at the first page of A's range. Without
    // letter tabs that selection fails and the whole table is the range.
    void open(const QStringList &names, bool letterTabs) {
        m_page.reset();
        QVERIFY(m_book.open());
        m_book.addRecords(names);
        QVERIFY(m_book.sortBy(kName, letterTabs));
        m_page = std::make_unique<LeftPage>(m_book.db(), m_book.index());
        m_page->fieldCaptions = store::completeCaptions({});
        m_page->headerCaptions = {QStringLiteral("Name:")};
        m_page->linesPerPage = 10;
        m_book.index().countLetters();
        m_page->selectLetter('A');
    }
    QStringList shown() {
        QStringList out;
        for (const LeftPage::Line &l : m_page->fill())
            if (!l.isEmpty())
                out << l.texts.first();
        return out;
    }
    // Numbers are padded to two digits so sort order matches number order, e.g. numbered("B", 8,
    // 10) gives B08, B09, B10, and B09 still sorts before B10.
    static QStringList numbered(const QString &prefix, int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }

private Q_SLOTS:
    // Ten records on ten lines fill one page exactly, so there is nothing below: no page-down or
    // last button, both moves return false, and first stays 0.
    void exactlyOnePageWithoutLetterTabs() {
        open(numbered(QStringLiteral("A"), 1, 10), false);
        QCOMPARE(shown().size(), 10);
        QVERIFY(!m_page->buttons().pageDown);
        QVERIFY(!m_page->buttons().last);
        QVERIFY(!m_page->pageDown());
        QVERIFY(!m_page->lastPage());
        QCOMPARE(m_page->first, 0);
    }

    // With letter tabs, paging down from a letter that fits on one page still moves on, to the
    // next letter's first page.
    void exactlyOnePageWithLetterTabsGoesToTheNextLetter() {
        open(numbered(QStringLiteral("M"), 1, 10) + QStringList{QStringLiteral("Nut")}, true);
        QVERIFY(m_page->selectLetter('M'));
        QCOMPARE(shown().size(), 10);
        QVERIFY(m_page->buttons().pageDown);
        QVERIFY(m_page->pageDown());
        QCOMPARE(m_page->currentLetter, 'N');
        QCOMPARE(shown(), QStringList{QStringLiteral("Nut")});
    }

    // Pages are counted in tens from the first record, so the last page starts at ((records - 1) /
    // 10) * 10 + 1: 25 gives 21..25, 30 gives 21..30, and 9 gives 1..9 on a single page.
    void lastPage_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("firstShown");
        QTest::newRow("25") << 25 << 21;
        QTest::newRow("30") << 30 << 21;
        QTest::newRow("9") << 9 << 1;
    }
    void lastPage() {
        QFETCH(int, records);
        QFETCH(int, firstShown);
        open(numbered(QStringLiteral("B"), 1, records), false);
        m_page->lastPage();
        QCOMPARE(shown(), numbered(QStringLiteral("B"), firstShown, records));
        QVERIFY(!m_page->buttons().last);
        // The first-page button only appears when the last page is not also the first, that is,
        // with more than ten records.
        QCOMPARE(m_page->buttons().first, records > 10);
        QVERIFY(!m_page->lastPage()); // already there
        m_page->firstPage();
        QCOMPARE(shown().first(), QStringLiteral("B01"));
    }

    // Paging up from the first page of a letter goes to the previous letter even when it is empty,
    // and from there lands on that letter's last page (K11..K12), not its first.
    void pageUpFromTheFirstPageOfMGoesToTheLastPageOfL() {
        QStringList names = numbered(QStringLiteral("K"), 1, 12) + numbered(QStringLiteral("M"), 1, 3);
        open(names, true);
        m_page->selectLetter('M');
        QVERIFY(m_page->buttons().pageUp);
        QVERIFY(m_page->pageUp());
        QCOMPARE(m_page->currentLetter, 'L');
        QVERIFY(shown().isEmpty()); // L holds nothing: an empty page
        QVERIFY(m_page->pageUp());
        QCOMPARE(m_page->currentLetter, 'K');
        QCOMPARE(shown(), numbered(QStringLiteral("K"), 11, 12)); // K's last page
        QVERIFY(m_page->pageUp());
        QCOMPARE(shown(), numbered(QStringLiteral("K"), 1, 10));
    }

    // The final page is short (21..25), and paging down from it fails. Paging up from there goes
    // back a whole page of ten.
    void pagingThroughWithoutTabs() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        QVERIFY(!m_page->buttons().pageUp);
        QVERIFY(m_page->pageDown());
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 11, 20));
        QVERIFY(m_page->pageDown());
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 21, 25));
        QVERIFY(!m_page->pageDown());
        QVERIFY(m_page->pageUp());
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 11, 20));
    }

    // Field n lives in column n + 1, so Price (field 9) is column 10, Purchase Date (field 6) is
    // column 7, and Notes (field 22) is column 23. The first dateFormats entry, 1, gives the
    // day-first 09/03/2024. Every column after the name gets a leading blank. A memo and a caption
    // that names no field both show just that blank.
    void displayRules() {
        open({}, false);
        const uint32_t recno = m_book.addRecord({{kName, QStringLiteral("Printer")},
                                                 {10, 1234567.5},        // Price: currency with decimals
                                                 {7, QDate(2024, 3, 9)}, // Purchase Date
                                                 {23, QStringLiteral("a note")}}); // Notes
        m_page->dateFormats = {1, 0, 0};
        m_page->headerCaptions = {QStringLiteral("Name:"), QStringLiteral("Price:"),
                                  QStringLiteral("Purchase Date:"), QStringLiteral("Notes:"),
                                  QStringLiteral("Not a field")};
        // Setting the current record number before selecting makes fill() report which line holds
        // that record (selectedLine 0).
        m_page->currentRecordNumber = recno;
        m_page->selectLetter('A');
        const auto lines = m_page->fill();
        QCOMPARE(lines[0].texts[0], QStringLiteral("Printer"));
        QCOMPARE(lines[0].texts[1], QLatin1Char(' ') + QLocale().toString(1234567.5, 'f', 2));
        QVERIFY(lines[0].rightAligned[1]);
        QVERIFY(!lines[0].rightAligned[0]);
        QCOMPARE(lines[0].texts[2], QStringLiteral(" 09/03/2024"));
        QCOMPARE(lines[0].texts[3], QStringLiteral(" ")); // memos stay blank
        QCOMPARE(lines[0].texts[4], QStringLiteral(" "));
        QCOMPARE(lines[0].recordNumber, recno);
        QCOMPARE(m_page->selectedLine, 0);
        QVERIFY(lines[1].isEmpty());
    }

    // Percentages round to the nearest whole number (1/3 gives 33, 2/3 gives 67) and never go over
    // 100%. That holds for a position past the count, as with a new record, and for a zero count.
    void recordCounter() {
        QCOMPARE(LeftPage::positionText(0), QString());
        QCOMPARE(LeftPage::positionText(42), QStringLiteral("42"));
        QCOMPARE(LeftPage::percentText(1, 3), QStringLiteral("33%"));
        QCOMPARE(LeftPage::percentText(2, 3), QStringLiteral("67%"));
        QCOMPARE(LeftPage::percentText(3, 3), QStringLiteral("100%"));
        QCOMPARE(LeftPage::percentText(4, 3), QStringLiteral("100%")); // a new record
        QCOMPARE(LeftPage::percentText(1, 0), QStringLiteral("100%"));
    }

    // With letter tabs off, selecting a letter fails and the page keeps the whole table as its
    // range.
    void lettersOffGreyTheTabs() {
        open({QStringLiteral("Anvil"), QStringLiteral("Bolt")}, false);
        QVERIFY(!m_page->selectLetter('B'));
        QCOMPARE(shown().size(), 2); // the whole table, no letter range
    }
};

QTEST_GUILESS_MAIN(TestLeftPage)
#include "tst_leftpage.moc"
