// The summary: records grouped by one field with counts, sums and shares, in name or value
// order, under the filter; the pie's slices.

#include "store/summary.h"
#include "support/bookfixture.h"

#include <QTest>

using namespace gb;
using store::FilterState;
using store::Summary;

namespace {

// Field numbers of the fixture's records used below. As the filter test shows, records marked "2"
// pass the Normal filter and records marked "0" pass Reversed; price is the summed value and
// purchased holds a date.
constexpr int kMark = 1, kProducer = 3, kCategory = 4, kPurchased = 7, kPrice = 10;

// Renders each group as "text count sum percent" through Summary's own formatters, so tests
// compare the text a user would read rather than raw doubles, and the list order also checks the
// sort.
QStringList rows(const Summary &s) {
    QStringList out;
    for (const Summary::Group &g : s.groups())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(g.text, Summary::countText(g.count), Summary::sumText(g.sum),
                        Summary::percentText(s.percentOf(g)));
    return out;
}

} // namespace

// Each test adds records to a book that init opens just for it and cleanup closes afterwards.
class TestSummary : public QObject {
    Q_OBJECT

    test::BookFixture m_book;

private Q_SLOTS:
    // A QVERIFY failure here fails the current test before its body runs.
    void init() { QVERIFY(m_book.open()); }
    void cleanup() { m_book.close(); }

    // Acme and ACME fall into one group, written as met first; name order ignores case.
    void groupsIgnoreLetterCase() {
        m_book.addRecord({{kProducer, QStringLiteral("Acme")}, {kPrice, 10.0}});
        m_book.addRecord({{kProducer, QStringLiteral("brightline")}, {kPrice, 30.0}});
        m_book.addRecord({{kProducer, QStringLiteral("ACME")}, {kPrice, 20.5}});
        // A record with no price still counts, with a sum of 0.
        m_book.addRecord({{kProducer, QStringLiteral("Corvid")}});
        Summary s;
        // ByName here must ignore case, or "Corvid" would sort ahead of "brightline".
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        // Acme is 10 + 20.5 = 30.5 of the 60.5 total, which is 50.4 percent; brightline is 30 /
        // 60.5 = 49.6.
        QCOMPARE(rows(s),
                 (QStringList{QStringLiteral("Acme 2 30.50 50.4"), QStringLiteral("brightline 1 30.00 49.6"),
                              QStringLiteral("Corvid 1 0.00 0.0")}));
        QCOMPARE(s.totalCount(), 4);
        QCOMPARE(Summary::sumText(s.totalSum()), QStringLiteral("60.50"));
    }

    // Spellings met again and again (blanks in front, other letter case, letters beyond ASCII,
    // none at all) fall into the group of their text each time, written as met first.
    void spellingsMetAgainKeepTheirGroup() {
        const QStringList spellings{QStringLiteral("Acme"), QStringLiteral(" acme"), QStringLiteral("ACME"),
                                    QStringLiteral("Café"), QStringLiteral("CAFÉ"),  QString()};
        // Spelling i % 6 gets price 1 + i % 2, so each spelling appears 5 times. Acme, ACME and
        // Café land on even i (price 1), while " acme", CAFÉ and the empty text land on odd i
        // (price 2).
        for (int i = 0; i < 30; ++i)
            m_book.addRecord({{kProducer, spellings.at(i % spellings.size())}, {kPrice, double(1 + i % 2)}});
        Summary s;
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        // Totals: empty text 10, Acme 5 + 10 + 5 = 20, Café 10 + 5 = 15, so 45 overall and 22.2,
        // 44.4 and 33.3 percent. The empty text sorts first and leaves the row starting with a
        // blank.
        QCOMPARE(rows(s), (QStringList{QStringLiteral(" 5 10.00 22.2"), QStringLiteral("Acme 15 20.00 44.4"),
                                       QStringLiteral("Café 10 15.00 33.3")}));
    }

