/*
 * Turns comma-separated bytes into records of a table, or into a preview of the first rows.
 * begin() must run first on a fresh device: it peeks a sample to choose the encoding, then lets
 * the reader pass over the byte-order mark and read the header row. preview() decodes a few rows
 * and collects notes about them. run() matches columns to fields and decodes only the values that
 * are not pure ASCII. It then hands a fill callback to RecordWriter, which stores each row. The
 * overloads taking a path open the file and put the path into the messages.
 */
#include "exchange/csvimporter.h"

#include "exchange/recordwriter.h"
#include "exchange/textimporter.h"
#include "platform/text/codepage.h"
#include "store/recordschema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <functional>

namespace gb::exchange {

namespace {
// The sample is taken with QIODevice::peek, so the bytes stay on the device for the reader that
// follows.
constexpr qint64 kSniffSize = 1024 * 1024;

QString readAsWindows1252(const QString &where, const QString &text) {
    return where + QStringLiteral(": a value that is not UTF-8 is read as Windows-1252: %1").arg(text);
}

// ORs every byte together, so any byte with its high bit set lifts the result to 0x80 or more. For
// example, 0x41 and 0xC3 give 0xC3, which is not ASCII. An empty view gives 0 and counts as ASCII.
bool isAscii(QByteArrayView bytes) {
    uchar all = 0;
    for (char c : bytes)
        all |= uchar(c);
    return all < 0x80;
}
} // namespace

// The outcome of begin(). The header stays empty when the input holds no row at all, and callers
// take that to mean there is no header.
struct CsvImporter::Start {
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool byteOrderMark = false;
    QStringList header;
};

// run(path) calls this with an empty path and compares the message text to recognise the error
// thrown by the device overload. The wording must therefore be built the same way for every path.
QString CsvImporter::noHeader(const QString &path) {
    return QStringLiteral("The file %1 has no header row naming its columns.")
        .arg(QDir::toNativeSeparators(path));
}

QString CsvImporter::noColumn(const QString &path) {
    return QStringLiteral("No column of the file %1 matches a field.").arg(QDir::toNativeSeparators(path));
}

// The schema is held by reference, so it must outlive the importer. m_format is built from the
// same schema with the spreadsheet value style.
CsvImporter::CsvImporter(const store::RecordSchema &schema, CsvEncoding encoding)
    : m_schema(schema), m_encoding(encoding), m_format(schema, ValueStyle::spreadsheet()) {}

// memoColumns is left empty, so no column of a spreadsheet file is read as a memo.
DelimitedReader::Options CsvImporter::readerOptions() {
    DelimitedReader::Options o;
    o.separator = ',';
    o.delimiter = '"';
    return o;
}

// A fixed encoding is returned untouched. Under Auto, an empty sample decodes without error and so
// counts as UTF-8.
CsvEncoding CsvImporter::encodingOf(QByteArrayView start) const {
    if (m_encoding != CsvEncoding::Auto)
        return m_encoding;
    if (start.startsWith("\xEF\xBB\xBF"))
        return CsvEncoding::Utf8;
    // A sequence cut by the end of the sample is no error: the decoder keeps it for more.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The text itself is not needed; decoding only drives the decoder so that hasError() reports
    // whether the sample is valid UTF-8.
    const QString text = decoder.decode(start);
    Q_UNUSED(text);
    return decoder.hasError() ? CsvEncoding::Windows1252 : CsvEncoding::Utf8;
}

// invalid is cleared first, so it only reports this call. Bytes below 0x80 read the same in UTF-8
// and Windows-1252, so a pure ASCII value takes the Latin-1 shortcut. For example, C3 A9 decodes
// as UTF-8 to "é". A lone E9 fails as UTF-8 and is read as Windows-1252 with invalid set.
QString CsvImporter::decode(const QByteArray &bytes, CsvEncoding encoding, bool *invalid) {
    if (invalid)
        *invalid = false;
    if (encoding == CsvEncoding::Windows1252)
        return text::fromCp1252(bytes);
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // A value that begins with U+FEFF keeps it: only the file's own mark is passed over.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    if (invalid)
        *invalid = true;
    return text::fromCp1252(bytes);
}

// The sniffing peek must come before any call on the reader, because the reader's first fill
// consumes bytes from the device.
CsvImporter::Start CsvImporter::begin(QIODevice &in, DelimitedReader &reader) const {
    Start s;
    s.encoding = encodingOf(in.peek(kSniffSize));
    s.byteOrderMark = reader.skipByteOrderMark();
    // Only under Auto does the mark force UTF-8. With a fixed encoding the mark is still passed
    // over, but the chosen encoding stays.
    if (s.byteOrderMark && m_encoding == CsvEncoding::Auto)
        s.encoding = CsvEncoding::Utf8;
    DelimitedReader::Row row;
    if (!reader.readRow(row))
        return s;
    // Header titles are trimmed so that matching against field captions ignores surrounding
    // spaces.
    for (const QByteArray &v : row.values)
        s.header << decode(v, s.encoding).trimmed();
    return s;
}

// Gives one string per value, in column order. Each value that fell back to Windows-1252 adds a
// note tagged with where, unless notes is null.
QStringList CsvImporter::decodeRow(const DelimitedReader::Row &row, CsvEncoding encoding,
                                   const QString &where, QStringList *notes) const {
    QStringList out;
    out.reserve(row.values.size());
    for (const QByteArray &v : row.values) {
        bool invalid = false;
        out << decode(v, encoding, &invalid);
        if (invalid && notes)
            *notes << readAsWindows1252(where, out.last());
    }
    return out;
}

// Unlike the device overload, this one treats an empty header as an error.
CsvPreview CsvImporter::preview(const QString &path, int rows) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(TextImporter::cannotOpen(path));
    CsvPreview p = preview(file, rows);
    if (p.header.isEmpty())
        throw ExchangeError(noHeader(path));
    return p;
}

