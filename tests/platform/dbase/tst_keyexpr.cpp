/*
 * Tests the index key expressions: KeyExpression::compile checks text against a field list and
 * fixes the key's type and length, and evaluate builds the key bytes from a row read through
 * RowView. TestRow provides that RowView from a record buffer built by hand plus a map of memo
 * texts, so each case sets columns by name and compares the bytes it gets back. Table-driven cases
 * check key bytes and error messages. Other tests sort keys to check ordering, feed random records
 * and random expression text, replay a fuzz corpus and time evaluation.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/fuzz/keyexprfuzzer.h"
#include "platform/dbase/keyexpr.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

using namespace gb::dbase;

namespace {

// Columns are laid end to end from offset 0: NAME at 0, NOTE at 30, NOTES at 150, PRICE at 160,
// and so on up to COUNT at 285. A record is therefore 289 bytes.
FieldList testFields() {
    struct Column {
        const char *name;
        char type;
        int length;
        int decimals;
    };
    const Column columns[] = {
        {"NAME", 'C', 30, 0},     {"NOTE", 'C', 120, 0}, {"NOTES", 'M', 10, 0}, {"PRICE", 'N', 12, 2},
        {"PURCHASED", 'D', 8, 0}, {"BOUGHT", 'D', 8, 0}, {"MARK", 'C', 1, 0},   {"RECNO", 'N', 10, 0},
        {"FILENAME", 'C', 40, 0}, {"QTY", 'N', 5, 0},    {"ACTIVE", 'L', 1, 0}, {"PIC", 'B', 10, 0},
        {"Lname", 'C', 10, 0},    {"BIG", 'F', 20, 4},   {"COUNT", 'I', 4, 0},
    };
    FieldList fields;
    int offset = 0;
    for (const Column &c : columns) {
        FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.length = c.length;
        f.decimals = c.decimals;
        f.offset = offset;
        offset += c.length;
        fields.append(f);
    }
    return fields;
}

// Upper-cases the stored names only, so "Lname" is found as "LNAME", but the name passed in must
// already be upper case. Returns -1 when no column matches.
int fieldIndex(const FieldList &fields, QByteArrayView name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.toUpper() == name)
            return i;
    return -1;
}

// A record buffer built by hand, with memo texts on the side.
class TestRow : public RowView {
public:
    explicit TestRow(const FieldList &fields) : m_fields(fields) {
        const FieldDef &lastField = fields.last();
        // Every byte starts as a blank, so a column the test never sets reads as blank: an empty
        // string, a zero number or an empty date.
        m_record = QByteArray(lastField.offset + lastField.length, ' ');
    }

    // Sets a column from text: character and logical values left-justified, numbers
    // right-justified, dates as YYYYMMDD; for memo columns the memo text. "COUNT" takes raw bytes.
    void set(const QByteArray &name, const QByteArray &value) {
        const int i = fieldIndex(m_fields, name);
        // QVERIFY2 fails the running test and returns from set when the column does not exist.
        QVERIFY2(i >= 0, name.constData());
        const FieldDef &f = m_fields[i];
        // Memo text goes into m_memos under the column index; the record bytes of a memo column
        // stay blank.
        if (f.type == 'M') {
            m_memos.insert(i, value);
            return;
        }
        // A longer value is cut to the column width before it is padded. For example, "1200" in
        // QTY (width 5) becomes " 1200" and "Widget pro" in NAME is padded to 30.
        QByteArray bytes = value.left(f.length);
        if (f.type == 'N' || f.type == 'F')
            bytes = bytes.rightJustified(f.length, ' ');
        else
            bytes = bytes.leftJustified(f.length, ' ');
        m_record.replace(f.offset, f.length, bytes);
    }

    // "NAME=value" items.
    void setAll(const QByteArrayList &items) {
        for (const QByteArray &item : items) {
            // The item is split at its first '=', so a value may itself contain '='.
            const qsizetype eq = item.indexOf('=');
            set(item.left(eq), item.mid(eq + 1));
        }
    }

    QByteArray &record() { return m_record; }

    // The view points into m_record, so it is valid only while the row lives and its buffer is not
    // resized.
    QByteArrayView fieldBytes(int field) const override {
        const FieldDef &f = m_fields[field];
        return QByteArrayView(m_record).sliced(f.offset, f.length);
    }
    // A memo column never set reads as an empty QByteArray.
    QByteArray memoText(int field) const override { return m_memos.value(field); }

private:
    FieldList m_fields;
    QByteArray m_record;
    QHash<int, QByteArray> m_memos;
};

class ThrowingMemoRow : public TestRow {
public:
    using TestRow::TestRow;
    // Every memo read throws, so any expression that reads a memo must let EngineError out of
    // evaluate.
    QByteArray memoText(int) const override { throw EngineError(QStringLiteral("memo block 7 is damaged")); }
};

QByteArray pad(const QByteArray &s, int width) {
    // With truncation on, a value longer than width is cut, so the result is always exactly width
    // bytes.
    return s.leftJustified(width, ' ', true);
}

QByteArray right(const QByteArray &s, int width) {
    return s.rightJustified(width, ' ', true);
}

qint64 jd(int y, int m, int d) {
    return QDate(y, m, d).toJulianDay();
}

// The expected 'D' key is the day number as an IEEE double in 8 little-endian bytes. bit_cast
// keeps the bits and qToLittleEndian fixes the byte order on any host.
QByteArray dateKey(double day) {
    const auto bits = qToLittleEndian(std::bit_cast<quint64>(day));
    return QByteArray(reinterpret_cast<const char *>(&bits), 8);
}

} // namespace

// Each _data slot feeds its matching test slot once per row.
class TestKeyExpr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void badExpressions_data();
    void badExpressions();
    void fieldsUsed();
    void invalidAndCopies();
    void priceOrder();
    void dateOrder();
    void numericKeyOrder();
    void dateKeyOrder();
    void memoErrorsPropagate();
    void garbageRecords();
    void garbageExpressions();
    void fuzzCorpusKeepsItsPromises_data();
    void fuzzCorpusKeepsItsPromises();
    void speed();
};

void TestKeyExpr::keys_data() {
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<QByteArrayList>("values");
    QTest::addColumn<char>("type");
    QTest::addColumn<QByteArray>("expected");

    // Exactly 30 bytes, so it fills NAME completely: positions 1 to 26 hold the letters and 27 to
    // 30 hold "0123".
    const QByteArray alphabet = "abcdefghijklmnopqrstuvwxyz0123";
    // type defaults to 'C'; key length is checked against expected.size().
    const auto row = [](const char *tag, const QByteArray &expr, const QByteArrayList &values,
                        const QByteArray &expected,
                        char type = 'C') { QTest::newRow(tag) << expr << values << type << expected; };

    // Character columns and UPPER
    row("upper", "UPPER(NAME)", {"NAME=Widget pro"}, pad("WIDGET PRO", 30));
    row("lower-case first letter", "UPPER(NAME)", {"NAME=iPhone case"}, pad("IPHONE CASE", 30));
    // y diaeresis (0xFF) is left alone: range bounds made of it must stay the highest keys
    row("accented letters", "UPPER(NAME)", {"NAME=caf\xe9 \xe0\xe8\xff\xf7\x9a\x9c"},
        pad("CAF\xc9 \xc0\xc8\xff\xf7\x8a\x8c", 30));
    row("lower-case expression", "upper(name)", {"NAME=abc"}, pad("ABC", 30));
    // UPPE and SUBS are taken as UPPER and SUBSTR, so the key is "cdef" upper-cased, 4 bytes long.
    // badExpressions shows UPP is refused.
    row("abbreviated functions", "UPPE(SUBS(NAME, 3, 4))", {"NAME=abcdefg"}, "CDEF");
    row("bare column", "FILENAME", {"FILENAME=c:\\docs\\Manual.pdf"}, pad("c:\\docs\\Manual.pdf", 40));
    row("bare column blank", "FILENAME", {}, pad("", 40));
    row("column stored in mixed case", "LNAME", {"LNAME=Smith"}, pad("Smith", 10));
    // A table prefix before -> is accepted, and the column is read as usual.
    row("alias", "ITEMS->NAME", {"NAME=x"}, pad("x", 30));
    row("blanks around", "  UPPER ( NAME )  ", {"NAME=a"}, pad("A", 30));

    // SUBSTR, LEFT, RIGHT, TRIM
    row("substr 99 of note", "UPPER(SUBSTR(NOTE, 1, 99))", {"NOTE=serial 12ab"}, pad("SERIAL 12AB", 99));
    // Positions 28 to 30 of NAME hold "123". The key keeps its fixed length of 5, so two blanks
    // follow.
    row("substr past the end", "SUBSTR(NAME, 28, 5)", {"NAME=" + alphabet}, "123  ");
    // With no length given the substring runs to the end of the column: positions 25 to 30,
    // "yz0123".
    row("substr without length", "SUBSTR(NAME, 25)", {"NAME=" + alphabet}, "yz0123");
    row("substr longer than column", "SUBSTR(NAME, 1, 40)", {"NAME=" + alphabet}, pad(alphabet, 40));
    row("left and right", "LEFT(NAME, 3)+RIGHT(NAME, 3)", {"NAME=" + alphabet}, "abc123");
    row("right of trimmed", "RIGHT(TRIM(NAME), 4)", {"NAME=router"}, "uter");
    // TRIM makes the text shorter, but the key length stays 30 + 1 = 31, and the result is padded
    // with blanks.
    row("trim then concatenate", "TRIM(NAME)+MARK", {"NAME=ab", "MARK=x"}, pad("abx", 31));
    row("rtrim", "RTRIM(NAME)+MARK", {"NAME=ab", "MARK=x"}, pad("abx", 31));
    row("ltrim", "LTRIM(SUBSTR(NAME, 1, 10))+MARK", {"NAME=   ab", "MARK=x"}, pad("ab     x", 11));
    // Minus on strings moves the left side's trailing blanks to the end: "ab" + 28 blanks, minus
    // "x", gives "abx" + 28 blanks.
    row("string minus", "NAME-MARK", {"NAME=ab", "MARK=x"}, pad("abx", 31));
    row("string minus literals", "'ab  '-\"cd\"", {}, "abcd  ");
    row("string literals", "'ab'+\"cd\"+[ef]", {}, "abcdef");
    row("left-associative concatenation", "MARK+'-'+MARK", {"MARK=q"}, "q-q");

    // MLINE
    const QByteArray memo = "NOTES=First line\r\nsecond line\r\n";
    // MLINE keys here are 50 bytes wide. The following rows show that lines may end with CRLF, LF
    // or CR.
    row("mline 1 crlf", "UPPER(MLINE(NOTES, 1))", {memo}, pad("FIRST LINE", 50));
    row("mline 2 crlf", "MLINE(NOTES, 2)", {memo}, pad("second line", 50));
    row("mline past the end", "MLINE(NOTES, 3)", {memo}, pad("", 50));
    row("mline 0", "MLINE(NOTES, 0)", {memo}, pad("", 50));
    row("mline lf", "MLINE(NOTES, 2)", {"NOTES=one\ntwo\nthree"}, pad("two", 50));
    row("mline cr", "MLINE(NOTES, 3)", {"NOTES=one\rtwo\rthree"}, pad("three", 50));
    row("mline empty line", "MLINE(NOTES, 2)", {"NOTES=one\r\n\r\nthree"}, pad("", 50));
    row("mline after empty line", "MLINE(NOTES, 3)", {"NOTES=one\r\n\r\nthree"}, pad("three", 50));
    row("mline cut at the memo width", "MLINE(NOTES, 1)", {"NOTES=" + QByteArray(150, 'x')},
        QByteArray(50, 'x'));
    row("mline no memo", "MLINE(NOTES, 1)", {}, pad("", 50));
    // The 0x1A end marks are dropped from the line.
    row("mline end of text mark", "MLINE(NOTES, 1)", {"NOTES=abc\x1a\x1a"}, pad("abc", 50));
    row("substr of mline", "UPPER(SUBSTR(MLINE(NOTES, 1), 1, 40))", {"NOTES=Dell laptop with dock\r\nmore"},
        pad("DELL LAPTOP WITH DOCK", 40));

    // STR and numbers
    row("str recno", "STR(RECNO, 20, 4)", {"RECNO=42"}, right("42.0000", 20));
    row("str price", "STR(PRICE, 20, 4)", {"PRICE=12.34"}, right("12.3400", 20));
    // 999999999999999999 - 12.34 is exactly 999999999999999986.66, 21 characters. A double cannot
    // hold these 20 significant digits, so the exact result shows the arithmetic is not done in
    // double.
    row("descending price exact", "STR(999999999999999999-PRICE, 21, 2)", {"PRICE=12.34"},
        "999999999999999986.66");
    row("descending price exact 2", "STR(999999999999999999-PRICE, 21, 2)", {"PRICE=11.34"},
        "999999999999999987.66");
    // At width 20 the result does not fit with 4 decimals, so STR drops decimals until it fits:
    // "...986.66" becomes "...986.7", rounded.
    row("descending price in 20", "STR(999999999999999999-PRICE, 20, 4)", {"PRICE=12.34"},
        "999999999999999986.7");
    // A blank PRICE counts as 0, so the key is the constant with one decimal.
    row("descending price blank", "STR(999999999999999999-PRICE, 20, 4)", {}, "999999999999999999.0");
    row("str default length", "STR(QTY)", {"QTY=7"}, right("7", 10));
    // A number that does not fit even with no decimals fills the width with asterisks.
    row("str overflow", "STR(123456, 5)", {}, "*****");
    row("str negative overflow", "STR(-12345, 5)", {}, "*****");
    row("str decimals reduced", "STR(123.456, 5, 2)", {}, "123.5");
    // "12345.60" needs 8 characters and "12345.6" needs 7, so STR drops both decimals and rounds
    // to " 12346".
    row("str decimals reduced to none", "STR(12345.6, 6, 2)", {}, " 12346");
    row("str rounds half away from zero", "STR(2.5, 3)", {}, "  3");
    row("str rounds negative half away", "STR(-2.5, 3)", {}, " -3");
    row("str rounding carries", "STR(9.999, 5, 2)", {}, "10.00");
    // 999.96 with one decimal rounds to 1000.0, which needs 6 characters. STR drops the decimal,
    // giving " 1000".
    row("str rounding carries past the width", "STR(999.96, 5, 1)", {}, " 1000");
    // 1.005 as a double lies just below 1.005, yet the key is 1.01, so rounding follows the
    // decimal text.
    row("str rounds decimals", "STR(1.005, 6, 2)", {}, "  1.01");
    row("str unary minus", "STR(-PRICE, 10, 2)", {"PRICE=12.34"}, "    -12.34");
    row("str negative field", "STR(PRICE, 10, 2)", {"PRICE=-0.5"}, "     -0.50");
    // -0.001 rounds to zero and the minus sign goes with it.
    row("str negative rounding to zero", "STR(-0.001, 6, 2)", {}, "  0.00");
    row("str small", "STR(0.05, 6, 3)", {}, " 0.050");
    row("str leading point", "STR(.5, 4, 1)", {}, " 0.5");
    row("str many decimals", "STR(1.5, 14, 11)", {}, " 1.50000000000");
    row("decimal arithmetic", "STR(1.5+2.25-0.75, 6, 2)", {}, "  3.00");
    row("minus is left-associative", "STR(10-3-2, 3)", {}, "  5");
    row("parentheses", "STR(10-(3-2), 3)", {}, "  9");
    row("double unary minus", "STR(--4, 3)", {}, "  4");
    // Blank and unreadable numbers both count as 0.
    row("blank number", "STR(PRICE, 8, 2)", {}, "    0.00");
    row("garbage number", "STR(PRICE, 8, 2)", {"PRICE=ab*c"}, "    0.00");
    row("float field with exponent", "STR(BIG, 12, 2)", {"BIG=1.5E3"}, "     1500.00");
    row("integer field", "STR(COUNT, 6)", {QByteArray("COUNT=\xf9\xff\xff\xff", 10)}, "    -7");
    // VAL reads "7" from a character column as the number 7.
    row("val", "STR(VAL(MARK)+1, 3)", {"MARK=7"}, "  8");
    // Keys concatenate at their full widths: 30 + 20 = 50 bytes.
    row("name+str(price)", "NAME+STR(PRICE, 20, 4)", {"NAME=Cable", "PRICE=3.5"},
        pad("Cable", 30) + right("3.5000", 20));
    row("mark+upper(name)", "MARK+UPPER(NAME)", {"MARK=*", "NAME=Router"}, "*" + pad("ROUTER", 30));

    // Dates
    row("dtos", "DTOS(PURCHASED)", {"PURCHASED=20240315"}, "20240315");
    row("dtos empty", "DTOS(PURCHASED)", {}, pad("", 8));
    // Unreadable and impossible dates give the same blank DTOS as an empty one.
    row("dtos garbage", "DTOS(PURCHASED)", {"PURCHASED=2024x315"}, pad("", 8));
    row("dtos impossible", "DTOS(PURCHASED)", {"PURCHASED=20241340"}, pad("", 8));
    row("dtos constant", "DTOS({01/02/2003})", {}, "20030102");
    // The two-digit year 99 is read as 1999.
    row("dtos two-digit year", "DTOS({1/2/99})", {}, "19990102");
    row("dtos empty constant", "DTOS({})", {}, pad("", 8));
    row("dtos blank constant", "DTOS({  /  /    })", {}, pad("", 8));
    row("date plus days", "DTOS(PURCHASED+30)", {"PURCHASED=20240315"}, "20240414");
    row("days plus date", "DTOS(30+PURCHASED)", {"PURCHASED=20240315"}, "20240414");
    // Counting back 15 days from 2024-03-15 lands on 2024-02-29, so leap years are kept.
    row("date minus days", "DTOS(PURCHASED-15)", {"PURCHASED=20240315"}, "20240229");
    // Date minus date is a number of days: 16 left in March after the 15th, plus 1 into April, is
    // 17.
    row("date difference", "STR(BOUGHT-PURCHASED, 5)", {"BOUGHT=20240401", "PURCHASED=20240315"}, "   17");
    row("descending date", "STR({12/31/3099}-PURCHASED, 10, 0)", {"PURCHASED=20240315"},
        right(QByteArray::number(jd(3099, 12, 31) - jd(2024, 3, 15)), 10));
    // An empty date counts as day 0, so its key is jd(3099, 12, 31) itself, the largest. dateOrder
    // relies on this to sort empty dates last.
    row("descending empty date", "STR({12/31/3099}-PURCHASED, 10, 0)", {},
        right(QByteArray::number(jd(3099, 12, 31)), 10));
    row("upper(substr)+dtos", "UPPER(SUBSTR(NAME, 1, 59))+DTOS(BOUGHT)", {"NAME=Switch", "BOUGHT=20230101"},
        pad("SWITCH", 59) + "20230101");
    // DTOC gives MM/DD/YY; an empty date keeps the slashes with blanks between them.
    row("dtoc", "DTOC(PURCHASED)", {"PURCHASED=20240315"}, "03/15/24");
    row("dtoc empty", "DTOC(PURCHASED)", {}, "  /  /  ");

    // IIF and conditions
    row("iif logical column", "IIF(ACTIVE, 'Y', 'N')+MARK", {"ACTIVE=T", "MARK=m"}, "Ym");
    row("iif logical column false", "IIF(ACTIVE, 'Y', 'N')+MARK", {"ACTIVE=F", "MARK=m"}, "Nm");
    row("iif comparison", "IIF(PRICE > 100, 'high', 'low')", {"PRICE=150"}, "high");
    // An IIF key takes the width of its longer branch, so "low" is padded to 4.
    row("iif comparison false", "IIF(PRICE >= 100, 'high', 'low')", {"PRICE=99.99"}, "low ");
    // QTY is blank and reads as 0, so the condition holds.
    row("iif and not", "IIF(.NOT. ACTIVE .AND. QTY = 0, 'x', 'y')", {"ACTIVE=F"}, "x");
    row("iif or", "IIF(ACTIVE .OR. .T., 'x', 'y')", {"ACTIVE=F"}, "x");
    // Character = compares only as far as the right side, so "Router" = 'Ro' is true.
    row("iif character comparison", "IIF(NAME = 'Ro', 'r', 's')", {"NAME=Router"}, "r");
    // $ tests whether the left text occurs inside the right.
    row("iif contains", "IIF('out' $ NAME, 'r', 's')", {"NAME=Router"}, "r");
    row("iif dates", "DTOS(IIF(BOUGHT < PURCHASED, BOUGHT, PURCHASED))",
        {"BOUGHT=20200101", "PURCHASED=20210101"}, "20200101");
    // ACTIVE holding "Y" counts as true.
    row("iif numbers", "STR(IIF(ACTIVE, PRICE, 0), 5)", {"ACTIVE=Y", "PRICE=12"}, "   12");

    // Numeric keys
    row("numeric key", "PRICE", {"PRICE=20.5"}, QByteArray::fromHex("360d20500000000000000000"), 'N');
    // Numeric keys are 12 bytes whatever the column, and a blank column gives the key for zero.
    row("numeric key zero", "PRICE", {}, QByteArray::fromHex("340100000000000000000000"), 'N');
    row("numeric key negative", "-PRICE", {"PRICE=20.5"}, QByteArray::fromHex("368d20500000000000000000"),
        'N');
    row("numeric key below 0.1", "PRICE", {"PRICE=0.05"}, QByteArray::fromHex("330550000000000000000000"),
        'N');
    row("numeric key integer", "QTY", {"QTY=1200"}, QByteArray::fromHex("381112000000000000000000"), 'N');
    row("numeric key 20 digits", "999999999999999999-PRICE", {"PRICE=12.34"},
        QByteArray::fromHex("465199999999999999998666"), 'N');
    // Date minus date gives a numeric key, not a date key.
    row("numeric key date difference", "BOUGHT-PURCHASED", {"BOUGHT=20240401", "PURCHASED=20240315"},
        QByteArray::fromHex("360917000000000000000000"), 'N');

    // Date keys
    row("date key", "PURCHASED", {"PURCHASED=20240315"}, dateKey(double(jd(2024, 3, 15))), 'D');
    row("date key empty", "PURCHASED", {}, dateKey(0.0), 'D');
    // A date plus a number stays a 'D' key, one day later.
    row("date key arithmetic", "PURCHASED+1", {"PURCHASED=20240315"}, dateKey(double(jd(2024, 3, 16))), 'D');
}

// Compiles against testFields and checks that the text is kept as written, plus the type and the
// length. It then evaluates a row with only the listed columns set.
void TestKeyExpr::keys() {
    QFETCH(QByteArray, expr);
    QFETCH(QByteArrayList, values);
    QFETCH(char, type);
    QFETCH(QByteArray, expected);

    const FieldList fields = testFields();
    const KeyExpression key = KeyExpression::compile(expr, fields);
    QVERIFY(key.isValid());
    QCOMPARE(key.text(), expr);
    QCOMPARE(key.type(), type);
    QCOMPARE(key.length(), expected.size());

    TestRow row(fields);
    row.setAll(values);
    const QByteArray actual = key.evaluate(row);
    // Character keys are compared as text. Binary keys are compared as spaced hex, so a failure
    // shows which byte differs.
    if (type == 'C')
        QCOMPARE(actual, expected);
    else
        QCOMPARE(actual.toHex(' '), expected.toHex(' '));
}

// QTest needs a row name, so the empty expression is named "(empty)".
void TestKeyExpr::badExpressions_data() {
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<QString>("problem"); // a part of the message

    const auto row = [](const QByteArray &expr, const char *problem) {
        // The blank-only case keeps its three spaces as its row name.
        QTest::newRow(expr.isEmpty() ? "(empty)" : expr.constData()) << expr << QString::fromLatin1(problem);
    };
    row("UPPER(FOO)", "unknown column \"FOO\"");
    row("FOO", "unknown column");
    row("BOGUS(NAME)", "unknown function \"BOGUS\"");
    row("UPP(NAME)", "unknown function");
    row("UPPER(PRICE)", "argument 1 of UPPER() must be character");
    row("NAME+PRICE", "cannot combine character and numeric");
    row("PRICE+NAME", "cannot combine numeric and character");
    row("PURCHASED+PURCHASED", "cannot combine date and date");
    row("PRICE-PURCHASED", "cannot combine numeric and date");
    row("UPPER(NAME", "unbalanced parenthesis");
    row("(NAME", "unbalanced parenthesis");
    row("UPPER(NAME))", "unbalanced parenthesis");
    row("NAME NAME", "after the end of the expression");
    row("NAME,", "after the end of the expression");
    row("DTOS(NAME)", "argument 1 of DTOS() must be date");
    row("STR(NAME)", "argument 1 of STR() must be numeric");
    // A STR length of 0 is refused. keys_data accepts a 99-byte key, while 101 bytes and NAME+NOTE
    // (150 bytes) are refused.
    row("STR(PRICE, 0)", "length of STR()");
    row("STR(PRICE, QTY)", "length of STR() must be a number constant");
    row("STR(PRICE, 101)", "too long");
    row("NOTES", "memo");
    row("UPPER(NOTES)", "must be character, not memo");
    row("MLINE(NAME, 1)", "must be a memo column");
    row("PIC", "cannot be used in a key");
    row("SUBSTR(NAME)", "SUBSTR() takes 2 to 3 arguments, not 1");
    row("UPPER()", "UPPER() takes 1 arguments, not 0");
    row("SUBSTR(NAME, 0, 3)", "start of SUBSTR()");
    // NAME is 30 bytes, so starting at position 40 leaves nothing for the key.
    row("SUBSTR(NAME, 40)", "the key is empty");
    row("NAME+NOTE", "too long");
    row("SUBSTR(NOTE, 1, 101)", "too long");
    row("'abc", "unterminated string");
    row("{13/45/2020}", "invalid date constant");
    row("{12/31/3099", "unterminated date constant");
    row("", "empty");
    row("   ", "empty");
    // A logical value can be used inside IIF but not as the key itself.
    row("ACTIVE", "logical expression cannot be an index key");
    row("-NAME", "operand of unary - must be numeric");
    row("1 +", "ends too early");
    row("PRICE*2", "not supported");
    row("IIF(ACTIVE, NAME, PRICE)", "same type");
    row("NAME = ", "ends too early");
    row("PRICE .AND. ACTIVE", ".AND. must be logical");
    row("NAME = PRICE", "cannot compare");
    row("@NAME", "unexpected \"@\"");
    row("9999999999999999999999999999999", "too large");
}

// Every message must quote the whole expression in double quotes and contain the expected text.
void TestKeyExpr::badExpressions() {
    QFETCH(QByteArray, expr);
    QFETCH(QString, problem);
    try {
        KeyExpression::compile(expr, testFields());
        // QFAIL is reached only when compile returns without throwing.
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1Char('"') + QString::fromLatin1(expr) + QLatin1Char('"')),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(problem), qPrintable(e.message()));
    }
}

// Each column is listed once, in order of first use: NAME then BOUGHT, though NAME occurs twice.
// Constants add nothing.
void TestKeyExpr::fieldsUsed() {
    const FieldList fields = testFields();
    const auto used = [&](const QByteArray &expr) {
        return KeyExpression::compile(expr, fields).fieldsUsed();
    };
    const int name = fieldIndex(fields, "NAME"), bought = fieldIndex(fields, "BOUGHT");
    QCOMPARE(used("UPPER(NAME)+DTOS(BOUGHT)+NAME"), (QVector<int>{name, bought}));
    QCOMPARE(used("UPPER(MLINE(NOTES, 1))"), QVector<int>{fieldIndex(fields, "NOTES")});
    QCOMPARE(used("STR({12/31/3099}-PURCHASED, 10, 0)"), QVector<int>{fieldIndex(fields, "PURCHASED")});
    QCOMPARE(used("'abc'"), QVector<int>{});
}

// A default KeyExpression is invalid, with empty text and length 0, and evaluates to empty bytes.
// Copies, moves and assignment over an invalid key all evaluate like the original.
void TestKeyExpr::invalidAndCopies() {
    KeyExpression none;
    QVERIFY(!none.isValid());
    QVERIFY(none.text().isEmpty());
    QCOMPARE(none.length(), 0);
    const FieldList fields = testFields();
    TestRow row(fields);
    row.set("NAME", "abc");
    QVERIFY(none.evaluate(row).isEmpty());

    KeyExpression key = KeyExpression::compile("UPPER(NAME)", fields);
    const KeyExpression copy = key;
    // After the move only moved is used; key itself is never evaluated again.
    KeyExpression moved = std::move(key);
    QCOMPARE(copy.evaluate(row), pad("ABC", 30));
    QCOMPARE(moved.evaluate(row), pad("ABC", 30));
    none = copy;
    QCOMPARE(none.evaluate(row), pad("ABC", 30));
}

// Sorting the keys byte by byte must give the prices in ascending order for STR(PRICE, 20, 4)
// and in descending order for STR(999999999999999999-PRICE, 20, 4).
void TestKeyExpr::priceOrder() {
    const QByteArrayList prices = {"12.34", "0",    "99999.99", "0.01",    "1.5",        "10",
                                   "0.1",   "0.99", "12.35",    "1234.56", "1000000.01", "12.3",
                                   "100",   "9.99", "99.95",    "1",       "0.05",       "123456789.34"};
    const FieldList fields = testFields();
    const KeyExpression ascending = KeyExpression::compile("STR(PRICE, 20, 4)", fields);
    const KeyExpression descending = KeyExpression::compile("STR(999999999999999999-PRICE, 20, 4)", fields);

    // Each pair holds a key and the price it was made from, so the sorted keys can be checked
    // against the prices.
    std::vector<std::pair<QByteArray, double>> up, down;
    for (const QByteArray &price : prices) {
        TestRow row(fields);
        row.set("PRICE", price);
        up.emplace_back(ascending.evaluate(row), price.toDouble());
        down.emplace_back(descending.evaluate(row), price.toDouble());
    }
    // Sorts on the key bytes only; the price just travels along.
    const auto byKey = [](const auto &x, const auto &y) { return x.first < y.first; };
    std::sort(up.begin(), up.end(), byKey);
    std::sort(down.begin(), down.end(), byKey);
    for (size_t i = 1; i < up.size(); ++i) {
        // All the prices differ, so the ascending keys must give strictly rising prices.
        QVERIFY2(up[i - 1].second < up[i].second, up[i].first.constData());
        // The descending key keeps one decimal: prices closer than 0.05 may share a key.
        if (down[i - 1].first == down[i].first)
            QVERIFY2(std::abs(down[i - 1].second - down[i].second) < 0.1, down[i].first.constData());
        else
            QVERIFY2(down[i - 1].second > down[i].second, down[i].first.constData());
    }
}

// DTOS(D) sorts dates ascending with empty dates first; STR({12/31/3099}-D, 10, 0) sorts them
// descending with empty dates last.
void TestKeyExpr::dateOrder() {
    const QByteArrayList dates = {"20240315", "",         "19000101", "29991231", "20000102",
                                  "19991231", "20240229", "21000101", "20000101"};
    const FieldList fields = testFields();
    const KeyExpression ascending = KeyExpression::compile("DTOS(PURCHASED)", fields);
    const KeyExpression descending = KeyExpression::compile("STR({12/31/3099}-PURCHASED, 10, 0)", fields);

    // Each key is kept with the date text it came from; "" is the empty date.
    std::vector<std::pair<QByteArray, QByteArray>> up, down;
    for (const QByteArray &date : dates) {
        TestRow row(fields);
        row.set("PURCHASED", date);
        up.emplace_back(ascending.evaluate(row), date);
        down.emplace_back(descending.evaluate(row), date);
    }
    // The keys are all different, so sorting the pairs orders by key alone.
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end());
    QCOMPARE(up.front().second, QByteArray());
    QCOMPARE(down.back().second, QByteArray());
    // The check starts at 2 because up[0] is the empty date, whose text sorts below every other.
    for (size_t i = 2; i < up.size(); ++i)
        QVERIFY(up[i - 1].second < up[i].second);
    // The last entry, the empty date, is left out because "" is not greater than any date text.
    for (size_t i = 1; i + 1 < down.size(); ++i)
        QVERIFY(down[i - 1].second > down[i].second);
}

// The numbers are listed in ascending order, and compareKeys over 12 bytes must agree for every
// pair. BIG, an 'F' column of width 20, must give the same key as PRICE for each value, so the key
// depends on the value, not the column's type or width.
void TestKeyExpr::numericKeyOrder() {
    const QByteArrayList numbers = {"-123456.78", "-100", "-20.5",   "-1",       "-0.5", "-0.05",
                                    "-0.01",      "0",    "0.01",    "0.05",     "0.1",  "0.5",
                                    "0.99",       "1",    "1.5",     "9.99",     "10",   "20.5",
                                    "100",        "1200", "1234.56", "99999.99", "1e6",  "12345678.34"};
    const FieldList fields = testFields();
    const KeyExpression key = KeyExpression::compile("PRICE", fields);
    const KeyExpression big = KeyExpression::compile("BIG", fields);
    QCOMPARE(key.type(), 'N');
    QByteArrayList keys;
    for (const QByteArray &n : numbers) {
        TestRow row(fields);
        row.set("PRICE", n);
        row.set("BIG", n);
        keys.append(key.evaluate(row));
        QCOMPARE(big.evaluate(row), keys.last());
    }
    for (int i = 0; i < keys.size(); ++i) {
        for (int j = 0; j < keys.size(); ++j) {
            // Worked pair: "-100" at index 1 against "0" at index 7 must give -1, and the reverse
            // 1.
            const int expected = i < j ? -1 : i > j ? 1 : 0;
            QVERIFY2(compareKeys('N', keys[i].constData(), keys[j].constData(), 12) == expected,
                     (numbers[i] + " vs " + numbers[j]).constData());
        }
    }
    // A zero written with a sign or with stored zero digits is still zero.
    const QByteArray negativeZero = QByteArray::fromHex("348500000000000000000000");
    QCOMPARE(compareKeys('N', negativeZero.constData(), keys[numbers.indexOf("0")].constData(), 12), 0);
}

void TestKeyExpr::dateKeyOrder() {
    // The dates are listed in ascending order, with the empty date first.
    const QByteArrayList dates = {"", "19000101", "19991231", "20000101", "20240229", "29991231"};
    const FieldList fields = testFields();
    const KeyExpression key = KeyExpression::compile("PURCHASED", fields);
    QCOMPARE(key.type(), 'D');
    QCOMPARE(key.length(), 8);
    QByteArrayList keys;
    for (const QByteArray &d : dates) {
        TestRow row(fields);
        row.set("PURCHASED", d);
        keys.append(key.evaluate(row));
    }
    for (int i = 0; i < keys.size(); ++i)
        for (int j = 0; j < keys.size(); ++j)
            QCOMPARE(compareKeys('D', keys[i].constData(), keys[j].constData(), 8), i < j   ? -1
                                                                                    : i > j ? 1
                                                                                            : 0);
    // Character keys compare as unsigned bytes: 0xE9 is above 'c', so "ab\xe9" sorts after "abc".
    QCOMPARE(compareKeys('C', "abc", "abd", 3), -1);
    QCOMPARE(compareKeys('C', "ab\xe9", "abc", 3), 1);
    QCOMPARE(compareKeys('C', "abc", "abc", 3), 0);
}

void TestKeyExpr::memoErrorsPropagate() {
    const FieldList fields = testFields();
    ThrowingMemoRow row(fields);
    const KeyExpression key = KeyExpression::compile("UPPER(MLINE(NOTES, 1))", fields);
    QVERIFY_THROWS_EXCEPTION(EngineError, key.evaluate(row));
}

// Whatever the record holds, evaluation gives a key of the right length.
void TestKeyExpr::garbageRecords() {
    const FieldList fields = testFields();
    const QByteArrayList exprs = {"UPPER(NAME)",
                                  "STR(999999999999999999-PRICE, 20, 4)",
                                  "STR({12/31/3099}-PURCHASED, 10, 0)",
                                  "DTOS(PURCHASED)+DTOC(BOUGHT)",
                                  "UPPER(SUBSTR(MLINE(NOTES, 1), 1, 40))",
                                  "MLINE(NOTES, QTY)",
                                  "SUBSTR(NAME, QTY, PRICE)+RIGHT(NAME, QTY)",
                                  "STR(BIG+COUNT+PRICE, 12, 3)",
                                  "PRICE-BIG",
                                  "PURCHASED+BIG",
                                  "LTRIM(TRIM(NAME))-MARK",
                                  "STR(VAL(NAME), 20, 4)",
                                  "IIF(ACTIVE .AND. NAME $ FILENAME, NAME, MARK)"};
    QVector<KeyExpression> keys;
    for (const QByteArray &e : exprs)
        keys.append(KeyExpression::compile(e, fields));
    // The fixed seed makes every run use the same records, so a failure can be repeated.
    QRandomGenerator random(12345);
    // sizeof counts the closing NUL, so sizeof - 1 draws from every listed character, the embedded
    // 0x00 included.
    const char alphabet[] = "0123456789 .-+eE*\r\n\x1a\xff\x00"
                            "abcT";
    TestRow row(fields);
    for (int round = 0; round < 2000; ++round) {
        QByteArray &record = row.record();
        // Odd rounds fill the record with any byte. Even rounds use the number-like alphabet,
        // which reaches the parsing edges more often.
        for (qsizetype i = 0; i < record.size(); ++i)
            record[i] =
                round % 2 ? char(random.bounded(256)) : alphabet[random.bounded(int(sizeof alphabet) - 1)];
        // The memo is up to 299 bytes of that alphabet, so MLINE meets CR, LF and 0x1A marks at
        // random.
        QByteArray memo(random.bounded(300), Qt::Uninitialized);
        for (qsizetype i = 0; i < memo.size(); ++i)
            memo[i] = alphabet[random.bounded(int(sizeof alphabet) - 1)];
        row.set("NOTES", memo);
        for (const KeyExpression &key : keys)
            QCOMPARE(key.evaluate(row).size(), key.length());
    }
    // Numbers far beyond what a key can show saturate instead of overflowing.
    row.set("PRICE", "9e999");
    row.set("BIG", "-9e999");
    QCOMPARE(KeyExpression::compile("STR(PRICE-BIG, 5)", fields).evaluate(row), "*****");
}

// Random text either compiles or gives DbError; what compiles evaluates to its length.
void TestKeyExpr::garbageExpressions() {
    const FieldList fields = testFields();
    const QByteArrayList pieces = {"NAME",
                                   "PRICE",
                                   "NOTES",
                                   "PURCHASED",
                                   "ACTIVE",
                                   "QTY",
                                   "UPPER(",
                                   "SUBSTR(",
                                   "MLINE(",
                                   "STR(",
                                   "DTOS(",
                                   "IIF(",
                                   "TRIM(",
                                   "VAL(",
                                   "RIGHT(",
                                   "(",
                                   ")",
                                   ",",
                                   "+",
                                   "-",
                                   "1",
                                   "-3",
                                   "2.5",
                                   "'ab'",
                                   "{1/2/2003}",
                                   " ",
                                   ".AND.",
                                   ".NOT.",
                                   "=",
                                   "<",
                                   "$",
                                   "\"",
                                   "{",
                                   "[x]",
                                   ".",
                                   "->",
                                   "999999999999999999"};
    // The fixed seed makes each run try the same 20000 expressions.
    QRandomGenerator random(777);
    TestRow row(fields);
    // Columns are set so that expressions which compile have values to evaluate.
    row.setAll({"NAME=abc", "PRICE=1.5", "NOTES=a\r\nb", "PURCHASED=20200202", "QTY=2"});
    int compiled = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        // Each expression joins 1 to 12 pieces, so some are balanced and many are not.
        const int count = 1 + random.bounded(12);
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        try {
            const KeyExpression key = KeyExpression::compile(text, fields);
            ++compiled;
            QCOMPARE(key.evaluate(row).size(), key.length());
        } catch (const DbError &e) {
            // Every refusal must quote the text it refused.
            QVERIFY2(e.message().contains(QString::fromLatin1(text)), qPrintable(e.message()));
        }
    }
    // At least one random expression must compile, so the evaluation check is not empty.
    QVERIFY(compiled > 0);
    try {
        // 100000 nested parentheses must be refused with a "nested too deeply" message.
        KeyExpression::compile(QByteArray(100000, '(') + "NAME" + QByteArray(100000, ')'), fields);
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains(QStringLiteral("nested too deeply")));
    }
}

// The inputs of the fuzz target's corpus (src/platform/dbase/fuzz/fuzz_keyexpr.cpp), run the same
// way: compiling gives DbError at worst, and a table with a tag on the expression stays sound
// through every change and walks in the tag's order.
void TestKeyExpr::fuzzCorpusKeepsItsPromises_data() {
    QTest::addColumn<QString>("input");
    // GB_TEST_DATA is a folder set when the test is built; rows follow file names in order.
    const QDir dir(QStringLiteral(GB_TEST_DATA "/fuzz-corpus/fuzz_keyexpr"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // An empty corpus fails the test.
    QVERIFY(!files.isEmpty());
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

void TestKeyExpr::fuzzCorpusKeepsItsPromises() {
    QFETCH(QString, input);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The folder and the fuzzer are static, so one of each serves every corpus file, made on the
    // first row.
    static QTemporaryDir folder;
    QVERIFY(folder.isValid());
    static fuzz::KeyExprFuzzer fuzzer(folder.path());
    // run returns an empty text when every check passed, or a description of the first problem.
    const QString problem = fuzzer.run(file.readAll());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestKeyExpr::speed() {
    const FieldList fields = testFields();
    TestRow row(fields);
    row.setAll({"NAME=Cisco catalyst 2960 switch", "PRICE=1234.56", "PURCHASED=20240315",
                "NOTES=Rack 4, shelf 2\r\nbought used"});
    const QByteArrayList exprs = {"UPPER(NAME)", "STR(999999999999999999-PRICE, 20, 4)",
                                  "STR({12/31/3099}-PURCHASED, 10, 0)",
                                  "UPPER(SUBSTR(NAME, 1, 59))+DTOS(PURCHASED)", "UPPER(MLINE(NOTES, 1))"};
    for (const QByteArray &e : exprs) {
        const KeyExpression key = KeyExpression::compile(e, fields);
        // Each expression is evaluated 200000 times.
        constexpr int kRounds = 200000;
        qsizetype total = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRounds; ++i)
            total += key.evaluate(row).size();
        const double ns = double(timer.nsecsElapsed()) / kRounds;
        // Adding up the sizes makes every result count and checks that each key had its full
        // length. The time is only printed; no limit is checked.
        QCOMPARE(total, qsizetype(kRounds) * key.length());
        qInfo("%-45s %7.1f ns per key", e.constData(), ns);
    }
}

QTEST_GUILESS_MAIN(TestKeyExpr)
#include "tst_keyexpr.moc"
