/*
 * Tests the text forms behind masked date fields. A format number selects a pattern such as
 * "mm/dd/yyyy", the pattern gives an underscore mask, and dates are written into and read out of
 * text of that shape with any separator. Reading reports Empty, Invalid or Valid, and dateValue
 * falls back to a supplied today. Further helpers pad partly typed parts with zeros, move text
 * from one pattern to another, and pick the separator of a locale's short date format. Every
 * function gets all its inputs as arguments, including today, so results do not depend on the
 * clock.
 */
#include "settings/datetext.h"
#include "settings/smallfiles.h"

#include <QTest>

using namespace gb::settings;

// Makes the reading state usable as a QTest data column.
Q_DECLARE_METATYPE(gb::settings::DateTextState)

class TestDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void patterns_data();
    void patterns();
    void formatAndRead_data();
    void formatAndRead();
    void read_data();
    void read();
    void valueOfInvalidTextIsToday();
    void fillLeadingZeros_data();
    void fillLeadingZeros();
    void changePattern_data();
    void changePattern();
    void separatorOfShortFormat_data();
    void separatorOfShortFormat();
};

void TestDateText::patterns_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("mask");
    QTest::newRow("0") << 0 << QStringLiteral("mm/dd/yyyy") << QStringLiteral("__/__/____");
    QTest::newRow("1") << 1 << QStringLiteral("dd/mm/yyyy") << QStringLiteral("__/__/____");
    QTest::newRow("2") << 2 << QStringLiteral("yyyy/mm/dd") << QStringLiteral("____/__/__");
    QTest::newRow("3") << 3 << QStringLiteral("yyyy") << QStringLiteral("____");
    // A format number past the known ones falls back to the same pattern as 0.
    QTest::newRow("out of range") << 7 << QStringLiteral("mm/dd/yyyy") << QStringLiteral("__/__/____");
}

void TestDateText::patterns() {
    QFETCH(int, format);
    QFETCH(QString, pattern);
    QFETCH(QString, mask);
    QCOMPARE(datePatternOf(format), pattern);
    QCOMPARE(dateMask(pattern), mask);
    // A '.' separator gives the same mask with each '/' replaced.
    QCOMPARE(dateMask(pattern, QLatin1Char('.')), QString(mask).replace(QLatin1Char('/'), QLatin1Char('.')));
}

void TestDateText::formatAndRead_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("readBack");
    const QDate d(2024, 3, 15);
    QTest::newRow("mm/dd/yyyy") << QStringLiteral("mm/dd/yyyy") << d << QStringLiteral("03/15/2024") << d;
    QTest::newRow("dd/mm/yyyy") << QStringLiteral("dd/mm/yyyy") << d << QStringLiteral("15/03/2024") << d;
    QTest::newRow("yyyy/mm/dd") << QStringLiteral("yyyy/mm/dd") << d << QStringLiteral("2024/03/15") << d;
    // A year-only pattern keeps just the year, so reading back gives January 1 of that year.
    QTest::newRow("yyyy keeps the year")
        << QStringLiteral("yyyy") << d << QStringLiteral("2024") << QDate(2024, 1, 1);
    // Year 5 is padded to four digits, "0005", and reads back unchanged.
    QTest::newRow("early year") << QStringLiteral("dd/mm/yyyy") << QDate(5, 1, 9)
                                << QStringLiteral("09/01/0005") << QDate(5, 1, 9);
    // A null date is written as the empty mask and reads back as Empty with a null date.
    QTest::newRow("null") << QStringLiteral("mm/dd/yyyy") << QDate() << QStringLiteral("__/__/____")
                          << QDate();
    QTest::newRow("null year") << QStringLiteral("yyyy") << QDate() << QStringLiteral("____") << QDate();
}

