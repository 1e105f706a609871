/*
 * Tests the login window in both modes: which boxes it shows for one- or multi-user options and
 * for required or optional passwords, what it accepts, and the status, session and database folder
 * it reports. Tests that build LoginDialog directly pass it an account list and drive it with
 * login() or their own clicks. The static run and runSecurityCheck read users.lst from the given
 * folders and open a modal window. answerNextWindow must therefore be called before them: it
 * queues a zero-delay timer that fills and closes that window once the modal loop starts.
 * ScriptedPrompt is used to check whether any message was shown.
 */
#include "app/folders.h"
#include "settings/options.h"
#include "store/ui/logindialog.h"
#include "store/users.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace gb;

using gb::app::Folders;
using gb::settings::ProgramOptions;
using gb::store::LoginDialog;
using gb::store::LoginOutcome;
using gb::store::LoginStatus;
using gb::store::Session;
using gb::store::UserList;
using gb::store::UserRecord;

namespace {

enum Users { OneUser, MultiUser };
enum Password { PasswordRequired, PasswordNotRequired };

// The supervisor password defaults to "sv", which the tests type to log in as Supervisor;
// QString() is passed where run and runSecurityCheck are expected to show no window.
ProgramOptions options(Users users, Password password,
                       const QString &supervisorPassword = QStringLiteral("sv")) {
    ProgramOptions o;
    o.multiUser = users == MultiUser;
    o.passwordRequired = password == PasswordRequired;
    o.supervisorPassword = supervisorPassword;
    return o;
}

// Program folder and data root are the same path. These tests never create the default path; tests
// that pass accounts in use it.
app::Folders folders(const QString &root = QStringLiteral("/srv/gear")) {
    app::Folders f;
    f.programFolder = root;
    f.dataRootFolder = root;
    return f;
}

// Account 1 is active and ReadOnly, account 2 inactive and ReadWrite; once saved, account 1's
// folder is data0001, which runReadsTheAccounts expects.
UserList accounts() {
    UserList list;
    list.addUser(QStringLiteral("John Smith"), QStringLiteral("Smith"), UserRecord::ReadOnly,
                 UserRecord::Active, QStringLiteral("secret"));
    list.addUser(QStringLiteral("Old Timer"), QStringLiteral("old"), UserRecord::ReadWrite,
                 UserRecord::NotActive, QStringLiteral("gone"));
    return list;
}

// Same lookup as in the account-window tests but on a reference; a missing child ends the run.
template <typename T> T *child(QWidget &w, const char *name) {
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QLineEdit *userIdBox(QWidget &w) {
    return child<QLineEdit>(w, "E_UserId");
}
QLineEdit *passwordBox(QWidget &w) {
    return child<QLineEdit>(w, "E_Password");
}

// Shows the dialog, types into the visible boxes and clicks OK.
void login(LoginDialog &dlg, const QString &userId, const QString &password) {
    dlg.show();
    // In one-user mode the user ID box is hidden and keeps its prefilled value; otherwise it is
    // cleared first so the typed ID replaces anything shown.
    if (!userIdBox(dlg)->isHidden()) {
        userIdBox(dlg)->clear();
        QTest::keyClicks(userIdBox(dlg), userId);
    }
    if (!passwordBox(dlg)->isHidden())
        QTest::keyClicks(passwordBox(dlg), password);
    QTest::mouseClick(child<QPushButton>(dlg, "B_OK"), Qt::LeftButton);
}

// Answers the next modal login window from the event loop.
void answerNextWindow(const QString &userId, const QString &password, bool cancel = false) {
    // A zero-delay timer fires only once an event loop spins, here the modal loop of the next run
    // or runSecurityCheck, so this must be called before them; values are captured by copy because
    // this function returns first.
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<LoginDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            qWarning("no login window");
            return;
        }
        // A hidden user ID box keeps its prefilled value; setText, unlike typing, replaces
        // whatever text a box already holds.
        if (!userIdBox(*dlg)->isHidden())
            userIdBox(*dlg)->setText(userId);
        passwordBox(*dlg)->setText(password);
        // cancel picks B_Cancel instead of OK.
        QTest::mouseClick(child<QPushButton>(*dlg, cancel ? "B_Cancel" : "B_OK"), Qt::LeftButton);
    });
}

} // namespace

class TestLoginDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void multiUserWithPasswords() {
        LoginDialog dlg(LoginDialog::Mode::Login, options(MultiUser, PasswordRequired), folders(),
                        accounts());
        dlg.show();
        // The window must become active before focusWidget is checked, since focus is reported
        // only for the active window.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.objectName(), QStringLiteral("LoginDlg"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Login"));
        QVERIFY(userIdBox(dlg)->isVisible());
        QVERIFY(child<QLabel>(dlg, "L_UserId")->isVisible());
        QVERIFY(passwordBox(dlg)->isVisible());
        QVERIFY(child<QLabel>(dlg, "L_Password")->isVisible());
        QCOMPARE(userIdBox(dlg)->text(), QString());
        QCOMPARE(QApplication::focusWidget(), userIdBox(dlg));

        QCOMPARE(child<QLabel>(dlg, "L_UserId")->text(), QStringLiteral("User ID:"));
        QCOMPARE(child<QLabel>(dlg, "L_Password")->text(), QStringLiteral("Password:"));
        QCOMPARE(child<QPushButton>(dlg, "B_OK")->text(), QStringLiteral("&OK"));
        QCOMPARE(child<QPushButton>(dlg, "B_Cancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(userIdBox(dlg)->accessibleName(), QStringLiteral("User ID"));
        QCOMPARE(passwordBox(dlg)->accessibleName(), QStringLiteral("Password"));
        QCOMPARE(child<QPushButton>(dlg, "B_OK")->accessibleName(), QStringLiteral("OK"));
        QCOMPARE(child<QPushButton>(dlg, "B_Cancel")->accessibleName(), QStringLiteral("Cancel"));

        QCOMPARE(userIdBox(dlg)->maxLength(), 10);
        QCOMPARE(passwordBox(dlg)->maxLength(), 20);
        // Fourteen letters are typed; maxLength 10 keeps "abcdefghij".
        QTest::keyClicks(userIdBox(dlg), QStringLiteral("abcdefghijklmn"));
        QCOMPARE(userIdBox(dlg)->text(), QStringLiteral("abcdefghij"));
        QTest::keyClicks(passwordBox(dlg), QStringLiteral("abc"));
        QCOMPARE(passwordBox(dlg)->echoMode(), QLineEdit::Password);
        // Password echo shows one mask character per typed one, while text() keeps the real input.
        QCOMPARE(passwordBox(dlg)->displayText(), QStringLiteral("***"));
        QCOMPARE(passwordBox(dlg)->text(), QStringLiteral("abc"));
    }

    void multiUserWithoutPasswords() {
        LoginDialog dlg(LoginDialog::Mode::Login, options(MultiUser, PasswordNotRequired), folders(),
                        accounts());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QVERIFY(userIdBox(dlg)->isVisible());
        // Without required passwords the password box and its label are hidden, and the user ID
        // alone logs Smith in.
        QVERIFY(passwordBox(dlg)->isHidden());
        QVERIFY(child<QLabel>(dlg, "L_Password")->isHidden());
        QCOMPARE(QApplication::focusWidget(), userIdBox(dlg));

        QTest::keyClicks(userIdBox(dlg), QStringLiteral("Smith"));
        QTest::mouseClick(child<QPushButton>(dlg, "B_OK"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dlg.loginResult().ok());
        QCOMPARE(dlg.loginResult().session.userId, QStringLiteral("Smith"));
    }

    void oneUserAsksOnlyForThePassword() {
        LoginDialog dlg(LoginDialog::Mode::Login, options(OneUser, PasswordRequired), folders(), accounts());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // In one-user mode the user ID is prefilled with Supervisor and hidden, so focus starts in
        // the password box and only the password is typed.
        QCOMPARE(userIdBox(dlg)->text(), QStringLiteral("Supervisor"));
        QVERIFY(userIdBox(dlg)->isHidden());
        QVERIFY(child<QLabel>(dlg, "L_UserId")->isHidden());
        QVERIFY(passwordBox(dlg)->isVisible());
        QVERIFY(child<QLabel>(dlg, "L_Password")->isVisible());
        QCOMPARE(QApplication::focusWidget(), passwordBox(dlg));

        QTest::keyClicks(passwordBox(dlg), QStringLiteral("sv"));
        QTest::keyClick(passwordBox(dlg), Qt::Key_Return); // OK is the default button
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dlg.loginResult().session.supervisor);
        // The supervisor's database folder is DATA under the root both folders share.
        QCOMPARE(dlg.loginResult().databaseFolder, QStringLiteral("/srv/gear/DATA"));
    }

    void results_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<LoginStatus>("status");
        // Passwords and user IDs are compared case-sensitively, so "Secret" and "smith" fail. An
        // inactive account ends with DisabledResult, a result code apart from Accepted and
        // Rejected, which separates it from a wrong login.
        QTest::newRow("account") << QStringLiteral("Smith") << QStringLiteral("secret")
                                 << int(QDialog::Accepted) << LoginStatus::Ok;
        QTest::newRow("supervisor") << QStringLiteral("Supervisor") << QStringLiteral("sv")
                                    << int(QDialog::Accepted) << LoginStatus::Ok;
        QTest::newRow("wrong password") << QStringLiteral("Smith") << QStringLiteral("Secret")
                                        << int(QDialog::Rejected) << LoginStatus::Failed;
        QTest::newRow("user ID is exact") << QStringLiteral("smith") << QStringLiteral("secret")
                                          << int(QDialog::Rejected) << LoginStatus::Failed;
        QTest::newRow("not active") << QStringLiteral("old") << QStringLiteral("gone")
                                    << int(LoginDialog::DisabledResult) << LoginStatus::Disabled;
    }
    void results() {
        QFETCH(QString, userId);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(LoginStatus, status);
        gb::test::ScriptedPrompt prompt;
        LoginDialog dlg(LoginDialog::Mode::Login, options(MultiUser, PasswordRequired), folders(),
                        accounts());
        login(dlg, userId, password);
        // The window closes after OK whatever the outcome; it does not stay open for another try.
        QVERIFY(dlg.isHidden());
        QCOMPARE(dlg.result(), code);
        QCOMPARE(dlg.loginResult().status, status);
        QVERIFY(!dlg.cancelled());
        if (status == LoginStatus::Ok) {
            // The ReadOnly account gives a ReadOnly session and the supervisor a ReadWrite one; a
            // failed login leaves databaseFolder empty.
            QCOMPARE(dlg.loginResult().session.publicAccess,
                     userId == QStringLiteral("Smith") ? int(Session::ReadOnly) : int(Session::ReadWrite));
        } else {
            QCOMPARE(dlg.loginResult().databaseFolder, QString());
        }
        QVERIFY(prompt.shown.isEmpty()); // the caller tells the user
    }

