/*
 * Makes a push button and a tool button whose caption turns red while the pointer is over them, by
 * writing the ButtonText colour into their palette. An enter event lights the caption; a leave
 * event or disabling dims it. setHot never lights a disabled button and does nothing when the
 * state is unchanged. HotButton also starts a single-shot timer when it lights up, and after
 * kRecheckMs it dims the caption if the cursor is outside. If the cursor is still inside, nothing
 * restarts the timer, so there is one check for each light-up.
 */
#include "shell/ui/widgets/hotbutton.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace gb::shell {

namespace {

// Both the Active and Inactive groups are set, so the colour holds when the window loses focus.
// The Disabled group is left as it is.
void paintCaption(QWidget *w, bool hot) {
    QPalette pal = w->palette();
    const QColor c = hot ? QColor(Qt::red) : QColor(Qt::black);
    pal.setColor(QPalette::Active, QPalette::ButtonText, c);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, c);
    w->setPalette(pal);
}

} // namespace

// --- HotButton -------------------------------------------------------------------------------------

HotButton::HotButton(QWidget *parent) : QPushButton(parent) {
    init();
}

HotButton::HotButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    init();
}

void HotButton::init() {
    setObjectName(QStringLiteral("HotBtn"));
    // The timer is a child of the button and is deleted with it.
    m_recheck = new QTimer(this);
    m_recheck->setSingleShot(true);
    m_recheck->setInterval(kRecheckMs);
    connect(m_recheck, &QTimer::timeout, this, &HotButton::recheck);
    paintCaption(this, false);
}

void HotButton::setHot(bool hot) {
    // A disabled button is never lit, even when the pointer enters it.
    hot = hot && isEnabled();
    // Returning on no change keeps repeated enter events from restarting the timer.
    if (hot == m_hot)
        return;
    m_hot = hot;
    paintCaption(this, hot);
    if (hot)
        m_recheck->start();
    else
        m_recheck->stop();
}

void HotButton::recheck() {
    // QCursor::pos is global, so it is mapped into the button's own coordinates before the test
    // against rect().
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setHot(false);
}

void HotButton::enterEvent(QEnterEvent *event) {
    setHot(true);
    QPushButton::enterEvent(event);
}

void HotButton::leaveEvent(QEvent *event) {
    setHot(false);
    QPushButton::leaveEvent(event);
}

void HotButton::changeEvent(QEvent *event) {
    // Only disabling is handled; enabling leaves the caption black until the next enter event.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHot(false);
    QPushButton::changeEvent(event);
}

// --- HotSpeedButton --------------------------------------------------------------------------------

HotSpeedButton::HotSpeedButton(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("HotSpeedBtn"));
    setAutoRaise(true);
    // The existing comment covers focus. Unlike HotButton, this button has no recheck timer and
    // relies on leave events alone.
    setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    paintCaption(this, false);
}

void HotSpeedButton::setHot(bool hot) {
    hot = hot && isEnabled();
    if (hot == m_hot)
        return;
    m_hot = hot;
    paintCaption(this, hot);
}

void HotSpeedButton::enterEvent(QEnterEvent *event) {
    setHot(true);
    QToolButton::enterEvent(event);
}

void HotSpeedButton::leaveEvent(QEvent *event) {
    setHot(false);
    QToolButton::leaveEvent(event);
}

void HotSpeedButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHot(false);
    QToolButton::changeEvent(event);
}

} // namespace gb::shell
