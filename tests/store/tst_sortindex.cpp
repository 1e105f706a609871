#include "app/folders.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/freshinstall.h"
#include "support/scriptedprompt.h"

#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::store;
using dbase::DbfTable;
using dbase::FieldDef;
using dbase::FieldList;

namespace {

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
    return {col("RECNUM", 'N', 10),   col("FMARK", 'C', 1),  col("NAME", 'C', 30),  col("LONGTEXT", 'C', 120),
            col("PRICE", 'N', 15, 2), col("BOUGHT", 'D', 8), col("NOTES", 'M', 10), col("PIC", 'B', 10),
            col("MID", 'C', 60),      col("SHORT", 'C', 10)};
}
enum { RecNum = 0, Mark, Name, LongText, Price, Bought, Notes, Pic, Mid, Short };

} // namespace

class TestSortIndex : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    app::Folders m_folders;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<SortIndex> m_index;

    // field numbers of the data template
    static constexpr int kName = kFirstFieldColumn; // field 1
    static constexpr int kPrice = 10;               // field 9
    static constexpr int kPurchased = 7;            // field 6
    static constexpr int kProducer = 3;             // field 2

    void openDb() {
        m_prompt.reset(); // before the next one installs itself
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_db = std::make_unique<Database>(m_folders);
        m_index = std::make_unique<SortIndex>(*m_db);
        m_db->afterDataOpened = [this](bool newTable) {
            if (newTable)
                m_index->resetChoice();
            else
                m_index->loadChoice();
            m_index->applySortIndex();
        };
        QVERIFY(m_db->openDatabase());
        m_prompt->shown.clear();
    }
    void addRecord(const QString &name, double price = 0, const QString &mark = QStringLiteral("0")) {
        DbfTable &t = m_db->data();
        t.append();
        t.setString(kFilterMarkColumn, mark);
        t.setString(kName, name);
        t.setFloat(kPrice, price);
        t.post();
    }
    bool sortBy(int primary, int pDesc, int secondary = 0, int sDesc = 0) {
        m_index->saveChoice();
        m_index->choice = {primary, pDesc, secondary, sDesc};
        return m_index->applySortIndex();
    }
    QStringList names() {
        QStringList out;
        DbfTable &t = m_db->data();
        for (t.first(); !t.eof(); t.next())
            out << t.asString(kName);
        return out;
    }
    QStringList namesInLetter(char l) {
        m_index->applyLetterRange(l);
        return names();
    }

