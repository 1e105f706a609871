#include "exchange/recordwriter.h"

#include "exchange/exchangeresult.h"
#include "exchange/valueformat.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

namespace gb::exchange {

bool RecordWriter::add(const QVector<int> &fields, const QStringList &values, const QString &where) {
    QStringList notes;
    try {
        m_table.append();
        QString problem;
        for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
            m_format.store(m_table, fields.at(i), values.at(i), &problem);
            if (!problem.isEmpty())
                notes << where + QStringLiteral(": ") + problem;
        }
        m_table.post();
    } catch (const dbase::DbError &e) {
        m_table.cancel();
        m_result.refuse(where + QStringLiteral(": ") + e.message());
        return false;
    }
    ++m_result.written;
    for (const QString &n : notes)
        m_result.note(n);
    return true;
}

} // namespace gb::exchange
