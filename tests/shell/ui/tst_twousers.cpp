// Two copies of the program on one data folder, as a small team uses it: this test program
// drives one copy through its window, and another copy runs in a process of its own.
#include "platform/dbase/table.h"
#include "search/ui/finddialog.h"
#include "shell/appcontext.h"
#include "shell/shutdownmarker.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/sharedfolderwatch.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace gb;
using namespace gb::shell;

namespace {

const QString kOutOfDate = QStringLiteral("The list was out of date and has been refreshed: another user has "
                                          "changed or deleted that record.\rPlease choose again.");
const QString kGone = QStringLiteral("That record has been deleted by another user.");

QStringList namesIn(const QString &folder) {
    dbase::DbfTable t;
    test::openTable(t, folder, QStringLiteral("data.dbf"));
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asString(store::kFirstFieldColumn).trimmed();
    return out;
}

} // namespace

class TestTwoUsers : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    QString data() const { return m_folder.data(); }
    std::unique_ptr<test::ModalWindows> m_modals;

    std::unique_ptr<ProgramBody> startProgram() { return m_folder.start(); }

    // This copy makes the database with its records and sorts it by Name.
    std::unique_ptr<ProgramBody> startWith(const QStringList &names, bool byName = true) {
        auto body = startProgram();
        if (!body)
            return nullptr;
        test::BookDriver book(*body);
        for (const QString &n : names) {
            book.typeInto(1, n);
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        if (byName)
            book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Name:"));
        return body;
    }

private Q_SLOTS:
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }

    void init() {
        m_folder.reset();
        m_modals = std::make_unique<test::ModalWindows>();
        m_modals->answer(QStringLiteral("DeleteDlg1"), [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("E_Confirm"))->setText(QStringLiteral("YES"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
    }

    void cleanup() {
        QVERIFY2(m_modals->unexpected.isEmpty(), qPrintable(m_modals->unexpected.join(QLatin1Char(','))));
        m_modals.reset();
    }

    // A line that still shows the record that stood there before another user added one in
    // front of it: its commands do nothing to the record now there; the page is refilled.
    void aStaleLineActsOnNothing_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("menuOpenBefore"); // the menu was open when the other user added
        for (const char *item : {"Delete Record", "Copy Record", "Paste Record"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, menu opened after").arg(QLatin1String(item))))
                << QString::fromLatin1(item) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, menu open before").arg(QLatin1String(item))))
                << QString::fromLatin1(item) << true;
        }
    }
    void aStaleLineActsOnNothing() {
        QFETCH(QString, item);
        QFETCH(bool, menuOpenBefore);
        test::ScriptedPrompt prompt;
        auto body = startWith({QStringLiteral("Apple"), QStringLiteral("Avocado"), QStringLiteral("Banana")});
        QVERIFY(body);
        test::BookDriver book(*body);
        book.clickLetter('B');
        book.clickLine(0); // Banana on the right page: the A lines are others
        QVERIFY(book.chooseLineMenuItem(0, QStringLiteral("Copy Record"))); // the buffer holds Banana
        book.clickLetter('A');
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Apple"), QStringLiteral("Avocado")}));
        prompt.shown.clear();

        test::OtherCopy other(m_folder.root());
        if (menuOpenBefore)
            book.rightClickLine(0);
        QVERIFY(other.add({QStringLiteral("A aaa inserted by the other copy")}) != 0);
        if (menuOpenBefore)
            QVERIFY(test::BookDriver::clickMenuItem(item));
        else
            QVERIFY(!book.chooseLineMenuItem(0, item)); // the menu does not open on a stale line
        QCOMPARE(prompt.shownTexts(), QStringList{kOutOfDate});
        // Nothing happened to the record now at that place, and the page shows it.
        QCOMPARE(namesIn(data()),
                 (QStringList{QStringLiteral("Apple"), QStringLiteral("Avocado"), QStringLiteral("Banana"),
                              QStringLiteral("A aaa inserted by the other copy")}));
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("A aaa inserted by the other copy"),
                                                QStringLiteral("Apple"), QStringLiteral("Avocado")}));
        // Chosen again on the refreshed line, the command works on the record shown.
        prompt.shown.clear();
        QVERIFY(
            book.chooseLineMenuItem(book.lineOf(QStringLiteral("Apple")), QStringLiteral("Delete Record")));
        QVERIFY(!namesIn(data()).contains(QStringLiteral("Apple")));
        QVERIFY(namesIn(data()).contains(QStringLiteral("A aaa inserted by the other copy")));
        body->shutDown();
    }

    // In Entry Order a line whose record the other user deleted would have deleted the record
    // after it.
    void aStaleLineInEntryOrderDeletesNothing() {
        test::ScriptedPrompt prompt;
        auto body = startWith({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, false);
        QVERIFY(body);
        test::BookDriver book(*body);
        book.clickLine(2); // Three on the right page
        test::OtherCopy other(m_folder.root());
        const QStringList before = book.lineTexts();
        QCOMPARE(before,
                 (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
        QCOMPARE(other.ask(QStringLiteral("delete %1").arg(book.left()->shownLines()[0].recordNumber)),
                 QStringLiteral("ok"));
        prompt.shown.clear();
        book.rightClickLine(0);
        QCOMPARE(prompt.shownTexts(), QStringList{kOutOfDate});
        QCOMPARE(namesIn(data()), (QStringList{QStringLiteral("Two"), QStringLiteral("Three")}));
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Two"), QStringLiteral("Three")}));
        body->shutDown();
    }

    // A click on a stale line shows the record the line showed, wherever it stands now; when
    // it is gone the user is told and the page refilled.
    void aStaleClickShowsTheClickedRecordOrSaysItIsGone() {
        test::ScriptedPrompt prompt;
        auto body = startWith({QStringLiteral("Apple"), QStringLiteral("Avocado"), QStringLiteral("Banana")});
        QVERIFY(body);
        test::BookDriver book(*body);
        book.clickLetter('B');
        book.clickLine(0);
        book.clickLetter('A');
        test::OtherCopy other(m_folder.root());
        QVERIFY(other.add({QStringLiteral("A aaa inserted by the other copy")}) != 0);
        book.clickLine(1); // showed Avocado, which stands on line 2 now
        QCOMPARE(book.fieldText(1), QStringLiteral("Avocado"));
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("A aaa inserted by the other copy"),
                                                QStringLiteral("Apple"), QStringLiteral("Avocado")}));
        QCOMPARE(other.ask(QStringLiteral("delete %1").arg(book.left()->shownLines()[1].recordNumber)),
                 QStringLiteral("ok"));
        prompt.shown.clear();
        book.clickLine(1); // showed Apple, which is gone
        QCOMPARE(prompt.shownTexts(), QStringList{kGone});
        QCOMPARE(book.fieldText(1), QStringLiteral("Avocado")); // still shown
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("A aaa inserted by the other copy"),
                                                QStringLiteral("Avocado")}));
        body->shutDown();
    }

    // Synchronize on a record the other user deleted (it held the record, so this copy showed
    // it in use): the neighbour of where it stood, and a word about it.
    void synchronizeOnADeletedRecordShowsItsNeighbour() {
        test::ScriptedPrompt prompt;
        auto body = startWith({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                               QStringLiteral("Delta")},
                              false);
        QVERIFY(body);
        test::BookDriver book(*body);
        book.clickLine(0);
        test::OtherCopy other(m_folder.root());
        const uint32_t bravo = book.left()->shownLines()[1].recordNumber;
        QCOMPARE(other.ask(QStringLiteral("hold %1").arg(bravo)), QStringLiteral("ok"));
        book.clickLine(1);
        QVERIFY(body->rightPage()->page().isInUse());
        QCOMPARE(book.fieldText(1), QStringLiteral("Bravo"));
        QCOMPARE(other.ask(QStringLiteral("release")), QStringLiteral("ok"));
        QCOMPARE(other.ask(QStringLiteral("delete %1").arg(bravo)), QStringLiteral("ok"));
        prompt.shown.clear();
        QVERIFY(book.clickRecordButton("B_Sync"));
        QCOMPARE(prompt.shownTexts(), QStringList{kGone});
        QCOMPARE(book.fieldText(1), QStringLiteral("Charlie")); // not the last record
        body->shutDown();
    }

    // The other copy's new record comes into view when the window is activated, without a
    // click; nothing is read again while nothing changed.
    void otherUsersRecordsComeIntoView() {
        test::ScriptedPrompt prompt;
        auto body = startWith({QStringLiteral("Alpha"), QStringLiteral("Bravo")}, false);
        QVERIFY(body);
        test::BookDriver book(*body);
        book.clickLine(0);
        book.typeInto(5, QStringLiteral("typing")); // the user is busy on the right page
        SharedFolderWatch *watch = body->book()->folderWatch();
        QVERIFY(watch);
        watch->seen();
        QVERIFY(!watch->look()); // nothing changed
        test::OtherCopy other(m_folder.root());
        QVERIFY(other.add({QStringLiteral("Charlie")}) != 0);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(body->mainWindow(), &activate);
        QCOMPARE(book.lineTexts(),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
        QCOMPARE(book.fieldText(1), QStringLiteral("Alpha"));  // the shown record stays
        QCOMPARE(book.fieldText(5), QStringLiteral("typing")); // with what the user typed
        QCOMPARE(body->rightPage()->positionLabel()->text(), QStringLiteral("1"));
        QCOMPARE(body->rightPage()->percentLabel()->text(), QStringLiteral("33%"));
        const int refreshes = watch->refreshCount();
        QVERIFY(!watch->look());
        QCOMPARE(watch->refreshCount(), refreshes);
        // And by the timer alone, while the user does nothing.
        QVERIFY(other.add({QStringLiteral("Delta")}) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(book.lineTexts().contains(QStringLiteral("Delta")),
                                 SharedFolderWatch::kIntervalMs * 3);
        body->shutDown();
    }

    // A sort refused while the other copy has the table keeps the filter that was in force, so
    // the records listed are still those of the order and filter the button shows.
    void aRefusedSortKeepsTheFilter() {
        test::ScriptedPrompt prompt;
        auto body =
            startWith({QStringLiteral("Printer B"), QStringLiteral("Laptop"), QStringLiteral("Printer A")});
        QVERIFY(body);
        test::BookDriver book(*body);
        QVERIFY(book.chooseSortMenuItem(3, QStringLiteral("Normal Filter")));
        QVERIFY(book.chooseSortMenuItem(3, QStringLiteral("All Records")));
        book.key(Qt::Key_F, Qt::ControlModifier);
        search::FindDialog *find = search::FindDialog::instance();
        find->nonStopBox()->setChecked(true);
        find->textBox()->setEditText(QStringLiteral("printer"));
        QTest::mouseClick(find->findButton(), Qt::LeftButton);
        QTRY_COMPARE(body->context().sortIndex()->filterState, store::FilterState::Normal);
        QTest::mouseClick(find->closeButton(), Qt::LeftButton);
        book.clickLetter('P');
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Printer A"), QStringLiteral("Printer B")}));

        test::OtherCopy other(m_folder.root());
        prompt.shown.clear();
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Serial #:")));
        QCOMPARE(prompt.shownTexts(),
                 QStringList{QStringLiteral("Unable to create Index!\rDatabase may be used by someone else - "
                                            "this function requires Exclusive Database Use.")});
        QCOMPARE(body->context().sortIndex()->filterState, store::FilterState::Normal);
        QCOMPARE(book.left()->sortButton()->filterState(), store::FilterState::Normal);
        QCOMPARE(book.left()->sortButton()->label1(), QStringLiteral("Name:"));
        book.clickLetter('P');
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Printer A"), QStringLiteral("Printer B")}));
        book.clickLetter('L');
        QVERIFY(book.lineTexts().isEmpty()); // the laptop was not found
        body->shutDown();
    }

    // The run marker with two copies: a copy starting while another runs is not warned; the
    // mark says stopped only after the last copy ended; a copy killed after the other ended
    // normally is reported at the next start.
    void theRunMarkerTellsARunningCopyFromACrashedOne() {
        const QString warning = QStringLiteral(
            "Halvard Gearbook was not Closed normally!\rIt is STRONGLY recommended that you "
            "Restore the last used database from your backup. For more information click on Help.");
        {
            test::ScriptedPrompt prompt;
            auto body = startWith({QStringLiteral("Alpha")}, false); // a first run: clean
            QVERIFY(body);
            body->shutDown();
        }
        const QString shut = data() + QStringLiteral("/shut.dat");
        QCOMPARE(test::readAll(shut), QByteArray("@a$)\r\n"));

        test::OtherCopy other(m_folder.root(), false);
        QCOMPARE(other.ask(QStringLiteral("marker-begin")), QStringLiteral("ok clean"));
        QCOMPARE(test::readAll(shut), QByteArray("#10*\r\n"));
        {
            test::ScriptedPrompt prompt;
            auto body = startProgram(); // the other copy runs: no warning
            QVERIFY(body);
            QVERIFY2(prompt.shownTexts().isEmpty(), qPrintable(prompt.shownTexts().join(QLatin1Char('\n'))));
            body->shutDown();
            QCOMPARE(test::readAll(shut), QByteArray("#10*\r\n")); // the other one still runs
        }
        other.kill(); // it crashes after this copy ended normally
        {
            test::ScriptedPrompt prompt;
            auto body = startProgram();
            QVERIFY(body);
            QCOMPARE(prompt.shownTexts(), QStringList{warning});
            body->shutDown();
        }
        QCOMPARE(test::readAll(shut), QByteArray("@a$)\r\n"));

        // Both end normally, the other one last: stopped once it ended.
        test::OtherCopy second(m_folder.root(), false);
        {
            test::ScriptedPrompt prompt;
            auto body = startProgram();
            QVERIFY(body);
            QCOMPARE(second.ask(QStringLiteral("marker-begin")), QStringLiteral("ok clean"));
            body->shutDown();
        }
        QCOMPARE(test::readAll(shut), QByteArray("#10*\r\n"));
        QCOMPARE(second.ask(QStringLiteral("marker-end")), QStringLiteral("ok"));
        QCOMPARE(test::readAll(shut), QByteArray("@a$)\r\n"));
    }
};

int main(int argc, char *argv[]) {
    if (gb::test::OtherCopy::isOtherCopy()) {
        QCoreApplication app(argc, argv);
        return gb::test::OtherCopy::run();
    }
    QApplication app(argc, argv);
    TestTwoUsers tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_twousers.moc"
