/*
 * Drives the store's login rules through Qt Test data tables: whether a login is needed at all,
 * the supervisor login that skips the prompt, tryLogin over every mix of user mode, password rule
 * and public access right, the later security check, and the failure texts. Each data-driven test
 * pairs a slot ending in _data, which adds one row per case, with a slot that QFETCHes that row's
 * columns and compares them to what a store function returns. options(), folders() and accounts()
 * build fresh inputs on every call, so no row or slot sees another's state. The order of the five
 * accounts sets the per-account folders the rows expect.
 */
#include "app/folders.h"
#include "settings/options.h"
#include "store/login.h"
#include "store/users.h"

#include <QtTest>

using namespace gb;

using gb::app::Folders;
using gb::settings::ProgramOptions;
using gb::store::LoginResult;
using gb::store::LoginStatus;
using gb::store::Session;
using gb::store::UserList;
using gb::store::UserRecord;

// Registers LoginStatus with Qt's meta-type system, so QTest::addColumn<LoginStatus> and QFETCH
// can carry it in login_data's rows.
Q_DECLARE_METATYPE(LoginStatus)

namespace {

// The data root given to both folders() and options(); every database folder a successful login is
// expected to return lies under it.
const QString kRoot = QStringLiteral("/srv/gear");
// The folder the supervisor's results are expected to use: kRoot with "/DATA" appended.
const QString kPublic = QStringLiteral("/srv/gear/DATA");

// Builds the program's folders anew for each call; of its three paths only dataRootFolder matches
// kRoot.
app::Folders folders() {
    app::Folders f;
    f.programFolder = QStringLiteral("/opt/gearbook");
    f.dataRootFolder = kRoot;
    // Differs from kRoot on purpose, so the expected folders, all under kRoot, show that login
    // results are not taken from databaseFolder.
    f.databaseFolder = QStringLiteral("/somewhere/else");
    return f;
}

// 1 Smith (rw), 2 jones (read only), 3 old (not active), 4 guest (none), 5 a second "Smith".
UserList accounts() {
    // The order matters: login_data expects each account's folder to carry its place in this list,
    // four digits wide, so the fourth account, guest, gets data0004.
    UserList list;
    list.addUser(QStringLiteral("John Smith"), QStringLiteral("Smith"), UserRecord::ReadWrite,
                 UserRecord::Active, QStringLiteral("secret"));
    list.addUser(QStringLiteral("Mary Jones"), QStringLiteral("jones"), UserRecord::ReadOnly,
                 UserRecord::Active, QStringLiteral("pw2"));
    list.addUser(QStringLiteral("Old Timer"), QStringLiteral("old"), UserRecord::ReadWrite,
                 UserRecord::NotActive, QStringLiteral("gone"));
    // A stored password that is empty: the guest rows log in with nothing typed.
    list.addUser(QStringLiteral("Guest"), QStringLiteral("guest"), UserRecord::NoAccess, UserRecord::Active,
                 QString());
    // Same user ID as the first account but another password; the "first match only" row and
    // readOnlyForEveryUserButTheSupervisor rely on the first record being the one found.
    list.addUser(QStringLiteral("Jane Smith"), QStringLiteral("Smith"), UserRecord::ReadOnly,
                 UserRecord::Active, QStringLiteral("other"));
    return list;
}

// The choices as the table below writes them.
enum Users { One, Multi };
// options() only compares these for equality, so the enumerators work as row markers and their
// numeric values do not matter.
enum Password { Required, NotRequired };
// Kept as an int so it fits options()'s int parameter, which casts it back to
// ProgramOptions::PublicAccess.
constexpr int AsInAccounts = int(ProgramOptions::PublicAccess::AsInAccounts);

// Turns a row's ints back into options. publicAccess is cast straight to the enum, so the literal
// values 0 to 3 in the rows must be values of that enum.
ProgramOptions options(int users, int password, int publicAccess, const QString &supervisorPassword) {
    ProgramOptions o;
    o.multiUser = users == Multi;
    o.passwordRequired = password == Required;
    o.publicAccess = ProgramOptions::PublicAccess(publicAccess);
    o.supervisorPassword = supervisorPassword;
    o.dataRootFolder = kRoot;
    return o;
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows for slot X, which Qt Test
// runs once per row.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Login is expected in every multi-user row; with one user it is expected only when passwords
    // are required and the supervisor password is set, so "1 user, required, empty" expects false.
    void gate_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("password");
        QTest::addColumn<QString>("supervisorPassword");
        QTest::addColumn<bool>("needed");
        QTest::newRow("1 user, required, set") << int(One) << int(Required) << QStringLiteral("x") << true;
        QTest::newRow("1 user, required, empty") << int(One) << int(Required) << QString() << false;
        QTest::newRow("1 user, not required, set")
            << int(One) << int(NotRequired) << QStringLiteral("x") << false;
        QTest::newRow("1 user, not required, empty") << int(One) << int(NotRequired) << QString() << false;
        QTest::newRow("multi, required, set") << int(Multi) << int(Required) << QStringLiteral("x") << true;
        QTest::newRow("multi, required, empty") << int(Multi) << int(Required) << QString() << true;
        QTest::newRow("multi, not required, set")
            << int(Multi) << int(NotRequired) << QStringLiteral("x") << true;
        QTest::newRow("multi, not required, empty") << int(Multi) << int(NotRequired) << QString() << true;
    }
    void gate() {
        QFETCH(int, users);
        QFETCH(int, password);
        QFETCH(QString, supervisorPassword);
        QFETCH(bool, needed);
        QCOMPARE(gb::store::loginNeeded(options(users, password, AsInAccounts, supervisorPassword)), needed);
    }

