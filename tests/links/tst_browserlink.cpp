// The road to the web browser: addresses go to the opener in place, and a site's main page is
// opened some time after it was made, only when the file is still there.

#include "links/browserlink.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gb;

// init swaps the URL opener for a recorder of every address, and cleanup puts the earlier opener
// back. Each test therefore starts with an empty m_opened.
class TestBrowserLink : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;
    // Holds the opener that setUrlOpener returned, so cleanup can restore it.
    links::UrlOpener m_previous;

private Q_SLOTS:
    void init() {
        m_opened.clear();
        m_previous = links::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() { links::setUrlOpener(m_previous); }

    void invalidAddressIsNotOpened() {
        // An empty QUrl is refused without reaching the opener. m_opened ends up holding only the
        // second address.
        QVERIFY(!links::openUrl(QUrl()));
        QVERIFY(links::openUrl(QUrl(QStringLiteral("https://example.org/"))));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
    }

    void mainPageOpensAfterTheDelay_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("contextGone");
        QTest::addColumn<bool>("opened");
        // The page is opened only when the file still exists and the context object is still alive
        // once the delay has passed.
        QTest::newRow("page there") << true << false << true;
        QTest::newRow("page removed meanwhile") << false << false << false;
        QTest::newRow("window closed meanwhile") << true << true << false;
    }
    void mainPageOpensAfterTheDelay() {
        QFETCH(bool, fileThere);
        QFETCH(bool, contextGone);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("index.htm"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A unique_ptr lets the test destroy the context in the middle of the delay.
        auto context = std::make_unique<QObject>();
        constexpr int kDelayMs = 1000;
        links::viewPageLater(page, context.get(), kDelayMs);
        // 50 ms is well inside the 1000 ms delay, so nothing may be opened yet.
        QTest::qWait(50);
        QVERIFY(m_opened.isEmpty()); // not before its time
        if (!fileThere)
            QVERIFY(QFile::remove(page));
        if (contextGone)
            context.reset();
        if (opened) {
            QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, 10 * kDelayMs);
            QCOMPARE(m_opened.constFirst(), QUrl(QStringLiteral("file://") + page));
        } else {
            // Waits past the delay with 500 ms to spare before checking that nothing was opened.
            QTest::qWait(kDelayMs + 500);
            QVERIFY(m_opened.isEmpty());
        }
    }
};

QTEST_MAIN(TestBrowserLink)
#include "tst_browserlink.moc"
