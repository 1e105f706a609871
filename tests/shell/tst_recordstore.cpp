/*
 * Tests RecordStore, which moves one record between a set of editors and one row of the book's
 * dBase data table. Each test fills MemoryEditors, writes them with store() on an appended or
 * existing row, then reads them back with load() and compares the editors, the raw column values
 * or the bytes on disk. Editor field n lands in table column n + 1, so name field 1 is column 2
 * and picture field 23 is column 24. init() opens a fresh book and builds a store over a freshly
 * reset schema before each test, with retries made instant and today fixed. cleanup() drops the
 * store before the book is closed.
 */
#include "app/folders.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "shell/recordeditors.h"
#include "shell/recordstore.h"
#include "store/database.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <memory>

using namespace gb;
using namespace gb::shell;
using dbase::DbfTable;

namespace {

// Encodes a square of one solid colour as PNG bytes, so the picture fields hold real image data.
// An 8 pixel red square and a 16 pixel blue one differ in their bytes, so a swap between fields 10
// and 23 would fail the comparison.
QByteArray pngOf(QRgb colour, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Editors with something in every field.
MemoryEditors fullRecord() {
    // Fields 1 to 23 each get a value of the kind their column takes: text, date, amount, picture
    // or lines. The three dates all differ, so a mix-up between fields 6, 7 and 20 would show.
    MemoryEditors e;
    e.setText(1, QStringLiteral("Mainboard X570"));
    e.setText(2, QStringLiteral("Acme"));
    e.setText(3, QStringLiteral("Boards"));
    e.setText(4, QStringLiteral("MB-1"));
    e.setText(5, QStringLiteral("SN 42/7"));
    e.setDate(6, QDate(2021, 3, 14));
    e.setDate(7, QDate(2021, 4, 1));
    e.setText(8, QStringLiteral("3 years"));
    e.setAmount(9, 1234.5);
    e.setPicture(10, pngOf(qRgb(255, 0, 0), 8));
    e.setText(11, QStringLiteral("+1 555 0100"));
    e.setText(12, QStringLiteral("help@acme.example"));
    e.setText(13, QStringLiteral("https://acme.example/support"));
    e.setText(14, QStringLiteral("short note"));
    e.setText(15, QStringLiteral("In use"));
    e.setText(16, QStringLiteral("first"));
    e.setText(17, QStringLiteral("second"));
    e.setAmount(18, 0.25);
    e.setText(19, QStringLiteral("fourth"));
    e.setDate(20, QDate(1999, 12, 31));
    e.setText(21, QStringLiteral("C:\\docs\\manual.pdf"));
    // The blank middle line checks that empty lines survive the trip; in column 23 the lines are
    // joined by CR LF, as everyKindRoundTrips checks.
    e.setLines(22, {QStringLiteral("line one"), QString(), QStringLiteral("line three \u00e9")});
    e.setPicture(23, pngOf(qRgb(0, 0, 255), 16));
    return e;
}

// Something in every field that a load would replace, to see which fields it reached.
MemoryEditors sentinels() {
    // Every kind of value is set on every field, whatever that field's real kind, so whichever
    // accessor load() uses for a field, a leftover "old", 99.0 or 2000-01-01 shows that load()
    // never reached it.
    MemoryEditors e;
    for (const store::FieldDescriptor &f : store::recordFields()) {
        const int n = f.number;
        e.setText(n, QStringLiteral("old"));
        e.setLines(n, {QStringLiteral("old")});
        e.setDate(n, QDate(2000, 1, 1));
        e.setAmount(n, 99.0);
        e.setPicture(n, QByteArrayLiteral("old"));
    }
    return e;
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    // Reset before each test. Tests change its required and today-stamped sets after the store is
    // built and expect the store to see the change, so it must outlive m_store.
    store::RecordSchema m_schema;
    std::unique_ptr<RecordStore> m_store;
    // Handed to the store as its clock, so stamped and template dates can be compared with a fixed
    // value.
    const QDate m_today = QDate(2024, 5, 6);

    QString data() const { return m_book.folders.databaseFolder; }
    DbfTable &table() { return m_book.data(); }

    // A new record holding the editors; returns its record number.
    uint32_t addRecord(const RecordEditors &editors) {
        // append() puts the table into insert mode, and a successful store() posts the row, so
        // recno() then names the new record. A failed store returns 0, which no record has, since
        // record numbers count from 1 in columnOffset.
        table().append();
        // The letter argument is 0 because a new record had no first letter before this store.
        // false means the record is not marked in use.
        if (!m_store->store(table(), editors, m_book.index(), 0, false))
            return 0;
        return table().recno();
    }
    // With fromTemplate true, load() turns kTodayMarker dates into today, as
    // templateDateStandsForToday checks.
    MemoryEditors loadRecord(uint32_t recno, bool fromTemplate = false) {
        table().gotoRecno(recno);
        MemoryEditors e;
        m_store->load(table(), e, fromTemplate);
        return e;
    }
    // Where the value of a column of a record sits in the table file.
    qint64 columnOffset(DbfTable &t, uint32_t recno, int column) {
        // The header comes first, followed by fixed-length records; each record has one byte
        // before its first column, hence the + 1. For example, record 3 with a 100-byte header,
        // 50-byte records and a column at offset 10 gives 100 + 2 * 50 + 1 + 10 = 211. Widening to
        // qint64 before the multiply keeps large files from overflowing int.
        return qint64(t.header().headerLength) + qint64(recno - 1) * t.header().recordLength + 1 +
               t.field(column).offset;
    }
    // Points a memo-like column of a record past the end of the memo file.
    void breakMemoPointer(uint32_t recno, int column) {
        // The column width decides the pointer's form. A four-byte column holds a binary
        // little-endian block number; a wider column holds the number as right-justified digits.
        // Either way block 999999 points beyond the memo data.
        const int width = table().field(column).length;
        const qint64 at = columnOffset(table(), recno, column);
        const QString path = table().path();
        // The file is patched while the database is closed and opened again afterwards, so the
        // table reads the changed pointer.
        m_book.db().closeDatabase();
        QByteArray bytes = test::readAll(path);
        QByteArray pointer = QByteArray::number(999999).rightJustified(width, ' ');
        if (width == 4) // a binary block number
            pointer = test::littleEndian32(999999);
        bytes.replace(at, width, pointer);
        test::writeAll(path, bytes);
        QVERIFY(m_book.db().openDatabase());
    }

private Q_SLOTS:
    // Fixes the default locale to US English, so that number and date text does not vary with the
    // machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init() {
        QVERIFY(m_book.open());
        m_schema = store::RecordSchema();
        m_store = std::make_unique<RecordStore>(m_schema);
        // No pause between store attempts, so the tests that retry against a held lock several
        // times do not wait.
        m_store->pauseMilliseconds = 0;
        m_store->today = [this] { return m_today; };
    }

    void cleanup() {
        // The store goes first, then the book whose tables it worked on.
        m_store.reset();
        m_book.close();
    }

    void everyKindRoundTrips() {
        const MemoryEditors in = fullRecord();
        const uint32_t recno = addRecord(in);
        QVERIFY(recno != 0);
        // A store that starts in insert mode and succeeds leaves the table browsing and shows no
        // prompt.
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QVERIFY(m_book.prompt().shown.isEmpty());

        MemoryEditors out = loadRecord(recno);
        QVERIFY(out == in);

        // What the columns hold.
        QCOMPARE(table().asString(2), QStringLiteral("Mainboard X570"));
        // Column numbers are field numbers plus one. Field 9's amount is in column 10, field 6's
        // date in column 7, field 22's lines in column 23 joined by CR LF, and field 23's picture
        // in column 24 as the same bytes.
        QCOMPARE(table().asFloat(10), 1234.5);
        QCOMPARE(table().asDate(7), QDate(2021, 3, 14));
        QCOMPARE(table().asString(23), QStringLiteral("line one\r\n\r\nline three \u00e9"));
        QCOMPARE(table().asBytes(24), in.picture(23));

        // And on disk, through another cursor.
        DbfTable other;
        // A second cursor on the same file reads what reached the disk, not what the first cursor
        // holds.
        test::openTable(other, data(), m_book.db().fileName());
        other.gotoRecno(recno);
        MemoryEditors again;
        QVERIFY(m_store->load(other, again));
        QVERIFY(again == in);
    }

    // Storing again over a browsed row edits it in place and keeps its record number. Clearing
    // field 10's picture and field 22's lines leaves columns 11 and 23 empty.
    void storingOverARecordEditsIt() {
        const uint32_t recno = addRecord(fullRecord());
        MemoryEditors e = loadRecord(recno);
        e.setText(1, QStringLiteral("Renamed"));
        e.setAmount(9, 10.0);
        e.setPicture(10, QByteArray());
        e.setLines(22, {});
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QVERIFY(m_store->store(table(), e, m_book.index(), 0, false));
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QCOMPARE(table().recno(), recno);
        const MemoryEditors out = loadRecord(recno);
        QVERIFY(out == e);
        QVERIFY(table().isEmpty(11));
        QVERIFY(table().isEmpty(23));
    }

    void emptyValuesRoundTrip() {
        MemoryEditors empty;
        // A default MemoryEditors holds no value in any field.
        const uint32_t recno = addRecord(empty);
        QVERIFY(recno != 0);
        const MemoryEditors out = loadRecord(recno);
        // An empty amount is written as 0 and comes back as 0.00.
        QCOMPARE(out.amount(9), std::optional<double>(0.0));
        QCOMPARE(out.amount(18), std::optional<double>(0.0));
        // Even so, the record still counts as empty, because isEmpty treats amounts of 0.00 as
        // empty.
        QVERIFY(RecordStore::isEmpty(out));
        for (int n : {6, 7, 20})
            QVERIFY(out.date(n).isNull());
        QVERIFY(out.lines(22).isEmpty());
        QVERIFY(out.picture(23).isEmpty());
    }

    // Clearing field 6's date empties column 7 and leaves field 7's date in column 8 untouched.
    void emptyDateClearsTheColumn() {
        MemoryEditors e = fullRecord();
        const uint32_t recno = addRecord(e);
        QVERIFY(!table().isEmpty(7));
        e.setDate(6, QDate());
        QVERIFY(m_store->store(table(), e, m_book.index(), 0, false));
        QVERIFY(table().isEmpty(7));
        QCOMPARE(table().asDate(8), QDate(2021, 4, 1));
        QVERIFY(loadRecord(recno).date(6).isNull());
    }

    // Text longer than its column is truncated with no prompt. The name is cut to the width of
    // column 2, which is under 255 characters, and field 21 comes back with 254 characters.
    void longTextIsCutSilently() {
        MemoryEditors e;
        const QString longName = QString(300, QLatin1Char('n'));
        e.setText(1, longName);
        e.setText(21, QString(300, QLatin1Char('a')));
        const uint32_t recno = addRecord(e);
        QVERIFY(recno != 0);
        QVERIFY(m_book.prompt().shown.isEmpty());
        const MemoryEditors out = loadRecord(recno);
        QCOMPARE(out.text(1), longName.left(table().field(2).length));
        QVERIFY(table().field(2).length < 255);
        QCOMPARE(out.text(21).size(), 254);
    }

    // Field 8 is stored in character column 9, so only its text is written, even when that text
    // looks like a date.
    void warrantyIsFreeText() {
        QCOMPARE(table().field(9).type, 'C');
        MemoryEditors e;
        e.setText(8, QStringLiteral("lifetime"));
        e.setDate(8, QDate(2030, 1, 1)); // not a date field: its date is never looked at
        const uint32_t recno = addRecord(e);
        QCOMPARE(table().asString(9), QStringLiteral("lifetime"));
        QCOMPARE(loadRecord(recno).text(8), QStringLiteral("lifetime"));
        e.setText(8, QStringLiteral("2025-01-01"));
        QVERIFY(m_store->store(table(), e, m_book.index(), 0, false));
        QCOMPARE(table().asString(9), QStringLiteral("2025-01-01"));
    }

    // Builds a separate table file where column 18, fed by editor field 17, is numeric with width
    // 15 and 2 decimals, so text meets a number column.
    void textIntoANumericColumnIsCleaned() {
        // A table whose field 17 is numeric: a text editor feeding a number.
        dbase::FieldList fields = store::dataTemplateFields();
        fields[18].type = 'N';
        fields[18].length = 15;
        fields[18].decimals = 2;
        dbase::engine::createTable(data(), QStringLiteral("numeric.dbf"), fields, false);
        DbfTable t;
        test::openTable(t, data(), QStringLiteral("numeric.dbf"));

        // Expected numbers per text: the grouping comma is dropped from "1,234.50", "12a" keeps
        // its leading 12, and empty text and "..5" both give 0.
        const QList<QPair<QString, double>> cases = {{QStringLiteral("1,234.50"), 1234.5},
                                                     {QStringLiteral("12a"), 12},
                                                     {QString(), 0},
                                                     {QStringLiteral("..5"), 0}};
        for (const auto &[text, value] : cases) {
            MemoryEditors e;
            e.setText(17, text);
            // Each case gets a fresh row, so one case's value cannot carry over into the next.
            t.append();
            QVERIFY(m_store->store(t, e, m_book.index(), 0, false));
            QCOMPARE(t.asFloat(18), value);
        }
    }

    void todayStampedDates() {
        // Date fields in this set are filled with today when they are empty at store time.
        m_schema.todayStampedFields = {6, 20};
        MemoryEditors e;
        e.setDate(20, QDate(2001, 2, 3));
        const uint32_t recno = addRecord(e);
        const MemoryEditors out = loadRecord(recno);
        QCOMPARE(out.date(6), m_today);            // empty: stamped
        QVERIFY(out.date(7).isNull());             // not in the set
        QCOMPARE(out.date(20), QDate(2001, 2, 3)); // filled in: kept

        // The product's own (empty) set stamps nothing.
        m_schema.todayStampedFields.clear();
        const uint32_t plain = addRecord(MemoryEditors());
        QVERIFY(loadRecord(plain).date(6).isNull());
    }

    // kTodayMarker is stored as 1899-12-31 in column 8. A template load turns it into the store's
    // today and leaves real dates and empty dates as they are. A plain load returns the stored
    // date unchanged.
    void templateDateStandsForToday() {
        MemoryEditors e;
        e.setDate(7, RecordStore::kTodayMarker);
        e.setDate(20, QDate(2010, 10, 10));
        const uint32_t recno = addRecord(e);
        QCOMPARE(table().asDate(8), QDate(1899, 12, 31));

        QCOMPARE(loadRecord(recno, true).date(7), m_today);
        QCOMPARE(loadRecord(recno, true).date(20), QDate(2010, 10, 10));
        QVERIFY(loadRecord(recno, true).date(6).isNull());
        QCOMPARE(loadRecord(recno, false).date(7), QDate(1899, 12, 31));
    }

    void loadingPastTheEndEmptiesAllButPictures() {
        // On an empty table first() leaves no row to read.
        table().first();
        QVERIFY(!table().hasRow());
        MemoryEditors e = sentinels();
        // With no row, load() still succeeds. It empties text, lines and dates, and leaves amounts
        // with no value rather than 0. Pictures keep the sentinel, and no prompt is shown.
        QVERIFY(m_store->load(table(), e));
        for (const store::FieldDescriptor &f : store::recordFields()) {
            const int n = f.number;
            switch (f.kind) {
            case store::FieldKind::Picture: QCOMPARE(e.picture(n), QByteArrayLiteral("old")); break;
            case store::FieldKind::Notes: QVERIFY(e.lines(n).isEmpty()); break;
            case store::FieldKind::Date: QVERIFY(e.date(n).isNull()); break;
            case store::FieldKind::Currency: QVERIFY(!e.amount(n).has_value()); break;
            default: QVERIFY(e.text(n).isEmpty()); break;
            }
        }
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void corruptNotesStopLoading() {
        const uint32_t recno = addRecord(fullRecord());
        // Column 23 holds field 22's notes. The prompts left over from setting this up are
        // cleared, so only the load's own message is counted.
        breakMemoPointer(recno, 23);
        m_book.prompt().shown.clear();

        table().gotoRecno(recno);
        MemoryEditors e = sentinels();
        // load() reports the broken pointer by returning false.
        QVERIFY(!m_store->load(table(), e));

        // Exactly one error prompt, with OK and Help buttons; its text names the record by field
        // 2, here Acme.
        QCOMPARE(m_book.prompt().shown.size(), 1);
        const Prompt::Message &m = m_book.prompt().shown.first();
        QCOMPARE(m.text,
                 QStringLiteral("Corrupt Memo Field!!! You should delete record: Acme\r"
                                "You may have to use Advanced/Maintenance/Repair Data File function."));
        QCOMPARE(m.icon, Prompt::Icon::Error);
        QCOMPARE(m.buttons, Prompt::Ok | Prompt::Help);
        QCOMPARE(m.helpTopic, 62);

        // Fields are loaded in number order, so the editors show where the load stopped. Fields 1
        // and 21 match fullRecord but 22 does not, so fields up to 21 were loaded and 22 was the
        // broken one.
        const MemoryEditors full = fullRecord();
        QCOMPARE(e.text(1), full.text(1)); // before: loaded
        QCOMPARE(e.text(21), full.text(21));
        QCOMPARE(e.picture(10), full.picture(10));
        QVERIFY(e.lines(22).isEmpty());   // the broken one: emptied
        QVERIFY(e.picture(23).isEmpty()); // after it: emptied, nothing of the last record stays
    }

    void corruptPictureStopsLoading() {
        const uint32_t recno = addRecord(fullRecord());
        // Column 11 holds field 10's picture.
        breakMemoPointer(recno, 11);
        m_book.prompt().shown.clear();

        table().gotoRecno(recno);
        MemoryEditors e = sentinels();
        QVERIFY(!m_store->load(table(), e));
        QCOMPARE(m_book.prompt().shown.size(), 1);
        QCOMPARE(m_book.prompt().shown.first().text,
                 QStringLiteral("Corrupt Memo Field!!! You should delete record: Acme\rYou may have to use "
                                "Advanced/Maintenance/Repair Data File function."));
        QCOMPARE(m_book.prompt().shown.first().helpTopic, 62);
        // Field 9 comes before the broken field and is loaded. Field 10 and every later field,
        // text included, are emptied rather than left holding the sentinel.
        QCOMPARE(e.amount(9), std::optional<double>(1234.5));
        QVERIFY(e.picture(10).isEmpty());
        QVERIFY(e.text(11).isEmpty());
        QVERIFY(e.lines(22).isEmpty());
    }

    void aRecordHeldByAnotherUserIsNotWritten() {
        const MemoryEditors original = fullRecord();
        const uint32_t recno = addRecord(original);
        table().gotoRecno(recno);

        DbfTable other;
        test::openTable(other, data(), m_book.db().fileName());
        other.gotoRecno(recno);
        // A second cursor holding the record in edit mode plays another user's lock.
        other.edit();

        const auto before = test::snapshot(data());
        MemoryEditors changed = original;
        changed.setText(1, QStringLiteral("Changed"));
        // With five attempts and no pause, every attempt meets the lock. The store gives up with
        // the table browsing, every file in the folder byte for byte unchanged, and no prompt.
        m_store->attempts = 5;
        QVERIFY(!m_store->store(table(), changed, m_book.index(), 0, false));
        QCOMPARE(m_store->lastAttempts, 5); // a lock may go away: every attempt is made
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QVERIFY(test::snapshot(data()) == before);
        QVERIFY(m_book.prompt().shown.isEmpty());

        // Once the other user lets go, it goes through.
        other.cancel();
        // cancel() on the other cursor lets go of the record, so the same store now posts.
        QVERIFY(m_store->store(table(), changed, m_book.index(), 0, false));
        QCOMPARE(loadRecord(recno).text(1), QStringLiteral("Changed"));
    }

    // A failure that waiting cannot mend (a value too wide for its column) ends at once.
    void aFailureOtherThanALockIsNotRetried() {
        const uint32_t recno = addRecord(fullRecord());
        table().gotoRecno(recno);
        MemoryEditors changed = fullRecord();
        // 1e20 cannot fit the amount column, so the first attempt fails and lastAttempts stays 1
        // though 100 were allowed.
        changed.setAmount(9, 1e20);
        m_store->attempts = 100;
        QVERIFY(!m_store->store(table(), changed, m_book.index(), 0, false));
        QCOMPARE(m_store->lastAttempts, 1);
        QCOMPARE(table().state(), DbfTable::State::Browse);
    }

    void theCallersEditOrInsertStays() {
        const uint32_t recno = addRecord(fullRecord());
        table().gotoRecno(recno);
        // Here the caller has already put the row in edit mode; store() posts within that edit and
        // leaves the table browsing.
        table().edit();
        MemoryEditors e = fullRecord();
        e.setText(1, QStringLiteral("Edited by the caller"));
        QVERIFY(m_store->store(table(), e, m_book.index(), 0, false));
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QCOMPARE(loadRecord(recno).text(1), QStringLiteral("Edited by the caller"));

        // An amount too wide for its column fails every attempt: a new record stays in insert
        // mode for the caller to deal with, an edit begun by Store is let go.
        m_store->attempts = 3;
        e.setAmount(9, 1e20);
        table().append();
        QVERIFY(!m_store->store(table(), e, m_book.index(), 0, false));
        QCOMPARE(table().state(), DbfTable::State::Insert);
        // The caller drops the failed insert before the edit case is tried.
        table().cancel();
        table().gotoRecno(recno);
        QVERIFY(!m_store->store(table(), e, m_book.index(), 0, false));
        QCOMPARE(table().state(), DbfTable::State::Browse);
        // The failed edit left the stored amount of 1234.5 as it was.
        QCOMPARE(loadRecord(recno).amount(9), std::optional<double>(1234.5));
    }

    // The last argument true marks the record as in use. store() then reports success but writes
    // nothing, and the table is left browsing with the files unchanged.
    void aRecordInUseIsNotWritten() {
        const uint32_t recno = addRecord(fullRecord());
        table().gotoRecno(recno);
        const auto before = test::snapshot(data());
        MemoryEditors changed = fullRecord();
        changed.setText(1, QStringLiteral("Changed"));
        QVERIFY(m_store->store(table(), changed, m_book.index(), 0, true));
        QCOMPARE(table().state(), DbfTable::State::Browse);
        QVERIFY(test::snapshot(data()) == before);
    }

    void aClosedTableIsNotWritten() {
        DbfTable closed;
        // A table that was never opened is refused with false.
        QVERIFY(!m_store->store(closed, fullRecord(), m_book.index(), 0, false));
    }

    void letterCountsFollowTheName() {
        // Sorting by field 1's column makes the letter counts follow each name's first letter.
        m_book.index().choice.primary = store::kFirstFieldColumn; // by name
        QList<int> redrawn;
        m_book.index().letterCountChanged = [&](int letter) { redrawn << letter; };
        // letterCounts is indexed by letter - 'A', so 'Z' reads entry 25. letterCountChanged is
        // called once for each letter whose count changes, the old letter first.
        const auto count = [this](char letter) { return m_book.index().letterCounts[size_t(letter - 'A')]; };

        MemoryEditors e;
        e.setText(1, QStringLiteral("zebra"));
        const uint32_t recno = addRecord(e); // new: from no letter
        QCOMPARE(count('Z'), 1);
        QCOMPARE(redrawn, (QList<int>{'Z'}));

        table().gotoRecno(recno);
        // The fourth argument of store() is the letter the record had when it was loaded; moving
        // from zebra to Apple lowers Z's count and raises A's.
        const int loaded = m_book.index().firstLetter(table());
        QCOMPARE(loaded, int('Z'));
        e.setText(1, QStringLiteral("Apple"));
        redrawn.clear();
        QVERIFY(m_store->store(table(), e, m_book.index(), loaded, false));
        QCOMPARE(count('Z'), 0);
        QCOMPARE(count('A'), 1);
        QCOMPARE(redrawn, (QList<int>{'Z', 'A'}));

        // Same letter: nothing to adjust.
        redrawn.clear();
        e.setText(1, QStringLiteral("Avocado"));
        QVERIFY(m_store->store(table(), e, m_book.index(), 'A', false));
        QVERIFY(redrawn.isEmpty());
        QCOMPARE(count('A'), 1);

        // Sorted by something that is not text: letters do not count.
        m_book.index().choice.primary = 0;
        e.setText(1, QStringLiteral("Melon"));
        QVERIFY(m_store->store(table(), e, m_book.index(), 'A', false));
        QVERIFY(redrawn.isEmpty());
        m_book.index().choice.primary = store::kFirstFieldColumn + 8; // price
        QVERIFY(m_store->store(table(), e, m_book.index(), 'A', false));
        QVERIFY(redrawn.isEmpty());
    }

    void clearAndEmptiness() {
        MemoryEditors e = fullRecord();
        QVERIFY(!RecordStore::isEmpty(e));
        // clear() returns the editors to their default state, which counts as empty.
        RecordStore::clear(e);
        QVERIFY(RecordStore::isEmpty(e));
        QVERIFY(e == MemoryEditors());

        // Amounts showing 0.00 count as empty; anything else does not.
        e.setAmount(9, 0.0);
        e.setAmount(18, 0.0);
        QVERIFY(RecordStore::isEmpty(e));
        e.setAmount(18, 0.01);
        QVERIFY(!RecordStore::isEmpty(e));
        e.setAmount(18, std::nullopt);

        // A single empty line counts as empty; two empty lines do not.
        e.setLines(22, {QString()});
        QVERIFY(RecordStore::isEmpty(e));
        e.setLines(22, {QString(), QString()});
        QVERIFY(!RecordStore::isEmpty(e));
        e.setLines(22, {});

        // Text in any one of these fields is enough to make the record non-empty; so are a date or
        // a single picture byte.
        for (int n : {1, 2, 8, 13, 21}) {
            MemoryEditors one;
            one.setText(n, QStringLiteral("x"));
            QVERIFY2(!RecordStore::isEmpty(one), qPrintable(QString::number(n)));
        }
        MemoryEditors dated;
        dated.setDate(20, QDate(2020, 1, 1));
        QVERIFY(!RecordStore::isEmpty(dated));
        MemoryEditors pictured;
        pictured.setPicture(10, QByteArrayLiteral("x"));
        QVERIFY(!RecordStore::isEmpty(pictured));
    }

    void requiredFields() {
        MemoryEditors e;
        // requiredFieldsPresent checks the schema's set in the order given and reports, through
        // the optional pointer, the first field that has no value. missing stays -1 while the set
        // is empty.
        int missing = -1;
        // The product's set is empty: always present.
        QVERIFY(m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, -1);

        m_schema.requiredFields = {1, 6, 9};
        QVERIFY(!m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, 1);
        e.setText(1, QStringLiteral("Name"));
        QVERIFY(!m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, 6);
        e.setDate(6, QDate(2020, 1, 1));
        QVERIFY(!m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, 9);
        // Unlike isEmpty, a required amount set to 0.0 counts as present; only an amount with no
        // value is missing.
        e.setAmount(9, 0.0); // typed in, even as 0
        QVERIFY(m_store->requiredFieldsPresent(e, &missing));
        QVERIFY(m_store->requiredFieldsPresent(e));

        m_schema.requiredFields = {22, 23};
        QVERIFY(!m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, 22);
        e.setLines(22, {QStringLiteral("x")});
        QVERIFY(!m_store->requiredFieldsPresent(e, &missing));
        QCOMPARE(missing, 23);
        // Lines need at least one non-empty entry and a picture at least one byte.
        e.setPicture(23, QByteArrayLiteral("x"));
        QVERIFY(m_store->requiredFieldsPresent(e));
    }
};

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
