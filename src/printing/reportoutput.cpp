/*
 * Writes a report straight into a PDF file. The definition first gets default columns if it names
 * none, and its margins are checked. A PDF writer at the reference resolution then feeds a device
 * sink while the renderer runs a print job. The job's result, the sink's finish and the file's
 * presence decide the returned message, which is empty on success.
 */
#include "printing/reportoutput.h"

#include "platform/dbase/table.h"
#include "printing/pagepainter.h"
#include "store/tableschema.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QtMath>

namespace gb::printing {

int defaultColumnWidth(char columnType, bool centimetres) {
    double units = 2;
    switch (columnType) {
    case 'B':
    case 'G': units = 4; break;
    case 'M': units = 3; break;
    case 'N':
    case 'F':
    case 'I':
    case 'Y': units = 1.5; break;
    case 'D':
    case 'T':
    case '@': units = 1; break;
    default: break;
    }
    // Widths are in hundredths of the unit: a date in centimetres is qRound(1 × 2.54 × 100) = 254,
    // and a number in inches is 150.
    return qRound(units * (centimetres ? 2.54 : 1) * 100);
}

ReportRec printableDefinition(const ReportRec &definition, const dbase::DbfTable &table) {
    // A definition with at least one column is used unchanged.
    if (definition.columnCount() > 0)
        return definition;
    ReportRec out = definition;
    // Field 0 maps to table column kFirstFieldColumn. Fields are added in order until the table
    // runs out of columns or kFieldCount is reached.
    for (int field = 0; field < ReportRec::kFieldCount; ++field) {
        const int column = field + store::kFirstFieldColumn;
        if (column >= table.fieldCount())
            break;
        out.addColumn(
            field, defaultColumnWidth(table.field(column).type, definition.units == ReportRec::Centimeters));
    }
    return out;
}

QString reportToPdf(const ReportRec &definition, const ReportSource &source, const QString &path) {
    if (!source.table || !source.table->isOpen())
        return QStringLiteral("The database is not open.");
    const ReportRec def = printableDefinition(definition, *source.table);
    const QString check = ReportRenderer::checkPage(def);
    if (!check.isEmpty())
        return check;
    const PageSetup setup = ReportRenderer::pageSetupOf(def);
    QPdfWriter writer(path);
    writer.setResolution(int(kReferenceDpi));
    writer.setTitle(setup.title);
    writer.setCreator(QStringLiteral("Gearbook"));
    DeviceSink sink(writer, setup);
    PrintJob job(setup);
    ReportRenderer renderer(def, source);
    const JobResult result = renderer.run(job, sink);
    // The sink is finished whatever the job's result. A failed or cancelled job's message takes
    // precedence over a write failure.
    const bool written = sink.finish();
    if (result == JobResult::Failed)
        return job.errorText();
    if (result == JobResult::Canceled)
        return QStringLiteral("The report was cancelled.");
    if (!written || !QFileInfo(path).isFile())
        return QStringLiteral("Could not write the file %1.").arg(path);
    return QString();
}

} // namespace gb::printing
