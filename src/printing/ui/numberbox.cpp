/*
 * Restricts a line edit to digits, plus the system locale's decimal separator for the decimal
 * kind. Typed keys are filtered one by one, and a regular-expression validator holds all text,
 * including pasted text, to the same characters.
 */
#include "printing/ui/numberbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace gb::printing {

namespace {

QChar systemDecimal() {
    const QString point = QLocale::system().decimalPoint();
    // Falls back to '.' when the locale gives no separator; only its first character is used.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

} // namespace

NumberBox::NumberBox(Kind kind, QWidget *parent) : QLineEdit(parent), m_kind(kind) {
    // The separator is escaped so it stays a literal inside the character class; on a locale using
    // '.' the pattern matches any run of digits and dots.
    const QString pattern =
        kind == Kind::Decimal
            ? QStringLiteral("[0-9%1]*").arg(QRegularExpression::escape(QString(systemDecimal())))
            : QStringLiteral("[0-9]*");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void NumberBox::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // Navigation, editing and clipboard keys always pass through; what a paste brings in is still
    // checked by the validator.
    const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                         key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                         key == Qt::Key_End || key == Qt::Key_Delete || key == Qt::Key_Return ||
                         key == Qt::Key_Enter || key == Qt::Key_Escape ||
                         event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) ||
                         event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Cut);
    const QString text = event->text();
    bool allowed = editing;
    // Only single-character text is checked, so keys outside the set above that give no text, even
    // Shift alone, are refused too.
    if (!allowed && text.size() == 1) {
        const QChar c = text.front();
        allowed = c.isDigit() || (m_kind == Kind::Decimal && c == systemDecimal());
    }
    if (!allowed) {
        QApplication::beep();
        // Accepting the event keeps it from reaching the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace gb::printing
