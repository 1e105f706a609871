/*
 * Tests the widget that edits one record across four tabbed pages of field editors. Each test
 * calls open() to build a fresh book from a few rows, with a left page and this right page over
 * it, and then drives the widget directly, by keystrokes or through its menus. The fixture's
 * scripted prompt feeds answers to dialogs and records what was shown. The fixture m_book, the
 * schema m_schema and both widgets are shared by every test; cleanup() tears them down after each
 * one.
 */
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/linkedits.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/ui/picturecontrol.h"
#include "settings/captiontemplatelist.h"
#include "settings/options.h"
#include "settings/smallfiles.h"
#include "settings/ui/templatepickerdialog.h"
#include "shell/fieldlayout.h"
#include "shell/rightpage.h"
#include "shell/ui/fieldmenu.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/rightpagemenus.h"
#include "shell/ui/rightpagewidget.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"
#include "support/menutest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace gb;
using namespace gb::shell;
using namespace gb::store;

namespace {

// These are column numbers of the data table, used with rowOf() and the fixture. lineOf(),
// editor() and caption() take field numbers instead, so field 6 is read back through column
// kPurchased.
constexpr int kName = kFirstFieldColumn; // field 1
constexpr int kPurchased = 7;            // field 6
constexpr int kPrice = 10;               // field 9

// One record to add in open(). A zero price or an invalid date leaves that column unwritten, so
// {"Alpha"} yields a record with only a name.
struct Row {
    Row(const QString &n, double p = 0, const QDate &d = {}) : name(n), price(p), purchased(d) {}
    QString name;
    double price = 0;
    QDate purchased;
};

} // namespace

// Every test starts from open() and ends in cleanup(), so no widget or open table carries over
// from one test to the next.
class TestRightPageWidget : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    // The widget is built over this schema, and tests change it afterwards (dateFormats, captions)
    // and read back what the widget wrote to it. It must therefore stay alive for as long as m_w
    // does.
    store::RecordSchema m_schema;
    std::unique_ptr<LeftPageWidget> m_left;
    std::unique_ptr<RightPageWidget> m_w;

    // The right page is built over the left page and the book's database, so it is destroyed
    // first, then the left page, then the book is closed.
    void close() {
        m_w.reset();
        m_left.reset();
        m_book.close();
    }

    // The steps run in this order: clear the previous book, create records, sort, build both
    // pages, show the page, open the edit table, then show the first record. Each earlier step
    // supplies what a later one reads.
    void open(const QList<Row> &rows) {
        close();
        QVERIFY(m_book.open());
        // Set on the shared options before the pages are built, because both pages are given
        // m_book.options.
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        m_schema = store::RecordSchema();
        for (const Row &r : rows) {
            test::RecordValues values{{kName, r.name}};
            if (r.price != 0)
                values.insert(kPrice, r.price);
            if (r.purchased.isValid())
                values.insert(kPurchased, r.purchased);
            m_book.addRecord(values);
        }
        // The sort is applied before the left page is built, so its index already holds every
        // added row.
        QVERIFY(m_book.sortBy(kName, false));
        m_left = std::make_unique<LeftPageWidget>(m_book.db(), m_book.index(), m_book.ops(), m_book.options);
        m_left->resize(300, 400);
        m_w = std::make_unique<RightPageWidget>(m_book.db(), m_book.index(), m_book.ops(), *m_left,
                                                m_book.options, m_schema);
        m_w->resize(RightPageWidget::kInitialWidth, 420);
        // No pause between lock attempts and only two attempts, so a record locked by another
        // table is reported as in use at once instead of after a wait.
        m_w->page().recordStore().pauseMilliseconds = 0;
        m_w->page().recordStore().attempts = 2;
        m_w->show();
        // The editors need a visible, laid-out window before the first record is shown and
        // geometry is compared.
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QVERIFY(m_w->page().openEditTable());
        QVERIFY(m_w->page().showFirst());
    }
    // Most one-line editors are either a plain QLineEdit or a ButtonEdit wrapping one. For other
    // kinds, such as notes or pictures, this returns nullptr.
    QLineEdit *lineOf(int field) {
        QWidget *e = m_w->editor(field);
        if (auto *l = qobject_cast<QLineEdit *>(e))
            return l;
        if (auto *b = qobject_cast<editors::ButtonEdit *>(e))
            return b->edit();
        return nullptr;
    }
    // Select all followed by Delete clears the old text first, so an empty text just empties the
    // field. Real key events go through the editor's own handling instead of bypassing it the way
    // setText() would.
    void typeInto(int field, const QString &text) {
        QLineEdit *l = lineOf(field);
        QVERIFY(l);
        l->setFocus();
        l->selectAll();
        QTest::keyClick(l, Qt::Key_Delete);
        QTest::keyClicks(l, text);
    }
    // Moves the fixture's own table cursor to the first row whose name matches and returns that
    // table. The caller reads the current row, which is at eof when no name matched.
    dbase::DbfTable &rowOf(const QString &name) {
        auto &t = m_book.data();
        for (t.first(); !t.eof(); t.next())
            if (t.asString(kName) == name)
                break;
        return t;
    }

