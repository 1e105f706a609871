/*
 * Builds a pop-up calendar frame that deletes itself once closed. popUp sizes the frame, places it
 * below the anchor on the anchor's screen and focuses the calendar. A click, an activation or the
 * today button goes through pick, which emits datePicked and then closes. Cancel only closes.
 * hideEvent emits closed a single time, however the pop-up goes away, including a click outside,
 * which hides a Qt::Popup.
 */
#include "editors/ui/calendarpopup.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace gb::editors {

CalendarPopup::CalendarPopup(QWidget *owner) : QFrame(owner, Qt::Popup) {
    setObjectName(QStringLiteral("frmCalPop"));
    setAccessibleName(QStringLiteral("Calendar"));
    // The object is deleted after it closes, so a pointer kept to it must not be used after
    // closed().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setAccessibleName(QStringLiteral("Calendar"));
    m_calendar->setToolTip(kHint);
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Sundays in red, every other day in black; today on yellow.
    QTextCharFormat black;
    black.setForeground(Qt::black);
    // Saturday is set to black on purpose, because QCalendarWidget colours both weekend days red
    // by default.
    m_calendar->setWeekdayTextFormat(Qt::Saturday, black);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, red);
    // Starts from today's existing format so that only the background changes.
    QTextCharFormat today = m_calendar->dateTextFormat(QDate::currentDate());
    today.setBackground(Qt::yellow);
    m_calendar->setDateTextFormat(QDate::currentDate(), today);

    m_today = new QToolButton(this);
    m_today->setObjectName(QStringLiteral("today"));
    m_today->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_today->setToolTip(kTodayHint);
    m_today->setAccessibleName(kTodayHint);
    // The tool buttons never take the focus, so the keyboard stays in the calendar.
    m_today->setFocusPolicy(Qt::NoFocus);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancel->setToolTip(kCancelHint);
    m_cancel->setAccessibleName(QStringLiteral("Close Calendar"));
    m_cancel->setFocusPolicy(Qt::NoFocus);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_today);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);

    connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarPopup::pick);
    // activated comes from Enter or a double-click, so keyboard and mouse both pick.
    connect(m_calendar, &QCalendarWidget::activated, this, &CalendarPopup::pick);
    connect(m_today, &QToolButton::clicked, this, [this] { pick(QDate::currentDate()); });
    connect(m_cancel, &QToolButton::clicked, this, &QWidget::close);
}

CalendarPopup::~CalendarPopup() = default;

void CalendarPopup::setDate(const QDate &date) {
    // An invalid date opens on today, so the calendar always shows a selection.
    m_calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
}

QDate CalendarPopup::selectedDate() const {
    return m_calendar->selectedDate();
}

// Example: anchor x 900, popup 250 wide, screen right edge 1023 gives x 774. If the popup would
// pass the screen's bottom, it goes above the anchor instead.
QPoint CalendarPopup::placeBelow(const QRect &anchor, const QSize &popup, const QRect &screen) {
    int x = anchor.left();
    int y = anchor.bottom() + 1;
    if (x + popup.width() > screen.right() + 1)
        x = screen.right() + 1 - popup.width();
    // Applied after the right-edge shift, so a popup wider than the screen keeps its left edge on
    // screen.
    x = qMax(x, screen.left());
    if (y + popup.height() > screen.bottom() + 1)
        y = anchor.top() - popup.height();
    return {x, y};
}

void CalendarPopup::popUp(const QRect &anchor) {
    // Lays the frame out first, so size() gives the real size used for placement.
    adjustSize();
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    move(placeBelow(anchor, size(), area));
    show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void CalendarPopup::pick(const QDate &date) {
    Q_EMIT datePicked(date);
    // The signal is emitted before close, so receivers run while the popup is still shown.
    close();
}

void CalendarPopup::hideEvent(QHideEvent *event) {
    QFrame::hideEvent(event);
    // Hides can repeat before deletion; the flag makes closed fire once.
    if (!m_closedSent) {
        m_closedSent = true;
        Q_EMIT closed();
    }
}

} // namespace gb::editors
