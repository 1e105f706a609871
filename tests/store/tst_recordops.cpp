// Copy buffer, paste, delete and value lists of single records. The lock tests start another
// copy of the program (the test program again) that holds a row in edit mode.

#include "app/folders.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "settings/options.h"
#include "settings/smallfiles.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;
using Outcome = RecordOps::Outcome;

namespace {

// Columns of the data table used here (field n is column n + 1).
constexpr int kName = kFirstFieldColumn; // field 1
// Column numbers are absolute table columns, so a value list index is the column minus
// kFirstFieldColumn, as the item lambda in valueListOfARecordAndOfTheBuffer does.
constexpr int kProducer = 3;             // field 2
constexpr int kPurchased = 7;            // field 6, a date
constexpr int kInstalled = 8;            // field 7, a date
constexpr int kPrice = 10;               // field 9
constexpr int kSmallPicture = 11;        // field 10
constexpr int kCustom5 = 21;             // field 20, a date
constexpr int kNotes = 23;               // field 22, a memo
constexpr int kPicture = 24;             // field 23

// Letter tabs that take the first letter of the name column and keep every adjustment.
struct RecordingLetters {
    // Must point at the book's database before either lambda of tabs() runs, because both read
    // through it or capture this.
    Database *db = nullptr;
    // Each (old letter, new letter) pair RecordOps reports, in call order; 0 stands for a row with
    // no letter, as in {0, 'M'} when a paste fills a new row.
    QList<QPair<int, int>> adjustments;

    // The first lambda reads the data table's current row, so it gives the letter of whatever row
    // RecordOps has positioned. For " mainboard" the name trims and upper-cases to "MAINBOARD",
    // giving 'M'; an empty name or a first character outside A to Z gives 0. The second lambda
    // only records the pair.
    LetterTabs tabs() {
        return {[this] {
                    const QString name = db->data().asString(kName).trimmed().toUpper();
                    const QChar c = name.isEmpty() ? QChar() : name.front();
                    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? int(c.unicode()) : 0;
                },
                [this](int oldLetter, int newLetter) {
                    adjustments.append({oldLetter, newLetter});
                }};
    }
};

} // namespace

// Each test builds its own RecordOps on the fixture's database, except
// letterCountsFollowPasteAndDelete, which uses the fixture's own ops so that the sort index sees
// letter changes.
class TestRecordOps : public QObject {
    Q_OBJECT

    test::BookFixture m_book;

    // The folder that holds data.dbf, used to open the table directly from disk next to the one
    // the book has open.
    QString data() const { return m_book.folders.publicDataFolder(); }

    // The producer defaults to an empty string, which is what the right-page and lock tests rely
    // on for "Alpha" and "Beta".
    void addRecord(const QString &name, const QString &producer = QString()) {
        m_book.addRecord({{kName, name}, {kProducer, producer}});
    }
    // Fills three date columns with different days so each date format can be told apart, leaves
    // the small picture empty against a filled large one, and gives a memo whose first line is
    // longer than 50 characters before the CR LF.
    void addFullRecord() {
        m_book.addRecord({{kName, QStringLiteral("Mainboard")},
                          {kProducer, QStringLiteral("Acme")},
                          {kPurchased, QDate(2003, 4, 5)},
                          {kInstalled, QDate(2003, 4, 6)},
                          {kCustom5, QDate(2010, 12, 31)},
                          {kPrice, 129.5},
                          {kPicture, QByteArray("\x89PNG fake picture", 17)},
                          {kNotes, QStringLiteral("A first line that goes on for well over fifty characters, "
                                                  "surely\r\nsecond line")}});
    }
    // Names in the data table's current order and range, so after a sort or a filter range it
    // shows only what that order and range let through.
    QStringList names() { return m_book.texts(kName); }
    // Moves the data table's cursor as a side effect; later asString reads in the same test (as in
    // pasteOverARecordKeepsItsNumber) see the row at index.
    int64_t recordNumber(int index) {
        RecordOps::gotoRecord(m_book.data(), index);
        return m_book.data().asInteger(kRecordNumberColumn);
    }
    // Columns 2 to the last of the current rows of a and b are the same.
    static bool sameFields(const DbfTable &a, const DbfTable &b) {
        // The loop runs to a's field count, so b must have at least as many columns; the record
        // number and filter mark sit below kFirstFieldColumn and are never compared.
        for (int c = kFirstFieldColumn; c < a.fieldCount(); ++c) {
            // Memo and binary columns are compared by raw bytes, every other type by its text.
            const char type = a.field(c).type;
            const bool same =
                (type == 'M' || type == 'B') ? a.asBytes(c) == b.asBytes(c) : a.asString(c) == b.asString(c);
            if (!same) {
                // Names the first differing column, so a failing QVERIFY shows which field did not
                // match.
                qWarning("column %d differs", c);
                return false;
            }
        }
        return true;
    }

