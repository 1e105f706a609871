/*
 * Runs ProgramBody through whole program runs in a freshly emptied temporary program folder,
 * checking the files left on disk, the prompts shown and the state of the context, windows and
 * pages. Each test builds a ProgramBody, calls start() and often firstActivation(), then
 * shutDown() before the body leaves scope; a second body on the same folder then checks what the
 * first run left behind. Dialogs that start() opens modally are answered by polling timers set up
 * beforehand with whenModal, because start() blocks while they are open. ScriptedPrompt collects
 * the messages shown while it lives and hands back the answers set in it, so no run waits on a
 * person.
 */
#include "platform/dbase/dberror.h"
#include "search/filterlist.h"
#include "search/ui/finddialog.h"
#include "settings/options.h"
#include "shell/appcontext.h"
#include "shell/rightpage.h"
#include "shell/shutdownmarker.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/filtercontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/programbody.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/tipsdialog.h"
#include "shell/ui/widgets/sortbutton.h"
#include "store/database.h"
#include "store/login.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "store/users.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace gb;
using namespace gb::shell;

namespace {

// Runs action on the first modal dialog of the given object name once it is shown.
void whenModal(const QString &objectName, std::function<void(QDialog *)> action) {
    // Polling is used because the call that opens the dialog blocks inside the dialog's own event
    // loop, and the timer keeps firing inside that loop every 20 ms.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Everything is captured by value, since the lambda runs long after whenModal has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, objectName, action] {
        auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Any other modal dialog, such as a login dialog shown before the tips, is passed over and
        // polling goes on.
        if (w && w->objectName() == objectName) {
            // The timer is stopped before action runs, so an event loop that action itself enters
            // cannot fire the action a second time.
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

// Maps every file and folder below folder to its bytes, or to a "<dir>" marker for folders.
// Comparing two snapshots of the same folder shows any entry created, removed or changed. Keys are
// full paths, so only snapshots of one folder compare.
QMap<QString, QByteArray> treeSnapshot(const QString &folder) {
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(p, QFileInfo(p).isDir() ? QByteArray("<dir>") : test::readAll(p));
    }
    return m;
}

} // namespace

// m_dir lives as long as the test object, and init() empties its contents before every test slot,
// so each test starts from an empty program folder.
class TestProgramBody : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prog() const { return m_dir.path() + QStringLiteral("/prog"); }
    // The data folder the first single-user run creates and uses as both database and data folder.
    QString data() const { return prog() + QStringLiteral("/DATA"); }

    // Points both the program folder and the data root at prog(), matching the dataRootFolder the
    // tests write into options.dat, so UserList::save writes where ProgramBody will read.
    app::Folders startupFolders() const {
        app::Folders f;
        f.programFolder = prog();
        f.dataRootFolder = prog();
        return f;
    }

