/*
 * Tests the reading and creating of lookup lists, dBASE tables with an item column and an index
 * tag. initTestCase() writes the template tables once into a program folder, and init() empties
 * the data folder before every test and every data row. createLookupList builds a list in the data
 * folder from the template, and readLookupList returns a result whose ok, found, items and error
 * fields the tests check. The append helper writes records through the same table class the
 * program uses, so the reads see real files.
 */
#include "app/folders.h"
#include "editors/lookuplist.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::editors;

class TestLookupList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The program and data folders both live inside one temporary directory, which is removed
    // along with the test object.
    QString program() const { return m_dir.filePath(QStringLiteral("prog")); }
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    // The list template's path inside the program folder, joined the way the program itself joins
    // it.
    QString listTemplate() const { return app::Folders::join(program(), store::kListTemplate); }

    // Each item gets its own record, posted before the next append; saveChanges at the end writes
    // them all to the file.
    void append(const QString &folder, const QString &fileName, const QStringList &items) {
        dbase::DbfTable t;
        t.setFolder(folder);
        t.setFileName(fileName);
        t.open();
        for (const QString &item : items) {
            t.append();
            t.setString(kListItemColumn, item);
            t.post();
        }
        t.saveChanges();
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void readsInTagOrder_data();
    void readsInTagOrder();
    void missingTable();
    void createdFromTemplate();
    void createLeavesExistingTableAlone();
    void createFailsWithoutTemplate();
    void tableWithoutTagIsSorted();
    void readWhileAnotherHasItOpen();
};

void TestLookupList::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(program()));
    store::ensureTemplateTables(program());
    QVERIFY(QFileInfo::exists(listTemplate()));
}

void TestLookupList::init() {
    QDir(data()).removeRecursively();
    QVERIFY(QDir().mkpath(data()));
}

void TestLookupList::readsInTagOrder_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("producers") << QStringList{QStringLiteral("Zeta"), QStringLiteral("Acme"),
                                              QStringLiteral("Bolt")}
                               << QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"),
                                              QStringLiteral("Zeta")};
    // The tag orders by character code: capitals before small letters.
    QTest::newRow("letter case") << QStringList{QStringLiteral("acorn"), QStringLiteral("Acme"),
                                                QStringLiteral("Zeta")}
                                 << QStringList{QStringLiteral("Acme"), QStringLiteral("Zeta"),
                                                QStringLiteral("acorn")};
    // Blank items and duplicates survive the read; 'A ' comes back as 'A' without its trailing
    // space, and the empty item sorts first.
    QTest::newRow("duplicates and blanks kept")
        << QStringList{QStringLiteral("B"), QString(), QStringLiteral("B"), QStringLiteral("A ")}
        << QStringList{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")};
    QTest::newRow("empty list") << QStringList() << QStringList();
}

// Every row reuses the same file name, which works because init() clears the data folder before
// each row.
void TestLookupList::readsInTagOrder() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, sorted);
    const QString file = QStringLiteral("list1.dbf");
    QVERIFY(createLookupList(listTemplate(), data(), file));
    append(data(), file, items);
    const LookupListRead r = readLookupList(data(), file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.found);
    QCOMPARE(r.items, sorted);
}

// A table that was never created reads as neither ok nor found, with no items and with an error
// text.
void TestLookupList::missingTable() {
    const LookupListRead r = readLookupList(data(), QStringLiteral("list3.dbf"));
    QVERIFY(!r.ok);
    QVERIFY(!r.found);
    QVERIFY(r.items.isEmpty());
    QVERIFY(!r.error.isEmpty());
}

// Creating a list gives both the .dbf file and a matching .mdx index file; the new table is empty,
// has the ITEM column and carries the list tag.
void TestLookupList::createdFromTemplate() {
    const QString file = QStringLiteral("list3.dbf");
    QString error;
    QVERIFY(createLookupList(listTemplate(), data(), file, &error));
    QVERIFY(QFileInfo::exists(QDir(data()).filePath(file)));
    QVERIFY(QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list3.mdx"))));
    const LookupListRead r = readLookupList(data(), file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.items.isEmpty());

    dbase::DbfTable t;
    t.setFolder(data());
    t.setFileName(file);
    t.open();
    QCOMPARE(t.field(kListItemColumn).name, QByteArray("ITEM"));
    bool hasTag = false;
    for (const dbase::TagInfo &tag : t.tags())
        hasTag = hasTag || tag.name == kListTag;
    QVERIFY(hasTag);
}

// A second create on an existing table succeeds without replacing it, so the item appended after
// the first create is still there.
void TestLookupList::createLeavesExistingTableAlone() {
    const QString file = QStringLiteral("list2.dbf");
    QVERIFY(createLookupList(listTemplate(), data(), file));
    append(data(), file, {QStringLiteral("Kept")});
    QVERIFY(createLookupList(listTemplate(), data(), file));
    QCOMPARE(readLookupList(data(), file).items, QStringList{QStringLiteral("Kept")});
}

// With no template at the given path, creation fails, fills in the error and leaves no table
// behind in the data folder.
void TestLookupList::createFailsWithoutTemplate() {
    QString error;
    QVERIFY(!createLookupList(m_dir.filePath(QStringLiteral("nowhere/list.dbf")), data(),
                              QStringLiteral("list4.dbf"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list4.dbf"))));
}

// A table created from the template fields with no tag still comes back in sorted order.
void TestLookupList::tableWithoutTagIsSorted() {
    const QString file = QStringLiteral("list5.dbf");
    dbase::engine::createTable(data(), file, store::listTemplateFields(), false);
    append(data(), file, {QStringLiteral("Mouse"), QStringLiteral("Cable"), QStringLiteral("Keyboard")});
    const LookupListRead r = readLookupList(data(), file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.items,
             (QStringList{QStringLiteral("Cable"), QStringLiteral("Keyboard"), QStringLiteral("Mouse")}));
}

// Another table object keeps the file open during the read, and the read still succeeds and
// returns the items in tag order.
void TestLookupList::readWhileAnotherHasItOpen() {
    const QString file = QStringLiteral("list1.dbf");
    QVERIFY(createLookupList(listTemplate(), data(), file));
    append(data(), file, {QStringLiteral("B"), QStringLiteral("A")});
    dbase::DbfTable other;
    other.setFolder(data());
    other.setFileName(file);
    other.open(); // shared, as every lookup editor has it
    const LookupListRead r = readLookupList(data(), file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.items, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

QTEST_GUILESS_MAIN(TestLookupList)
#include "tst_lookuplist.moc"
