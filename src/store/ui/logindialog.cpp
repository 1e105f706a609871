/*
 * Builds the login window for both modes and runs it. The constructor lays out the user ID and
 * password rows, hiding the ones the options make pointless. OK asks tryLogin for a result and
 * turns its status into the way the window closes, while the overridden reject marks a cancel. The
 * two static entry points return at once when an options check says no window is needed; otherwise
 * they load the user list, run the window modally and read loginResult() and cancelled() once exec
 * returns. In security-check mode a good login must also pass securityCheck against the session
 * given by setCurrentSession before exec.
 */
#include "store/ui/logindialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::store {

using settings::ProgramOptions;

LoginDialog::LoginDialog(Mode mode, const ProgramOptions &options, const app::Folders &folders,
                         const UserList &users, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_options(options), m_folders(folders), m_users(users) {
    setObjectName(QStringLiteral("LoginDlg"));
    // The same text serves as the window title and the accessible name.
    const QString caption =
        mode == Mode::SecurityCheck ? QStringLiteral("Security Check") : QStringLiteral("Login");
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_userIdLabel = new QLabel(QStringLiteral("User ID:"), this);
    m_userIdLabel->setObjectName(QStringLiteral("L_UserId"));
    m_userId = new QLineEdit(this);
    m_userId->setObjectName(QStringLiteral("E_UserId"));
    m_userId->setAccessibleName(QStringLiteral("User ID"));
    // The lengths come from UserRecord, so neither field takes more characters than a user record
    // holds.
    m_userId->setMaxLength(UserRecord::MaxUserIdLength);
    m_userIdLabel->setBuddy(m_userId);

    m_passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    m_passwordLabel->setObjectName(QStringLiteral("L_Password"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setMaxLength(UserRecord::MaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // '*'
    m_passwordLabel->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("B_OK"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("B_Cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(m_userIdLabel, 0, 0);
    fields->addWidget(m_userId, 0, 1);
    fields->addWidget(m_passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Tab runs user ID, password, OK, Cancel; a hidden row is passed over, so the order also holds
    // when a row is hidden below.
    setTabOrder(m_userId, m_password);
    setTabOrder(m_password, m_ok);
    setTabOrder(m_ok, m_cancel);

    // Several users: the password row is hidden when the options need no password, and the user ID
    // takes the focus.
    if (options.multiUser) {
        if (!options.passwordRequired) {
            m_passwordLabel->hide();
            m_password->hide();
        }
        m_userId->setFocus();
    } else {
        // One user: only the supervisor can log in.
        m_userId->setText(kSupervisorUserId);
        // The ID is filled in before the row is hidden, so tryLogin still gets the supervisor's ID
        // from the hidden field.
        m_userIdLabel->hide();
        m_userId->hide();
        m_password->setFocus();
    }

    setFixedSize(sizeHint()); // with the hidden rows left out

    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::onOk);
    // Cancel goes to the overridden reject, so it is marked as a cancel and not as a failed login.
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::reject);
}

void LoginDialog::onOk() {
    // A Failed login closes through QDialog::reject and so passes over the override; cancelled()
    // therefore stays false and tells wrong credentials apart from a cancel.
    m_cancelled = false;
    m_result = tryLogin(m_userId->text(), m_password->text(), m_options, m_folders, m_users);
    // Only a good login is checked further; m_current is a default Session unless
    // setCurrentSession was called before exec.
    if (m_mode == Mode::SecurityCheck && m_result.ok() &&
        !securityCheck(m_userId->text(), m_password->text(), m_current, m_options, m_folders, m_users))
        m_result = LoginResult(); // another user's credentials do not pass the check
    // Ok closes with Accepted, Disabled with DisabledResult (Accepted + 1, that is 2), and Failed
    // with QDialog::reject directly, which leaves m_cancelled false.
    switch (m_result.status) {
    case LoginStatus::Ok: accept(); break;
    case LoginStatus::Disabled: done(DisabledResult); break;
    case LoginStatus::Failed: QDialog::reject(); break;
    }
}

void LoginDialog::reject() {
    // Cancel, Escape or the close box.
    m_result = LoginResult();
    m_cancelled = true;
    QDialog::reject();
}

LoginOutcome LoginDialog::run(const ProgramOptions &options, const app::Folders &folders, QWidget *parent) {
    LoginOutcome outcome;
    // No window: the result comes from supervisorLogin and outcome.shown stays false.
    if (!loginNeeded(options)) {
        outcome.result = supervisorLogin(folders);
        return outcome;
    }
    UserList users;
    users.load(folders);
    LoginDialog dialog(Mode::Login, options, folders, users, parent);
    outcome.shown = true;
    // The exec code is not used; the outcome comes wholly from the result and the cancel flag.
    dialog.exec();
    outcome.result = dialog.loginResult();
    outcome.cancelled = dialog.cancelled();
    return outcome;
}

bool LoginDialog::runSecurityCheck(const ProgramOptions &options, const app::Folders &folders,
                                   const Session &current, QWidget *parent) {
    // The check is passed without a window and without reading the users file.
    if (securityCheckPassesAtOnce(options))
        return true;
    UserList users;
    users.load(folders);
    LoginDialog dialog(Mode::SecurityCheck, options, folders, users, parent);
    dialog.setCurrentSession(current);
    // DisabledResult is not Accepted, so a disabled account fails the check even though it closed
    // through OK.
    return dialog.exec() == QDialog::Accepted && dialog.loginResult().ok();
}

} // namespace gb::store
