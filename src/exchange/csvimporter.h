#pragma once

#include "exchange/csvoptions.h"
#include "exchange/delimitedreader.h"
#include "exchange/exchangeresult.h"
#include "exchange/progress.h"
#include "exchange/valueformat.h"

#include <QList>

class QIODevice;

namespace gb::dbase {
class DbfTable;
}

namespace gb::exchange {

// A look at a spreadsheet file before it is imported: its encoding, its header, the field each
// column goes into and the first rows.
struct CsvPreview {
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool byteOrderMark = false;
    QStringList header;
    QVector<int> fieldOfColumn; // per column, 0 for none
    QStringList unmatched;      // the titles of the columns that go nowhere
    QList<QStringList> rows;    // the first rows, decoded
    QStringList notes;          // what in those rows would not be kept as it is
};

// Import from a spreadsheet file: the header row names the columns, each row is a record. Read
// in one pass with a buffer of fixed size, whatever the size of the file.
class CsvImporter {
public:
    // Texts the user sees.
    static QString noHeader(const QString &path);
    static QString noColumn(const QString &path);

    CsvImporter(const store::RecordSchema &schema, CsvEncoding encoding = CsvEncoding::Auto);

    // The first rows of the file and the matching of its columns. Throws ExchangeError when the
    // file cannot be opened or has no header row.
    CsvPreview preview(const QString &path, int rows = 5) const;
    CsvPreview preview(QIODevice &in, int rows = 5) const;

    // Appends the rows of the file to the table, each column into the field fieldOfColumn gives
    // (from the header when it is empty). Throws ExchangeError when the file cannot be opened,
    // has no header row or no column goes into a field.
    ExchangeResult run(dbase::DbfTable &table, const QString &path, QVector<int> fieldOfColumn = {},
                       const Progress &progress = {}) const;
    ExchangeResult run(dbase::DbfTable &table, QIODevice &in, qint64 size, QVector<int> fieldOfColumn = {},
                       const Progress &progress = {}) const;

    // How a file is read.
    static DelimitedReader::Options readerOptions();
    // The encoding of a file that starts with these bytes (Auto decides; others are kept).
    CsvEncoding encodingOf(QByteArrayView start) const;
    // A value's bytes as text; a value that is not UTF-8 where UTF-8 is expected is read as
    // Windows-1252 and invalid set.
    static QString decode(const QByteArray &bytes, CsvEncoding encoding, bool *invalid = nullptr);

private:
    // Opens the reading: the encoding, the byte-order mark passed over, the header read.
    struct Start;
    Start begin(QIODevice &in, DelimitedReader &reader) const;
    QStringList decodeRow(const DelimitedReader::Row &row, CsvEncoding encoding, const QString &where,
                          QStringList *notes) const;

    const store::RecordSchema &m_schema;
    CsvEncoding m_encoding;
    ValueFormat m_format;
};

} // namespace gb::exchange
