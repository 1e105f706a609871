#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <array>

namespace gb::printing {

// Every length of a printed page is measured and drawn against this resolution: a font's size
// is turned into pixels of 1/kReferenceDpi inch once, so that the preview, a PDF file and a
// printer lay out the same lines, whatever their own resolution.
constexpr double kReferenceDpi = 1200.0;

// A font of a printed page: what the report asks for, before it is resolved to an installed
// family.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QRgb color = qRgb(0, 0, 0);

    bool operator==(const FontSpec &) const = default;
    // The line height: 1.2 times the point size, that is size/60 inches.
    double lineHeight() const { return pointSize / 60.0; }
};

// The family that is installed for a requested one: the common Windows families go to their
// metric-compatible Liberation families, which every machine of ours has; others as they are.
QString resolvedFamily(const QString &family);

// The font at the reference resolution (pixel size, no hinting), for measuring and drawing.
QFont referenceFont(const FontSpec &fontSpec);

// Text measures in inches of one font. The width of a text is the sum of its characters'
// advances (the reference font draws without kerning, so that is what it takes on the page),
// kept per character: a report measures every value it prints.
class FontMeasure {
public:
    explicit FontMeasure(const FontSpec &fontSpec);
    double width(QStringView text) const;
    double ascent() const { return m_metrics.ascent() / kReferenceDpi; }
    double height() const { return m_metrics.height() / kReferenceDpi; }
    const QFont &font() const { return m_font; }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    mutable std::array<double, 256> m_latin; // advances in reference pixels; -1 not yet known
};

} // namespace gb::printing
