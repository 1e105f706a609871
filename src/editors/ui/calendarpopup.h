#pragma once

#include <QDate>
#include <QFrame>
#include <QRect>
#include <QString>

class QCalendarWidget;
class QToolButton;

namespace gb::editors {

// The small month calendar a date editor drops down below itself. A day clicked, or Enter on
// the selected day, picks that day; the confirm button picks today; the cancel button and Esc
// close it without a choice. It closes itself after a choice and deletes itself when closed.
class CalendarPopup : public QFrame {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kHint = QStringLiteral("Click on a Day to update Date Field");
    static inline const QString kTodayHint = QStringLiteral("Set Today Date");
    static inline const QString kCancelHint = QStringLiteral("Close Calendar Without Updating Date Field.");

    explicit CalendarPopup(QWidget *owner);
    ~CalendarPopup() override;

    // The day shown selected; an invalid date selects today.
    void setDate(const QDate &date);
    QDate selectedDate() const;

    QCalendarWidget *calendar() const { return m_calendar; }
    QToolButton *todayButton() const { return m_today; }
    QToolButton *cancelButton() const { return m_cancel; }

    // Shows the calendar below anchor (global coordinates), left-aligned with it, kept on the
    // screen that holds anchor.
    void popUp(const QRect &anchor);

    // Where a popup of the given size goes for an anchor on a screen's available area: just
    // below the anchor, left-aligned with it; moved left to stay on the screen, and above the
    // anchor when there is no room below.
    static QPoint placeBelow(const QRect &anchor, const QSize &popup, const QRect &screen);

Q_SIGNALS:
    void datePicked(const QDate &date);
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void pick(const QDate &date);

    QCalendarWidget *m_calendar = nullptr;
    QToolButton *m_today = nullptr;
    QToolButton *m_cancel = nullptr;
    bool m_closedSent = false;
};

} // namespace gb::editors