void TestDateText::formatAndRead() {
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(QDate, readBack);
    QCOMPARE(formatDate(date, pattern), text);
    const DateReading r = readDate(text, pattern);
    // Text from a valid date reads back as Valid, text from a null date as Empty.
    QCOMPARE(r.state, date.isValid() ? DateTextState::Valid : DateTextState::Empty);
    QCOMPARE(r.date, readBack);
    // The system's separator in place of "/".
    const QString dotted = formatDate(date, pattern, QLatin1Char('.'));
    QCOMPARE(dotted, QString(text).replace(QLatin1Char('/'), QLatin1Char('.')));
    // The dotted text reads back to the same date, so reading does not insist on '/'.
    QCOMPARE(readDate(dotted, pattern).date, readBack);
}

void TestDateText::read_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DateTextState>("state");
    QTest::addColumn<QDate>("date");
    const QString mdy = QStringLiteral("mm/dd/yyyy");
    using S = DateTextState;
    // An empty string, the bare mask and a mask of blanks all count as Empty rather than Invalid.
    QTest::newRow("empty string") << mdy << QString() << S::Empty << QDate();
    QTest::newRow("empty mask") << mdy << QStringLiteral("__/__/____") << S::Empty << QDate();
    QTest::newRow("blank mask") << mdy << QStringLiteral("  /  /    ") << S::Empty << QDate();
    // 2023 has no 29 February, while 2024 does.
    QTest::newRow("29 Feb 2023") << mdy << QStringLiteral("02/29/2023") << S::Invalid << QDate();
    QTest::newRow("29 Feb 2024") << mdy << QStringLiteral("02/29/2024") << S::Valid << QDate(2024, 2, 29);
    // Partly typed text, a part of zeros, month 13, a two-digit year and letters are all Invalid,
    // with a null date.
    QTest::newRow("one digit typed") << mdy << QStringLiteral("5_/__/____") << S::Invalid << QDate();
    QTest::newRow("zeros") << mdy << QStringLiteral("5_/00/0000") << S::Invalid << QDate();
    QTest::newRow("month 13") << mdy << QStringLiteral("13/01/2024") << S::Invalid << QDate();
    QTest::newRow("too short") << mdy << QStringLiteral("03/15/24") << S::Invalid << QDate();
    QTest::newRow("letters") << mdy << QStringLiteral("ab/cd/efgh") << S::Invalid << QDate();
    // Any separator is accepted: "03-15-2024" reads like "03/15/2024".
    QTest::newRow("other separator") << mdy << QStringLiteral("03-15-2024") << S::Valid << QDate(2024, 3, 15);
    QTest::newRow("day first") << QStringLiteral("dd/mm/yyyy") << QStringLiteral("31/12/1999") << S::Valid
                               << QDate(1999, 12, 31);
    QTest::newRow("year first") << QStringLiteral("yyyy/mm/dd") << QStringLiteral("1999/12/31") << S::Valid
                                << QDate(1999, 12, 31);
    QTest::newRow("year alone") << QStringLiteral("yyyy") << QStringLiteral("1987") << S::Valid
                                << QDate(1987, 1, 1);
    // Year 0000 and a half-typed year are Invalid under the year-only pattern.
    QTest::newRow("year 0") << QStringLiteral("yyyy") << QStringLiteral("0000") << S::Invalid << QDate();
    QTest::newRow("year part filled")
        << QStringLiteral("yyyy") << QStringLiteral("19__") << S::Invalid << QDate();
}

void TestDateText::read() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(DateTextState, state);
    QFETCH(QDate, date);
    const DateReading r = readDate(text, pattern);
    QCOMPARE(r.state, state);
    QCOMPARE(r.date, date);
}

// Invalid text gives the supplied today (2030-06-01 here), empty text gives a null date, and valid
// text gives its own date.
void TestDateText::valueOfInvalidTextIsToday() {
    const QString mdy = QStringLiteral("mm/dd/yyyy");
    const QDate today(2030, 6, 1);
    QCOMPARE(dateValue(QStringLiteral("02/30/2024"), mdy, today), today);
    QCOMPARE(dateValue(QStringLiteral("__/__/____"), mdy, today), QDate());
    QCOMPARE(dateValue(QStringLiteral("02/28/2024"), mdy, today), QDate(2024, 2, 28));
}

