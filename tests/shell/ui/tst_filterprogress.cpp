/*
 * Tests the wrappers that apply a filter while a progress window is shown. init rebuilds a fixture
 * database with two records, Cheap at price 5 and Dear at 500, and installs hooks. Each test then
 * builds a one-condition price filter and calls applyWithProgress, applyAndShowWithProgress or
 * quickFilterWithProgress. A beforePost hook records the progress window's caption at every record
 * write, so a test can check that the window was up while marks were saved. It also checks that
 * the window and the wait cursor are gone afterwards.
 */
#include "app/folders.h"
#include "app/ui/progressdialog.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "search/filterlist.h"
#include "shell/ui/filterprogress.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QApplication>
#include <QTest>

using namespace gb;
using namespace gb::search;
using namespace gb::shell;
using namespace gb::store;
using dbase::DbfTable;

namespace {
// Table columns of the name and price fields that the records and the filter condition use.
constexpr int kName = 2;
constexpr int kPrice = 10;
} // namespace

class TestFilterProgress : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    FilterList m_filters;
    QStringList m_captionsWhilePosting; // the progress window's caption as each record is saved

    // Every record starts with its filter mark set to kMarkOutside, so only a record the filter
    // writes can end up inside the range.
    void addRecord(const QString &name, double price) {
        m_book.addRecord({{kFilterMarkColumn, kMarkOutside}, {kName, name}, {kPrice, price}});
    }
    // Replaces any earlier conditions with one numeric "price less than value" condition at index
    // 0. With prices 5 and 500, "10" matches only Cheap.
    void priceBelow(const QString &value) {
        m_filters.clear();
        m_filters.addCondition(kPrice);
        m_filters.setCondition(0, filterkind::Number, filterop::Less, value, QString(), {});
    }

private Q_SLOTS:
    void init() {
        m_book.install();
        m_book.index().letterTabsOption = false;
        // The sort index is applied again each time the data opens, so the index stays in step
        // with the reopened table.
        m_book.db().afterDataOpened = [this](bool) { m_book.index().applySortIndex(); };
        QVERIFY(m_book.openDatabase());
        m_filters.clear();
        m_filters.setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        addRecord(QStringLiteral("Cheap"), 5);
        addRecord(QStringLiteral("Dear"), 500);
        m_captionsWhilePosting.clear();
        // Runs on every post. It records the open progress window's caption, or an empty string
        // when none is open, then forwards to the filter's own beforePost so the marks are still
        // written.
        m_book.data().beforePost = [this](DbfTable &t) {
            m_captionsWhilePosting << (app::ProgressDialog::current()
                                           ? app::ProgressDialog::current()->windowTitle()
                                           : QString());
            m_filters.beforePost(t);
        };
        // Prompts left over from opening are dropped, so each test counts only the messages its
        // own calls produced.
        m_book.prompt().shown.clear();
    }
    void cleanup() { dbase::DbFile::setWriteBudgetForTesting(-1); }

    // The progress window shows its caption while the marks are written, and goes with the
    // hourglass at the end; the Normal Filter then shows the marked records.
    void applyShowsTheProgressWindow() {
        priceBelow(QStringLiteral("10"));
        // Price 5 < 10 marks Cheap and not Dear, so exactly one record is written.
        const FilterShowResult r = applyAndShowWithProgress(m_filters, m_book.db(), m_book.index());
        QVERIFY(r.apply.applied);
        QVERIFY(r.shown);
        QCOMPARE(r.apply.written, 1);
        // One caption means one post, and it happened while the window was open.
        QCOMPARE(m_captionsWhilePosting, QStringList{QStringLiteral("Applying Filter - Please Wait...")});
        QVERIFY(!app::ProgressDialog::current());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        // Restricting the rows to the marked range leaves just Cheap.
        m_book.index().applyFilterRange();
        QCOMPARE(m_book.data().rowCount(), 1);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    // An empty filter applies nothing and shows no window; the state still becomes Normal.
    void emptyFilterShowsNoWindow() {
        // With no conditions the call applies nothing and posts nothing, so no caption is
        // recorded.
        QVERIFY(!applyWithProgress(m_filters, m_book.data()).applied);
        const FilterShowResult r = applyAndShowWithProgress(m_filters, m_book.db(), m_book.index());
        QVERIFY(!r.apply.applied);
        QVERIFY(m_captionsWhilePosting.isEmpty());
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
    }

    // An engine error ends the apply with its message; the window closes.
    void engineErrorIsShown() {
        priceBelow(QStringLiteral("10"));
        // A budget of 0 makes the first record write fail. It is restored straight after the call
        // so the later checks and tests run with normal writes.
        dbase::DbFile::setWriteBudgetForTesting(0);
        const FilterApplyResult r = applyWithProgress(m_filters, m_book.data());
        dbase::DbFile::setWriteBudgetForTesting(-1);
        QVERIFY(!r.applied);
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown.first().icon, Prompt::Icon::Error);
        QVERIFY(!app::ProgressDialog::current());
        QVERIFY(!QApplication::overrideCursor());
    }

    void quickFilterFromATemplate() {
        FilterList saved;
        saved.setNumberSeparators({QLatin1Char('.'), QLatin1Char(',')});
        saved.addCondition(kPrice);
        saved.setCondition(0, filterkind::Number, filterop::Greater, QStringLiteral("100"), QString(), {});
        const QString path = m_book.scratchPath(QStringLiteral("tml1.flt"));
        QVERIFY(saved.save(path));
        // The saved template's "price greater than 100" condition selects only Dear.
        QVERIFY(quickFilterWithProgress(m_filters, m_book.db(), m_book.index(), path));
        QCOMPARE(m_book.index().filterState, FilterState::Normal);
        m_book.index().applyFilterRange();
        QCOMPARE(m_book.data().asString(kName), QStringLiteral("Dear"));
        QCOMPARE(m_book.data().rowCount(), 1);

        // A template file that does not exist fails with one error prompt. m_filters keeps the
        // single condition loaded from the previous template.
        QVERIFY(!quickFilterWithProgress(m_filters, m_book.db(), m_book.index(),
                                         m_book.scratchPath(QStringLiteral("gone.flt"))));
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Error Loading Template.")});
        QCOMPARE(m_filters.count(), 1);
    }
};

QTEST_MAIN(TestFilterProgress)
#include "tst_filterprogress.moc"
