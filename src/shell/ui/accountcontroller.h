#pragma once

#include <QObject>

namespace gb::shell {

class AppContext;
class MainWindow;

// The accounts of a multi-user system: the "&Password" command, which changes the password of
// the user who is logged in, and the supervisor's "User Accounts" window.
class AccountController : public QObject {
    Q_OBJECT
public:
    AccountController(AppContext &context, MainWindow &window, QObject *parent = nullptr);

    // The password change, step by step through the password window.
    void changePassword();
    // The "User Accounts" window (for the supervisor: the Options dialog's "&User Accounts").
    void openUserAccounts();

private:
    AppContext &m_context;
    MainWindow &m_window;
};

} // namespace gb::shell