void TestDateText::fillLeadingZeros_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    const QString mdy = QStringLiteral("mm/dd/yyyy");
    // In a text that is not wholly empty, an empty part fills with zeros and underscores before a
    // digit become 0. Underscores after a digit stay, so "5_" and "1_" keep theirs. A wholly empty
    // mask is left as it is.
    QTest::newRow("one digit") << mdy << QStringLiteral("5_/__/____") << QStringLiteral("5_/00/0000");
    QTest::newRow("leading only") << mdy << QStringLiteral("_5/1_/2024") << QStringLiteral("05/1_/2024");
    QTest::newRow("complete") << mdy << QStringLiteral("03/15/2024") << QStringLiteral("03/15/2024");
    QTest::newRow("empty stays") << mdy << QStringLiteral("__/__/____") << QStringLiteral("__/__/____");
    QTest::newRow("year") << QStringLiteral("yyyy") << QStringLiteral("__24") << QStringLiteral("0024");
    QTest::newRow("short day and month")
        << QStringLiteral("dd/mm/yyyy") << QStringLiteral("_1/_2/2024") << QStringLiteral("01/02/2024");
}

void TestDateText::fillLeadingZeros() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QCOMPARE(gb::settings::fillLeadingZeros(text, pattern), filled);
}

// Text is read under the first pattern and written under the second. From a year alone, the date
// becomes January 1, and an invalid date becomes the empty mask of the new pattern.
void TestDateText::changePattern_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString mdy = QStringLiteral("mm/dd/yyyy");
    const QString y = QStringLiteral("yyyy");
    QTest::newRow("to year") << mdy << y << QStringLiteral("03/15/2024") << QStringLiteral("2024");
    QTest::newRow("from year") << y << mdy << QStringLiteral("2024") << QStringLiteral("01/01/2024");
    QTest::newRow("day first") << mdy << QStringLiteral("dd/mm/yyyy") << QStringLiteral("03/15/2024")
                               << QStringLiteral("15/03/2024");
    QTest::newRow("year first") << mdy << QStringLiteral("yyyy/mm/dd") << QStringLiteral("03/15/2024")
                                << QStringLiteral("2024/03/15");
    QTest::newRow("invalid empties") << mdy << QStringLiteral("yyyy/mm/dd") << QStringLiteral("02/30/2024")
                                     << QStringLiteral("____/__/__");
    QTest::newRow("empty") << mdy << y << QStringLiteral("__/__/____") << QStringLiteral("____");
}

void TestDateText::changePattern() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(gb::settings::changePattern(text, from, to), shown);
}

void TestDateText::separatorOfShortFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("separator");
    // The separator is the first character that is not a letter, a space or inside quotes: in
    // "d'.' M-yyyy" the quoted '.' and the space are passed over and '-' is found. With no such
    // character, as with spaces only or an empty format, the result is '/'.
    QTest::newRow("us") << QStringLiteral("M/d/yy") << QChar(QLatin1Char('/'));
    QTest::newRow("german") << QStringLiteral("dd.MM.yyyy") << QChar(QLatin1Char('.'));
    QTest::newRow("iso") << QStringLiteral("yyyy-MM-dd") << QChar(QLatin1Char('-'));
    QTest::newRow("quoted part skipped") << QStringLiteral("d'.' M-yyyy") << QChar(QLatin1Char('-'));
    QTest::newRow("spaces only") << QStringLiteral("d MMM yyyy") << QChar(QLatin1Char('/'));
    QTest::newRow("empty") << QString() << QChar(QLatin1Char('/'));
}

void TestDateText::separatorOfShortFormat() {
    QFETCH(QString, format);
    QFETCH(QChar, separator);
    QCOMPARE(dateSeparatorOf(format), separator);
}

// Nothing here needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestDateText)
#include "tst_datetext.moc"
