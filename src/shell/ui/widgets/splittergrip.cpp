/*
 * Drags a window's splitter. start records the splitter and the panel, move tracks the mouse as
 * one coordinate in the window, and finish resizes the panel and ends the drag. A SplitMarker
 * child covering the whole window paints a half-tone line at markerRect while the drag lasts. move
 * and finish do nothing unless start has run, and finish clears the state so a new start is
 * needed.
 */
#include "shell/ui/widgets/splittergrip.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace gb::shell {

// The transparent layer over the window that carries the marker line.
class SplitMarker : public QWidget {
public:
    explicit SplitMarker(QWidget *window) : QWidget(window) {
        setObjectName(QStringLiteral("SplitMarker"));
        setAccessibleName(QStringLiteral("Splitter position"));
        // The overlay covers the whole window, so it must let the mouse through to the splitter
        // holding the drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    QRect line;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // A half-tone line, as a drag line over any colour should look.
        p.fillRect(line, QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

SplitterGrip::SplitterGrip(QWidget *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("SplitControl"));
    m_marker = new SplitMarker(window);
}

SplitterGrip::~SplitterGrip() = default;

QWidget *SplitterGrip::markerWidget() const {
    return m_marker;
}

bool SplitterGrip::isVertical() const {
    return m_splitter && m_splitter->height() > m_splitter->width();
}

void SplitterGrip::start(QWidget *splitter, QWidget *panel) {
    if (!splitter || !panel)
        return;
    m_splitter = splitter;
    m_panel = panel;
    const QPoint origin = splitter->mapTo(m_window, QPoint(0, 0));
    // x for a vertical splitter and y otherwise; for example, a vertical splitter at window x 200
    // puts the marker at 200.
    m_position = isVertical() ? origin.x() : origin.y();
    // The splitter's own press keeps the mouse with it until the button comes up.
    m_marker->setGeometry(m_window->rect());
    m_marker->line = markerRect();
    m_marker->raise();
    m_marker->show();
    m_marker->update();
}

void SplitterGrip::move(int x, int y) {
    if (!inProgress())
        return;
    const QPoint at = m_splitter->mapTo(m_window, QPoint(x, y));
    const int position = isVertical() ? at.x() : at.y();
    if (position == m_position)
        return;
    m_position = position;
    m_marker->line = markerRect();
    m_marker->raise();
    m_marker->update();
}

QRect SplitterGrip::markerRect() const {
    if (!inProgress())
        return {};
    const QRect s(m_splitter->mapTo(m_window, QPoint(0, 0)), m_splitter->size());
    if (isVertical())
        return QRect(QPoint(m_position, s.top() + 2), QPoint(m_position + s.width() - 1, s.bottom() - 4));
    return QRect(QPoint(s.left() + 2, m_position), QPoint(s.right() - 4, m_position + s.height() - 1));
}

int SplitterGrip::finish() {
    if (!inProgress())
        return 0;
    const bool vertical = isVertical();
    const QPoint marker = vertical ? QPoint(m_position, 0) : QPoint(0, m_position);
    const QPoint inPanel = m_panel ? m_panel->mapFrom(m_window, marker) : QPoint();
    m_marker->hide();
    m_marker->line = QRect();
    // The grab is released only if the splitter still holds it, so no other widget's grab is
    // dropped.
    if (QWidget::mouseGrabber() == m_splitter)
        m_splitter->releaseMouse();
    int amount = 0;
    if (m_panel) {
        // For example, a marker at window x 150 over a panel whose left edge is at window x 100
        // gives 50, and a 300-wide panel becomes 250; a marker before the panel's edge gives a
        // negative amount that widens the panel, and the width is clamped at zero.
        amount = vertical ? inPanel.x() : inPanel.y();
        if (vertical)
            m_panel->resize(std::max(0, m_panel->width() - amount), m_panel->height());
        else
            m_panel->resize(m_panel->width(), std::max(0, m_panel->height() - amount));
    }
    m_splitter = nullptr;
    m_panel = nullptr;
    return amount;
}

} // namespace gb::shell
