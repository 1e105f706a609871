#pragma once

#include "printing/reportrec.h"
#include "printing/reportrenderer.h"

#include <QString>

namespace gb::dbase {
class DbfTable;
}

namespace gb::printing {

// The width a field gets when it is included, by its column type, in hundredths of the unit:
// pictures 4 units, memos 3, numbers 1.5, dates 1, anything else 2.
int defaultColumnWidth(char columnType, bool centimetres);

// The definition as it prints: one that names no field yet prints every field of the table in
// field order, each with its default width.
ReportRec printableDefinition(const ReportRec &definition, const dbase::DbfTable &table);

// Prints the report into a PDF file page by page as the pages are made. Returns what went
// wrong (the page checks' warning, the job's error, a file that could not be written); empty
// when the file was written.
QString reportToPdf(const ReportRec &definition, const ReportSource &source, const QString &path);

} // namespace gb::printing
