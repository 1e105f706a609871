/*
 * Maps a page setup to Qt page objects and to inch dimensions. The four named paper codes pick
 * Qt's standard sizes; any other code becomes a custom size in millimetres, rounded to tenths.
 * pageWidth and pageHeight take the portrait size and swap its sides for landscape.
 */
#include "printing/pagesetup.h"

#include <QMarginsF>
#include <QSizeF>

namespace gb::printing {

QPageSize PageSetup::pageSize() const {
    switch (paperCode) {
    case paper::Letter: return QPageSize(QPageSize::Letter);
    case paper::Legal: return QPageSize(QPageSize::Legal);
    case paper::A4: return QPageSize(QPageSize::A4);
    case paper::Envelope10: return QPageSize(QPageSize::Comm10E);
    default: break;
    }
    // Custom sizes go to the device in tenths of a millimetre, as the printer drivers take them.
    const QSizeF tenthsMm(qRound(width * 254) / 10.0, qRound(height * 254) / 10.0);
    return QPageSize(tenthsMm.expandedTo(QSizeF(1, 1)), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

QPageLayout PageSetup::pageLayout() const {
    return QPageLayout(pageSize(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
}

namespace {
// The paper in portrait, in inches.
QSizeF paperInches(const PageSetup &setup) {
    // Custom paper uses the inch values directly, with negatives raised to 0. Named paper converts
    // Qt's millimetre size by dividing by 25.4.
    if (setup.paperCode == paper::Custom)
        return QSizeF(qMax(0.0, setup.width), qMax(0.0, setup.height));
    return setup.pageSize().size(QPageSize::Millimeter) / 25.4;
}
} // namespace

double PageSetup::pageWidth() const {
    const QSizeF s = paperInches(*this);
    return landscape ? s.height() : s.width();
}

double PageSetup::pageHeight() const {
    const QSizeF s = paperInches(*this);
    return landscape ? s.width() : s.height();
}

} // namespace gb::printing
