#pragma once

#include "printing/labelrec.h"
#include "printing/labelrenderer.h"

#include <QString>

namespace gb::dbase {
class DbfTable;
}

namespace gb::printing {

// The definition as it prints: one that names no field prints every field of the table but
// its memos and pictures, one a line.
LabelRec printableLabels(const LabelRec &definition, const dbase::DbfTable &table);

// Reads the geometry of the definition's Avery stock from its stock file in the program's
// folder. Returns the message to show when the file or its section cannot be read (the
// definition is then left as it was); empty when it was read or the stock is custom.
QString applyStock(LabelRec &definition, const QString &programFolder);

// Prints the labels into a PDF file. Returns what went wrong (a sheet that cannot be printed,
// the job's error, a file not written); empty when the file was written.
QString labelsToPdf(const LabelSettings &settings, const ReportSource &source, const QString &path);

} // namespace gb::printing
