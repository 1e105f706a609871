/*
 * Holds the account records in memory and moves them to and from the users.lst byte format through
 * the settings value stream. UserList keeps records in insertion order, and its lookups scan them
 * one by one with exact comparison. checkAccount and nextFreeNumber are the rules a caller applies
 * before addUser or before replacing a record. load reads the data root's file and falls back to
 * the program folder's. save always writes the data root's file, so after one save the program
 * folder's copy is no longer read.
 */
#include "store/users.h"

#include "app/folders.h"
#include "settings/safefile.h"
#include "settings/scramble.h"
#include "settings/valuestream.h"

#include <QFile>

namespace gb::store {

using settings::StreamError;
using settings::ValueReader;
using settings::ValueWriter;

// --- UserRecord ----------------------------------------------------------------------------

QString UserRecord::dataDirectoryFor(int number) {
    // The number is padded to at least four digits: 7 gives data0007 and 123 gives data0123.
    return QStringLiteral("data%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString UserRecord::folder(const QString &dataRootFolder) const {
    return app::Folders::join(dataRootFolder, dataDirectory);
}

QString UserRecord::statusText(uint8_t status) {
    switch (status) {
    case Active: return QStringLiteral("Active");
    case NotActive: return QStringLiteral("Not Active");
    // Values outside the enum give an empty string.
    default: return QString();
    }
}

QString UserRecord::accessText(uint8_t access) {
    switch (access) {
    case ReadWrite: return QStringLiteral("Read and Write");
    case ReadOnly: return QStringLiteral("Read Only");
    case NoAccess: return QStringLiteral("None");
    default: return QString();
    }
}

QString accountProblemText(AccountProblem problem) {
    switch (problem) {
    case AccountProblem::DuplicateName: return QStringLiteral("A user with this Name already exists!");
    case AccountProblem::DuplicateUserId: return QStringLiteral("This User ID is already in use!");
    case AccountProblem::ReservedUserId:
        return QStringLiteral("The User ID Supervisor is reserved for the System Supervisor!");
    case AccountProblem::NoNumberLeft: return QStringLiteral("No more User Accounts can be created!");
    case AccountProblem::None:
    case AccountProblem::MissingField: break;
    }
    return QString();
}

// --- UserList ------------------------------------------------------------------------------

AccountProblem UserList::checkAccount(const QString &name, const QString &userId, qsizetype editing) const {
    if (name.isEmpty() || userId.isEmpty())
        return AccountProblem::MissingField;
    // The reserved ID is matched in any case, so "SUPERVISOR" is refused, while the duplicate
    // tests below compare exactly.
    if (userId.compare(QLatin1String("Supervisor"), Qt::CaseInsensitive) == 0)
        return AccountProblem::ReservedUserId;
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        if (i == editing)
            continue;
        // Each record is tested on its name before its user ID, so a record matching both reports
        // DuplicateName, and the first matching record decides.
        if (m_users[i].name == name)
            return AccountProblem::DuplicateName;
        if (m_users[i].userId == userId)
            return AccountProblem::DuplicateUserId;
    }
    // Only a new account needs a number; an edited one keeps its own.
    if (editing < 0 && nextFreeNumber() == 0)
        return AccountProblem::NoNumberLeft;
    return AccountProblem::None;
}

qsizetype UserList::countUsingDirectory(const QString &dataDirectory) const {
    qsizetype n = 0;
    for (const UserRecord &u : m_users)
        if (u.dataDirectory == dataDirectory)
            ++n;
    return n;
}

bool UserList::removeByName(const QString &name) {
    const qsizetype i = indexOfName(name);
    if (i < 0)
        return false;
    m_users.removeAt(i);
    return true;
}

qsizetype UserList::indexOfName(const QString &name) const {
    for (qsizetype i = 0; i < m_users.size(); ++i)
        if (m_users[i].name == name)
            return i;
    return -1;
}

qsizetype UserList::indexOfUserId(const QString &userId) const {
    for (qsizetype i = 0; i < m_users.size(); ++i)
        if (m_users[i].userId == userId)
            return i;
    return -1;
}

const UserRecord *UserList::findByName(const QString &name) const {
    const qsizetype i = indexOfName(name);
    return i < 0 ? nullptr : &m_users[i];
}

const UserRecord *UserList::findByUserId(const QString &userId) const {
    const qsizetype i = indexOfUserId(userId);
    return i < 0 ? nullptr : &m_users[i];
}

UserRecord *UserList::findByName(const QString &name) {
    const qsizetype i = indexOfName(name);
    return i < 0 ? nullptr : &m_users[i];
}

UserRecord *UserList::findByUserId(const QString &userId) {
    const qsizetype i = indexOfUserId(userId);
    return i < 0 ? nullptr : &m_users[i];
}

int UserList::nextFreeNumber() const {
    for (int n = UserRecord::MinNumber; n <= UserRecord::MaxNumber; ++n) {
        // Multiples of 256 (256, 512 … 9984) are skipped, which leaves 9960 usable numbers. For
        // example, with 1 to 255 taken, the next number is 257.
        if ((n & 0xFF) == 0)
            continue;
        bool used = false;
        // Each candidate scans all accounts, so the search grows with numbers times accounts.
        for (const UserRecord &u : m_users) {
            if (u.number == n) {
                used = true;
                break;
            }
        }
        if (!used)
            return n;
    }
    return 0;
}

bool UserList::addUser(const QString &name, const QString &userId, uint8_t access, uint8_t status,
                       const QString &password) {
    // Only the name is checked here; a duplicate user ID is caught by checkAccount, which the
    // account window runs first.
    if (indexOfName(name) >= 0)
        return false;
    const int number = nextFreeNumber();
    if (number == 0)
        return false;
    UserRecord u;
    u.number = static_cast<uint16_t>(number);
    u.name = name;
    u.userId = userId;
    u.password = password;
    u.dataDirectory = UserRecord::dataDirectoryFor(number);
    u.status = status;
    u.access = access;
    m_users.append(u);
    return true;
}

QByteArray UserList::toBytes() const {
    ValueWriter w;
    w.writeListStart();
    for (const UserRecord &u : m_users) {
        // The cast to int16_t and the cast back in fromBytes round-trip any 16-bit number.
        w.writeRawInt16(static_cast<int16_t>(u.number));
        // Text fields are cut to their limits when written, so a 50-character name in memory is
        // stored as its first 40 characters. The data directory is written whole.
        settings::writeStoredString(w, u.name.left(UserRecord::MaxNameLength));
        settings::writeStoredString(w, u.userId.left(UserRecord::MaxUserIdLength));
        settings::writeStoredString(w, u.password.left(UserRecord::MaxPasswordLength));
        settings::writeStoredString(w, u.dataDirectory);
        w.writeRawByte(u.status);
        w.writeRawByte(u.access);
    }
    w.writeListEnd();
    return w.data();
}

UserList UserList::fromBytes(const QByteArray &bytes) {
    UserList list;
    ValueReader r(bytes);
    try {
        r.readListStart();
        // The end mark is told from the low byte of the next account's number.
        while (!r.atEnd() && !r.atListEnd()) {
            UserRecord u;
            u.number = static_cast<uint16_t>(r.readRawInt16());
            u.name = settings::readStoredString(r);
            u.userId = settings::readStoredString(r);
            u.password = settings::readStoredString(r);
            u.dataDirectory = settings::readStoredString(r);
            u.status = r.readRawByte();
            u.access = r.readRawByte();
            list.m_users.append(u);
        }
        // Reading the end mark is inside the try, so a file that ends without it still keeps every
        // record read.
        r.readListEnd();
    } catch (const StreamError &) {
        // A damaged or short file keeps the accounts read so far.
    }
    return list;
}

QString UserList::fileToRead(const app::Folders &folders) {
    const QString name = QLatin1String(FileName);
    const QString inRoot = app::Folders::join(folders.dataRootFolder, name);
    // The data root's copy is used whenever it exists, whether or not it reads back correctly.
    if (QFile::exists(inRoot))
        return inRoot;
    return app::Folders::join(folders.programFolder, name);
}

QString UserList::fileToWrite(const app::Folders &folders) {
    return app::Folders::join(folders.dataRootFolder, QLatin1String(FileName));
}

bool UserList::load(const app::Folders &folders) {
    // The list is cleared before reading, so a missing or unreadable file leaves it empty rather
    // than holding the previous accounts.
    m_users.clear();
    QByteArray bytes;
    if (!settings::readWholeFile(fileToRead(folders), bytes))
        return false;
    *this = fromBytes(bytes);
    return true;
}

bool UserList::save(const app::Folders &folders) const {
    return settings::replaceFile(fileToWrite(folders), toBytes());
}

} // namespace gb::store
