/*
 * Widget tests for LeftPageWidget, the page that lists a fixture database's records ten lines at a
 * time with a letter bar, sort strip, column header, paging bar and line menus. open builds a
 * fresh database from Row values, writes header.dat, sorts by name and creates the widget at the
 * height that gives exactly ten lines. cleanup destroys the widget before closing the database it
 * was built on. Helpers read back the drawn text (shown), click paging buttons, send keys to the
 * page and save screenshots on request. Further tests cover geometry, colours, menus, resizing,
 * fonts and a standalone LetterBar.
 */
#include "app/folders.h"
#include "settings/colorblock.h"
#include "settings/smallfiles.h"
#include "shell/leftpage.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/letterbar.h"
#include "shell/ui/widgets/colorbutton.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/formattedbutton.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/menutest.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace gb;
using namespace gb::shell;
using namespace gb::store;

namespace {

constexpr int kName = kFirstFieldColumn; // field 1
constexpr int kProducer = kName + 1;     // field 2
constexpr int kPurchased = 7;            // field 6
constexpr int kPrice = 10;               // field 9

using test::describe;
using test::item;

// Returns prefix plus each number from `from` to `to` inclusive, zero-padded to two digits:
// numbered("C", 1, 3) gives C01, C02, C03. The padding makes the name sort match the numeric
// order, which the paging checks rely on.
QStringList numbered(const QString &prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class TestLeftPageWidget : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    // Held by pointer so close can destroy the widget before the database and open can build a new
    // one.
    std::unique_ptr<LeftPageWidget> m_w;

    // The whole widget width, letter bar included; the client area gets kWidth minus
    // LetterBar::kWidth.
    static constexpr int kWidth = 520;

    // A zero price, an empty producer or an invalid date leaves that field unset in the record
    // open writes.
    struct Row {
        QString name;
        QString producer;
        double price = 0;
        QDate purchased;
    };

    // The widget goes first because it was built on the fixture's database, index and record
    // operations.
    void close() {
        m_w.reset();
        m_book.close();
    }

    // A database holding rows, sorted by name, and the page over it showing ten lines. The
    // header shows the columns given (caption, width) or the name alone.
    void open(const QList<Row> &rows, bool letterTabs,
              const QList<settings::HeaderColumn> &header = {{QStringLiteral("Name:"), 200}}) {
        // Closing first makes every open start from a new database and widget, even when a test
        // opens twice.
        close();
        QVERIFY(m_book.open());
        // An empty list writes no header.dat, which is how missingHeaderGivesTheDefaults gets the
        // built-in columns.
        if (!header.isEmpty())
            QVERIFY(settings::saveHeaderColumns(m_book.dataPath(QStringLiteral("header.dat")), header));
        for (const Row &r : rows) {
            test::RecordValues values{{kName, r.name}};
            if (!r.producer.isEmpty())
                values.insert(kProducer, r.producer);
            if (r.price != 0)
                values.insert(kPrice, r.price);
            if (r.purchased.isValid())
                values.insert(kPurchased, r.purchased);
            m_book.addRecord(values);
        }
        QVERIFY(m_book.sortBy(kName, letterTabs));
        m_book.prompt().shown.clear(); // the new database was reported
        m_w = std::make_unique<LeftPageWidget>(m_book.db(), m_book.index(), m_book.ops(), m_book.options);
        // heightFor reads the line height from m_w, so the widget must exist before this resize.
        // The following compare proves the height gives ten lines.
        m_w->resize(kWidth, heightFor(10));
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QCOMPARE(m_w->linesPerPage(), 10);
    }
    // Name-only convenience overload: each row gets just a name, and the header is the default
    // Name column.
    void open(const QStringList &names, bool letterTabs) {
        QList<Row> rows;
        for (const QString &n : names)
            rows << Row{n, {}, 0, {}};
        open(rows, letterTabs);
    }

    // The widget height that gives exactly this many lines.
    int heightFor(int lines) const {
        // Lines start below kFirstLineTop, the paging bar takes kPagingBarHeight, and each line
        // needs its height plus kLineSpacing. The sum is the smallest height that fits `lines`
        // lines.
        return LeftPageWidget::kFirstLineTop + LeftPageWidget::kPagingBarHeight +
               lines * (m_w->lineHeight() + LeftPageWidget::kLineSpacing);
    }

    // The first column of every line that shows a record, as drawn.
    QStringList shown(int column = 0) const {
        // Blank lines past the last record are skipped, so the last page of 25 records yields five
        // names rather than ten. Columns after the first come back with a leading space.
        QStringList out;
        for (int i = 0; i < m_w->lines().size(); ++i)
            if (i < m_w->shownLines().size() && !m_w->shownLines()[i].isEmpty())
                out << m_w->lines()[i]->columns().value(column).text;
        return out;
    }
    bool enabled(LeftPageWidget::PagingButton b) const { return m_w->pagingButton(b)->isEnabled(); }
    void click(LeftPageWidget::PagingButton b) { QTest::mouseClick(m_w->pagingButton(b), Qt::LeftButton); }
    ColorButton *tab(char letter) const { return m_w->letterBar()->tab(letter); }
    void key(int k, Qt::KeyboardModifiers mods) {
        // Keys go to the focused widget only when it lies inside the page; otherwise they go to
        // the first line, so page shortcuts are reached wherever the focus was.
        QWidget *target = QApplication::focusWidget();
        if (!target || !m_w->isAncestorOf(target))
            target = m_w->lines().first();
        QTest::keyClick(target, Qt::Key(k), mods);
    }

    // Saves a picture of the page when GB_WIDGET_SHOTS names a folder, to look at by eye.
    void shoot(const QString &name) {
        const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
        // Without the variable no picture is taken, so normal runs write no files.
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(m_w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void cleanup() { close(); }

    // Every child widget except menus and Qt's focus frames must carry both an object name and an
    // accessible name. The QVERIFY2 message names the class or object that lacks one.
    void partsAreNamed() {
        open(QStringList{QStringLiteral("Anvil")}, true);
        QCOMPARE(m_w->sortButton()->objectName(), QStringLiteral("SortButton1"));
        QCOMPARE(m_w->header()->objectName(), QStringLiteral("CorvoHeader1"));
        const QList<QWidget *> all = m_w->findChildren<QWidget *>();
        for (QWidget *w : all) {
            if (qobject_cast<QMenu *>(w) || w->inherits("QFocusFrame"))
                continue;
            QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        QCOMPARE(m_w->lines().first()->toolTip(), QStringLiteral("Left Click - Details; Right Click - Menu"));
        QVERIFY(m_w->lines().first()->stayDown());
        QCOMPARE(m_w->letterBar()->scrollUpButton()->toolTip(), QStringLiteral("Scroll Letter Bar Up"));
        QCOMPARE(m_w->letterBar()->scrollDownButton()->toolTip(), QStringLiteral("Scroll Letter Bar Down"));
        QCOMPARE(m_w->letterBar()->panel()->toolTip(),
                 QStringLiteral("If Letter Tabs are disabled select Primary Sort Field"));
        QCOMPARE(tab('Q')->caption(), QStringLiteral("Q"));
        QCOMPARE(tab('Q')->toolTip(), QStringLiteral("Jump to Page beginning with Q"));
        QVERIFY(tab('Q')->stayDown());
    }

    // Checks the fixed layout. The sort strip sits at y 3 and the header at y 25, both 20 high and
    // inset 5 from each side. Lines start 8 below the header with a pitch of line height plus 2.
    // The paging bar is 35 high at the bottom, and the 24-wide letter bar spans the full height.
    void geometry() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        const int cw = m_w->clientArea()->width();
        QCOMPARE(cw, kWidth - LetterBar::kWidth);
        QCOMPARE(m_w->sortButton()->geometry(), QRect(5, 3, cw - 10, 20));
        QCOMPARE(m_w->header()->geometry(), QRect(5, 25, cw - 10, 20));
        const int lh = m_w->lineHeight();
        const QFontMetrics record(m_w->recordFont());
        const QFontMetrics plain(m_w->font());
        // The line height is 4, plus the record font height, plus a quarter of the smaller of the
        // record and widget font heights.
        QCOMPARE(lh, 4 + record.height() + std::min(record.height(), plain.height()) / 4);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(m_w->lines()[i]->geometry(), QRect(4, 25 + 20 + i * (lh + 2) + 8, cw - 10, lh));
        QCOMPARE(m_w->pagingBar()->geometry(), QRect(0, m_w->height() - 35, cw, 35));
        QCOMPARE(m_w->letterBar()->geometry(), QRect(0, 0, 24, m_w->height()));

        // Wider: everything takes the new width, and the columns their new percentages.
        m_w->resize(kWidth + 100, m_w->height());
        // The client grows by 100, so header and lines, inset 10 in total, become cw + 90 wide.
        QCOMPARE(m_w->header()->width(), cw + 90);
        QCOMPARE(m_w->lines().last()->width(), cw + 90);
        QCOMPARE(m_w->lines().first()->columns().first().percent, m_w->header()->sections().first().percent);
        // The Name column stays 200 pixels, so its percent is recomputed against the new header
        // width; at a header width of 400 it would be 50.
        QCOMPARE(m_w->header()->sections().first().percent, qRound(200 * 100.0 / (cw + 90)));
        QCOMPARE(shown().size(), 10); // the texts stay
    }

    // First sits 4 from the left and Last 4 from the right. PgUp and PgDn sit 2 pixels inside
    // them, and Home is centred in the space between, within one pixel either way.
    void pagingBarLayout() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        const int w = m_w->pagingBar()->width();
        QVERIFY(!m_w->pagingBarCompact());
        auto geo = [this](LeftPageWidget::PagingButton b) { return m_w->pagingButton(b)->geometry(); };
        QCOMPARE(geo(LeftPageWidget::First).left(), 4);
        QCOMPARE(geo(LeftPageWidget::PageUp).left(), geo(LeftPageWidget::First).right() + 1 + 2);
        QCOMPARE(geo(LeftPageWidget::Last).right() + 1, w - 4);
        QCOMPARE(geo(LeftPageWidget::PageDown).right() + 1 + 2, geo(LeftPageWidget::Last).left());
        const int gapLeft = geo(LeftPageWidget::Home).left() - (geo(LeftPageWidget::PageUp).right() + 1);
        const int gapRight = geo(LeftPageWidget::PageDown).left() - (geo(LeftPageWidget::Home).right() + 1);
        QVERIFY(std::abs(gapLeft - gapRight) <= 1);
        QCOMPARE(m_w->pagingButton(LeftPageWidget::First)->text(), QStringLiteral("First"));
        QCOMPARE(m_w->pagingButton(LeftPageWidget::PageUp)->text(), QStringLiteral("PgUp"));
        QCOMPARE(m_w->pagingButton(LeftPageWidget::PageDown)->text(), QStringLiteral("PgDn"));
        QCOMPARE(m_w->pagingButton(LeftPageWidget::Last)->text(), QStringLiteral("Last"));
        QVERIFY(!m_w->pagingButton(LeftPageWidget::Home)->icon().isNull());
        shoot(QStringLiteral("leftpage-wide-bar"));

        // Narrower than the five buttons: square glyphs without captions.
        m_w->resize(LetterBar::kWidth + LeftPageWidget::kFullPagingBarWidth - 1, m_w->height());
        QVERIFY(m_w->pagingBarCompact());
        for (auto b : {LeftPageWidget::First, LeftPageWidget::PageUp, LeftPageWidget::Home,
                       LeftPageWidget::PageDown, LeftPageWidget::Last}) {
            QVERIFY(m_w->pagingButton(b)->text().isEmpty());
            QCOMPARE(geo(b).width(), geo(b).height());
        }
        QCOMPARE(geo(LeftPageWidget::First).left(), 4);
        QCOMPARE(geo(LeftPageWidget::Last).right() + 1, m_w->pagingBar()->width() - 4);
        shoot(QStringLiteral("leftpage-narrow"));
        m_w->resize(LetterBar::kWidth + LeftPageWidget::kFullPagingBarWidth, m_w->height());
        QVERIFY(!m_w->pagingBarCompact());
    }

    // Twenty-five records at ten per page give pages C01–C10, C11–C20 and C21–C25.
    void pagingWithTheButtons() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 1, 10));
        QVERIFY(!enabled(LeftPageWidget::First));
        QVERIFY(!enabled(LeftPageWidget::PageUp));
        QVERIFY(enabled(LeftPageWidget::PageDown));
        QVERIFY(enabled(LeftPageWidget::Last));

