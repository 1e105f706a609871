// The accounts and the help in the running program: "&Password" for the supervisor and for an
// account (the options and users.lst read back), what a read-only right on the public databases
// keeps a user from doing, and the help that "&Help Contents", F1 and the Help items open.

#include "app/help.h"
#include "app/ui/helpwindow.h"
#include "platform/dbase/table.h"
#include "search/ui/finddialog.h"
#include "settings/options.h"
#include "shell/appcontext.h"
#include "shell/ui/accountcontroller.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/helpcontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/qtprompt.h"
#include "shell/ui/rightpagewidget.h"
#include "store/database.h"
#include "store/users.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"
#include "support/ui/modalscript.h"
#include "support/ui/widgettest.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace gb;

namespace {

// Types into the password window and clicks OK (or Cancel); the label it showed is noted.
test::ModalScript::Action typePassword(const QString &text, QStringList *labels, bool cancel = false) {
    // The lambda copies text, labels and cancel, so the QStringList that labels points to must
    // outlive the script run that calls it.
    return [=](QWidget *w) {
        // The label is read before typing, so the caller can tell which step the dialog was at:
        // old, new or re-entered password.
        labels->append(w->findChild<QLabel *>(QStringLiteral("L_Password"))->text());
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("E_Password")), text);
        QTest::mouseClick(w->findChild<QAbstractButton *>(QLatin1String(cancel ? "B_Cancel" : "B_OK")),
                          Qt::LeftButton);
    };
}

// Registered with always rather than then, so a tips window at any start is rejected without using
// up one of the ordered steps.
void closeTips(test::ModalScript &script) {
    script.always(QStringLiteral("TipsDlg"), [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
}

} // namespace

// Each test begins with m_folder.reset(), starts the program with m_folder.start() and ends with
// shutDown, so files written by one run are what the next start reads.
class TestAccountCommands : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    QString prog() const { return m_folder.prog(); }

    // Reads options.dat back from disk, so the tests see what the program saved rather than its
    // in-memory state. A missing file leaves the defaults.
    settings::ProgramOptions programOptions() const {
        settings::ProgramOptions o;
        settings::readProgramOptions(prog() + QStringLiteral("/options.dat"), o);
        return o;
    }
    // Program folder and data root are both prog, which is where UserList save and load keep
    // users.lst in these tests.
    app::Folders folders() const {
        app::Folders f;
        f.programFolder = f.dataRootFolder = prog();
        return f;
    }
    // Writes a multi-user options.dat with supervisor password "sv". It must be written before
    // m_folder.start(), because it is only read at startup.
    void writeMultiUser(bool passwordRequired, settings::ProgramOptions::PublicAccess access) {
        settings::ProgramOptions o;
        o.dataRootFolder = prog();
        o.multiUser = true;
        o.passwordRequired = passwordRequired;
        o.publicAccess = access;
        o.supervisorPassword = QStringLiteral("sv");
        QVERIFY(settings::writeProgramOptions(prog() + QStringLiteral("/options.dat"), o));
    }
    // Fills in the login window and clicks OK. An empty password is typed as an empty field.
    static test::ModalScript::Action login(const QString &userId, const QString &password) {
        return [=](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("E_UserId"))->setText(userId);
            w->findChild<QLineEdit *>(QStringLiteral("E_Password"))->setText(password);
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        };
    }

