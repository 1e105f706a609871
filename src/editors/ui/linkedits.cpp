#include "editors/ui/linkedits.h"

#include <QLineEdit>
#include <QToolButton>

namespace gb::editors {

namespace {

// Until its action exists a link editor's button is there but cannot be pressed.
void setUpLink(TMyBtnEdit *editor, const QString &objectName, const QString &hint,
               const QString &buttonName) {
    editor->setObjectName(objectName);
    editor->setToolTip(hint);
    editor->button()->setAccessibleName(buttonName);
    editor->button()->setEnabled(false);
}

} // namespace

TPhoneEdit::TPhoneEdit(QWidget *parent) : TMyBtnEdit(parent) {
    setUpLink(this, QStringLiteral("PhoneEdit"), kHint, QStringLiteral("Dial"));
}

TEMailEdit::TEMailEdit(QWidget *parent) : TMyBtnEdit(parent) {
    setUpLink(this, QStringLiteral("EMailEdit"), kHint, QStringLiteral("Send E-mail"));
}

TWebEdit::TWebEdit(QWidget *parent) : TMyBtnEdit(parent) {
    setUpLink(this, QStringLiteral("WebEdit"), kHint, QStringLiteral("Send Address To Web Browser"));
}

} // namespace gb::editors
