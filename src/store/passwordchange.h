#pragma once

#include "store/session.h"

#include <QString>
#include <functional>

namespace gb::settings {
struct ProgramOptions;
}
namespace gb::app {
struct Folders;
}

namespace gb::store {

// The labels of the password window, one a step.
inline const QString kOldPasswordLabel = QStringLiteral("Enter Your Old Password:");
inline const QString kNewPasswordLabel = QStringLiteral("Enter New Password:");
inline const QString kReenterPasswordLabel = QStringLiteral("Reenter New Password:");

inline const QString kWrongPasswordText = QStringLiteral("Wrong Password!");
inline const QString kPasswordMismatchText = QStringLiteral("Reentered Password is different!");
inline const QString kPasswordAcceptedText = QStringLiteral("New Password accepted!");
inline const QString kPasswordNotSavedText = QStringLiteral("Could not Save Password to a File!");
inline const QString kActivatePasswordsQuestion =
    QStringLiteral("Do you want to activate the Password System next time you start the program?");

enum class PasswordChange {
    NoAccount,     // the logged-in user has no account (any more): nothing was asked
    Cancelled,     // at one of the steps; nothing changed
    WrongPassword, // the old password was not typed right
    Mismatch,      // the new password was typed twice differently
    Accepted,      // the password is replaced (and, for an account, users.lst is written)
    NotSaved,      // an account's new password could not be written to users.lst
};

// Asks the user for one password with the given label; false when cancelled.
using PasswordAsker = std::function<bool(const QString &label, QString &typed)>;

// The password change of the user who is logged in. The supervisor's password is changed in the
// options (the caller saves them); an account's is read from users.lst afresh and written back
// at once. The old password is asked only when there is one.
PasswordChange changePassword(const Session &session, settings::ProgramOptions &options,
                              const app::Folders &folders, const PasswordAsker &ask);

// The message that tells the outcome (empty for NoAccount and Cancelled).
QString passwordChangeText(PasswordChange outcome);

// After an accepted change: whether to offer switching passwords on.
bool offerPasswordActivation(const settings::ProgramOptions &options);

} // namespace gb::store
