/*
 * Sets up the phone, e-mail and web editors through one helper that names each editor, gives it
 * its tooltip and button label, and disables the button.
 */
#include "editors/ui/linkedits.h"

#include <QLineEdit>
#include <QToolButton>

namespace gb::editors {

namespace {

// Until its action exists a link editor's button is there but cannot be pressed.
void setUpLink(ButtonEdit *editor, const QString &objectName, const QString &hint,
               const QString &buttonName) {
    editor->setObjectName(objectName);
    editor->setToolTip(hint);
    editor->button()->setAccessibleName(buttonName);
    // A disabled button takes neither clicks nor key presses, so no action can be asked for.
    editor->button()->setEnabled(false);
}

} // namespace

PhoneEdit::PhoneEdit(QWidget *parent) : ButtonEdit(parent) {
    setUpLink(this, QStringLiteral("PhoneEdit"), kHint, QStringLiteral("Dial"));
}

EmailEdit::EmailEdit(QWidget *parent) : ButtonEdit(parent) {
    setUpLink(this, QStringLiteral("EMailEdit"), kHint, QStringLiteral("Send E-mail"));
}

WebEdit::WebEdit(QWidget *parent) : ButtonEdit(parent) {
    setUpLink(this, QStringLiteral("WebEdit"), kHint, QStringLiteral("Send Address To Web Browser"));
}

} // namespace gb::editors
