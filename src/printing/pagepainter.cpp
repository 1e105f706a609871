/*
 * Replays recorded pages onto a painter and feeds them to paged devices. paintPage scales the
 * painter so one unit is one dot at the reference resolution, then walks the page's operations in
 * order, multiplying every inch value by kReferenceDpi. Font and pen state carry over between text
 * operations. DeviceSink starts its painter on the first page and asks the device for a new page
 * before each later one; any failure sets a flag that drops later pages and that finish reports.
 * writePdf connects a PDF writer at the reference resolution to such a sink and pushes each stored
 * page through it.
 */
#include "printing/pagepainter.h"

#include <QFile>
#include <QHash>
#include <QPdfWriter>

namespace gb::printing {

void paintPage(QPainter &painter, const PageRecord &page, double dotsPerInch) {
    painter.save();
    const double k = kReferenceDpi;
    // Everything below is drawn in units of the reference resolution.
    const double scale = dotsPerInch / kReferenceDpi;
    painter.scale(scale, scale);
    // The fonts are built once per page, in the same order as page.fonts, so op.font indexes
    // fonts, spacing and page.fonts alike.
    QList<QFont> fonts;
    QList<QPointF> spacing; // per font: where the text starts below the line's top, its ascent
    fonts.reserve(page.fonts.size());
    for (const FontSpec &f : page.fonts) {
        fonts << referenceFont(f);
        const QFontMetricsF m(fonts.last());
        // The text sits in the middle of its line, the line being 1.2 times the font size.
        spacing << QPointF((f.lineHeight() * k - m.height()) / 2, m.ascent());
    }
    // These track what the painter currently holds. The -1 font and the unset pen make the first
    // text operation set both.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    for (const PageOp &op : page.ops) {
        switch (op.kind) {
        case PageOp::Kind::Text: {
            // A text operation whose font index is outside the page's fonts is skipped.
            if (op.font < 0 || op.font >= fonts.size())
                break;
            if (op.font != currentFont) {
                painter.setFont(fonts[op.font]);
                currentFont = op.font;
            }
            const QRgb color = page.fonts[op.font].color;
            if (!penSet || color != currentColor) {
                painter.setPen(QPen(QColor(color), 0));
                currentColor = color;
                penSet = true;
            }
            const QPointF &sp = spacing[op.font];
            // The baseline is the line's top plus half the spare leading plus the ascent. For
            // example, a 24-unit line with a 20-unit font height and a 16-unit ascent puts the
            // baseline 2 + 16 = 18 units below the top.
            painter.drawText(QPointF(op.rect.left() * k, op.rect.top() * k + sp.x() + sp.y()), op.text);
            break;
        }
        case PageOp::Kind::Line:
        case PageOp::Kind::Box:
        case PageOp::Kind::RoundBox:
        case PageOp::Kind::Ellipse: {
            // The pen width is in inches and is scaled to reference units; a width of 0 gives Qt's
            // cosmetic, thinnest pen.
            painter.setPen(QPen(QColor(op.color), op.penWidth * k));
            painter.setBrush(Qt::NoBrush);
            currentColor = op.color;
            penSet = true;
            const QRectF r(op.rect.left() * k, op.rect.top() * k, op.rect.width() * k, op.rect.height() * k);
            if (op.kind == PageOp::Kind::Line)
                painter.drawLine(r.topLeft(), r.bottomRight());
            else if (op.kind == PageOp::Kind::Box)
                painter.drawRect(r);
            else if (op.kind == PageOp::Kind::RoundBox)
                painter.drawRoundedRect(r, op.shade / 100.0 * k, op.shade / 100.0 * k);
            else
                painter.drawEllipse(r);
            break;
        }
        case PageOp::Kind::Clip:
            // An empty rect turns clipping off; otherwise the new rect replaces any earlier clip.
            if (op.rect.isEmpty())
                painter.setClipping(false);
            else
                painter.setClipRect(
                    QRectF(op.rect.left() * k, op.rect.top() * k, op.rect.width() * k, op.rect.height() * k));
            break;
        case PageOp::Kind::Shade: {
            // The percent maps to a grey level through integer arithmetic: 0 gives 255 (white),
            // 100 gives 0, and 50 gives 255 − 127 = 128.
            const int grey = 255 - op.shade * 255 / 100;
            painter.fillRect(
                QRectF(op.rect.left() * k, op.rect.top() * k, op.rect.width() * k, op.rect.height() * k),
                QColor(grey, grey, grey));
            break;
        }
        case PageOp::Kind::Image:
            // Image indexes outside the page's images draw nothing.
            if (op.image >= 0 && op.image < page.images.size())
                painter.drawImage(
                    QRectF(op.rect.left() * k, op.rect.top() * k, op.rect.width() * k, op.rect.height() * k),
                    page.images[op.image]);
            break;
        }
    }
    // Restoring undoes the scale, font, pen, brush and clip, so the caller gets the painter back
    // as it was.
    painter.restore();
}

// The layout is set here, before painting starts, because the painter only begins on the first
// page.
DeviceSink::DeviceSink(QPagedPaintDevice &device, const PageSetup &setup) : m_device(device) {
    m_device.setPageLayout(setup.pageLayout());
}

DeviceSink::~DeviceSink() {
    finish();
}

void DeviceSink::addPage(const PageRecord &page) {
    if (m_failed)
        return;
    if (!m_started) {
        if (!m_painter.begin(&m_device)) {
            m_failed = true;
            return;
        }
        m_started = true;
    } else if (!m_device.newPage()) {
        m_failed = true;
        return;
    }
    // The device's logical horizontal resolution serves as dots per inch for both axes.
    paintPage(m_painter, page, m_device.logicalDpiX());
}

bool DeviceSink::finish() {
    if (m_painter.isActive())
        m_failed = !m_painter.end() || m_failed;
    return !m_failed;
}

bool writePdf(const PageStore &store, const PageSetup &setup, const QString &path) {
    QPdfWriter writer(path);
    // With the writer at the reference resolution, paintPage's scale comes to exactly 1.
    writer.setResolution(int(kReferenceDpi));
    writer.setTitle(setup.title);
    writer.setCreator(QStringLiteral("Gearbook"));
    DeviceSink sink(writer, setup);
    for (int i = 0; i < store.pageCount(); ++i)
        sink.addPage(store.page(i));
    // Success also requires that the file actually exists after the painter ends.
    return sink.finish() && QFile::exists(path);
}

} // namespace gb::printing
