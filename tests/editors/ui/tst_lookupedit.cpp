// The lookup editor: the items of its list sorted, text that is not in the list, and a list
// that is missing, made from the template or not.

#include "editors/lookuplist.h"
#include "editors/ui/lookupedit.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"
#include "support/scriptedprompt.h"
#include "support/ui/editortest.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

using namespace gb;
using namespace gb::editors;

class TestLookupEdit : public QObject {
    Q_OBJECT

    test::ListFolders m_folders;
    // Folder that holds the template tables.
    QString program() const { return m_folders.program(); }
    // Folder that holds the list tables.
    QString data() const { return m_folders.data(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void lookupItemsSorted();
    void lookupKeepsTextNotInList();
    void lookupMissingListMadeFromTemplate();
    void lookupMissingListWithoutTemplate();
    void lookupTemplateMissing();
};

// Runs once and puts the template tables into the program folder; later tests make missing lists
// from these.
void TestLookupEdit::initTestCase() {
    QVERIFY(m_folders.isValid());
    QVERIFY(QDir().mkpath(program()));
    store::ensureTemplateTables(program());
}

// Runs before each test and clears the data folder, so every test starts with no list files.
void TestLookupEdit::init() {
    QDir(data()).removeRecursively();
    QVERIFY(QDir().mkpath(data()));
}

void TestLookupEdit::lookupItemsSorted() {
    // The table holds the items unsorted; the editor sorts them.
    m_folders.makeList(QStringLiteral("list1.dbf"),
                       {QStringLiteral("Zeta"), QStringLiteral("Acme"), QStringLiteral("Bolt")});
    LookupEdit e;
    // The box is editable, so text that is not in the list can be typed.
    QVERIFY(e.isEditable());
    QCOMPARE(e.toolTip(), QStringLiteral("Lookup Field - click on the down arrow to see the choices"));
    e.setListTable(data(), QStringLiteral("list1.dbf"));
    QCOMPARE(e.listFolder(), data());
    QCOMPARE(e.listFileName(), QStringLiteral("list1.dbf"));
    QCOMPARE(e.items(),
             (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Zeta")}));

    // A new item in the table shows after a reload.
    dbase::DbfTable t;
    t.setFolder(data());
    t.setFileName(QStringLiteral("list1.dbf"));
    t.open();
    t.append();
    t.setString(kListItemColumn, QStringLiteral("Cobalt"));
    // The new row is posted and saved to the file, so a fresh read of the table sees it. Reload
    // reads the table again instead of keeping the earlier items, and "Cobalt" sorts in between
    // Bolt and Zeta.
    t.post();
    t.saveChanges();
    e.reload();
    QCOMPARE(e.items(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Cobalt"),
                                     QStringLiteral("Zeta")}));
}

void TestLookupEdit::lookupKeepsTextNotInList() {
    m_folders.makeList(QStringLiteral("list2.dbf"), {QStringLiteral("Mouse"), QStringLiteral("Keyboard")});
    LookupEdit e;
    e.setListTable(data(), QStringLiteral("list2.dbf"));
    e.setText(QStringLiteral("Scanner"));
    QCOMPARE(e.text(), QStringLiteral("Scanner"));
    QCOMPARE(e.count(), 2); // not added by setting it
    e.reload();
    // Reload keeps the current text even when it is not among the items.
    QCOMPARE(e.text(), QStringLiteral("Scanner"));
    e.setText(QStringLiteral("Mouse"));
    QCOMPARE(e.text(), QStringLiteral("Mouse"));
    e.setText(QString());
    QCOMPARE(e.text(), QString());
    // Enter in the box does not put the text into the list.
    e.setText(QStringLiteral("Printer"));
    QTest::keyClick(e.lineEdit(), Qt::Key_Return);
    QCOMPARE(e.count(), 2);
    QCOMPARE(e.text(), QStringLiteral("Printer"));
}

void TestLookupEdit::lookupMissingListMadeFromTemplate() {
    // ScriptedPrompt records each message the editor would show, so the test can check whether any
    // was shown.
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setTemplateFolder(program());
    // The list is missing but a template folder is set, so the list is made as an empty table with
    // no message, and readLookupList reads it without error.
    e.setListTable(data(), QStringLiteral("list3.dbf"));
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list3.dbf"))));
    QCOMPARE(e.count(), 0);
    QVERIFY(readLookupList(data(), QStringLiteral("list3.dbf")).ok);
}

// With no template folder set, a missing list is neither made nor reported, and the text already
// in the box stays.
void TestLookupEdit::lookupMissingListWithoutTemplate() {
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setText(QStringLiteral("kept"));
    e.setListTable(data(), QStringLiteral("list4.dbf"));
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(e.count(), 0);
    QCOMPARE(e.text(), QStringLiteral("kept"));
    QVERIFY(!QFileInfo::exists(QDir(data()).filePath(QStringLiteral("list4.dbf"))));
}

// The template folder does not exist, so the list can't be made. One error prompt names the list's
// path, and the list stays empty.
void TestLookupEdit::lookupTemplateMissing() {
    test::ScriptedPrompt prompt;
    LookupEdit e;
    e.setTemplateFolder(m_folders.filePath(QStringLiteral("nowhere")));
    e.setListTable(data(), QStringLiteral("list5.dbf"));
    // The expected text comes from the same message function with the path in native separators,
    // so this checks which path is reported, not the wording.
    QCOMPARE(prompt.shownTexts(), QStringList{cannotCreateListMessage(QDir::toNativeSeparators(
                                      QDir(data()).filePath(QStringLiteral("list5.dbf"))))});
    QCOMPARE(prompt.shown.first().icon, Prompt::Icon::Error);
    QCOMPARE(e.count(), 0);
}

QTEST_MAIN(TestLookupEdit)
#include "tst_lookupedit.moc"
