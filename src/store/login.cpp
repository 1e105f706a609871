/*
 * Decides whether a login is needed and checks user IDs and passwords, returning a LoginResult for
 * the caller to apply; nothing here changes the run's state. tryLogin() is also the core of
 * securityCheck(), which accepts only the logged-in user's or the supervisor's credentials.
 */
#include "store/login.h"

#include "app/folders.h"
#include "settings/options.h"
#include "store/users.h"

namespace gb::store {

using settings::ProgramOptions;

bool loginNeeded(const ProgramOptions &options) {
    // For example, a one-user system with passwords required but an empty supervisor password is
    // skipped, so no login window is needed.
    const bool skipped =
        !options.multiUser && (!options.passwordRequired || options.supervisorPassword.isEmpty());
    return !skipped;
}

LoginResult supervisorLogin(const app::Folders &folders) {
    LoginResult r;
    r.status = LoginStatus::Ok;
    r.session.supervisor = true;
    r.session.publicAccess = Session::ReadWrite;
    r.databaseFolder = folders.publicDataFolder();
    return r;
}

LoginResult tryLogin(const QString &userId, const QString &password, const ProgramOptions &options,
                     const app::Folders &folders, const UserList &users) {
    // A default LoginResult has status Failed, an empty session and an empty folder.
    const LoginResult failed; // status Failed, nothing to apply
    const bool passwordRequired = options.passwordRequired;

    LoginResult r;
    r.session.supervisor = false;
    r.session.publicAccess = Session::ReadWrite;
    r.databaseFolder = folders.publicDataFolder();

    // The supervisor needs no account record and works on the public data folder.
    if (userId == kSupervisorUserId) {
        if (passwordRequired && password != options.supervisorPassword)
            return failed;
        r.session.supervisor = true;
        r.status = LoginStatus::Ok;
        return r;
    }

    const UserRecord *user = users.findByUserId(userId);
    if (!user)
        return failed;
    // The password is checked before the account's status, so a disabled account given a wrong
    // password reads as Failed, not Disabled.
    if (passwordRequired && password != user->password)
        return failed;

    r.session.userId = user->userId;
    r.databaseFolder = user->folder(folders.dataRootFolder);
    // A program-wide public access setting overrides the account's own. A stored access value at
    // or below UserRecord::NoAccess becomes that value plus one.
    if (options.publicAccess != ProgramOptions::PublicAccess::AsInAccounts)
        r.session.publicAccess = int(options.publicAccess); // the same values as Session::Access
    else if (user->access <= UserRecord::NoAccess)
        r.session.publicAccess = user->access + 1;
    else
        r.session.publicAccess = Session::NoAccess; // a right the program does not know grants nothing

    // A disabled account gets a bare Disabled result, with none of the session or folder filled in
    // above.
    if (user->status == UserRecord::NotActive) {
        LoginResult disabled;
        disabled.status = LoginStatus::Disabled;
        return disabled;
    }
    r.status = LoginStatus::Ok;
    return r;
}

QString loginFailureText(LoginStatus status) {
    return status == LoginStatus::Disabled ? kAccountDisabledText : kIncorrectLoginText;
}

bool securityCheckPassesAtOnce(const ProgramOptions &options) {
    return !options.passwordRequired || options.supervisorPassword.isEmpty();
}

bool securityCheck(const QString &userId, const QString &password, const Session &current,
                   const ProgramOptions &options, const app::Folders &folders, const UserList &users) {
    if (securityCheckPassesAtOnce(options))
        return true;
    // The supervisor's ID is always accepted; the current user's own ID is accepted only when the
    // session is not the supervisor's.
    const bool ownOrSupervisor =
        userId == kSupervisorUserId || (!current.supervisor && userId == current.userId);
    // This runs the same checks as a login, so a disabled account fails here too.
    return ownOrSupervisor && tryLogin(userId, password, options, folders, users).ok();
}

} // namespace gb::store
