// The supervisor's account windows as a user works them: User Accounts with New, Edit and Delete
// through the User Account window, users.lst read back after each; and the Password Dialog.

#include "app/folders.h"
#include "app/help.h"
#include "store/ui/passworddialog.h"
#include "store/ui/useraccountdialog.h"
#include "store/ui/userlistdialog.h"
#include "store/users.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/modalscript.h"
#include "support/ui/widgettest.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gb;
using gb::store::UserList;
using gb::store::UserListDialog;
using gb::store::UserRecord;

namespace {

// Looks the child up by object name anywhere below w and ends the whole run with qFatal when none
// exists, so a renamed widget fails loudly here.
template <typename T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}

// Clicks at x = min(8, width/2) and mid-height, so the point stays inside narrow buttons: a
// 100-pixel button is hit at x 8, a 10-pixel one at x 5.
void click(QWidget *w, const char *name) {
    auto *b = child<QAbstractButton>(w, name);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Empties the box with selectAll and del, then types key by key, so maxLength and any handler on
// the text act as they would for a user; an empty text leaves the box empty.
void type(QWidget *w, const char *name, const QString &text) {
    auto *e = child<QLineEdit>(w, name);
    e->selectAll();
    e->del();
    QTest::keyClicks(e, text);
}

// access names the radio button RG_Access_<access> to click; -1 leaves the group as the window
// shows it.
struct AccountInput {
    QString name, userId, password;
    int access = -1; // -1: as it is
};

// Fills the User Account window and clicks OK; when the window stays open (refused) it is
// cancelled and stillOpen is set.
gb::test::ModalScript::Action fillAccount(const AccountInput &in, bool *stillOpen = nullptr) {
    // The action runs later, when the script meets the window, so in is captured by copy: callers
    // pass a temporary brace list. stillOpen may be null.
    return [in, stillOpen](QWidget *w) {
        type(w, "E_Name", in.name);
        type(w, "E_UserId", in.userId);
        type(w, "E_Password", in.password);
        if (in.access >= 0)
            click(w, QByteArray("RG_Access_" + QByteArray::number(in.access)).constData());
        click(w, "B_OK");
        if (stillOpen)
            *stillOpen = w->isVisible();
        // A window still visible after OK has refused it; Cancel closes it so it does not stay
        // open for the script's next steps.
        if (w->isVisible())
            click(w, "B_Cancel");
    };
}

} // namespace

// Every test works in one temporary directory: programs in <dir>/prog and data in <dir>/root,
// where users.lst and numbered account folders such as data0001 are written.
class TestAccountWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    app::Folders folders() const {
        app::Folders f;
        f.programFolder = m_dir.path() + QStringLiteral("/prog");
        f.dataRootFolder = root();
        return f;
    }
    // Loads users.lst afresh on each call, so checks see what the windows wrote to disk.
    UserList stored() const {
        UserList list;
        list.load(folders());
        return list;
    }
    static QStringList names(const UserList &list) {
        QStringList out;
        for (const UserRecord &u : list)
            out << u.name;
        return out;
    }
    // Sets the current row, which is the account Edit and Delete act on; the match is exact, and a
    // missing name fails the test with that name as message.
    void selectUser(UserListDialog &dlg, const QString &name) {
        auto *list = child<QListWidget>(&dlg, "LB_Users");
        const auto items = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(name));
        list->setCurrentItem(items.first());
    }

