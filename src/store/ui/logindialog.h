#pragma once

#include "app/folders.h"
#include "settings/options.h"
#include "store/login.h"
#include "store/users.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gb::store {

// How the login at start-up ended.
struct LoginOutcome {
    LoginResult result;     // when Ok: the session and database folder to apply
    bool shown = false;     // false when the login was left out (see loginNeeded)
    bool cancelled = false; // the window was closed without OK (result Failed)

    bool ok() const { return result.ok(); }
    // What to show when it is not ok.
    QString failureText() const { return loginFailureText(result.status); }
};

// The window that asks for the user ID and password, at start-up ("Login") and before protected
// operations ("Security Check"). It shows no messages itself: the caller tells the user why a
// login ended badly. OK closes the window with Accepted when the login is good, with
// DisabledResult when the account is not active and with Rejected when it is wrong.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Login, SecurityCheck };
    static constexpr int DisabledResult = QDialog::Accepted + 1;

    LoginDialog(Mode mode, const settings::ProgramOptions &options, const app::Folders &folders,
                const UserList &users, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The answer of the last OK (status Failed before any, or after Cancel).
    const LoginResult &loginResult() const { return m_result; }
    bool cancelled() const { return m_cancelled; }

    // The start-up login: left out when loginNeeded() says so (the supervisor on the public data
    // folder), otherwise the window with the accounts read from the users file.
    static LoginOutcome run(const settings::ProgramOptions &options, const app::Folders &folders,
                            QWidget *parent = nullptr);
    // The security check: true at once when it is not needed, else when the window closes with OK
    // on the credentials of the user who is logged in (current) or of the supervisor. Changes
    // nothing of the running session.
    static bool runSecurityCheck(const settings::ProgramOptions &options, const app::Folders &folders,
                                 const Session &current, QWidget *parent = nullptr);

    // The user a security check lets through besides the supervisor (the supervisor by default).
    void setCurrentSession(const Session &current) { m_current = current; }

    void reject() override;

private:
    void onOk();

    Mode m_mode;
    settings::ProgramOptions m_options;
    app::Folders m_folders;
    UserList m_users;
    Session m_current;
    LoginResult m_result;
    bool m_cancelled = false;

    QLabel *m_userIdLabel = nullptr;
    QLineEdit *m_userId = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

using TLoginDlg = LoginDialog;

} // namespace gb::store
