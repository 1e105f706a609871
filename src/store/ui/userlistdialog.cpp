/*
 * Shows every account name in a sorted list and routes New, Edit and Delete through
 * UserAccountDialog and the UserList held in m_users. The list is loaded once in the constructor.
 * Each change goes to m_users first, and fillList then rebuilds the shown names from it.
 * selectedIndex maps the current row back to an account by its name. Account folders are made or
 * removed as soon as an account is added or deleted, while the list file is written only in done,
 * when the window closes.
 */
#include "store/ui/userlistdialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "store/ui/useraccountdialog.h"
#include "store/userfolders.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace gb::store {

namespace {

inline const QString kDeleteQuestion = QStringLiteral("Delete Selected User and his Data?");
inline const QString kConfirmCaption = QStringLiteral("Confirm User Deletion");
inline const QString kConfirmLabel = QStringLiteral("Type in YES:");
inline const QString kNotSavedText = QStringLiteral("Could not Save User Accounts to a File!");

} // namespace

UserListDialog::UserListDialog(const app::Folders &folders, QWidget *parent)
    : QDialog(parent), m_folders(folders) {
    setObjectName(QStringLiteral("UserLstDlg"));
    const QString caption = QStringLiteral("User Accounts");
    setWindowTitle(caption);
    setAccessibleName(caption);

    auto *label = new QLabel(QStringLiteral("&User List:"), this);
    label->setObjectName(QStringLiteral("L_UserList"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Users"));
    m_list->setAccessibleName(QStringLiteral("User List"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(m_list);

    QPushButton *add = app::dialogButton(this, QStringLiteral("&New"), QStringLiteral("B_New"),
                                         QStringLiteral("Add New User Account"));
    m_edit = app::dialogButton(this, QStringLiteral("&Edit"), QStringLiteral("B_Edit"),
                               QStringLiteral("Edit Selected User Account"));
    m_delete = app::dialogButton(this, QStringLiteral("&Delete"), QStringLiteral("B_Delete"),
                                 QStringLiteral("Delete Selected User Account"));
    QPushButton *close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"));
    help->setEnabled(app::helpAvailable());
    for (QPushButton *b : {add, m_edit, m_delete, help})
        b->setAutoDefault(false);
    close->setDefault(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(help);

    auto *names = new QVBoxLayout;
    names->addWidget(label);
    names->addWidget(m_list, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(names, 1);
    layout->addLayout(buttons);
    resize(360, 280);

    connect(add, &QPushButton::clicked, this, &UserListDialog::newAccount);
    connect(m_edit, &QPushButton::clicked, this, &UserListDialog::editAccount);
    connect(m_delete, &QPushButton::clicked, this, &UserListDialog::deleteAccount);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &UserListDialog::editAccount);
    connect(close, &QPushButton::clicked, this, &UserListDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });

    // load clears the list first, so a failed load opens the dialog with no accounts and with Edit
    // and Delete disabled.
    m_users.load(m_folders);
    fillList(QString());
    m_list->setFocus();
}

QStringList UserListDialog::shownNames() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void UserListDialog::fillList(const QString &select) {
    QStringList names;
    for (const UserRecord &u : m_users)
        names << u.name;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    m_list->clear();
    m_list->addItems(names);
    // The row to select is the given name's position after sorting. An empty name selects row 0,
    // and so does an unknown one: indexOf gives -1 and max raises it to 0.
    const qsizetype at = select.isEmpty() ? 0 : std::max<qsizetype>(0, names.indexOf(select));
    if (m_list->count() > 0)
        m_list->setCurrentRow(int(at));
    // Edit and Delete need a row to act on, so an empty list disables both.
    m_edit->setEnabled(m_list->count() > 0);
    m_delete->setEnabled(m_list->count() > 0);
}

qsizetype UserListDialog::selectedIndex() const {
    const QListWidgetItem *item = m_list->currentItem();
    // The sorted rows do not follow the list's order, so the shown name is mapped back to its
    // position in m_users by the first exact match.
    return item ? m_users.indexOfName(item->text()) : -1;
}

void UserListDialog::newAccount() {
    // This is checked before the dialog opens, so no form is filled in that could not be added.
    if (m_users.nextFreeNumber() == 0) {
        prompt().warning(accountProblemText(AccountProblem::NoNumberLeft));
        return;
    }
    UserRecord blank;
    blank.status = UserRecord::Active;
    blank.access = UserRecord::ReadWrite;
    // The checker leaves editing at -1, so every account is compared and NoNumberLeft can also be
    // reported.
    UserAccountDialog dialog(
        blank, true,
        [this](const QString &name, const QString &userId) { return m_users.checkAccount(name, userId); },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const UserRecord u = dialog.user();
    // addUser assigns the number and data directory. It refuses a name already present, and then
    // nothing is shown or created.
    if (!m_users.addUser(u.name, u.userId, u.access, u.status, u.password))
        return;
    // This lookup runs before fillList. fillList leaves m_users untouched, so the pointer is still
    // valid for the folder call below.
    const UserRecord *added = m_users.findByName(u.name);
    fillList(u.name);
    if (!userfolders::create(m_folders.dataRootFolder, added->dataDirectory))
        prompt().warning(userfolders::kCannotCreateText);
}

void UserListDialog::editAccount() {
    const qsizetype index = selectedIndex();
    if (index < 0)
        return;
    UserAccountDialog dialog(
        m_users.at(index), false,
        [this, index](const QString &name, const QString &userId) {
            return m_users.checkAccount(name, userId, index);
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    UserRecord changed = dialog.user();
    changed.number = m_users.at(index).number; // the folder stays the account's
    changed.dataDirectory = m_users.at(index).dataDirectory;
    m_users[index] = changed;
    fillList(changed.name);
}

void UserListDialog::deleteAccount() {
    const qsizetype index = selectedIndex();
    if (index < 0)
        return;
    // Deletion needs a yes answer and then the word YES typed exactly, in capitals. Any other text
    // or a cancelled prompt leaves the account in place.
    if (!prompt().yesNo(kDeleteQuestion))
        return;
    QString typed;
    if (!prompt().askText(kConfirmCaption, kConfirmLabel, typed) || typed != QLatin1String("YES"))
        return;
    // The record is copied because removeAt destroys the one in the list, and its data directory
    // is still needed below.
    const UserRecord gone = m_users.at(index);
    // The account is removed from m_users first, so countUsingDirectory counts only the accounts
    // that remain.
    m_users.removeAt(index);
    fillList(QString());
    // A folder another account still names (a hand-made list) is left alone.
    if (m_users.countUsingDirectory(gone.dataDirectory) == 0)
        userfolders::remove(m_folders.dataRootFolder, gone.dataDirectory);
}

void UserListDialog::done(int result) {
    // m_saved makes the save run once even if done is reached again. Close, Escape and the title
    // bar's close all end in done through accept or reject, so the list is written however the
    // window is closed.
    if (!m_saved) {
        m_saved = true;
        if (!m_users.save(m_folders))
            prompt().warning(kNotSavedText);
    }
    QDialog::done(result);
}

} // namespace gb::store
