/*
 * Runs the password-change dialogue through the caller's asker and maps its outcome to a message.
 * The present password comes from the options for the supervisor, or from a freshly loaded user
 * list for an account. The old password is checked only when it is non-empty. The new one is then
 * asked twice, compared and cut to UserRecord::MaxPasswordLength before it is stored. An account's
 * change is written to file at once; the supervisor's goes only into the options.
 */
#include "store/passwordchange.h"

#include "app/folders.h"
#include "settings/options.h"
#include "store/users.h"

namespace gb::store {

PasswordChange changePassword(const Session &session, settings::ProgramOptions &options,
                              const app::Folders &folders, const PasswordAsker &ask) {
    UserList users;
    QString present;
    if (session.supervisor) {
        present = options.supervisorPassword;
    } else {
        users.load(folders);
        const UserRecord *user = users.findByUserId(session.userId);
        if (!user)
            return PasswordChange::NoAccount;
        present = user->password;
    }

    if (!present.isEmpty()) {
        QString old;
        if (!ask(kOldPasswordLabel, old))
            return PasswordChange::Cancelled;
        if (old != present)
            return PasswordChange::WrongPassword;
    }
    QString first, second;
    if (!ask(kNewPasswordLabel, first) || !ask(kReenterPasswordLabel, second))
        return PasswordChange::Cancelled;
    if (first != second)
        return PasswordChange::Mismatch;
    first.truncate(UserRecord::MaxPasswordLength);

    if (session.supervisor) {
        options.supervisorPassword = first;
        return PasswordChange::Accepted;
    }
    // Cannot be null: the same list was searched after loading, and a missing user has already
    // returned NoAccount.
    users.findByUserId(session.userId)->password = first;
    return users.save(folders) ? PasswordChange::Accepted : PasswordChange::NotSaved;
}

QString passwordChangeText(PasswordChange outcome) {
    switch (outcome) {
    case PasswordChange::WrongPassword: return kWrongPasswordText;
    case PasswordChange::Mismatch: return kPasswordMismatchText;
    case PasswordChange::Accepted: return kPasswordAcceptedText;
    case PasswordChange::NotSaved: return kPasswordNotSavedText;
    case PasswordChange::NoAccount:
    case PasswordChange::Cancelled: break;
    }
    return QString();
}

bool offerPasswordActivation(const settings::ProgramOptions &options) {
    return !options.passwordRequired;
}

} // namespace gb::store
