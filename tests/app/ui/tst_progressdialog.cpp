// The progress window: at most one at a time, its gauge, its position and the hourglass.

#include "app/ui/percentgauge.h"
#include "app/ui/progressdialog.h"
#include "support/ui/widgettest.h"

#include <QApplication>
#include <QTest>

using namespace gb;
using test::shoot;

class TestProgressDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At most one progress window exists: showWith returns the open one, retitled, and sets the
    // wait cursor. closeCurrent closes it and removes the cursor, and it does nothing when no
    // window is open.
    void percentDialog() {
        QVERIFY(!app::ProgressDialog::current());
        app::ProgressDialog *d = app::ProgressDialog::showWith(QStringLiteral("Importing"));
        QVERIFY(d);
        QCOMPARE(app::ProgressDialog::current(), d);
        QCOMPARE(app::ProgressDialog::showWith(QStringLiteral("Sorting")), d); // at most one
        QCOMPARE(d->windowTitle(), QStringLiteral("Sorting"));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCOMPARE(d->size(), QSize(357, 76));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(d->isVisible());
        app::PercentGauge *g = d->findChild<app::PercentGauge *>(QStringLiteral("Percent1"));
        QCOMPARE(g, d->gauge());
        QCOMPARE(g->geometry(), QRect(30, 21, 297, 33));
        QCOMPARE(g->percentColor(), QColor(0, 128, 0));
        QCOMPARE(g->font().pixelSize(), 13);
        QCOMPARE(d->position(), 0);
        QCOMPARE(d->total(), 0);

        // The gauge shows position over total as a rounded percent: 50 of 200 is 25, 51 of 200 is
        // 25.5 shown as 26, and any position at or past the total stays at 100.
        d->setTotal(200);
        d->setPosition(50);
        QCOMPARE(d->position(), 50);
        QCOMPARE(g->percentShaded(), 25);
        d->step();
        QCOMPARE(d->position(), 51);
        QCOMPARE(g->percentShaded(), 26); // 25.5 rounded
        d->setPosition(200);
        QCOMPARE(g->percentShaded(), 100);
        d->setPosition(300);
        QCOMPARE(g->percentShaded(), 100);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->setPosition(120);
        shoot(*d, QStringLiteral("percentdlg"));

        app::ProgressDialog::closeCurrent();
        QVERIFY(!app::ProgressDialog::current());
        QVERIFY(!QApplication::overrideCursor());
        app::ProgressDialog::closeCurrent(); // nothing open: nothing happens

        // A new window starts from zero again, with nothing left over from the one closed above.
        d = app::ProgressDialog::showWith(QStringLiteral("Copying"));
        g = d->gauge();
        QCOMPARE(g->percentShaded(), 0);
        d->setPosition(0); // the same position: nothing
        QCOMPARE(g->displayText(), QStringLiteral("0%"));
        // With a total of 0 there is no share to work out, so any move of the position shows as
        // complete.
        d->step(); // a total of 0 shows 100% once the position moves
        QCOMPARE(g->displayText(), QStringLiteral("100%"));
        app::ProgressDialog::closeCurrent();
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