    // Another copy of the program that holds a row of a table of the data folder in edit mode,
    // as another user does; it lets go in release().
    std::unique_ptr<test::OtherCopy> holder(const QString &file, uint32_t recno) {
        // The helper runs this same program in another process (see main); each request answers
        // "ok" on success. recno counts the file's rows from 1, so 2 is the second record added.
        auto other = std::make_unique<test::OtherCopy>(m_book.root(), false);
        const QString opened = other->ask(QStringLiteral("table ") + file);
        const QString held = other->ask(QStringLiteral("table-hold %1").arg(recno));
        // A refusal is only logged; the test's own expectations then fail where the row was meant
        // to be held.
        if (opened != QLatin1String("ok") || held != QLatin1String("ok"))
            qWarning("holder said: %s, %s", qPrintable(opened), qPrintable(held));
        return other;
    }
    // The other process must end with exit code 0; its ending is what lets the held row go.
    static void release(test::OtherCopy &other) { QCOMPARE(other.quit(), 0); }

private Q_SLOTS:
    // Runs before every test function, so each starts with an open book.
    void init() { QVERIFY(m_book.open()); }

    // ------------------------------------------------------------ positions

    void recordPositionsCountFromZero() {
        // Positions count from 0 in the current order: "one" is 0 and "three" is 2.
        for (const char *n : {"one", "two", "three"})
            addRecord(QString::fromLatin1(n));
        QVERIFY(RecordOps::gotoRecord(m_book.data(), 0));
        QCOMPARE(m_book.data().asString(kName).trimmed(), QStringLiteral("one"));
        QVERIFY(RecordOps::gotoRecord(m_book.data(), 2));
        QCOMPARE(m_book.data().asString(kName).trimmed(), QStringLiteral("three"));
        // One past the last row and any larger position fail and leave the table at eof; a
        // negative position fails too.
        QVERIFY(!RecordOps::gotoRecord(m_book.data(), 3));
        QVERIFY(m_book.data().eof());
        QVERIFY(!RecordOps::gotoRecord(m_book.data(), 100));
        QVERIFY(m_book.data().eof());
        QVERIFY(!RecordOps::gotoRecord(m_book.data(), -1));
    }

    // ------------------------------------------------------------ copy and paste

