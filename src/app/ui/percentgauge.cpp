/*
 * Paints the percentage gauge and makes it readable by assistive technology. Each setter first
 * clamps or compares its value and does nothing when it is unchanged. A change of percent,
 * ShowPercent or caption goes through textChanged, which refreshes the accessible description from
 * displayText and schedules a repaint. paintEvent draws the sunken well, splits the inner area at
 * boundary() into a shaded and a white part, then centres displayText across both. A factory in
 * the anonymous namespace, installed by the first constructor, gives each PercentGauge a
 * progress-bar accessible interface that reports values from 0 to 100.
 */
#include "app/ui/percentgauge.h"

#include <QAccessibleWidget>


#include <QEvent>
#include <QPainter>
#include <cmath>

namespace gb::app {

namespace {

// Exposes the gauge as a read-only progress bar: the value interface reports percentShaded in the
// range 0 to 100, and the Value text is the same string that is written on the gauge.
class PercentAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PercentAccessible(PercentGauge *gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    PercentGauge *gauge() const { return static_cast<PercentGauge *>(widget()); }

    // Value-interface queries are answered with this object itself, since it inherits both
    // interfaces; every other interface type falls back to the widget's own.
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return gauge()->displayText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return gauge()->percentShaded(); }
    void setCurrentValue(const QVariant &) override {} // a gauge takes no input
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Qt calls this for each object that needs an accessible interface; anything that is not a
// PercentGauge gets nullptr and is left to Qt's other factories or its defaults.
QAccessibleInterface *gaugeFactory(const QString &, QObject *object) {
    if (auto *p = qobject_cast<PercentGauge *>(object))
        return new PercentAccessible(p);
    return nullptr;
}

// The function-local static makes the install happen only on the first call, however many gauges
// are built.
void installGaugeAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(gaugeFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// No event is built when no assistive client is listening.
void notifyValue(QWidget *widget, const QVariant &value) {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent e(widget, value);
    QAccessible::updateAccessibility(&e);
}

void notifyName(QWidget *widget) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent e(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
}

} // namespace


PercentGauge::PercentGauge(QWidget *parent) : QWidget(parent) {
    installGaugeAccessibility();
    setObjectName(QStringLiteral("Percent"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Progress"));
    setAccessibleDescription(displayText());
    resize(sizeHint());
}

void PercentGauge::setPercentShaded(int percent) {
    // Clamping comes before the comparison, so 130 and 100 count as the same value: after 100, a
    // call with 130 returns early without a repaint or a notification.
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    textChanged();
    notifyValue(this, m_percent);
}

void PercentGauge::setPercentColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PercentGauge::setShowPercent(bool on) {
    if (on == m_showPercent)
        return;
    m_showPercent = on;
    textChanged();
}

void PercentGauge::setCaption(const QString &caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    // An empty caption falls back to the default accessible name that the constructor set.
    setAccessibleName(caption.isEmpty() ? QStringLiteral("Progress") : caption);
    notifyName(this);
    textChanged();
}

void PercentGauge::textChanged() {
    setAccessibleDescription(displayText());
    update();
}

QString PercentGauge::displayText() const {
    return m_showPercent ? QString::number(m_percent) + QLatin1Char('%') : m_caption;
}

// Two pixels are kept at each end for the well and the outline. For a 297-pixel-wide gauge at 50%,
// lround(293 * 0.5) is 147 (146.5 rounds away from zero), plus 2 gives 149. At 0% the result is 2,
// and at 100% it is length - 2.
int PercentGauge::boundary() const {
    const int length = isHorizontal() ? width() : height();
    return int(std::lround((length - 4) * m_percent / 100.0)) + 2;
}

void PercentGauge::changeEvent(QEvent *event) {
    // A new font changes the text's size, so the gauge repaints to centre it again.
    if (event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void PercentGauge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = width();
    const int h = height();

    // The well: grey from the bottom-left corner up the left edge and along the top, white down
    // the right edge and back along the bottom. Each stroke stops short of the corner the next
    // one starts from, so the top-right corner is white and the bottom-left one grey.
    if (w >= 2 && h >= 2) {
        p.setPen(kGrey);
        p.drawLine(0, h - 1, 0, 1);
        p.drawLine(0, 0, w - 2, 0);
        p.setPen(Qt::white);
        p.drawLine(w - 1, 0, w - 1, h - 2);
        p.drawLine(w - 1, h - 1, 1, h - 1);
    }

    // Rectangles run from their first corner up to, not including, the second, so the shaded
    // and the unshaded part meet without overlapping.
    auto box = [&p](int left, int top, int right, int bottom, const QColor &outline, const QColor &fill) {
        // Empty or inverted spans are skipped. This happens to the unshaded part at 100%, where
        // boundary() equals w - 2.
        if (right <= left || bottom <= top)
            return;
        const QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
        p.fillRect(r, outline);
        // A box too thin to have an inside is drawn in its outline colour only.
        if (r.width() > 2 && r.height() > 2)
            p.fillRect(r.adjusted(1, 1, -1, -1), fill);
    };
    const int b = boundary();
    if (isHorizontal()) {
        // The unshaded part is white with a black outline. The shaded part uses the gauge colour
        // for both outline and fill, so it looks solid.
        box(b, 1, w - 2, h - 2, Qt::black, Qt::white);
        box(1, 1, b, h - 2, m_color, m_color);
    } else {
        box(1, b, w - 2, h - 2, Qt::black, Qt::white);
        box(1, 1, w - 2, b, m_color, m_color);
    }

    const QString text = displayText();
    if (text.isEmpty())
        return;
    const QFontMetrics fm(font());
    // The text is centred in the whole widget, not in either part, so it straddles the boundary;
    // its baseline is the top of the centred text box plus the ascent.
    const int x = (w - fm.horizontalAdvance(text)) / 2;
    const int y = (h - fm.height()) / 2;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

} // namespace gb::app
