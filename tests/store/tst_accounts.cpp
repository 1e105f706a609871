// The rules of the accounts: which accounts may be saved, which folders may be made and emptied,
// and the password change of the user who is logged in.

#include "app/folders.h"
#include "settings/options.h"
#include "store/passwordchange.h"
#include "store/userfolders.h"
#include "store/users.h"
#include "support/dbtestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace gb;
using gb::store::AccountProblem;
using gb::store::PasswordChange;
using gb::store::Session;
using gb::store::UserList;
using gb::store::UserRecord;

Q_DECLARE_METATYPE(AccountProblem)
Q_DECLARE_METATYPE(PasswordChange)

namespace {

// Builds two accounts in memory, Ann at index 0 and Bob at index 1, with passwords "a" and "b".
// The tests below rely on those indexes: editing 0 is Ann, and users[1] is bob. As
// countUsingDirectory shows, the first account uses data0001.
UserList twoAccounts() {
    UserList list;
    list.addUser(QStringLiteral("Ann Lee"), QStringLiteral("ann"), 0, 0, QStringLiteral("a"));
    list.addUser(QStringLiteral("Bob Ray"), QStringLiteral("bob"), 0, 0, QStringLiteral("b"));
    return list;
}

// Turns a brace list of UTF-8 C strings into a QStringList, so a test row can write texts({"old",
// "new"}) instead of spelling out each QString.
QStringList texts(std::initializer_list<const char *> items) {
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

// Creates or truncates a file holding one byte, so a folder is not empty. A failing QVERIFY here
// returns from this helper only: the failure is recorded, but the calling test goes on to its next
// step.
void touch(const QString &path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// Each _data slot fills the table that the slot of the same name without the suffix then runs once
// per row.
class TestAccounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a name, a user ID, the index of the account being edited (-1 for a new one),
    // the expected problem and its text. Against twoAccounts, duplicate user IDs are compared with
    // letter case, so "Bob" passes although "bob" exists. The reserved Supervisor ID is refused in
    // any case. A missing field has an empty text.
    void checkAccount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("editing");
        QTest::addColumn<AccountProblem>("problem");
        QTest::addColumn<QString>("text");
        const QString dupName = QStringLiteral("A user with this Name already exists!");
        const QString dupId = QStringLiteral("This User ID is already in use!");
        const QString reserved =
            QStringLiteral("The User ID Supervisor is reserved for the System Supervisor!");
        QTest::newRow("new") << "Cid Moe"
                             << "cid" << -1 << AccountProblem::None << QString();
        QTest::newRow("no name") << ""
                                 << "cid" << -1 << AccountProblem::MissingField << QString();
        QTest::newRow("no user id") << "Cid"
                                    << "" << -1 << AccountProblem::MissingField << QString();
        QTest::newRow("same name") << "Ann Lee"
                                   << "cid" << -1 << AccountProblem::DuplicateName << dupName;
        QTest::newRow("same user id") << "Cid Moe"
                                      << "bob" << -1 << AccountProblem::DuplicateUserId << dupId;
        QTest::newRow("user ids differ by case") << "Cid Moe"
                                                 << "Bob" << -1 << AccountProblem::None << QString();
        QTest::newRow("supervisor") << "Cid Moe"
                                    << "Supervisor" << -1 << AccountProblem::ReservedUserId << reserved;
        QTest::newRow("supervisor any case")
            << "Cid Moe"
            << "SUPERVISOR" << -1 << AccountProblem::ReservedUserId << reserved;
        // Editing index 0 (Ann) with her own name and ID is not a duplicate of itself. Taking
        // Bob's name or ID while editing Ann still is.
        QTest::newRow("editing keeps its own") << "Ann Lee"
                                               << "ann" << 0 << AccountProblem::None << QString();
        QTest::newRow("editing takes another's name")
            << "Bob Ray"
            << "ann" << 0 << AccountProblem::DuplicateName << dupName;
        QTest::newRow("editing takes another's id") << "Ann Lee"
                                                    << "bob" << 0 << AccountProblem::DuplicateUserId << dupId;
    }
    void checkAccount() {
        QFETCH(QString, name);
        QFETCH(QString, userId);
        QFETCH(int, editing);
        QFETCH(AccountProblem, problem);
        QFETCH(QString, text);
        QCOMPARE(twoAccounts().checkAccount(name, userId, editing), problem);
        QCOMPARE(store::accountProblemText(problem), text);
    }

    void noNumberLeft() {
        UserList full;
        // Adds one record for each number from 1 to UserRecord::MaxNumber, skipping each number
        // whose low eight bits are zero (256, 512, ...). The list never holds those numbers, yet
        // checkAccount must report NoNumberLeft, so the skipped numbers do not count as free.
        for (int n = 1; n <= UserRecord::MaxNumber; ++n) {
            if ((n & 0xFF) == 0)
                continue;
            UserRecord u;
            u.number = uint16_t(n);
            u.name = u.userId = QStringLiteral("u%1").arg(n);
            full.append(u);
        }
        // Without an editing index the call checks a new account, and it is refused. The call
        // further down edits u1 (index 0) with its own name and ID, and it passes although the
        // list is full.
        QCOMPARE(full.checkAccount(QStringLiteral("one more"), QStringLiteral("more")),
                 AccountProblem::NoNumberLeft);
        QCOMPARE(store::accountProblemText(AccountProblem::NoNumberLeft),
                 QStringLiteral("No more User Accounts can be created!"));
        // editing an account still works
        QCOMPARE(full.checkAccount(QStringLiteral("u1"), QStringLiteral("u1"), 0), AccountProblem::None);
    }

    // A user folder name is exactly "data" followed by four digits, in lower case. Everything else
    // is refused: climbing or absolute paths, capitals, a trailing newline, the empty string and
    // the public folder DATA.
    void userFolderNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("data0001") << "data0001" << true;
        QTest::newRow("data9999") << "data9999" << true;
        QTest::newRow("three digits") << "data001" << false;
        QTest::newRow("five digits") << "data00001" << false;
        QTest::newRow("capitals") << "DATA0001" << false;
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("absolute") << "/etc" << false;
        QTest::newRow("below") << "data0001/../../x" << false;
        QTest::newRow("trailing newline") << "data0001\n" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("public") << "DATA" << false;
    }
    void userFolderNames() {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(store::userfolders::isUserFolderName(name), ok);
    }