    void pasteAfterTheLastRecordAppendsWithAFreshNumber() {
        // Copying position 0 fills the buffer with one row; pasting at position 1, just past the
        // only row, appends instead of overwriting.
        addFullRecord();
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        QVERIFY(!ops.bufferFilled());
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        QVERIFY(ops.bufferFilled());
        // the buffer holds the record's fields, not its number or mark
        DbfTable &buffer = m_book.db().copyBuffer();
        buffer.first();
        RecordOps::gotoRecord(m_book.data(), 0);
        QVERIFY(sameFields(buffer, m_book.data()));
        // The buffer row leaves the record number and filter mark empty, so a paste cannot carry
        // them over.
        QVERIFY(buffer.isEmpty(kRecordNumberColumn));
        QVERIFY(buffer.isEmpty(kFilterMarkColumn));
        QCOMPARE(buffer.rowCount(), 1);

        QCOMPARE(ops.pasteFromBuffer(1), Outcome::Done);
        QCOMPARE(m_book.data().rowCount(), 2);
        // The existing record keeps number 2 and the appended one gets the next, 3.
        QCOMPARE(recordNumber(0), 2);
        QCOMPARE(recordNumber(1), 3);
        DbfTable original;
        // Reads the first row from data.dbf through a separate handle, so the pasted row is
        // compared with what is stored on disk.
        test::openTable(original, data(), QStringLiteral("data.dbf"));
        original.first();
        RecordOps::gotoRecord(m_book.data(), 1);
        QVERIFY(sameFields(original, m_book.data()));
        // The appended row had no letter (0) and now starts with 'M' for "Mainboard".
        QCOMPARE(letters.adjustments, (QList<QPair<int, int>>{{0, 'M'}}));
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void pasteOverARecordKeepsItsNumber() {
        addFullRecord();
        // "Bridge" sits at position 1 with record number 3, and its fields are overwritten below.
        addRecord(QStringLiteral("Bridge"), QStringLiteral("Other"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        QCOMPARE(ops.pasteFromBuffer(1), Outcome::Done);
        QCOMPARE(m_book.data().rowCount(), 2);
        // recordNumber leaves the cursor on row 1, so the next reads check the pasted fields in
        // place; the picture is carried over too.
        QCOMPARE(recordNumber(1), 3);
        QCOMPARE(m_book.data().asString(kName).trimmed(), QStringLiteral("Mainboard"));
        QCOMPARE(m_book.data().asString(kProducer).trimmed(), QStringLiteral("Acme"));
        QVERIFY(!m_book.data().isEmpty(kPicture));
        // "B" loses the record, "M" gains it
        QCOMPARE(letters.adjustments, (QList<QPair<int, int>>{{'B', 'M'}}));
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void letterCountsFollowPasteAndDelete() {
        addRecord(QStringLiteral("Mike"));
        addRecord(QStringLiteral("Bravo"));
        addRecord(QStringLiteral("bus"));
        // Sorting by the name column gives one-column UPPER(NAME), so "bus" files under B with
        // "Bravo".
        SortIndex &index = m_book.index();
        index.choice.primary = kName;
        QVERIFY(index.applySortIndex());
        QVERIFY(index.letterRangesInUse());
        index.countLetters();
        // Clears any range left on the data table before the positions below are used.
        m_book.data().cancelRange();
        // letterCounts is indexed from 'A', so 'B' is slot 1 and 'M' is slot 12.
        auto count = [&index](char letter) { return index.letterCounts[size_t(letter - 'A')]; };
        QCOMPARE(count('B'), 2);
        QCOMPARE(count('M'), 1);
        QList<int> redrawn;
        // Each letter whose count changes is reported once per change, so the order of redraws can
        // be checked.
        index.letterCountChanged = [&redrawn](int letter) { redrawn << letter; };

        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        RecordOps &ops = m_book.ops();
        QCOMPARE(names(),
                 (QStringList{QStringLiteral("Bravo"), QStringLiteral("bus"), QStringLiteral("Mike")}));
        QCOMPARE(ops.copyToBuffer(2), Outcome::Done);
        // Position 0 is "Bravo" in the case-insensitive order Bravo, bus, Mike: B drops from 2 to
        // 1 and M rises from 1 to 2, reported as 'B' then 'M'.
        QCOMPARE(ops.pasteFromBuffer(0), Outcome::Done); // "Bravo" becomes "Mike"
        QCOMPARE(count('B'), 1);
        QCOMPARE(count('M'), 2);
        QCOMPARE(redrawn, (QList<int>{'B', 'M'}));
        QCOMPARE(names(),
                 (QStringList{QStringLiteral("bus"), QStringLiteral("Mike"), QStringLiteral("Mike")}));

        // Position 3 is past the three rows, so the paste appends; only 'M' is reported, because
        // the old letter of a new row is 0.
        QCOMPARE(ops.pasteFromBuffer(3), Outcome::Done); // a new "Mike"
        QCOMPARE(count('M'), 3);
        // After the paste the order is bus, Mike, Mike, Mike, so position 0 is "bus"; deleting it
        // reports 'B', giving redraws B, M, M, B.
        QCOMPARE(ops.deleteRecord(0, {}), Outcome::Done); // "bus"
        QCOMPARE(count('B'), 0);
        QCOMPARE(count('M'), 3);
        QCOMPARE(redrawn, (QList<int>{'B', 'M', 'M', 'B'}));
        QCOMPARE(m_book.data().rowCount(), 3);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void copyOfAnEmptyPlaceWarnsAndKeepsTheBuffer() {
        addRecord(QStringLiteral("Keyboard"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // Position 1 is past the only row: the copy is refused with a warning and the buffer is
        // not marked filled.
        QCOMPARE(ops.copyToBuffer(1), Outcome::NoRecord);
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown[0].text, QStringLiteral("Empty Record - Not Copied!"));
        QCOMPARE(m_book.prompt().shown[0].icon, Prompt::Icon::Warning);
        QVERIFY(!ops.bufferFilled());

        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        m_book.prompt().shown.clear();
        // A later refused copy keeps the earlier buffer, which still holds "Keyboard".
        QCOMPARE(ops.copyToBuffer(7), Outcome::NoRecord);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Empty Record - Not Copied!")});
        QVERIFY(ops.bufferFilled());
        m_book.db().copyBuffer().first();
        QCOMPARE(m_book.db().copyBuffer().asString(kName).trimmed(), QStringLiteral("Keyboard"));
    }

    void bufferFilledIsOffForANewSession() {
        {
            addRecord(QStringLiteral("Monitor"));
            RecordingLetters letters{&m_book.db(), {}};
            RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
            QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        }
        m_book.start(); // a new session on the same folder
        QVERIFY(m_book.openDatabase());
        m_book.db().copyBuffer().first();
        // The buffer row outlives the session on disk, yet a new RecordOps starts with
        // bufferFilled off, so the paste reports BufferEmpty and changes nothing.
        QCOMPARE(m_book.db().copyBuffer().asString(kName).trimmed(),
                 QStringLiteral("Monitor")); // still there
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        QVERIFY(!ops.bufferFilled());
        QCOMPARE(ops.pasteFromBuffer(1), Outcome::BufferEmpty);
        QCOMPARE(m_book.data().rowCount(), 1);
        QVERIFY(letters.adjustments.isEmpty());
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void copyLeavesTemplateRowsAlone() {
        DbfTable &buffer = m_book.db().copyBuffer();
        // A row put into the buffer by hand, not through copyToBuffer.
        buffer.append();
        buffer.setString(kName, QStringLiteral("template"));
        buffer.post();
        addRecord(QStringLiteral("Mouse"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        QStringList rows;
        for (buffer.first(); !buffer.eof(); buffer.next())
            rows << buffer.asString(kName).trimmed();
        // The copy adds its row and leaves the hand-made row, which comes second when the buffer
        // is walked from first().
        QCOMPARE(rows, (QStringList{QStringLiteral("Mouse"), QStringLiteral("template")}));
    }

    void pasteOnTheRightPageRecordIsLeftToIt() {
        addRecord(QStringLiteral("Alpha"));
        addRecord(QStringLiteral("Beta"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        int pasted = 0, deleted = 0;
        // Record numbers here are 2 for "Alpha" and 3 for "Beta", so the right page is said to
        // show "Beta".
        ops.rightPage.shownRecordNumber = [] { return int64_t(3); }; // "Beta"
        ops.rightPage.paste = [&] { ++pasted; };
        ops.rightPage.deleteRecord = [&] { ++deleted; };
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        // Position 1 holds the record the right page shows, so the paste is handed to
        // rightPage.paste and the data table is not touched.
        QCOMPARE(ops.pasteFromBuffer(1), Outcome::LeftToRightPage);
        QCOMPARE(pasted, 1);
        QCOMPARE(names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // "Alpha" has number 2, not the one on the right page, so RecordOps pastes itself and the
        // callback is not called again.
        QCOMPARE(ops.pasteFromBuffer(0), Outcome::Done); // another record: ours
        QCOMPARE(pasted, 1);

        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        // Deleting the right page's record is likewise handed over, and both rows stay.
        QCOMPARE(ops.deleteRecord(1, {}), Outcome::LeftToRightPage);
        QCOMPARE(deleted, 1);
        QCOMPARE(m_book.data().rowCount(), 2);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void pasteFailsQuietlyOnALockedRecord() {
        addRecord(QStringLiteral("Alpha"));
        addRecord(QStringLiteral("Beta"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        // The other process holds "Beta" (row 2 of the file) in edit mode.
        auto other = holder(QStringLiteral("data.dbf"), 2);
        QCOMPARE(ops.pasteFromBuffer(1), Outcome::Failed);
        // After the failed paste the table is back in browse state; nothing is shown and no
        // letters move.
        QCOMPARE(m_book.data().state(), DbfTable::State::Browse);
        QVERIFY(m_book.prompt().shown.isEmpty());
        QVERIFY(letters.adjustments.isEmpty());
        release(*other);
        QCOMPARE(names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    void copyFailsQuietlyWhenTheBufferIsLocked() {
        addRecord(QStringLiteral("Alpha"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // This time the held table is the copy buffer's file, row 1.
        auto other = holder(QStringLiteral("copy.dbf"), 1);
        // The copy cannot write the buffer: it fails without a prompt, the buffer is left in
        // browse state and not marked filled.
        QCOMPARE(ops.copyToBuffer(0), Outcome::Failed);
        QVERIFY(!ops.bufferFilled());
        QCOMPARE(m_book.db().copyBuffer().state(), DbfTable::State::Browse);
        QVERIFY(m_book.prompt().shown.isEmpty());
        release(*other);
        // Once the other process has let go, the same copy succeeds.
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
    }

    // ------------------------------------------------------------ delete

    void deleteAtOnce() {
        addRecord(QStringLiteral("Alpha"));
        addRecord(QStringLiteral("Beta"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // In immediate mode the confirmation callback is never called; the left page is refreshed
        // once and "Beta"'s letter B goes to 0.
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        int refreshed = 0, asked = 0;
        ops.refreshLeftPage = [&] { ++refreshed; };
        QCOMPARE(ops.deleteRecord(1, [&] { return ++asked, false; }), Outcome::Done);
        QCOMPARE(asked, 0);
        QCOMPARE(refreshed, 1);
        QCOMPARE(names(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(letters.adjustments, (QList<QPair<int, int>>{{'B', 0}}));
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void deleteAfterConfirmation() {
        addRecord(QStringLiteral("Alpha"));
        addRecord(QStringLiteral("Beta"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // Confirm is the option's value when a test starts.
        QCOMPARE(m_book.options.deleteMode, settings::UserOptions::DeleteMode::Confirm);
        int refreshed = 0, asked = 0;
        ops.refreshLeftPage = [&] { ++refreshed; };

        // not confirmed
        QCOMPARE(ops.deleteRecord(0, [&] { return ++asked, false; }), Outcome::NotConfirmed);
        // A refusal shows an information prompt and neither refreshes nor deletes.
        QCOMPARE(asked, 1);
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown[0].text, QStringLiteral("Record not Deleted."));
        QCOMPARE(m_book.prompt().shown[0].icon, Prompt::Icon::Information);
        QCOMPARE(refreshed, 0);
        QCOMPARE(m_book.data().rowCount(), 2);
        // no way to ask: not confirmed either
        m_book.prompt().shown.clear();
        // An empty callback counts as a refusal, with the same prompt.
        QCOMPARE(ops.deleteRecord(0, {}), Outcome::NotConfirmed);
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{QStringLiteral("Record not Deleted.")});

        // confirmed
        m_book.prompt().shown.clear();
        // A yes deletes "Alpha", with no prompt and one refresh.
        QCOMPARE(ops.deleteRecord(0, [&] { return ++asked, true; }), Outcome::Done);
        QCOMPARE(asked, 2);
        QCOMPARE(refreshed, 1);
        QCOMPARE(names(), QStringList{QStringLiteral("Beta")});
        QCOMPARE(letters.adjustments, (QList<QPair<int, int>>{{'A', 0}}));
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void deleteOfAnEmptyPlace() {
        addRecord(QStringLiteral("Alpha"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        int asked = 0;
        // An empty place is reported before the callback could be asked, even in confirm mode.
        QCOMPARE(ops.deleteRecord(1, [&] { return ++asked, true; }), Outcome::NoRecord);
        QCOMPARE(asked, 0);
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown[0].text, QStringLiteral("Empty Record cannot be Deleted."));
        QCOMPARE(m_book.prompt().shown[0].icon, Prompt::Icon::Information);
        QCOMPARE(m_book.data().rowCount(), 1);
    }

    void deleteOfARecordHeldByAnotherProcess() {
        addRecord(QStringLiteral("Alpha"));
        addRecord(QStringLiteral("Beta"));
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        m_book.options.deleteMode = settings::UserOptions::DeleteMode::Immediate;
        int refreshed = 0;
        ops.refreshLeftPage = [&] { ++refreshed; };
        // The other process holds "Beta", row 2 of data.dbf.
        auto other = holder(QStringLiteral("data.dbf"), 2); // "Beta"
        // A held record gives an error prompt; the table returns to browse state, and the page is
        // not refreshed nor any letter moved.
        QCOMPARE(ops.deleteRecord(1, {}), Outcome::Failed);
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown[0].text, QStringLiteral("Record in use - not Deleted!"));
        QCOMPARE(m_book.prompt().shown[0].icon, Prompt::Icon::Error);
        QCOMPARE(m_book.data().state(), DbfTable::State::Browse);
        QCOMPARE(refreshed, 0);
        QVERIFY(letters.adjustments.isEmpty());
        QCOMPARE(names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // the other record is free
        QCOMPARE(ops.deleteRecord(0, {}), Outcome::Done);
        release(*other);
        QCOMPARE(names(), QStringList{QStringLiteral("Beta")});
        // and once let go, so is this one
        QCOMPARE(ops.deleteRecord(0, {}), Outcome::Done);
        QCOMPARE(m_book.data().rowCount(), 0);
    }

    // ------------------------------------------------------------ value lists

    void valueListOfARecordAndOfTheBuffer_data() {
        // The format number goes to the purchase and custom date columns; format 3 shows the year
        // only.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("purchased");
        QTest::addColumn<QString>("custom5");
        QTest::newRow("mm/dd/yyyy") << 0 << "04/05/2003"
                                    << "12/31/2010";
        QTest::newRow("dd/mm/yyyy") << 1 << "05/04/2003"
                                    << "31/12/2010";
        QTest::newRow("yyyy/mm/dd") << 2 << "2003/04/05"
                                    << "2010/12/31";
        QTest::newRow("yyyy") << 3 << "2003"
                              << "2010";
    }
    void valueListOfARecordAndOfTheBuffer() {
        QFETCH(int, format);
        QFETCH(QString, purchased);
        QFETCH(QString, custom5);
        addFullRecord();
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // the three date fields each have their own format; the installation date keeps the first
        const settings::DateFormats formats{format, settings::MonthDayYear, format};

        const QStringList values = ops.recordValues(0, formats);
        // One item per field column from kFirstFieldColumn on; the two columns below it are left
        // out.
        QCOMPARE(values.size(), 23);
        auto item = [&values](int column) { return values.at(column - kFirstFieldColumn); };
        QCOMPARE(item(kName), QStringLiteral("Mainboard"));
        QCOMPARE(item(kProducer), QStringLiteral("Acme"));
        QCOMPARE(item(kPurchased), purchased);
        QCOMPARE(item(kInstalled), QStringLiteral("04/06/2003"));
        QCOMPARE(item(kCustom5), custom5);
        // The price is shown with two decimals, 129.5 giving "129.50".
        QCOMPARE(item(kPrice), QStringLiteral("129.50"));
        QCOMPARE(item(kSmallPicture), QStringLiteral("<PICTURE> - Empty"));
        QCOMPARE(item(kPicture), QStringLiteral("<PICTURE> - Not Empty"));
        // The memo's first line is cut to 50 characters, so the CR LF and second line never
        // appear.
        QCOMPARE(item(kNotes), QStringLiteral("A first line that goes on for well over fifty char"));
        QCOMPARE(item(kNotes).size(), 50);
        // The column below the custom date is a text field left empty, which gives an empty
        // string.
        QCOMPARE(item(kCustom5 - 1), QString()); // an empty text field
        QVERIFY(m_book.prompt().shown.isEmpty());

        // nothing at that place
        QVERIFY(ops.recordValues(1, formats).isEmpty());

        // the buffer after a copy shows the same
        QCOMPARE(ops.copyToBuffer(0), Outcome::Done);
        // Values of the buffer's row equal those of the record it came from, with the same
        // formats.
        QCOMPARE(ops.copyBufferValues(formats), values);
    }

    void longTextIsCutTo50Characters() {
        const QString longText = QString(60, QLatin1Char('x'));
        addRecord(longText);
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        // Default date formats; the 60-character name comes back as its first 50 characters.
        QCOMPARE(ops.recordValues(0, {}).first(), QString(50, QLatin1Char('x')));
    }

    void corruptMemoIsReported() {
        addFullRecord();
        // Closed first, so the file is not open while its bytes are rewritten.
        m_book.close();
        // point the memo of the first row far past the end of the memo file
        const QString path = data() + QStringLiteral("/data.dbf");
        QByteArray bytes = test::readAll(path);
        int headerLength = 0, offset = 0, length = 0;
        {
            // Opened in its own block, so this handle is closed before the file is written back.
            DbfTable t;
            test::openTable(t, data(), QStringLiteral("data.dbf"));
            headerLength = t.header().headerLength;
            offset = t.field(kNotes).offset;
            length = t.field(kNotes).length;
        }
        // The memo pointer is written as digits right-justified to the field's width, as the dBase
        // format stores it.
        const QByteArray pointer = QByteArray::number(999999).rightJustified(length, ' ');
        // The first row starts right after the header; the 1 skips that row's delete-flag byte
        // before the field's offset.
        bytes.replace(headerLength + 1 + offset, length, pointer);
        test::writeAll(path, bytes);

        m_book.start();
        QVERIFY(m_book.openDatabase());
        RecordingLetters letters{&m_book.db(), {}};
        RecordOps ops(m_book.db(), letters.tabs(), m_book.options);
        const QStringList values = ops.recordValues(0, {});
        // A broken memo gives an empty item while the other 22 items are still filled.
        QCOMPARE(values.size(), 23);
        QCOMPARE(values.at(kNotes - kFirstFieldColumn), QString());
        QCOMPARE(values.at(kName - kFirstFieldColumn), QStringLiteral("Mainboard")); // the rest is there
        QCOMPARE(m_book.prompt().shown.size(), 1);
        // The message ends with the producer column's value, "Acme", not the name.
        QCOMPARE(m_book.prompt().shown[0].text,
                 QStringLiteral("Corrupt Memo Field!!! You should delete record: \rAcme"));
        QCOMPARE(m_book.prompt().shown[0].icon, Prompt::Icon::Error);
        QCOMPARE(m_book.prompt().shown[0].buttons, Prompt::Buttons(Prompt::Ok));

        // such a record cannot be copied, quietly
        m_book.prompt().shown.clear();
        // A record whose memo cannot be read is not copied: Failed with no prompt, and the buffer
        // left in browse state and not marked filled.
        QCOMPARE(ops.copyToBuffer(0), Outcome::Failed);
        QVERIFY(!ops.bufferFilled());
        QCOMPARE(m_book.db().copyBuffer().state(), DbfTable::State::Browse);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }
};

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The lock tests start this same executable; in that process it serves requests and returns,
    // so no test runs there.
    if (test::OtherCopy::isOtherCopy())
        return test::OtherCopy::run();
    TestRecordOps tc;
    // Sets the source path QTest uses to find test data files.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_recordops.moc"
