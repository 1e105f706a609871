#include "app/ignorederror.h"

#include <QTest>
#include <stdexcept>

class TestIgnoredError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Off by default; switched on by a logging rule, each ignored error is one line naming where.
    void ignoredErrorsAreTracedOnlyWhenAskedFor() {
        QVERIFY(!lcIgnoredErrors().isInfoEnabled());
        gb::app::ignoreError("closing", std::runtime_error("the disk is full")); // says nothing
        QLoggingCategory::setFilterRules(QStringLiteral("gearbook.ignored.info=true"));
        QVERIFY(lcIgnoredErrors().isInfoEnabled());
        QTest::ignoreMessage(QtInfoMsg, "closing: the disk is full");
        gb::app::ignoreError("closing", std::runtime_error("the disk is full"));
        QLoggingCategory::setFilterRules(QString());
    }
};

QTEST_GUILESS_MAIN(TestIgnoredError)
#include "tst_ignorederror.moc"
