#include "shell/ui/widgets/hotbutton.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>

namespace gb::shell {

namespace {

void paintCaption(QWidget *w, bool hot) {
    QPalette pal = w->palette();
    const QColor c = hot ? QColor(Qt::red) : QColor(Qt::black);
    pal.setColor(QPalette::Active, QPalette::ButtonText, c);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, c);
    w->setPalette(pal);
}

} // namespace

// --- THotBtn -------------------------------------------------------------------------------------

THotBtn::THotBtn(QWidget *parent) : QPushButton(parent) {
    init();
}

THotBtn::THotBtn(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    init();
}

void THotBtn::init() {
    setObjectName(QStringLiteral("HotBtn"));
    m_recheck = new QTimer(this);
    m_recheck->setSingleShot(true);
    m_recheck->setInterval(kRecheckMs);
    connect(m_recheck, &QTimer::timeout, this, &THotBtn::recheck);
    paintCaption(this, false);
}

void THotBtn::setHot(bool hot) {
    hot = hot && isEnabled();
    if (hot == m_hot)
        return;
    m_hot = hot;
    paintCaption(this, hot);
    if (hot)
        m_recheck->start();
    else
        m_recheck->stop();
}

void THotBtn::recheck() {
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setHot(false);
}

void THotBtn::enterEvent(QEnterEvent *event) {
    setHot(true);
    QPushButton::enterEvent(event);
}

void THotBtn::leaveEvent(QEvent *event) {
    setHot(false);
    QPushButton::leaveEvent(event);
}

void THotBtn::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHot(false);
    QPushButton::changeEvent(event);
}

// --- THotSpeedBtn --------------------------------------------------------------------------------

THotSpeedBtn::THotSpeedBtn(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("HotSpeedBtn"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    paintCaption(this, false);
}

void THotSpeedBtn::setHot(bool hot) {
    hot = hot && isEnabled();
    if (hot == m_hot)
        return;
    m_hot = hot;
    paintCaption(this, hot);
}

void THotSpeedBtn::enterEvent(QEnterEvent *event) {
    setHot(true);
    QToolButton::enterEvent(event);
}

void THotSpeedBtn::leaveEvent(QEvent *event) {
    setHot(false);
    QToolButton::leaveEvent(event);
}

void THotSpeedBtn::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHot(false);
    QToolButton::changeEvent(event);
}

} // namespace gb::shell
