/*
 * Checks how SortIndex turns a sort choice of up to two columns into a dBase key expression that
 * fits the key budget, and how that expression becomes a tag of the data table's index. An
 * existing tag with the same expression is reused, a new one gets a free "IDX" name, and a variant
 * with the mark column in front ("IDXF") serves the filter states. Letter tabs are checked through
 * countLetters, applyLetterRange and adjustLetterCounts, and the sort file through writeChoice and
 * loadChoice. Each test installs a fresh book in init; most open it with openDb, which wires
 * afterDataOpened so a stored choice is applied when the table opens.
 */
#include "app/folders.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"

#include <QTest>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;
using dbase::FieldDef;
using dbase::FieldList;

namespace {

// What the user is told when the order cannot be changed.
const QString cannotCreateIndexText =
    QStringLiteral("Unable to create Index!\rDatabase may be used by someone else - this function requires "
                   "Exclusive Database Use.");

FieldDef col(const char *name, char type, int length = 0, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// Columns for the expression table: the record number and mark, then one of each kind.
FieldList exprFields() {
    // Widths are chosen to push the budget: 120 and 60 characters exceed it alone or in a pair,
    // while 30 and 10 fit.
    return {col("RECNUM", 'N', 10),   col("FMARK", 'C', 1),  col("NAME", 'C', 30),  col("LONGTEXT", 'C', 120),
            col("PRICE", 'N', 15, 2), col("BOUGHT", 'D', 8), col("NOTES", 'M', 10), col("PIC", 'B', 10),
            col("MID", 'C', 60),      col("SHORT", 'C', 10)};
}
// Positions of exprFields' columns, used as column numbers in the choices given to buildKey.
enum { RecNum = 0, Mark, Name, LongText, Price, Bought, Notes, Pic, Mid, Short };

} // namespace

class TestSortIndex : public QObject {
    Q_OBJECT

    test::BookFixture m_book;

    // field numbers of the data template
    static constexpr int kName = kFirstFieldColumn; // field 1
    // Column numbers of the installed data template, not of exprFields.
    static constexpr int kPrice = 10;               // field 9
    static constexpr int kPurchased = 7;            // field 6
    static constexpr int kProducer = 3;             // field 2

    // The database of the installation opened as the program opens it: the sort choice of its
    // sort file in force, or the default one for a new table.
    void openDb() {
        m_book.start();
        // A new table starts from the default choice, an existing one from its sort file; either
        // way the choice is applied as soon as the data is open.
        m_book.db().afterDataOpened = [this](bool newTable) {
            if (newTable)
                m_book.index().resetChoice();
            else
                m_book.index().loadChoice();
            m_book.index().applySortIndex();
        };
        QVERIFY(m_book.openDatabase());
    }
    // The mark defaults to "0", outside the rows a normal filter keeps ("2" in the filter tests).
    void addRecord(const QString &name, double price = 0, const QString &mark = QStringLiteral("0")) {
        m_book.addRecord({{kFilterMarkColumn, mark}, {kName, name}, {kPrice, price}});
    }
    bool sortBy(int primary, int pDesc, int secondary = 0, int sDesc = 0) {
        // Saved before the change, so a failed apply can restore the earlier choice, as
        // tagLimitKeepsTheOldOrder and heldTableKeepsTheOldOrder expect.
        m_book.index().saveChoice();
        m_book.index().choice = {primary, pDesc, secondary, sDesc};
        return m_book.index().applySortIndex();
    }
    QStringList names() { return m_book.texts(kName); }
    QStringList namesInLetter(char l) {
        // Narrows the data table to one letter's range; names() then lists only those rows.
        m_book.index().applyLetterRange(l);
        return names();
    }

private Q_SLOTS:
    // Runs before every test function, giving a fresh installation.
    void init() { m_book.install(); }