private Q_SLOTS:
    // A zero retry pause for the whole run keeps any store::Database retries from slowing the
    // tests.
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }
    void init() { m_folder.reset(); }

    void theSupervisorChangesHisPassword() {
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        closeTips(script);
        auto body = m_folder.start();
        QVERIFY(body);
        QAction *password = body->mainWindow()->commands()->action(shell::BookCommands::Password);
        QVERIFY(password->isEnabled());
        QStringList labels;

        // no password yet: no old one is asked; typed twice differently
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("pw1"), &labels));
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("pw2"), &labels));
        // The two entries differ, so only the error message appears and no password is stored.
        password->trigger();
        QVERIFY(script.done());
        QCOMPARE(labels, (QStringList{QStringLiteral("Enter New Password:"),
                                      QStringLiteral("Reenter New Password:")}));
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Reentered Password is different!")});
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Error);
        QVERIFY(programOptions().supervisorPassword.isEmpty());

        // accepted; the passwords are switched on for the next start
        labels.clear();
        prompt.shown.clear();
        // The screenshot is taken before typing, while the dialog still shows its first state.
        script.then(QStringLiteral("PasswordDlg"), [&](QWidget *w) {
            test::shoot(*w, QStringLiteral("password-dialog-in-program"));
            typePassword(QStringLiteral("pw1"), &labels)(w);
        });
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("pw1"), &labels));
        // Ok dismisses "accepted" and Yes answers the activation question, which is what turns
        // passwordRequired on in options.dat.
        prompt.answers << Prompt::Ok << Prompt::Yes;
        password->trigger();
        QVERIFY(script.done());
        QCOMPARE(
            prompt.shownTexts(),
            (QStringList{QStringLiteral("New Password accepted!"),
                         QStringLiteral("Do you want to activate the Password System next time you start "
                                        "the program?")}));
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Information);
        QCOMPARE(prompt.shown[1].buttons, Prompt::Yes | Prompt::No);
        QCOMPARE(programOptions().supervisorPassword, QStringLiteral("pw1"));
        QVERIFY(programOptions().passwordRequired);

        // now the old one is asked, and a wrong one ends it
        labels.clear();
        prompt.shown.clear();
        // "PW1" differs from "pw1" only in case and is rejected after the first dialog, so the
        // old-password check is case sensitive.
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("PW1"), &labels));
        password->trigger();
        QVERIFY(script.done());
        QCOMPARE(labels, QStringList{QStringLiteral("Enter Your Old Password:")});
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Wrong Password!")});
        QCOMPARE(programOptions().supervisorPassword, QStringLiteral("pw1"));

        // cancelled at the second step: nothing changes
        prompt.shown.clear();
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("pw1"), &labels));
        // Cancel on the new-password step ends the change with no message, and the stored password
        // stays "pw1".
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("pw9"), &labels, true));
        password->trigger();
        QVERIFY(script.done());
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(programOptions().supervisorPassword, QStringLiteral("pw1"));
        // No dialog appeared that the script did not expect.
        QVERIFY(script.unexpected.isEmpty());
        body->shutDown();
    }

    void aUserChangesHisPasswordInUsersLst() {
        writeMultiUser(true, settings::ProgramOptions::PublicAccess::AsInAccounts);
        store::UserList users;
        users.addUser(QStringLiteral("Sam Smith"), QStringLiteral("sam"), 0, 0, QStringLiteral("old"));
        users.addUser(QStringLiteral("Kim Lee"), QStringLiteral("kim"), 0, 0, QStringLiteral("kims"));
        QVERIFY(users.save(folders()));
        QVERIFY(QDir().mkpath(prog() + QStringLiteral("/data0001/BACKUP")));
        // The first new entry is 23 characters and the re-entry is the first twenty. They are
        // accepted as equal and twenty is stored, so text past twenty characters is dropped before
        // the comparison.
        const QString twenty = QStringLiteral("abcdefghij0123456789");

        test::ScriptedPrompt prompt;
        test::ModalScript script;
        closeTips(script);
        script.then(QStringLiteral("LoginDlg"), login(QStringLiteral("sam"), QStringLiteral("old")));
        auto body = m_folder.start();
        QVERIFY(body);
        QVERIFY(!body->context().session().supervisor);
        QStringList labels;
        script.then(QStringLiteral("PasswordDlg"), typePassword(QStringLiteral("old"), &labels));
        script.then(QStringLiteral("PasswordDlg"), typePassword(twenty + QStringLiteral("XYZ"), &labels));
        script.then(QStringLiteral("PasswordDlg"), typePassword(twenty, &labels));
        body->mainWindow()->commands()->action(shell::BookCommands::Password)->trigger();
        QVERIFY(script.done());
        QCOMPARE(labels, (QStringList{QStringLiteral("Enter Your Old Password:"),
                                      QStringLiteral("Enter New Password:"),
                                      QStringLiteral("Reenter New Password:")}));
        // passwords are required already: no question
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("New Password accepted!")});
        store::UserList after;
        QVERIFY(after.load(folders()));
        // Only sam's entry in users.lst changes. Kim's password and the supervisor's "sv" in
        // options.dat are untouched.
        QCOMPARE(after.findByUserId(QStringLiteral("sam"))->password, twenty);
        QCOMPARE(after.findByUserId(QStringLiteral("kim"))->password, QStringLiteral("kims"));
        QCOMPARE(programOptions().supervisorPassword, QStringLiteral("sv"));
        // the accounts window is the supervisor's only: no menu item, and nothing opens
        QVERIFY(!body->mainWindow()->commands()->action(shell::BookCommands::UserAccounts)->isVisible());
        // Called directly, past the hidden menu item. The empty unexpected list shows no accounts
        // window opened for a non-supervisor.
        body->accounts()->openUserAccounts();
        QVERIFY(script.unexpected.isEmpty());
        body->shutDown();
    }

    void theSupervisorOpensUserAccounts() {
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        closeTips(script);
        auto body = m_folder.start();
        QVERIFY(body);
        QStringList shown;
        script.then(QStringLiteral("UserLstDlg"), [&](QWidget *w) {
            shown << w->windowTitle();
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("B_Close")), Qt::LeftButton);
        });
        QAction *item = body->mainWindow()->commands()->action(shell::BookCommands::UserAccounts);
        QVERIFY(item->isVisible() && item->isEnabled());
        item->trigger(); // Advanced, User Accounts...
        QVERIFY(script.done());
        QCOMPARE(shown, QStringList{QStringLiteral("User Accounts")});
        // Closing the accounts window is enough for users.lst to be written.
        QVERIFY(QFileInfo::exists(prog() + QStringLiteral("/users.lst")));
        body->shutDown();
    }

    // A user whose right on the public databases is read-only cannot change, copy, paste or
    // delete their records.
    void aReadOnlyUserCannotChangeThePublicRecords() {
        {
            test::ScriptedPrompt prompt;
            test::ModalScript script;
            closeTips(script);
            auto body = m_folder.start();
            QVERIFY(body);
            test::BookDriver book(*body);
            for (const char *name : {"Alpha router", "Bravo switch"}) {
                book.typeInto(1, QLatin1String(name));
                book.key(Qt::Key_N, Qt::ControlModifier);
            }
            book.key(Qt::Key_Escape);
            body->shutDown();
        }
        writeMultiUser(false, settings::ProgramOptions::PublicAccess::ReadOnly);
        store::UserList users;
        // The account itself is ReadWrite, so the read-only state below comes from the public
        // access setting in options.dat.
        users.addUser(QStringLiteral("Rita Oak"), QStringLiteral("ro"), store::UserRecord::ReadWrite, 0,
                      QString());
        QVERIFY(users.save(folders()));
        QVERIFY(QDir().mkpath(prog() + QStringLiteral("/data0001/BACKUP")));
        // Points the user at the public database with openLastDatabase set, so login opens it
        // directly, and tips are turned off.
        settings::UserOptions mine;
        mine.lastDataFolder = m_folder.data();
        mine.lastDatabaseFile = QStringLiteral("data.dbf");
        mine.openLastDatabase = true;
        mine.tipsOnStartup = false;
        QVERIFY(settings::writeUserOptions(prog() + QStringLiteral("/data0001/options.dat"), mine));
        // The byte snapshot taken now is compared after shutdown, so any write to data.dbf would
        // show.
        const auto before = test::snapshot(m_folder.data());

        test::ScriptedPrompt prompt;
        // Yes answers and typed "YES" texts are queued so any confirmation would be accepted if
        // one appeared. The unchanged file then proves the commands themselves did nothing.
        prompt.answers << Prompt::Yes << Prompt::Yes << Prompt::Yes;
        prompt.texts << QStringLiteral("YES") << QStringLiteral("YES");
        test::ModalScript script;
        closeTips(script);
        // Rejected if it ever appears, so a delete request cannot get further than this window.
        script.always(QStringLiteral("DeleteDlg1"), [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        script.then(QStringLiteral("LoginDlg"), login(QStringLiteral("ro"), QString()));
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        QVERIFY(body->context().readOnly());
        QVERIFY(body->mainWindow()->windowTitle().endsWith(QStringLiteral(" [Read Only Mode]")));
        QCOMPARE(book.right()->statusLabel()->text(), QStringLiteral("Read Only Access"));
        // The two records from the first run are shown.
        QCOMPARE(book.lineTexts().size(), 2);

        shell::BookCommands *commands = body->mainWindow()->commands();
        for (auto c : {shell::BookCommands::NewRecord, shell::BookCommands::DeleteRecord,
                       shell::BookCommands::CopyRecord, shell::BookCommands::PasteRecord,
                       shell::BookCommands::UndoRecord})
            QVERIFY2(!commands->action(c)->isEnabled(), qPrintable(commands->action(c)->objectName()));
        // the keys do nothing either
        book.key(Qt::Key_Delete, Qt::AltModifier);
        book.key(Qt::Key_C, Qt::AltModifier);
        book.key(Qt::Key_T, Qt::AltModifier);
        book.key(Qt::Key_N, Qt::ControlModifier);
        // the line menu offers no copy, paste or delete
        QVERIFY(!book.chooseLineMenuItem(0, QStringLiteral("Copy Record")));
        QVERIFY(!book.chooseLineMenuItem(0, QStringLiteral("Delete Record")));
        QVERIFY(!book.chooseLineMenuItem(1, QStringLiteral("Paste Record/Into Current Record")));
        // and the fields take no typing
        QWidget *name = book.right()->editor(1);
        auto *line = qobject_cast<QLineEdit *>(name);
        // Either the editor is disabled or it is a read-only line edit. If it is still enabled,
        // typing is tried so the file check below also covers it.
        QVERIFY(!name->isEnabled() || (line && line->isReadOnly()));
        if (line && line->isEnabled()) {
            line->setFocus();
            QTest::keyClicks(line, QStringLiteral("changed"));
        }
        // Moving to the other line would save a changed record, so this click gives any edit a
        // chance to reach the file before the checks.
        book.clickLine(1);
        body->shutDown();

        QCOMPARE(test::snapshot(m_folder.data()).value(m_folder.data() + QStringLiteral("/data.dbf")),
                 before.value(m_folder.data() + QStringLiteral("/data.dbf")));
        dbase::DbfTable table;
        test::openTable(table, m_folder.data(), QStringLiteral("data.dbf"));
        QStringList names;
        // dBase character fields are padded with spaces to their width, hence the trim before
        // comparing.
        for (table.first(); !table.eof(); table.next())
            names << table.asString(2).trimmed();
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha router"), QStringLiteral("Bravo switch")}));
    }

    void helpInTheProgram() {
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        closeTips(script);
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        // Returns the open help window's topic, or -1 when there is no window or it is hidden.
        auto shown = [&] {
            app::HelpWindow *help = body->help()->helpWindow();
            return help && help->isVisible() ? help->currentTopic() : -1;
        };
        QAction *contents = body->mainWindow()->commands()->action(shell::BookCommands::HelpContents);
        QVERIFY(contents->isEnabled());
        contents->trigger();
        QCOMPARE(shown(), 1);
        QCOMPARE(body->help()->helpWindow()->pageTitle(), QStringLiteral("Help Contents"));

        // F1 where the focus is
        book.typeInto(1, QStringLiteral("Alpha router"));
        book.key(Qt::Key_F1);
        // The topic F1 opens depends on the focus: a field editor and the left page give different
        // topics.
        QCOMPARE(shown(), 36);
        book.left()->setFocus();
        book.key(Qt::Key_F1);
        QCOMPARE(shown(), 105);
        body->mainWindow()->setFocus();
        book.key(Qt::Key_F1);
        // With focus on the main window, any of three topics is accepted.
        QVERIFY(shown() == 1 || shown() == 31 || shown() == 105);

        // the Help items of the menus
        QVERIFY(book.chooseDisplayMenuItem(QStringLiteral("Help")));
        QCOMPARE(shown(), 29);
        QVERIFY(book.chooseLineMenuItem(0, QStringLiteral("Help")));
        QCOMPARE(shown(), 105);
        // F4 opens a popup menu that belongs to no page, so its Help item is found through the
        // static clickMenuItem.
        book.key(Qt::Key_F4);
        QVERIFY(test::BookDriver::clickMenuItem(QStringLiteral("Help")));
        QCOMPARE(shown(), 31);
        QVERIFY(book.chooseSortMenuItem(1, QStringLiteral("Help")));
        QCOMPARE(shown(), 105);
        // the Search window's Help
        body->mainWindow()->commands()->action(shell::BookCommands::Find)->trigger();
        QVERIFY(search::FindDialog::instance());
        QTest::mouseClick(
            search::FindDialog::instance()->findChild<QAbstractButton *>(QStringLiteral("B_Help")),
            Qt::LeftButton);
        QCOMPARE(shown(), 21);
        search::FindDialog::instance()->close();

        // a modal window's Help: the help window can be used beside it
        QWidget *ownerWhileOpen = nullptr;
        // While the password dialog is open the help window is its child, which keeps it usable
        // beside the modal dialog. After the dialog closes it has no parent and still shows the
        // dialog's topic.
        script.then(QStringLiteral("PasswordDlg"), [&](QWidget *w) {
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("B_Help")), Qt::LeftButton);
            ownerWhileOpen = body->help()->helpWindow()->parentWidget();
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("B_Cancel")), Qt::LeftButton);
        });
        body->mainWindow()->commands()->action(shell::BookCommands::Password)->trigger();
        QVERIFY(script.done());
        QVERIFY(ownerWhileOpen && ownerWhileOpen->objectName() == QLatin1String("PasswordDlg"));
        QCOMPARE(shown(), 27);
        QCOMPARE(body->help()->helpWindow()->parentWidget(), nullptr);
        book.key(Qt::Key_Escape);
        body->shutDown();
    }

    // A message's Help button opens its topic and leaves the message open.
    void aMessageOpensItsHelpTopic() {
        QList<int> opened;
        // The help viewer is swapped for a recorder and restored before any check, so a failing
        // check here cannot leave the recorder in place for later tests.
        const app::HelpViewer previous = app::setHelpViewer([&](int topic) { opened << topic; });
        shell::QtPrompt qtPrompt;
        bool stillOpen = false;
        test::ModalScript script;
        script.then(QStringLiteral("MessageBox"), [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QTest::mouseClick(box->button(QMessageBox::Help), Qt::LeftButton);
            stillOpen = box->isVisible();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        // Asks with an empty title, a warning icon, Ok and Help buttons, and help topic 123. Help
        // opens that topic while the message stays open, and the answer is the Ok clicked
        // afterwards.
        const Prompt::Button answer = qtPrompt.ask({QString(), QStringLiteral("Restore from your backup."),
                                                    Prompt::Icon::Warning, Prompt::Ok | Prompt::Help, 123});
        app::setHelpViewer(previous);
        QVERIFY(script.done());
        QCOMPARE(answer, Prompt::Ok);
        QVERIFY(stillOpen);
        QCOMPARE(opened, QList<int>{123});
    }
};

// QTEST_MAIN, not the GUI-less form, because these tests open real windows and dialogs.
QTEST_MAIN(TestAccountCommands)
#include "tst_accountcommands.moc"
