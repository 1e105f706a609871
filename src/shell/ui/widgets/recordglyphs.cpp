/*
 * Draws the pictures for the record speed bar with QPainter instead of loading image files. Each
 * glyph is painted into a transparent 16 x 16 logical pixmap at device pixel ratios 1 and 2, and
 * both are put in one QIcon so Qt can pick the sharper one on high-density screens. Drawing uses
 * logical coordinates throughout, and the device pixel ratio scales them. Coordinates ending in .5
 * put one-pixel strokes on pixel centres, so antialiased outlines stay crisp.
 */
#include "shell/ui/widgets/recordglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace gb::shell {

namespace {

QPixmap draw(RecordGlyph kind, qreal ratio) {
    QPixmap pm(QSize(16, 16) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    const QColor navy(0, 0, 128);
    // Joins the points into a closed outline: the first point starts it and each later one adds an
    // edge. It uses whatever pen and brush are current.
    auto polygon = [&p](std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool first = true;
        for (const QPointF &pt : points) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // A white page with grey rules every 2 pixels, starting 2.5 below the top and stopping short
    // of the bottom. The pen goes back to black afterwards, but the brush stays white.
    auto sheet = [&p](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        for (qreal y = r.top() + 2.5; y < r.bottom() - 1; y += 2)
            p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
        p.setPen(QPen(Qt::black, 1));
    };
    switch (kind) {
    case RecordGlyph::Synchronize:
        // Two arrows chasing each other: left page and right page brought together.
        p.setBrush(navy);
        polygon({{2, 5.5}, {9, 5.5}, {9, 2.5}, {14, 7}, {9, 11.5}, {9, 8.5}, {2, 8.5}});
        p.setBrush(QColor(0, 128, 0));
        polygon({{14, 10.5}, {7, 10.5}, {7, 7.5}, {2, 12}, {7, 16}, {7, 13.5}, {14, 13.5}});
        break;
    case RecordGlyph::Print:
        sheet(QRectF(4.5, 1.5, 7, 6));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(QRectF(1.5, 7.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 11.5, 7, 3));
        break;
    case RecordGlyph::Delete:
        // A wider red pen with round caps draws the cross; it is the only case with no closing
        // outline.
        p.setPen(QPen(QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    // The braces scope the local path, which a case label could not jump over otherwise.
    case RecordGlyph::Undo: {
        p.setPen(QPen(navy, 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(5, 6);
        arc.cubicTo(QPointF(11, 3), QPointF(15, 9), QPointF(10, 13.5));
        p.drawPath(arc);
        // After the arc the pen goes back to a thin black outline for the filled arrowhead.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(navy);
        polygon({{1.5, 6}, {7, 2}, {7.5, 9.5}});
        break;
    }
    case RecordGlyph::Copy:
        sheet(QRectF(1.5, 1.5, 8, 10));
        sheet(QRectF(6.5, 4.5, 8, 10));
        break;
    case RecordGlyph::Paste:
        p.setBrush(QColor(160, 96, 32));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(QRectF(5.5, 1.5, 4, 3));
        sheet(QRectF(7.5, 6.5, 7, 8));
        break;
    case RecordGlyph::Previous:
        p.setBrush(navy);
        polygon({{11.5, 3.5}, {11.5, 12.5}, {4.5, 8}});
        break;
    case RecordGlyph::Next:
        p.setBrush(navy);
        polygon({{4.5, 3.5}, {4.5, 12.5}, {11.5, 8}});
        break;
    }
    return pm;
}

} // namespace

// Both resolutions go into one icon; Qt chooses by the screen's pixel ratio.
QIcon recordGlyph(RecordGlyph kind) {
    QIcon icon;
    icon.addPixmap(draw(kind, 1));
    icon.addPixmap(draw(kind, 2));
    return icon;
}

} // namespace gb::shell