    void expressions_data() {
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("pd");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("sd");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("descending");
        // one column
        QTest::newRow("entry order") << 0 << 0 << 0 << 0 << "STR(RECNUM, 20, 4)" << false;
        QTest::newRow("entry order descending")
            << 0 << 1 << 0 << 0 << "STR(999999999999999999-RECNUM, 20, 4)" << false;
        QTest::newRow("text") << int(Name) << 0 << 0 << 0 << "UPPER(NAME)" << false;
        // A descending text column makes the whole tag descending, with the same expression.
        QTest::newRow("text descending") << int(Name) << 1 << 0 << 0 << "UPPER(NAME)" << true;
        // A lone 120-character column is cut to its first 99 characters.
        QTest::newRow("text of 120") << int(LongText) << 0 << 0 << 0 << "UPPER(SUBSTR(LONGTEXT, 1, 99))"
                                     << false;
        // A memo sorts by its first line, upper-cased.
        QTest::newRow("memo") << int(Notes) << 1 << 0 << 0 << "UPPER(MLINE(NOTES, 1))" << true;
        QTest::newRow("numeric") << int(Price) << 0 << 0 << 0 << "STR(PRICE, 20, 4)" << false;
        QTest::newRow("numeric descending")
            << int(Price) << 1 << 0 << 0 << "STR(999999999999999999-PRICE, 20, 4)" << false;
        QTest::newRow("date") << int(Bought) << 0 << 0 << 0 << "DTOS(BOUGHT)" << false;
        QTest::newRow("date descending")
            << int(Bought) << 1 << 0 << 0 << "STR({12/31/3099}-BOUGHT, 10, 0)" << false;
        // A binary column cannot be sorted: the expression is empty and descending is not checked.
        QTest::newRow("binary") << int(Pic) << 0 << 0 << 0 << "" << false;
        QTest::newRow("secondary equal to primary")
            << int(Name) << 0 << int(Name) << 1 << "UPPER(NAME)" << false;
        QTest::newRow("secondary below the fields")
            << int(Price) << 0 << 1 << 0 << "STR(PRICE, 20, 4)" << false;
        // two columns
        QTest::newRow("text, text") << int(Name) << 0 << int(Mid) << 1 << "NAME+MID" << false;
        QTest::newRow("text desc, text asc: both follow")
            << int(Name) << 1 << int(Mid) << 0 << "NAME+MID" << true;
        QTest::newRow("text desc, price desc")
            << int(Name) << 1 << int(Price) << 1 << "NAME+STR(PRICE, 20, 4)" << true;
        QTest::newRow("text desc, price asc")
            << int(Name) << 1 << int(Price) << 0 << "NAME+STR(999999999999999999-PRICE, 20, 4)" << true;
        QTest::newRow("text asc, date desc")
            << int(Name) << 0 << int(Bought) << 1 << "NAME+STR({12/31/3099}-BOUGHT, 10, 0)" << false;
        QTest::newRow("price asc, text desc")
            << int(Price) << 0 << int(Name) << 1 << "STR(999999999999999999-PRICE, 20, 4)+NAME" << true;
        QTest::newRow("price desc, text desc")
            << int(Price) << 1 << int(Name) << 1 << "STR(PRICE, 20, 4)+NAME" << true;
        QTest::newRow("price desc, text asc")
            << int(Price) << 1 << int(Name) << 0 << "STR(999999999999999999-PRICE, 20, 4)+NAME" << false;
        QTest::newRow("date, price") << int(Bought) << 1 << int(Price) << 0
                                     << "STR({12/31/3099}-BOUGHT, 10, 0)+STR(PRICE, 20, 4)" << false;
        QTest::newRow("price, price budget")
            << int(Price) << 0 << int(Bought) << 0 << "STR(PRICE, 20, 4)+DTOS(BOUGHT)" << false;
        QTest::newRow("120 over 59") << int(LongText) << 0 << int(Name) << 0
                                     << "UPPER(SUBSTR(LONGTEXT, 1, 59))+NAME" << false;
        QTest::newRow("60 over 59, then 40 left")
            << int(Mid) << 0 << int(LongText) << 0
            << "UPPER(SUBSTR(MID, 1, 59))+UPPER(SUBSTR(LONGTEXT, 1, 40))" << false;
        QTest::newRow("30 then 69 left")
            << int(Name) << 0 << int(LongText) << 0 << "NAME+UPPER(SUBSTR(LONGTEXT, 1, 69))" << false;
        QTest::newRow("memo primary")
            << int(Notes) << 0 << int(Short) << 0 << "UPPER(SUBSTR(MLINE(NOTES, 1), 1, 59))+SHORT" << false;
        QTest::newRow("memo secondary")
            << int(Short) << 0 << int(Notes) << 0 << "SHORT+UPPER(SUBSTR(MLINE(NOTES, 1), 1, 89))" << false;
        QTest::newRow("numeric in a small budget")
            << int(LongText) << 0 << int(Price) << 0 << "UPPER(SUBSTR(LONGTEXT, 1, 59))+STR(PRICE, 20, 4)"
            << false;
        QTest::newRow("binary secondary") << int(Name) << 0 << int(Pic) << 0 << "" << false;
        // a date takes its width of the budget: 8 ascending, 10 descending
        QTest::newRow("date, long text") << int(Bought) << 0 << int(LongText) << 0
                                         << "DTOS(BOUGHT)+UPPER(SUBSTR(LONGTEXT, 1, 91))" << false;
        QTest::newRow("date desc, long text")
            << int(Bought) << 1 << int(LongText) << 0
            << "STR({12/31/3099}-BOUGHT, 10, 0)+UPPER(SUBSTR(LONGTEXT, 1, 89))" << false;
    }
    void expressions() {
        QFETCH(int, p);
        QFETCH(int, pd);
        QFETCH(int, s);
        QFETCH(int, sd);
        QFETCH(QString, expression);
        QFETCH(bool, descending);
        const SortIndex::Key key = SortIndex::buildKey({p, pd, s, sd}, exprFields());
        QCOMPARE(key.expression, expression);
        // Checked against the class's own limit for every row.
        QVERIFY(key.expression.size() <= SortIndex::kMaxExpressionLength);
        // An empty expression means no sort, so its direction is not looked at.
        if (!expression.isEmpty())
            QCOMPARE(key.descending, descending);
    }

