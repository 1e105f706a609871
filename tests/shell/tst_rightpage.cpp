/*
 * Tests RightPage, the page that shows one record of the book in the shared MemoryEditors and
 * stores it when the user moves, creates, deletes, copies or pastes a record. Each test calls
 * open(), which fills a fresh book, sorts it by name with or without letter tabs, builds the
 * LeftPage list the page follows, then builds the RightPage over both and shows the first record
 * held in edit mode. Results are read back through the editors, the page's position and status,
 * the posts counted by the data table's beforePost hook, and a separate cursor over the data file.
 * Locks taken by another cursor or by a second copy of this program show how a held record turns
 * read only. main starts either the tests or that second copy.
 */
#include "app/folders.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "settings/options.h"
#include "shell/leftpage.h"
#include "shell/recordeditors.h"
#include "shell/rightpage.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"

#include <QTest>

using namespace gb;
using namespace gb::shell;
using namespace gb::store;

class TestRightPage : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    store::RecordSchema m_schema;
    MemoryEditors m_editors;
    std::unique_ptr<LeftPage> m_left;
    std::unique_ptr<RightPage> m_page;
    int m_posts = 0;

    // Sorting and the name checks read column kFirstFieldColumn, which holds editor field 1.
    static constexpr int kName = kFirstFieldColumn; // field 1

    void open(const QStringList &names, bool letterTabs) {
        // The page is given *m_left, so it is destroyed first, before the left page it refers to.
        m_page.reset();
        m_left.reset();
        QVERIFY(m_book.open());
        // Immediate delete mode keeps deleteRecord from asking for confirmation, unless a test
        // switches the mode.
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        m_editors = MemoryEditors();
        m_book.addRecords(names);
        m_posts = 0;
        // Counts each post of the data table, so tests can tell whether leaving a record wrote it.
        m_book.data().beforePost = [this](dbase::DbfTable &) { ++m_posts; };
        QVERIFY(m_book.sortBy(kName, letterTabs));
        m_book.index().countLetters();
        m_left = std::make_unique<LeftPage>(m_book.db(), m_book.index());
        m_left->fieldCaptions = store::completeCaptions({});
        m_left->headerCaptions = {QStringLiteral("Name:")};
        m_left->linesPerPage = 10;
        m_left->selectLetter('A');
        // The page, the left page and the tests all share m_editors, so values set here are what
        // the page stores and what it loads into.
        m_page = std::make_unique<RightPage>(m_book.db(), m_book.index(), m_book.ops(), *m_left,
                                             m_book.options, m_schema, m_editors);
        m_page->recordStore().pauseMilliseconds = 0;
        // Three attempts with no pause keep stores that meet a lock short.
        m_page->recordStore().attempts = 3;
        QVERIFY(m_page->openEditTable());
        QVERIFY(m_page->showFirst());
    }
    // The name as shown in the editors, not as stored in the table.
    QString shownName() const { return m_editors.text(store::kNameField); }
    QStringList namesInTable() {
        QStringList out;
        auto &t = m_book.data();
        // Walks only the records in the index's range for the current letter.
        m_book.index().applyLetterRange(m_left->currentLetter);
        for (t.first(); !t.eof(); t.next())
            out << t.asString(kName);
        return out;
    }
    QStringList allNames() {
        // A separate cursor with no index range sees every record in the file. The names are
        // sorted, so comparisons do not depend on the order of records in the file.
        dbase::DbfTable t;
        t.setFolder(m_book.data().folder());
        t.setFileName(m_book.data().fileName());
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.asString(kName);
        out.sort();
        return out;
    }