// Never throws for a missing header; it returns an empty header and no rows. A rows count of zero
// or less reads no data rows.
CsvPreview CsvImporter::preview(QIODevice &in, int rows) const {
    DelimitedReader reader(in, readerOptions());
    const Start s = begin(in, reader);
    CsvPreview p;
    p.encoding = s.encoding;
    p.byteOrderMark = s.byteOrderMark;
    p.header = s.header;
    p.fieldOfColumn = matchColumns(s.header, m_schema, &p.unmatched);
    DelimitedReader::Row row;
    while (p.rows.size() < rows && reader.readRow(row)) {
        const QString where = lineText(row.line);
        p.rows << decodeRow(row, s.encoding, where, &p.notes);
        const QStringList &values = p.rows.last();
        // Only columns that go into a field are checked. A non-empty result from notInCp1252 for
        // such a column becomes a note naming the field's caption.
        for (qsizetype c = 0; c < values.size() && c < p.fieldOfColumn.size(); ++c) {
            const QString missing = notInCp1252(values.at(c));
            if (p.fieldOfColumn.at(c) && !missing.isEmpty())
                p.notes << where + QStringLiteral(": %1 holds characters the table cannot keep (%2)")
                                       .arg(m_schema.caption(p.fieldOfColumn.at(c)), missing);
        }
    }
    return p;
}

// The file size is passed on only to scale the progress.
ExchangeResult CsvImporter::run(dbase::DbfTable &table, const QString &path, QVector<int> fieldOfColumn,
                                const Progress &progress) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(TextImporter::cannotOpen(path));
    try {
        ExchangeResult result = run(table, file, file.size(), std::move(fieldOfColumn), progress);
        result.path = path;
        return result;
    } catch (const ExchangeError &e) {
        // The messages of a device name no file.
        if (e.message() == noHeader(QString()))
            throw ExchangeError(noHeader(path));
        // Any other error passes through unchanged.
        if (e.message() == noColumn(QString()))
            throw ExchangeError(noColumn(path));
        throw;
    }
}

