// The date editor: dates in each date format and back, typing into the mask, text that is no
// date, a change of format or separator.

#include "editors/ui/dateedit.h"
#include "settings/smallfiles.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace gb;
using namespace gb::editors;
using namespace gb::settings;

class TestDateEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateRoundTrip_data();
    void dateRoundTrip();
    void dateTyped();
    void dateInvalidText();
    void dateFormatChange();
    void dateSeparator();
};

// The format column is the editor's format number, in the order the row names give. Year-only
// keeps just the year, so 2024-03-15 reads back as 1 January 2024. An empty date shows the mask,
// with underscores in every digit place and the separators in their places.
void TestDateEdit::dateRoundTrip_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("readBack");
    const QDate d(2024, 3, 15);
    QTest::newRow("mm/dd/yyyy") << 0 << d << QStringLiteral("03/15/2024") << d;
    QTest::newRow("dd/mm/yyyy") << 1 << d << QStringLiteral("15/03/2024") << d;
    QTest::newRow("yyyy/mm/dd") << 2 << d << QStringLiteral("2024/03/15") << d;
    QTest::newRow("yyyy") << 3 << d << QStringLiteral("2024") << QDate(2024, 1, 1);
    QTest::newRow("mm/dd/yyyy empty") << 0 << QDate() << QStringLiteral("__/__/____") << QDate();
    QTest::newRow("dd/mm/yyyy empty") << 1 << QDate() << QStringLiteral("__/__/____") << QDate();
    QTest::newRow("yyyy/mm/dd empty") << 2 << QDate() << QStringLiteral("____/__/__") << QDate();
    QTest::newRow("yyyy empty") << 3 << QDate() << QStringLiteral("____") << QDate();
}

void TestDateEdit::dateRoundTrip() {
    QFETCH(int, format);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(QDate, readBack);
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.setDateFormat(format);
    QCOMPARE(e.dateFormat(), format);
    // A different date is set first, so the setDate under test always changes the text. The spy
    // can then expect exactly one textChanged, even in the empty rows.
    e.setDate(QDate(1999, 1, 2)); // something to replace
    QSignalSpy changed(&e, &ButtonEdit::textChanged);
    e.setDate(date);
    QCOMPARE(e.text(), text);
    QCOMPARE(e.edit()->displayText(), text);
    QCOMPARE(e.date(), readBack);
    // A full date and the empty mask both count as valid text.
    QVERIFY(e.hasValidText());
    QCOMPARE(changed.count(), 1);
    // The signal's first argument is the new text.
    QCOMPARE(changed.last().first().toString(), text);
}

void TestDateEdit::dateTyped() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    // Typing starts at the first digit place, and the mask fills the places from left to right.
    e.edit()->setCursorPosition(0);
    QTest::keyClicks(e.edit(), QStringLiteral("5"));
    // One digit leaves the rest of the mask blank; that state is Invalid, not Empty.
    QCOMPARE(e.text(), QStringLiteral("5_/__/____"));
    QCOMPARE(e.textState(), DateTextState::Invalid);
    // Clearing the date brings back the empty mask before the next typing.
    e.setDate(QDate());
    e.edit()->setCursorPosition(0);
    // Letters are dropped; the digits skip the separators.
    QTest::keyClicks(e.edit(), QStringLiteral("02x29-2024"));
    QCOMPARE(e.text(), QStringLiteral("02/29/2024"));
    // 2024 is a leap year, so 29 February is a real date.
    QCOMPARE(e.date(), QDate(2024, 2, 29));
    // The mask length is 2 + 1 + 2 + 1 + 4 = 10: month, separator, day, separator, year.
    QCOMPARE(e.edit()->maxLength(), 10);
}

void TestDateEdit::dateInvalidText() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    // 2023 is no leap year, so the text is kept as given but is no date.
    e.setText(QStringLiteral("02/29/2023"));
    QCOMPARE(e.text(), QStringLiteral("02/29/2023"));
    QCOMPARE(e.textState(), DateTextState::Invalid);
    QVERIFY(!e.hasValidText());
    QCOMPARE(e.date(), QDate::currentDate()); // what the record keeps for it
    // Only empty text gives the Empty state and a null date.
    e.setText(QString());
    QCOMPARE(e.textState(), DateTextState::Empty);
    QVERIFY(e.date().isNull());
}

void TestDateEdit::dateFormatChange() {
    DateEdit e;
    e.setDateSeparator(QLatin1Char('/'));
    e.setDate(QDate(2024, 3, 15));
    // Year-only drops month and day, and the mask shrinks to four places.
    e.setDateFormat(settings::YearOnly);
    QCOMPARE(e.text(), QStringLiteral("2024"));
    QCOMPARE(e.edit()->maxLength(), 4);
    // A full format can't bring the month and day back, so the date becomes 1 January of the kept
    // year.
    e.setDateFormat(settings::MonthDayYear);
    QCOMPARE(e.text(), QStringLiteral("01/01/2024"));
    e.setDateFormat(settings::YearMonthDay);
    QCOMPARE(e.text(), QStringLiteral("2024/01/01"));
    // 30 February is no date, so the change of format gives the new format's empty mask instead of
    // a converted text.
    e.setText(QStringLiteral("2024/02/30"));
    e.setDateFormat(settings::DayMonthYear);
    QCOMPARE(e.text(), QStringLiteral("__/__/____"));
    // A number outside the known formats falls back to month/day/year.
    e.setDateFormat(42);
    QCOMPARE(e.dateFormat(), int(settings::MonthDayYear));
}

void TestDateEdit::dateSeparator() {
    DateEdit e;
    e.setDate(QDate(2024, 3, 15));
    // A new separator rewrites the shown text and keeps the date. Month comes first because no
    // format was set on this editor.
    e.setDateSeparator(QLatin1Char('.'));
    QCOMPARE(e.text(), QStringLiteral("03.15.2024"));
    QCOMPARE(e.date(), QDate(2024, 3, 15));
    e.setDate(QDate());
    QCOMPARE(e.text(), QStringLiteral("__.__.____"));
}

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
