/*
 * Checks the fixed description of the 23 record fields and the code built on it. For each field it
 * checks the number, the column, the caption, the kind, the tab, the list file, the data-template
 * column type, the editor hint, the right-page placement and the tab order. It also checks how
 * RecordSchema takes caption and date-format overrides read from files, how RecordStore strips
 * typed text down to a number under different locales and separator pairs, and that MemoryEditors
 * keeps a value of every field kind and compares and copies them.
 */
#include "shell/fieldlayout.h"
#include "shell/recordeditors.h"
#include "shell/recordstore.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QTest>

using namespace gb;
using namespace gb::shell;

class TestRecordSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fields are stored in number order: field n is at index n - 1 and sits in column n + 1.
    // recordField(n) returns that same entry, not a copy. Only 1..23 count as field numbers. The
    // template has one column per field plus the columns before kFirstFieldColumn.
    void everyFieldIsDescribed() {
        const auto &fields = store::recordFields();
        QCOMPARE(fields.size(), 23);
        for (int n = 1; n <= store::kFieldCount; ++n) {
            QCOMPARE(fields[n - 1].number, n);
            QCOMPARE(fields[n - 1].column(), n + 1);
            QCOMPARE(&store::recordField(n), &fields[n - 1]);
        }
        QVERIFY(!store::isFieldNumber(0));
        QVERIFY(!store::isFieldNumber(24));
        // The columns of the data template line up with the fields.
        const auto columns = store::dataTemplateFields();
        QCOMPARE(columns.size(), store::kFieldCount + store::kFirstFieldColumn);
    }

    // One row per field. The column type is the data template's letter for that field's column,
    // e.g. 'D' for the three date fields, 'N' for the two currency fields and 'B' for the two
    // pictures. Lookup fields name the list file their choices come from.
    void captionsKindsAndTabs_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        QTest::addColumn<char>("columnType");
        using K = store::FieldKind;
        const auto row = [](int n, const char *caption, K kind, int tab, const char *list, char type) {
            QTest::addRow("%d", n) << n << QString::fromLatin1(caption) << int(kind) << tab
                                   << QString::fromLatin1(list) << type;
        };
        row(1, "Name:", K::Text, 1, "", 'C');
        row(2, "Producer:", K::Lookup, 1, "list1.dbf", 'C');
        row(3, "Category:", K::Lookup, 1, "list2.dbf", 'C');
        row(4, "Item Symbol:", K::Text, 1, "", 'C');
        row(5, "Serial #:", K::Text, 1, "", 'C');
        row(6, "Purchase Date:", K::Date, 1, "", 'D');
        row(7, "Installation Date:", K::Date, 1, "", 'D');
        row(8, "Warranty Expiry Date:", K::Text, 1, "", 'C');
        row(9, "Price:", K::Currency, 1, "", 'N');
        row(10, "Small Picture:", K::Picture, 1, "", 'B');
        row(11, "Phone Support:", K::Phone, 2, "", 'C');
        row(12, "Email Support:", K::Email, 2, "", 'C');
        row(13, "Internet:", K::Web, 2, "", 'C');
        row(14, "Short Note:", K::Text, 2, "", 'C');
        row(15, "Status:", K::Lookup, 2, "list3.dbf", 'C');
        row(16, "Custom 1:", K::Lookup, 2, "list4.dbf", 'C');
        row(17, "Custom 2:", K::Text, 2, "", 'C');
        row(18, "Custom 3:", K::Currency, 2, "", 'N');
        row(19, "Custom 4:", K::Lookup, 2, "list5.dbf", 'C');
        row(20, "Custom 5:", K::Date, 2, "", 'D');
        row(21, "Attachment:", K::Attachment, 2, "", 'C');
        row(22, "Notes:", K::Notes, 3, "", 'M');
        row(23, "Picture:", K::Picture, 4, "", 'B');
    }
    void captionsKindsAndTabs() {
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(QString, list);
        QFETCH(char, columnType);
        const store::FieldDescriptor &f = store::recordField(number);
        QCOMPARE(f.caption, caption);
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.tab, tab);
        QCOMPARE(f.listFile, list);
        // The type is found by indexing the template with the field's own column, so a field whose
        // column() drifts fails here even if its other entries are right.
        QCOMPARE(store::dataTemplateFields()[f.column()].type, columnType);
    }

    // The hints the editors show.
    void hints() {
        // The listed fields share the plain text hint, and 12 and 13 have their own. Every other
        // field must have an empty hint, so a hint added anywhere else fails the test.
        for (const store::FieldDescriptor &f : store::recordFields()) {
            QString hint;
            if (QList<int>{1, 4, 5, 8, 14, 17, 22}.contains(f.number))
                hint = QStringLiteral("Enter Text Here");
            else if (f.number == 12)
                hint = QStringLiteral("E-Mail field - see Help on how to link it with E-Mail Applications");
            else if (f.number == 13)
                hint = QStringLiteral(
                    "Internet Address Field - see Help on how to use it with your Web Browser");
            QCOMPARE(f.hint, hint);
        }
    }

    // The right page lays the editors out from the places the fields give (where they must hold
    // is checked on that layout: tst_fieldlayout).
    void theRightPageStartsFromThesePlaces() {
        // Each field must have a placement in the base layout that agrees with it on tab, kind and
        // editor, and on where its caption goes.
        for (const store::FieldDescriptor &f : store::recordFields()) {
            const FieldPlacement *p = findPlacement(baseFieldLayout(), f.number);
            QVERIFY(p);
            QCOMPARE(p->tab, f.tab);
            QCOMPARE(p->kind, f.kind);
            QCOMPARE(p->editor, f.editor);
            QCOMPARE(p->caption, f.captionAt);
        }
    }

    // Each tab's order is a permutation of its fields: the fields of the tab in field order.
    void tabOrdersAreUniquePerTab() {
        // Walking the fields in number order, each field's tabOrder must equal the count of
        // earlier fields on the same tab, so every tab numbers its fields 0, 1, 2… without gaps.
        // Each of the kTabCount tabs must hold at least one field.
        for (int tab = 1; tab <= store::kTabCount; ++tab) {
            QList<int> orders;
            for (const store::FieldDescriptor &f : store::recordFields())
                if (f.tab == tab) {
                    QCOMPARE(f.tabOrder, int(orders.size()));
                    orders << f.tabOrder;
                }
            QVERIFY(!orders.isEmpty());
            std::sort(orders.begin(), orders.end());
            for (int i = 0; i < orders.size(); ++i)
                QCOMPARE(orders[i], i);
        }
        QCOMPARE(store::tabCaption(1), QStringLiteral("Part 1"));
        QCOMPARE(store::tabCaption(4), QStringLiteral("Part 4"));
    }

    // dateFieldPosition maps the three date fields 6, 7 and 20 to slots 0, 1 and 2 and every other
    // field to -1. The loop ties that to the Date kind, so a new date field needs a slot.
    void constants() {
        QCOMPARE(store::kCurrencyFormat, QStringLiteral(",0.00"));
        QCOMPARE(store::dateFieldPosition(6), 0);
        QCOMPARE(store::dateFieldPosition(7), 1);
        QCOMPARE(store::dateFieldPosition(20), 2);
        QCOMPARE(store::dateFieldPosition(8), -1);
        for (int n = 1; n <= store::kFieldCount; ++n)
            QCOMPARE(store::dateFieldPosition(n) >= 0, store::recordField(n).kind == store::FieldKind::Date);
        QVERIFY(store::isOneLineKind(store::FieldKind::Lookup));
        QVERIFY(store::isOneLineKind(store::FieldKind::Attachment));
        QVERIFY(!store::isOneLineKind(store::FieldKind::Currency));
        QVERIFY(!store::isOneLineKind(store::FieldKind::Notes));
    }

    // completeCaptions always returns 23 entries. Missing lines are taken from the defaults, a
    // blank line stays blank instead of falling back, and lines past the 23rd are dropped (C1..C30
    // ends at C23).
    void captionsFromFile() {
        const QStringList defaults = store::defaultCaptions();
        QCOMPARE(defaults.size(), 23);
        QCOMPARE(defaults.first(), QStringLiteral("Name:"));
        QCOMPARE(defaults.last(), QStringLiteral("Picture:"));

        QCOMPARE(store::completeCaptions({}), defaults);

        // Fewer lines: the rest from the built-in captions; a blank line stays blank.
        const QStringList shortFile{QStringLiteral("Model:"), QString(), QStringLiteral("Kind:")};
        QStringList expected = defaults;
        expected[0] = QStringLiteral("Model:");
        expected[1] = QString();
        expected[2] = QStringLiteral("Kind:");
        QCOMPARE(store::completeCaptions(shortFile), expected);

        // More lines: the extra ones are dropped.
        QStringList longFile;
        for (int i = 1; i <= 30; ++i)
            longFile << QStringLiteral("C%1").arg(i);
        const QStringList done = store::completeCaptions(longFile);
        QCOMPARE(done.size(), 23);
        QCOMPARE(done.last(), QStringLiteral("C23"));

        // A new schema starts with the default captions. caption() answers an empty string for a
        // number that is not a field, such as 0.
        store::RecordSchema schema;
        QCOMPARE(schema.captions, defaults);
        schema.setCaptions(shortFile);
        QCOMPARE(schema.caption(1), QStringLiteral("Model:"));
        QCOMPARE(schema.caption(4), QStringLiteral("Item Symbol:"));
        QCOMPARE(schema.caption(0), QString());
    }

    // Worked through: the lines "1", " 3 " and "x" give formats 1, 3 and 0 for slots 0..2. Pattern
    // 0 is mm/dd/yyyy, 1 is dd/mm/yyyy and 3 is yyyy. Later, 9 and -1 fall outside the range and
    // read as 0, while 2 is kept.
    void dateFormatsFromFile() {
        // date.dat's lines come through the settings reader; the schema holds what it gave and
        // answers per field, a format out of range reading as the first.
        store::RecordSchema schema;
        QCOMPARE(schema.dateFormats, (settings::DateFormats{0, 0, 0}));
        schema.dateFormats = settings::parseDateFormats("1\r\n 3 \r\nx\r\n");
        QCOMPARE(schema.dateFormat(6), 1);
        QCOMPARE(schema.dateFormat(7), 3);
        QCOMPARE(schema.dateFormat(20), 0); // not a format
        QCOMPARE(schema.dateFormat(8), 0);  // not a date field
        QCOMPARE(schema.datePattern(6), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(schema.datePattern(7), QStringLiteral("yyyy"));
        QCOMPARE(schema.datePattern(20), QStringLiteral("mm/dd/yyyy"));
        schema.dateFormats = {9, -1, 2};
        QCOMPARE(schema.dateFormat(6), 0);
        QCOMPARE(schema.dateFormat(7), 0);
        QCOMPARE(schema.dateFormat(20), 2);
        // Both the required and the today-stamped field lists start empty.
        QVERIFY(schema.requiredFields.isEmpty());
        QVERIFY(schema.todayStampedFields.isEmpty());
    }

    // numericCharacters keeps ASCII digits and decimal points. It drops group separators, signs,
    // letters, blanks and other scripts' digits, so "-7" gives 7 and "1e3" gives 13.
    // numberFromText reads what is kept and gives 0 for nothing, for a lone point, or for more
    // than one point ("..5", "1.2.3").
    void numericCleaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("value");
        const auto row = [](const char *name, const QString &text, const QString &kept, double value) {
            QTest::newRow(name) << text << kept << value;
        };
        row("grouped", QStringLiteral("1,234.50"), QStringLiteral("1234.50"), 1234.5);
        row("trailing letter", QStringLiteral("12a"), QStringLiteral("12"), 12);
        row("empty", QString(), QString(), 0);
        row("two points", QStringLiteral("..5"), QStringLiteral("..5"), 0);
        row("three parts", QStringLiteral("1.2.3"), QStringLiteral("1.2.3"), 0);
        row("point only", QStringLiteral("."), QStringLiteral("."), 0);
        row("leading point", QStringLiteral(".5"), QStringLiteral(".5"), 0.5);
        row("trailing point", QStringLiteral("5."), QStringLiteral("5."), 5);
        row("currency sign", QStringLiteral("$ 19.99"), QStringLiteral("19.99"), 19.99);
        row("minus dropped", QStringLiteral("-7"), QStringLiteral("7"), 7);
        row("exponent dropped", QStringLiteral("1e3"), QStringLiteral("13"), 13);
        row("letters only", QStringLiteral("abc"), QString(), 0);
        row("blanks", QStringLiteral(" 4 2 "), QStringLiteral("42"), 42);
        row("other digits", QStringLiteral("\u0663"), QString(), 0); // Arabic-Indic three
        // Only the first 255 characters count.
        row("long", QString(255, QLatin1Char('x')) + QStringLiteral("9"), QString(), 0);
        // Here the 9 is the 256th character, so only the leading 7 survives.
        row("long kept", QStringLiteral("7") + QString(254, QLatin1Char('x')) + QStringLiteral("9"),
            QStringLiteral("7"), 7);
    }
    void numericCleaning() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(double, value);
        // A fixed US English locale keeps the expected separators from depending on the machine
        // running the tests.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(RecordStore::numericCharacters(text, english), kept);
        QCOMPARE(RecordStore::numberFromText(text, english), value);
    }

    // In German the point groups and the comma is decimal, so "1.234,50 €" keeps "1234,50" and
    // reads 1234.5, while "3.5" loses its point and reads 35.
    void numericCleaningInOtherLocales() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(RecordStore::numericCharacters(QStringLiteral("1.234,50 €"), german),
                 QStringLiteral("1234,50"));
        QCOMPARE(RecordStore::numberFromText(QStringLiteral("1.234,50 €"), german), 1234.5);
        QCOMPARE(RecordStore::numberFromText(QStringLiteral("3.5"), german), 35.0);
    }

    // When both separators are the same character, only the last point is kept as the decimal
    // point and the earlier ones are dropped as grouping. So "1.234.5" gives 1234.5, "..5" gives
    // .5 and "1.000." gives "1000.", read as 1000.
    void numericCleaningWithSameSeparators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << QStringLiteral("1.234.5") << QStringLiteral("1234.5") << 1234.5;
        QTest::newRow("one") << QStringLiteral("12.75") << QStringLiteral("12.75") << 12.75;
        QTest::newRow("none") << QStringLiteral("1 000") << QStringLiteral("1000") << 1000.0;
        QTest::newRow("leading") << QStringLiteral("..5") << QStringLiteral(".5") << 0.5;
        QTest::newRow("trailing") << QStringLiteral("1.000.") << QStringLiteral("1000.") << 1000.0;
    }
    void numericCleaningWithSameSeparators() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(double, value);
        // No stock locale has them equal, but a user's own settings may.
        const QChar dot = QLatin1Char('.');
        QCOMPARE(RecordStore::numericCharacters(text, dot, dot), kept);
        QCOMPARE(RecordStore::numberFromText(text, dot, dot), value);
        // Different separators keep every decimal point.
        QCOMPARE(RecordStore::numberFromText(QStringLiteral("1.234.5"), dot, QLatin1Char(',')), 0.0);
    }

    // MemoryEditors keeps values by field number, one accessor per kind. amount() is empty for a
    // field never set (18), == compares every stored value, and after copyFrom the two compare
    // equal.
    void memoryEditorsHoldEveryKind() {
        MemoryEditors a;
        a.setText(1, QStringLiteral("Board"));
        a.setLines(22, {QStringLiteral("one"), QStringLiteral("two")});
        a.setDate(6, QDate(2020, 2, 29));
        a.setAmount(9, 12.5);
        a.setPicture(23, QByteArray("\x89PNG", 4));
        QCOMPARE(a.text(1), QStringLiteral("Board"));
        QCOMPARE(a.lines(22).size(), 2);
        QCOMPARE(a.date(6), QDate(2020, 2, 29));
        QCOMPARE(a.amount(9), std::optional<double>(12.5));
        QVERIFY(!a.amount(18).has_value());
        QCOMPARE(a.picture(23).size(), 4);

        MemoryEditors b;
        QVERIFY(!(a == b));
        b.copyFrom(a);
        QVERIFY(a == b);
        // Out of range numbers go nowhere that matters.
        b.setText(99, QStringLiteral("x"));
        QCOMPARE(b.text(1), QStringLiteral("Board"));
    }
};

QTEST_GUILESS_MAIN(TestRecordSchema)
#include "tst_recordschema.moc"