    // Creates a user folder with its BACKUP subfolder under a temporary root and puts a file in
    // each. remove must then delete the folder together with its contents. A name that climbs out
    // of root is refused, and nothing appears beside root, where "../outside" would land.
    void createAndRemove() {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(store::userfolders::create(root, QStringLiteral("data0003")));
        QVERIFY(QFileInfo(root + QStringLiteral("/data0003/BACKUP")).isDir());
        touch(root + QStringLiteral("/data0003/data.dbf"));
        touch(root + QStringLiteral("/data0003/BACKUP/data.dbf"));
        QVERIFY(store::userfolders::remove(root, QStringLiteral("data0003")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/data0003")));
        QVERIFY(!store::userfolders::create(root, QStringLiteral("../outside")));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("outside"))));
    }

    // Whatever a hand-made users.lst names, nothing outside the account folders is deleted.
    void forgedFoldersAreNotRemoved_data() {
        // Each row is a dataDirectory value as a users.lst entry could hold it. "ABSOLUTE" is a
        // marker that the test replaces with the real path of victim, which is only known once the
        // temporary folder exists.
        QTest::addColumn<QString>("dataDirectory");
        QTest::newRow("parent") << "../victim";
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("through an account folder") << "data0001/../../victim";
        QTest::newRow("link named like an account folder") << "data0009";
        QTest::newRow("the public folder") << "DATA";
    }
    // Lays out a root with the account folder data0001 and the public DATA folder holding a file.
    // Beside root sits a victim folder with a BACKUP subfolder. Inside root, a link named data0009
    // points at victim; its name alone passes isUserFolderName.
    void forgedFoldersAreNotRemoved() {
        QFETCH(QString, dataDirectory);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("root"));
        const QString victim = tmp.filePath(QStringLiteral("victim"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/data0001")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/DATA")));
        QVERIFY(QDir().mkpath(victim + QStringLiteral("/BACKUP")));
        touch(victim + QStringLiteral("/precious.txt"));
        touch(victim + QStringLiteral("/BACKUP/precious.txt"));
        touch(root + QStringLiteral("/DATA/data.dbf"));
        QVERIFY(QFile::link(victim, root + QStringLiteral("/data0009")));
        if (dataDirectory == QLatin1String("ABSOLUTE"))
            dataDirectory = victim;
        // The snapshot of victim taken before the call must equal the one taken after, so no file
        // in it may be removed or changed. The DATA file is checked on its own.
        const auto before = test::snapshot(victim);

        QVERIFY(!store::userfolders::remove(root, dataDirectory));
        QCOMPARE(test::snapshot(victim), before);
        QVERIFY(QFileInfo::exists(victim + QStringLiteral("/BACKUP/precious.txt")));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/DATA/data.dbf")));
    }

    // Counts the accounts whose dataDirectory equals the given name: 1 for data0001 at first
    // (Ann's), 2 once Bob points at it too, and 0 for a folder no account uses.
    void countUsingDirectory() {
        UserList list = twoAccounts();
        QCOMPARE(list.countUsingDirectory(QStringLiteral("data0001")), 1);
        list[1].dataDirectory = QStringLiteral("data0001");
        QCOMPARE(list.countUsingDirectory(QStringLiteral("data0001")), 2);
        QCOMPARE(list.countUsingDirectory(QStringLiteral("data0002")), 0);
    }

    // The password change without windows: the answers stand for what the user types, an empty
    // answer list entry "<cancel>" for Cancel.
    void changePassword_data() {
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("labelsAsked");
        QTest::addColumn<PasswordChange>("outcome");
        QTest::addColumn<QString>("after");
        const QString oldLabel = QStringLiteral("Enter Your Old Password:");
        const QString newLabel = QStringLiteral("Enter New Password:");
        const QString again = QStringLiteral("Reenter New Password:");
        const QString twenty = QStringLiteral("abcdefghij0123456789");
        // Every row is added twice, once for the supervisor and once for an account, with a prefix
        // that keeps the row names unique. An empty present password skips the old-password
        // question, so those rows ask only two labels. "OLD" against "old" shows that the old
        // password is compared with letter case.
        for (bool sv : {true, false}) {
            const QByteArray who = sv ? "supervisor: " : "account: ";
            QTest::newRow((who + "accepted").constData())
                << sv << "old" << texts({"old", "new", "new"}) << QStringList{oldLabel, newLabel, again}
                << PasswordChange::Accepted << "new";
            QTest::newRow((who + "wrong old").constData())
                << sv << "old" << texts({"OLD"}) << QStringList{oldLabel} << PasswordChange::WrongPassword
                << "old";
            QTest::newRow((who + "mismatch").constData())
                << sv << "old" << texts({"old", "new", "neW"}) << QStringList{oldLabel, newLabel, again}
                << PasswordChange::Mismatch << "old";
            QTest::newRow((who + "no old password").constData())
                << sv << "" << texts({"new", "new"}) << QStringList{newLabel, again}
                << PasswordChange::Accepted << "new";
            QTest::newRow((who + "to empty").constData())
                << sv << "old" << texts({"old", "", ""}) << QStringList{oldLabel, newLabel, again}
                << PasswordChange::Accepted << "";
            QTest::newRow((who + "twenty characters").constData())
                << sv << "" << QStringList{twenty, twenty} << QStringList{newLabel, again}
                << PasswordChange::Accepted << twenty;
            // Cancel at the first question stops there. Cancel at the third keeps the old
            // password, although old and new were both typed correctly.
            QTest::newRow((who + "cancel old").constData())
                << sv << "old" << texts({"<cancel>"}) << QStringList{oldLabel} << PasswordChange::Cancelled
                << "old";
            QTest::newRow((who + "cancel again").constData())
                << sv << "old" << texts({"old", "new", "<cancel>"}) << QStringList{oldLabel, newLabel, again}
                << PasswordChange::Cancelled << "old";
        }
    }
    void changePassword() {
        QFETCH(bool, supervisor);
        QFETCH(QString, present);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, labelsAsked);
        QFETCH(PasswordChange, outcome);
        QFETCH(QString, after);
        QTemporaryDir tmp;
        app::Folders folders;
        folders.programFolder = folders.dataRootFolder = tmp.path();
        // Saves the two accounts, with Bob's password set to the row's present value, into a
        // temporary installation whose program and data roots are the same folder. The supervisor
        // password lives in options instead; it is "sv" when an account is the one logged in.
        UserList users = twoAccounts();
        users[1].password = present;
        QVERIFY(users.save(folders));
        settings::ProgramOptions options;
        options.supervisorPassword = supervisor ? present : QStringLiteral("sv");
        Session session;
        session.supervisor = supervisor;
        session.userId = supervisor ? QString() : QStringLiteral("bob");

        QStringList asked;
        const PasswordChange result =
            store::changePassword(session, options, folders, [&](const QString &label, QString &typed) {
                asked << label;
                const QString answer = answers.isEmpty() ? QStringLiteral("<cancel>") : answers.takeFirst();
                if (answer == QLatin1String("<cancel>"))
                    return false;
                typed = answer;
                return true;
            });
        QCOMPARE(result, outcome);
        QCOMPARE(asked, labelsAsked);
        // The accounts are read back from disk, so an account's outcome is checked on what was
        // saved, not on the list in memory.
        UserList stored;
        QVERIFY(stored.load(folders));
        // The supervisor password is checked on the options object that was passed in, which
        // changePassword updates. For an account, Ann's "a" and the supervisor's "sv" must both
        // stay.
        if (supervisor) {
            QCOMPARE(options.supervisorPassword, after);
            QCOMPARE(stored.at(1).password, present); // the accounts are not touched
        } else {
            QCOMPARE(stored.at(1).password, after);
            QCOMPARE(stored.at(0).password, QStringLiteral("a"));
            QCOMPARE(options.supervisorPassword, QStringLiteral("sv"));
        }
    }

    // A session whose user ID is not among the saved accounts ends with NoAccount before any
    // question. The callback sets asked and returns true, so any call to it would show.
    void changePasswordWithoutAccount() {
        QTemporaryDir tmp;
        app::Folders folders;
        folders.programFolder = folders.dataRootFolder = tmp.path();
        QVERIFY(twoAccounts().save(folders));
        settings::ProgramOptions options;
        Session session;
        session.supervisor = false;
        session.userId = QStringLiteral("gone");
        bool asked = false;
        QCOMPARE(store::changePassword(session, options, folders,
                                       [&](const QString &, QString &) { return asked = true; }),
                 PasswordChange::NoAccount);
        QVERIFY(!asked);
    }

    // Cancelled has no message text. offerPasswordActivation returns the opposite of
    // passwordRequired for both values tried.
    void passwordTexts() {
        QCOMPARE(store::passwordChangeText(PasswordChange::WrongPassword), QStringLiteral("Wrong Password!"));
        QCOMPARE(store::passwordChangeText(PasswordChange::Mismatch),
                 QStringLiteral("Reentered Password is different!"));
        QCOMPARE(store::passwordChangeText(PasswordChange::Accepted),
                 QStringLiteral("New Password accepted!"));
        QCOMPARE(store::passwordChangeText(PasswordChange::NotSaved),
                 QStringLiteral("Could not Save Password to a File!"));
        QVERIFY(store::passwordChangeText(PasswordChange::Cancelled).isEmpty());
        QCOMPARE(
            store::kActivatePasswordsQuestion,
            QStringLiteral("Do you want to activate the Password System next time you start the program?"));
        settings::ProgramOptions o;
        o.passwordRequired = false;
        QVERIFY(store::offerPasswordActivation(o));
        o.passwordRequired = true;
        QVERIFY(!store::offerPasswordActivation(o));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
