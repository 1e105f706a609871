// The book driven as a user drives it, through the real window: each case is a fault that the
// program once had, shown by the steps that found it, and the tables read back afterwards by a
// table object of their own.
#include "app/help.h"
#include "platform/dbase/table.h"
#include "search/ui/finddialog.h"
#include "shell/appcontext.h"
#include "shell/hints.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/qtprompt.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

using namespace gb;
using namespace gb::shell;

namespace {

constexpr int kName = 1;
constexpr int kProducer = 2;
constexpr int kCategory = 3;

// Every record of data.dbf as "name|producer", in the table file's order, read by a table
// object of its own.
QStringList recordsIn(const QString &dataFolder) {
    dbase::DbfTable t;
    test::openTable(t, dataFolder, QStringLiteral("data.dbf"));
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asString(store::kFirstFieldColumn).trimmed() + QLatin1Char('|') +
                   t.asString(store::kFirstFieldColumn + 1).trimmed();
    return out;
}

} // namespace

class TestBookAsUsed : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    std::unique_ptr<test::ModalWindows> m_modals;
    QString prog() const { return m_folder.prog(); }
    QString data() const { return m_folder.data(); }

    // Starts the program on the folder; modal windows are answered from now on.
    std::unique_ptr<ProgramBody> startProgram() {
        m_modals = std::make_unique<test::ModalWindows>();
        return m_folder.start();
    }

    // A first start that enters the records by typing, as a new user does.
    void enterRecords(test::BookDriver &book, const QList<QPair<QString, QString>> &records) {
        for (const auto &[name, producer] : records) {
            book.typeInto(kName, name);
            book.typeInto(kProducer, producer);
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
    }

private Q_SLOTS:
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }

    void cleanup() {
        if (m_modals)
            QVERIFY2(m_modals->unexpected.isEmpty(), qPrintable(m_modals->unexpected.join(QLatin1Char(','))));
        m_modals.reset();
    }

    void init() { m_folder.reset(); }

    // A change of filter state while the right page held a record wrote that record over the
    // first record of the table.
    void aFilterChangeLeavesEveryOtherRecordAlone() {
        test::ScriptedPrompt prompt;
        {
            auto body = startProgram();
            QVERIFY(body);
            test::BookDriver book(*body);
            enterRecords(book, {{QStringLiteral("Alpha router"), QStringLiteral("Acme")},
                                {QStringLiteral("Bravo switch"), QStringLiteral("Brightline")}});
            QCOMPARE(recordsIn(data()), (QStringList{QStringLiteral("Alpha router|Acme"),
                                                     QStringLiteral("Bravo switch|Brightline")}));
            QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Name:")));
            QCOMPARE(body->context().sortIndex()->choice.primary, store::kFirstFieldColumn);

            book.key(Qt::Key_F, Qt::ControlModifier);
            search::FindDialog *find = search::FindDialog::instance();
            QVERIFY(find);
            find->nonStopBox()->setChecked(true);
            find->textBox()->setEditText(QStringLiteral("switch"));
            QTest::mouseClick(find->findButton(), Qt::LeftButton);
            QTRY_COMPARE(body->context().sortIndex()->filterState, store::FilterState::Normal);
            QTest::mouseClick(find->closeButton(), Qt::LeftButton);
            test::BookDriver::settle();

            book.clickLetter('B');
            const int line = book.lineOf(QStringLiteral("Bravo switch"));
            QVERIFY(line >= 0);
            book.clickLine(line);
            QCOMPARE(book.fieldText(kName), QStringLiteral("Bravo switch"));
            QVERIFY(book.chooseSortMenuItem(3, QStringLiteral("All Records")));
            QCOMPARE(body->context().sortIndex()->filterState, store::FilterState::AllRecords);
            QCOMPARE(recordsIn(data()), (QStringList{QStringLiteral("Alpha router|Acme"),
                                                     QStringLiteral("Bravo switch|Brightline")}));
            body->shutDown();
        }
        QCOMPARE(recordsIn(data()), (QStringList{QStringLiteral("Alpha router|Acme"),
                                                 QStringLiteral("Bravo switch|Brightline")}));
        QCOMPARE(prompt.shownTexts(),
                 QStringList{QStringLiteral("1 Record(s) Found!\rTo return later to "
                                            "All-Record-Display set Filter to All Records.")});
    }

    // An edit left unsaved on the right page survives a new sort order and is written into
    // its own record, not into the one the re-opened cursor stands on.
    void anUnsavedEditSurvivesANewOrder() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Alpha"), QStringLiteral("Zeta")},
                            {QStringLiteral("Bravo"), QStringLiteral("Yankee")}});
        book.clickLine(book.lineOf(QStringLiteral("Bravo")));
        book.typeInto(kCategory, QStringLiteral("Switches"));
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Producer:")));
        QCOMPARE(book.fieldText(kCategory), QStringLiteral("Switches"));
        body->shutDown();
        dbase::DbfTable t;
        test::openTable(t, data(), QStringLiteral("data.dbf"));
        QStringList categories;
        for (t.first(); !t.eof(); t.next())
            categories << t.asString(store::kFirstFieldColumn).trimmed() + QLatin1Char('=') +
                              t.asString(store::kFirstFieldColumn + 2).trimmed();
        QCOMPARE(categories, (QStringList{QStringLiteral("Alpha="), QStringLiteral("Bravo=Switches")}));
    }

    // Every sort choice works while this program is the only user of the table; with another
    // copy holding the table open, a choice that needs a new index tag is refused with the
    // message and the order stays as it was.
    void sortingWorksAloneAndIsRefusedWhileAnotherCopyHasTheTable() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Charlie"), QStringLiteral("Acme")},
                            {QStringLiteral("Alpha"), QStringLiteral("Corvid")},
                            {QStringLiteral("Bravo"), QStringLiteral("Brightline")}});
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Producer:")));
        QCOMPARE(body->context().sortIndex()->choice.primary, store::kFirstFieldColumn + 1);
        book.clickLetter('A');
        QCOMPARE(book.lineTexts(), QStringList{QStringLiteral("Charlie")});
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Sort Direction/Descending")));
        QCOMPARE(body->context().sortIndex()->choice.primaryDescending, 1);
        QVERIFY(book.chooseSortMenuItem(2, QStringLiteral("Secondary Sort Field/Name:")));
        QCOMPARE(body->context().sortIndex()->choice.secondary, store::kFirstFieldColumn);
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Entry Order")));
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha"),
                                                QStringLiteral("Charlie")})); // still descending
        QVERIFY(book.chooseSortMenuItem(3, QStringLiteral("Normal Filter")));
        QCOMPARE(body->context().sortIndex()->filterState, store::FilterState::Normal);
        QVERIFY2(!prompt.shownTexts().contains(
                     QStringLiteral("Unable to create Index!\rDatabase may be used by someone else - this "
                                    "function requires Exclusive Database Use.")),
                 qPrintable(prompt.shownTexts().join(QLatin1Char('\n'))));

        // Another copy on the same folder has the table open.
        test::OtherCopy other(m_folder.root(), false);
        QCOMPARE(other.ask(QStringLiteral("table data.dbf")), QStringLiteral("ok"));
        QVERIFY(book.chooseSortMenuItem(3, QStringLiteral("All Records")));
        prompt.shown.clear();
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Category:")));
        QCOMPARE(prompt.shownTexts(),
                 QStringList{QStringLiteral("Unable to create Index!\rDatabase may be used by someone else - "
                                            "this function requires Exclusive Database Use.")});
        QCOMPARE(body->context().sortIndex()->choice.primary, 0); // Entry Order stays
        QCOMPARE(book.left()->sortButton()->label1(), QStringLiteral("Entry Order"));
        QCOMPARE(book.lineTexts(), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha"),
                                                QStringLiteral("Charlie")})); // still descending
        // The record shown is still held for editing and saved where it belongs.
        QVERIFY(!body->rightPage()->page().isInUse());
        QCOMPARE(other.quit(), 0);
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Category:")));
        QCOMPARE(body->context().sortIndex()->choice.primary, store::kFirstFieldColumn + 2);
        body->shutDown();
        QCOMPARE(recordsIn(data()).size(), 3);
    }

    // The record counter tells the shown record's place in the listed set after every command
    // that changes the set: a paste from the line menu, another letter, letter tabs off and on.
    void theRecordCounterFollowsTheListedSet() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Apple"), QStringLiteral("P1")},
                            {QStringLiteral("Apricot"), QStringLiteral("P2")},
                            {QStringLiteral("Banana"), QStringLiteral("P3")}});
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/Name:")));
        RightPageWidget *right = body->rightPage();
        const auto counter = [right] {
            return right->positionLabel()->text() + QLatin1Char(' ') + right->percentLabel()->text();
        };
        book.clickLine(book.lineOf(QStringLiteral("Apricot")));
        QCOMPARE(counter(), QStringLiteral("2 100%"));
        // Apple copied and pasted into the empty line: a third record under "A".
        QVERIFY(book.chooseLineMenuItem(book.lineOf(QStringLiteral("Apple")), QStringLiteral("Copy Record")));
        QVERIFY(book.chooseLineMenuItem(2, QStringLiteral("Paste Record")));
        QCOMPARE(book.lineTexts(),
                 (QStringList{QStringLiteral("Apple"), QStringLiteral("Apple"), QStringLiteral("Apricot")}));
        QCOMPARE(book.fieldText(kName), QStringLiteral("Apricot"));
        QCOMPARE(counter(), QStringLiteral("3 100%"));
        // Another letter: Apricot is not listed under "B", so it has no place there.
        book.clickLetter('B');
        QCOMPARE(book.fieldText(kName), QStringLiteral("Apricot"));
        QCOMPARE(counter(), QStringLiteral(" "));
        book.clickLetter('A');
        QCOMPARE(counter(), QStringLiteral("3 100%"));
        // Letter tabs off: the whole table is listed.
        QVERIFY(book.chooseDisplayMenuItem(QStringLiteral("Letter Tabs/Disabled")));
        QCOMPARE(counter(), QStringLiteral("3 75%"));
        body->shutDown();
    }

    // The red and yellow mark of a found field belongs to the record it was found in.
    void theFindMarkGoesWithTheNextRecord() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Alpha"), QStringLiteral("Acme switch")},
                            {QStringLiteral("Bravo"), QStringLiteral("Brightline")}});
        book.clickLine(book.lineOf(QStringLiteral("Alpha")));
        book.key(Qt::Key_F, Qt::ControlModifier);
        search::FindDialog *find = search::FindDialog::instance();
        QVERIFY(find);
        find->textBox()->setEditText(QStringLiteral("switch"));
        QTest::mouseClick(find->findButton(), Qt::LeftButton);
        QTRY_COMPARE(body->rightPage()->highlightedField(), kProducer);
        QTest::mouseClick(find->closeButton(), Qt::LeftButton);
        QWidget *producer = body->rightPage()->editor(kProducer);
        QCOMPARE(producer->palette().color(QPalette::Base), QColor(Qt::red));
        QVERIFY(book.clickRecordButton("B_Next"));
        QCOMPARE(book.fieldText(kName), QStringLiteral("Bravo"));
        QCOMPARE(body->rightPage()->highlightedField(), 0);
        QVERIFY(producer->palette().color(QPalette::Base) != QColor(Qt::red));
        body->shutDown();
    }

    // The splitter between the pages stays where the user left it, across runs.
    void theSplitterIsWhereItWasLeft() {
        test::ScriptedPrompt prompt;
        {
            auto body = startProgram();
            QVERIFY(body);
            body->mainWindow()->resize(700, 520);
            body->mainWindow()->setRightPageWidth(350);
            body->shutDown();
        }
        auto body = startProgram();
        QVERIFY(body);
        QCOMPARE(body->mainWindow()->rightPageWidth(), 350);
        QCOMPARE(body->mainWindow()->rightPage()->width(), 350);
        body->shutDown();
    }

    // The record font window opens on the font the lines are drawn in, bold as they are; the
    // font chosen there is the lines' font.
    void theRecordFontWindowShowsTheLinesFont() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Alpha"), QStringLiteral("Acme")}});
        QVERIFY(book.left()->recordFont().bold());
        // Through the program's chooser: what the real dialog shows. (What the handler writes
        // lives as long as the handler does.)
        QFont shown;
        bool opened = false;
        {
            QtPrompt qtPrompt;
            setPrompt(&qtPrompt);
            m_modals->answer(QStringLiteral("QFontDialog"), [&shown, &opened](QWidget *w) {
                auto *dialog = qobject_cast<QFontDialog *>(w);
                shown = dialog->currentFont();
                opened = true;
                dialog->reject();
            });
            QVERIFY(book.chooseLineMenuItem(0, QStringLiteral("Font...")));
            QTRY_VERIFY(opened);
            QVERIFY(shown.bold());
            QCOMPARE(shown.pointSize(), 10);
            setPrompt(&prompt);
        }
        // Chosen through the prompt: the lines take it.
        QFont italic = book.left()->recordFont();
        italic.setItalic(true);
        italic.setBold(false);
        prompt.fonts = {italic};
        QVERIFY(book.chooseLineMenuItem(0, QStringLiteral("Font...")));
        QCOMPARE(prompt.fontsOffered.last().bold(), true);
        QVERIFY(book.left()->recordFont().italic());
        QVERIFY(!book.left()->recordFont().bold());
        body->shutDown();
    }

    // The header's Help opens the record list's topic, like the window's other Help items; and
    // tip 11 tells the caption menu as it opens, with a click.
    void helpItemsAndTipsTellTheTruth() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        QList<int> opened;
        const app::HelpViewer viewer = app::setHelpViewer([&opened](int topic) { opened << topic; });
        test::BookDriver::rightClick(book.left()->header());
        QVERIFY(test::BookDriver::clickMenuItem(QStringLiteral("Help")));
        app::setHelpViewer(viewer);
        QCOMPARE(opened, QList<int>{LeftPageWidget::kHelpTopic});
        Hints hints;
        QVERIFY(hints.load(prog() + QStringLiteral("/hints.txt")));
        QCOMPARE(hints.tip(11),
                 QStringLiteral("Captions of the fields are yours to change: click a caption on "
                                "the right page and choose Text."));
        body->shutDown();
    }

    // At the window's smallest size both pages fit inside it, the pages reach down to the
    // speed bar, and every field of the right page can be scrolled into view.
    void theSmallestWindowHoldsBothPages() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        MainWindow *window = body->mainWindow();
        window->resize(1, 1); // as small as it lets itself be made
        test::BookDriver::settle();
        QWidget *area = window->centralWidget();
        QCOMPARE(window->height(), 300);
        QVERIFY(window->width() <= 440);
        QVERIFY(window->rightPage()->geometry().right() < area->width());
        QCOMPARE(window->rightPage()->width(), MainWindow::kRightPageMinWidth);
        QCOMPARE(window->leftPage()->width(), MainWindow::kLeftPageMinWidth);
        QTabWidget *bar = window->speedBar();
        QCOMPARE(window->leftPage()->geometry().bottom() + 1, bar->geometry().top());
        QCOMPARE(window->rightPage()->geometry().bottom() + 1, bar->geometry().top());
        RightPageWidget *right = body->rightPage();
        auto *scroll = qobject_cast<QScrollArea *>(right->tabs()->currentWidget());
        QVERIFY(scroll);
        QWidget *price = right->editor(9); // the lowest field of the first tab
        scroll->ensureWidgetVisible(price);
        const QRect shown(price->mapTo(scroll->viewport(), QPoint(0, 0)), price->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
        body->shutDown();
    }

    // With the tray icon on, closing the window keeps the program in the tray; File, Exit ends
    // it (the tables closed, the run marked as ended).
    void exitEndsTheProgramWithTheTrayIconOn() {
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        body->context().userOptions().showTrayIcon = 1;
        MainWindow *window = body->mainWindow();
        window->close();
        test::BookDriver::settle();
        QVERIFY(!window->isVisible());
        QVERIFY(body->context().database()->data().isOpen()); // still running, in the tray
        window->show();
        test::BookDriver::settle();
        test::BookDriver book(*body);
        QVERIFY(book.window()->isVisible());
        window->commands()->action(BookCommands::Exit)->trigger();
        test::BookDriver::settle();
        QVERIFY(!body->context().database()->data().isOpen()); // ended: the tables are closed
        QCOMPARE(test::readAll(data() + QStringLiteral("/shut.dat")), QByteArray("@a$)\r\n"));
    }

    // A row that another dBASE tool appended without a record number is listed and its line
    // commands work on it (there is no number to check it by).
    void aRowWithoutARecordNumberTakesLineCommands() {
        {
            test::ScriptedPrompt prompt;
            auto body = startProgram();
            QVERIFY(body);
            body->shutDown();
        }
        {
            dbase::DbfTable t;
            test::openTable(t, data(), QStringLiteral("data.dbf"));
            t.append(); // no handlers here: the record number stays empty
            t.setString(store::kFirstFieldColumn, QStringLiteral("From another tool"));
            t.post();
            t.close();
        }
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        QCOMPARE(book.lineTexts(), QStringList{QStringLiteral("From another tool")});
        prompt.shown.clear();
        QVERIFY(book.chooseLineMenuItem(0, QStringLiteral("Copy Record")));
        QVERIFY2(prompt.shownTexts().isEmpty(), qPrintable(prompt.shownTexts().join(QLatin1Char('\n'))));
        body->shutDown();
    }

    // The book at the window's smallest size, for people to look at (GB_SCREENSHOT_DIR).
    void smallestWindowPicture() {
        const QString out = qEnvironmentVariable("GB_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("GB_SCREENSHOT_DIR not set");
        test::ScriptedPrompt prompt;
        auto body = startProgram();
        QVERIFY(body);
        test::BookDriver book(*body);
        enterRecords(book, {{QStringLiteral("Alpha router"), QStringLiteral("Acme")}});
        body->mainWindow()->resize(400, 300);
        test::BookDriver::settle();
        QDir().mkpath(out);
        QVERIFY(body->mainWindow()->grab().save(out + QStringLiteral("/book-smallest.png")));
        body->shutDown();
    }
};

int main(int argc, char *argv[]) {
    if (gb::test::OtherCopy::isOtherCopy()) {
        QCoreApplication app(argc, argv);
        return gb::test::OtherCopy::run();
    }
    QApplication app(argc, argv);
    TestBookAsUsed tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_bookasused.moc"
