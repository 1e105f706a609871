// The calendar that the date editor's button opens: picking a day, Today and Cancel, a read-only
// editor, and where it goes on the screen.

#include "editors/ui/calendarpopup.h"
#include "editors/ui/dateedit.h"
#include "support/ui/editortest.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace gb;
using namespace gb::editors;
using test::showActive;

namespace {

// The calendar's table of days, which takes the keys.
QWidget *calendarView(CalendarPopup *popup) {
    return popup->calendar()->findChild<QAbstractItemView *>();
}

} // namespace

class TestCalendarPopup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void calendarPicksDate();
    void calendarTodayAndCancel();
    void calendarLeavesReadOnlyEditorAlone();
    void calendarPlacement_data();
    void calendarPlacement();
};

void TestCalendarPopup::calendarPicksDate() {
    QWidget window;
    auto *e = new DateEdit(&window);
    e->setDateSeparator(QLatin1Char('/'));
    e->setDate(QDate(2024, 3, 15));
    QVERIFY(showActive(window));
    QVERIFY(!e->calendarPopup());
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->selectedDate(), QDate(2024, 3, 15));
    QCOMPARE(popup->calendar()->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(popup->calendar()->toolTip(), QStringLiteral("Click on a Day to update Date Field"));

    QWidget *view = calendarView(popup);
    QVERIFY(view);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2024, 3, 16));
    // The window's focus goes back to the editor (the offscreen platform activates no window
    // after a popup, so the window's own focus is what can be checked).
    QTRY_COMPARE(window.focusWidget(), e->edit());
    QCOMPARE(e->edit()->cursorPosition(), 0);
}

void TestCalendarPopup::calendarTodayAndCancel() {
    QWidget window;
    auto *e = new DateEdit(&window);
    QVERIFY(showActive(window));

    // An empty editor opens on today.
    e->showCalendar();
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup);
    QCOMPARE(popup->selectedDate(), QDate::currentDate());
    QCOMPARE(popup->todayButton()->toolTip(), QStringLiteral("Set Today Date"));
    QCOMPARE(popup->cancelButton()->toolTip(), QStringLiteral("Close Calendar Without Updating Date Field."));
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QVERIFY(e->date().isNull());

    e->setDate(QDate(2001, 5, 6));
    e->showCalendar();
    popup = e->calendarPopup();
    QTest::keyClick(calendarView(popup), Qt::Key_Escape);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2001, 5, 6));

    e->showCalendar();
    popup = e->calendarPopup();
    QTest::mouseClick(popup->todayButton(), Qt::LeftButton);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate::currentDate());
}

void TestCalendarPopup::calendarLeavesReadOnlyEditorAlone() {
    QWidget window;
    auto *e = new DateEdit(&window);
    e->setDate(QDate(2020, 7, 1));
    e->setReadOnly(true);
    QVERIFY(showActive(window));
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QPointer<CalendarPopup> popup = e->calendarPopup();
    QVERIFY(popup); // it opens, to look at
    QTest::keyClick(calendarView(popup), Qt::Key_Right);
    QTest::keyClick(calendarView(popup), Qt::Key_Return);
    QTRY_VERIFY(!popup);
    QCOMPARE(e->date(), QDate(2020, 7, 1));
}

void TestCalendarPopup::calendarPlacement_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("below") << QRect(100, 100, 120, 22) << QPoint(100, 122);
    QTest::newRow("moved left") << QRect(900, 100, 120, 22) << QPoint(800, 122);
    QTest::newRow("above") << QRect(100, 700, 120, 22) << QPoint(100, 550);
    QTest::newRow("kept on the screen") << QRect(-50, 100, 120, 22) << QPoint(0, 122);
}

void TestCalendarPopup::calendarPlacement() {
    QFETCH(QRect, anchor);
    QFETCH(QPoint, place);
    // A 200 x 150 calendar on a 1000 x 800 screen.
    QCOMPARE(CalendarPopup::placeBelow(anchor, QSize(200, 150), QRect(0, 0, 1000, 800)), place);
}

QTEST_MAIN(TestCalendarPopup)
#include "tst_calendarpopup.moc"
