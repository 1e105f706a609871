/*
 * Paints a flat button by hand and drives it from mouse and keys. Pressing sets m_down, through
 * m_tracking for the left mouse button or m_heldKey for Space, or Enter on the default button.
 * Releasing over the button, or releasing the held key while still down, ends in click(). In
 * StayDown mode click() selects the button. setSelected keeps at most one selected button per
 * parent through a QPointer stored in a dynamic property of that parent. Painting runs in order:
 * face and bevel, then content, then focus dots, using colours chosen from the focus, selection
 * and enabled states.
 */
#include "shell/ui/widgets/colorbutton.h"

#include "shell/ui/widgets/bookaccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>

namespace gb::shell {

ColorButton::ColorButton(QWidget *parent) : QWidget(parent) {
    installBookAccessibility();
    setObjectName(QStringLiteral("ColorButton"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Button"));
    resize(sizeHint());
}

ColorButton::~ColorButton() = default;

void ColorButton::setCaption(const QString &caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The caption names the button; "&" marks no mnemonic here but is dropped for the reader.
    setAccessibleName(caption.isEmpty() ? QStringLiteral("Button")
                                        : QString(caption).remove(QLatin1Char('&')));
    notifyAccessibleName(this);
    update();
}

// Equal colours return early, so setting an unchanged property causes no repaint.
void ColorButton::setColour(QColor &member, const QColor &c) {
    if (member == c)
        return;
    member = c;
    update();
}

void ColorButton::setStayDown(bool on) {
    if (on == m_stayDown)
        return;
    m_stayDown = on;
    update();
}

ColorButton *ColorButton::selectedUnder(const QWidget *parent) {
    if (!parent)
        return nullptr;
    // The parent holds a QPointer, so after the selected button is destroyed the property reads as
    // null rather than as a dangling pointer.
    return qobject_cast<ColorButton *>(parent->property(kSelectedProperty).value<QPointer<QObject>>().data());
}

void ColorButton::setSelected(bool on) {
    QWidget *owner = parentWidget();
    if (on) {
        // The old selection is cleared first; its own setSelected(false) finds itself recorded on
        // the parent and empties the property before this button records itself.
        ColorButton *previous = selectedUnder(owner);
        if (previous && previous != this)
            previous->setSelected(false);
        if (owner)
            owner->setProperty(kSelectedProperty, QVariant::fromValue(QPointer<QObject>(this)));
    } else if (owner && selectedUnder(owner) == this) {
        owner->setProperty(kSelectedProperty, QVariant::fromValue(QPointer<QObject>()));
    }
    // The parent record is written before this early return, so selecting an already selected
    // button still re-asserts it; the repaint, the accessibility event and selectedChanged happen
    // only on a real change.
    if (on == m_selected)
        return;
    m_selected = on;
    update();
    notifyAccessibleState(this);
    Q_EMIT selectedChanged(on);
}

QColor ColorButton::currentTextColor() const {
    if (!isEnabled())
        return kGrey;
    // Focus, or selection in StayDown mode, switches to the selected pair of colours; disabled
    // buttons ignore both and use grey on silver.
    return (hasFocus() || (m_selected && m_stayDown)) ? m_selTextColor : m_textColor;
}

QColor ColorButton::currentBgndColor() const {
    if (!isEnabled())
        return kSilver;
    return (hasFocus() || (m_selected && m_stayDown)) ? m_selBgndColor : m_bgndColor;
}

void ColorButton::click() {
    if (m_stayDown)
        setSelected(true);
    Q_EMIT clicked();
}

void ColorButton::setDown(bool down) {
    if (down == m_down)
        return;
    m_down = down;
    update();
    notifyAccessibleState(this);
}

// --- drawing -----------------------------------------------------------------------------------

void ColorButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintFace(p);
    paintContent(p);
    paintFocus(p);
}

// For the default 75 by 25 button the black fill covers it all and the face fill covers the 69 by
// 19 area at (3, 3); the bevel rectangle b is 71 by 21 at (2, 2).
void ColorButton::paintFace(QPainter &p) const {
    const QRect r = rect();
    // The face in the background colour inside a black frame three pixels wide.
    p.fillRect(r, Qt::black);
    p.fillRect(r.adjusted(3, 3, -3, -3), currentBgndColor());

    // The bevel, two pixels in: the inner pixel of the frame becomes its edge.
    QRect b = r.adjusted(2, 2, -2, -2);
    // For a button only a few pixels wide or tall there is no room for a bevel, and only the black
    // frame and face are drawn.
    if (b.width() < 2 || b.height() < 2)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    if (isSunken()) {
        p.fillRect(b, currentBgndColor());
        p.setPen(kGrey);
        p.drawLine(b.left(), b.top(), b.right(), b.top());
        p.drawLine(b.left(), b.top(), b.left(), b.bottom());
        return;
    }
    // Shrinking b by one pixel leaves the ring at two pixels in unpainted, so that ring stays
    // black from the first fill.
    if (hasFocus() && isEnabled())
        b.adjust(1, 1, -1, -1); // the frame looks heavier around the focused button
    if (b.width() < 2 || b.height() < 2)
        return;
    p.fillRect(b, currentBgndColor());
    p.setPen(kGrey);
    p.drawLine(b.right(), b.top(), b.right(), b.bottom());
    p.drawLine(b.left(), b.bottom(), b.right(), b.bottom());
    p.setPen(Qt::white); // drawn last, so the corners where the edges meet stay white
    p.drawLine(b.left(), b.top(), b.right(), b.top());
    p.drawLine(b.left(), b.top(), b.left(), b.bottom());
}

void ColorButton::paintContent(QPainter &p) const {
    if (m_caption.isEmpty())
        return;
    // A sunken button shifts its caption one pixel right and down, so it looks pushed in.
    const int shift = isSunken() ? 1 : 0;
    const QRect area = rect().adjusted(4, 2, -4, -2).translated(shift, shift);
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(m_caption);
    const int th = fm.height();
    // Centred in the area, for example 4 + (67 - 40) / 2 = 17 for a 40-pixel caption on a 75-pixel
    // button; std::max pins a caption wider than the area to the left edge, and the clip then cuts
    // its right end.
    const int x = std::max(area.left(), area.left() + (area.width() - tw) / 2);
    const int y = std::max(area.top(), area.top() + (area.height() - th) / 2);
    p.save();
    p.setClipRect(area);
    p.setFont(font());
    p.setPen(currentTextColor());
    p.drawText(QPoint(x, y + fm.ascent()), m_caption);
    p.restore();
}

void ColorButton::paintFocus(QPainter &p) const {
    // Buttons 16 pixels tall or less get no focus dots; their colours alone mark the focus.
    if (!hasFocus() || !isEnabled() || height() <= 16)
        return;
    const int shift = isSunken() ? 1 : 0;
    // On a 75 by 25 button the dots run around the 63 by 17 rectangle at (6, 4), shifted one pixel
    // when the button is sunken.
    const QRect f = rect().adjusted(6, 4, -6, -4).translated(shift, shift);
    if (f.width() < 1 || f.height() < 1)
        return;
    // Every other pixel black, counted along the rectangle so the pattern stays even.
    QPolygon dots;
    for (int x = f.left(); x <= f.right(); x += 2) {
        dots << QPoint(x, f.top());
        dots << QPoint(x, f.bottom());
    }
    for (int y = f.top(); y <= f.bottom(); y += 2) {
        dots << QPoint(f.left(), y);
        dots << QPoint(f.right(), y);
    }
    p.setPen(Qt::black);
    p.drawPoints(dots);
}

// --- mouse and keyboard --------------------------------------------------------------------------

void ColorButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt keeps sending the mouse here until the button comes up.
    m_tracking = true;
    // Focus is taken by the click only when the policy includes tab focus, which StrongFocus does.
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    setDown(true);
    event->accept();
}

void ColorButton::mouseMoveEvent(QMouseEvent *event) {
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // While the button is held, leaving the widget raises the button and coming back lowers it
    // again, so the press can still be cancelled.
    setDown(rect().contains(event->position().toPoint()));
    event->accept();
}

void ColorButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_tracking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_tracking = false;
    // The click fires only when the release happens over the button, and only after it has been
    // drawn raised again.
    const bool over = rect().contains(event->position().toPoint());
    setDown(false);
    event->accept();
    if (over)
        click();
}

