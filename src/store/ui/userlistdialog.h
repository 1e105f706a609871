#pragma once

#include "app/folders.h"
#include "store/users.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace gb::store {

// The supervisor's list of the accounts ("User Accounts"): their names in alphabetical order,
// and New, Edit and Delete through the account window. The accounts are read from users.lst
// when the window opens and written back when it closes; a new account's folder is made at once
// and a deleted account's folder is emptied and removed at once.
class UserListDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 110;

    explicit UserListDialog(const app::Folders &folders, QWidget *parent = nullptr);

    const UserList &users() const { return m_users; }
    // The names as the list shows them.
    QStringList shownNames() const;

    void done(int result) override;

private:
    void fillList(const QString &select);
    qsizetype selectedIndex() const; // into the accounts, -1 for none
    void newAccount();
    void editAccount();
    void deleteAccount();

    app::Folders m_folders;
    UserList m_users;
    bool m_saved = false;
    QListWidget *m_list = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

using TUserLstDlg = UserListDialog;

} // namespace gb::store
