#pragma once

#include "exchange/csvoptions.h"
#include "exchange/exchangeresult.h"
#include "exchange/progress.h"
#include "exchange/recordview.h"
#include "exchange/valueformat.h"

#include <QByteArray>

namespace gb::exchange {

// Export to a spreadsheet file: the header row of column titles, then a row per record; values
// with a comma, a quote, a line break or blanks at either end in quotes, quotes doubled; memo
// lines joined by "\n"; dates as yyyy-mm-dd, numbers with a decimal point; rows end in CR LF.
// UTF-8 (with its byte-order mark unless told otherwise) or Windows-1252, where a character it
// cannot hold is written as "?" and noted.
class CsvExporter {
public:
    CsvExporter(const store::RecordSchema &schema, CsvOptions options);

    ExchangeResult run(const RecordView &view, const QString &path, const Progress &progress = {}) const;

    const QVector<int> &fields() const { return m_options.fields; }
    QStringList header() const;
    // One row without its line end, encoded; notes what the encoding cannot hold.
    QByteArray row(const QStringList &values, QStringList *notes = nullptr) const;
    // One value as a field of a row: quoted when it needs to be.
    static QString quoted(const QString &value);

private:
    // A value stored as Windows-1252 bytes as a field of a row, as quoted() and the file's
    // encoding would give it.
    void appendStored(QByteArray &out, QByteArrayView stored) const;

    const store::RecordSchema &m_schema;
    CsvOptions m_options;
    ValueFormat m_format;
};

} // namespace gb::exchange
