// The amount editor: amounts as text and text as amounts, typing and leaving, text it cannot
// read, the colours of positive and negative amounts.

#include "editors/ui/currencyedit.h"
#include "support/ui/editortest.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

using namespace gb;
using namespace gb::editors;
using namespace gb::settings;
using test::showActive;

using MaybeAmount = std::optional<double>;
// Registers std::optional<double> with the meta-type system so the data rows can carry an amount
// or no amount at all; QFETCH needs this to read the column back.
Q_DECLARE_METATYPE(MaybeAmount)

namespace {

// Every editor here gets these marks, so the expected texts have a point before the cents and
// commas between thousands.
const NumberSeparators kPointComma{QLatin1Char('.'), QLatin1Char(',')};

} // namespace

class TestCurrencyEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currencyShows_data();
    void currencyShows();
    void currencyReadsText_data();
    void currencyReadsText();
    void currencyTypedAndLeft();
    void currencyUnreadableKeepsValue();
    void currencyColours();
};

// Each row pairs an amount with the text the editor shows for it. That text has two decimals,
// commas every three digits and a leading minus for negatives. The "none" row shows an empty box.
// The negative row also shows rounding: -1234567.891 is shown as -1,234,567.89.
void TestCurrencyEdit::currencyShows_data() {
    QTest::addColumn<MaybeAmount>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << MaybeAmount(1234.5) << QStringLiteral("1,234.50");
    QTest::newRow("zero") << MaybeAmount(0.0) << QStringLiteral("0.00");
    QTest::newRow("negative") << MaybeAmount(-1234567.891) << QStringLiteral("-1,234,567.89");
    QTest::newRow("none") << MaybeAmount() << QString();
}

void TestCurrencyEdit::currencyShows() {
    QFETCH(MaybeAmount, amount);
    QFETCH(QString, text);
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setAmount(amount);
    QCOMPARE(e.text(), text);
    const MaybeAmount back = e.amount();
    QCOMPARE(back.has_value(), amount.has_value());
    // The amount read back is the shown one rounded to cents, not the value given:
    // round(-1234567.891 * 100) / 100 gives -1234567.89.
    if (amount)
        QCOMPARE(*back, std::round(*amount * 100) / 100);
    // Amounts sit at the right of the box.
    QVERIFY(e.alignment() & Qt::AlignRight);
    QVERIFY(!e.button()->isEnabled()); // no calculator yet
}

// Each row gives text put straight into the box, the amount it reads as, and the text after
// reformat. Brackets mean a negative, so "(100)" reads as -100 and comes back with a minus. Empty
// text reads as no amount, yet reformat writes 0.00.
void TestCurrencyEdit::currencyReadsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<MaybeAmount>("amount");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("grouped") << QStringLiteral("1,234.50") << MaybeAmount(1234.5)
                             << QStringLiteral("1,234.50");
    QTest::newRow("brackets") << QStringLiteral("(100)") << MaybeAmount(-100.0) << QStringLiteral("-100.00");
    QTest::newRow("plain") << QStringLiteral("12345.6") << MaybeAmount(12345.6)
                           << QStringLiteral("12,345.60");
    QTest::newRow("empty") << QString() << MaybeAmount() << QStringLiteral("0.00");
}

void TestCurrencyEdit::currencyReadsText() {
    QFETCH(QString, text);
    QFETCH(MaybeAmount, amount);
    QFETCH(QString, formatted);
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setText(text);
    const MaybeAmount read = e.amount();
    QCOMPARE(read.has_value(), amount.has_value());
    if (amount)
        QCOMPARE(*read, *amount);
    // After reformat every row has an amount, the empty one included, because its text has become
    // 0.00.
    e.reformat();
    QCOMPARE(e.text(), formatted);
    QVERIFY(e.amount());
}

void TestCurrencyEdit::currencyTypedAndLeft() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *e = new CurrencyEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(e);
    layout->addWidget(other);
    e->setSeparators(kPointComma);
    QVERIFY(showActive(window));
    // Focus starts in the editor, so the typed keys reach its line edit and moving focus to the
    // other box counts as leaving it.
    e->setFocus(Qt::TabFocusReason);
    // The key filter drops the comma and the letter.
    QTest::keyClicks(e->edit(), QStringLiteral("1,234.50x"));
    // While focus stays, the text keeps its typed form without grouping, yet amount() already
    // reads it.
    QCOMPARE(e->text(), QStringLiteral("1234.50"));
    QCOMPARE(*e->amount(), 1234.5);
    // Leaving the editor regroups the text, and the amount stays the same.
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(e->text(), QStringLiteral("1,234.50"));
    QCOMPARE(*e->amount(), 1234.5);
}

void TestCurrencyEdit::currencyUnreadableKeepsValue() {
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    e.setAmount(42.0);
    // "1.2.3" has two points, so it reads as no amount.
    e.setText(QStringLiteral("1.2.3"));
    QCOMPARE(*e.amount(), 42.0); // the amount last shown
    // Reformat writes back the last readable amount, 42, in place of the unreadable text.
    e.reformat();
    QCOMPARE(e.text(), QStringLiteral("42.00"));
}

// The defaults are blue for positive amounts and red for negative ones. setColors replaces both
// and puts the background into the Base role of the inner line edit's palette.
void TestCurrencyEdit::currencyColours() {
    CurrencyEdit e;
    e.setSeparators(kPointComma);
    QCOMPARE(e.positiveColor(), QColor(Qt::blue));
    QCOMPARE(e.negativeColor(), QColor(Qt::red));
    const QColor positive(0, 0, 128), negative(128, 0, 0), background(255, 255, 192);
    e.setColors(positive, negative, background);
    e.setAmount(5.0);
    QCOMPARE(e.currentTextColor(), positive);
    QCOMPARE(e.edit()->palette().color(QPalette::Base), background);
    e.setAmount(-5.0);
    QCOMPARE(e.currentTextColor(), negative);
    // The bracketed text, once reformatted, is negative and takes the negative colour, just like a
    // negative amount set directly.
    e.setText(QStringLiteral("(100)"));
    e.reformat();
    QCOMPARE(e.text(), QStringLiteral("-100.00"));
    QCOMPARE(e.currentTextColor(), negative);
    // Zero counts as positive for the colour.
    e.setAmount(0.0);
    QCOMPARE(e.currentTextColor(), positive);
}

QTEST_MAIN(TestCurrencyEdit)
#include "tst_currencyedit.moc"