private Q_SLOTS:
    // Fixed US English, so the expected strings hold: dates read 03/05/2024 and prices use "," for
    // thousands and "." for decimals.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { close(); }

    // Checks the four tabs and their titles, then the editor class of each field kind. It also
    // checks that every field's caption, caption object name, accessible name and tab agree with
    // the field list.
    void fourTabsOfEditorsOfTheirKinds() {
        open({{QStringLiteral("Alpha")}});
        QTabWidget *tabs = m_w->tabs();
        QCOMPARE(tabs->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs->tabText(i), QStringLiteral("Part %1").arg(i + 1));
            QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("Part%1").arg(i + 1));
            QCOMPARE(tabs->tabToolTip(i), QStringLiteral("Use Drag and Drop to change the Tab Order"));
        }
        QVERIFY(qobject_cast<QLineEdit *>(m_w->editor(1)));
        QVERIFY(qobject_cast<editors::LookupEdit *>(m_w->editor(2)));
        QVERIFY(qobject_cast<editors::DateEdit *>(m_w->editor(6)));
        QVERIFY(qobject_cast<editors::CurrencyEdit *>(m_w->editor(9)));
        QVERIFY(qobject_cast<pictures::PictureControl *>(m_w->editor(10)));
        QVERIFY(qobject_cast<editors::PhoneEdit *>(m_w->editor(11)));
        QVERIFY(qobject_cast<editors::EmailEdit *>(m_w->editor(12)));
        QVERIFY(qobject_cast<editors::WebEdit *>(m_w->editor(13)));
        QVERIFY(qobject_cast<editors::AttachmentEdit *>(m_w->editor(21)));
        QVERIFY(qobject_cast<editors::NotesEdit *>(m_w->editor(22)));
        QVERIFY(qobject_cast<pictures::PictureControl *>(m_w->editor(23)));
        for (const store::FieldDescriptor &f : store::recordFields()) {
            QCOMPARE(m_w->caption(f.number)->text(), f.caption);
            QCOMPARE(m_w->caption(f.number)->objectName(), QStringLiteral("L%1").arg(f.number));
            QCOMPARE(m_w->editor(f.number)->accessibleName(), f.caption);
            // f.tab is 1-based while QTabWidget indexes from 0, hence f.tab - 1.
            QVERIFY(tabs->widget(f.tab - 1)->isAncestorOf(m_w->editor(f.number)));
        }
    }

    // A page shorter than its fields scrolls: every field can be brought into view, none is
    // cut off for good.
    void aShortPageScrollsToEveryField() {
        open({{QStringLiteral("Alpha")}});
        m_w->resize(RightPageWidget::kInitialWidth, 200);
        QApplication::processEvents();
        for (const store::FieldDescriptor &f : store::recordFields()) {
            if (f.tab != 1)
                continue;
            // The first tab's page is itself the scroll area, so each of its editors is scrolled
            // into view and then checked against the viewport.
            auto *scroll = qobject_cast<QScrollArea *>(m_w->tabs()->widget(0));
            QVERIFY(scroll);
            QWidget *e = m_w->editor(f.number);
            scroll->ensureWidgetVisible(e);
            const QRect inView(e->mapTo(scroll->viewport(), QPoint(0, 0)), e->size());
            QVERIFY2(scroll->viewport()->rect().intersects(inView), qPrintable(f.caption));
            // An editor taller than the viewport cannot fit, so for it only the overlap checked
            // just above is required.
            QVERIFY2(inView.bottom() <= scroll->viewport()->height() ||
                         e->height() > scroll->viewport()->height(),
                     qPrintable(f.caption));
        }
    }

    // Three sizes, one of them narrower and shorter than the initial one, so the layout is checked
    // both squeezed and stretched.
    void editorsOfATabNeverOverlap_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("initial") << QSize(RightPageWidget::kInitialWidth, 420);
        QTest::newRow("wide and tall") << QSize(500, 700);
        QTest::newRow("narrow") << QSize(230, 300);
    }
    void editorsOfATabNeverOverlap() {
        QFETCH(QSize, size);
        open({{QStringLiteral("Alpha")}});
        m_w->resize(size);
        // Each unordered pair on the same tab is compared once. The a.number < b.number test skips
        // self-pairs and mirrored pairs.
        for (const store::FieldDescriptor &a : store::recordFields())
            for (const store::FieldDescriptor &b : store::recordFields())
                if (a.number < b.number && a.tab == b.tab)
                    QVERIFY2(!m_w->editor(a.number)->geometry().intersects(m_w->editor(b.number)->geometry()),
                             qPrintable(QStringLiteral("%1 and %2").arg(a.number).arg(b.number)));
        // Widening the page widens the name and the notes with it.
        const int name = m_w->editor(1)->width();
        const int notes = m_w->editor(22)->width();
        // Widening by 40 pixels must give the whole 40 to both the name and the notes, with
        // nothing lost to margins.
        m_w->resize(size.width() + 40, size.height());
        QCOMPARE(m_w->editor(1)->width(), name + 40);
        QCOMPARE(m_w->editor(22)->width(), notes + 40);
    }

    void aTallerOneLineFontMovesTheRows() {
        open({{QStringLiteral("Alpha")}});
        const QRect name = m_w->editor(1)->geometry();
        const QRect symbol = m_w->editor(4)->geometry();
        const QRect serial = m_w->editor(5)->geometry();
        const QRect notes = m_w->editor(22)->geometry();
        m_book.options.fontOneLine.size = 20;
        m_w->applyFonts();
        // growth is how much taller a one-line row became than at the base height. With growth 8,
        // the name editor gets 8 pixels taller.
        const int growth = m_w->oneLineHeight() - kBaseOneLineHeight;
        QVERIFY(growth > 0);
        QCOMPARE(m_w->editor(1)->height(), name.height() + growth);
        // The row of fields 4 and 5 moves down together, below the three rows above it.
        QCOMPARE(m_w->editor(4)->y(), m_w->editor(5)->y());
        // Three one-line rows above fields 4 and 5 each grew by growth, so with growth 8 this row
        // moves down 24 pixels.
        QCOMPARE(m_w->editor(4)->y() - symbol.y(), 3 * growth);
        QCOMPARE(m_w->editor(5)->y() - serial.y(), 3 * growth);
        QCOMPARE(m_w->editor(22)->y(), notes.y()); // the notes tab has no one-line editor
        QCOMPARE(m_w->editor(1)->font().pointSize(), 20);
        // Only the one-line font changed, so the notes keep the multi-line font size.
        QCOMPARE(m_w->editor(22)->font().pointSize(), m_book.options.fontMultiLine.size);
    }

    void aPriceWithSeparatorsIsStoredAsTheNumber() {
        open({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
        // Typed with a thousands separator in the US locale; the stored number must not keep the
        // separator.
        typeInto(9, QStringLiteral("1,234.50"));
        // Moving to record 2 stores record 1, which is why the column is read back only after this
        // call.
        QVERIFY(m_w->page().showRecord(2));
        QCOMPARE(rowOf(QStringLiteral("Alpha")).asFloat(kPrice), 1234.5);
        QVERIFY(m_w->page().showRecord(1));
        // Back on record 1, the stored 1234.5 is shown formatted again, with separator and two
        // decimals.
        QCOMPARE(lineOf(9)->text(), QStringLiteral("1,234.50"));
    }

    void anEmptyDateClearsTheColumn() {
        // The date 2024-03-05 shows month-first under the US default.
        open({{QStringLiteral("Alpha"), 0, QDate(2024, 3, 5)}, {QStringLiteral("Beta")}});
        QCOMPARE(lineOf(6)->text(), QStringLiteral("03/05/2024"));
        typeInto(6, QString());
        QVERIFY(m_w->page().showRecord(2));
        // Clearing the editor and moving away empties the column; it does not store some default
        // date.
        QVERIFY(rowOf(QStringLiteral("Alpha")).isEmpty(kPurchased));
    }

    void aDateFollowsItsFieldsFormat() {
        open({{QStringLiteral("Alpha"), 0, QDate(2024, 3, 5)}});
        m_schema.dateFormats = {1, 0, 0};
        m_w->applyDateFormats();
        // The schema change alone does not reformat the shown text; the current record is loaded
        // again so the editor shows the new format.
        m_w->page().loadCurrent();
        QCOMPARE(lineOf(6)->text(), QStringLiteral("05/03/2024"));
    }

    // Two records with the first shown: position 1 and 50%. A new record has no position and
    // counts as 100%.
    void statusAndCounter() {
        open({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
        QCOMPARE(m_w->statusLabel()->text(), QStringLiteral("Read/Write Access"));
        QCOMPARE(m_w->positionLabel()->text(), QStringLiteral("1"));
        QCOMPARE(m_w->percentLabel()->text(), QStringLiteral("50%"));
        QVERIFY(!m_w->speedButton(RightPageWidget::Previous)->isEnabled());
        QVERIFY(m_w->speedButton(RightPageWidget::Next)->isEnabled());
        m_w->newRecord();
        QCOMPARE(m_w->statusLabel()->text(), QStringLiteral("New Record"));
        QCOMPARE(m_w->positionLabel()->text(), QString());
        QCOMPARE(m_w->percentLabel()->text(), QStringLiteral("100%"));
        QVERIFY(!m_w->speedButton(RightPageWidget::Next)->isEnabled());
        QVERIFY(m_w->speedButton(RightPageWidget::Capture)->isHidden());
        QVERIFY(m_w->speedButton(RightPageWidget::GoTo)->isHidden());
    }

    // Focus needs an active window, hence the wait. From the fourth tab, a new record brings the
    // first tab forward and focuses the name.
    void newRecordFocusesTheName() {
        open({{QStringLiteral("Alpha")}});
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        m_w->selectTab(3);
        m_w->newRecord();
        QCOMPARE(m_w->tabs()->currentIndex(), 0);
        QCOMPARE(m_w->focusedField(), 1);
    }

    // selectTab takes 1-based numbers, as Alt+1 to Alt+4 do. 5 and 0 lie outside four tabs, so the
    // second tab stays current.
    void altFiveWithFourTabsDoesNothing() {
        open({{QStringLiteral("Alpha")}});
        m_w->selectTab(2);
        QCOMPARE(m_w->tabs()->currentIndex(), 1);
        m_w->selectTab(5);
        QCOMPARE(m_w->tabs()->currentIndex(), 1);
        m_w->selectTab(0);
        QCOMPARE(m_w->tabs()->currentIndex(), 1);
    }

    // A string that is not a full permutation of 1 to 4, such as one with a repeat, a short one or
    // an empty one, leaves the default order 1234.
    void tabOrder_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("order");
        QTest::newRow("reordered") << QStringLiteral("3142") << QStringLiteral("3142");
        QTest::newRow("repeated") << QStringLiteral("1123") << QStringLiteral("1234");
        QTest::newRow("short") << QStringLiteral("21") << QStringLiteral("1234");
        QTest::newRow("empty") << QString() << QStringLiteral("1234");
    }
    void tabOrder() {
        QFETCH(QString, line);
        QFETCH(QString, order);
        open({{QStringLiteral("Alpha")}});
        m_w->setTabOrder(line);
        QCOMPARE(m_w->tabOrder(), order);
        // Tabs keep their own titles when moved, so the first title names the part placed first.
        QCOMPARE(m_w->tabs()->tabText(0), QStringLiteral("Part ") + order.at(0));
        // Alt+1 selects the first tab as shown.
        m_w->selectTab(1);
        QCOMPARE(m_w->tabs()->currentWidget()->objectName(), QStringLiteral("Part") + order.at(0));
    }

    // With order 1324, Tab from the price skips the small picture and goes to the notes on Part 3.
    // It then goes to field 11 on Part 2, which follows Part 3 in this order. Shift+Tab walks the
    // same way back.
    void tabKeyWalksTheFieldsAcrossTabs() {
        open({{QStringLiteral("Alpha")}});
        m_w->setTabOrder(QStringLiteral("1324"));
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        lineOf(9)->setFocus();
        QCOMPARE(m_w->focusedField(), 9);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The small picture is passed over; the next tab shown is "Part 3" with the notes.
        QCOMPARE(m_w->focusedField(), 22);
        QCOMPARE(m_w->tabs()->currentWidget()->objectName(), QStringLiteral("Part3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_w->focusedField(), 11);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_w->focusedField(), 22);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_w->focusedField(), 9);
    }

    // A new caption is taken. Any caption equal to an existing one, ignoring case, is refused as a
    // duplicate, even its own. A caption of blanks is refused as empty.
    void renamingACaption_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << QStringLiteral("Title:") << QString();
        QTest::newRow("its own") << QStringLiteral("Name:")
                                 << QStringLiteral("Duplicate Labels are not Allowed!");
        QTest::newRow("another, other case")
            << QStringLiteral("PRICE:") << QStringLiteral("Duplicate Labels are not Allowed!");
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Empty Labels are not Allowed!");
    }
    void renamingACaption() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        open({{QStringLiteral("Alpha")}});
        QSignalSpy changed(m_w.get(), &RightPageWidget::captionsChanged);
        std::unique_ptr<QMenu> menu(m_w->menus().buildCaptionMenu(1));
        QCOMPARE(test::describe(menu.get()),
                 (QStringList{QStringLiteral("&Text..."), QStringLiteral("&Color...-"),
                              QStringLiteral("&Load From Template...-"),
                              QStringLiteral("&Save As Template...-")}));
        // The scripted prompt answers the caption text dialog with this text.
        m_book.prompt().texts = {text};
        test::item(menu.get(), QStringLiteral("&Text..."))->trigger();
        if (message.isEmpty()) {
            QCOMPARE(changed.size(), 1);
            QCOMPARE(m_w->caption(1)->text(), text);
            QCOMPARE(m_schema.captions.first(), text);
            QCOMPARE(m_w->editor(1)->accessibleName(), text);
        } else {
            QCOMPARE(changed.size(), 0);
            QCOMPARE(m_book.prompt().shownTexts().last(), message);
            QCOMPARE(m_w->caption(1)->text(), QStringLiteral("Name:"));
        }
    }

    // A second table on the same file edits the last row, Beta (record 2), and so holds it. The
    // page cannot take the record within its two quick attempts and shows it read-only.
    void aRecordInUseIsShownReadOnly() {
        open({{QStringLiteral("Alpha")}, {QStringLiteral("Beta")}});
        dbase::DbfTable other;
        other.setFolder(m_book.data().folder());
        other.setFileName(m_book.data().fileName());
        other.open();
        other.last();
        other.edit();
        QVERIFY(m_w->page().showRecord(2));
        QCOMPARE(m_w->statusLabel()->text(), QStringLiteral("Read Only Access - Record In Use"));
        QVERIFY(!m_w->editor(1)->isEnabled());
        QVERIFY(!m_w->speedButton(RightPageWidget::Delete)->isEnabled());
        QVERIFY(!m_w->speedButton(RightPageWidget::Undo)->isEnabled());
        std::unique_ptr<QMenu> menu(m_w->menus().buildPageMenu());
        QVERIFY(!test::item(menu.get(), QStringLiteral("&Delete Record"))->isEnabled());
        // Releasing Beta and moving to Alpha gives editable fields again.
        other.cancel();
        QVERIFY(m_w->page().showRecord(1));
        QVERIFY(m_w->editor(1)->isEnabled());
    }

    void thePageMenu() {
        open({{QStringLiteral("Alpha")}});
        std::unique_ptr<QMenu> menu(m_w->menus().buildPageMenu());
        QCOMPARE(test::describe(menu.get()),
                 (QStringList{QStringLiteral("R&eplace Record With Template>"),
                              QStringLiteral("&Save Record To Template-"), QStringLiteral("|"),
                              QStringLiteral("&View Copy Buffer>-"), QStringLiteral("|"),
                              QStringLiteral("&Paste Record-"), QStringLiteral("&Copy Record"),
                              QStringLiteral("&Undo Changes"), QStringLiteral("&Delete Record"),
                              QStringLiteral("P&rint Record-"), QStringLiteral("S&ynchronize"),
                              QStringLiteral("|"), QStringLiteral("&Help-")}));
        // After a copy, paste and the buffer's values are offered.
        test::item(menu.get(), QStringLiteral("&Copy Record"))->trigger();
        menu.reset(m_w->menus().buildPageMenu());
        QVERIFY(test::item(menu.get(), QStringLiteral("&Paste Record"))->isEnabled());
        // The buffer submenu lists the copied record's values, the name first.
        QMenu *buffer = test::item(menu.get(), QStringLiteral("&View Copy Buffer"))->menu();
        QVERIFY(buffer->isEnabled());
        QCOMPARE(buffer->actions().first()->text(), QStringLiteral("Alpha"));
    }

    void theFindHighlight() {
        open({{QStringLiteral("Alpha")}});
        m_w->page().editTable(); // shown
        auto *memo = qobject_cast<editors::NotesEdit *>(m_w->editor(22));
        memo->setPlainText(QStringLiteral("a long note about a printer"));
        // The arguments are field, start and length: 20 and 7 select "printer" in the note. The
        // match's tab is brought forward and the editor's background turns red.
        m_w->showFindMatch(22, 20, 7);
        QCOMPARE(m_w->tabs()->currentWidget()->objectName(), QStringLiteral("Part3"));
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("printer"));
        QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::red));
        // Moving the highlight to another field gives the notes back their scheme background.
        m_w->showFindMatch(1, 0, 1);
        QCOMPARE(m_w->highlightedField(), 1);
        QCOMPARE(memo->palette().color(QPalette::Base),
                 m_w->colorScheme().color(settings::MultiLineFieldsBackground));
        // An unknown field number is ignored, and the highlight stays on field 1.
        m_w->showFindMatch(99, 0, 1); // no such field: nothing
        QCOMPARE(m_w->highlightedField(), 1);
    }

    void theFieldMenus() {
        open({{QStringLiteral("Alpha")}});
        QLineEdit *name = lineOf(1);
        // Selects "Al", so Delete leaves "pha".
        name->setSelection(0, 2);
        std::unique_ptr<QMenu> menu(m_w->fieldMenu()->build(m_w->editor(1)));
        QCOMPARE(test::describe(menu.get()),
                 (QStringList{QStringLiteral("&Undo-"), QStringLiteral("|"), QStringLiteral("Cu&t"),
                              QStringLiteral("&Copy"), QStringLiteral("&Paste"), QStringLiteral("&Delete"),
                              QStringLiteral("|"), QStringLiteral("Select &All-"), QStringLiteral("|"),
                              QStringLiteral("&Font..."), QStringLiteral("C&olor...-"), QStringLiteral("|"),
                              QStringLiteral("&Help-")}));
        test::item(menu.get(), QStringLiteral("&Delete"))->trigger();
        QCOMPARE(name->text(), QStringLiteral("pha"));

        // The notes load and save text files; nothing selected offers Select All.
        auto *memo = qobject_cast<editors::NotesEdit *>(m_w->editor(22));
        memo->setPlainText(QStringLiteral("one\ntwo"));
        menu.reset(m_w->fieldMenu()->build(memo));
        // mid(2, 11) skips the first two entries, undo and its separator, and compares the rest up
        // to the font item.
        QCOMPARE(test::describe(menu.get()).mid(2, 11),
                 (QStringList{QStringLiteral("Cu&t-"), QStringLiteral("&Copy-"), QStringLiteral("&Paste"),
                              QStringLiteral("&Delete-"), QStringLiteral("|"), QStringLiteral("Select &All"),
                              QStringLiteral("|"), QStringLiteral("&Load"), QStringLiteral("&Save"),
                              QStringLiteral("|"), QStringLiteral("&Font...")}));
        const QString file = m_book.root() + QStringLiteral("/note.txt");
        // The prompt hands out file names in call order: the first to the save, the second to the
        // load.
        m_book.prompt().files = {file, file}; // the save, then the load
        test::item(menu.get(), QStringLiteral("&Save"))->trigger();
        // The file is written with CRLF line ends, and loading turns them back into the "\n" the
        // editor holds.
        QCOMPARE(test::readAll(file), QByteArray("one\r\ntwo"));
        memo->clear();
        test::item(menu.get(), QStringLiteral("&Load"))->trigger();
        QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo"));

        // The lookup variant: no undo, its list and the auto-fill switch.
        menu.reset(m_w->fieldMenu()->build(m_w->editor(2)));
        const QStringList lookup = test::describe(menu.get());
        QCOMPARE(lookup.first(), QStringLiteral("Cu&t-"));
        QVERIFY(lookup.contains(QStringLiteral("&Edit List...-")));
        QVERIFY(lookup.contains(QStringLiteral("Auto-F&ill*")));
        // Triggering the item turns auto-fill off in the shared options.
        test::item(menu.get(), QStringLiteral("Auto-F&ill"))->trigger();
        QCOMPARE(m_book.options.autoFill, uint8_t(0));
        // Kinds with menus of their own get none of this one.
        QVERIFY(!FieldMenu::hasFieldMenu(store::FieldKind::Date));
        QVERIFY(!FieldMenu::hasFieldMenu(store::FieldKind::Picture));
    }

    // Once a template list is set, the caption menu saves captions as named templates and loads
    // them back through a picker dialog.
    void captionTemplates() {
        open({{QStringLiteral("Alpha")}});
        settings::CaptionTemplateList list(m_book.folders.dataFolder);
        m_w->setLabelTemplates(&list);
        QCOMPARE(m_w->labelTemplates(), &list);
        QSignalSpy changed(m_w.get(), &RightPageWidget::captionsChanged);
        std::unique_ptr<QMenu> menu(m_w->menus().buildCaptionMenu(1));
        QCOMPARE(
            test::describe(menu.get()),
            (QStringList{QStringLiteral("&Text..."), QStringLiteral("&Color...-"),
                         QStringLiteral("&Load From Template..."), QStringLiteral("&Save As Template...")}));

        // Saving: the captions as labels.dat holds them, under a name of the user's.
        const QStringList saved = m_schema.captions;
        // One answer per save: the first saves "Mine", the second repeats the name and is refused.
        m_book.prompt().texts = {QStringLiteral("Mine"), QStringLiteral("Mine")};
        test::item(menu.get(), QStringLiteral("&Save As Template..."))->trigger();
        QCOMPARE(m_book.prompt().shown.last().caption, QStringLiteral("Save Labels As Template"));
        QCOMPARE(m_book.prompt().shown.last().text, QStringLiteral("Template Name:"));
        QCOMPARE(list.names(), QStringList{QStringLiteral("Mine")});
        // The saved captions are written to this file in the data folder, in the same form
        // serialiseLabels() gives.
        const QString payload = m_book.dataPath(QStringLiteral("tml1.lab"));
        QCOMPARE(test::readAll(payload), settings::serialiseLabels(saved));
        test::item(menu.get(), QStringLiteral("&Save As Template..."))->trigger();
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("Duplicate name - Template Not Saved!"));
        QCOMPARE(list.count(), 1);
        // Saving a template never changes the captions, so no signal is sent.
        QCOMPARE(changed.size(), 0);

        // Loading through the picker: the captions come back and are shown.
        m_schema.captions[0] = QStringLiteral("Title:");
        m_w->applyCaptions();
        // The trigger below opens a modal picker and does not return until it closes. The zero
        // timer is therefore queued before the trigger, and runs inside the dialog's event loop to
        // press OK or Cancel.
        auto pick = [this](bool ok) {
            QTimer::singleShot(0, this, [ok] {
                auto *dlg = qobject_cast<settings::TemplatePickerDialog *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Load Labels From Template"));
                (ok ? dlg->okButton() : dlg->cancelButton())->click();
            });
        };
        // Cancel leaves the captions as they were, "Title:" included.
        pick(false);
        test::item(menu.get(), QStringLiteral("&Load From Template..."))->trigger();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_w->caption(1)->text(), QStringLiteral("Title:"));
        pick(true);
        test::item(menu.get(), QStringLiteral("&Load From Template..."))->trigger();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_schema.captions, saved);
        QCOMPARE(m_w->caption(1)->text(), saved.first());

        // A template that cannot be read: the message, and the captions of labels.dat.
        QVERIFY(QFile::remove(payload));
        QStringList fromFile = saved;
        fromFile[1] = QStringLiteral("Maker:");
        QVERIFY(settings::saveLabels(m_book.folders.dataFolder + QStringLiteral("/labels.dat"), fromFile));
        pick(true);
        test::item(menu.get(), QStringLiteral("&Load From Template..."))->trigger();
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("Error Loading Template."));
        QCOMPARE(m_schema.captions, fromFile);
        QCOMPARE(m_w->caption(2)->text(), QStringLiteral("Maker:"));
        QCOMPARE(changed.size(), 2);
    }
};

// Builds a QApplication and runs every private slot as a test, with init and cleanup around each.
QTEST_MAIN(TestRightPageWidget)
#include "tst_rightpagewidget.moc"
