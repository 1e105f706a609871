#pragma once

#include "store/session.h"

#include <QString>

namespace gb::settings {
struct ProgramOptions;
}
namespace gb::app {
struct Folders;
}

namespace gb::store {

class UserList;

// The user ID that names the supervisor (compared exactly).
inline const QString kSupervisorUserId = QStringLiteral("Supervisor");

// What the start-up code shows when the login does not end well.
inline const QString kAccountDisabledText =
    QStringLiteral("Your acount has been disactivated! Please, contact the System Supervisor.");
inline const QString kIncorrectLoginText = QStringLiteral("Incorrect Login!");

enum class LoginStatus { Ok, Failed, Disabled };

// The answer of one login attempt. The session and the database folder are filled only when the
// status is Ok; the caller applies them then and leaves everything as it was otherwise.
struct LoginResult {
    LoginStatus status = LoginStatus::Failed;
    Session session;
    QString databaseFolder;

    bool ok() const { return status == LoginStatus::Ok; }
};

// False when the login window is left out: a one-user system whose passwords are not required or
// whose supervisor password is empty. (Without a program-wide options file the start-up code
// leaves the login out as well.)
bool loginNeeded(const settings::ProgramOptions &options);

// The session of a run without login: the supervisor, on the public data folder, with full access.
LoginResult supervisorLogin(const app::Folders &folders);

// Checks a user ID and password against the options and the accounts. Changes nothing itself.
LoginResult tryLogin(const QString &userId, const QString &password, const settings::ProgramOptions &options,
                     const app::Folders &folders, const UserList &users);

// The message for a login that did not end with Ok (a cancelled window counts as Failed).
QString loginFailureText(LoginStatus status);

// The security check before protected operations passes without asking when passwords are not
// required or the supervisor password is empty.
bool securityCheckPassesAtOnce(const settings::ProgramOptions &options);
// Pass or fail only; the session and folders of the run stay as they are either way. Only the
// credentials of the user who is logged in (current) or the supervisor's pass: another account's
// user ID and password, however right, do not.
bool securityCheck(const QString &userId, const QString &password, const Session &current,
                   const settings::ProgramOptions &options, const app::Folders &folders,
                   const UserList &users);

} // namespace gb::store
