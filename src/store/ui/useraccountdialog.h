#pragma once

#include "store/users.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gb::store {

// The window that shows and edits one account: its name, user ID and password, its data
// directory (read-only, and not shown for a new account), its right on the public databases and
// its status. OK is enabled while Name and User ID are filled; before closing, the account is
// checked (duplicates are refused with a message) and the window stays open when it fails.
class UserAccountDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 111;

    // Tells why the account shown cannot be saved (AccountProblem::None when it can).
    using Checker = std::function<AccountProblem(const QString &name, const QString &userId)>;

    // newAccount: the data directory line is left out.
    UserAccountDialog(const UserRecord &user, bool newAccount, Checker checker, QWidget *parent = nullptr);

    // The account as the window shows it (number and data directory as given).
    UserRecord user() const;

    void accept() override;

private:
    void updateOk();

    UserRecord m_user;
    Checker m_checker;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_userId = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_dataDirectory = nullptr;
    QButtonGroup *m_access = nullptr;
    QButtonGroup *m_status = nullptr;
    QPushButton *m_ok = nullptr;
};

using TUserDlg = UserAccountDialog;

} // namespace gb::store
