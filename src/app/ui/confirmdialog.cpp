/*
 * Builds the modal delete confirmation: a question, an entry box that upper-cases and caps what is
 * typed, a bold warning, and OK and Cancel. OK accepts only when the box holds exactly kYes,
 * otherwise it rejects. The static confirm functions make the dialog on the stack, run exec and
 * report whether it was accepted.
 */
#include "app/ui/confirmdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace gb::app {

namespace {

// Turns what is typed into upper case as it is typed, keeping at most maxLength characters.
class UpperCaseValidator : public QValidator {
public:
    UpperCaseValidator(int maxLength, QObject *parent) : QValidator(parent), m_maxLength(maxLength) {}

    // Upper-cases the whole input, cuts it to m_maxLength, then clamps the cursor to the new
    // length. It always returns Acceptable, so empty or partial text is allowed and only onOk
    // judges it; typing "yess" leaves "YES" with pos at most 3.
    State validate(QString &input, int &pos) const override {
        input = input.toUpper();
        if (input.size() > m_maxLength)
            input.truncate(m_maxLength);
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }
    void fixup(QString &input) const override { input = input.toUpper(); }

private:
    int m_maxLength;
};

QLabel *label(const QString &text, const char *objectName, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(objectName));
    l->setAccessibleName(text);
    return l;
}

} // namespace

// Delegates to the full constructor with the record deletion wording.
ConfirmDialog::ConfirmDialog(QWidget *parent) : ConfirmDialog(kRecordQuestion, kRecordWarning, parent) {}

ConfirmDialog::ConfirmDialog(const QString &question, const QString &warning, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DeleteDlg1"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);

    m_question = label(question, "L_Question", this);
    m_typeYes = label(kTypeYes, "L_TypeYes", this);
    m_warning = label(warning, "L_Warning", this);
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);

    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("E_Confirm"));
    m_confirm->setAccessibleName(kTypeYes);
    m_confirm->setMaxLength(kMaxLength);
    // The validator is parented to the line edit, so it is deleted with it; setMaxLength and the
    // validator both cap at kMaxLength.
    m_confirm->setValidator(new UpperCaseValidator(kMaxLength, m_confirm));
    m_typeYes->setBuddy(m_confirm);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("B_OK"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("B_Cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));

    auto *entry = new QHBoxLayout;
    entry->addWidget(m_typeYes);
    entry->addWidget(m_confirm);
    entry->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addLayout(entry);
    layout->addWidget(m_warning);
    layout->addLayout(buttons);

    // Tab runs from the entry box to OK to Cancel. Focus starts in the box so the user can type at
    // once.
    setTabOrder(m_confirm, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_confirm->setFocus();

    connect(m_ok, &QPushButton::clicked, this, &ConfirmDialog::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only an exact "YES" accepts; "YE" or an empty box rejects, just as Cancel does.
void ConfirmDialog::onOk() {
    if (m_confirm->text() == kYes)
        accept();
    else
        reject();
}

bool ConfirmDialog::confirm(QWidget *parent) {
    ConfirmDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ConfirmDialog::confirm(const QString &question, const QString &warning, QWidget *parent) {
    ConfirmDialog dialog(question, warning, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace gb::app