    // supervisorLogin gets only the folders and must still succeed as supervisor, with read-write
    // public access, in kPublic.
    void skippedLoginRunsAsSupervisor() {
        const LoginResult r = gb::store::supervisorLogin(folders());
        QVERIFY(r.ok());
        QVERIFY(r.session.supervisor);
        QCOMPARE(r.session.publicAccess, int(Session::ReadWrite));
        QCOMPARE(r.databaseFolder, kPublic);
    }

    // Options first, then the ID and text typed, then the expected result; the last four columns
    // are compared only when the expected status is Ok.
    void login_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("password");
        QTest::addColumn<int>("publicAccess");
        QTest::addColumn<QString>("supervisorPassword");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<LoginStatus>("status");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<QString>("sessionUserId");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("folder");

        // Only this exact spelling is accepted as the supervisor ID; "supervisor ID is exact"
        // expects the lower-case form to fail.
        const QString sv = QStringLiteral("Supervisor");
        const QString pw = QStringLiteral("TopSecret");
        const QString none;
        const LoginStatus ok = LoginStatus::Ok;
        const LoginStatus failed = LoginStatus::Failed;
        const LoginStatus disabled = LoginStatus::Disabled;
        const QString smithFolder = QStringLiteral("/srv/gear/data0001");
        const QString jonesFolder = QStringLiteral("/srv/gear/data0002");
        const QString guestFolder = QStringLiteral("/srv/gear/data0004");
        // Failure rows put 0 in access and empty strings in the other result columns; login() does
        // not read those for failures.
        const int rw = Session::ReadWrite, ro = Session::ReadOnly, na = Session::NoAccess;

