#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace gb::settings {

// The text of a date editor: a pattern such as "mm/dd/yyyy" whose letters are filled with
// digits and whose other characters are separators. Every separator shows as one character,
// the system's date separator. An empty place of the mask shows as "_".
//
// Patterns come from settings::dateFormatPattern(): "mm/dd/yyyy", "dd/mm/yyyy", "yyyy/mm/dd"
// and "yyyy", a year alone that stands for 1 January of that year.

inline constexpr QChar kMaskBlank = QLatin1Char('_');
inline constexpr QChar kDefaultDateSeparator = QLatin1Char('/');

// The separator of a short date format as QLocale gives it ("M/d/yy" gives '/', "dd.MM.yyyy"
// gives '.'): the first punctuation character outside a quoted part; '/' when there is none.
QChar dateSeparatorOf(const QString &shortDateFormat);
// The system's separator, from QLocale::system()'s short date format.
QChar systemDateSeparator();

// The pattern of a format code (settings::DateFormat, 0 to 3; the first for anything else).
QString datePatternOf(int format);

// The pattern with its letters as "_" and its separators as separator: "__/__/____".
QString dateMask(const QString &pattern, QChar separator = kDefaultDateSeparator);

// The date written in the pattern; the empty mask for a null or invalid date.
QString formatDate(const QDate &date, const QString &pattern, QChar separator = kDefaultDateSeparator);

enum class DateTextState {
    Empty,   // nothing but "_", blanks and separators
    Valid,   // a date that exists
    Invalid, // anything else: a place not filled, a day that does not exist, a wrong length
};

struct DateReading {
    DateTextState state = DateTextState::Empty;
    QDate date; // set only when state is Valid
};

// Reads a text in the pattern. The separator places may hold any character; every letter
// place must hold a digit. A year alone reads as 1 January of that year.
DateReading readDate(const QString &text, const QString &pattern);

// The value the record keeps for a text: no date for an empty text, the date for a valid one,
// and today for a text that is no date (leaving the editor normally refuses such a text).
QDate dateValue(const QString &text, const QString &pattern, const QDate &today = QDate::currentDate());

// What leaving the editor does before it checks the date: in each part the "_" in front of
// the first filled place become "0" ("5_/__/____" becomes "5_/00/0000", "_5/1_/2024" becomes
// "05/1_/2024"). An empty text is returned as it is.
QString fillLeadingZeros(const QString &text, const QString &pattern);

// The text after a change of pattern: a valid date is shown in the new pattern (a year alone
// keeps only the year; a year alone shown in a full pattern is 1 January of it); an empty or
// invalid text becomes the new empty mask.
QString changePattern(const QString &text, const QString &fromPattern, const QString &toPattern,
                      QChar separator = kDefaultDateSeparator);

} // namespace gb::settings