bool ColorButton::isActivationKey(const QKeyEvent *event) const {
    // Shift does not count against activation; Ctrl, Alt and Meta do, so for example Ctrl+Space
    // does not press the button.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Space: return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return m_isDefault;
    default: return false;
    }
}

static int normalisedKey(int key) {
    // Keypad Enter and Return count as the same key, so a press with one is matched by a release
    // with the other.
    return key == Qt::Key_Enter ? int(Qt::Key_Return) : key;
}

void ColorButton::keyPressEvent(QKeyEvent *event) {
    const int key = normalisedKey(event->key());
    if (isActivationKey(event)) {
        // Auto-repeat and a second activation key are ignored while a key holds the button down;
        // m_heldKey being 0 means none does.
        if (!event->isAutoRepeat() && m_heldKey == 0) {
            m_heldKey = key;
            setDown(true);
        }
        event->accept();
        return;
    }
    // Accepting Return stops it here, so a Return key that does not activate this button does not
    // reach the parent either.
    if (key == Qt::Key_Return) {
        event->accept(); // not the default button: Enter does nothing here
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColorButton::keyReleaseEvent(QKeyEvent *event) {
    const int key = normalisedKey(event->key());
    if (m_heldKey != 0 && key == m_heldKey) {
        if (!event->isAutoRepeat()) {
            m_heldKey = 0;
            // The click fires only if the button was still down at release; something else may
            // have raised it meanwhile.
            const bool wasDown = m_down;
            setDown(false);
            if (wasDown)
                click();
        }
        event->accept();
        return;
    }
    // Stray releases of Return or Space, for example after a press that went elsewhere, are
    // swallowed in the same way.
    if (key == Qt::Key_Return || key == Qt::Key_Space) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ColorButton::focusInEvent(QFocusEvent *event) {
    update();
    QWidget::focusInEvent(event);
}

void ColorButton::focusOutEvent(QFocusEvent *event) {
    // Losing focus while a key holds the button raises it without a click, since the key release
    // will arrive elsewhere.
    if (m_heldKey != 0) {
        m_heldKey = 0;
        setDown(false);
    }
    update();
    QWidget::focusOutEvent(event);
}

void ColorButton::changeEvent(QEvent *event) {
    // Disabling cancels a mouse or key press in progress, so a button enabled again later does not
    // come back stuck down.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_tracking = false;
        m_heldKey = 0;
        setDown(false);
    }
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace gb::shell
