/*
 * Turns a report's font request into a QFont at the reference resolution and measures text in
 * inches with it. resolvedFamily maps several common family names, and an empty one, to
 * substitutes. referenceFont builds an unhinted, unkerned font sized in reference pixels.
 * FontMeasure adds up per-character advances and caches those of the first 256 code points in
 * m_latin.
 */
#include "printing/reportfont.h"

#include <QtMath>

namespace gb::printing {

QString resolvedFamily(const QString &family) {
    const QString f = family.trimmed();
    if (f.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        f.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (f.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (f.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (f.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans Narrow");
    return f;
}

QFont referenceFont(const FontSpec &fontSpec) {
    QFont font(resolvedFamily(fontSpec.family));
    // Points become pixels as points × 1200 / 72, so 10 points gives qRound(166.67) = 167. The
    // size is at least 1, so a zero or tiny size still yields a usable font.
    font.setPixelSize(qMax(1, qRound(fontSpec.pointSize * kReferenceDpi / 72.0)));
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    font.setStrikeOut(fontSpec.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

FontMeasure::FontMeasure(const FontSpec &fontSpec) : m_font(referenceFont(fontSpec)), m_metrics(m_font) {
    m_latin.fill(-1);
}

double FontMeasure::width(QStringView text) const {
    double sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < m_latin.size()) {
            double &a = m_latin[c.unicode()];
            if (a < 0)
                a = m_metrics.horizontalAdvance(c);
            sum += a;
        } else if (c.isHighSurrogate() && i + 1 < text.size()) {
            sum += m_metrics.horizontalAdvance(text.mid(i, 2).toString());
            ++i;
        } else {
            sum += m_metrics.horizontalAdvance(c);
        }
    }
    return sum / kReferenceDpi;
}

} // namespace gb::printing