// An empty fieldOfColumn is replaced by matching the header. Entries past the header's width and
// entries of 0 are ignored. For example, header [Name, X, City] with [3, 0, 5] gives fields [3, 5]
// and columns [0, 2].
ExchangeResult CsvImporter::run(dbase::DbfTable &table, QIODevice &in, qint64 size,
                                QVector<int> fieldOfColumn, const Progress &progress) const {
    DelimitedReader reader(in, readerOptions());
    const Start s = begin(in, reader);
    if (s.header.isEmpty())
        throw ExchangeError(noHeader(QString()));
    if (fieldOfColumn.isEmpty())
        fieldOfColumn = matchColumns(s.header, m_schema);
    QVector<int> fields;
    QVector<qsizetype> columns;
    for (qsizetype c = 0; c < fieldOfColumn.size() && c < s.header.size(); ++c)
        if (fieldOfColumn.at(c) > 0) {
            fields << fieldOfColumn.at(c);
            columns << c;
        }
    if (fields.isEmpty())
        throw ExchangeError(noColumn(QString()));

    ExchangeResult result;
    progress.setCaption(TextImporter::kCaption);
    RecordWriter writer(table, &m_format, result);
    // Progress is reported as the records read and the bytes consumed against the given size.
    const auto step = [&] { return progress.go({result.read, reader.position(), size}); };
    DelimitedReader::Row row;
    QStringList decodingNotes;
    // The text of each value beyond ASCII; a value of ASCII alone reads the same in either
    // encoding and goes into its field from its bytes.
    QVector<QString> decoded;
    QVector<bool> ascii;
    const qsizetype width = s.header.size();
    const std::function<QString()> where = [&] { return lineText(row.line); };
    // Columns missing from a short row are skipped, so nothing is stored for them. An ASCII value
    // first tries storeAscii on its raw bytes. Only when that returns false is it stored as text.
    // Each problem reported by a store becomes a note with the row's line.
    const std::function<void(QStringList &)> fill = [&](QStringList &notes) {
        QString problem;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const qsizetype c = columns.at(i);
            if (c >= row.values.size())
                continue;
            if (ascii.at(c)) {
                const QByteArray &bytes = row.values.at(c);
                if (m_format.storeAscii(table, fields.at(i), bytes))
                    continue;
                m_format.store(table, fields.at(i), QString::fromLatin1(bytes), &problem);
            } else {
                m_format.store(table, fields.at(i), decoded.at(c), &problem);
            }
            if (!problem.isEmpty())
                notes << where() + QStringLiteral(": ") + problem;
        }
    };
    while (reader.readRow(row)) {
        ++result.read;
        // A row with a value over the reader's limit is refused whole, and nothing of it is
        // decoded or stored.
        if (row.cut) {
            result.refuse(
                where() +
                QStringLiteral(": a value is longer than %1 bytes").arg(DelimitedReader::kMaxValue));
        } else {
            decodingNotes.clear();
            const qsizetype n = row.values.size();
            // Both vectors are reused from row to row. decoded may keep stale text at ASCII
            // positions, but fill reads decoded only where ascii is false.
            decoded.resize(n);
            ascii.resize(n);
            for (qsizetype c = 0; c < n; ++c) {
                const QByteArray &bytes = row.values.at(c);
                ascii[c] = isAscii(bytes);
                if (ascii.at(c))
                    continue;
                bool invalid = false;
                decoded[c] = decode(bytes, s.encoding, &invalid);
                if (invalid)
                    decodingNotes << readAsWindows1252(where(), decoded.at(c));
            }
            // Decoding notes and a mismatch between the value count and the header width are
            // recorded only when add() returns true.
            if (writer.add(fill, where)) {
                for (const QString &note : decodingNotes)
                    result.note(note);
                if (n != width)
                    result.note(where() + QStringLiteral(": %1 values for %2 columns").arg(n).arg(width));
            }
        }
        // goOn runs after every row, refused ones included. When it returns false, the import
        // stops and is marked cancelled.
        if (!writer.goOn(step)) {
            result.cancelled = true;
            break;
        }
    }
    writer.finish(result.cancelled, step);
    return result;
}

} // namespace gb::exchange
