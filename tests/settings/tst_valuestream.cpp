// The tagged value stream, byte for byte.

#include "settings/valuestream.h"

#include "support/dbtestutil.h"

#include <QTest>
#include <functional>
#include <limits>

using namespace gb::settings;

namespace {

using gb::test::hex;

} // namespace

// Each value carries a one-byte tag, and the tests pin these tags: 01 opens a list, 00 closes it,
// 02, 03 and 04 mark 1-, 2- and 4-byte integers, 06 marks a string with a one-byte length, and 0c
// marks a string with a four-byte length. Multi-byte numbers are little-endian.
class TestValueStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void templateList() {
        ValueWriter w;
        w.writeListStart();
        w.writeString(QStringLiteral("Office"));
        w.writeString(QStringLiteral("tml1.flt"));
        w.writeListEnd();
        // The pieces add up to 1 + (2 + 6) + (2 + 8) + 1 = 20 bytes. The leading QByteArray makes
        // each + build a QByteArray. The closing zero is appended as QByteArray(1, '\0') because a
        // NUL inside a literal would end it.
        const QByteArray expected =
            QByteArray("\x01", 1) + "\x06\x06Office" + "\x06\x08tml1.flt" + QByteArray(1, '\0');
        QCOMPARE(expected.size(), 20);
        QCOMPARE(w.data(), expected);