    void cancel() {
        LoginDialog dlg(LoginDialog::Mode::Login, options(MultiUser, PasswordRequired), folders(),
                        accounts());
        dlg.show();
        QTest::keyClicks(userIdBox(dlg), QStringLiteral("Smith"));
        QTest::keyClicks(passwordBox(dlg), QStringLiteral("secret"));
        // Cancel with valid credentials still reports Failed; cancelled() is what tells it apart
        // from a wrong password.
        QTest::mouseClick(child<QPushButton>(dlg, "B_Cancel"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.cancelled());
        QCOMPARE(dlg.loginResult().status, LoginStatus::Failed);
    }

    void securityCheckCaption() {
        LoginDialog dlg(LoginDialog::Mode::SecurityCheck, options(OneUser, PasswordRequired), folders(),
                        accounts());
        // The title is set by the constructor, before show. In one-user mode login() types only
        // the password, and the wrong one is rejected.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Security Check"));
        QCOMPARE(dlg.mode(), LoginDialog::Mode::SecurityCheck);
        login(dlg, QString(), QStringLiteral("wrong"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void runLeavesOutTheLogin() {
        gb::test::ScriptedPrompt prompt;
        const LoginOutcome out = LoginDialog::run(options(OneUser, PasswordNotRequired), folders());
        // One user without required passwords needs no window: shown is false and the result is a
        // ReadWrite supervisor session on DATA under the shared root. A required password with an
        // empty supervisor password also shows none.
        QVERIFY(!out.shown);
        QVERIFY(out.ok());
        QVERIFY(out.result.session.supervisor);
        QCOMPARE(out.result.session.publicAccess, int(Session::ReadWrite));
        QCOMPARE(out.result.databaseFolder, QStringLiteral("/srv/gear/DATA"));
        const LoginOutcome noPassword =
            LoginDialog::run(options(OneUser, PasswordRequired, QString()), folders());
        QVERIFY(!noPassword.shown);
        QVERIFY(noPassword.ok());
        QVERIFY(prompt.shown.isEmpty());
    }

    void runReadsTheAccounts() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // users.lst is written into the temporary folder, which run then reads.
        QVERIFY(accounts().save(folders(tmp.path())));
        const ProgramOptions o = options(MultiUser, PasswordRequired);

        answerNextWindow(QStringLiteral("Smith"), QStringLiteral("secret"));
        LoginOutcome out = LoginDialog::run(o, folders(tmp.path()));
        QVERIFY(out.shown);
        QVERIFY(out.ok());
        // The database folder is the account's own numbered folder under the data root.
        QCOMPARE(out.result.databaseFolder, tmp.filePath(QStringLiteral("data0001")));
        QCOMPARE(out.result.session.userId, QStringLiteral("Smith"));

        answerNextWindow(QStringLiteral("old"), QStringLiteral("gone"));
        out = LoginDialog::run(o, folders(tmp.path()));
        QCOMPARE(out.result.status, LoginStatus::Disabled);
        // failureText gives the disabled message for an inactive account and "Incorrect Login!"
        // for a wrong password.
        QCOMPARE(out.failureText(),
                 QStringLiteral("Your acount has been disactivated! Please, contact the System Supervisor."));

        answerNextWindow(QStringLiteral("Smith"), QStringLiteral("nope"));
        out = LoginDialog::run(o, folders(tmp.path()));
        QCOMPARE(out.result.status, LoginStatus::Failed);
        QVERIFY(!out.cancelled);
        QCOMPARE(out.failureText(), QStringLiteral("Incorrect Login!"));

        // Cancelling sets cancelled but gives the same failure text as a wrong password.
        answerNextWindow(QStringLiteral("Smith"), QStringLiteral("secret"), true);
        out = LoginDialog::run(o, folders(tmp.path()));
        QVERIFY(!out.ok());
        QVERIFY(out.cancelled);
        QCOMPARE(out.failureText(), QStringLiteral("Incorrect Login!"));
    }

    void runSecurityCheck() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(accounts().save(folders(tmp.path())));
        const Session supervisor; // the default session is the supervisor's

        // passes without a window
        QVERIFY(LoginDialog::runSecurityCheck(options(MultiUser, PasswordNotRequired), folders(tmp.path()),
                                              supervisor));
        // This also passes without a window, here because the supervisor password is empty.
        QVERIFY(LoginDialog::runSecurityCheck(options(MultiUser, PasswordRequired, QString()),
                                              folders(tmp.path()), supervisor));

        const ProgramOptions o = options(MultiUser, PasswordRequired);
        answerNextWindow(QStringLiteral("Supervisor"), QStringLiteral("sv"));
        QVERIFY(LoginDialog::runSecurityCheck(o, folders(tmp.path()), supervisor));
        // Case-sensitive checks fail "SV"; an inactive account fails too, and so does cancelling
        // even with the right supervisor password.
        answerNextWindow(QStringLiteral("Supervisor"), QStringLiteral("SV"));
        QVERIFY(!LoginDialog::runSecurityCheck(o, folders(tmp.path()), supervisor));
        answerNextWindow(QStringLiteral("old"), QStringLiteral("gone"));
        QVERIFY(!LoginDialog::runSecurityCheck(o, folders(tmp.path()), supervisor));
        answerNextWindow(QStringLiteral("Supervisor"), QStringLiteral("sv"), true);
        QVERIFY(!LoginDialog::runSecurityCheck(o, folders(tmp.path()), supervisor));
    }

    // A user passes the check with his own credentials or the supervisor's, never with those of
    // another account.
    void securityCheckTakesOnlyTheUsersOwnCredentials() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        UserList users;
        QVERIFY(users.addUser(QStringLiteral("Ann Lee"), QStringLiteral("ann"), UserRecord::ReadWrite,
                              UserRecord::Active, QStringLiteral("ann-pw")));
        QVERIFY(users.addUser(QStringLiteral("Bob Ray"), QStringLiteral("bob"), UserRecord::ReadWrite,
                              UserRecord::Active, QStringLiteral("bob-pw")));
        QVERIFY(users.save(folders(tmp.path())));
        const ProgramOptions o = options(MultiUser, PasswordRequired);
        // Copied into a list for indexing; entry 0 is the first account added.
        const QList<UserRecord> list(users.begin(), users.end());
        // The session under check belongs to the first account, not the supervisor, with ReadWrite
        // access.
        Session user;
        user.supervisor = false;
        user.userId = list[0].userId;
        user.publicAccess = Session::ReadWrite;

        // The second account's valid credentials are refused for the first account's session.
        answerNextWindow(list[1].userId, list[1].password);
        QVERIFY(!LoginDialog::runSecurityCheck(o, folders(tmp.path()), user));
        answerNextWindow(list[0].userId, list[0].password);
        QVERIFY(LoginDialog::runSecurityCheck(o, folders(tmp.path()), user));
        answerNextWindow(QStringLiteral("Supervisor"), QStringLiteral("sv"));
        QVERIFY(LoginDialog::runSecurityCheck(o, folders(tmp.path()), user));
        // ... and the session it was given is the same afterwards
        QVERIFY(!user.supervisor);
        QCOMPARE(user.userId, list[0].userId);
    }
};

// As in the account-window tests, QTEST_MAIN provides main, and the .moc include provides the
// Q_OBJECT code.
QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
