/*
 * Draws each speed bar glyph in code on a 16 by 16 logical canvas and wraps it in a QIcon.
 * speedGlyph renders the same picture twice through render, at device pixel ratio 1 (16 x 16
 * pixels) and 2 (32 x 32 pixels), so the icon has a sharp pixmap for normal and high-density
 * screens. render clears a transparent pixmap and hands its painter to draw, which switches on the
 * glyph kind. arrow and sheet are shared shapes that several cases reuse, and the named colours
 * are the palette every case paints with.
 */
#include "shell/ui/widgets/speedglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace gb::shell {

namespace {

// Plain RGB constants shared by all the glyphs, so changing one here recolours every icon that
// uses it.
const QColor kInk(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kPaper(255, 255, 255);
const QColor kTeal(0, 128, 128);
const QColor kMaroon(128, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);

// Draws the shaft and then a filled triangular head. u is the unit direction and n its
// perpendicular; the tip lies 1.5 past to and the base corners 3 back and 3 to each side, so the
// head is 4.5 long and 6 wide whatever the arrow's length. The function leaves the pen off and the
// brush set to colour, so code drawing after it must set its own pen.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour) {
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1 avoids a division by zero when from equals to; u and n are then zero and the
    // head collapses to a point at to.
    const qreal len = std::max<qreal>(1, std::hypot(d.x(), d.y()));
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(to + u * 1.5);
    head.lineTo(to - u * 3 + n * 3);
    head.lineTo(to - u * 3 - n * 3);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

// A sheet of paper with a folded corner.
void sheet(QPainter &p, const QRectF &r) {
    // The outline runs from the top left and cuts a 3 by 3 corner off the top right; the two lines
    // drawn after it are the fold's inner edges.
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

// Coordinates are logical pixels in a 16 x 16 box. The .5 offsets centre 1-wide antialiased lines
// on a pixel column, so they cover one pixel instead of blending across two.
void draw(QPainter &p, SpeedGlyph kind) {
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (kind) {
    case SpeedGlyph::Find:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(kMaroon, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case SpeedGlyph::Replace:
        arrow(p, {2, 5}, {13, 5}, kNavy);
        arrow(p, {14, 11}, {3, 11}, kMaroon);
        break;
    case SpeedGlyph::Options:
        // A check box with its tick and a second one empty.
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 6, 6));
        p.drawRect(QRectF(1.5, 8.5, 6, 6));
        p.setPen(QPen(kGreen, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{2.8, 4.5}, {4.3, 6}, {7.8, 1.8}});
        p.setPen(QPen(kNavy, 1.5));
        p.drawLine(QPointF(9.5, 4.5), QPointF(15, 4.5));
        p.drawLine(QPointF(9.5, 11.5), QPointF(15, 11.5));
        break;
    case SpeedGlyph::Print:
        sheet(p, QRectF(4.5, 1.5, 7, 6));
        p.setPen(QPen(kInk, 1));
        p.setBrush(kSilver);
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(12.5, 8.5), 0.9, 0.9);
        break;
    case SpeedGlyph::Table:
        // Antialiasing goes off so the integer grid lines land on whole pixels; it stays off only
        // for this glyph, since each draw call gets a fresh painter.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(1, 2, 14, 12);
        p.fillRect(2, 3, 13, 3, kNavy);
        for (int x : {5, 10})
            p.drawLine(x, 2, x, 14);
        for (int y : {6, 10})
            p.drawLine(1, y, 15, y);
        break;
    case SpeedGlyph::Html:
        // A globe.
        p.setPen(QPen(kNavy, 1));
        p.setBrush(QColor(160, 210, 255));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(2.8, 4.5), QPointF(13.2, 4.5));
        p.drawLine(QPointF(2.8, 11.5), QPointF(13.2, 11.5));
        break;
    case SpeedGlyph::New: {
        sheet(p, QRectF(2.5, 1.5, 10, 13));
        // A star in the corner.
        QPainterPath star;
        // Ten points alternate between outer radius 3.8 (even i) and inner radius 1.6 (odd i),
        // stepping pi/5 (36 degrees) from straight up, which makes a five-pointed star centred at
        // (11.5, 11.5). For example, i = 0 gives (11.5, 7.7), the top tip, and i = 1 lies at -54
        // degrees on the inner radius.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 1.6 : 3.8;
            const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const QPointF pt(11.5 + r * std::cos(a), 11.5 + r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(kOlive, 0.8));
        p.setBrush(kYellow);
        p.drawPath(star);
        break;
    }
    case SpeedGlyph::Load: {
        // An open folder.
        QPainterPath back;
        // The back panel with its tab is drawn first; the lighter front flap, a slanted
        // quadrilateral, is painted over its lower part.
        back.moveTo(1.5, 13.5);
        back.lineTo(1.5, 3.5);
        back.lineTo(5.5, 3.5);
        back.lineTo(7, 5);
        back.lineTo(12.5, 5);
        back.lineTo(12.5, 13.5);
        back.closeSubpath();
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(200, 160, 40));
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4, 7.5);
        front.lineTo(15, 7.5);
        front.lineTo(12.5, 13.5);
        front.closeSubpath();
        p.setBrush(QColor(255, 210, 80));
        p.drawPath(front);
        break;
    }
    case SpeedGlyph::Exit:
        // A door and the way out.
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(8, 8.5), 0.9, 0.9);
        arrow(p, {8.5, 8}, {15, 8}, kMaroon);
        break;
    case SpeedGlyph::Export:
        // The box is drawn on whole pixels without antialiasing, which then comes back on for the
        // arrow's diagonal head; here the arrow starts inside the box and leaves it to the right.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kSilver);
        p.drawRect(1, 3, 7, 10);
        p.setRenderHint(QPainter::Antialiasing, true);
        arrow(p, {5, 8}, {14, 8}, kGreen);
        break;
    case SpeedGlyph::Import:
        // This mirrors Export: the box sits on the right and the arrow enters it from the left.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kSilver);
        p.drawRect(8, 3, 7, 10);
        p.setRenderHint(QPainter::Antialiasing, true);
        arrow(p, {1, 8}, {10, 8}, kNavy);
        break;
    case SpeedGlyph::Password:
        // A key.
        p.setPen(QPen(kOlive, 1.2));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(4.5, 8), 3.3, 3.3);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(4, 8), 1, 1);
        p.setPen(QPen(kOlive, 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(7.6, 8), QPointF(15, 8));
        p.drawLine(QPointF(12, 8), QPointF(12, 11));
        p.drawLine(QPointF(14.5, 8), QPointF(14.5, 11));
        break;
    case SpeedGlyph::Maintenance: {
        // A spanner.
        p.setPen(QPen(kGrey, 2.6, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn first with a thick grey pen so that the head's outline covers its
        // end.
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        QPainterPath head;
        head.addEllipse(QPointF(11.5, 4.5), 3.6, 3.6);
        QPainterPath jaw;
        jaw.addRect(QRectF(11, 0, 5, 4));
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(kSilver);
        // Subtracting the jaw rectangle, nudged half a pixel right and up, cuts an opening into
        // the upper right of the round head; the circle spans about 7.9 to 15.1 in x, and the jaw
        // removes the part above y 3.5 from x 11.5 onwards.
        p.drawPath(head.subtracted(jaw.translated(0.5, -0.5)));
        break;
    }
    case SpeedGlyph::Filter: {
        QPainterPath funnel;
        funnel.moveTo(1.5, 2.5);
        funnel.lineTo(14.5, 2.5);
        funnel.lineTo(9.5, 8);
        funnel.lineTo(9.5, 14);
        funnel.lineTo(6.5, 12.5);
        funnel.lineTo(6.5, 8);
        funnel.closeSubpath();
        p.setPen(QPen(kInk, 1));
        p.setBrush(kTeal);
        p.drawPath(funnel);
        break;
    }
    case SpeedGlyph::Sort: {
        QFont f;
        // A size of 7 logical pixels fits each letter into its 9 by 8 cell; A sits over Z on the
        // left, and the arrow points down on the right.
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kNavy);
        p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("A"));
        p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
        arrow(p, {12.5, 2}, {12.5, 13}, kMaroon);
        break;
    }
    case SpeedGlyph::Summary:
        // Three bars stand on a base line at y 14, with heights 6, 11 and 8, each with a 1-pixel
        // ink outline and its own fill.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kInk, 1));
        p.drawLine(1, 14, 15, 14);
        p.setBrush(kNavy);
        p.drawRect(2, 8, 3, 6);
        p.setBrush(kMaroon);
        p.drawRect(6, 3, 3, 11);
        p.setBrush(kGreen);
        p.drawRect(10, 6, 3, 8);
        break;
    }
}

QPixmap render(SpeedGlyph kind, qreal ratio) {
    // Multiplying by ratio gives the physical size, such as 32 x 32 at ratio 2.
    // setDevicePixelRatio lets the painter map the 16 x 16 logical coordinates onto it, so draw
    // needs no scaling, and the transparent fill replaces the new pixmap's undefined contents.
    QPixmap pm(QSize(16, 16) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, kind);
    return pm;
}

} // namespace

QIcon speedGlyph(SpeedGlyph kind) {
    QIcon icon;
    // QIcon chooses among the added pixmaps by requested size and screen ratio.
    icon.addPixmap(render(kind, 1));
    icon.addPixmap(render(kind, 2));
    return icon;
}

} // namespace gb::shell