private Q_SLOTS:
    void initTestCase() { Database::setRetryPauseForTesting(0); }

    void init() {
        m_index.reset();
        m_db.reset();
        m_prompt.reset();
        m_folders = test::freshInstall(m_dir.path());
    }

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
        QTest::newRow("text descending") << int(Name) << 1 << 0 << 0 << "UPPER(NAME)" << true;
        QTest::newRow("text of 120") << int(LongText) << 0 << 0 << 0 << "UPPER(SUBSTR(LONGTEXT, 1, 99))"
                                     << false;
        QTest::newRow("memo") << int(Notes) << 1 << 0 << 0 << "UPPER(MLINE(NOTES, 1))" << true;
        QTest::newRow("numeric") << int(Price) << 0 << 0 << 0 << "STR(PRICE, 20, 4)" << false;
        QTest::newRow("numeric descending")
            << int(Price) << 1 << 0 << 0 << "STR(999999999999999999-PRICE, 20, 4)" << false;
        QTest::newRow("date") << int(Bought) << 0 << 0 << 0 << "DTOS(BOUGHT)" << false;
        QTest::newRow("date descending")
            << int(Bought) << 1 << 0 << 0 << "STR({12/31/3099}-BOUGHT, 10, 0)" << false;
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
        QVERIFY(key.expression.size() <= SortIndex::kMaxExpressionLength);
        if (!expression.isEmpty())
            QCOMPARE(key.descending, descending);
    }

    // Every expression the template's columns can give compiles and fits a key, plain and filtered.
    void everyChoiceOfTheTemplateCompiles() {
        const FieldList fields = dataTemplateFields();
        for (int p = 0; p < fields.size(); ++p) {
            if (p == kFilterMarkColumn)
                continue;
            for (int s = 0; s < fields.size(); ++s) {
                for (int d = 0; d < 4; ++d) {
                    const SortIndex::Key key = SortIndex::buildKey({p, d & 1, s, d >> 1}, fields);
                    if (key.expression.isEmpty())
                        continue;
                    const auto compiled = dbase::KeyExpression::compile(key.expression.toLatin1(), fields);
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
        QCOMPARE(m_index->keyExpression, QStringLiteral("NAME+STR(PRICE, 20, 4)"));
        QStringList got;
        DbfTable &t = m_db->data();
        for (t.first(); !t.eof(); t.next())
            got << QStringLiteral("%1 %2").arg(t.asString(kName)).arg(t.asFloat(kPrice));
        QCOMPARE(got, (QStringList{QStringLiteral("Beta 20"), QStringLiteral("Beta 5"),
                                   QStringLiteral("Alpha 7.5"), QStringLiteral("Alpha 1")}));
    }

    void lowerCaseFirstLetterFilesUnderZWithTheBareKey() {
        openDb();
        m_index->letterTabsOption = true;
        for (const char *n : {"apple", "Banana", "Zebra", "Apricot"})
            addRecord(QString::fromLatin1(n));
        QVERIFY(sortBy(kName, 0, kProducer, 0)); // two columns: bare NAME, case counts
        QCOMPARE(names(), (QStringList{QStringLiteral("Apricot"), QStringLiteral("Banana"),
                                       QStringLiteral("Zebra"), QStringLiteral("apple")}));
        m_index->countLetters();
        QCOMPARE(m_index->letterCounts['Z' - 'A'], 2);
        QCOMPARE(m_index->letterCounts['A' - 'A'], 1);
        QCOMPARE(namesInLetter('Z'), (QStringList{QStringLiteral("Zebra"), QStringLiteral("apple")}));
        // one column: upper-cased, under A
        QVERIFY(sortBy(kName, 0));
        m_index->countLetters();
        QCOMPARE(m_index->letterCounts['A' - 'A'], 2);
        QCOMPARE(m_index->letterCounts['Z' - 'A'], 1);
    }

    void tagsAreReused() {
        openDb();
        addRecord(QStringLiteral("x"), 1);
        const int before = m_db->data().tags().size();
        QVERIFY(sortBy(kName, 0));
        QCOMPARE(m_db->data().tags().size(), before); // "UPPER(NAME)" is the template's IDX1
        QCOMPARE(m_db->data().currentTag(), QStringLiteral("IDX1"));
        QVERIFY(sortBy(kPrice, 1));
        const QString priceTag = m_db->data().currentTag();
        QCOMPARE(priceTag, QStringLiteral("IDX%1").arg(before));
        QCOMPARE(m_db->data().tags().size(), before + 1);
        QVERIFY(sortBy(kName, 0));
        QVERIFY(sortBy(kPrice, 1));
        QCOMPARE(m_db->data().currentTag(), priceTag);
        QCOMPARE(m_db->data().tags().size(), before + 1);
        QVERIFY(sortBy(0, 0));
        QCOMPARE(m_db->data().currentTag(), QStringLiteral("IDX0")); // entry order: the template's IDX0
        QVERIFY(m_index->writeChoice());

        // in a later run too
        m_index->choice = {kPrice, 1, 0, 0};
        QVERIFY(m_index->writeChoice());
        m_index.reset();
        m_db.reset();
        openDb();
        QCOMPARE(m_index->choice.primary, kPrice);
        QCOMPARE(m_db->data().currentTag(), priceTag);
        QCOMPARE(m_db->data().tags().size(), before + 1);
        QVERIFY(m_prompt->shown.isEmpty());
    }

    // After a tag was deleted, "IDX" + the tag count may be taken: the next free number is used.
    void newTagNamesAvoidTakenOnes() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        QVERIFY(sortBy(kPrice, 0)); // IDX2
        QVERIFY(sortBy(kPrice, 1)); // IDX3
        {
            DbfTable &t = m_db->data();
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
        QCOMPARE(m_db->data().currentTag(), QStringLiteral("IDX4"));
        QVERIFY(m_prompt->shown.isEmpty());
    }

    void filteredTagsAndRanges() {
        openDb();
        m_index->letterTabsOption = true;
        addRecord(QStringLiteral("Mouse"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("Monitor"), 1, QStringLiteral("0"));
        addRecord(QStringLiteral("Modem"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("Laptop"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("Écran"), 1, QStringLiteral("0"));
        QVERIFY(sortBy(kName, 0));
        QCOMPARE(namesInLetter('M'),
                 (QStringList{QStringLiteral("Modem"), QStringLiteral("Monitor"), QStringLiteral("Mouse")}));
        QCOMPARE(namesInLetter('Z'), QStringList{QStringLiteral("Écran")}); // above Z counts under Z

        // the normal filter: a filtered tag, ranges within the marks
        m_index->filterState = FilterState::Normal;
        m_index->filterVariant = true;
        QVERIFY(m_index->applySortIndex());
        QVERIFY(m_db->data().currentTag().startsWith(QLatin1String("IDXF")));
        QCOMPARE(m_index->filteredKeyExpression, QStringLiteral("FMARK+UPPER(NAME)"));
        QCOMPARE(namesInLetter('M'), (QStringList{QStringLiteral("Modem"), QStringLiteral("Mouse")}));
        m_index->countLetters();
        QCOMPARE(m_index->letterCounts['M' - 'A'], 2);
        QCOMPARE(m_index->letterCounts['L' - 'A'], 1);
        QCOMPARE(m_index->letterCounts['Z' - 'A'], 0);

        m_index->filterState = FilterState::Reversed;
        m_index->countLetters();
        QCOMPARE(m_index->letterCounts['M' - 'A'], 1);
        QCOMPARE(m_index->letterCounts['Z' - 'A'], 1);

        // descending primary: each letter's range runs from its high end
        m_index->filterState = FilterState::AllRecords;
        m_index->filterVariant = false;
        QVERIFY(sortBy(kName, 1));
        QCOMPARE(namesInLetter('M'),
                 (QStringList{QStringLiteral("Mouse"), QStringLiteral("Monitor"), QStringLiteral("Modem")}));
        m_index->countLetters();
        QCOMPARE(m_index->letterCounts['M' - 'A'], 3);

        // letter tabs off: the filter range only, and no letter range
        m_index->letterTabsOption = false;
        m_index->filterState = FilterState::Normal;
        m_index->filterVariant = true;
        QVERIFY(m_index->applySortIndex());
        QVERIFY(!m_index->applyLetterRange('M'));
        QCOMPARE(names().size(), 3);
    }

    void firstLetterAndAdjusting() {
        openDb();
        QVERIFY(sortBy(kName, 0));
        int redrawn = 0;
        m_index->letterCountChanged = [&](int) { ++redrawn; };
        DbfTable &t = m_db->data();
        for (const auto &[name, letter] : QList<QPair<QString, int>>{{QStringLiteral("mouse"), 'M'},
                                                                     {QString(), 'A'},
                                                                     {QStringLiteral("3D"), 'A'},
                                                                     {QStringLiteral("Ölfilter"), 'Z'},
                                                                     {QStringLiteral("~x"), 'Z'}}) {
            addRecord(name);
            QCOMPARE(m_index->firstLetter(t), letter);
        }
        m_index->letterCounts.fill(5);
        m_index->adjustLetterCounts('B', 'M');
        QCOMPARE(m_index->letterCounts['B' - 'A'], 4);
        QCOMPARE(m_index->letterCounts['M' - 'A'], 6);
        m_index->adjustLetterCounts(0, 'C');
        QCOMPARE(m_index->letterCounts['C' - 'A'], 6);
        QCOMPARE(redrawn, 3);
        QVERIFY(sortBy(kPrice, 0));
        QCOMPARE(m_index->firstLetter(), 0); // not a text column
    }

    void sortFile() {
        openDb();
        m_index->choice = {kName, 1, kPrice, 0};
        QVERIFY(m_index->writeChoice());
        const QString path = m_folders.databaseFolder + QStringLiteral("/data.idx");
        QCOMPARE(test::readAll(path), QByteArray("\x02\x01\x0A\x00", 4));
        QVERIFY(m_index->loadChoice());
        QCOMPARE(m_index->choice, (SortIndex::Choice{kName, 1, kPrice, 0}));
        QCOMPARE(m_index->saved, m_index->choice);
        test::writeAll(path, QByteArray("\x02\x01", 2));
        QVERIFY(!m_index->loadChoice());
        QCOMPARE(m_index->choice, SortIndex::Choice{});
        test::writeAll(path, QByteArray("\xC8\x01\x00\x00", 4)); // a column the table does not have
        m_index->loadChoice();
        QCOMPARE(m_index->choice, SortIndex::Choice{});
        QFile::remove(path);
        QVERIFY(!m_index->loadChoice());
        QCOMPARE(m_index->choice, SortIndex::Choice{});
    }

    // When no further tag fits into the index, the user is told and the old order stays.
    void tagLimitKeepsTheOldOrder() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        QVERIFY(sortBy(kName, 0));
        // fill the index with tags nobody uses
        {
            DbfTable &t = m_db->data();
            t.close();
            t.setExclusive(true);
            t.setCurrentTag(QString());
            t.open();
            for (int i = t.tags().size(); i < dbase::MdxFile::kMaxTags; ++i)
                t.addTag(QStringLiteral("FILL%1").arg(i), QStringLiteral("STR(PRICE, 20, %1)").arg(i % 5),
                         {i % 2 == 1, false});
            t.close();
            t.setExclusive(false);
            t.setCurrentTag(QStringLiteral("IDX1"));
            t.open();
        }
        QVERIFY(!sortBy(kPurchased, 0));
        QCOMPARE(m_prompt->shownTexts(), QStringList{SortIndex::kCannotCreateIndex});
        QCOMPARE(m_index->choice.primary, kName);
        QCOMPARE(m_db->data().currentTag(), QStringLiteral("IDX1"));
        QVERIFY(m_db->data().isOpen());
        QCOMPARE(m_db->data().rowCount(), 1);
    }

    // A change of filter state opens the table in the tag of the filtered key, or of the plain
    // key again; when that tag cannot be made, state and variant stay as they were and the sort
    // choice is not undone.
    void filterStateChanges() {
        openDb();
        m_index->letterTabsOption = false;
        addRecord(QStringLiteral("a"), 1, QStringLiteral("2"));
        addRecord(QStringLiteral("b"), 2, QStringLiteral("0"));
        addRecord(QStringLiteral("c"), 3, QStringLiteral("2"));
        QVERIFY(sortBy(kName, 0));
        QVERIFY(sortBy(kPrice, 1)); // the saved copy holds Name now
        const QString plainTag = m_db->data().currentTag();
        {
            DbfTable other;
            test::openTable(other, m_folders.databaseFolder, QStringLiteral("data.dbf"));
            QVERIFY(!m_index->setFilterState(FilterState::Normal));
        }
        QCOMPARE(m_prompt->shownTexts(), QStringList{SortIndex::kCannotCreateIndex});
        QCOMPARE(m_index->filterState, FilterState::AllRecords);
        QVERIFY(!m_index->filterVariant);
        QCOMPARE(m_index->choice.primary, kPrice);
        QCOMPARE(m_db->data().currentTag(), plainTag);

        QVERIFY(m_index->setFilterState(FilterState::Normal));
        QVERIFY(m_index->filterVariant);
        const QString filteredTag = m_db->data().currentTag();
        QVERIFY(filteredTag.startsWith(QLatin1String("IDXF")));
        m_index->applyFilterRange();
        QCOMPARE(names(), (QStringList{QStringLiteral("c"), QStringLiteral("a")})); // price descending
        QVERIFY(m_index->setFilterState(FilterState::Reversed));
        QCOMPARE(m_db->data().currentTag(), filteredTag); // the same tag, another range
        m_index->applyFilterRange();
        QCOMPARE(names(), QStringList{QStringLiteral("b")});
        QVERIFY(m_index->setFilterState(FilterState::AllRecords));
        QVERIFY(!m_index->filterVariant);
        QCOMPARE(m_db->data().currentTag(), plainTag);
        m_index->applyFilterRange();
        QCOMPARE(names().size(), 3);
        QCOMPARE(m_index->choice.primary, kPrice);
    }

    // A table someone else holds cannot take a new tag: the message, and the old order stays.
    void heldTableKeepsTheOldOrder() {
        openDb();
        addRecord(QStringLiteral("a"), 1);
        QVERIFY(sortBy(kName, 0));
        DbfTable other;
        test::openTable(other, m_folders.databaseFolder, QStringLiteral("data.dbf"));
        QVERIFY(!sortBy(kPurchased, 1));
        QCOMPARE(m_prompt->shownTexts(), QStringList{SortIndex::kCannotCreateIndex});
        QCOMPARE(m_db->data().currentTag(), QStringLiteral("IDX1"));
        QCOMPARE(m_index->choice.primary, kName);
        // an existing tag needs no exclusive use
        QVERIFY(sortBy(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestSortIndex)
#include "tst_sortindex.moc"
