// Stored text is Windows-1252: every character it holds is one byte and back, the five
// unassigned bytes come back as they went, and what it cannot hold becomes "?". Characters
// beyond ASCII are tried at every place of short and longer texts (the encoder takes ASCII
// several characters at a time).

#include "exchange/valueformat.h"
#include "platform/text/codepage.h"

#include <QTest>

using namespace gb;

class TestCodepage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachCharacterAtEachPlace_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<bool>("held");
        QTest::newRow("e acute") << QStringLiteral("é") << QByteArray("\xE9") << true;
        QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80") << true;
        QTest::newRow("s caron") << QStringLiteral("š") << QByteArray("\x9A") << true;
        QTest::newRow("y diaeresis") << QStringLiteral("ÿ") << QByteArray("\xFF") << true;
        QTest::newRow("no-break space") << QStringLiteral("\u00A0") << QByteArray("\xA0") << true;
        QTest::newRow("unassigned 0x81") << QStringLiteral("\u0081") << QByteArray("\x81") << true;
        QTest::newRow("C1 control 0x85") << QStringLiteral("\u0085") << QByteArray("?") << false;
        QTest::newRow("omega") << QStringLiteral("Ω") << QByteArray("?") << false;
        QTest::newRow("last ASCII") << QStringLiteral("\u007F") << QByteArray("\x7F") << true;
        QTest::newRow("NUL") << QString(QChar(0)) << QByteArray(1, '\0') << true;
    }
    void eachCharacterAtEachPlace() {
        QFETCH(QString, character);
        QFETCH(QByteArray, byte);
        QFETCH(bool, held);
        for (int length = 1; length <= 11; ++length)
            for (int at = 0; at < length; ++at) {
                QString text(length, QLatin1Char('a'));
                for (int i = 0; i < length; ++i)
                    text[i] = QLatin1Char(char('a' + i));
                text[at] = character.at(0);
                QByteArray expected = text.toLatin1();
                expected[at] = byte.at(0);
                const QByteArray stored = text::toCp1252(text);
                QCOMPARE(stored, expected);
                if (held)
                    QCOMPARE(text::fromCp1252(stored), text);
                QCOMPARE(exchange::notInCp1252(text), held ? QString() : character);
            }
    }
};

QTEST_GUILESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