private Q_SLOTS:
    // Alpha comes first by name although it was added second. Showing it puts the edit table in
    // edit mode, and the left page points at the same record number.
    void showsTheFirstRecordHeldForEditing() {
        open({QStringLiteral("Beta"), QStringLiteral("Alpha")}, false);
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
        QCOMPARE(m_page->position(), 1);
        QVERIFY(!m_page->isNewRecord());
        QCOMPARE(m_page->editTable().state(), dbase::DbfTable::State::Edit);
        QCOMPARE(m_page->statusText(), QStringLiteral("Read/Write Access"));
        QVERIFY(m_page->recordNumber() > 0);
        QCOMPARE(m_left->currentRecordNumber, m_page->recordNumber());
    }

    // Moving off a record posts it even when no editor changed.
    void leavingAnUnchangedRecordWritesItBack() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        QCOMPARE(m_posts, 0);
        QVERIFY(m_page->showRecord(2));
        QCOMPARE(m_posts, 1); // Alpha was posted although nothing changed
        QCOMPARE(shownName(), QStringLiteral("Beta"));
    }

    void anEditIsStoredWhenTheRecordIsLeft() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        m_editors.setText(5, QStringLiteral("SN-1"));
        m_editors.setAmount(9, 1234.5);
        QVERIFY(m_page->next());
        QVERIFY(m_page->previous());
        QCOMPARE(m_editors.text(5), QStringLiteral("SN-1"));
        QCOMPARE(m_editors.amount(9), std::optional<double>(1234.5));
    }

    // A new record sits one past the last position. Leaving it blank appends nothing and posts
    // nothing.
    void leavingAnEmptyNewRecordStoresNothing() {
        open({QStringLiteral("Alpha")}, false);
        QVERIFY(m_page->newRecord());
        QVERIFY(m_page->isNewRecord());
        QCOMPARE(m_page->position(), 2);
        QCOMPARE(m_page->statusText(), QStringLiteral("New Record"));
        const int posts = m_posts;
        QVERIFY(m_page->showRecord(1));
        QCOMPARE(allNames(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(m_posts, posts);
    }

    // saveBeforeCommand stores the new record, which is then shown as an existing record in its
    // sorted place, after Alpha.
    void aNewRecordIsAppendedWithItsNumber() {
        open({QStringLiteral("Alpha")}, false);
        const uint32_t first = m_page->recordNumber();
        QVERIFY(m_page->newRecord());
        m_editors.setText(store::kNameField, QStringLiteral("Zeta"));
        QVERIFY(m_page->saveBeforeCommand());
        // The stored record is shown as the last one.
        QVERIFY(!m_page->isNewRecord());
        QCOMPARE(m_page->position(), 2);
        QCOMPARE(shownName(), QStringLiteral("Zeta"));
        QVERIFY(m_page->recordNumber() > first);
    }

    // A second newRecord stores the first new record under its name and opens another blank one at
    // position 3.
    void newTwiceStoresTheFirstAndStartsAnother() {
        open({QStringLiteral("Alpha")}, false);
        QVERIFY(m_page->newRecord());
        m_editors.setText(store::kNameField, QStringLiteral("Beta"));
        QVERIFY(m_page->newRecord());
        QVERIFY(m_page->isNewRecord());
        QCOMPARE(m_page->position(), 3);
        QCOMPARE(shownName(), QString());
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    void theClickedRecordIsShownAfterANewOneIsFiledBeforeIt_data() {
        // Aaron sorts before Apple and pushes Apricot down from row 2 to row 3; Azure sorts after
        // both and moves nothing.
        QTest::addColumn<QString>("newName");
        QTest::newRow("filed before") << QStringLiteral("Aaron");
        QTest::newRow("filed after") << QStringLiteral("Azure");
    }
    void theClickedRecordIsShownAfterANewOneIsFiledBeforeIt() {
        QFETCH(QString, newName);
        open({QStringLiteral("Apple"), QStringLiteral("Apricot")}, false);
        QVERIFY(m_page->newRecord());
        m_editors.setText(store::kNameField, newName);
        // Either way the click on the row that showed Apricot before the store still reaches
        // Apricot.
        QVERIFY(m_page->showRecord(2)); // the line that showed Apricot
        QCOMPARE(shownName(), QStringLiteral("Apricot"));
    }

    void aNewRecordIsStoredOnceWhenTheProgramCloses() {
        open({QStringLiteral("Alpha")}, false);
        QVERIFY(m_page->newRecord());
        m_editors.setText(store::kNameField, QStringLiteral("Zeta"));
        // Closing the window saves and holds the record; the end of the program saves it again.
        QVERIFY(m_page->saveBeforeCommand());
        QVERIFY(!m_page->isNewRecord());
        if (!m_page->isSaved())
            QVERIFY(m_page->saveOrDiscard());
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    }

    void theClickedRecordIsShownWhenTheSavedOneMoves_data() {
        QTest::addColumn<bool>("letterTabs");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("renamedTo");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("expected");
        // Without tabs, A becomes Z and moves to the end, so C moves up from row 3 to row 2, yet
        // the click on row 3 still shows C.
        QTest::newRow("same count, filed after")
            << false
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}
            << QStringLiteral("Z") << 3 << QStringLiteral("C");
        // With tabs and letter B selected, B1 becomes Xylo and leaves the letter, yet the click on
        // row 2 still shows B2.
        QTest::newRow("out of the letter") << true
                                           << QStringList{QStringLiteral("B1"), QStringLiteral("B2"),
                                                          QStringLiteral("B3"), QStringLiteral("A")}
                                           << QStringLiteral("Xylo") << 2 << QStringLiteral("B2");
    }
    void theClickedRecordIsShownWhenTheSavedOneMoves() {
        QFETCH(bool, letterTabs);
        QFETCH(QStringList, names);
        QFETCH(QString, renamedTo);
        QFETCH(int, clicked);
        QFETCH(QString, expected);
        open(names, letterTabs);
        if (letterTabs) {
            m_left->selectLetter('B');
            // The letter change is reported with recordSetChanged before the first record of B is
            // shown.
            m_page->recordSetChanged();
            QVERIFY(m_page->showRecord(1));
        }
        m_editors.setText(store::kNameField, renamedTo);
        QVERIFY(m_page->showRecord(clicked));
        QCOMPARE(shownName(), expected);
    }

    void synchroniseAfterTheRecordChangedLetter() {
        open({QStringLiteral("Apple"), QStringLiteral("Avocado"), QStringLiteral("Mango")}, true);
        // Renaming Apple to Melon files it under M; synchronise stores it and follows it to that
        // letter.
        m_editors.setText(store::kNameField, QStringLiteral("Melon"));
        QVERIFY(m_page->synchronise());
        QCOMPARE(m_left->currentLetter, 'M');
        QCOMPARE(shownName(), QStringLiteral("Melon"));
    }

    void anotherLetterLeavesTheRecordOutsideTheSet() {
        open({QStringLiteral("Apple"), QStringLiteral("Cherry")}, true);
        // After switching to C, the shown Apple is outside the set, which the page reports as
        // position 0; next goes to the first record of C.
        m_left->selectLetter('C');
        m_page->recordSetChanged();
        QCOMPARE(m_page->position(), 0);
        QCOMPARE(shownName(), QStringLiteral("Apple")); // still shown
        QVERIFY(m_page->next());
        QCOMPARE(shownName(), QStringLiteral("Cherry"));
        QCOMPARE(m_page->position(), 1);
    }

    void undoAfterAFailedSaveReadsTheRecordAgain() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // Throwing a lock error before every post makes each store fail; the No answer keeps the
        // page on the record.
        m_book.data().beforePost = [](dbase::DbfTable &) {
            throw dbase::DbLockError(QStringLiteral("held"));
        };
        m_editors.setText(store::kNameField, QStringLiteral("Changed"));
        m_book.prompt().answers = {Prompt::No};
        QVERIFY(!m_page->showRecord(2));
        // undo reloads the stored Alpha in place of the typed change.
        m_page->undo();
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
        // With the hook removed, saving works again, and nothing of the discarded change reached
        // the file.
        m_book.data().beforePost = nullptr;
        QVERIFY(m_page->showRecord(2));
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    void deletingTheLastRecordLeavesANewRecord() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        QVERIFY(m_page->showRecord(2));
        // Deleting the last record leaves a new blank record at its position.
        QVERIFY(m_page->deleteRecord());
        QVERIFY(m_page->isNewRecord());
        QCOMPARE(m_page->position(), 2);
        QCOMPARE(allNames(), QStringList{QStringLiteral("Alpha")});
    }

    void deletingARecordShowsTheNextOne() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}, false);
        QVERIFY(m_page->deleteRecord());
        QCOMPARE(shownName(), QStringLiteral("Beta"));
        QCOMPARE(m_page->position(), 1);
    }

    void aRefusedDeleteKeepsTheRecord() {
        open({QStringLiteral("Alpha")}, false);
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Confirm;
        // In confirm mode, a refusing confirmDelete keeps the record and shows a message.
        m_page->confirmDelete = [] { return false; };
        QVERIFY(!m_page->deleteRecord());
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("Record not Deleted."));
        QCOMPARE(allNames(), QStringList{QStringLiteral("Alpha")});
    }

    void deletingLowersTheLetterCount() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, true);
        // letterCounts[0] is the count for A.
        QCOMPARE(m_book.index().letterCounts[0], 1);
        QVERIFY(m_page->deleteRecord());
        QCOMPARE(m_book.index().letterCounts[0], 0);
    }

    void copyOfAnEmptyRecordWarnsAndKeepsTheBuffer() {
        open({QStringLiteral("Alpha")}, false);
        // Copying Alpha fills the buffer. Copying a blank new record warns and leaves Alpha in the
        // buffer.
        QVERIFY(m_page->copyRecord());
        QVERIFY(m_book.ops().bufferFilled());
        QVERIFY(m_page->newRecord());
        QVERIFY(!m_page->copyRecord());
        QCOMPARE(m_book.prompt().shown.last().text, QStringLiteral("Empty Record - Not Copied!"));
        QCOMPARE(m_book.prompt().shown.last().icon, Prompt::Icon::Warning);
        auto &buffer = m_book.db().copyBuffer();
        buffer.first();
        QCOMPARE(buffer.asString(kName), QStringLiteral("Alpha"));
    }

    void pasteIsWrittenWhenTheRecordIsLeft() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // The note typed on Alpha is copied along with it. Pasting over Beta fills the editors,
        // and leaving writes them, so two Alphas remain.
        m_editors.setText(14, QStringLiteral("note"));
        QVERIFY(m_page->copyRecord());
        QVERIFY(m_page->showRecord(2));
        m_page->pasteRecord();
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
        QCOMPARE(m_editors.text(14), QStringLiteral("note"));
        QVERIFY(m_page->showRecord(1));
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha")}));
    }

    void undoDropsTheEdits() {
        open({QStringLiteral("Alpha")}, false);
        m_editors.setText(store::kNameField, QStringLiteral("Changed"));
        // undo restores the stored values for an existing record and blank editors for a new one.
        m_page->undo();
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
        QVERIFY(m_page->newRecord());
        m_editors.setText(store::kNameField, QStringLiteral("Typed"));
        m_page->undo();
        QCOMPARE(shownName(), QString());
    }

    void aRecordHeldByAnotherUserIsReadOnly() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // Another user holds Beta.
        dbase::DbfTable other;
        other.setFolder(m_book.data().folder());
        other.setFileName(m_book.data().fileName());
        other.open();
        other.first();
        other.next();
        QCOMPARE(other.asString(kName), QStringLiteral("Beta"));
        other.edit();

        // Beta is still shown, but read only: the editors and delete are off, and a delete is
        // refused with a message.
        QVERIFY(m_page->showRecord(2));
        QVERIFY(m_page->isInUse());
        QCOMPARE(m_page->statusText(), QStringLiteral("Read Only Access - Record In Use"));
        QVERIFY(!m_page->enabled().editors);
        QVERIFY(!m_page->enabled().deleteRecord);
        m_editors.setText(store::kNameField, QStringLiteral("Overwritten"));
        QVERIFY(!m_page->deleteRecord());
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("Record in use - not Deleted!"));
        // Leaving posts nothing, so the name typed over Beta is dropped.
        const int posts = m_posts;
        QVERIFY(m_page->showRecord(1));
        QCOMPARE(m_posts, posts); // nothing written when leaving it
        other.cancel();
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // Free again: shown for editing.
        QVERIFY(m_page->showRecord(2));
        QVERIFY(!m_page->isInUse());
    }

    void twoCopiesOnOneFolder() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // Let go of Alpha so that the other copy can take it.
        QVERIFY(m_page->showRecord(2));
        // Starts this program again as a second copy on the same book folder (see main) and sends
        // it commands. "page" makes it show and hold its first record.
        test::OtherCopy other(m_book.root());
        QCOMPARE(other.ask(QStringLiteral("page")), QStringLiteral("ok Alpha")); // it holds Alpha

        // This copy finds Alpha in use: shown, not written, not deleted.
        QVERIFY(m_page->showRecord(1));
        QVERIFY(m_page->isInUse());
        QCOMPARE(m_page->statusText(), QStringLiteral("Read Only Access - Record In Use"));
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
        QVERIFY(!m_page->deleteRecord());
        QCOMPARE(m_book.prompt().shownTexts().last(), QStringLiteral("Record in use - not Deleted!"));
        m_editors.setText(5, QStringLiteral("mine"));
        QVERIFY(m_page->showRecord(2));

        // The other copy saves its change; this one sees it when it comes back.
        QCOMPARE(other.ask(QStringLiteral("page-rename Alpha Prime")), QStringLiteral("ok"));
        QVERIFY(m_page->showRecord(1));
        QVERIFY(!m_page->isInUse());
        QCOMPARE(shownName(), QStringLiteral("Alpha Prime"));
        QCOMPARE(m_editors.text(5), QString()); // the change made while it was in use was dropped
        // quit() is expected to return 0 from the other copy.
        QCOMPARE(other.quit(), 0);
    }

    void aFailedStoreAsksWhetherToDiscard_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("yes") << int(Prompt::Yes) << true;
        QTest::newRow("no") << int(Prompt::No) << false;
    }
    void aFailedStoreAsksWhetherToDiscard() {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // Every post throws a lock error. The page asks whether to discard the change: Yes moves
        // on to Beta, No stays with the changed name shown.
        m_book.data().beforePost = [](dbase::DbfTable &) {
            throw dbase::DbLockError(QStringLiteral("held"));
        };
        // The edit table is opened and the first record shown again with the throwing hook in
        // place.
        QVERIFY(m_page->openEditTable());
        QVERIFY(m_page->showFirst());
        m_editors.setText(store::kNameField, QStringLiteral("Changed"));
        m_book.prompt().answers = {Prompt::Button(answer)};
        QCOMPARE(m_page->showRecord(2), leaves);
        QCOMPARE(m_book.prompt().shownTexts().last(),
                 QStringLiteral("Could not Update the record!\rDo you want to continue anyway?\r(If you "
                                "answer Yes changes to the current record will be discarded.)"));
        QCOMPARE(shownName(), leaves ? QStringLiteral("Beta") : QStringLiteral("Changed"));
    }

    void readOnlyDatabaseWritesNothing() {
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        // readOnly turns off every command in Enabled, and leaving a changed record writes
        // nothing.
        m_page->readOnly = true;
        QVERIFY(m_page->showFirst());
        QCOMPARE(m_page->statusText(), QStringLiteral("Read Only Access"));
        const RightPage::Enabled e = m_page->enabled();
        QVERIFY(!e.editors && !e.copy && !e.newRecord && !e.paste && !e.deleteRecord && !e.maintenance);
        m_editors.setText(store::kNameField, QStringLiteral("Changed"));
        QVERIFY(m_page->showRecord(2));
        QCOMPARE(allNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    void previousAndNextWithoutLetterTabsAreClamped() {
        // Without letter tabs, next on the last record stays there and previous still works.
        open({QStringLiteral("Alpha"), QStringLiteral("Beta")}, false);
        QVERIFY(!m_page->canGoPrevious());
        QVERIFY(m_page->canGoNext());
        QVERIFY(m_page->next());
        QCOMPARE(shownName(), QStringLiteral("Beta"));
        QVERIFY(!m_page->canGoNext());
        QVERIFY(m_page->next());
        QCOMPARE(shownName(), QStringLiteral("Beta"));
        QVERIFY(m_page->previous());
        QCOMPARE(shownName(), QStringLiteral("Alpha"));
    }

    void nextAndPreviousCrossLetters() {
        // With letter tabs, next and previous cross into the neighbouring letter that has records,
        // skip the empty B, and select that letter on the left page.
        open({QStringLiteral("Apple"), QStringLiteral("Apricot"), QStringLiteral("Cherry"),
              QStringLiteral("Date")},
             true);
        QCOMPARE(namesInTable(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Apricot")}));
        QVERIFY(m_page->next());
        QVERIFY(m_page->next()); // past the last A: the first of C (B is empty)
        QCOMPARE(shownName(), QStringLiteral("Cherry"));
        QCOMPARE(m_left->currentLetter, 'C');
        QCOMPARE(m_page->position(), 1);
        QVERIFY(m_page->next());
        QCOMPARE(shownName(), QStringLiteral("Date"));
        QVERIFY(!m_page->canGoNext()); // the last record of the last letter with records
        QVERIFY(m_page->previous());
        QCOMPARE(shownName(), QStringLiteral("Cherry"));
        QVERIFY(m_page->previous()); // back to the last record of A
        QCOMPARE(shownName(), QStringLiteral("Apricot"));
        QCOMPARE(m_left->currentLetter, 'A');
        QCOMPARE(m_page->position(), 2);
        QVERIFY(m_page->previous());
        QVERIFY(!m_page->canGoPrevious());
    }

    void nextScrollsTheLeftPage() {
        QStringList names;
        // Names N00 to N24 sort in this order, so position p shows N with number p - 1.
        for (int i = 0; i < 25; ++i)
            names << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
        open(names, false);
        for (int i = 0; i < 10; ++i)
            QVERIFY(m_page->next());
        // Ten nexts reach position 11. With 10 lines per page, the left page's first, counted from
        // 0, moves to 1, so rows 2 to 11 are listed.
        QCOMPARE(m_page->position(), 11);
        QCOMPARE(m_left->first, 1);
    }

    void synchroniseFindsThePageOfTheRecord() {
        QStringList names;
        for (int i = 0; i < 25; ++i)
            names << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
        open(names, false);
        // Position 23 shows N22. synchronise sets first to 20, so positions 21 to 30 are listed,
        // and the record stays in edit mode.
        QVERIFY(m_page->showRecord(23));
        m_left->first = 0;
        QVERIFY(m_page->synchronise());
        QCOMPARE(m_left->first, 20);
        QCOMPARE(shownName(), QStringLiteral("N22"));
        QCOMPARE(m_page->editTable().state(), dbase::DbfTable::State::Edit);
    }

    void synchroniseSelectsTheRecordsLetter() {
        open({QStringLiteral("Apple"), QStringLiteral("Cherry")}, true);
        QVERIFY(m_page->next());
        QCOMPARE(shownName(), QStringLiteral("Cherry"));
        // synchronise selects C, the shown record's letter, and lists from its top.
        m_left->selectLetter('A');
        QVERIFY(m_page->synchronise());
        QCOMPARE(m_left->currentLetter, 'C');
        QCOMPARE(m_left->first, 0);
    }

    void aStoreThatChangesTheLetterMovesTheCounts() {
        open({QStringLiteral("Apple"), QStringLiteral("Cherry")}, true);
        // Renaming Apple to Banana moves one from A's count to B's.
        m_editors.setText(store::kNameField, QStringLiteral("Banana"));
        QVERIFY(m_page->saveBeforeCommand());
        QCOMPARE(m_book.index().letterCounts[0], 0);
        QCOMPARE(m_book.index().letterCounts[1], 1);
    }

    void aTemplateDateOfOneBecomesToday() {
        open({QStringLiteral("Alpha")}, false);
        auto &buffer = m_book.db().copyBuffer();
        buffer.first();
        // The copy buffer row is appended if the buffer is empty and edited otherwise; either way
        // column 7, which holds field 6, gets kTodayMarker.
        if (buffer.eof())
            buffer.append();
        else
            buffer.edit();
        buffer.setDate(7, RecordStore::kTodayMarker); // field 6
        buffer.post();
        m_page->recordStore().today = [] { return QDate(2026, 12, 12); };
        // Loading the buffer as a template turns the marker into the store's today, and template
        // loading has ended when the call returns.
        m_page->loadTemplate(buffer);
        QCOMPARE(m_editors.date(6), QDate(2026, 12, 12));
        QVERIFY(!m_page->loadingFromTemplate());
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // A process started as the other copy runs its command loop instead of the tests.
    if (test::OtherCopy::isOtherCopy())
        return test::OtherCopy::run();
    TestRightPage tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_rightpage.moc"
