#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace gb::app {
struct Folders;
}

namespace gb::store {

// One account of a multi-user system.
struct UserRecord {
    enum Status : uint8_t { Active = 0, NotActive = 1 };
    // The right on the public databases.
    enum Access : uint8_t { ReadWrite = 0, ReadOnly = 1, NoAccess = 2 };

    static constexpr int MinNumber = 1;
    static constexpr int MaxNumber = 9999;
    static constexpr int MaxNameLength = 40;
    static constexpr int MaxUserIdLength = 10;
    static constexpr int MaxPasswordLength = 20;        // as the user may change it himself
    static constexpr int MaxAccountPasswordLength = 10; // as the accounts dialog sets it

    uint16_t number = 0; // names the private folder
    QString name;        // unique among the accounts
    QString userId;
    QString password; // compared exactly
    QString dataDirectory;
    uint8_t status = Active;
    uint8_t access = ReadWrite;

    // "data" + the number in four digits: data0007.
    static QString dataDirectoryFor(int number);
    // The user's private folder under the data root folder.
    QString folder(const QString &dataRootFolder) const;

    static QString statusText(uint8_t status); // "Active", "Not Active"
    static QString accessText(uint8_t access); // "Read and Write", "Read Only", "None"

    bool operator==(const UserRecord &) const = default;
};

// Why an account cannot be saved as it stands.
enum class AccountProblem {
    None,
    MissingField,
    DuplicateName,
    DuplicateUserId,
    ReservedUserId,
    NoNumberLeft
};

// The message that tells the user about the problem (empty for None and MissingField, which the
// account window shows by keeping its OK button disabled).
QString accountProblemText(AccountProblem problem);

// The accounts in the order they were added. Pointers returned by the finders stay valid until
// the list changes.
class UserList {
public:
    static constexpr const char *FileName = "users.lst";

    qsizetype count() const { return m_users.size(); }
    bool isEmpty() const { return m_users.isEmpty(); }
    const UserRecord &at(qsizetype i) const { return m_users.at(i); }
    UserRecord &operator[](qsizetype i) { return m_users[i]; }
    QList<UserRecord>::const_iterator begin() const { return m_users.cbegin(); }
    QList<UserRecord>::const_iterator end() const { return m_users.cend(); }

    void append(const UserRecord &user) { m_users.append(user); }
    void removeAt(qsizetype i) { m_users.removeAt(i); }
    bool removeByName(const QString &name); // false when there is no such account
    void clear() { m_users.clear(); }

    // First exact (case-sensitive) match; -1 / nullptr when none.
    qsizetype indexOfName(const QString &name) const;
    qsizetype indexOfUserId(const QString &userId) const;
    const UserRecord *findByName(const QString &name) const;
    const UserRecord *findByUserId(const QString &userId) const;
    UserRecord *findByName(const QString &name);
    UserRecord *findByUserId(const QString &userId);

    // The smallest number from 1 up that no account uses, leaving out numbers whose low byte is 0
    // (the file would read such a number as its end); 0 when 1..9999 are all taken.
    int nextFreeNumber() const;

    // Adds an account with the next free number and its data directory. Refused (false, nothing
    // added) when an account of that name exists or no number is left.
    bool addUser(const QString &name, const QString &userId, uint8_t access, uint8_t status,
                 const QString &password);

    // Whether an account of this name and user ID may join the list, or replace the account at
    // index editing (-1: a new account). Names and user IDs are unique, compared exactly as the
    // finders do; the supervisor's user ID belongs to no account, in any case of letters.
    AccountProblem checkAccount(const QString &name, const QString &userId, qsizetype editing = -1) const;
    // How many accounts keep their files in this data directory.
    qsizetype countUsingDirectory(const QString &dataDirectory) const;

    // The file's bytes. Reading stops silently at the first damaged or missing byte, keeping the
    // accounts read so far.
    QByteArray toBytes() const;
    static UserList fromBytes(const QByteArray &bytes);

    // users.lst from the data root folder, or from the program folder when the data root folder
    // has none. Replaces the list; false when neither file could be opened (the list is empty).
    bool load(const app::Folders &folders);
    // Always to the data root folder, replacing the old file only once the new one is complete.
    bool save(const app::Folders &folders) const;

    // The file a load reads: the data root's users.lst when there is one, else the program's.
    static QString fileToRead(const app::Folders &folders);
    static QString fileToWrite(const app::Folders &folders);

    bool operator==(const UserList &) const = default;

private:
    QList<UserRecord> m_users;
};

using TUserRec = UserRecord;
using TUserList = UserList;

} // namespace gb::store
