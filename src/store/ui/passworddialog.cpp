/*
 * A one-field password window. The constructor lays out the label, a masked line edit and OK,
 * Cancel and Help. ask() runs it modally and writes to typed only on OK, so the caller's string
 * keeps its old value after a cancel.
 */
#include "store/ui/passworddialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"
#include "store/users.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::store {

PasswordDialog::PasswordDialog(const QString &label, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    const QString caption = QStringLiteral("Password Dialog");
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("L_Password"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_Password"));
    // The label without colons becomes the accessible name; for example, "New Password:" gives
    // "New Password".
    m_password->setAccessibleName(QString(label).remove(QLatin1Char(':')));
    // This is the same limit the login window uses, taken from UserRecord.
    m_password->setMaxLength(UserRecord::MaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // '*'
    // The field is about 28 average characters wide whatever the font.
    m_password->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    m_label->setBuddy(m_password);

    QPushButton *ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    ok->setDefault(true);
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"));
    // Help is greyed when no help is available.
    help->setEnabled(app::helpAvailable());
    // Only OK is the default; with autoDefault off, Enter still goes to OK even while Cancel or
    // Help has the focus.
    cancel->setAutoDefault(false);
    help->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_password);
    layout->addLayout(buttons);
    // The size is fixed at the layout's hint, so the window cannot be resized.
    setFixedSize(sizeHint());

    connect(ok, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PasswordDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    m_password->setFocus();
}

QString PasswordDialog::password() const {
    return m_password->text();
}

bool PasswordDialog::ask(const QString &label, QString &typed, QWidget *parent) {
    PasswordDialog dialog(label, parent);
    // Cancel, Escape and the close box all return false here and leave typed alone.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    typed = dialog.password();
    return true;
}

} // namespace gb::store
