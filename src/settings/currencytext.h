#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <optional>

namespace gb::settings {

// The two characters a currency text is written with.
struct NumberSeparators {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');

    static NumberSeparators of(const QLocale &locale);
    static NumberSeparators system() { return of(QLocale::system()); }
};

// The value in the display format ",0.00": thousands grouped, two decimals, a "-" in front of
// a negative value (never in front of a value that shows as zero), ASCII digits.
// 1234.5 gives "1,234.50" with the separators "." and ",". A value that is not finite counts
// as 0.
QString formatAmount(double value, NumberSeparators separators = NumberSeparators::system());

// Reads a currency text as leaving the editor does: only the digits and the decimal separators
// count (when the decimal and the thousands separator are the same character, only the
// rightmost of them is the decimal point); the number is negative when the text holds "-" or
// "(" anywhere. Nothing left of the text reads as 0; what is left but is no number gives no
// value.
std::optional<double> readAmount(const QString &text,
                                 NumberSeparators separators = NumberSeparators::system());

// True when a text shows a negative amount: it holds "-" or "(".
bool isNegativeText(const QString &text);

} // namespace gb::settings
