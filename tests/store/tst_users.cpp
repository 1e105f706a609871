/*
 * Tests the user accounts. UserRecord's text helpers and folder paths are checked, along with
 * UserList's users.lst format, which is written and compared byte for byte with a hand-built file
 * and then read back. Further tests cover how strings are cut to their field sizes and stored in
 * Windows-1252, and how short or damaged files are read without error, keeping only complete
 * accounts. Also covered: addUser's numbering, which reuses freed numbers and skips those whose
 * low byte is zero; lookup by exact name and user id; and loading from the data root or else the
 * program folder, while saving always goes to the data root.
 */
#include "app/folders.h"
#include "store/users.h"
#include "support/dbtestutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace gb;

using gb::app::Folders;
using gb::store::UserList;
using gb::store::UserRecord;

namespace {

using test::bytes;
using test::readAll;

// The fixed account behind adminFile(); any change here must be matched byte for byte there.
UserRecord adminAccount() {
    UserRecord u;
    u.number = 7;
    u.name = QStringLiteral("Hardware Admin");
    u.userId = QStringLiteral("admin");
    u.password = QStringLiteral("pass");
    u.dataDirectory = QStringLiteral("data0007");
    u.status = UserRecord::NotActive;
    u.access = UserRecord::ReadOnly;
    return u;
}

// users.lst holding adminAccount() alone. The key is 03 07 0B 04 09 0D 02 08 0C 06, from the
// first byte of every string on.
QByteArray adminFile() {
    // Each string is written as a length byte followed by that many scrambled bytes, after the
    // number's two bytes.
    return bytes({
        0x01,       // start of list
        0x07, 0x00, // number 7
        // "Hardware Admin": H 48^03 a 61^07 r 72^0B d 64^04 w 77^09 a 61^0D r 72^02 e 65^08
        // ' ' 20^0C A 41^06, then the key again: d 64^03 m 6D^07 i 69^0B n 6E^04
        0x0E, 0x4B, 0x66, 0x79, 0x60, 0x7E, 0x6C, 0x70, 0x6D, 0x2C, 0x47, 0x67, 0x6A, 0x62, 0x6A,
        // "admin": a 61^03 d 64^07 m 6D^0B i 69^04 n 6E^09
        0x05, 0x62, 0x63, 0x66, 0x6D, 0x67,
        // "pass": p 70^03 a 61^07 s 73^0B s 73^04
        0x04, 0x73, 0x66, 0x78, 0x77,
        // "data0007": d 64^03 a 61^07 t 74^0B a 61^04 0 30^09 0 30^0D 0 30^02 7 37^08
        0x08, 0x67, 0x66, 0x7F, 0x65, 0x39, 0x3D, 0x32, 0x3F,
        0x01, // status: not active
        0x01, // access: read only
        0x00, // end of list
    });
}

// addUser takes name, user id, access, status and password, and numbers these accounts 1, 2 and 3;
// Cid has an empty password.
UserList threeAccounts() {
    UserList list;
    list.addUser(QStringLiteral("Ann"), QStringLiteral("ann"), UserRecord::ReadWrite, UserRecord::Active,
                 QStringLiteral("a1"));
    list.addUser(QStringLiteral("Bob"), QStringLiteral("bob"), UserRecord::ReadOnly, UserRecord::Active,
                 QStringLiteral("b2"));
    list.addUser(QStringLiteral("Cid"), QStringLiteral("cid"), UserRecord::NoAccess, UserRecord::NotActive,
                 QString());
    return list;
}

// Account names in list order, used to check where addUser places accounts.
QStringList names(const UserList &list) {
    QStringList out;
    for (const UserRecord &u : list)
        out << u.name;
    return out;
}

} // namespace

class TestUsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordTexts() {
        // Directory names pad the number to four digits.
        QCOMPARE(UserRecord::dataDirectoryFor(7), QStringLiteral("data0007"));
        QCOMPARE(UserRecord::dataDirectoryFor(9999), QStringLiteral("data9999"));
        QCOMPARE(UserRecord::statusText(UserRecord::Active), QStringLiteral("Active"));
        QCOMPARE(UserRecord::statusText(UserRecord::NotActive), QStringLiteral("Not Active"));
        QCOMPARE(UserRecord::accessText(UserRecord::ReadWrite), QStringLiteral("Read and Write"));
        QCOMPARE(UserRecord::accessText(UserRecord::ReadOnly), QStringLiteral("Read Only"));
        QCOMPARE(UserRecord::accessText(UserRecord::NoAccess), QStringLiteral("None"));
        // folder() joins the given root with the record's data directory.
        QCOMPARE(adminAccount().folder(QStringLiteral("/srv/gear")), QStringLiteral("/srv/gear/data0007"));
    }

    void writesByteForByte() {
        UserList list;
        list.append(adminAccount());
        QCOMPARE(list.toBytes(), adminFile());

        QTemporaryDir root;
        QVERIFY(root.isValid());
        app::Folders folders;
        folders.programFolder = root.filePath(QStringLiteral("prog"));
        folders.dataRootFolder = root.path();
        // The program folder does not even exist; save writes to the data root folder.
        QVERIFY(list.save(folders));
        QCOMPARE(readAll(root.filePath(QStringLiteral("users.lst"))), adminFile());
    }

    void emptyList() {
        // An empty list is just the start and end marks, and reading that gives no accounts.
        QCOMPARE(UserList().toBytes(), bytes({0x01, 0x00}));
        QVERIFY(UserList::fromBytes(bytes({0x01, 0x00})).isEmpty());
    }

    void readsBack() {
        const UserList read = UserList::fromBytes(adminFile());
        QCOMPARE(read.count(), 1);
        // Whole records are compared, so every field has to survive the round trip.
        QCOMPARE(read.at(0), adminAccount());

        const UserList three = threeAccounts();
        QCOMPARE(UserList::fromBytes(three.toBytes()), three);
    }

    void windows1252() {
        UserList list;
        // Access and status are passed as plain 0.
        QVERIFY(list.addUser(QStringLiteral("Jos\u00e9"), QStringLiteral("jose"), 0, 0,
                             QStringLiteral("\u00e9t\u00e9")));
        const QByteArray b = list.toBytes();
        // number 1, then "José": length 4, é is E9 in Windows-1252, scrambled with the fourth key byte 04
        QCOMPARE(b.mid(3, 5), bytes({0x04, 'J' ^ 0x03, 'o' ^ 0x07, 's' ^ 0x0B, 0xE9 ^ 0x04}));
        // Reading decodes Windows-1252 back, so both é characters return intact.
        QCOMPARE(UserList::fromBytes(b), list);
    }

    void fieldsAreCutToTheirSize() {
        UserList list;
        UserRecord u = adminAccount();
        u.name = QString(50, QLatin1Char('n'));
        u.userId = QString(15, QLatin1Char('u'));
        u.password = QString(25, QLatin1Char('p'));
        list.append(u);
        // Overlong text is cut when written, not refused: name to 40 characters, user id to 10 and
        // password to 20.
        const UserRecord back = UserList::fromBytes(list.toBytes()).at(0);
        QCOMPARE(back.name, QString(40, QLatin1Char('n')));
        QCOMPARE(back.userId, QString(10, QLatin1Char('u')));
        QCOMPARE(back.password, QString(20, QLatin1Char('p')));
    }

    void shortFileKeepsAccountsReadSoFar() {
        const UserList three = threeAccounts();
        const QByteArray full = three.toBytes();
        const QByteArray one = [&] {
            UserList l;
            l.append(three.at(0));
            return l.toBytes();
        }();
        // A one-account file ends with its end mark, so one byte before its size is where the full
        // file's second account begins.
        const qsizetype firstEnds = one.size() - 1; // where the second account starts
        // Every cut from that point on must give 1 to 3 accounts, each equal to its original, so a
        // partly written account is dropped and never returned half-filled.
        for (qsizetype cut = firstEnds; cut < full.size(); ++cut) {
            const UserList read = UserList::fromBytes(full.left(cut));
            QVERIFY2(read.count() >= 1 && read.count() <= 3, qPrintable(QString::number(cut)));
            for (qsizetype i = 0; i < read.count(); ++i)
                QCOMPARE(read.at(i), three.at(i));
        }
        // One byte past the first account is still only one account.
        QCOMPARE(UserList::fromBytes(full.left(firstEnds + 1)).count(), 1);
        QCOMPARE(UserList::fromBytes(full.left(full.size() - 1)).count(), 3); // no end mark
        // No bytes, the start mark alone, or a cut inside the first account all give an empty
        // list.
        QVERIFY(UserList::fromBytes(QByteArray()).isEmpty());
        QVERIFY(UserList::fromBytes(bytes({0x01})).isEmpty());
        QVERIFY(UserList::fromBytes(adminFile().left(10)).isEmpty());
    }

    void damagedTagStopsSilently() {
        QByteArray file = adminFile();
        file[0] = 0x06; // not the start of a list
        // A wrong start byte makes the whole file read as empty, with no error.
        QVERIFY(UserList::fromBytes(file).isEmpty());

        const UserList three = threeAccounts();
        QByteArray end = three.toBytes();
        end[end.size() - 1] = 0x07; // a damaged end mark reads as the start of a short account
        // The short account runs into the end of the file and is dropped, leaving the three
        // complete ones.
        QCOMPARE(UserList::fromBytes(end), three);
    }

    void numberWithLowByteZeroReadsAsTheEnd() {
        // Why addUser never hands out 256: its first byte is the end of the list.
        UserList list;
        UserRecord u = adminAccount();
        // Numbers are written low byte first, as 7 becomes 07 00, so 256 begins with 00.
        u.number = 256;
        list.append(u);
        // Writing keeps the account, but reading stops at its number, so it is lost.
        QVERIFY(UserList::fromBytes(list.toBytes()).isEmpty());
    }

    void addUserNumbering() {
        UserList list = threeAccounts();
        QCOMPARE(names(list),
                 (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")}));
        QCOMPARE(list.at(0).number, 1);
        QCOMPARE(list.at(1).number, 2);
        QCOMPARE(list.at(2).number, 3);
        QCOMPARE(list.at(2).dataDirectory, QStringLiteral("data0003"));
        QCOMPARE(list.at(1).access, UserRecord::ReadOnly);
        QCOMPARE(list.at(2).status, UserRecord::NotActive);
        QCOMPARE(list.at(1).password, QStringLiteral("b2"));

        // Removing returns false once the name is gone.
        QVERIFY(list.removeByName(QStringLiteral("Bob")));
        QVERIFY(!list.removeByName(QStringLiteral("Bob")));
        // Removing Bob freed number 2, and addUser reuses the lowest free number while still
        // appending at the end.
        QVERIFY(list.addUser(QStringLiteral("Dee"), QStringLiteral("dee"), 0, 0, QString()));
        QCOMPARE(list.at(2).name, QStringLiteral("Dee")); // added last
        QCOMPARE(list.at(2).number, 2);
        QCOMPARE(list.at(2).dataDirectory, QStringLiteral("data0002"));
        QVERIFY(list.addUser(QStringLiteral("Eve"), QStringLiteral("eve"), 0, 0, QString()));
        // With 1, 2 and 3 in use, Eve gets 4.
        QCOMPARE(list.at(3).number, 4);

        // the same name is refused; names are compared exactly
        const UserList before = list;
        QVERIFY(!list.addUser(QStringLiteral("Ann"), QStringLiteral("other"), 0, 0, QString()));
        // A refused add leaves the list unchanged.
        QCOMPARE(list, before);
        QVERIFY(list.addUser(QStringLiteral("ann"), QStringLiteral("other"), 0, 0, QString()));
    }

    void addUserSkipsLowByteZero() {
        UserList list;
        for (int i = 1; i <= 255; ++i)
            QVERIFY(list.addUser(QStringLiteral("u%1").arg(i), QString(), 0, 0, QString()));
        QCOMPARE(list.at(254).number, 255);
        QVERIFY(list.addUser(QStringLiteral("next"), QString(), 0, 0, QString()));
        // The 256th account skips 256, whose low byte is zero, and gets 257; the round trip shows
        // it survives.
        QCOMPARE(list.at(255).number, 257);
        QCOMPARE(list.at(255).dataDirectory, QStringLiteral("data0257"));
        QCOMPARE(UserList::fromBytes(list.toBytes()), list);
    }

    void addUserRefusedWhenFull() {
        UserList list;
        // Fills every number from 1 to 9999 except multiples of 256, giving 9960 accounts and
        // leaving no usable number free.
        for (int n = 1; n <= 9999; ++n) {
            if ((n & 0xFF) == 0)
                continue;
            UserRecord u;
            u.number = static_cast<uint16_t>(n);
            u.name = QString::number(n);
            list.append(u);
        }
        // nextFreeNumber gives 0 when no number is free, and addUser then refuses.
        QCOMPARE(list.nextFreeNumber(), 0);
        const qsizetype count = list.count();
        QVERIFY(!list.addUser(QStringLiteral("one too many"), QString(), 0, 0, QString()));
        QCOMPARE(list.count(), count);
    }

    void findFirstExactMatch() {
        UserList list = threeAccounts();
        QVERIFY(list.addUser(QStringLiteral("Ann Two"), QStringLiteral("ann"), 0, 0, QString()));
        // Ann and Ann Two share the user id "ann"; the first match in list order wins.
        QCOMPARE(list.findByUserId(QStringLiteral("ann"))->name, QStringLiteral("Ann"));
        // Lookups are case-sensitive, return a null pointer on a miss, and the index lookups
        // return -1.
        QVERIFY(!list.findByUserId(QStringLiteral("ANN")));
        QVERIFY(!list.findByName(QStringLiteral("ann")));
        QCOMPARE(list.findByName(QStringLiteral("Ann Two"))->number, 4);
        QCOMPARE(list.indexOfName(QStringLiteral("Cid")), 2);
        QCOMPARE(list.indexOfUserId(QStringLiteral("nobody")), -1);
    }

    void loadsFromProgramFolderWhenDataRootHasNone() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        app::Folders folders;
        folders.programFolder = tmp.filePath(QStringLiteral("prog"));
        folders.dataRootFolder = tmp.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(folders.programFolder));
        QVERIFY(QDir().mkpath(folders.dataRootFolder));

        UserList list;
        // With neither folder holding users.lst, load returns false and leaves the list empty.
        QVERIFY(!list.load(folders)); // neither has one
        QVERIFY(list.isEmpty());

        test::writeAll(folders.programFolder + QStringLiteral("/users.lst"), adminFile());
        list = threeAccounts();
        // The program folder's file replaces the list's previous contents entirely.
        QVERIFY(list.load(folders));
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.at(0), adminAccount());

        // saving always goes to the data root folder, which is read from then on
        const UserList three = threeAccounts();
        QVERIFY(three.save(folders));
        QCOMPARE(readAll(folders.dataRootFolder + QStringLiteral("/users.lst")), three.toBytes());
        QCOMPARE(readAll(folders.programFolder + QStringLiteral("/users.lst")), adminFile());
        QVERIFY(list.load(folders));
        QCOMPARE(list, three);
    }

    void saveReplacesTheOldFile() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        app::Folders folders;
        folders.programFolder = tmp.path();
        folders.dataRootFolder = tmp.path();
        QVERIFY(threeAccounts().save(folders));
        UserList one;
        one.append(adminAccount());
        QVERIFY(one.save(folders));
        QCOMPARE(readAll(tmp.filePath(QStringLiteral("users.lst"))), adminFile());
        // Save overwrites users.lst and leaves no other file in the folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("users.lst")});

        folders.dataRootFolder = tmp.filePath(QStringLiteral("missing"));
        // Saving into a folder that does not exist fails.
        QVERIFY(!one.save(folders));
    }
};

// Expands to a main that runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
