/*
 * Tests the conversion between money amounts and text under a given pair of decimal and group
 * separators. formatAmount writes two decimals with grouping. readAmount reads typed text back
 * into an optional double that is empty when the text cannot be read. Table rows give each case
 * with its separators. A round-trip test formats and rereads values under three separator pairs
 * and checks that isNegativeText agrees with the sign. A last test takes the separators from the
 * US and German locales.
 */
#include "settings/currencytext.h"

#include <QTest>

using namespace gb::settings;

using MaybeAmount = std::optional<double>;
// Registers the optional amount so it can be a QTest data column; an empty one means the text must
// not read.
Q_DECLARE_METATYPE(MaybeAmount)

namespace {

// Builds separators from plain chars, the type the round-trip rows carry so their row names can
// print them with %c.
NumberSeparators separators(char decimal, char group) {
    return {QLatin1Char(decimal), QLatin1Char(group)};
}

} // namespace

class TestCurrencyText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void read_data();
    void read();
    void formattedTextReadsBack_data();
    void formattedTextReadsBack();
    void separatorsOfLocale();
};

void TestCurrencyText::format_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("group");
    QTest::addColumn<QString>("text");
    const QChar point = QLatin1Char('.'), comma = QLatin1Char(',');
    QTest::newRow("zero") << 0.0 << point << comma << QStringLiteral("0.00");
    QTest::newRow("thousands") << 1234.5 << point << comma << QStringLiteral("1,234.50");
    QTest::newRow("millions") << 1234567.891 << point << comma << QStringLiteral("1,234,567.89");
    QTest::newRow("small") << 0.5 << point << comma << QStringLiteral("0.50");
    QTest::newRow("negative") << -1234.5 << point << comma << QStringLiteral("-1,234.50");
    // -0.001 rounds to 0.00 and must not keep a minus sign.
    QTest::newRow("rounds to zero has no sign") << -0.001 << point << comma << QStringLiteral("0.00");
    // 2.675001 lies above the half cent, so it rounds up to 2.68.
    QTest::newRow("rounds up") << 2.675001 << point << comma << QStringLiteral("2.68");
    QTest::newRow("german") << 1234.5 << comma << point << QStringLiteral("1.234,50");
    // A narrow no-break space as the group separator appears between each group of three digits.
    QTest::newRow("space groups") << 1234567.0 << comma << QChar(0x202F)
                                  << QStringLiteral("1\u202F234\u202F567,00");
    // NaN has no amount to show and formats as zero.
    QTest::newRow("not a number") << std::nan("") << point << comma << QStringLiteral("0.00");
}

void TestCurrencyText::format() {
    QFETCH(double, value);
    QFETCH(QChar, decimal);
    QFETCH(QChar, group);
    QFETCH(QString, text);
    QCOMPARE(formatAmount(value, {decimal, group}), text);
}

void TestCurrencyText::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("group");
    QTest::addColumn<MaybeAmount>("amount");
    const QChar point = QLatin1Char('.'), comma = QLatin1Char(',');
    // Rows cover brackets and a minus sign in any position as negative, empty text or text without
    // digits as zero, and currency signs dropped. Two decimal points or a lone point make the text
    // unreadable.
    QTest::newRow("grouped") << QStringLiteral("1,234.50") << point << comma << MaybeAmount(1234.5);
    QTest::newRow("typed without comma")
        << QStringLiteral("12345.6") << point << comma << MaybeAmount(12345.6);
    QTest::newRow("brackets are negative")
        << QStringLiteral("(100)") << point << comma << MaybeAmount(-100.0);
    QTest::newRow("minus") << QStringLiteral("-5") << point << comma << MaybeAmount(-5.0);
    QTest::newRow("minus anywhere") << QStringLiteral("5-") << point << comma << MaybeAmount(-5.0);
    QTest::newRow("empty is zero") << QString() << point << comma << MaybeAmount(0.0);
    QTest::newRow("nothing left is zero") << QStringLiteral("abc") << point << comma << MaybeAmount(0.0);
    QTest::newRow("currency sign dropped")
        << QStringLiteral("$ 12.30") << point << comma << MaybeAmount(12.3);
    QTest::newRow("two points") << QStringLiteral("1.2.3") << point << comma << MaybeAmount();
    QTest::newRow("point alone") << QStringLiteral(".") << point << comma << MaybeAmount();
    QTest::newRow("leading point") << QStringLiteral(".5") << point << comma << MaybeAmount(0.5);
    QTest::newRow("german") << QStringLiteral("1.234,50") << comma << point << MaybeAmount(1234.5);
    // With both separators set to '.', "1.234.5" reads as 1234.5: the last point is taken as the
    // decimal separator and the earlier one as grouping.
    QTest::newRow("same separators keep the last")
        << QStringLiteral("1.234.5") << point << point << MaybeAmount(1234.5);
}

void TestCurrencyText::read() {
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(QChar, group);
    QFETCH(MaybeAmount, amount);
    // The presence of a value is compared first, and the amount only when one is expected.
    const MaybeAmount read = readAmount(text, {decimal, group});
    QCOMPARE(read.has_value(), amount.has_value());
    if (amount)
        QCOMPARE(*read, *amount);
}

void TestCurrencyText::formattedTextReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("decimal");
    QTest::addColumn<char>("group");
    // Seven values under three separator pairs make 21 rows, named like "1234.5 .,".
    for (double v : {0.0, 1.0, -1.0, 999.99, 1234.5, -9876543.21, 0.01})
        for (auto [d, g] : {std::pair{'.', ','}, std::pair{',', '.'}, std::pair{',', ' '}})
            QTest::addRow("%g %c%c", v, d, g) << v << d << g;
}

void TestCurrencyText::formattedTextReadsBack() {
    QFETCH(double, value);
    QFETCH(char, decimal);
    QFETCH(char, group);
    const NumberSeparators s = separators(decimal, group);
    const MaybeAmount read = readAmount(formatAmount(value, s), s);
    QVERIFY(read);
    // Each value has at most two decimals, so formatting loses nothing; QCOMPARE compares doubles
    // with a fuzzy tolerance.
    QCOMPARE(*read, value);
    // -1.0 must give negative text while 0.0 must not, so the sign check does not rest on the
    // amount alone.
    QCOMPARE(isNegativeText(formatAmount(value, s)), value < 0);
}

void TestCurrencyText::separatorsOfLocale() {
    const NumberSeparators us = NumberSeparators::of(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(us.decimal, QLatin1Char('.'));
    QCOMPARE(us.group, QLatin1Char(','));
    const NumberSeparators de = NumberSeparators::of(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(de.decimal, QLatin1Char(','));
    QCOMPARE(de.group, QLatin1Char('.'));
}

// No widgets are used, so no application object is created.
QTEST_APPLESS_MAIN(TestCurrencyText)
#include "tst_currencytext.moc"
