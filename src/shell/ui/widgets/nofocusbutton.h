#pragma once

#include <QPushButton>

namespace gb::shell {

// A button with a glyph that never takes the keyboard focus, neither by Tab nor by a click.
class NoFocusButton : public QPushButton {
    Q_OBJECT
public:
    explicit NoFocusButton(QWidget *parent = nullptr);
    NoFocusButton(const QIcon &glyph, const QString &text, QWidget *parent = nullptr);

    void setGlyph(const QIcon &glyph) { setIcon(glyph); }
    QIcon glyph() const { return icon(); }
};

} // namespace gb::shell
