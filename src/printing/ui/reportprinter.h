#pragma once

#include "app/prompt.h"
#include "printing/pagesetup.h"

#include <QPrinter>
#include <QString>
#include <memory>

namespace gb::printing {

class PageStore;

// True when the system has at least one printer.
bool printersInstalled();

// The device of a printer choice: the printer, or a PDF file when the choice names one. The
// page layout is the job's.
std::unique_ptr<QPrinter> printerFor(const Prompt::PrinterChoice &choice, const PageSetup &setup);

// Prints stored pages on the chosen printer or into the chosen PDF file; false when the device
// could not be painted on.
bool printPages(const PageStore &store, const PageSetup &setup, const Prompt::PrinterChoice &choice);

} // namespace gb::printing