private Q_SLOTS:
    // QtTest calls init before every test function and every data row. removeRecursively deletes
    // the temporary directory itself, so mkpath rebuilds it with root and prog, and each test
    // starts with no users.lst and no account folders.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(root());
        QDir().mkpath(folders().programFolder);
    }

    // Saved as Zoe Park, adam Bell, Mia Chen, they show as adam Bell, Mia Chen, Zoe Park; plain
    // code-point order would put "Mia" and "Zoe" before "adam", because uppercase letters sort
    // first, so the shown order is not by code points.
    void theListIsSortedAndWrittenOnClose() {
        UserList list;
        for (const char *name : {"Zoe Park", "adam Bell", "Mia Chen"})
            list.addUser(QLatin1String(name), QLatin1String(name).left(3), 0, 0, QString());
        QVERIFY(list.save(folders()));
        const QByteArray before = test::readAll(root() + QStringLiteral("/users.lst"));

        UserListDialog dlg(folders());
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("User Accounts"));
        QCOMPARE(child<QLabel>(&dlg, "L_UserList")->text(), QStringLiteral("&User List:"));
        QCOMPARE(dlg.shownNames(), (QStringList{QStringLiteral("adam Bell"), QStringLiteral("Mia Chen"),
                                                QStringLiteral("Zoe Park")}));
        // The first row starts as current; later tests rely on this when they click Edit or Delete
        // on a lone account without selecting it.
        QCOMPARE(child<QListWidget>(&dlg, "LB_Users")->currentRow(), 0);
        test::shoot(dlg, QStringLiteral("user-accounts"));
        // Removing the file before Close proves that Close writes users.lst anew; the byte
        // comparison then shows it is written in the order added, not in the sorted order shown.
        QFile::remove(root() + QStringLiteral("/users.lst"));
        click(&dlg, "B_Close");
        QCOMPARE(test::readAll(root() + QStringLiteral("/users.lst")), before); // same order as added
    }

    // Names and user IDs are unique and "Supervisor" belongs to no account: the window says why
    // and stays open; nothing is added, no folder made.
    void duplicatesAreRefused_data() {
        // name and userId go into the New window, editName and editUserId into the second
        // account's Edit window; both OKs must be refused with this message.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("editName"); // Bob's account edited into
        QTest::addColumn<QString>("editUserId");
        QTest::addColumn<QString>("message");
        QTest::newRow("same name") << "Ann Lee"
                                   << "new"
                                   << "Ann Lee"
                                   << "bob"
                                   << "A user with this Name already exists!";
        QTest::newRow("same user id") << "New Person"
                                      << "bob"
                                      << "Bob Ray"
                                      << "ann"
                                      << "This User ID is already in use!";
        QTest::newRow("supervisor") << "New Person"
                                    << "Supervisor"
                                    << "Bob Ray"
                                    << "Supervisor"
                                    << "The User ID Supervisor is reserved for the System Supervisor!";
    }
    void duplicatesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, userId);
        QFETCH(QString, editName);
        QFETCH(QString, editUserId);
        QFETCH(QString, message);
        UserList list;
        list.addUser(QStringLiteral("Ann Lee"), QStringLiteral("ann"), 0, 0, QStringLiteral("a"));
        list.addUser(QStringLiteral("Bob Ray"), QStringLiteral("bob"), 0, 0, QStringLiteral("b"));
        QVERIFY(list.save(folders()));
        const QByteArray before = test::readAll(root() + QStringLiteral("/users.lst"));

        // prompt records the messages shown; the two script steps are taken in order, first by the
        // New window and then by the Edit window.
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        bool refusedNew = false, refusedEdit = false;
        script.then(QStringLiteral("UserDlg"),
                    fillAccount({name, userId, QStringLiteral("pw")}, &refusedNew));
        script.then(QStringLiteral("UserDlg"),
                    fillAccount({editName, editUserId, QStringLiteral("b")}, &refusedEdit));
        {
            UserListDialog dlg(folders());
            dlg.show();
            click(&dlg, "B_New");
            selectUser(dlg, QStringLiteral("Bob Ray"));
            click(&dlg, "B_Edit");
            click(&dlg, "B_Close");
        }
        QVERIFY(script.done());
        QVERIFY(refusedNew);
        QVERIFY(refusedEdit);
        QCOMPARE(prompt.shownTexts(), (QStringList{message, message}));
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Warning);
        // Close writes users.lst, and it matches what was saved byte for byte, so neither refused
        // attempt changed the list.
        QCOMPARE(test::readAll(root() + QStringLiteral("/users.lst")), before);
        // Accounts 1 and 2 hold data0001 and data0002, so a third account would get data0003; its
        // absence shows New made no folder.
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/data0003")));
    }

    // For a blank account OK is enabled only while Name and User ID both hold text; the password
    // may stay empty, and clearing Name disables OK again.
    void okWaitsForNameAndUserId() {
        UserRecord blank;
        store::UserAccountDialog dlg(blank, true, {});
        dlg.show();
        auto *ok = child<QPushButton>(&dlg, "B_OK");
        QVERIFY(!ok->isEnabled());
        QVERIFY(!child<QLineEdit>(&dlg, "E_DataDirectory")->isVisible());
        QVERIFY(child<QRadioButton>(&dlg, "RG_Access_0")->isChecked());
        QVERIFY(child<QRadioButton>(&dlg, "RG_Status_0")->isChecked());
        type(&dlg, "E_Name", QStringLiteral("Ann"));
        QVERIFY(!ok->isEnabled());
        type(&dlg, "E_UserId", QStringLiteral("ann"));
        QVERIFY(ok->isEnabled());
        type(&dlg, "E_Name", QString());
        QVERIFY(!ok->isEnabled());
        QCOMPARE(child<QLineEdit>(&dlg, "E_Name")->maxLength(), 40);
        QCOMPARE(child<QLineEdit>(&dlg, "E_UserId")->maxLength(), 10);
        QCOMPARE(child<QLineEdit>(&dlg, "E_Password")->maxLength(), 20);
    }

    // An account whose user gave himself a 20-character password keeps it when the supervisor
    // edits the account.
    void aLongPasswordSurvivesAnEdit() {
        // This is exactly the password box's maxLength of 20, so any shortening when the window
        // loads or saves the account would change it.
        const QString twenty = QStringLiteral("abcdefghij0123456789");
        UserList list;
        list.addUser(QStringLiteral("Ann Lee"), QStringLiteral("ann"), UserRecord::ReadWrite,
                     UserRecord::Active, twenty);
        QVERIFY(list.save(folders()));

        test::ScriptedPrompt prompt;
        test::ModalScript script;
        QString shownPassword, shownDirectory;
        script.then(QStringLiteral("UserDlg"), [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("User Account"));
            shownPassword = child<QLineEdit>(w, "E_Password")->text();
            shownDirectory = child<QLineEdit>(w, "E_DataDirectory")->text();
            QVERIFY(child<QLineEdit>(w, "E_DataDirectory")->isReadOnly());
            test::shoot(*w, QStringLiteral("user-account"));
            // Index 1 of each group is what the stored record later reads as ReadOnly and
            // NotActive.
            click(w, "RG_Access_1");
            click(w, "RG_Status_1");
            click(w, "B_OK");
        });
        {
            UserListDialog dlg(folders());
            dlg.show();
            click(&dlg, "B_Edit");
            click(&dlg, "B_Close");
        }
        QVERIFY(script.done());
        QCOMPARE(shownPassword, twenty);
        QCOMPARE(shownDirectory, QStringLiteral("data0001"));
        const UserList after = stored();
        QCOMPARE(after.count(), 1);
        QCOMPARE(after.at(0).password, twenty);
        QCOMPARE(after.at(0).access, uint8_t(UserRecord::ReadOnly));
        QCOMPARE(after.at(0).status, uint8_t(UserRecord::NotActive));
        QCOMPARE(after.at(0).dataDirectory, QStringLiteral("data0001"));
        QVERIFY(prompt.shown.isEmpty());
    }

    // Accounts 1, 2 and 3 made through New; deleting 2 empties and removes its folder, and the
    // next new account is number 2 in data0002 again.
    void numbersAreReused() {
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        // One window step per New click, in order: Ann, Bob, Cid, then Dee with an empty password.
        for (const char *who : {"Ann", "Bob", "Cid"})
            script.then(QStringLiteral("UserDlg"),
                        fillAccount({QString::fromLatin1(who), QString::fromLatin1(who).toLower(),
                                     QStringLiteral("pw")}));
        script.then(QStringLiteral("UserDlg"),
                    fillAccount({QStringLiteral("Dee"), QStringLiteral("dee"), QString()}));
        // Answers for the delete: Yes to the question, then "YES" typed into the input box.
        prompt.answers << Prompt::Yes;
        prompt.texts << QStringLiteral("YES");
        {
            UserListDialog dlg(folders());
            dlg.show();
            for (int i = 0; i < 3; ++i)
                click(&dlg, "B_New");
            for (const char *folder : {"data0001", "data0002", "data0003"})
                QVERIFY(
                    QFileInfo(root() + QLatin1Char('/') + QLatin1String(folder) + QStringLiteral("/BACKUP"))
                        .isDir());
            // Files in data0002 and in its BACKUP show that Delete removes the folder together
            // with its content.
            test::writeAll(root() + QStringLiteral("/data0002/data.dbf"), "records");
            test::writeAll(root() + QStringLiteral("/data0002/BACKUP/data.dbf"), "backup");
            selectUser(dlg, QStringLiteral("Bob"));
            click(&dlg, "B_Delete");
            QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/data0002")));
            QCOMPARE(dlg.shownNames(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Cid")}));
            // Numbers 1 and 3 are in use, so the lowest free number, 2, goes to Dee.
            click(&dlg, "B_New");
            click(&dlg, "B_Close");
        }
        QVERIFY(script.done());
        QCOMPARE(prompt.shownTexts(), (QStringList{QStringLiteral("Delete Selected User and his Data?"),
                                                   QStringLiteral("Type in YES:")}));
        QCOMPARE(prompt.shown[1].caption, QStringLiteral("Confirm User Deletion"));
        const UserList after = stored();
        QCOMPARE(names(after),
                 (QStringList{QStringLiteral("Ann"), QStringLiteral("Cid"), QStringLiteral("Dee")}));
        const UserRecord *dee = after.findByName(QStringLiteral("Dee"));
        QCOMPARE(dee->number, uint16_t(2));
        QCOMPARE(dee->dataDirectory, QStringLiteral("data0002"));
        // Dee's window left the radio buttons alone, so index 0 of each group is stored: Active
        // for Status and ReadWrite for Access.
        QCOMPARE(dee->status, uint8_t(UserRecord::Active));
        QCOMPARE(dee->access, uint8_t(UserRecord::ReadWrite));
        // data0002 is made again for Dee with an empty BACKUP; the deleted account's file does not
        // come back.
        QVERIFY(QFileInfo(root() + QStringLiteral("/data0002/BACKUP")).isDir());
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/data0002/data.dbf")));
    }

    // Delete goes on only after Yes and exactly "YES".
    void deleteNeedsYesTwice_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed"); // "<cancel>": the input box cancelled
        // Each row fails one of the confirmations: No, lower-case "yes", a cancelled input box, or
        // "YES" with an extra character.
        QTest::newRow("no") << int(Prompt::No) << "YES";
        QTest::newRow("lower case") << int(Prompt::Yes) << "yes";
        QTest::newRow("cancelled") << int(Prompt::Yes) << "<cancel>";
        QTest::newRow("more") << int(Prompt::Yes) << "YES!";
    }
    void deleteNeedsYesTwice() {
        QFETCH(int, answer);
        QFETCH(QString, typed);
        UserList list;
        list.addUser(QStringLiteral("Ann Lee"), QStringLiteral("ann"), 0, 0, QString());
        QVERIFY(list.save(folders()));
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/data0001/BACKUP")));
        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Button(answer);
        if (typed != QLatin1String("<cancel>"))
            prompt.texts << typed;
        {
            UserListDialog dlg(folders());
            dlg.show();
            click(&dlg, "B_Delete");
            QCOMPARE(dlg.shownNames(), QStringList{QStringLiteral("Ann Lee")});
            click(&dlg, "B_Close");
        }
        QCOMPARE(names(stored()), QStringList{QStringLiteral("Ann Lee")});
        QVERIFY(QFileInfo(root() + QStringLiteral("/data0001/BACKUP")).isDir());
    }

    // A users.lst made by hand cannot make Delete remove anything but an account folder.
    void aForgedFolderSurvivesADelete_data() {
        QTest::addColumn<QString>("dataDirectory");
        // Each row gives the first account a data directory other than its own numbered folder: a
        // relative path out of root, an absolute path, data0009 (a symbolic link to victim made
        // below), or data0002, the second account's.
        QTest::newRow("parent") << "../victim";
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("link") << "data0009";
        QTest::newRow("another account's folder") << "data0002";
    }
    void aForgedFolderSurvivesADelete() {
        QFETCH(QString, dataDirectory);
        // victim lies beside root, not inside it, and holds a file at its top and one in BACKUP,
        // so any change to it shows in the snapshot.
        const QString victim = m_dir.path() + QStringLiteral("/victim");
        QVERIFY(QDir().mkpath(victim + QStringLiteral("/BACKUP")));
        test::writeAll(victim + QStringLiteral("/precious.txt"), "keep me");
        test::writeAll(victim + QStringLiteral("/BACKUP/precious.txt"), "keep me too");
        QVERIFY(QFile::link(victim, root() + QStringLiteral("/data0009")));
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/data0002/BACKUP")));
        test::writeAll(root() + QStringLiteral("/data0002/data.dbf"), "Bob's");
        if (dataDirectory == QLatin1String("ABSOLUTE"))
            dataDirectory = victim;
        UserList list;
        list.addUser(QStringLiteral("Mallory"), QStringLiteral("mal"), 0, 0, QString());
        list.addUser(QStringLiteral("Bob Ray"), QStringLiteral("bob"), 0, 0, QString());
        // list[0] is the first account added; its data directory is overwritten before saving.
        list[0].dataDirectory = dataDirectory;
        QVERIFY(list.save(folders()));
        const auto victimBefore = test::snapshot(victim);

        test::ScriptedPrompt prompt;
        prompt.answers << Prompt::Yes;
        prompt.texts << QStringLiteral("YES");
        {
            UserListDialog dlg(folders());
            dlg.show();
            selectUser(dlg, QStringLiteral("Mallory"));
            click(&dlg, "B_Delete");
            click(&dlg, "B_Close");
        }
        QCOMPARE(names(stored()), QStringList{QStringLiteral("Bob Ray")});
        QCOMPARE(test::snapshot(victim), victimBefore);
        QVERIFY(QFileInfo::exists(victim + QStringLiteral("/BACKUP/precious.txt")));
        QCOMPARE(test::readAll(root() + QStringLiteral("/data0002/data.dbf")), QByteArray("Bob's"));
    }

    void aFolderThatCannotBeMadeIsReported() {
        // A plain file named data0001 takes the path of the first new account's folder, so
        // creating that folder fails.
        test::writeAll(root() + QStringLiteral("/data0001"), "a file where the folder would go");
        test::ScriptedPrompt prompt;
        test::ModalScript script;
        script.then(QStringLiteral("UserDlg"),
                    fillAccount({QStringLiteral("Ann"), QStringLiteral("ann"), QString()}));
        {
            UserListDialog dlg(folders());
            dlg.show();
            click(&dlg, "B_New");
            click(&dlg, "B_Close");
        }
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("Could not create data directory!")});
        QCOMPARE(prompt.shown[0].icon, Prompt::Icon::Warning);
        QCOMPARE(names(stored()), QStringList{QStringLiteral("Ann")}); // the account stays
    }

    void noNumberLeftForANewAccount() {
        UserList full;
        // Uses every number from 1 to MaxNumber except those whose low eight bits are zero, such
        // as 256 and 512. Records are saved directly with dataDirectoryFor names and no folders.
        for (int n = 1; n <= UserRecord::MaxNumber; ++n) {
            if ((n & 0xFF) == 0)
                continue;
            UserRecord u;
            u.number = uint16_t(n);
            u.name = u.userId = QStringLiteral("u%1").arg(n);
            u.dataDirectory = UserRecord::dataDirectoryFor(n);
            full.append(u);
        }
        QVERIFY(full.save(folders()));
        test::ScriptedPrompt prompt;
        test::ModalScript script; // no account window may open
        {
            UserListDialog dlg(folders());
            QCOMPARE(dlg.shownNames().size(), int(full.count()));
            click(&dlg, "B_New");
            click(&dlg, "B_Close");
        }
        // New found no free number and opened no account window.
        QVERIFY(script.unexpected.isEmpty());
        QCOMPARE(prompt.shownTexts(), QStringList{QStringLiteral("No more User Accounts can be created!")});
        QCOMPARE(stored().count(), full.count());
    }

    void helpTopics() {
        QList<int> opened;
        // setHelpViewer returns the viewer it replaces. The lambda captures opened by reference,
        // so the old viewer is restored below, before opened goes out of scope and before later
        // tests run.
        const app::HelpViewer previous = app::setHelpViewer([&](int topic) { opened << topic; });
        {
            UserListDialog list(folders());
            click(&list, "B_Help");
            UserRecord blank;
            store::UserAccountDialog account(blank, true, {});
            click(&account, "B_Help");
            store::PasswordDialog password(QStringLiteral("Enter New Password:"));
            click(&password, "B_Help");
        }
        app::setHelpViewer(previous);
        QCOMPARE(opened, (QList<int>{110, 111, 27}));
    }

    void passwordDialog() {
        store::PasswordDialog dlg(QStringLiteral("Enter Your Old Password:"));
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Password Dialog"));
        QCOMPARE(child<QLabel>(&dlg, "L_Password")->text(), QStringLiteral("Enter Your Old Password:"));
        auto *box = child<QLineEdit>(&dlg, "E_Password");
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(box->maxLength(), 20);
        // Twenty-three characters are typed; maxLength 20 drops "XYZ", so password() returns the
        // first twenty.
        QTest::keyClicks(box, QStringLiteral("abcdefghij0123456789XYZ"));
        QCOMPARE(dlg.password(), QStringLiteral("abcdefghij0123456789"));
        test::shoot(dlg, QStringLiteral("password-dialog"));
    }
};

// QTEST_MAIN supplies main with the QApplication the widgets need; the .moc include is needed
// because this Q_OBJECT class is declared in the .cpp.
QTEST_MAIN(TestAccountWindows)
#include "tst_accountwindows.moc"
