#pragma once

#include "printing/reportfont.h"

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace gb::printing {

// One drawing operation of a page, in inches from the paper's top-left corner.
struct PageOp {
    enum class Kind : quint8 {
        Text,     // text with its top-left corner at rect.topLeft(); rect.width() is its measured width
        Line,     // a straight line from rect.topLeft() to rect.bottomRight()
        Box,      // the outline of rect
        Shade,    // rect filled with a grey of shade percent (0 white .. 100 black)
        Image,    // image number image stretched into rect
        RoundBox, // the outline of rect with rounded corners of radius shade / 100 inch
        Ellipse,  // the outline of the ellipse inside rect
        Clip,     // what follows is drawn inside rect only; an empty rect ends the clipping
    };
    Kind kind = Kind::Text;
    QRectF rect;
    int font = -1; // Text: index into the page's fonts
    QString text;
    double penWidth = 0; // Line, Box: in inches; 0 is the thinnest the device draws
    QRgb color = qRgb(0, 0, 0);
    int shade = 0;
    int image = -1; // Image: index into the page's images
};

// The display list of one printed page: its operations in drawing order and the fonts and
// images they use. Pages are built by the print job and replayed onto any painter.
class PageRecord {
public:
    double paperWidth = 8.5; // inches, as printed (orientation applied)
    double paperHeight = 11;
    QList<FontSpec> fonts;
    QList<PageOp> ops;
    QList<QImage> images;

    int fontIndex(const FontSpec &fontSpec);
    void addText(double x, double y, double width, const QString &text, int font);
    void addLine(double x1, double y1, double x2, double y2, double penWidth, QRgb color = qRgb(0, 0, 0));
    void addBox(const QRectF &rect, double penWidth);
    void addShade(const QRectF &rect, int percent);
    void addImage(const QRectF &rect, const QImage &image);
    void addRoundBox(const QRectF &rect, double radius, double penWidth);
    void addEllipse(const QRectF &rect, double penWidth);
    // An empty rect ends the clipping.
    void setClip(const QRectF &rect);

    // The texts of the page in drawing order (what tests and text searches look at).
    QStringList texts() const;
    int count(PageOp::Kind kind) const;

    QByteArray serialise() const;
    // False for bytes that are not a serialised page.
    bool parse(const QByteArray &bytes);

private:
    int m_lastFont = -1;
};

} // namespace gb::printing
