// libFuzzer target: arbitrary bytes read as a text file and as a spreadsheet file by the readers
// of the import. The first bytes choose the form: byte 0 the kind (spreadsheet, text with a
// delimiter, text without), byte 1 the separator and the delimiter, byte 2 how many fields and
// byte 3 which of them are memos; the rest is the file. Every row read is written back as the
// export writes it and read again, which must give the same values; the spreadsheet file is
// also looked at as the preview does. Anything else aborts.
//
// Build with -DGB_FUZZ=ON (clang); tests/data/fuzz-corpus/fuzz_textimport holds the corpus. Run e.g.
//   build-fuzz/src/fuzz_textimport -max_total_time=600 /tmp/corpus/fuzz_textimport

#include "exchange/csvexporter.h"
#include "exchange/csvimporter.h"
#include "exchange/delimitedreader.h"
#include "exchange/textexporter.h"
#include "exchange/textimporter.h"
#include "store/recordschema.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace gb::exchange;

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &written) {
    std::fprintf(stderr, "%s\nwritten: %s\n", what, written.toHex(' ').constData());
    std::abort();
}

QList<DelimitedReader::Row> readAll(const QByteArray &bytes, const DelimitedReader::Options &options,
                                    bool byteOrderMark = false) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, options);
    if (byteOrderMark)
        reader.skipByteOrderMark();
    QList<DelimitedReader::Row> rows;
    DelimitedReader::Row row;
    qint64 line = 0;
    while (reader.readRow(row)) {
        if (row.values.isEmpty())
            fail("a row without values", bytes);
        if (row.line <= line)
            fail("rows do not go forward", bytes);
        line = row.line;
        rows << row;
    }
    if (reader.position() != bytes.size())
        fail("the reader did not read to the end", bytes);
    return rows;
}

// A text file: each row's values written as TextExporter writes them read back the same.
void checkText(const QByteArray &file, char separator, char delimiter, const QVector<int> &fields) {
    static const gb::store::RecordSchema schema;
    TextOptions options;
    options.fields = fields;
    options.separator = separator;
    options.delimiter = delimiter;
    const TextImporter importer(schema, options);
    const TextExporter exporter(schema, options);
    for (const DelimitedReader::Row &row : readAll(file, importer.readerOptions())) {
        QStringList values = importer.values(row);
        while (values.size() < fields.size())
            values << QString();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (fields.at(i) == 22) {
                values[i].remove(QLatin1Char('\r')); // a memo's lines end in "\n"
            } else if (!delimiter && (values.at(i).contains(QLatin1Char(separator)) ||
                                      values.at(i).contains(QLatin1Char('\n')) ||
                                      values.at(i).contains(QLatin1Char('\r')))) {
                fail("a value that is not enclosed holds the separator or a line end", file);
            }
        }
        QStringList notes;
        const QByteArray line = exporter.line(values, &notes) + "\r\n";
        if (!notes.isEmpty())
            fail("a value read cannot be written back as it was", line);
        if (line == "\r\n")
            continue; // one empty value: an empty line, which is passed over
        const QList<DelimitedReader::Row> again = readAll(line, importer.readerOptions());
        if (again.size() != 1)
            fail("a written line does not read back as one row", line);
        QStringList back = importer.values(again.first());
        while (back.size() < fields.size())
            back << QString();
        if (back != values)
            fail("a written line reads back different", line);
    }
}

// A spreadsheet file: the preview, and each row written as CsvExporter writes it reads back the same.
void checkCsv(const QByteArray &file) {
    static const gb::store::RecordSchema schema;
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const CsvPreview preview = CsvImporter(schema).preview(buffer, 1000);
    if (preview.fieldOfColumn.size() != preview.header.size())
        fail("the matching does not cover the header", file);
    for (const QStringList &row : preview.rows) {
        QStringList quoted;
        for (const QString &v : row)
            quoted << CsvExporter::quoted(v);
        const QByteArray line = quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
        if (line == "\r\n")
            continue;
        const QList<DelimitedReader::Row> again = readAll(line, CsvImporter::readerOptions());
        if (again.size() != 1)
            fail("a written row does not read back as one row", line);
        QStringList back;
        for (const QByteArray &v : again.first().values)
            back << CsvImporter::decode(v, CsvEncoding::Utf8);
        if (back != row)
            fail("a written row reads back different", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4)
        return 0;
    const QByteArray file(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));
    static const char separators[] = {'\t', ',', ';', '|'};
    static const char delimiters[] = {'"', '\'', '~', '"'};
    const char separator = separators[data[1] & 3];
    const char delimiter = delimiters[(data[1] >> 2) & 3];
    QVector<int> fields;
    const int count = 1 + data[2] % 6;
    for (int i = 0; i < count; ++i)
        fields << ((data[3] >> i) & 1 ? 22 : 1);
    switch (data[0] % 3) {
    case 0: checkCsv(file); break;
    case 1: checkText(file, separator, delimiter, fields); break;
    default: checkText(file, separator, 0, fields); break;
    }
    return 0;
}
