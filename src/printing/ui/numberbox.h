#pragma once

#include <QLineEdit>

namespace gb::printing {

// An edit box for a number: only the keys its kind allows can be typed (others beep and are
// dropped), and a validator keeps pasted text to the same characters.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind {
        Decimal, // digits and the system's decimal separator (with Backspace and Tab)
        Count,   // digits (with Backspace and Tab)
    };
    explicit NumberBox(Kind kind, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind m_kind;
};

} // namespace gb::printing
