/*
 * Builds a QPrinter from a printer choice and a page setup, then hands every stored page to it
 * through a DeviceSink.
 */
#include "printing/ui/reportprinter.h"

#include "printing/pagepainter.h"
#include "printing/pagestore.h"

#include <QPrinterInfo>

namespace gb::printing {

bool printersInstalled() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

std::unique_ptr<QPrinter> printerFor(const Prompt::PrinterChoice &choice, const PageSetup &setup) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // A PDF file name comes before a printer name; an empty printer name leaves the printer's
    // default.
    if (!choice.pdfFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(choice.pdfFile);
        printer->setResolution(int(kReferenceDpi));
    } else if (!choice.printerName.isEmpty()) {
        printer->setPrinterName(choice.printerName);
    }
    // A copy count below 1 becomes 1.
    printer->setCopyCount(qMax(1, choice.copies));
    printer->setCollateCopies(choice.collate);
    // Duplex is set only for a physical printer, never for PDF output.
    if (choice.pdfFile.isEmpty())
        printer->setDuplex(choice.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    printer->setDocName(setup.title.isEmpty() ? QStringLiteral("Gearbook Report") : setup.title);
    // With full-page mode on, coordinates start at the paper edge rather than at the printable
    // area.
    printer->setFullPage(true);
    printer->setPageLayout(setup.pageLayout());
    return printer;
}

bool printPages(const PageStore &store, const PageSetup &setup, const Prompt::PrinterChoice &choice) {
    const std::unique_ptr<QPrinter> printer = printerFor(choice, setup);
    DeviceSink sink(*printer, setup);
    for (int i = 0; i < store.pageCount(); ++i)
        sink.addPage(store.page(i));
    // The pages are sent in store order, and the return value is whatever the sink reports.
    return sink.finish();
}

} // namespace gb::printing
