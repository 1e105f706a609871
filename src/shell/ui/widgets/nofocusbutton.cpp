/*
 * Constructs NoFocusButton, a push button with a glyph and no focus policy, with auto-default off
 * so focusing it never makes it default.
 */
#include "shell/ui/widgets/nofocusbutton.h"

namespace gb::shell {

NoFocusButton::NoFocusButton(QWidget *parent) : NoFocusButton(QIcon(), QString(), parent) {}

NoFocusButton::NoFocusButton(const QIcon &glyph, const QString &text, QWidget *parent)
    : QPushButton(glyph, text, parent) {
    setObjectName(QStringLiteral("NoFocusBitBtn"));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

} // namespace gb::shell
