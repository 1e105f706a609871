/*
 * Builds a modal form for one account record and returns the edited record through user(). The
 * constructor fills the line edits and two radio groups from the given record, and updateOk keeps
 * OK enabled only while both Name and User ID hold text. On OK, accept runs the optional checker
 * on the name and user ID and closes only when no problem is reported; otherwise it warns and
 * selects the field at fault. Values not on the form, such as the number and data directory, come
 * back as the dialog was given them.
 */
#include "store/ui/useraccountdialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::store {

namespace {

// Creates an edit owned by parent. QLineEdit cuts any text longer than maxLength when setText is
// called, so callers pass the record's own length limits.
QLineEdit *lineEdit(QWidget *parent, const char *objectName, const QString &accessibleName, int maxLength) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setAccessibleName(accessibleName);
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

UserAccountDialog::UserAccountDialog(const UserRecord &user, bool newAccount, Checker checker,
                                     QWidget *parent)
    : QDialog(parent), m_user(user), m_checker(std::move(checker)) {
    setObjectName(QStringLiteral("UserDlg"));
    const QString caption = QStringLiteral("User Account");
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_name = lineEdit(this, "E_Name", QStringLiteral("Name"), UserRecord::MaxNameLength);
    m_name->setText(user.name);
    m_userId = lineEdit(this, "E_UserId", QStringLiteral("User ID"), UserRecord::MaxUserIdLength);
    m_userId->setText(user.userId);
    // As long as the password the user may give himself, so that editing never cuts it.
    m_password = lineEdit(this, "E_Password", QStringLiteral("Password"), UserRecord::MaxPasswordLength);
    m_password->setText(user.password);
    m_dataDirectory = lineEdit(this, "E_DataDirectory", QStringLiteral("Data Directory"), 255);
    m_dataDirectory->setText(user.dataDirectory);
    m_dataDirectory->setReadOnly(true);

    auto *fields = new QFormLayout;
    auto addRow = [&](const QString &label, QLineEdit *edit, const char *labelName) {
        auto *l = new QLabel(label, this);
        l->setObjectName(QLatin1String(labelName));
        l->setBuddy(edit);
        fields->addRow(l, edit);
    };
    addRow(QStringLiteral("&Name:"), m_name, "L_Name");
    addRow(QStringLiteral("&User ID:"), m_userId, "L_UserId");
    addRow(QStringLiteral("&Password:"), m_password, "L_Password");
    // A new account gets its data directory only when addUser assigns its number, so the read-only
    // line is hidden instead of added to the form.
    if (newAccount)
        m_dataDirectory->hide();
    else
        addRow(QStringLiteral("Data Directory:"), m_dataDirectory, "L_DataDirectory");

    QGroupBox *access = app::radioGroup(
        this, QStringLiteral("Public Files Access Rights"), QStringLiteral("RG_Access"),
        {UserRecord::accessText(UserRecord::ReadWrite), UserRecord::accessText(UserRecord::ReadOnly),
         UserRecord::accessText(UserRecord::NoAccess)},
        m_access);
    QGroupBox *status = app::radioGroup(
        this, QStringLiteral("Current Status"), QStringLiteral("RG_Status"),
        {UserRecord::statusText(UserRecord::Active), UserRecord::statusText(UserRecord::NotActive)},
        m_status);
    // Button ids serve as the enum values, because user() writes checkedId back as access and
    // status. A stored value past the last choice, such as access 5, checks id 0 instead.
    if (QAbstractButton *b = m_access->button(user.access <= UserRecord::NoAccess ? user.access : 0))
        b->setChecked(true);
    if (QAbstractButton *b = m_status->button(user.status <= UserRecord::NotActive ? user.status : 0))
        b->setChecked(true);
    auto *groups = new QHBoxLayout;
    groups->addWidget(access);
    groups->addWidget(status);

    m_ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    m_ok->setDefault(true);
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"));
    help->setEnabled(app::helpAvailable());
    for (QPushButton *b : {cancel, help})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The form's width comes from the name field: 36 average characters of the dialog's font.
    m_name->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    connect(m_name, &QLineEdit::textChanged, this, &UserAccountDialog::updateOk);
    connect(m_userId, &QLineEdit::textChanged, this, &UserAccountDialog::updateOk);
    connect(m_ok, &QPushButton::clicked, this, &UserAccountDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &UserAccountDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    // The initial setText calls ran before these connections, so the first check is made by hand;
    // for a blank new record OK starts disabled.
    updateOk();
    m_name->setFocus();
}

UserRecord UserAccountDialog::user() const {
    UserRecord u = m_user;
    u.name = m_name->text();
    u.userId = m_userId->text();
    u.password = m_password->text();
    // checkedId is -1 when no button in the group is checked, and qMax turns that into 0, the
    // first choice.
    u.access = uint8_t(qMax(0, m_access->checkedId()));
    u.status = uint8_t(qMax(0, m_status->checkedId()));
    return u;
}

void UserAccountDialog::updateOk() {
    // Only emptiness is tested here; duplicate and reserved values are found by the checker when
    // OK is pressed.
    m_ok->setEnabled(!m_name->text().isEmpty() && !m_userId->text().isEmpty());
}

void UserAccountDialog::accept() {
    // Without a name or a user ID the window stays open and says nothing.
    if (m_name->text().isEmpty() || m_userId->text().isEmpty())
        return;
    if (m_checker) {
        const AccountProblem problem = m_checker(m_name->text(), m_userId->text());
        if (problem != AccountProblem::None) {
            const QString text = accountProblemText(problem);
            // None and MissingField have no message text, so for them focus only moves.
            if (!text.isEmpty())
                prompt().warning(text);
            // A duplicate name selects Name. Every other problem (duplicate or reserved user ID,
            // no number left) selects User ID so it can be typed over.
            QLineEdit *culprit = problem == AccountProblem::DuplicateName ? m_name : m_userId;
            culprit->setFocus();
            culprit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

} // namespace gb::store