        // the supervisor
        QTest::newRow("1 user: supervisor, right password")
            << int(One) << int(Required) << 0 << pw << sv << pw << ok << true << none << rw << kPublic;
        // Passwords compare case-sensitively: "topsecret" typed against "TopSecret" fails.
        QTest::newRow("1 user: supervisor, wrong password")
            << int(One) << int(Required) << 0 << pw << sv << QStringLiteral("topsecret") << failed << false
            << none << 0 << none;
        QTest::newRow("1 user: supervisor, no password")
            << int(One) << int(Required) << 0 << pw << sv << none << failed << false << none << 0 << none;
        QTest::newRow("multi: supervisor, right password")
            << int(Multi) << int(Required) << 0 << pw << sv << pw << ok << true << none << rw << kPublic;
        QTest::newRow("multi: supervisor, wrong password")
            << int(Multi) << int(Required) << 0 << pw << sv << QStringLiteral("x") << failed << false << none
            << 0 << none;
        // With the password rule off, any typed text passes for the supervisor.
        QTest::newRow("multi: supervisor, passwords not required")
            << int(Multi) << int(NotRequired) << 0 << pw << sv << QStringLiteral("x") << ok << true << none
            << rw << kPublic;
        // An empty supervisor password is matched by empty typed text even though passwords are
        // required.
        QTest::newRow("multi: supervisor, empty supervisor password")
            << int(Multi) << int(Required) << 0 << none << sv << none << ok << true << none << rw << kPublic;
        // publicAccess 2, read only for all users in the rows further down, still leaves the
        // supervisor read-write.
        QTest::newRow("supervisor not read-only by the public right")
            << int(Multi) << int(Required) << 2 << pw << sv << pw << ok << true << none << rw << kPublic;
        QTest::newRow("supervisor ID is exact")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("supervisor") << pw << failed << false
            << none << 0 << none;

        // accounts
        QTest::newRow("account, right password")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("Smith") << QStringLiteral("secret")
            << ok << false << QStringLiteral("Smith") << rw << smithFolder;
        QTest::newRow("account, wrong password")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("Smith") << QStringLiteral("Secret")
            << failed << false << none << 0 << none;
        QTest::newRow("account, no password typed")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("Smith") << none << failed << false
            << none << 0 << none;
        // The second account with this ID has password "other"; typing it fails, so only the first
        // account found under an ID is checked.
        QTest::newRow("account, first match only")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("Smith") << QStringLiteral("other")
            << failed << false << none << 0 << none;
        QTest::newRow("user ID is exact") << int(Multi) << int(Required) << 0 << pw << QStringLiteral("smith")
                                          << QStringLiteral("secret") << failed << false << none << 0 << none;
        // An unknown ID fails even with the password rule off, so the account lookup is never
        // skipped.
        QTest::newRow("unknown user ID")
            << int(Multi) << int(NotRequired) << 0 << pw << QStringLiteral("nobody") << none << failed
            << false << none << 0 << none;
        QTest::newRow("empty user ID") << int(Multi) << int(NotRequired) << 0 << pw << none << none << failed
                                       << false << none << 0 << none;
        // "anything" passes because passwords are not required; the session still gets the
        // account's own read-write right and folder.
        QTest::newRow("account, passwords not required")
            << int(Multi) << int(NotRequired) << 0 << pw << QStringLiteral("Smith")
            << QStringLiteral("anything") << ok << false << QStringLiteral("Smith") << rw << smithFolder;
        QTest::newRow("account's own right: read only")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("jones") << QStringLiteral("pw2")
            << ok << false << QStringLiteral("jones") << ro << jonesFolder;
        // The guest account has an empty stored password and no access; empty typed text logs it
        // in with NoAccess and its own folder.
        QTest::newRow("account's own right: none")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("guest") << none << ok << false
            << QStringLiteral("guest") << na << guestFolder;

        // "Public Files Access Rights (All Users)"
        QTest::newRow("all users read and write")
            << int(Multi) << int(Required) << 1 << pw << QStringLiteral("jones") << QStringLiteral("pw2")
            << ok << false << QStringLiteral("jones") << rw << jonesFolder;
        // publicAccess 1, 2 and 3 replace each account's own right with read-write, read-only and
        // none: the read-only account was raised to rw above, and a rw account drops to read only
        // here.
        QTest::newRow("all users read only (rw account)")
            << int(Multi) << int(Required) << 2 << pw << QStringLiteral("Smith") << QStringLiteral("secret")
            << ok << false << QStringLiteral("Smith") << ro << smithFolder;
        // The override also raises: the no-access guest becomes read-only.
        QTest::newRow("all users read only (none account)")
            << int(Multi) << int(Required) << 2 << pw << QStringLiteral("guest") << none << ok << false
            << QStringLiteral("guest") << ro << guestFolder;
        // With no access for all users the login still succeeds and still returns the account's
        // folder.
        QTest::newRow("all users none")
            << int(Multi) << int(Required) << 3 << pw << QStringLiteral("Smith") << QStringLiteral("secret")
            << ok << false << QStringLiteral("Smith") << na << smithFolder;