    // Every expression the template's columns can give compiles and fits a key, plain and filtered.
    void everyChoiceOfTheTemplateCompiles() {
        const FieldList fields = dataTemplateFields();
        for (int p = 0; p < fields.size(); ++p) {
            // The filter mark is never offered as a primary column.
            if (p == kFilterMarkColumn)
                continue;
            for (int s = 0; s < fields.size(); ++s) {
                for (int d = 0; d < 4; ++d) {
                    // Bit 0 of d is the primary's direction and bit 1 the secondary's, so all four
                    // pairs are tried.
                    const SortIndex::Key key = SortIndex::buildKey({p, d & 1, s, d >> 1}, fields);
                    if (key.expression.isEmpty())
                        continue;
                    const auto compiled = dbase::KeyExpression::compile(key.expression.toLatin1(), fields);
                    // The compiled key must stay within 99 characters, and with the one-character
                    // mark in front within 100.
                    QVERIFY(compiled.length() <= 99);
                    const auto filtered =
                        dbase::KeyExpression::compile("FMARK+" + key.expression.toLatin1(), fields);
                    QVERIFY(filtered.length() <= 100);
                }
            }
        }
    }

    void descendingNameThenDescendingPrice() {
        openDb();
        addRecord(QStringLiteral("Beta"), 5);
        addRecord(QStringLiteral("Alpha"), 1);
        addRecord(QStringLiteral("Beta"), 20);
        addRecord(QStringLiteral("Alpha"), 7.5);
        QVERIFY(sortBy(kName, 1, kPrice, 1));
        // Both columns descend, so a descending tag holds the plain price, giving Beta 20, Beta 5,
        // Alpha 7.5, Alpha 1.
        QCOMPARE(m_book.index().keyExpression, QStringLiteral("NAME+STR(PRICE, 20, 4)"));
        QStringList got;
        DbfTable &t = m_book.data();
        for (t.first(); !t.eof(); t.next())
            got << QStringLiteral("%1 %2").arg(t.asString(kName)).arg(t.asFloat(kPrice));
        QCOMPARE(got, (QStringList{QStringLiteral("Beta 20"), QStringLiteral("Beta 5"),
                                   QStringLiteral("Alpha 7.5"), QStringLiteral("Alpha 1")}));
    }

