/*
 * Table-driven tests for search filter conditions: FilterCondition::set prepares a condition from
 * a kind, an operator, its values and a FilterFormat, and meets checks it against a FilterRecord.
 * Here the record is OneValue, whose only typed column is 2. The evaluation table covers the
 * number, date and text kinds with each operator, plus inactive conditions. Separate tables check
 * readFilterNumber and readFilterDate on their own, what set stores (the raised first value and
 * the number and date flags), kindOfColumn's mapping of column types, and a condition on a column
 * the record lacks.
 */
#include "platform/text/codepage.h"
#include "search/filtercondition.h"

#include <QTest>

using namespace gb;
using namespace gb::search;

namespace {

// The first character is the decimal mark and the second the group mark. With kCommaDot, "1.234,5"
// reads as 1234.5.
const settings::NumberSeparators kDotComma{QLatin1Char('.'), QLatin1Char(',')};
const settings::NumberSeparators kCommaDot{QLatin1Char(','), QLatin1Char('.')};

// Defaults to date format 0 (month/day/year) and a dot decimal mark.
FilterFormat fmt(int dateFormat = 0, settings::NumberSeparators numbers = kDotComma) {
    FilterFormat f;
    f.numbers = numbers;
    f.dateFormat = dateFormat;
    return f;
}

// A record of one column (column 2) holding a value of the given type: text as it is for 'C',
// a number for 'N', an ISO date (empty for none) for 'D'.
class OneValue : public FilterRecord {
public:
    OneValue(char type, const QString &value, const FilterFormat &format)
        : m_type(type), m_value(value), m_format(format) {}
    // Any column but 2 reports type 0, which missingColumn relies on. text and number ignore the
    // column.
    char type(int column) const override { return column == 2 ? m_type : 0; }
    QByteArray text(int) const override { return text::toCp1252(m_value); }
    double number(int) const override { return m_value.toDouble(); }
    // A 'D' value is ISO, and an empty one gives an invalid QDate. Other types go through
    // readFilterDate with the row's format, so a 'C' field holding "12/31/1999" also has a date.
    QDate date(int) const override {
        return m_type == 'D' ? QDate::fromString(m_value, Qt::ISODate)
                             : readFilterDate(m_value, m_format.dateFormat);
    }

private:
    // m_format is used only to read dates out of non-'D' values.
    char m_type;
    QString m_value;
    FilterFormat m_format;
};

} // namespace

class TestFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every kind, every operator and the rules of values: one table.
    void evaluation_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("type"); // column type of the field
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("dateFormat");
        // inactive is applied after set; met is the expected result of meets.
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<bool>("met");
        const QStringList none;
        const QString N = QStringLiteral("N"), D = QStringLiteral("D"), C = QStringLiteral("C");
        // met comes before inactive in the arguments so that inactive can default to false, but
        // newRow receives inactive first to match the column order.
        auto row = [&](const char *name, int kind, int op, const char *first, const char *second,
                       const QStringList &list, const QString &type, const char *value, int dateFormat,
                       bool met, bool inactive = false) {
            QTest::newRow(name) << kind << op << QString::fromUtf8(first) << QString::fromUtf8(second) << list
                                << type << QString::fromUtf8(value) << dateFormat << inactive << met;
        };
        using namespace filterop;
        const int num = filterkind::Number, date = filterkind::Date, text = filterkind::Text;

        // numbers
        row("number < met", num, Less, "10", "", none, N, "9.99", 0, true);
        // Less is strict: a field equal to the value does not meet it.
        row("number < equal", num, Less, "10", "", none, N, "10", 0, false);
        row("number <= equal", num, LessOrEqual, "10", "", none, N, "10", 0, true);
        row("number <= above", num, LessOrEqual, "10", "", none, N, "10.01", 0, false);
        row("number = 12.5 vs 12.50", num, Equal, "12.5", "", none, N, "12.50", 0, true);
        row("number = 12.5 vs 12.55", num, Equal, "12.5", "", none, N, "12.55", 0, false);
        row("number >= equal", num, GreaterOrEqual, "7", "", none, N, "7", 0, true);
        row("number >= below", num, GreaterOrEqual, "7", "", none, N, "6.99", 0, false);
        row("number > above", num, Greater, "7", "", none, N, "7.01", 0, true);
        row("number > equal", num, Greater, "7", "", none, N, "7", 0, false);
        // Between excludes both bounds, so 10 and 20 fail while 15 passes.
        row("price between 10 and 20: 15", num, Between, "10", "20", none, N, "15", 0, true);
        row("price between 10 and 20: 10", num, Between, "10", "20", none, N, "10", 0, false);
        row("price between 10 and 20: 20", num, Between, "10", "20", none, N, "20", 0, false);
        // List entries are read with the separators too, so "1,000.00" is 1000 and matches a field
        // of 1000.
        row("number one of: 1,000.00", num, OneOf, "", "", {QStringLiteral("5"), QStringLiteral("1,000.00")},
            N, "1000", 0, true);
        row("number one of: none", num, OneOf, "", "", {QStringLiteral("5"), QStringLiteral("1,000.00")}, N,
            "6", 0, false);
        row("number with thousands separators", num, Equal, "1,234.50", "", none, N, "1234.5", 0, true);
        // A first value that is no number counts as 0, so a field of 0 meets Equal and a field of
        // 1 does not.
        row("number value that is no number is 0", num, Equal, "abc", "", none, N, "0", 0, true);
        row("number value that is no number is 0, 1", num, Equal, "abc", "", none, N, "1", 0, false);
        // Integer, Currency and Bcd kinds compare as numbers like Number.
        row("number kind 3", filterkind::Integer, Less, "10", "", none, N, "5", 0, true);
        row("number kind 7", filterkind::Currency, Greater, "10", "", none, N, "5", 0, false);
        row("number kind 8", filterkind::Bcd, Equal, "5", "", none, N, "5", 0, true);
        // Kind 2 lets the row through even though the field (6) differs from the value (5).
        row("kind 2 restricts nothing", 2, Equal, "5", "", none, N, "6", 0, true);

        // dates (FilterDateFormat 0: month/day/year unless said)
        row("date > met", date, Greater, "01/01/1999", "", none, D, "1999-12-31", 0, true);
        row("date > equal", date, Greater, "12/31/1999", "", none, D, "1999-12-31", 0, false);
        row("date < met", date, Less, "01/01/2000", "", none, D, "1999-12-31", 0, true);
        row("date < equal", date, Less, "12/31/1999", "", none, D, "1999-12-31", 0, false);
        row("date <= equal", date, LessOrEqual, "12/31/1999", "", none, D, "1999-12-31", 0, true);
        row("date = met", date, Equal, "12/31/1999", "", none, D, "1999-12-31", 0, true);
        row("date = other", date, Equal, "12/30/1999", "", none, D, "1999-12-31", 0, false);
        row("date >= equal", date, GreaterOrEqual, "12/31/1999", "", none, D, "1999-12-31", 0, true);
        row("date >= below", date, GreaterOrEqual, "01/01/2000", "", none, D, "1999-12-31", 0, false);
        row("date between inside", date, Between, "01/01/1999", "01/01/2000", none, D, "1999-06-15", 0, true);
        // The lower bound 1999-01-01 is excluded, as with numbers.
        row("date between bound", date, Between, "01/01/1999", "01/01/2000", none, D, "1999-01-01", 0, false);
        row("date one of", date, OneOf, "", "", {QStringLiteral("12/31/1999"), QStringLiteral("01/02/2000")},
            D, "2000-01-02", 0, true);
        row("date one of: none", date, OneOf, "", "", {QStringLiteral("12/31/1999")}, D, "2000-01-02", 0,
            false);
        row("date day/month/year", date, Equal, "31/12/1999", "", none, D, "1999-12-31", 1, true);
        row("date year/month/day", date, Equal, "1999/12/31", "", none, D, "1999-12-31", 2, true);
        // In format 3 a year alone means January 1 of that year.
        row("date a year alone", date, Equal, "1999", "", none, D, "1999-01-01", 3, true);
        // The two-digit year 99 reads as 1999.
        row("date two-digit year", date, Equal, "12/31/99", "", none, D, "1999-12-31", 0, true);
        // readFilterDate gives an invalid date for "junk", yet the condition treats it as
        // 2001-01-01 for the equality to hold.
        row("date unreadable stands for 01/01/01", date, Equal, "junk", "", none, D, "2001-01-01", 0, true);
        // A record with no date sorts before any date, here 1900-01-01, but never equals one.
        row("empty date comes first", date, Less, "01/01/1900", "", none, D, "", 0, true);
        row("empty date equals nothing", date, Equal, "01/01/1900", "", none, D, "", 0, false);

        // text
        row("text = ignores case: ABC", text, Equal, "abc", "", none, C, "ABC", 0, true);
        row("text = ignores case: Abc", text, Equal, "abc", "", none, C, "Abc", 0, true);
        // Trailing blanks count on both sides: "abc " and "abc" differ.
        row("text = keeps trailing blanks of the field", text, Equal, "abc", "", none, C, "abc ", 0, false);
        row("text = keeps trailing blanks of the value", text, Equal, "abc ", "", none, C, "abc", 0, false);
        // Case folding also covers accented letters: "élan" equals "ÉLAN".
        row("text = accented letters", text, Equal, "élan", "", none, C, "ÉLAN", 0, true);
        // When both sides read as numbers, text compares numerically: 99 < 100, though "99" sorts
        // after "100" as text. "A5" is no number, so it is compared as text, where 'A' comes after
        // '1' and the row fails.
        row("serial 99 < 100 as numbers", text, Less, "100", "", none, C, "99", 0, true);
        row("serial A5 < 100 as text", text, Less, "100", "", none, C, "A5", 0, false);
        // Both sides read as month/day/year dates, so 12/31/1999 is after 01/01/1999.
        row("text date > as dates", text, Greater, "01/01/1999", "", none, C, "12/31/1999", 0, true);
        // As text "02/01/1998" would come after "01/01/1999".
        row("text date > compared as dates", text, Greater, "01/01/1999", "", none, C, "02/01/1998", 0,
            false);
        // Both bounds and the field are numbers, and the upper bound 20 is excluded.
        row("text between numbers", text, Between, "10", "20", none, C, "15", 0, true);
        row("text between numbers, bound", text, Between, "10", "20", none, C, "20", 0, false);
        row("text < met", text, Less, "m", "", none, C, "Apple", 0, true);
        // A shorter prefix sorts first: "ab" < "abc", and "ma" > "m".
        row("text < prefix first", text, Less, "abc", "", none, C, "ab", 0, true);
        row("text < equal", text, Less, "apple", "", none, C, "APPLE", 0, false);
        row("text <= equal", text, LessOrEqual, "apple", "", none, C, "APPLE", 0, true);
        row("text <= above", text, LessOrEqual, "apple", "", none, C, "APPLES", 0, false);
        row("text >= equal", text, GreaterOrEqual, "m", "", none, C, "m", 0, true);
        row("text >= below", text, GreaterOrEqual, "m", "", none, C, "L", 0, false);
        row("text > longer", text, Greater, "m", "", none, C, "ma", 0, true);
        row("text > equal", text, Greater, "m", "", none, C, "M", 0, false);
        row("text between inside", text, Between, "b", "d", none, C, "C", 0, true);
        // Bounds are excluded even when they differ only in case: "B" equals "b".
        row("text between lower bound", text, Between, "b", "d", none, C, "B", 0, false);
        row("text between upper bound", text, Between, "b", "d", none, C, "d", 0, false);
        const QStringList colours = {QStringLiteral("Red"), QStringLiteral("Blue")};
        // OneOf ignores case but needs the whole value, so "Red Car" does not match "Red".
        row("one of: RED", text, OneOf, "", "", colours, C, "RED", 0, true);
        row("one of: blue", text, OneOf, "", "", colours, C, "blue", 0, true);
        row("one of: Red Car", text, OneOf, "", "", colours, C, "Red Car", 0, false);
        // OneOf compares as text even for numbers: "099" is not "99".
        row("one of: numbers compare as text", text, OneOf, "", "", {QStringLiteral("99")}, C, "099", 0,
            false);

        // inactive conditions restrict nothing
        row("inactive number", num, Equal, "5", "", none, N, "6", 0, true, true);
        row("inactive text", text, Equal, "x", "", none, C, "y", 0, true, true);
    }
    void evaluation() {
        QFETCH(int, kind);
        QFETCH(int, op);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, list);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(int, dateFormat);
        QFETCH(bool, inactive);
        QFETCH(bool, met);
        // The same format goes to set and to the record, so both sides read dates the same way.
        const FilterFormat format = fmt(dateFormat);
        FilterCondition f;
        f.column = 2;
        f.set(uint8_t(kind), uint8_t(op), first, second, list, format);
        if (inactive)
            f.inactive = 1;
        // The first character of the type column becomes the record's column type.
        QCOMPARE(f.meets(OneValue(char(type.at(0).unicode()), value, format)), met);
    }

    void readingNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("commaDecimal");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << false << true << 12.5;
        QTest::newRow("groups") << "1,234,567.25" << false << true << 1234567.25;
        QTest::newRow("blanks and sign") << "  -7.5 " << false << true << -7.5;
        QTest::newRow("plus, no integer part") << "+.5" << false << true << 0.5;
        QTest::newRow("exponent") << "1e3" << false << true << 1000.0;
        QTest::newRow("comma decimal") << "1.234,5" << true << true << 1234.5;
        // With a comma decimal the dot is a group mark, so "12.5" reads as 125.
        QTest::newRow("dot is a group with comma decimal") << "12.5" << true << true << 125.0;
        // The failing rows return no value, so their 0.0 is never compared.
        QTest::newRow("letters") << "A5" << false << false << 0.0;
        QTest::newRow("empty") << "" << false << false << 0.0;
        QTest::newRow("separator alone") << "." << false << false << 0.0;
        QTest::newRow("two decimal points") << "1.2.3" << false << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << false << 0.0;
        QTest::newRow("date") << "12/31/1999" << false << false << 0.0;
    }
    void readingNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, commaDecimal);
        QFETCH(bool, reads);
        QFETCH(double, value);
        // readFilterNumber returns std::optional; the value is checked only when reading succeeds.
        const std::optional<double> v = readFilterNumber(text, commaDecimal ? kCommaDot : kDotComma);
        QCOMPARE(v.has_value(), reads);
        if (reads)
            QCOMPARE(*v, value);
    }

    void readingDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QDate>("date");
        QTest::newRow("m/d/y") << "12/31/1999" << 0 << QDate(1999, 12, 31);
        QTest::newRow("d/m/y") << "31/12/1999" << 1 << QDate(1999, 12, 31);
        QTest::newRow("y/m/d") << "1999/12/31" << 2 << QDate(1999, 12, 31);
        // Format 3 takes month/day/year as well as a year alone.
        QTest::newRow("format 3: m/d/y") << "12/31/1999" << 3 << QDate(1999, 12, 31);
        QTest::newRow("format 3: a year alone") << "2024" << 3 << QDate(2024, 1, 1);
        // A year alone reads only in format 3.
        QTest::newRow("a year alone in format 0") << "2024" << 0 << QDate();
        // "." and "-" separate parts like "/": "1.2-2003" is January 2, 2003.
        QTest::newRow("other separators") << "1.2-2003" << 0 << QDate(2003, 1, 2);
        QTest::newRow("blanks around") << " 01/02/2003 " << 0 << QDate(2003, 1, 2);
        // Two-digit years go both ways: 01 reads as 2001 and 99 as 1999.
        QTest::newRow("01/01/01") << "01/01/01" << 0 << QDate(2001, 1, 1);
        QTest::newRow("two-digit year 99") << "1/1/99" << 0 << QDate(1999, 1, 1);
        // The failing rows give an invalid QDate: an impossible day, a day in the month slot, a
        // missing part, an unfilled mask, words, or a three-digit month even when its value is 12.
        QTest::newRow("no such day") << "02/30/2000" << 0 << QDate();
        QTest::newRow("wrong order") << "31/12/1999" << 0 << QDate();
        QTest::newRow("two parts") << "12/2023" << 0 << QDate();
        QTest::newRow("empty mask") << "__/__/____" << 0 << QDate();
        QTest::newRow("letters") << "Dec 31 1999" << 0 << QDate();
        QTest::newRow("three-digit month") << "012/31/1999" << 0 << QDate();
    }
    void readingDates() {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QDate, date);
        QCOMPARE(readFilterDate(text, format), date);
    }

    // Preparing raises both values (a to z only, as the filter file keeps them) and tells whether
    // they are numbers or dates.
    void preparing_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("upperFirst");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("dates");
        // Only a to z are raised: "abc é" becomes "ABC é".
        QTest::newRow("text") << int(filterop::Equal) << "abc é"
                              << ""
                              << "ABC é" << false << false;
        // "1,000" is marked as a number but kept as typed.
        QTest::newRow("number") << int(filterop::Less) << "1,000"
                                << ""
                                << "1,000" << true << false;
        QTest::newRow("date") << int(filterop::Greater) << "12/31/1999"
                              << ""
                              << "12/31/1999" << false << true;
        QTest::newRow("between numbers") << int(filterop::Between) << "1"
                                         << "2"
                                         << "1" << true << false;
        QTest::newRow("between dates") << int(filterop::Between) << "1/1/2000"
                                       << "2/1/2000"
                                       << "1/1/2000" << false << true;
        // Between sets a flag only when both values agree, so a number paired with a date sets
        // neither.
        QTest::newRow("between number and date") << int(filterop::Between) << "5"
                                                 << "1/1/2000"
                                                 << "5" << false << false;
        // OneOf sets neither flag.
        QTest::newRow("one of keeps no readings") << int(filterop::OneOf) << "5"
                                                  << ""
                                                  << "5" << false << false;
    }
    void preparing() {
        QFETCH(int, op);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, upperFirst);
        QFETCH(bool, numbers);
        QFETCH(bool, dates);
        FilterCondition f;
        f.column = 2;
        // The list "low" goes in lower case so the check below shows set does not raise it.
        f.set(filterkind::Text, uint8_t(op), first, second, {QStringLiteral("low")}, fmt());
        QCOMPARE(f.firstValue, upperFirst);
        QCOMPARE(f.valueList, QStringList{QStringLiteral("low")}); // the list is kept as typed
        QCOMPARE(f.valuesAreNumbers, numbers);
        QCOMPARE(f.valuesAreDates, dates);
        // set leaves the condition active.
        QCOMPARE(f.inactive, uint8_t(0));
    }

    void kindOfColumn() {
        QCOMPARE(FilterCondition::kindOfColumn('C'), filterkind::Text);
        QCOMPARE(FilterCondition::kindOfColumn('N'), filterkind::Number);
        // 'F' columns map to Number as well as 'N'.
        QCOMPARE(FilterCondition::kindOfColumn('F'), filterkind::Number);
        QCOMPARE(FilterCondition::kindOfColumn('D'), filterkind::Date);
    }

    // A condition on a column the record does not have restricts nothing.
    void missingColumn() {
        FilterCondition f;
        f.column = 9;
        f.set(filterkind::Text, filterop::Equal, QStringLiteral("x"), QString(), {}, fmt());
        // Though "y" is not "x", meets returns true because OneValue reports type 0 for column 9.
        QVERIFY(f.meets(OneValue('C', QStringLiteral("y"), fmt())));
    }
};

// QTEST_GUILESS_MAIN runs on a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filtercondition.moc"
