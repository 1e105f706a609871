/*
 * Keeps a currency box's text, its last shown amount and its colours in step. setAmount and
 * reformat both go through showAmount, which stores the amount in m_shown, writes it with the
 * current separators and recolours the text. amount() and reformat() fall back on m_shown when the
 * text reads as no number, and leaving an editable box reformats it.
 */
#include "editors/ui/currencyedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

namespace gb::editors {

CurrencyEdit::CurrencyEdit(QWidget *parent) : ButtonEdit(parent) {
    setObjectName(QStringLiteral("CurrencyEdit"));
    setToolTip(kHint);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_background = edit()->palette().color(QPalette::Base);
    // The calculator is not there yet: the button keeps its place but does nothing.
    button()->setEnabled(false);
    button()->setAccessibleName(QStringLiteral("Calculator"));
    // Each text change recolours, so the negative colour follows a "-" before any reformat.
    connect(this, &ButtonEdit::textChanged, this, [this] { applyColors(); });
    applyColors();
}

CurrencyEdit::~CurrencyEdit() = default;

std::optional<double> CurrencyEdit::amount() const {
    const QString t = text();
    if (t.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<double> read = settings::readAmount(t, m_separators))
        return read;
    // m_shown stays empty until an amount has been shown, so an unreadable text gives no value
    // until then.
    return m_shown;
}

void CurrencyEdit::setAmount(std::optional<double> amount) {
    showAmount(amount);
}

void CurrencyEdit::reformat() {
    const std::optional<double> read = settings::readAmount(text(), m_separators);
    if (!read)
        QApplication::beep();
    // With no amount ever shown, an unreadable text empties the box instead of keeping it.
    showAmount(read ? read : m_shown);
}

void CurrencyEdit::showAmount(std::optional<double> amount) {
    m_shown = amount;
    setText(amount ? settings::formatAmount(*amount, m_separators) : QString());
    applyColors();
}

void CurrencyEdit::setSeparators(settings::NumberSeparators separators) {
    m_separators = separators;
}

void CurrencyEdit::setColors(const QColor &positive, const QColor &negative, const QColor &background) {
    m_positive = positive;
    m_negative = negative;
    m_background = background;
    applyColors();
}

QColor CurrencyEdit::currentTextColor() const {
    return edit()->palette().color(QPalette::Active, QPalette::Text);
}

void CurrencyEdit::applyColors() {
    QPalette p = edit()->palette();
    const QColor text = settings::isNegativeText(this->text()) ? m_negative : m_positive;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Text, text);
        if (m_background.isValid())
            p.setColor(g, QPalette::Base, m_background);
    }
    // The palette is set only when it differs, which avoids a palette change on every text change.
    if (p != edit()->palette())
        edit()->setPalette(p);
}

bool CurrencyEdit::acceptsCharacter(QChar c) const {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
           c == m_separators.decimal;
}

// A read-only box is left untouched, with no beep and no rewritten text.
void CurrencyEdit::leftEditor(Qt::FocusReason) {
    if (!isReadOnly())
        reformat();
}

} // namespace gb::editors
