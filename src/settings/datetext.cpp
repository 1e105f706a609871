/*
 * Writes and reads date editor texts against patterns of m, d and y letters. partsOf splits a
 * pattern into runs of one letter; formatDate fills those runs of the mask with digits, readDate
 * reads them back and checks that the date exists, and dateValue, fillLeadingZeros and
 * changePattern act on readDate's three states.
 */
#include "settings/datetext.h"

#include "settings/smallfiles.h"

#include <QLocale>

namespace gb::settings {

namespace {

bool isPatternLetter(QChar c) {
    return c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('y');
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A run of one letter of the pattern: where it starts and how long it is.
struct Part {
    QChar letter;
    qsizetype start = 0;
    qsizetype length = 0;
};

// "mm/dd/yyyy" gives m at 0 for 2, d at 3 for 2 and y at 6 for 4; equal letters join only when
// adjacent.
QList<Part> partsOf(const QString &pattern) {
    QList<Part> parts;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (!isPatternLetter(c))
            continue;
        if (!parts.isEmpty() && parts.last().letter == c && parts.last().start + parts.last().length == i)
            ++parts.last().length;
        else
            parts.append({c, i, 1});
    }
    return parts;
}

// A digit anywhere, or any other non-blank character in a letter place or past the pattern's end,
// makes the text not empty.
bool isBlankOrSeparator(const QString &text, const QString &pattern) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == kMaskBlank || c == QLatin1Char(' '))
            continue;
        // A separator place of the pattern may hold anything but a digit.
        if (i < pattern.size() && !isPatternLetter(pattern.at(i)) && !isAsciiDigit(c))
            continue;
        return false;
    }
    return true;
}

} // namespace

QChar dateSeparatorOf(const QString &shortDateFormat) {
    bool quoted = false;
    for (const QChar c : shortDateFormat) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        // A format with only spaces between its parts, such as "d MMM yyyy", has no punctuation
        // and gives '/'.
        if (!quoted && c.isPunct())
            return c;
    }
    return kDefaultDateSeparator;
}

QChar systemDateSeparator() {
    return dateSeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat));
}

QString datePatternOf(int format) {
    return settings::dateFormatPattern(format);
}

QString dateMask(const QString &pattern, QChar separator) {
    QString mask = pattern;
    for (QChar &c : mask)
        c = isPatternLetter(c) ? kMaskBlank : separator;
    return mask;
}

QString formatDate(const QDate &date, const QString &pattern, QChar separator) {
    QString text = dateMask(pattern, separator);
    // A date before year 1 gives the empty mask too, as readDate refuses any year below 1.
    if (!date.isValid() || date.year() < 1)
        return text;
    for (const Part &p : partsOf(pattern)) {
        int value = 0;
        if (p.letter == QLatin1Char('m'))
            value = date.month();
        else if (p.letter == QLatin1Char('d'))
            value = date.day();
        else
            value = date.year();
        // Written right-aligned with zeros in front; a part shorter than the number keeps its
        // last digits.
        const QString digits = QString::number(value).rightJustified(p.length, QLatin1Char('0'));
        // 2024 in a "yy" part writes "24"; 5 in an "mm" part writes "05".
        text.replace(p.start, p.length, digits.right(p.length));
    }
    return text;
}

DateReading readDate(const QString &text, const QString &pattern) {
    // Checked before the length so a blank text of any length, even one shorter than the pattern,
    // reads as Empty.
    if (isBlankOrSeparator(text, pattern))
        return {DateTextState::Empty, {}};
    if (text.size() != pattern.size())
        return {DateTextState::Invalid, {}};
    int year = 0, month = 1, day = 1;
    for (const Part &p : partsOf(pattern)) {
        int value = 0;
        for (qsizetype i = p.start; i < p.start + p.length; ++i) {
            const QChar c = text.at(i);
            if (!isAsciiDigit(c))
                return {DateTextState::Invalid, {}};
            // Any run length is read; "0000" in a yyyy part gives 0, which is refused below.
            value = value * 10 + (c.unicode() - '0');
        }
        if (p.letter == QLatin1Char('m'))
            month = value;
        else if (p.letter == QLatin1Char('d'))
            day = value;
        else
            year = value;
    }
    // There is no year 0.
    if (year < 1)
        return {DateTextState::Invalid, {}};
    // QDate does not roll over: month 13 or 31 April gives an invalid date.
    const QDate date(year, month, day);
    if (!date.isValid())
        return {DateTextState::Invalid, {}};
    return {DateTextState::Valid, date};
}

QDate dateValue(const QString &text, const QString &pattern, const QDate &today) {
    const DateReading r = readDate(text, pattern);
    switch (r.state) {
    case DateTextState::Empty: return {};
    case DateTextState::Valid: return r.date;
    case DateTextState::Invalid: break;
    }
    return today;
}

QString fillLeadingZeros(const QString &text, const QString &pattern) {
    if (readDate(text, pattern).state == DateTextState::Empty)
        return text;
    QString out = text;
    for (const Part &p : partsOf(pattern)) {
        // Stops at the first filled place of each part; a part with no digit becomes all zeros.
        for (qsizetype i = p.start; i < p.start + p.length && i < out.size(); ++i) {
            if (out.at(i) != kMaskBlank)
                break;
            out[i] = QLatin1Char('0');
        }
    }
    return out;
}

QString changePattern(const QString &text, const QString &fromPattern, const QString &toPattern,
                      QChar separator) {
    const DateReading r = readDate(text, fromPattern);
    if (r.state != DateTextState::Valid)
        return dateMask(toPattern, separator);
    return formatDate(r.date, toPattern, separator);
}

} // namespace gb::settings