    // More records than one read run holds: every one counts once, and the table takes a new
    // record afterwards (no run is left holding it).
    void manyRecordsCountOnceAndLeaveTheTableFree() {
        constexpr int kRecords = 600;
        for (int i = 1; i <= kRecords; ++i)
            m_book.addRecord({{kMark, QStringLiteral("0")},
                              {kProducer, i % 3 == 0 ? QStringLiteral("Acme") : QStringLiteral("bright")},
                              {kPrice, double(i)}});
        Summary s;
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        // Acme: 3, 6, ..., 600 (200 records, 60,300); bright: the other 400 (180,300 - 60,300).
        QCOMPARE(rows(s), (QStringList{QStringLiteral("Acme 200 60300.00 33.4"),
                                       QStringLiteral("bright 400 120000.00 66.6")}));
        QCOMPARE(s.totalCount(), kRecords);
        // Adding a record succeeds only if the earlier build left the table free.
        m_book.addRecord({{kProducer, QStringLiteral("Corvid")}, {kPrice, 1.0}});
        // Sorted by value, bright's 120,000 leads. Corvid adds one record, for a total of 601.
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByValue);
        QCOMPARE(s.groups().size(), 3);
        QCOMPARE(s.groups().constFirst().text, QStringLiteral("bright"));
        QCOMPARE(s.totalCount(), kRecords + 1);
    }

    // The filter is stored as an int and cast back in the test, so the column needs no metatype
    // registered for FilterState.
    void onlyTheRecordsOfTheFilter_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << int(FilterState::AllRecords)
                             << QStringList{QStringLiteral("Printer 2 300.00 75.0"),
                                            QStringLiteral("Router 1 100.00 25.0")};
        QTest::newRow("normal") << int(FilterState::Normal)
                                << QStringList{QStringLiteral("Printer 1 200.00 100.0")};
        QTest::newRow("reversed") << int(FilterState::Reversed)
                                  << QStringList{QStringLiteral("Printer 1 100.00 50.0"),
                                                 QStringLiteral("Router 1 100.00 50.0")};
    }
    void onlyTheRecordsOfTheFilter() {
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        // Printer marked "2" at 200, Printer marked "0" at 100, Router marked "0" at 100. With all
        // records, Printer has 300 of the 400 total, which is 75 percent.
        m_book.addRecord(
            {{kMark, QStringLiteral("2")}, {kCategory, QStringLiteral("Printer")}, {kPrice, 200.0}});
        m_book.addRecord(
            {{kMark, QStringLiteral("0")}, {kCategory, QStringLiteral("Printer")}, {kPrice, 100.0}});
        m_book.addRecord(
            {{kMark, QStringLiteral("0")}, {kCategory, QStringLiteral("Router")}, {kPrice, 100.0}});
        Summary s;
        // Percentages use the filtered total: under Reversed, 100 of 200 is 50 each.
        s.build(m_book.data(), kCategory, kPrice, FilterState(filter), Summary::Order::ByName);
        QCOMPARE(rows(s), expected);
    }

    // A date field groups by month, "yy/mm", and the months go in date order, not text order.
    void datesGroupByMonthInDateOrder() {
        m_book.addRecord({{kPurchased, QDate(1999, 3, 15)}, {kPrice, 1.0}});
        m_book.addRecord({{kPurchased, QDate(2001, 1, 2)}, {kPrice, 2.0}});
        m_book.addRecord({{kPurchased, QDate(1999, 3, 2)}, {kPrice, 4.0}});
        Summary s;
        s.build(m_book.data(), kPurchased, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        // March 1999 holds 1 + 4 = 5 of the 7 total, which is 71.4 percent. It comes before
        // "01/01" because the months sort by date, even though the text "01" sorts before "99".
        QCOMPARE(rows(s),
                 (QStringList{QStringLiteral("99/03 2 5.00 71.4"), QStringLiteral("01/01 1 2.00 28.6")}));
    }

    // Sums 5, 10, 5 by value: 10, then the second 5, then the first.
    void valueOrderPutsTheLaterOfEqualSumsFirst() {
        // The names are plain C strings, so each one is wrapped in QLatin1String for the record.
        for (const auto &[name, price] : {std::pair{"A", 5.0}, std::pair{"B", 10.0}, std::pair{"C", 5.0}})
            m_book.addRecord({{kProducer, QLatin1String(name)}, {kPrice, price}});
        Summary s;
        // The build gives name order A, B, C. sort() then reorders the groups already built, so C
        // must move ahead of A.
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        s.sort(Summary::Order::ByValue);
        QStringList order;
        for (const Summary::Group &g : s.groups())
            order << g.text;
        QCOMPARE(order, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    }

    // Neither record has a price, so the total sum is 0. The expected 0.0 shows that percentOf
    // yields zero instead of dividing by the zero total.
    void allSumsZeroGiveZeroPercent() {
        m_book.addRecord({{kProducer, QStringLiteral("A")}});
        m_book.addRecord({{kProducer, QStringLiteral("B")}});
        Summary s;
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        QCOMPARE(rows(s), (QStringList{QStringLiteral("A 1 0.00 0.0"), QStringLiteral("B 1 0.00 0.0")}));
    }

    // 99 and 1: the 99 slice and "OTHER" of 1; a negative sum is left out and counted.
    void pieSlices() {
        m_book.addRecord({{kProducer, QStringLiteral("Big")}, {kPrice, 99.0}});
        m_book.addRecord({{kProducer, QStringLiteral("Small")}, {kPrice, 1.0}});
        m_book.addRecord({{kProducer, QStringLiteral("Refund")}, {kPrice, -5.0}});
        Summary s;
        s.build(m_book.data(), kProducer, kPrice, FilterState::AllRecords, Summary::Order::ByName);
        int leftOut = 0;
        // leftOut receives the number of groups left out of the pie.
        const QList<Summary::Slice> slices = s.pieSlices(&leftOut);
        QCOMPARE(slices.size(), 2);
        QCOMPARE(slices[0].label, QStringLiteral("Big"));
        QCOMPARE(slices[0].value, 99.0);
        // Small's 1 of the 100 positive total is given as a slice labelled "OTHER", not under its
        // own name.
        QCOMPARE(slices[1].label, QStringLiteral("OTHER"));
        QCOMPARE(slices[1].value, 1.0);
        // Refund's -5 is neither a slice nor part of OTHER; it is only counted here.
        QCOMPARE(leftOut, 1);
    }
};

// Expands to a main that runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"
