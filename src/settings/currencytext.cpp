/*
 * Converts currency amounts between doubles and text written with chosen decimal and group
 * characters. formatAmount writes a C-locale text and swaps in the separators; readAmount keeps
 * only digits and decimal separators and takes the sign from isNegativeText.
 */
#include "settings/currencytext.h"

#include <cmath>

namespace gb::settings {

NumberSeparators NumberSeparators::of(const QLocale &locale) {
    NumberSeparators s;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Only the first character counts; an empty one keeps the default.
    if (!decimal.isEmpty())
        s.decimal = decimal.front();
    if (!group.isEmpty())
        s.group = group.front();
    return s;
}

QString formatAmount(double value, NumberSeparators separators) {
    if (!std::isfinite(value))
        value = 0;
    // Formatted in the C locale with its groups, then given the wanted separators, so that the
    // digits stay ASCII whatever the system's digits are.
    QLocale c = QLocale::c();
    // The C locale omits group separators by default; the default options turn them on.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = c.toString(value, 'f', 2);
    // -0.001 prints as "-0.00"; with no digit from 1 to 9 the sign is dropped.
    if (text.startsWith(QLatin1Char('-'))) {
        bool nonZero = false;
        for (const QChar ch : text)
            nonZero = nonZero || (ch >= QLatin1Char('1') && ch <= QLatin1Char('9'));
        if (!nonZero)
            text.remove(0, 1);
    }
    for (QChar &ch : text) {
        if (ch == QLatin1Char(','))
            ch = separators.group;
        else if (ch == QLatin1Char('.'))
            ch = separators.decimal;
    }
    return text;
}

std::optional<double> readAmount(const QString &text, NumberSeparators separators) {
    const bool sameSeparators = separators.decimal == separators.group;
    QString kept;
    bool decimalSeen = false;
    // Read from the right so that, with equal separators, the rightmost becomes the decimal point.
    // With distinct ones every decimal character is kept, so "1.2.3" gives no value.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept.prepend(c);
        } else if (c == separators.decimal) {
            if (sameSeparators && decimalSeen)
                continue;
            decimalSeen = true;
            kept.prepend(QLatin1Char('.'));
        }
    }
    if (kept.isEmpty())
        return 0.0;
    bool ok = false;
    double value = kept.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    if (isNegativeText(text))
        value = -value;
    return value;
}

bool isNegativeText(const QString &text) {
    return text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('('));
}

} // namespace gb::settings
