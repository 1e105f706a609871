#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace gb::dbase {
class DbfTable;
}

namespace gb::exchange {

struct ExchangeResult;
class ValueFormat;

// Appends imported records to a table: a new record (which gets its number and the values of
// every new record from the table's handlers), the values put into their fields, posted. A
// record the table refuses is cancelled and counted with its reason; a value not kept as it was
// is noted.
class RecordWriter {
public:
    RecordWriter(dbase::DbfTable &table, const ValueFormat &format, ExchangeResult &result)
        : m_table(table), m_format(format), m_result(result) {}

    // where names the record in reasons and notes ("Line 12"). Returns whether it was written.
    bool add(const QVector<int> &fields, const QStringList &values, const QString &where);

private:
    dbase::DbfTable &m_table;
    const ValueFormat &m_format;
    ExchangeResult &m_result;
};

} // namespace gb::exchange