    // Must be called before start(), because start() does not return while the tips dialog is
    // open.
    void closeTipsWhenShown() {
        whenModal(QStringLiteral("TipsDlg"), [](QDialog *d) { d->accept(); });
    }

private Q_SLOTS:
    // Zero pause between database retries keeps runs that hit lock errors from waiting.
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }

    void init() {
        // Removing the folder and making it again clears files left by the previous test.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(prog());
        // Without hints.txt the tips dialog reports "Cannot open the Hints file." through the
        // prompt, as tipsWindow checks, which would break the empty-prompt checks.
        QFile::copy(QStringLiteral(GB_TEST_DATA "/../../data/hints.txt"),
                    prog() + QStringLiteral("/hints.txt"));
    }

    void firstRunInAnEmptyProgramFolder() {
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            closeTipsWhenShown();
            QVERIFY(body.start());
            // A first start in an empty folder shows no prompt at all.
            QVERIFY(prompt.shownTexts().isEmpty()); // a first start goes straight on
            QVERIFY(QFileInfo(data() + QStringLiteral("/BACKUP")).isDir());
            for (const char *t : {"data.dbf", "data.dbt", "data.mdx", "master.dbf", "master.mdx", "list.dbf"})
                QVERIFY2(QFileInfo::exists(prog() + QLatin1Char('/') + QLatin1String(t)), t);
            QVERIFY(body.mainWindow()->isVisible());
            QCOMPARE(body.mainWindow()->windowTitle(),
                     QStringLiteral("Halvard Gearbook - Database: data.dbf"));
            QVERIFY(body.context().session().supervisor);
            QCOMPARE(body.context().folders().databaseFolder, data());
            QCOMPARE(body.context().folders().dataFolder, data());

            // The new catalog holds exactly one entry, for data.dbf, with counter 1.
            auto &catalog = body.context().database()->catalog();
            int entries = 0;
            for (catalog.first(); !catalog.eof(); catalog.next())
                ++entries;
            QCOMPARE(entries, 1);
            catalog.findKey(QStringLiteral("data.dbf"));
            QCOMPARE(catalog.asInteger(store::kCatalogCounterColumn), 1);
            auto &table = body.context().database()->data();
            // With the counter at 1, the first appended and posted record is numbered 2.
            table.append();
            table.post();
            QCOMPARE(table.asInteger(store::kRecordNumberColumn), 2);

            // While the program runs shut.dat holds the first byte string; shutDown overwrites it
            // with the second, and the next start reads which one it finds.
            body.firstActivation();
            QVERIFY(prompt.shown.isEmpty()); // no shut.dat yet: no warning
            QCOMPARE(test::readAll(data() + QStringLiteral("/shut.dat")), QByteArray("#10*\r\n"));
            body.shutDown();
            QCOMPARE(test::readAll(data() + QStringLiteral("/shut.dat")), QByteArray("@a$)\r\n"));
            // shutDown writes the program options, the data folder options and the window state.
            QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/options.dat")));
            QVERIFY(QFileInfo::exists(data() + QStringLiteral("/options.dat")));
            QVERIFY(QFileInfo::exists(data() + QStringLiteral("/wnd.dat")));
        }
        // the second start is quiet and finds the record
        prompt.shown.clear();
        // The first body is destroyed by now, so this start reads only what the first run left on
        // disk.
        ProgramBody body(prog());
        closeTipsWhenShown();
        QVERIFY(body.start());
        body.firstActivation();
        QVERIFY(prompt.shown.isEmpty());
        // The record appended and posted in the first run is still there.
        QCOMPARE(body.context().database()->data().rowCount(), 1);
    }

    void crashedRunIsReportedOnce() {
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            closeTipsWhenShown();
            QVERIFY(body.start());
            body.firstActivation();
            body.shutDown();
        }
        // Overwrites the marker left by a clean shutDown with the one a run leaves when it never
        // reaches shutDown.
        shutdownmarker::markRunning(data()); // as a run that was killed leaves it
        prompt.shown.clear();
        {
            ProgramBody body(prog());
            closeTipsWhenShown();
            QVERIFY(body.start());
            body.firstActivation();
            // The warning comes from firstActivation, after start() has returned, and is shown
            // exactly once.
            QCOMPARE(prompt.shown.size(), 1);
            QCOMPARE(
                prompt.shown[0].text,
                QStringLiteral(
                    "Halvard Gearbook was not Closed normally!\rIt is STRONGLY recommended that you Restore "
                    "the last used database from your backup. For more information click on Help."));
            QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Warning);
            QCOMPARE(prompt.shown[0].buttons, Prompt::Ok | Prompt::Help);
            QCOMPARE(prompt.shown[0].helpTopic, 123);
            // firstActivation writes the running marker again, so the crash is reported only for
            // this run.
            QCOMPARE(test::readAll(data() + QStringLiteral("/shut.dat")), QByteArray("#10*\r\n"));
            body.shutDown();
        }
        // The third run finds the marker written by the clean shutDown above and stays quiet.
        prompt.shown.clear();
        ProgramBody body(prog());
        closeTipsWhenShown();
        QVERIFY(body.start());
        body.firstActivation();
        QVERIFY(prompt.shown.isEmpty());
    }

    // The three rows cover a wrong password, an unknown user id and an inactive account; only the
    // inactive one has its own message.
    void failedLoginTouchesNothing_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "Supervisor"
                                        << "nope" << QStringLiteral("Incorrect Login!");
        QTest::newRow("unknown user") << "nobody"
                                      << "" << QStringLiteral("Incorrect Login!");
        QTest::newRow("inactive account")
            << "sam"
            << "pw"
            << QStringLiteral("Your acount has been disactivated! Please, contact the System Supervisor.");
    }
    // Every failed login must leave the folder tree exactly as it was before start().
    void failedLoginTouchesNothing() {
        QFETCH(QString, userId);
        QFETCH(QString, password);
        QFETCH(QString, message);
        settings::ProgramOptions o;
        o.dataRootFolder = prog();
        o.multiUser = true;
        o.passwordRequired = true;
        o.supervisorPassword = QStringLiteral("secret");
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), o));
        store::UserList users;
        QVERIFY(
            users.addUser(QStringLiteral("Sam Smith"), QStringLiteral("sam"), 0, 1, QStringLiteral("pw")));
        QVERIFY(users.save(startupFolders()));
        QDir().mkpath(data() + QStringLiteral("/BACKUP"));
        // A running marker is left in place so that a start that got past the login to the crash
        // check would show a second prompt and change shut.dat.
        shutdownmarker::markRunning(data());
        // The snapshot covers options.dat, the user list, BACKUP and shut.dat.
        const auto before = treeSnapshot(m_dir.path());

        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        whenModal(QStringLiteral("LoginDlg"), [&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("E_UserId"))->setText(userId);
            d->findChild<QLineEdit *>(QStringLiteral("E_Password"))->setText(password);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        // start() returns false when the login fails.
        QVERIFY(!body.start());
        QCOMPARE(prompt.shownTexts(), QStringList{message});
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Error);
        // shutDown after a failed start must write nothing either, which the snapshot comparison
        // below proves.
        body.shutDown();
        QCOMPARE(treeSnapshot(m_dir.path()), before);
    }

    // A non-supervisor login switches the data folder to the user's own folder and creates the
    // database there.
    void loginOpensTheUsersFolder() {
        settings::ProgramOptions o;
        o.dataRootFolder = prog();
        o.multiUser = true;
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), o));
        store::UserList users;
        QVERIFY(users.addUser(QStringLiteral("Sam Smith"), QStringLiteral("sam"), 1, 0, QString()));
        QVERIFY(users.save(startupFolders()));
        // The user's folder is made beforehand; without it the database cannot open, as the next
        // test shows.
        QDir().mkpath(prog() + QStringLiteral("/data0001"));

        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        whenModal(QStringLiteral("LoginDlg"), [&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("E_UserId"))->setText(QStringLiteral("sam"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
            // The tips poller starts only once the login has been answered.
            closeTipsWhenShown();
        });
        QVERIFY(body.start());
        QVERIFY(!body.context().session().supervisor);
        QCOMPARE(body.context().session().userId, QStringLiteral("sam"));
        QCOMPARE(body.context().folders().dataFolder, prog() + QStringLiteral("/data0001"));
        QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/data0001/data.dbf")));
        body.shutDown();
        QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/data0001/options.dat")));
        QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/data0001/shut.dat")));
    }

    // A user whose private folder is missing: the database cannot be opened and the program
    // closes, but not from under the tips window that is open at that moment.
    void aDatabaseThatCannotOpenWaitsForTheTipsWindow() {
        settings::ProgramOptions o;
        o.dataRootFolder = prog();
        o.multiUser = true;
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), o));
        store::UserList users;
        QVERIFY(users.addUser(QStringLiteral("Sam Smith"), QStringLiteral("sam"), 1, 0, QString()));
        QVERIFY(users.save(startupFolders()));
        test::ScriptedPrompt prompt;
        bool tipsShown = false;
        {
            ProgramBody body(prog());
            whenModal(QStringLiteral("LoginDlg"), [&](QDialog *d) {
                d->findChild<QLineEdit *>(QStringLiteral("E_UserId"))->setText(QStringLiteral("sam"));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
                whenModal(QStringLiteral("TipsDlg"), [&](QDialog *tips) {
                    tipsShown = true;
                    // the user reads a while: the program's own timers run meanwhile
                    QTimer::singleShot(300, tips, [tips] { tips->accept(); });
                });
            });
            // The result of start() is left unchecked because opening the database fails in this
            // setup.
            body.start();
            body.firstActivation();
            // Keeps the event loop running for up to 5 s, long enough for the tips dialog to close
            // after 300 ms and the deferred close of the main window to follow.
            QTRY_VERIFY_WITH_TIMEOUT(!body.mainWindow() || !body.mainWindow()->isVisible(), 5000);
            body.shutDown();
        }
        QVERIFY(tipsShown);
    }

    // A hints file holds a count line and then one "[n]" header per tip, each followed by its
    // text.
    void tipsWindow() {
        test::writeAll(prog() + QStringLiteral("/hints.txt"),
                       "3\r\n[1]\r\nOne\r\n[2]\r\nTwo\r\n[3]\r\nThree\r\n");
        // Over 20 dialogs the starting tip is always 1 or 2, never the last of three.
        for (int i = 0; i < 20; ++i) {
            TipsDialog d(prog() + QStringLiteral("/hints.txt"));
            QVERIFY(d.currentTip() == 1 || d.currentTip() == 2);
        }
        TipsDialog d(prog() + QStringLiteral("/hints.txt"));
        auto *prev = d.findChild<QPushButton *>(QStringLiteral("B_Previous"));
        auto *next = d.findChild<QPushButton *>(QStringLiteral("B_Next"));
        auto *text = d.findChild<QLabel *>(QStringLiteral("L_Tip"));
        // On tip 1 Previous is off; two clicks on Next reach tip 3, where Next turns off and
        // Previous on.
        d.showTip(1);
        QVERIFY(!prev->isEnabled());
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(text->text(), QStringLiteral("Three"));
        QVERIFY(!next->isEnabled());
        QVERIFY(prev->isEnabled());
        QVERIFY(d.displayTipsOnStartup());
        // Ticking the box turns displayTipsOnStartup off.
        d.findChild<QCheckBox *>(QStringLiteral("CB_DoNotDisplay"))->setChecked(true);
        QVERIFY(!d.displayTipsOnStartup());

        // With a single tip both buttons stay disabled.
        test::writeAll(prog() + QStringLiteral("/hints.txt"), "1\r\n[1]\r\nOnly\r\n");
        TipsDialog one(prog() + QStringLiteral("/hints.txt"));
        QCOMPARE(one.currentTip(), 1);
        QVERIFY(!one.findChild<QPushButton *>(QStringLiteral("B_Previous"))->isEnabled());
        QVERIFY(!one.findChild<QPushButton *>(QStringLiteral("B_Next"))->isEnabled());

        // The prompt is created just before the dialog, so only the message for the missing file
        // is counted.
        test::ScriptedPrompt prompt;
        TipsDialog missing(prog() + QStringLiteral("/none.txt"));
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Cannot open the Hints file.")});
    }

    void tipsChoiceIsKept() {
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            whenModal(QStringLiteral("TipsDlg"), [](QDialog *d) {
                // Ticking the box and accepting must set tipsOnStartup to 0 before start()
                // returns.
                d->findChild<QCheckBox *>(QStringLiteral("CB_DoNotDisplay"))->setChecked(true);
                d->accept();
            });
            QVERIFY(body.start());
            QCOMPARE(body.context().userOptions().tipsOnStartup, uint8_t(0));
            body.shutDown();
        }
        ProgramBody body(prog());
        QVERIFY(body.start()); // no tips window this time: it would block here
        body.shutDown();
    }

    // A database with a few records, made by a first run.
    void installWithRecords(const QStringList &names) {
        // This prompt takes the messages of the setup run, so they never reach the caller's own
        // prompt.
        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        closeTipsWhenShown();
        QVERIFY(body.start());
        auto &table = body.context().database()->data();
        for (const QString &n : names) {
            table.append();
            table.setString(store::kFirstFieldColumn, n);
            table.post();
        }
        // Turning tips off before shutDown lets later bodies start without a tips dialog and
        // without whenModal.
        body.context().userOptions().tipsOnStartup = 0;
        body.shutDown();
    }

    // The book shows records in entry order, so "Beta" comes first even though "Alpha" sorts
    // first.
    void theBookOpensOnTheFirstRecordAndSavesItOnTheWayOut() {
        installWithRecords({QStringLiteral("Beta"), QStringLiteral("Alpha")});
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            QVERIFY(body.start());
            RightPageWidget *right = body.rightPage();
            QVERIFY(right);
            QCOMPARE(right->page().position(), 1);
            QCOMPARE(right->editors().text(1), QStringLiteral("Beta")); // entry order
            // The edit is never posted here; shutDown saves the shown record, and the next run
            // reads it back.
            right->editors().setText(5, QStringLiteral("SN-42"));
            body.shutDown();
        }
        ProgramBody body(prog());
        QVERIFY(body.start());
        QCOMPARE(body.rightPage()->editors().text(5), QStringLiteral("SN-42"));
        body.shutDown();
    }

    void theTabOrderIsKeptPerDatabase() {
        installWithRecords({QStringLiteral("Alpha")});
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            QVERIFY(body.start());
            // The tab order is a string of part numbers; moving the tab at index 3 to index 0
            // turns "1234" into "4123".
            QCOMPARE(body.rightPage()->tabOrder(), QStringLiteral("1234"));
            body.rightPage()->tabs()->tabBar()->moveTab(3, 0);
            QCOMPARE(body.rightPage()->tabOrder(), QStringLiteral("4123"));
            body.shutDown();
        }
        // The order is kept per database in data.tab, a file beside the data file in the data
        // folder.
        QCOMPARE(test::readAll(data() + QStringLiteral("/data.tab")), QByteArray("4123\r\n"));
        ProgramBody body(prog());
        QVERIFY(body.start());
        QCOMPARE(body.rightPage()->tabOrder(), QStringLiteral("4123"));
        QCOMPARE(body.rightPage()->tabs()->tabText(0), QStringLiteral("Part 4"));
        body.shutDown();
    }

    void closingAsksBeforeDroppingAnUnsavedRecord() {
        installWithRecords({QStringLiteral("Alpha")});
        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        QVERIFY(body.start());
        // With one attempt the lock error is reported at once instead of after retries.
        body.rightPage()->page().recordStore().attempts = 1;
        // Every post now fails with a lock error, so saving the record cannot succeed.
        body.context().database()->data().beforePost = [](dbase::DbfTable &) {
            throw dbase::DbLockError(QStringLiteral("held"));
        };
        // Opens the edit table and shows the first record, so there is a record that closing has
        // to save.
        QVERIFY(body.rightPage()->page().openEditTable());
        QVERIFY(body.rightPage()->page().showFirst());
        // Answering No keeps the record, and the window stays open.
        prompt.answers = {Prompt::No};
        body.mainWindow()->close(); // the user stays with the record
        QCOMPARE(prompt.shownTexts().last(),
                 QStringLiteral("Could not Update the record!\rDo you want to continue anyway?\r(If you "
                                "answer Yes changes to the current record will be discarded.)"));
        QVERIFY(body.mainWindow()->isVisible());
        // With the hook removed and the edit table opened again, shutDown can save normally.
        body.context().database()->data().beforePost = nullptr;
        body.rightPage()->page().openEditTable();
        body.shutDown();
    }

    void theQuickFilterShowsTheMarkedRecordsAndKeepsThemMarked() {
        installWithRecords(
            {QStringLiteral("Printer A"), QStringLiteral("Laptop B"), QStringLiteral("Printer C")});
        test::ScriptedPrompt prompt;
        {
            ProgramBody body(prog());
            QVERIFY(body.start());
            search::FilterList &filters = body.context().filters();
            const int i = filters.addCondition(store::kFirstFieldColumn);
            // "Printer A" and "Printer C" fall between P and Q and "Laptop B" does not, so the
            // filter leaves 2 rows.
            filters.setCondition(i, 1, 5, QStringLiteral("P"), QStringLiteral("Q"), {}); // Between P and Q
            body.filter()->applyFilter();
            QCOMPARE(body.context().database()->data().rowCount(), 2);
            QCOMPARE(body.context().sortIndex()->filterState, store::FilterState::Normal);
            QCOMPARE(body.rightPage()->editors().text(1), QStringLiteral("Printer A"));
            // The shown record, saved again, keeps its mark.
            body.rightPage()->editors().setText(5, QStringLiteral("SN-1"));
            // Moving to record 2 saves the edited record 1, and it stays among the shown rows.
            QVERIFY(body.rightPage()->page().showRecord(2));
            QCOMPARE(body.context().database()->data().rowCount(), 2);
            // All Records again from the sort button's menu.
            body.leftPage()->sortButton()->setFilterState(store::FilterState::AllRecords);
            body.filter()->filterStateChosen();
            QCOMPARE(body.context().database()->data().rowCount(), 3);
            body.shutDown();
        }
        // The filter is kept in the data folder.
        ProgramBody body(prog());
        QVERIFY(body.start());
        QCOMPARE(body.context().filters().count(), 1);
        body.shutDown();
    }

    // The search window has a single instance, and shutDown closes it.
    void findOpensTheSearchWindowBesideTheBook() {
        installWithRecords({QStringLiteral("Alpha")});
        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        QVERIFY(body.start());
        QAction *find = body.mainWindow()->commands()->action(BookCommands::Find);
        QVERIFY(find->isEnabled());
        find->trigger();
        QVERIFY(search::FindDialog::instance());
        QVERIFY(search::FindDialog::instance()->isVisible());
        // A second trigger brings the open window forward instead of making another one.
        find->trigger(); // brought forward, not a second one
        body.shutDown();
        // After shutDown no instance is left.
        QVERIFY(!search::FindDialog::instance());
    }

    void aNonStopSearchShowsTheFoundRecordsAndEditingKeepsThem() {
        installWithRecords(
            {QStringLiteral("Printer A"), QStringLiteral("Laptop B"), QStringLiteral("Printer C")});
        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        QVERIFY(body.start());
        // A filter that would leave the printers out, were it asked.
        const int i = body.context().filters().addCondition(store::kFirstFieldColumn);
        // The condition is only set, never applied; the search below must not use it.
        body.context().filters().setCondition(i, 1, 2, QStringLiteral("Laptop B"), QString(), {});
        body.mainWindow()->commands()->action(BookCommands::Find)->trigger();
        search::FindDialog *find = search::FindDialog::instance();
        QVERIFY(find);
        // The lowercase text finds both Printer records, so this search ignores case; with
        // non-stop on, the book then shows only the found records.
        find->nonStopBox()->setChecked(true);
        find->textBox()->setEditText(QStringLiteral("printer"));
        find->findButton()->click();
        // The search finishes through the event loop, so the state is polled until it is reached.
        QTRY_COMPARE(body.context().sortIndex()->filterState, store::FilterState::Normal);
        QCOMPARE(body.context().database()->data().rowCount(), 2);
        // A found record edited and left keeps its mark: the filter does not judge it again.
        RightPageWidget *right = body.rightPage();
        QVERIFY(right->page().showRecord(1));
        // After the rename record 1 no longer matches "printer", yet leaving it keeps it shown: 2
        // rows remain.
        right->editors().setText(1, QStringLiteral("Scanner A"));
        QVERIFY(right->page().showRecord(2));
        QCOMPARE(body.context().database()->data().rowCount(), 2);
        body.shutDown();
    }

    // Pictures of the book for people to look at: GB_SCREENSHOT_DIR=folder writes one per tab.
    void screenshots() {
        // Skipped unless GB_SCREENSHOT_DIR is set, so normal test runs write no pictures.
        const QString out = qEnvironmentVariable("GB_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("GB_SCREENSHOT_DIR not set");
        QStringList names;
        for (const char *n :
             {"Acme Laser 5000", "Brightline Monitor 27", "Corvid Router AX", "Delta Micro NAS",
              "Everstone UPS 1500", "Fjord Laptop 14", "Granite Switch 24", "Helix Keyboard",
              "Ionic Phone Ultra", "Juniper Server R2", "Kestrel Tablet", "Lumen Projector"})
            names << QString::fromLatin1(n);
        installWithRecords(names);
        test::ScriptedPrompt prompt;
        ProgramBody body(prog());
        QVERIFY(body.start());
        // A fixed window size keeps every picture the same size.
        body.mainWindow()->resize(760, 560);
        RightPageWidget *right = body.rightPage();
        right->editors().setText(5, QStringLiteral("F96770436"));
        right->editors().setAmount(9, 1382.87);
        right->editors().setDate(6, QDate(2024, 3, 5));
        right->editors().setText(11, QStringLiteral("+1 555 337 9069"));
        right->editors().setText(12, QStringLiteral("support@acme.example"));
        right->editors().setLines(
            22, {QStringLiteral("Bought for the front office."), QStringLiteral("Toner: 85A")});
        QDir().mkpath(out);
        for (int tab = 1; tab <= 4; ++tab) {
            right->selectTab(tab);
            // Processing events lets the chosen tab lay out and paint before it is grabbed.
            QApplication::processEvents();
            QVERIFY(body.mainWindow()->grab().save(out + QStringLiteral("/book-part%1.png").arg(tab)));
        }
        body.mainWindow()->commands()->action(BookCommands::Find)->trigger();
        QApplication::processEvents();
        QVERIFY(search::FindDialog::instance()->grab().save(out + QStringLiteral("/search.png")));
        // Undo drops the edits made for the pictures, so shutDown does not save them into the
        // database.
        right->page().undo();
        body.shutDown();
    }
};

// QTEST_MAIN creates the QApplication that the widgets and dialogs in these tests need.
QTEST_MAIN(TestProgramBody)
#include "tst_programbody.moc"
