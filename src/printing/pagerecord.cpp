/*
 * Builds the page display list and converts it to and from bytes. Each add method appends one
 * PageOp in drawing order; fonts and images sit in side lists that ops refer to by index.
 * serialise writes a magic number, the paper size, the fonts, the images and the ops through a
 * QDataStream fixed at the Qt 6.4 format. parse reads them back in the same order, replacing the
 * lists, and returns false on a wrong magic number, a negative font count or any stream error.
 */
#include "printing/pagerecord.h"

#include <QBuffer>
#include <QDataStream>

namespace gb::printing {

namespace {
constexpr quint32 kMagic = 0x47425047; // "GBPG"
} // namespace

int PageRecord::fontIndex(const FontSpec &fontSpec) {
    // Repeated requests for the same font skip the linear search.
    if (m_lastFont >= 0 && fonts[m_lastFont] == fontSpec)
        return m_lastFont;
    // A spec already in the list reuses its index; a new one is appended.
    int i = int(fonts.indexOf(fontSpec));
    if (i < 0) {
        fonts.append(fontSpec);
        i = int(fonts.size()) - 1;
    }
    m_lastFont = i;
    return i;
}

void PageRecord::addText(double x, double y, double width, const QString &text, int font) {
    PageOp op;
    op.kind = PageOp::Kind::Text;
    // The height is the font's line height; an index outside fonts falls back to a
    // default-constructed FontSpec's line height.
    op.rect = QRectF(x, y, width, fonts.value(font).lineHeight());
    op.font = font;
    op.text = text;
    ops.append(std::move(op));
}

void PageRecord::addLine(double x1, double y1, double x2, double y2, double penWidth, QRgb color) {
    PageOp op;
    op.kind = PageOp::Kind::Line;
    // The rect is built from the two points without normalising, so a line drawn right to left
    // keeps its direction through topLeft() and bottomRight().
    op.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    op.penWidth = penWidth;
    op.color = color;
    ops.append(op);
}

void PageRecord::addBox(const QRectF &rect, double penWidth) {
    PageOp op;
    op.kind = PageOp::Kind::Box;
    op.rect = rect;
    op.penWidth = penWidth;
    ops.append(op);
}

void PageRecord::addShade(const QRectF &rect, int percent) {
    PageOp op;
    op.kind = PageOp::Kind::Shade;
    op.rect = rect;
    // Out-of-range percents are clamped; 130 becomes 100 and −5 becomes 0.
    op.shade = qBound(0, percent, 100);
    ops.append(op);
}

void PageRecord::addImage(const QRectF &rect, const QImage &image) {
    PageOp op;
    op.kind = PageOp::Kind::Image;
    op.rect = rect;
    // Every call appends its image, even one already on the page, and the op refers to the last
    // index.
    images.append(image);
    op.image = int(images.size()) - 1;
    ops.append(op);
}

void PageRecord::addRoundBox(const QRectF &rect, double radius, double penWidth) {
    PageOp op;
    op.kind = PageOp::Kind::RoundBox;
    op.rect = rect;
    op.penWidth = penWidth;
    // The radius is stored in shade as rounded hundredths: 0.125 inch gives int(12.5 + 0.5) = 13.
    op.shade = int(radius * 100 + 0.5);
    ops.append(op);
}

void PageRecord::addEllipse(const QRectF &rect, double penWidth) {
    PageOp op;
    op.kind = PageOp::Kind::Ellipse;
    op.rect = rect;
    op.penWidth = penWidth;
    ops.append(op);
}

void PageRecord::setClip(const QRectF &rect) {
    PageOp op;
    op.kind = PageOp::Kind::Clip;
    op.rect = rect;
    ops.append(op);
}

QStringList PageRecord::texts() const {
    QStringList out;
    for (const PageOp &op : ops)
        if (op.kind == PageOp::Kind::Text)
            out << op.text;
    return out;
}

int PageRecord::count(PageOp::Kind kind) const {
    int n = 0;
    for (const PageOp &op : ops)
        n += op.kind == kind ? 1 : 0;
    return n;
}

QByteArray PageRecord::serialise() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // parse reads fields in exactly this order and with these widths; changing one side means
    // changing the other.
    out << kMagic << paperWidth << paperHeight << qint32(fonts.size());
    for (const FontSpec &f : fonts)
        out << f.family << f.pointSize << f.bold << f.italic << f.underline << f.strikeOut
            << quint32(f.color);
    out << qint32(images.size());
    for (const QImage &image : images)
        out << image;
    out << qint32(ops.size());
    for (const PageOp &op : ops)
        out << quint8(op.kind) << op.rect << qint32(op.font) << op.text << op.penWidth << quint32(op.color)
            << qint32(op.shade) << qint32(op.image);
    return bytes;
}

bool PageRecord::parse(const QByteArray &bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 n = 0;
    in >> magic >> paperWidth >> paperHeight >> n;
    // Bad data is rejected here, before the existing fonts, images and ops are cleared.
    if (magic != kMagic || n < 0)
        return false;
    fonts.clear();
    // Each loop stops as soon as the stream fails, so a corrupt count does not keep appending
    // records after the data has run out.
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        FontSpec f;
        quint32 color = 0;
        in >> f.family >> f.pointSize >> f.bold >> f.italic >> f.underline >> f.strikeOut >> color;
        f.color = color;
        fonts.append(f);
    }
    in >> n;
    images.clear();
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        QImage image;
        in >> image;
        images.append(image);
    }
    in >> n;
    ops.clear();
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        PageOp op;
        quint8 kind = 0;
        qint32 font = 0, shade = 0, image = 0;
        quint32 color = 0;
        in >> kind >> op.rect >> font >> op.text >> op.penWidth >> color >> shade >> image;
        op.kind = PageOp::Kind(kind);
        op.font = font;
        op.color = color;
        op.shade = shade;
        op.image = image;
        ops.append(std::move(op));
    }
    // The font list was replaced, so the remembered index would point at the wrong font.
    m_lastFont = -1;
    return in.status() == QDataStream::Ok;
}

} // namespace gb::printing
