/*
 * Draws a scaled-down page of the chosen paper, centred in the widget, with a drop shadow and grey
 * ruled lines standing for text. set stores the paper and orientation and schedules a repaint.
 */
#include "printing/ui/pagepicture.h"

#include <QPainter>

namespace gb::printing {

PagePicture::PagePicture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PagePicture"));
    setAccessibleName(QStringLiteral("Page"));
    setMinimumSize(sizeHint());
}

void PagePicture::set(Paper paper, bool landscape) {
    m_paper = paper;
    m_landscape = landscape;
    update();
}

void PagePicture::paintEvent(QPaintEvent *) {
    if (m_paper == Paper::None)
        return;
    // Sizes are in inches, width by height; A4 and any other paper not named here is drawn at
    // letter size.
    QSizeF paper = m_paper == Paper::Legal      ? QSizeF(8.5, 14)
                   : m_paper == Paper::Envelope ? QSizeF(4.125, 9.5)
                                                : QSizeF(8.5, 11);
    // The envelope is turned the other way from pages: portrait gives 9.5 by 4.125, landscape
    // keeps 4.125 by 9.5.
    if (m_landscape != (m_paper == Paper::Envelope))
        paper.transpose();
    // The longest side fills the shorter widget side less 8 pixels; at 110 by 110, letter gives
    // 102 / 11, about 9.27 pixels per inch.
    const double scale = (qMin(width(), height()) - 8) / qMax(paper.width(), paper.height());
    const QSizeF size = paper * scale;
    const QRectF r((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(r.translated(3, 3), palette().shadow());
    p.fillRect(r, Qt::white);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(r);
    // A few text lines.
    p.setPen(QColor(160, 160, 160));
    const double margin = r.width() * 0.12;
    for (double y = r.top() + margin; y < r.bottom() - margin; y += 4)
        p.drawLine(QPointF(r.left() + margin, y), QPointF(r.right() - margin, y));
}

} // namespace gb::printing
