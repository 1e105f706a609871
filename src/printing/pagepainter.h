#pragma once

#include "printing/pagerecord.h"
#include "printing/pagesetup.h"
#include "printing/pagestore.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

namespace gb::printing {

// Draws a page onto a painter whose unit is an inch times dotsPerInch, from the paper's
// top-left corner (a printer or PDF page at its resolution, or a preview at its zoom).
void paintPage(QPainter &painter, const PageRecord &page, double dotsPerInch);

// Sends every page to a paged device (a PDF writer or a printer), one device page each.
class DeviceSink : public PageSink {
public:
    // The device's page layout is set from setup; dotsPerInch is the device's resolution.
    DeviceSink(QPagedPaintDevice &device, const PageSetup &setup);
    ~DeviceSink() override;
    void addPage(const PageRecord &page) override;
    // Ends the painting; false when the device could not be painted on.
    bool finish();
    bool failed() const { return m_failed; }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    bool m_started = false;
    bool m_failed = false;
};

// Writes the pages of a store to a PDF file; false when the file could not be written.
bool writePdf(const PageStore &store, const PageSetup &setup, const QString &path);

} // namespace gb::printing