        ValueReader r(expected);
        r.readListStart();
        QVERIFY(!r.atListEnd());
        QCOMPARE(r.readString(), QStringLiteral("Office"));
        QCOMPARE(r.readString(), QStringLiteral("tml1.flt"));
        QVERIFY(r.atListEnd());
        QVERIFY(r.atListEnd()); // peeking takes nothing
        // Offset 19 is the 00 list-end byte, so the two atListEnd calls have not consumed it.
        QCOMPARE(r.position(), 19);
        r.readListEnd();
        QVERIFY(r.atEnd());
    }

    void emptyList() {
        ValueWriter w;
        w.writeListStart();
        w.writeListEnd();
        QCOMPARE(w.data(), hex("01 00"));
        ValueReader r(w.data());
        r.readListStart();
        QVERIFY(r.atListEnd());
        r.readListEnd();
        QVERIFY(r.atEnd());
    }

    // Lengths up to 255 get tag 06 and one length byte. From 256 on, the writer switches to 0c
    // with a 32-bit little-endian length: 300 = 0x12c gives 2c 01 00 00, and 70000 = 0x11170 gives
    // 70 11 01 00.
    void strings_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("empty") << 0 << hex("06 00");
        QTest::newRow("one") << 1 << hex("06 01");
        QTest::newRow("255") << 255 << hex("06 ff");
        QTest::newRow("256") << 256 << hex("0c 00 01 00 00");
        QTest::newRow("300") << 300 << hex("0c 2c 01 00 00");
        QTest::newRow("70000") << 70000 << hex("0c 70 11 01 00");
    }
    void strings() {
        QFETCH(int, length);
        QFETCH(QByteArray, head);
        QByteArray text(length, 'x');
        // The payload cycles through a to z, so a read that starts or stops at the wrong byte
        // cannot still compare equal.
        for (int i = 0; i < length; ++i)
            text[i] = char('a' + i % 26);
        ValueWriter w;
        w.writeString(text);
        QCOMPARE(w.data(), head + text);
        ValueReader r(w.data());
        QCOMPARE(r.readStringBytes(), text);
        QVERIFY(r.atEnd());
    }

    // Text goes out as Windows-1252, one byte per character: é is e9 and € is 80, so six
    // characters give the length 06.
    void windows1252() {
        ValueWriter w;
        w.writeString(QStringLiteral(u"Café €"));
        QCOMPARE(w.data(), hex("06 06 43 61 66 e9 20 80"));
        ValueReader r(w.data());
        QCOMPARE(r.readString(), QStringLiteral(u"Café €"));
    }

    // The writer picks the narrowest form that holds the value, in two's complement: 02 for
    // -128..127, 03 for -32768..32767, else 04. For example, 150 = 0x0096 gives 96 00, and -129 =
    // 0xff7f gives 7f ff.
    void integers_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << 0 << hex("02 00");
        QTest::newRow("1") << 1 << hex("02 01");
        QTest::newRow("-1") << -1 << hex("02 ff");
        QTest::newRow("127") << 127 << hex("02 7f");
        QTest::newRow("-128") << -128 << hex("02 80");
        QTest::newRow("128") << 128 << hex("03 80 00");
        QTest::newRow("-129") << -129 << hex("03 7f ff");
        QTest::newRow("150") << 150 << hex("03 96 00");
        QTest::newRow("32767") << 32767 << hex("03 ff 7f");
        QTest::newRow("-32768") << -32768 << hex("03 00 80");
        QTest::newRow("32768") << 32768 << hex("04 00 80 00 00");
        QTest::newRow("-32769") << -32769 << hex("04 ff 7f ff ff");
        QTest::newRow("max") << std::numeric_limits<int32_t>::max() << hex("04 ff ff ff 7f");
        QTest::newRow("min") << std::numeric_limits<int32_t>::min() << hex("04 00 00 00 80");
    }
    void integers() {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        ValueWriter w;
        w.writeInteger(value);
        QCOMPARE(w.data(), bytes);
        ValueReader r(bytes);
        QCOMPARE(r.readInteger(), value);
        QVERIFY(r.atEnd());
    }

    // The reader accepts wider forms than the writer would choose: 5 and -5 in 1, 2 and 4 bytes
    // all read the same. A 0c string with a short length reads like its 06 form.
    void readerTakesEveryForm() {
        ValueReader r(hex("02 05  03 05 00  04 05 00 00 00  02 fb  03 fb ff  04 fb ff ff ff"
                          "06 02 41 42  0c 02 00 00 00 41 42"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(r.readInteger(), 5);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(r.readInteger(), -5);
        QCOMPARE(r.readStringBytes(), QByteArray("AB"));
        QCOMPARE(r.readStringBytes(), QByteArray("AB"));
        QVERIFY(r.atEnd());
    }

    // Untagged data carries no type byte. A bare string is one length byte and its bytes, so the
    // 300 'z' are clipped to 255 (length ff), and the empty one is just 00. Raw integers are
    // little-endian: -2 as int16 is fe ff.
    void untagged() {
        ValueWriter w;
        w.writeBareString("abc");
        w.writeBareString(QByteArray());
        w.writeBareString(QByteArray(300, 'z'));
        w.writeRaw("\x01\x02");
        w.writeRawByte(0xAB);
        w.writeRawInt16(-2);
        w.writeRawInt32(0x01020304);
        const QByteArray expected =
            hex("03 61 62 63 00 ff") + QByteArray(255, 'z') + hex("01 02 ab fe ff 04 03 02 01");
        QCOMPARE(w.data(), expected);

        ValueReader r(expected);
        QCOMPARE(r.readBareString(), QByteArray("abc"));
        QCOMPARE(r.readBareString(), QByteArray());
        QCOMPARE(r.readBareString(), QByteArray(255, 'z'));
        QCOMPARE(r.readRaw(2), hex("01 02"));
        QCOMPARE(r.readRawByte(), uint8_t(0xAB));
        QCOMPARE(r.readRawInt16(), int16_t(-2));
        // Remaining is 4 here: only the int32's bytes are left.
        QCOMPARE(r.remaining(), 4);
        QCOMPARE(r.readRawInt32(), 0x01020304);
        QVERIFY(r.atEnd());
        // Running out of data answers false instead of throwing.
        QVERIFY(!r.atListEnd()); // nothing left: not the end of a list
    }

    // A wrong tag raises "Invalid property value"; too few bytes raise "Stream read error". A
    // long-string length of 0x7fffffff or of -1 (ff ff ff ff) counts as too few bytes, not as a
    // bad value.
    void errors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid property value");
        const QString early = QStringLiteral("Stream read error");
        QTest::newRow("integer: string tag") << hex("06 01 41") << "integer" << invalid;
        QTest::newRow("integer: tag 05") << hex("05 00 00 00 00") << "integer" << invalid;
        QTest::newRow("integer: list end") << hex("00") << "integer" << invalid;
        QTest::newRow("integer: nothing") << QByteArray() << "integer" << early;
        QTest::newRow("integer: int8 cut") << hex("02") << "integer" << early;
        QTest::newRow("integer: int16 cut") << hex("03 05") << "integer" << early;
        QTest::newRow("integer: int32 cut") << hex("04 05 00 00") << "integer" << early;
        QTest::newRow("string: integer tag") << hex("02 05") << "string" << invalid;
        QTest::newRow("string: list start") << hex("01 00") << "string" << invalid;
        QTest::newRow("string: nothing") << QByteArray() << "string" << early;
        QTest::newRow("string: no length") << hex("06") << "string" << early;
        QTest::newRow("string: cut") << hex("06 05 41 42") << "string" << early;
        QTest::newRow("long string: cut length") << hex("0c 05 00") << "string" << early;
        QTest::newRow("long string: cut") << hex("0c 05 00 00 00 41 42") << "string" << early;
        QTest::newRow("long string: absurd") << hex("0c ff ff ff 7f 41 42") << "string" << early;
        QTest::newRow("long string: negative") << hex("0c ff ff ff ff 41 42") << "string" << early;
        QTest::newRow("list start: other tag") << hex("00") << "liststart" << invalid;
        QTest::newRow("list start: nothing") << QByteArray() << "liststart" << early;
        QTest::newRow("list end: other tag") << hex("01") << "listend" << invalid;
        QTest::newRow("list end: nothing") << QByteArray() << "listend" << early;
        QTest::newRow("bare string: cut") << hex("03 41") << "bare" << early;
        QTest::newRow("raw: cut") << hex("41 42") << "raw3" << early;
        QTest::newRow("raw int16: cut") << hex("41") << "int16" << early;
        // After the integer 5, no byte is left, so atListEnd is false and the next readInteger
        // runs out of data.
        QTest::newRow("list: no end") << hex("01 02 05") << "list" << early;
        // After the integer 5 comes a string tag (06) where the list end or an integer belongs, so
        // readInteger rejects the tag.
        QTest::newRow("list: wrong value") << hex("01 02 05 06 00 00") << "list" << invalid;
    }
    void errors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, what);
        QFETCH(QString, message);
        ValueReader r(bytes);
        // The row's "what" column picks which single read to attempt on the data.
        const std::function<void()> read = [&] {
            if (what == QLatin1String("integer"))
                r.readInteger();
            else if (what == QLatin1String("string"))
                r.readString();
            else if (what == QLatin1String("liststart"))
                r.readListStart();
            else if (what == QLatin1String("listend"))
                r.readListEnd();
            else if (what == QLatin1String("bare"))
                r.readBareString();
            else if (what == QLatin1String("raw3"))
                r.readRaw(3);
            else if (what == QLatin1String("int16"))
                r.readRawInt16();
            else if (what == QLatin1String("list")) { // a list of integers
                r.readListStart();
                while (!r.atListEnd())
                    r.readInteger();
                r.readListEnd();
            }
        };
        // Reaching QFAIL means the read returned normally; every row expects a StreamError.
        try {
            read();
            QFAIL("no error");
        } catch (const StreamError &e) {
            // Only the message text tells the two error kinds apart.
            QCOMPARE(QString::fromLatin1(e.what()), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestValueStream)
#include "tst_valuestream.moc"