        click(LeftPageWidget::PageDown);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 11, 20));
        QVERIFY(enabled(LeftPageWidget::First) && enabled(LeftPageWidget::PageUp));

        click(LeftPageWidget::Last);
        // Last shows the final partial page, not the last ten records.
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 21, 25));
        QVERIFY(!enabled(LeftPageWidget::PageDown));
        QVERIFY(!enabled(LeftPageWidget::Last));
        // The lines past the last record are blank.
        QVERIFY(m_w->lines()[5]->columns().first().text.isEmpty());

        click(LeftPageWidget::PageUp);
        // PgUp from the last page goes back to the page starting at C11.
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 11, 20));
        click(LeftPageWidget::First);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 1, 10));
        QVERIFY(!enabled(LeftPageWidget::First));

        // Home does not move the page; it only emits homePageRequested for the caller.
        QSignalSpy home(m_w.get(), &LeftPageWidget::homePageRequested);
        click(LeftPageWidget::Home);
        QCOMPARE(home.count(), 1);
    }

    // With Ctrl held, PageDown, End, PageUp and Home behave like the PgDn, Last, PgUp and First
    // buttons.
    void pagingKeys() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(shown().first(), QStringLiteral("C11"));
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(shown().first(), QStringLiteral("C21"));
        key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(shown().first(), QStringLiteral("C11"));
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(shown().first(), QStringLiteral("C01"));
        key(Qt::Key_PageDown, Qt::NoModifier); // without Ctrl: nothing
        QCOMPARE(shown().first(), QStringLiteral("C01"));
    }

    // With letter tabs on, a page holds only one letter's records. "apple" appears under A beside
    // "Anvil", so letters group regardless of case; D has no records.
    void letterTabs() {
        open(QStringList{QStringLiteral("Anvil"), QStringLiteral("apple"), QStringLiteral("Bolt"),
                         QStringLiteral("Bracket"), QStringLiteral("Cable"), QStringLiteral("Zip tie")},
             true);
        const LetterBar::Colors colors = m_w->letterBar()->colors();
        QCOMPARE(shown(), (QStringList{QStringLiteral("Anvil"), QStringLiteral("apple")}));
        QVERIFY(tab('A')->selected());
        QVERIFY(tab('A')->isEnabled());
        QCOMPARE(m_w->letterBar()->selectedLetter(), 'A');
        // Coloured by what each letter holds.
        QCOMPARE(tab('B')->bgndColor(), colors.bgnd);
        QCOMPARE(tab('D')->bgndColor(), colors.emptyBgnd);
        QCOMPARE(tab('D')->textColor(), colors.emptyText);
        QCOMPARE(tab('A')->currentBgndColor(), colors.selBgnd);
        QVERIFY(colors.text != colors.emptyText && colors.bgnd != colors.selBgnd);

        QTest::mouseClick(tab('B'), Qt::LeftButton);
        QCOMPARE(shown(), (QStringList{QStringLiteral("Bolt"), QStringLiteral("Bracket")}));
        QVERIFY(tab('B')->selected());
        QVERIFY(!tab('A')->selected());
        QCOMPARE(m_w->page().currentLetter, 'B');

        // An empty letter shows no lines but still allows PgUp and PgDn to move to neighbouring
        // letters.
        QTest::mouseClick(tab('D'), Qt::LeftButton);
        QVERIFY(shown().isEmpty());
        QVERIFY(!enabled(LeftPageWidget::First)); // nothing past the first page
        QVERIFY(enabled(LeftPageWidget::PageUp)); // but a letter before
        QVERIFY(enabled(LeftPageWidget::PageDown));

        // PgDn on the last page of a letter goes to the next letter.
        click(LeftPageWidget::PageDown);
        QCOMPARE(m_w->letterBar()->selectedLetter(), 'E');

        // Ctrl+Alt+letter jumps to that letter. Z is the last letter with records, so PgDn is
        // disabled there.
        key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(shown(), QStringList{QStringLiteral("Zip tie")});
        QVERIFY(tab('Z')->selected());
        QVERIFY(!enabled(LeftPageWidget::PageDown));
        key(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(shown(), QStringList{QStringLiteral("Cable")});
        shoot(QStringLiteral("leftpage-letter-c"));
    }

    // With letter tabs off, the whole list pages as one. No tab is enabled, no letter is selected,
    // and Ctrl+Alt+B changes nothing.
    void tabsAreGreyedWhenLetterTabsAreOff() {
        open(QStringList{QStringLiteral("Anvil"), QStringLiteral("Bolt")}, false);
        QCOMPARE(shown(), (QStringList{QStringLiteral("Anvil"), QStringLiteral("Bolt")}));
        for (char l = 'A'; l <= 'Z'; ++l)
            QVERIFY(!tab(l)->isEnabled());
        QCOMPARE(m_w->letterBar()->selectedLetter(), char(0));
        key(Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(shown().size(), 2);
        shoot(QStringLiteral("leftpage-tabs-off"));
    }

    // NONE in the second label means no secondary sort field is set.
    void entryOrderGreysTheTabs() {
        open(QStringList{QStringLiteral("Bolt"), QStringLiteral("Anvil")}, true);
        QCOMPARE(m_w->sortButton()->label1(), QStringLiteral("Name:"));
        QCOMPARE(m_w->sortButton()->label2(), QStringLiteral("NONE"));
        QVERIFY(tab('A')->isEnabled());
        // The sort strip's menu chooses Entry Order.
        QMenu *menu = m_w->sortButton()->buildSortMenu1();
        QMenu *fields = menu->findChild<QMenu *>(QStringLiteral("PrimaryFieldMenu"));
        QVERIFY(fields);
        item(fields, QStringLiteral("Entry Order"))->trigger();
        // Choosing Entry Order sets the primary field to 0. This greys the tabs and lists records
        // in the order they were added: Bolt, then Anvil.
        QCOMPARE(m_book.index().choice.primary, 0);
        QCOMPARE(m_w->sortButton()->label1(), QStringLiteral("Entry Order"));
        QVERIFY(!tab('A')->isEnabled());
        QCOMPARE(shown(), (QStringList{QStringLiteral("Bolt"), QStringLiteral("Anvil")}));

        // Back to the name, descending: the tabs come back and letter A is shown.
        m_book.index().saveChoice();
        m_book.index().filterState = FilterState::Normal;
        m_book.index().choice = {kName, 1, kProducer, 0};
        // Emitting the strip's signal directly stands in for picking the fields from its menu.
        Q_EMIT m_w->sortButton()->sortFieldChosen();
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords); // a new order ends the filter
        QCOMPARE(m_w->sortButton()->label1(), QStringLiteral("Name:"));
        QCOMPARE(m_w->sortButton()->label2(), QStringLiteral("Producer:"));
        QVERIFY(m_w->sortButton()->isDown1());
        QVERIFY(tab('A')->isEnabled() && tab('A')->selected());
        // With tabs back, letter A is selected and its page holds only Anvil.
        QCOMPARE(shown(), QStringList{QStringLiteral("Anvil")});
    }

    void headerColumnsLayTheLinesOut() {
        QList<Row> rows;
        for (int i = 1; i <= 3; ++i)
            rows << Row{QStringLiteral("Item%1").arg(i), QStringLiteral("Maker%1").arg(i), 10.0 * i, {}};
        open(rows, false);
        ColumnHeader *h = m_w->header();
        QCOMPARE(h->count(), 1);
        QCOMPARE(m_w->lines().first()->columnCount(), 1);

        // Every line follows the header: same column count, no gap, and the same percent per
        // column.
        h->insertField(1); // Producer:
        QCOMPARE(h->count(), 2);
        for (FormattedButton *line : m_w->lines()) {
            QCOMPARE(line->columnCount(), 2);
            QCOMPARE(line->gap(), 0);
            for (int c = 0; c < 2; ++c)
                QCOMPARE(line->columns()[c].percent, h->sections()[c].percent);
        }
        QCOMPARE(shown(1), (QStringList{QStringLiteral(" Maker1"), QStringLiteral(" Maker2"),
                                        QStringLiteral(" Maker3")}));

        h->insertField(8); // Price: right-aligned
        QCOMPARE(m_w->lines().first()->columnCount(), 3);
        QVERIFY(m_w->lines().first()->columns()[2].right);
        QVERIFY(!m_w->lines().first()->columns()[0].right);
        QVERIFY(!m_w->lines()[5]->columns()[2].right); // an empty line has nothing to align

        // Removing the Name column makes Producer the first column, and its text loses the leading
        // space.
        h->removeSection(0);
        QCOMPARE(m_w->lines().first()->columnCount(), 2);
        QCOMPARE(shown(0),
                 (QStringList{QStringLiteral("Maker1"), QStringLiteral("Maker2"), QStringLiteral("Maker3")}));
        QCOMPARE(m_w->lines().first()->columns()[0].percent, h->sections()[0].percent);
        QCOMPARE(m_w->lines().first()->columns()[1].percent, h->sections()[1].percent);

        // The header is saved to and loaded from header.dat.
        QVERIFY(m_w->saveHeader());
        h->removeSection(1);
        QVERIFY(m_w->loadHeader());
        QCOMPARE(h->count(), 2);
        QCOMPARE(m_w->lines().first()->columnCount(), 2);
    }

    void missingHeaderGivesTheDefaults() {
        // An empty header list writes no header.dat, so the widget falls back to a Name column and
        // a field 1 column.
        open({Row{QStringLiteral("Anvil"), QStringLiteral("Acme"), 0, {}}}, false, {});
        QCOMPARE(m_w->header()->count(), 2);
        QCOMPARE(m_w->header()->sections()[0].caption, QStringLiteral("Name:"));
        QCOMPARE(m_w->header()->sections()[1].field, 1);
        QCOMPARE(shown(1), QStringList{QStringLiteral(" Acme")});
    }

    void clickingALineChoosesItsRecord() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        QSignalSpy chosen(m_w.get(), &LeftPageWidget::recordChosen);
        click(LeftPageWidget::PageDown);
        QTest::mouseClick(m_w->lines()[3], Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toInt(), 13);
        QVERIFY(m_w->lines()[3]->selected());
        QCOMPARE(m_w->page().selectedLine, 3);
        QTest::mouseClick(m_w->lines()[5], Qt::LeftButton);
        QVERIFY(!m_w->lines()[3]->selected());
        QVERIFY(m_w->lines()[5]->selected());
        QCOMPARE(chosen.last().first().toInt(), 15);

        // The line of the chosen record stays marked when the page comes back to it.
        click(LeftPageWidget::First);
        QCOMPARE(ColorButton::selectedUnder(m_w->clientArea()), nullptr);
        QVERIFY(m_w->lines().first()->hasFocus()); // none selected: the first line has the focus
        click(LeftPageWidget::PageDown);
        QVERIFY(m_w->lines()[5]->selected());
        QVERIFY(m_w->lines()[5]->hasFocus());

        // No table, no details.
        m_book.data().close();
        QTest::mouseClick(m_w->lines()[2], Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(m_book.prompt().shownTexts(),
                 QStringList{QStringLiteral("Database is not Open! Cannot display details.")});
        QCOMPARE(m_book.prompt().shown.last().icon, Prompt::Icon::Error);
    }

    void lineMenu() {
        QList<Row> rows;
        for (const char *n : {"Anvil", "Bolt", "Cable"})
            rows << Row{QString::fromLatin1(n), QStringLiteral("Acme & Co"), 0, QDate(2024, 3, 9)};
        open(rows, false);
        QMenu *menu = m_w->buildLineMenu(1);
        QCOMPARE(describe(menu), (QStringList{
                                     QStringLiteral("&Quick View>"),
                                     QStringLiteral("&View Copy Buffer>-"),
                                     QStringLiteral("|"),
                                     QStringLiteral("&Copy Record"),
                                     QStringLiteral("&Paste Record-"),
                                     QStringLiteral("&Delete Record"),
                                     QStringLiteral("P&rint Record-"),
                                     QStringLiteral("|"),
                                     QStringLiteral("&Font..."),
                                     QStringLiteral("C&olor...-"),
                                     QStringLiteral("|"),
                                     QStringLiteral("&Help-"),
                                 }));
        QMenu *quick = item(menu, QStringLiteral("&Quick View"))->menu();
        // Quick View has one entry per field of the line's record. The ampersand is doubled so the
        // menu shows it literally, and the date reads month/day/year. Every entry is disabled, so
        // it only displays values.
        QCOMPARE(quick->actions().size(), store::kFieldCount);
        QCOMPARE(quick->actions()[0]->text(), QStringLiteral("Bolt"));
        QCOMPARE(quick->actions()[1]->text(), QStringLiteral("Acme && Co"));
        QCOMPARE(quick->actions()[5]->text(), QStringLiteral("03/09/2024"));
        for (const QAction *a : quick->actions())
            QVERIFY(!a->isEnabled());
        // An empty line has nothing to view.
        QVERIFY(!item(m_w->buildLineMenu(7), QStringLiteral("&Quick View"))->isEnabled());

        // Copy line 0, paste over line 2.
        item(m_w->buildLineMenu(0), QStringLiteral("&Copy Record"))->trigger();
        QVERIFY(m_book.ops().bufferFilled());
        menu = m_w->buildLineMenu(2);
        QVERIFY(item(menu, QStringLiteral("&View Copy Buffer"))->isEnabled());
        QCOMPARE(item(menu, QStringLiteral("&View Copy Buffer"))->menu()->actions().first()->text(),
                 QStringLiteral("Anvil"));
        QVERIFY(item(menu, QStringLiteral("&Paste Record"))->isEnabled());
        item(menu, QStringLiteral("&Paste Record"))->trigger();
        QCOMPARE(shown(),
                 (QStringList{QStringLiteral("Anvil"), QStringLiteral("Anvil"), QStringLiteral("Bolt")}));

        // Delete asks first when the delete mode says so.
        int asked = 0;
        bool answer = false;
        // The hook replaces the confirmation question. It counts each time it is asked and returns
        // the test's answer; false keeps the record and shows "Record not Deleted."
        m_w->confirmDelete = [&] {
            ++asked;
            return answer;
        };
        item(m_w->buildLineMenu(2), QStringLiteral("&Delete Record"))->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(shown().size(), 3);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Record not Deleted.")});
        answer = true;
        item(m_w->buildLineMenu(2), QStringLiteral("&Delete Record"))->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(shown(), (QStringList{QStringLiteral("Anvil"), QStringLiteral("Anvil")}));
        // Immediate mode deletes without asking, so the count stays at 2.
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        item(m_w->buildLineMenu(0), QStringLiteral("&Delete Record"))->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(shown(), QStringList{QStringLiteral("Anvil")});

        // Read-only: nothing that writes, and no copy buffer.
        m_w->setReadOnly(true);
        menu = m_w->buildLineMenu(0);
        QVERIFY(item(menu, QStringLiteral("&Quick View"))->isEnabled());
        QVERIFY(!item(menu, QStringLiteral("&View Copy Buffer"))->isEnabled());
        QVERIFY(!item(menu, QStringLiteral("&Copy Record"))->isEnabled());
        QVERIFY(!item(menu, QStringLiteral("&Paste Record"))->isEnabled());
        QVERIFY(!item(menu, QStringLiteral("&Delete Record"))->isEnabled());
        QVERIFY(item(menu, QStringLiteral("&Font..."))->isEnabled());
    }

    void lineMenuFromTheKeyboardAndTheMouse() {
        open(numbered(QStringLiteral("C"), 1, 5), false);
        // One LineMenu child serves every line; it is rebuilt for whichever line asked.
        QMenu *menu = m_w->findChild<QMenu *>(QStringLiteral("LineMenu"));
        QVERIFY(menu);
        m_w->lines()[2]->setFocus();
        key(Qt::Key_F3, Qt::NoModifier);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(item(menu, QStringLiteral("&Quick View"))->menu()->actions().first()->text(),
                 QStringLiteral("C03"));
        menu->hide();
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_w->lines()[4]->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_w->lines()[4], &right);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(item(menu, QStringLiteral("&Quick View"))->menu()->actions().first()->text(),
                 QStringLiteral("C05"));
        menu->hide();
    }

    // Without a colour scheme the page has the default one; a scheme colours the lines by
    // whether they show the current record, the tabs by what their letters hold, and the page.
    void colourScheme() {
        open(QStringList{QStringLiteral("Anvil"), QStringLiteral("Bolt"), QStringLiteral("Bracket")}, true);
        // Colours are read by palette index, so the checks compare against the same table the
        // scheme uses.
        const auto colour = [](int index) { return settings::paletteColor(index); };
        QCOMPARE(m_w->lines()[0]->textColor(), colour(6)); // blue on silver
        QCOMPARE(m_w->lines()[0]->bgndColor(), colour(1));
        QCOMPARE(m_w->lines()[0]->selBgndColor(), colour(14));
        QCOMPARE(tab('A')->textColor(), colour(6));
        QCOMPARE(tab('Q')->textColor(), colour(14));

        // Each scheme slot gets a different palette index, so a colour that came from the wrong
        // slot would show.
        settings::ColorScheme scheme;
        scheme.block[settings::RecordButtonText] = 15;
        scheme.block[settings::RecordButtonBackground] = 0;
        scheme.block[settings::SelectedRecordButtonText] = 3;
        scheme.block[settings::SelectedRecordButtonBackground] = 12;
        scheme.block[settings::NotEmptyLetterTabText] = 5;
        scheme.block[settings::NotEmptyLetterTabBackground] = 2;
        scheme.block[settings::EmptyLetterTabText] = 7;
        scheme.block[settings::EmptyLetterTabBackground] = 9;
        scheme.block[settings::SelectedLetterTabText] = 4;
        scheme.block[settings::SelectedLetterTabBackground] = 8;
        scheme.block[settings::LeftPages] = 10;
        m_w->setColorScheme(scheme);
        QVERIFY(m_w->colorScheme().block == scheme.block);

        QTest::mouseClick(tab('B'), Qt::LeftButton);
        QCOMPARE(shown(), (QStringList{QStringLiteral("Bolt"), QStringLiteral("Bracket")}));
        QTest::mouseClick(m_w->lines()[1], Qt::LeftButton);
        QVERIFY(m_w->lines()[1]->selected());
        m_w->lines()[0]->setFocus();
        QCOMPARE(m_w->lines()[1]->currentTextColor(), colour(3));
        QCOMPARE(m_w->lines()[1]->currentBgndColor(), colour(12));
        m_w->lines()[2]->setFocus(); // an unselected line without the focus
        QCOMPARE(m_w->lines()[0]->currentTextColor(), colour(15));
        QCOMPARE(m_w->lines()[0]->currentBgndColor(), colour(0));

        // A letter with records and an empty one differ; the current letter is drawn selected.
        QCOMPARE(tab('A')->currentTextColor(), colour(5));
        QCOMPARE(tab('A')->currentBgndColor(), colour(2));
        QCOMPARE(tab('C')->currentTextColor(), colour(7));
        QCOMPARE(tab('C')->currentBgndColor(), colour(9));
        QVERIFY(tab('B')->selected());
        QCOMPARE(tab('B')->currentTextColor(), colour(4));
        QCOMPARE(tab('B')->currentBgndColor(), colour(8));
        QCOMPARE(m_w->clientArea()->palette().color(QPalette::Window), colour(10));
        // Grabbing a pixel shows the client area is actually painted in the page colour, not just
        // given it in its palette.
        QCOMPARE(m_w->clientArea()->grab().toImage().pixelColor(1, 1), colour(10));
        // Lines made later take the scheme too.
        m_w->resize(kWidth, heightFor(12));
        QCOMPARE(m_w->lines().last()->textColor(), colour(15));
        shoot(QStringLiteral("leftpage-colours"));
    }

    // The menus of the page open where they are asked to; F3 without a focused line is the first
    // line's.
    void pageMenus() {
        open(numbered(QStringLiteral("C"), 1, 5), false);
        m_w->lines()[3]->setFocus();
        QCOMPARE(m_w->focusedLine(), 3);
        m_w->sortButton()->setFocus();
        QCOMPARE(m_w->focusedLine(), 0);

        auto *header = m_w->header()->findChild<QMenu *>(QStringLiteral("HeaderMenu"));
        m_w->showHeaderMenu();
        QTRY_VERIFY(header->isVisible());
        QCOMPARE(header->pos(), m_w->header()->mapToGlobal(QPoint(0, m_w->header()->height())));
        header->hide();
        const QPoint at = m_w->mapToGlobal(QPoint(30, 40));
        for (const char *name : {"SortMenu1", "SortMenu2", "FilterMenu"}) {
            auto *menu = m_w->sortButton()->findChild<QMenu *>(QLatin1String(name));
            QVERIFY(menu);
            const int which = name[0] == 'F' ? 3 : name[8] - '0';
            m_w->showSortMenu(which, at);
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(menu->pos(), at);
            menu->hide();
        }
    }

    void linesFollowTheHeight() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        const int lh = m_w->lineHeight();
        // The extra lh + 1 pixels fall one short of the lh + 2 pitch an eleventh line needs, so
        // the page keeps ten lines.
        m_w->resize(kWidth, heightFor(10) + lh + 1);
        QCOMPARE(m_w->linesPerPage(), 10);
        m_w->resize(kWidth, heightFor(12));
        QCOMPARE(m_w->linesPerPage(), 12);
        QCOMPARE(m_w->page().linesPerPage, 12);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 1, 12));
        // Lines are created as the height grows and named from RecordLine0, so the twelfth is
        // RecordLine11.
        QCOMPARE(m_w->lines().last()->objectName(), QStringLiteral("RecordLine11"));
        m_w->resize(kWidth, heightFor(3));
        QCOMPARE(m_w->linesPerPage(), 3);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 1, 3));
        // linesFor never returns fewer than one line, even at 40 pixels or a height of 0.
        m_w->resize(kWidth, 40); // too small: one line all the same
        QCOMPARE(m_w->linesPerPage(), 1);
        QCOMPARE(shown(), numbered(QStringLiteral("C"), 1, 1));
        QCOMPARE(LeftPageWidget::linesFor(0, lh), 1);
    }

    // Doubling the record font is stored in the options with bit 2 of the style set for italic.
    // Line height and lines per page are recomputed from the new font and the client height, and
    // the page still starts at C01.
    void recordFontMakesTheLinesAgain() {
        open(numbered(QStringLiteral("C"), 1, 25), false);
        const int before = m_w->lineHeight();
        QFont big = m_w->recordFont();
        big.setPointSize(big.pointSize() * 2);
        big.setItalic(true);
        m_w->setRecordFont(big);
        QCOMPARE(m_book.options.fontRecordButtons.size, big.pointSize());
        QCOMPARE(m_book.options.fontRecordButtons.style & 2u, 2u);
        QVERIFY(m_w->lineHeight() > before);
        QCOMPARE(m_w->lineHeight(), LeftPageWidget::lineHeightFor(big, m_w->font()));
        QCOMPARE(m_w->linesPerPage(),
                 LeftPageWidget::linesFor(m_w->clientArea()->height(), m_w->lineHeight()));
        QVERIFY(m_w->linesPerPage() < 10);
        QCOMPARE(m_w->lines().first()->font().pointSize(), big.pointSize());
        QCOMPARE(shown().first(), QStringLiteral("C01"));
    }

    // A standalone bar sized for 26 tabs of 20 pixels needs no scrolling. Each tab overlaps the
    // one before by a pixel, so tab tops step by 19.
    void letterBarScrolls() {
        LetterBar bar;
        bar.resize(LetterBar::kWidth, 2 * LetterBar::kScrollButtonHeight + 26 * 20);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.tabHeight(), 20);
        QVERIFY(!bar.canScrollUp());
        QVERIFY(!bar.canScrollDown());
        QVERIFY(!bar.scrollUpButton()->isEnabled());
        QCOMPARE(bar.tab('B')->y() - bar.tab('A')->y(), 19); // one pixel over the one before

        // At 200 pixels the tabs shrink to kMinTabHeight and the bar must scroll. One scroll step
        // moves the tabs up by one tab pitch.
        bar.resize(LetterBar::kWidth, 2 * LetterBar::kScrollButtonHeight + 200);
        QCOMPARE(bar.tabHeight(), LetterBar::kMinTabHeight);
        QVERIFY(!bar.canScrollUp());
        QVERIFY(bar.canScrollDown());
        QVERIFY(bar.scrollDownButton()->isEnabled());
        const int aTop = bar.tab('A')->y();
        bar.scrollDownButton()->click();
        QCOMPARE(bar.tab('A')->y(), aTop - (LetterBar::kMinTabHeight - 1));
        QVERIFY(bar.canScrollUp());
        // Scrolling to the end leaves Z wholly inside the panel and disables the down button.
        while (bar.canScrollDown())
            bar.scrollDown();
        QVERIFY(bar.tab('Z')->geometry().bottom() < bar.panel()->height());
        QVERIFY(!bar.scrollDownButton()->isEnabled());
        bar.scrollUpButton()->click();
        QVERIFY(bar.canScrollDown());
        // Selecting a letter out of view brings it in.
        bar.setSelectedLetter('A');
        QCOMPARE(bar.tab('A')->y(), 0);
        QVERIFY(!bar.canScrollUp());
    }

    // Forty records shown with four header columns. Letter A holds four names, and the page is
    // then redrawn without tabs and taller for screenshots.
    void picture() {
        // Forty records of hardware, as the page shows them.
        const char *names[] = {"Asus ROG Strix B650",
                               "Acer Nitro 27\" monitor",
                               "AMD Ryzen 7 7800X3D",
                               "Apple Magic Keyboard",
                               "Belkin surge protector",
                               "Brother HL-L2350DW printer",
                               "be quiet! Pure Rock 2",
                               "Corsair Vengeance 32GB DDR5",
                               "Crucial P5 Plus 1TB",
                               "Cooler Master MWE 750",
                               "Dell UltraSharp U2723QE",
                               "Epson V600 scanner",
                               "EVGA GeForce RTX 3060",
                               "Fractal Design North",
                               "Gigabyte B550 Aorus",
                               "HP LaserJet Pro",
                               "Intel Core i5-13600K",
                               "Kingston A2000 500GB",
                               "Logitech MX Master 3S",
                               "Logitech C920 webcam",
                               "MSI MAG B760",
                               "Netgear Nighthawk router",
                               "Noctua NH-D15",
                               "NZXT H510",
                               "Philips Hue bridge",
                               "Razer BlackWidow V3",
                               "Samsung 980 Pro 2TB",
                               "Samsung Odyssey G7",
                               "Seagate IronWolf 8TB",
                               "Sennheiser HD 560S",
                               "Synology DS920+",
                               "TP-Link Archer AX55",
                               "Ubiquiti UniFi AP",
                               "Western Digital Red 4TB",
                               "WD Black SN850X",
                               "Wacom Intuos S",
                               "Xerox B210",
                               "Yamaha HS5 monitors",
                               "Zotac RTX 4070",
                               "Zyxel GS1200-8 switch"};
        const char *makers[] = {"Asus", "Acer", "AMD", "Apple", "Belkin", "Brother", "be quiet!", "Corsair"};
        QList<Row> rows;
        int i = 0;
        for (const char *n : names) {
            // Makers cycle through the eight entries and prices rise by 37.5 per record. Months
            // run 1–12 and days stay within 1–28, so every date is valid.
            rows << Row{QString::fromLatin1(n), QString::fromLatin1(makers[i % 8]), 19.99 + 37.5 * i,
                        QDate(2021, 1 + i % 12, 1 + (i * 7) % 28)};
            ++i;
        }
        open(rows, true,
             {{QStringLiteral("Name:"), 210},
              {QStringLiteral("Producer:"), 90},
              {QStringLiteral("Price:"), 70},
              {QStringLiteral("Purchase Date:"), 110}});
        QCOMPARE(shown().size(), 4);
        QTest::mouseClick(m_w->lines()[1], Qt::LeftButton);
        shoot(QStringLiteral("leftpage-a"));
        m_book.index().letterTabsOption = false;
        // Turning the tabs option off takes effect only when orderChanged redraws the page; it
        // then shows ten records of the whole list.
        m_w->orderChanged();
        QCOMPARE(shown().size(), 10);
        // The 5 extra pixels are less than a line pitch, so the taller page shows 14 lines.
        m_w->resize(kWidth, heightFor(14) + 5);
        QCOMPARE(shown().size(), 14);
        shoot(QStringLiteral("leftpage-all"));
    }
};

QTEST_MAIN(TestLeftPageWidget)
#include "tst_leftpagewidget.moc"
