/*
 * Wires the main window's Password and User Accounts commands to the password change and the
 * account list. The constructor enables the password command for every user but enables and shows
 * the accounts command only for the supervisor. changePassword runs store::changePassword, which
 * asks each question through a PasswordDialog. It reports the outcome, may switch passwords on,
 * and saves the program options when the supervisor changed or passwords were switched on.
 */
#include "shell/ui/accountcontroller.h"

#include "app/prompt.h"
#include "shell/appcontext.h"
#include "shell/startup.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/mainwindow.h"
#include "store/passwordchange.h"
#include "store/ui/passworddialog.h"
#include "store/ui/userlistdialog.h"

#include <QAction>

namespace gb::shell {

AccountController::AccountController(AppContext &context, MainWindow &window, QObject *parent)
    : QObject(parent), m_context(context), m_window(window) {
    QAction *password = m_window.commands()->action(BookCommands::Password);
    password->setEnabled(true);
    connect(password, &QAction::triggered, this, &AccountController::changePassword);
    // Until the options window has its "User Accounts" button, the supervisor reaches the
    // accounts from the Advanced menu.
    QAction *accounts = m_window.commands()->action(BookCommands::UserAccounts);
    accounts->setEnabled(m_context.session().supervisor);
    accounts->setVisible(m_context.session().supervisor);
    connect(accounts, &QAction::triggered, this, &AccountController::openUserAccounts);
}

void AccountController::changePassword() {
    using store::PasswordChange;
    settings::ProgramOptions &options = m_context.programOptions();
    const PasswordChange outcome = store::changePassword(
        m_context.session(), options, m_context.folders(), [this](const QString &label, QString &typed) {
            return store::PasswordDialog::ask(label, typed, &m_window);
        });
    // NoAccount and Cancelled end silently, the failures show their text as an error, and only
    // Accepted goes on.
    switch (outcome) {
    case PasswordChange::NoAccount:
    case PasswordChange::Cancelled: return;
    case PasswordChange::WrongPassword:
    case PasswordChange::Mismatch:
    case PasswordChange::NotSaved: prompt().error(store::passwordChangeText(outcome)); return;
    case PasswordChange::Accepted: break;
    }
    prompt().information(store::passwordChangeText(outcome));
    bool activated = false;
    // The offer comes only when offerPasswordActivation allows it, and the switch is set in the
    // context's options only after a Yes.
    if (store::offerPasswordActivation(options) && prompt().yesNo(store::kActivatePasswordsQuestion)) {
        options.passwordRequired = true;
        activated = true;
    }
    // The supervisor's password and the password switch live in the program-wide options.
    if (m_context.session().supervisor || activated)
        startup::writeProgramOptions(m_context.folders(), options);
}

void AccountController::openUserAccounts() {
    // The action is already hidden for other users; this check also keeps direct calls out.
    if (!m_context.session().supervisor)
        return;
    store::UserListDialog dialog(m_context.folders(), &m_window);
    dialog.exec();
}

} // namespace gb::shell
