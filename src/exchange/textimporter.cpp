/*
 * Imports delimited text into a DBF table. The path overload checks the options, opens the file
 * and hands it to the device overload. The device overload reads rows with a DelimitedReader set
 * up by readerOptions, decodes each row with values, and passes the result to a RecordWriter that
 * appends to the table. A row holding a value cut at the reader's limit is refused instead of
 * written. A row the writer accepts with too few or too many values is noted. After every row the
 * writer's goOn decides whether to continue, and finish runs once the loop ends, whether or not it
 * was cancelled.
 */
#include "exchange/textimporter.h"

#include "exchange/recordwriter.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"

#include <QDir>
#include <QFile>

namespace gb::exchange {

QString TextImporter::cannotOpen(const QString &path) {
    return QStringLiteral("Could not open the file %1").arg(QDir::toNativeSeparators(path));
}

TextImporter::TextImporter(const store::RecordSchema &schema, TextOptions options, ValueStyle style)
    : m_schema(schema), m_options(std::move(options)), m_format(schema, style) {}

// Copies the separator and delimiter and builds one memo flag per chosen field, in file order. For
// example, fields {3, 7} where only 7 is a memo give {false, true}, so the reader can treat line
// ends inside the second column as part of the value.
DelimitedReader::Options TextImporter::readerOptions() const {
    DelimitedReader::Options o;
    o.separator = m_options.separator;
    o.delimiter = m_options.delimiter;
    for (int field : m_options.fields)
        o.memoColumns << m_format.isMemo(field);
    return o;
}

// Stops at the shorter of the row and the field list, so surplus values never reach the writer: 5
// values for 3 fields give 3 strings. Each value's bytes are decoded as Windows-1252.
QStringList TextImporter::values(const DelimitedReader::Row &row) const {
    QStringList out;
    for (qsizetype i = 0; i < row.values.size() && i < m_options.fields.size(); ++i)
        out << text::fromCp1252(row.values.at(i));
    return out;
}

ExchangeResult TextImporter::run(dbase::DbfTable &table, const QString &path,
                                 const Progress &progress) const {
    // Checks before opening, so a bad choice throws before any file access. The device overload
    // checks again because it can be called on its own.
    m_options.check();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(cannotOpen(path));
    // The file's byte size becomes the progress total.
    ExchangeResult result = run(table, file, file.size(), progress);
    result.path = path;
    return result;
}

ExchangeResult TextImporter::run(dbase::DbfTable &table, QIODevice &in, qint64 size,
                                 const Progress &progress) const {
    m_options.check();
    ExchangeResult result;
    progress.setCaption(kCaption);
    DelimitedReader reader(in, readerOptions());
    RecordWriter writer(table, &m_format, result);
    // Captures by reference, so each call reports the current count of rows read and the reader's
    // byte position against the total.
    const auto step = [&] { return progress.go({result.read, reader.position(), size}); };
    DelimitedReader::Row row;
    const qsizetype wanted = m_options.fields.size();
    while (reader.readRow(row)) {
        ++result.read;
        const QString where = lineText(row.line);
        const qsizetype got = row.values.size();
        // A cut row never reaches the writer. The count notes are made only for a row the writer
        // accepted.
        if (row.cut) {
            result.refuse(
                where + QStringLiteral(": a value is longer than %1 bytes").arg(DelimitedReader::kMaxValue));
        } else if (writer.add(m_options.fields, values(row), where)) {
            // For example, 2 values for 4 fields note that the last 2 fields keep new-record
            // values, and 6 values for 4 fields note that the last 2 values are left out.
            if (got < wanted)
                result.note(where +
                            QStringLiteral(": %1 values for %2 fields; the fields after the last value are "
                                           "left as in a new record")
                                .arg(got)
                                .arg(wanted));
            else if (got > wanted)
                result.note(where + QStringLiteral(": %1 values for %2 fields; the last %3 are left out")
                                        .arg(got)
                                        .arg(wanted)
                                        .arg(got - wanted));
        }
        // Runs after every row, refused ones included. A false answer marks the result cancelled
        // and leaves the loop.
        if (!writer.goOn(step)) {
            result.cancelled = true;
            break;
        }
    }
    // Runs on cancellation too, given the flag and the same progress step.
    writer.finish(result.cancelled, step);
    return result;
}

} // namespace gb::exchange
