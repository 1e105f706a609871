/*
 * Constructs TNoFocusBitBtn, a push button with a glyph that takes no keyboard focus and never
 * becomes a dialog's auto-default button.
 */
#include "shell/ui/widgets/nofocusbitbtn.h"

namespace gb::shell {

TNoFocusBitBtn::TNoFocusBitBtn(QWidget *parent) : TNoFocusBitBtn(QIcon(), QString(), parent) {}

TNoFocusBitBtn::TNoFocusBitBtn(const QIcon &glyph, const QString &text, QWidget *parent)
    : QPushButton(glyph, text, parent) {
    setObjectName(QStringLiteral("NoFocusBitBtn"));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

} // namespace gb::shell
