/*
 * Connects label definitions to output. printableLabels fills in a definition that names no
 * fields. applyStock copies geometry from the Avery stock file into a definition in place, so that
 * geometry reaches a sheet only through settings built from the definition after it. labelsToPdf
 * prints a LabelSettings sheet into a PDF through a LabelRenderer, a PrintJob and a DeviceSink.
 */
#include "printing/labeloutput.h"

#include "platform/dbase/table.h"
#include "printing/labelstock.h"
#include "printing/pagepainter.h"
#include "store/tableschema.h"

#include <QFileInfo>
#include <QPdfWriter>

namespace gb::printing {

LabelRec printableLabels(const LabelRec &definition, const dbase::DbfTable &table) {
    if (!definition.labelFields.isEmpty())
        return definition;
    LabelRec out = definition;
    int line = 0;
    // Each field gets its own line, numbered from 1 in table order, and memo (M), binary (B) and
    // general (G) columns are skipped. With field 1 a memo, the entries run 100, 202, 303: the
    // field plus 100 times the line.
    for (int field = 0; field < ReportRec::kFieldCount; ++field) {
        const int column = field + store::kFirstFieldColumn;
        // Fields are counted from the first data column, and the loop stops at the first field the
        // table does not have.
        if (column >= table.fieldCount())
            break;
        const char type = table.field(column).type;
        if (type == 'M' || type == 'B' || type == 'G')
            continue;
        out.labelFields << field + LabelRec::kLinePitch * ++line;
    }
    return out;
}

QString applyStock(LabelRec &definition, const QString &programFolder) {
    const QString path = LabelStock::filePathOf(definition.stockKind, programFolder);
    if (path.isEmpty())
        return QString();
    LabelStock stock;
    if (!stock.load(path))
        return LabelStock::kFileUnreadable + path;
    QString name = definition.stockName;
    // When the definition names no stock, the first name in the file's index is taken.
    if (name.isEmpty() && !stock.names().isEmpty())
        name = stock.names().front();
    const auto section = stock.section(name);
    if (!section)
        return LabelStock::kNoSection;
    definition.stockName = name;
    // Only a section that was found changes the definition, so each early return leaves it as it
    // was. The Europe file's lengths are in centimetres.
    LabelStock::applySection(definition, *section, definition.stockKind == LabelRec::AveryEurope);
    return QString();
}

QString labelsToPdf(const LabelSettings &settings, const ReportSource &source, const QString &path) {
    if (!source.table || !source.table->isOpen())
        return QStringLiteral("The database is not open.");
    const QString check = LabelRenderer::checkGeometry(settings);
    if (!check.isEmpty())
        return check;
    QPdfWriter writer(path);
    writer.setResolution(int(kReferenceDpi));
    writer.setTitle(settings.page.title);
    writer.setCreator(QStringLiteral("Gearbook"));
    DeviceSink sink(writer, settings.page);
    PrintJob job(settings.page);
    LabelRenderer renderer(settings, source);
    const JobResult result = renderer.run(job, sink);
    // The sink is finished before the result is looked at, so the file is closed on failure and
    // cancellation too. The job's own error then comes before a write failure.
    const bool written = sink.finish();
    if (result == JobResult::Failed)
        return job.errorText();
    if (result == JobResult::Canceled)
        return QStringLiteral("The labels were cancelled.");
    // A file that does not exist after a reported success still counts as not written.
    if (!written || !QFileInfo(path).isFile())
        return QStringLiteral("Could not write the file %1.").arg(path);
    return QString();
}

} // namespace gb::printing
