#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace gb::printing {

// The paper codes of a report's page settings.
namespace paper {
constexpr int Letter = 1;
constexpr int Legal = 5;
constexpr int A4 = 9;
constexpr int Envelope10 = 20;
constexpr int Custom = 256;
} // namespace paper

// The page of a print job, in inches. width and height are the paper as it stands in portrait;
// landscape turns it, and everything the job draws is measured on the turned page.
struct PageSetup {
    int paperCode = paper::Letter;
    double width = 8.5; // custom sizes; the named papers bring their own
    double height = 11;
    bool landscape = false;
    double left = 1, right = 1, top = 1, bottom = 1;
    QString title; // the job's title (document name)

    // The paper in portrait, from the code (custom: width and height).
    QPageSize pageSize() const;
    QPageLayout pageLayout() const; // no margins: the job places everything itself
    // The page as printed (landscape turned).
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - left - right; }
    double printableHeight() const { return pageHeight() - top - bottom; }
};

} // namespace gb::printing
