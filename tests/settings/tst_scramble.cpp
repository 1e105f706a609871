// Stored strings: a length byte and the characters XORed with the ten-byte key.

#include "settings/scramble.h"
#include "settings/valuestream.h"

#include "support/dbtestutil.h"

#include <QTest>

using namespace gb::settings;

namespace {

using gb::test::hex;

} // namespace

class TestScramble : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text with its stored form: a length byte, then one scrambled byte per
    // character.
    void knownStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        // Worked out by hand: S^03 u^07 p^0B e^04 r^09 v^0D i^02 s^08 o^0C r^06, then 1^03 again.
        QTest::newRow("wraps the key")
            << QStringLiteral("Supervisor1") << hex("0b 50 72 7b 61 7b 7b 6b 7b 63 74 32");
        QTest::newRow("folder") << QStringLiteral("C:\\Data") << hex("07 40 3d 57 40 68 79 63");
        QTest::newRow("Office") << QStringLiteral("Office") << hex("06 4c 61 6d 6d 6a 68");
        QTest::newRow("empty") << QString() << hex("00");
        // Characters outside ASCII still take one byte each, so two characters store as a length
        // of 2 followed by two bytes.
        QTest::newRow("windows-1252") << QStringLiteral(u"é€") << hex("02 ea 87");
    }
    void knownStrings() {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        // Each row is checked four ways: encode, decode from a buffer, and the stream writer and
        // reader.
        QCOMPARE(encodeStoredString(text), stored);
        qsizetype pos = 0;
        QCOMPARE(decodeStoredString(stored, pos), text);
        // Decoding moves pos past the length byte and every character.
        QCOMPARE(pos, stored.size());

        ValueWriter w;
        writeStoredString(w, text);
        QCOMPARE(w.data(), stored);
        ValueReader r(stored);
        QCOMPARE(readStoredString(r), text);
        // The stream reader also consumes the whole stored form.
        QVERIFY(r.atEnd());
    }

    void scrambleIsItsOwnInverse() {
        // scramble works on the characters alone, with no length byte.
        QCOMPARE(scramble("Supervisor1"), hex("50 72 7b 61 7b 7b 6b 7b 63 74 32"));
        QCOMPARE(scramble(scramble("any bytes at all, longer than the key")),
                 QByteArray("any bytes at all, longer than the key"));
        // Scrambling ten zero bytes gives the key bytes themselves, since XOR with zero changes
        // nothing.
        QCOMPARE(scramble(QByteArray(10, '\0')), hex("03 07 0b 04 09 0d 02 08 0c 06"));
        QCOMPARE(scramble(QByteArray()), QByteArray());
    }

    void longValueIsCut() {
        const QString text(300, QLatin1Char('a'));
        const QByteArray stored = encodeStoredString(text);
        // 300 characters are cut to 255 so the length fits its byte: 1 + 255 = 256.
        QCOMPARE(stored.size(), 256);
        QCOMPARE(uint8_t(stored[0]), uint8_t(255));
        qsizetype pos = 0;
        QCOMPARE(decodeStoredString(stored, pos), QString(255, QLatin1Char('a')));
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("end");
        // pos always moves past the full claimed length, or to the end of the data when fewer
        // bytes remain; it never stops at the zero byte.
        QTest::newRow("followed by more")
            << hex("02 4c 61 ff ff") << qsizetype(0) << QStringLiteral("Of") << qsizetype(3);
        QTest::newRow("at an offset")
            << hex("ff 02 4c 61") << qsizetype(1) << QStringLiteral("Of") << qsizetype(4);
        // The stored bytes end at the first zero byte, before unscrambling.
        QTest::newRow("zero byte cuts")
            << hex("03 41 00 42 ff") << qsizetype(0) << QStringLiteral("B") << qsizetype(4);
        QTest::newRow("zero first") << hex("02 00 42") << qsizetype(0) << QString() << qsizetype(3);
        // A stored byte equal to its key byte unscrambles to zero and is kept.
        QTest::newRow("key byte kept")
            << hex("02 03 4a") << qsizetype(0) << QStringLiteral(u"\0M") << qsizetype(3);
        // A length of 5 with three bytes after it gives an empty string, not the part that is
        // there.
        QTest::newRow("cut inside") << hex("05 4c 61 6d") << qsizetype(0) << QString() << qsizetype(4);
        QTest::newRow("length only") << hex("05") << qsizetype(0) << QString() << qsizetype(1);
        QTest::newRow("nothing") << QByteArray() << qsizetype(0) << QString() << qsizetype(0);
        // Starting at the end reads nothing and leaves pos where it was.
        QTest::newRow("past the end") << hex("00") << qsizetype(1) << QString() << qsizetype(1);
    }
    void reading() {
        QFETCH(QByteArray, data);
        QFETCH(qsizetype, start);
        QFETCH(QString, text);
        QFETCH(qsizetype, end);
        qsizetype pos = start;
        QCOMPARE(decodeStoredString(data, pos), text);
        QCOMPARE(pos, end);
    }

    void streamReadingFailsOnEarlyEnd() {
        ValueReader r(hex("05 4c 61"));
        // Where decodeStoredString returns empty for a cut string, the stream reader throws
        // StreamError instead.
        QVERIFY_THROWS_EXCEPTION(StreamError, readStoredString(r));
    }
};

QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