    void lowerCaseFirstLetterFilesUnderZWithTheBareKey() {
        openDb();
        m_book.index().letterTabsOption = true;
        for (const char *n : {"apple", "Banana", "Zebra", "Apricot"})
            addRecord(QString::fromLatin1(n));
        // With a bare NAME, upper case sorts before lower case, so "apple" comes after "Zebra" and
        // is counted under Z.
        QVERIFY(sortBy(kName, 0, kProducer, 0)); // two columns: bare NAME, case counts
        QCOMPARE(names(), (QStringList{QStringLiteral("Apricot"), QStringLiteral("Banana"),
                                       QStringLiteral("Zebra"), QStringLiteral("apple")}));
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 2);
        QCOMPARE(m_book.index().letterCounts['A' - 'A'], 1);
        QCOMPARE(namesInLetter('Z'), (QStringList{QStringLiteral("Zebra"), QStringLiteral("apple")}));
        // one column: upper-cased, under A
        QVERIFY(sortBy(kName, 0));
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['A' - 'A'], 2);
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 1);
    }

    void tagsAreReused() {
        openDb();
        addRecord(QStringLiteral("x"), 1);
        // Tags the installed template's index already has before any sort.
        const int before = m_book.data().tags().size();
        QVERIFY(sortBy(kName, 0));
        QCOMPARE(m_book.data().tags().size(), before); // "UPPER(NAME)" is the template's IDX1
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX1"));
        QVERIFY(sortBy(kPrice, 1));
        const QString priceTag = m_book.data().currentTag();
        // A new tag is named "IDX" plus the tag count before it was added.
        QCOMPARE(priceTag, QStringLiteral("IDX%1").arg(before));
        QCOMPARE(m_book.data().tags().size(), before + 1);
        QVERIFY(sortBy(kName, 0));
        QVERIFY(sortBy(kPrice, 1));
        QCOMPARE(m_book.data().currentTag(), priceTag);
        QCOMPARE(m_book.data().tags().size(), before + 1);
        // Returning to an expression already present reuses its tag instead of adding one.
        QVERIFY(sortBy(0, 0));
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX0")); // entry order: the template's IDX0
        QVERIFY(m_book.index().writeChoice());

        // in a later run too
        m_book.index().choice = {kPrice, 1, 0, 0};
        QVERIFY(m_book.index().writeChoice());
        // Reopening loads the written choice and finds the existing price tag, with no new tag and
        // no prompt.
        openDb();
        QCOMPARE(m_book.index().choice.primary, kPrice);
        QCOMPARE(m_book.data().currentTag(), priceTag);
        QCOMPARE(m_book.data().tags().size(), before + 1);
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    // After a tag was deleted, "IDX" + the tag count may be taken: the next free number is used.
    void newTagNamesAvoidTakenOnes() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        // Two new tags on top of the template's IDX0 and IDX1.
        QVERIFY(sortBy(kPrice, 0)); // IDX2
        QVERIFY(sortBy(kPrice, 1)); // IDX3
        {
            DbfTable &t = m_book.data();
            // The table is reopened exclusively, with no current tag, to delete IDX2, then
            // reopened shared.
            t.close();
            t.setExclusive(true);
            t.setCurrentTag(QString());
            t.open();
            t.deleteTag(QStringLiteral("IDX2"));
            t.close();
            t.setExclusive(false);
            t.open();
        }
        QVERIFY(sortBy(kPurchased, 0));
        // Three tags remain, but "IDX3" is taken, so the new tag becomes IDX4.
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX4"));
        QVERIFY(m_book.prompt().shown.isEmpty());
    }

    void filteredTagsAndRanges() {
        openDb();
        m_book.index().letterTabsOption = true;
        addRecord(QStringLiteral("Mouse"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("Monitor"), 1, QStringLiteral("0"));
        addRecord(QStringLiteral("Modem"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("Laptop"), 1, QStringLiteral("2"));
        // Its first letter is above Z, so it is counted under Z.
        addRecord(QStringLiteral("Écran"), 1, QStringLiteral("0"));
        QVERIFY(sortBy(kName, 0));
        QCOMPARE(namesInLetter('M'),
                 (QStringList{QStringLiteral("Modem"), QStringLiteral("Monitor"), QStringLiteral("Mouse")}));
        QCOMPARE(namesInLetter('Z'), QStringList{QStringLiteral("Écran")}); // above Z counts under Z

        // the normal filter: a filtered tag, ranges within the marks
        m_book.index().filterState = FilterState::Normal;
        m_book.index().filterVariant = true;
        // Reapplied after the filter fields change, so the filtered tag is taken.
        QVERIFY(m_book.index().applySortIndex());
        QVERIFY(m_book.data().currentTag().startsWith(QLatin1String("IDXF")));
        QCOMPARE(m_book.index().filteredKeyExpression, QStringLiteral("FMARK+UPPER(NAME)"));
        // Only rows marked "2" are in range: "Monitor" is left out, "Laptop" counts under L, and Z
        // drops to 0.
        QCOMPARE(namesInLetter('M'), (QStringList{QStringLiteral("Modem"), QStringLiteral("Mouse")}));
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 2);
        QCOMPARE(m_book.index().letterCounts['L' - 'A'], 1);
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 0);

        // Reversed keeps the same tag and counts the other marks: "Monitor" under M and "Écran"
        // under Z.
        m_book.index().filterState = FilterState::Reversed;
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 1);
        QCOMPARE(m_book.index().letterCounts['Z' - 'A'], 1);

        // descending primary: each letter's range runs from its high end
        m_book.index().filterState = FilterState::AllRecords;
        m_book.index().filterVariant = false;
        // On a descending primary, each letter's rows come from its high end.
        QVERIFY(sortBy(kName, 1));
        QCOMPARE(namesInLetter('M'),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("Monitor"), QStringLiteral("Modem")}));
        m_book.index().countLetters();
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 3);

        // letter tabs off: the filter range only, and no letter range
        m_book.index().letterTabsOption = false;
        m_book.index().filterState = FilterState::Normal;
        m_book.index().filterVariant = true;
        QVERIFY(m_book.index().applySortIndex());
        // With letter tabs off no letter range is applied; only the three marked rows remain.
        QVERIFY(!m_book.index().applyLetterRange('M'));
        QCOMPARE(names().size(), 3);
    }

    void firstLetterAndAdjusting() {
        openDb();
        QVERIFY(sortBy(kName, 0));
        int redrawn = 0;
        m_book.index().letterCountChanged = [&](int) { ++redrawn; };
        DbfTable &t = m_book.data();
        // Names below A, empty ones included, count under A; those above Z, such as "Ö" and "~",
        // count under Z.
        for (const auto &[name, letter] : QList<QPair<QString, int>>{{QStringLiteral("mouse"), 'M'},
                                                                     {QString(), 'A'},
                                                                     {QStringLiteral("3D"), 'A'},
                                                                     {QStringLiteral("Ölfilter"), 'Z'},
                                                                     {QStringLiteral("~x"), 'Z'}}) {
            addRecord(name);
            QCOMPARE(m_book.index().firstLetter(t), letter);
        }
        m_book.index().letterCounts.fill(5);
        // Moves one record from B to M: 5 becomes 4 and 6.
        m_book.index().adjustLetterCounts('B', 'M');
        QCOMPARE(m_book.index().letterCounts['B' - 'A'], 4);
        QCOMPARE(m_book.index().letterCounts['M' - 'A'], 6);
        // An old letter of 0 takes nothing off, so only C is reported; the two calls give three
        // redraws in all.
        m_book.index().adjustLetterCounts(0, 'C');
        QCOMPARE(m_book.index().letterCounts['C' - 'A'], 6);
        QCOMPARE(redrawn, 3);
        QVERIFY(sortBy(kPrice, 0));
        // The primary is the price, not a text column, so there is no letter.
        QCOMPARE(m_book.index().firstLetter(), 0); // not a text column
    }

    void sortFile() {
        openDb();
        m_book.index().choice = {kName, 1, kPrice, 0};
        QVERIFY(m_book.index().writeChoice());
        const QString path = m_book.folders.databaseFolder + QStringLiteral("/data.idx");
        // The choice is stored as exactly these four bytes.
        QCOMPARE(test::readAll(path), QByteArray("\x02\x01\x0A\x00", 4));
        QVERIFY(m_book.index().loadChoice());
        QCOMPARE(m_book.index().choice, (SortIndex::Choice{kName, 1, kPrice, 0}));
        QCOMPARE(m_book.index().saved, m_book.index().choice);
        // A short file fails to load and leaves the default choice.
        test::writeAll(path, QByteArray("\x02\x01", 2));
        QVERIFY(!m_book.index().loadChoice());
        QCOMPARE(m_book.index().choice, SortIndex::Choice{});
        // A choice naming a column the table lacks is not taken; the default stays.
        test::writeAll(path, QByteArray("\xC8\x01\x00\x00", 4)); // a column the table does not have
        m_book.index().loadChoice();
        QCOMPARE(m_book.index().choice, SortIndex::Choice{});
        // With no sort file at all, loading fails and the default stays.
        QFile::remove(path);
        QVERIFY(!m_book.index().loadChoice());
        QCOMPARE(m_book.index().choice, SortIndex::Choice{});
    }

    // When no further tag fits into the index, the user is told and the old order stays.
    void tagLimitKeepsTheOldOrder() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        QVERIFY(sortBy(kName, 0));
        // fill the index with tags nobody uses
        {
            DbfTable &t = m_book.data();
            t.close();
            t.setExclusive(true);
            t.setCurrentTag(QString());
            t.open();
            // Fills up to MdxFile::kMaxTags, then reopens shared on IDX1 as before.
            for (int i = t.tags().size(); i < dbase::MdxFile::kMaxTags; ++i)
                t.addTag(QStringLiteral("FILL%1").arg(i), QStringLiteral("STR(PRICE, 20, %1)").arg(i % 5),
                         {i % 2 == 1, false});
            t.close();
            t.setExclusive(false);
            t.setCurrentTag(QStringLiteral("IDX1"));
            t.open();
        }
        // No free tag remains: the apply fails, the message is shown, and the saved Name choice,
        // its tag and the open table all stay.
        QVERIFY(!sortBy(kPurchased, 0));
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{cannotCreateIndexText});
        QCOMPARE(m_book.index().choice.primary, kName);
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX1"));
        QVERIFY(m_book.data().isOpen());
        QCOMPARE(m_book.data().rowCount(), 1);
    }

    // A change of filter state opens the table in the tag of the filtered key, or of the plain
    // key again; when that tag cannot be made, state and variant stay as they were and the sort
    // choice is not undone.
    void filterStateChanges() {
        openDb();
        m_book.index().letterTabsOption = false;
        addRecord(QStringLiteral("a"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("b"), 2, QStringLiteral("0"));
        addRecord(QStringLiteral("c"), 3, QStringLiteral("2"));
        QVERIFY(sortBy(kName, 0));
        // Price descending is now in force.
        QVERIFY(sortBy(kPrice, 1)); // the saved copy holds Name now
        const QString plainTag = m_book.data().currentTag();
        {
            DbfTable other;
            // A second handle on the same table keeps it from exclusive use while this block
            // lasts.
            test::openTable(other, m_book.folders.databaseFolder, QStringLiteral("data.dbf"));
            // The filtered tag does not exist yet and cannot be made while the second handle is
            // open, so state, variant, choice and tag stay.
            QVERIFY(!m_book.index().setFilterState(FilterState::Normal));
        }
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{cannotCreateIndexText});
        QCOMPARE(m_book.index().filterState, FilterState::AllRecords);
        QVERIFY(!m_book.index().filterVariant);
        QCOMPARE(m_book.index().choice.primary, kPrice);
        QCOMPARE(m_book.data().currentTag(), plainTag);

        // With the second handle closed, the filtered tag is made and the variant switched on.
        QVERIFY(m_book.index().setFilterState(FilterState::Normal));
        QVERIFY(m_book.index().filterVariant);
        const QString filteredTag = m_book.data().currentTag();
        QVERIFY(filteredTag.startsWith(QLatin1String("IDXF")));
        m_book.index().applyFilterRange();
        // Normal keeps the rows marked "2", in price descending order: "c", then "a".
        QCOMPARE(names(), (QStringList{QStringLiteral("c"), QStringLiteral("a")})); // price descending
        QVERIFY(m_book.index().setFilterState(FilterState::Reversed));
        QCOMPARE(m_book.data().currentTag(), filteredTag); // the same tag, another range
        m_book.index().applyFilterRange();
        QCOMPARE(names(), QStringList{QStringLiteral("b")});
        // AllRecords goes back to the plain tag; the sort choice is kept throughout.
        QVERIFY(m_book.index().setFilterState(FilterState::AllRecords));
        QVERIFY(!m_book.index().filterVariant);
        QCOMPARE(m_book.data().currentTag(), plainTag);
        m_book.index().applyFilterRange();
        QCOMPARE(names().size(), 3);
        QCOMPARE(m_book.index().choice.primary, kPrice);
    }

    // A table someone else holds cannot take a new tag: the message, and the old order stays.
    void heldTableKeepsTheOldOrder() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        QVERIFY(sortBy(kName, 0));
        DbfTable other;
        test::openTable(other, m_book.folders.databaseFolder, QStringLiteral("data.dbf"));
        // The table is open elsewhere, so no new tag can be made: the message, IDX1 and the Name
        // choice stay.
        QVERIFY(!sortBy(kPurchased, 1));
        QCOMPARE(m_book.prompt().shownTexts(), QStringList{cannotCreateIndexText});
        QCOMPARE(m_book.data().currentTag(), QStringLiteral("IDX1"));
        QCOMPARE(m_book.index().choice.primary, kName);
        // an existing tag needs no exclusive use
        QVERIFY(sortBy(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestSortIndex)
#include "tst_sortindex.moc"
