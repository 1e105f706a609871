#pragma once

#include "exchange/delimitedreader.h"
#include "exchange/exchangeresult.h"
#include "exchange/progress.h"
#include "exchange/textoptions.h"
#include "exchange/valueformat.h"

#include <QStringList>

class QIODevice;

namespace gb::dbase {
class DbfTable;
}

namespace gb::exchange {

// Import from a text file as TextExporter writes it, and from the files of other programs in
// the same form: one record per line; each value goes into the next chosen field. A line with
// fewer values than fields gives a record whose other fields have a new record's values; the
// values past the last field are left out; both are noted. A line end inside a memo or an
// enclosed value belongs to the value. Windows-1252.
class TextImporter {
public:
    // Texts the user sees.
    static inline const QString kCaption = QStringLiteral("Importing. Please Wait...");
    static inline const QString kRecordLabel = QStringLiteral("Record #: ");
    static QString cannotOpen(const QString &path);

    TextImporter(const store::RecordSchema &schema, TextOptions options,
                 ValueStyle style = ValueStyle::system());

    // Appends the records of the file to the table. Throws ExchangeError when the options cannot
    // read a file or the file cannot be opened.
    ExchangeResult run(dbase::DbfTable &table, const QString &path, const Progress &progress = {}) const;
    // The same from an open device of size bytes (for the progress; 0 when not known).
    ExchangeResult run(dbase::DbfTable &table, QIODevice &in, qint64 size,
                       const Progress &progress = {}) const;

    // How the file is read.
    DelimitedReader::Options readerOptions() const;
    // The values of a row as text, one per chosen field at most, memos with "\n" between lines.
    QStringList values(const DelimitedReader::Row &row) const;

private:
    const store::RecordSchema &m_schema;
    TextOptions m_options;
    ValueFormat m_format;
};

} // namespace gb::exchange