        // accounts not active
        QTest::newRow("inactive account") << int(Multi) << int(Required) << 0 << pw << QStringLiteral("old")
                                          << QStringLiteral("gone") << disabled << false << none << 0 << none;
        // An inactive account reports Disabled even when passwords are not required.
        QTest::newRow("inactive account, passwords not required")
            << int(Multi) << int(NotRequired) << 0 << pw << QStringLiteral("old") << none << disabled << false
            << none << 0 << none;
        // The right password for this inactive account gives Disabled two rows up; a wrong one
        // gives Failed instead.
        QTest::newRow("inactive account, wrong password")
            << int(Multi) << int(Required) << 0 << pw << QStringLiteral("old") << QStringLiteral("x")
            << failed << false << none << 0 << none;
    }
    void login() {
        QFETCH(int, users);
        QFETCH(int, password);
        QFETCH(int, publicAccess);
        QFETCH(QString, supervisorPassword);
        QFETCH(QString, userId);
        QFETCH(QString, typed);
        QFETCH(LoginStatus, status);
        QFETCH(bool, supervisor);
        QFETCH(QString, sessionUserId);
        QFETCH(int, access);
        QFETCH(QString, folder);

        const ProgramOptions o = options(users, password, publicAccess, supervisorPassword);
        // accounts() and folders() are rebuilt for each row, so every row starts from the same
        // list.
        const LoginResult r = gb::store::tryLogin(userId, typed, o, folders(), accounts());
        QCOMPARE(r.status, status);
        // ok() must agree with status in every row, failures included.
        QCOMPARE(r.ok(), status == LoginStatus::Ok);
        if (status == LoginStatus::Ok) {
            QCOMPARE(r.session.supervisor, supervisor);
            QCOMPARE(r.session.userId, sessionUserId);
            QCOMPARE(r.session.publicAccess, access);
            QCOMPARE(r.databaseFolder, folder);
        } else {
            // nothing to apply
            QCOMPARE(r.databaseFolder, QString());
            // A failed login must leave both the database folder and the user ID empty.
            QCOMPARE(r.session.userId, QString());
        }
    }

    // Logs in every active account with its own stored password under the read-only public right,
    // then the supervisor under the same options.
    void readOnlyForEveryUserButTheSupervisor() {
        const ProgramOptions o =
            options(Multi, Required, int(ProgramOptions::PublicAccess::ReadOnly), QStringLiteral("sv"));
        const UserList users = accounts();
        for (const UserRecord &u : users) {
            // Skips inactive accounts and the later duplicate ID: findByUserId returns the first
            // record for an ID, so the duplicate would be checked against another record's
            // password.
            if (u.status != UserRecord::Active || users.findByUserId(u.userId) != &u)
                continue;
            const LoginResult r = gb::store::tryLogin(u.userId, u.password, o, folders(), users);
            QVERIFY2(r.ok(), qPrintable(u.name));
            QCOMPARE(r.session.publicAccess, int(Session::ReadOnly));
            QVERIFY(r.session.isReadOnly(folders().publicDataFolder(), folders().publicDataFolder()));
        }
        const LoginResult sv =
            gb::store::tryLogin(QStringLiteral("Supervisor"), QStringLiteral("sv"), o, folders(), users);
        QVERIFY(sv.ok());
        QVERIFY(sv.session.supervisor);
        // The supervisor's own database folder is not read-only even under the read-only public
        // right.
        QVERIFY(!sv.session.isReadOnly(sv.databaseFolder, folders().publicDataFolder()));
    }

    // With an empty account list an account ID fails, even with the password rule off and no
    // supervisor password.
    void accountWithEmptyListFails() {
        const ProgramOptions o = options(Multi, NotRequired, AsInAccounts, QString());
        QCOMPARE(gb::store::tryLogin(QStringLiteral("Smith"), QString(), o, folders(), UserList()).status,
                 LoginStatus::Failed);
    }

    void securityCheck_data() {
        QTest::addColumn<int>("password");
        QTest::addColumn<QString>("supervisorPassword");
        QTest::addColumn<QString>("current"); // the user logged in; empty: the supervisor
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("passes");
        const QString sv = QStringLiteral("Supervisor");
        const QString jones = QStringLiteral("jones");
        // The first two rows are the only ones where the check passes at once: passwords not
        // required, or no supervisor password; then even an empty or unknown ID passes.
        QTest::newRow("not required")
            << int(NotRequired) << QStringLiteral("pw") << jones << QString() << QString() << true << true;
        QTest::newRow("no supervisor password")
            << int(Required) << QString() << jones << QStringLiteral("nobody") << QString() << true << true;
        // A supervisor session is checked against the supervisor password, case-sensitively, as
        // "supervisor wrong" shows.
        QTest::newRow("supervisor right") << int(Required) << QStringLiteral("pw") << QString() << sv
                                          << QStringLiteral("pw") << false << true;
        QTest::newRow("supervisor wrong") << int(Required) << QStringLiteral("pw") << QString() << sv
                                          << QStringLiteral("PW") << false << false;
        // The supervisor's credentials also pass in a user's session.
        QTest::newRow("supervisor's credentials for a user")
            << int(Required) << QStringLiteral("pw") << jones << sv << QStringLiteral("pw") << false << true;
        QTest::newRow("own account right") << int(Required) << QStringLiteral("pw") << jones << jones
                                           << QStringLiteral("pw2") << false << true;
        QTest::newRow("own account wrong") << int(Required) << QStringLiteral("pw") << jones << jones
                                           << QStringLiteral("pw") << false << false;
        // Another account's correct credentials fail: a user session passes only with its own
        // account or the supervisor's.
        QTest::newRow("another account's right credentials")
            << int(Required) << QStringLiteral("pw") << QStringLiteral("Smith") << jones
            << QStringLiteral("pw2") << false << false;
        // An account's credentials do not pass in a supervisor session.
        QTest::newRow("an account's credentials for the supervisor")
            << int(Required) << QStringLiteral("pw") << QString() << jones << QStringLiteral("pw2") << false
            << false;
        // An inactive own account fails the check even with its right password.
        QTest::newRow("own inactive account")
            << int(Required) << QStringLiteral("pw") << QStringLiteral("old") << QStringLiteral("old")
            << QStringLiteral("gone") << false << false;
    }
    void securityCheck() {
        QFETCH(int, password);
        QFETCH(QString, supervisorPassword);
        QFETCH(QString, current);
        QFETCH(QString, userId);
        QFETCH(QString, typed);
        QFETCH(bool, atOnce);
        QFETCH(bool, passes);
        // Always multi-user with access as in the accounts; only the password rule and the
        // supervisor password vary by row.
        const ProgramOptions o = options(Multi, password, AsInAccounts, supervisorPassword);
        Session session;
        session.supervisor = current.isEmpty();
        // Stays empty for the supervisor's session, as the row's current column is then empty.
        session.userId = current;
        QCOMPARE(gb::store::securityCheckPassesAtOnce(o), atOnce);
        QCOMPARE(gb::store::securityCheck(userId, typed, session, o, folders(), accounts()), passes);
    }

    // Pins both texts character for character, and which status maps to which.
    void failureTexts() {
        QCOMPARE(gb::store::kAccountDisabledText,
                 QStringLiteral("Your acount has been disactivated! Please, contact the System Supervisor."));
        QCOMPARE(gb::store::kIncorrectLoginText, QStringLiteral("Incorrect Login!"));
        QCOMPARE(gb::store::loginFailureText(LoginStatus::Disabled), gb::store::kAccountDisabledText);
        QCOMPARE(gb::store::loginFailureText(LoginStatus::Failed), gb::store::kIncorrectLoginText);
    }
};

// Expands to a main that creates a QCoreApplication, with no GUI, and runs TestLogin's slots.
QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
