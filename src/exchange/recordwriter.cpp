/*
 * Appends imported records inside batches of the table, so index entries and the header are
 * written once per run. add opens a batch when none is open, appends, lets the filler set the
 * values and posts. A DbError cancels the record and counts it as refused. goOn ends a full run
 * and doubles the next run's size (256, 512, and so on up to 16384) before asking step. finish
 * ends the last run.
 */
#include "exchange/recordwriter.h"

#include "app/ignorederror.h"
#include "exchange/exchangeresult.h"
#include "exchange/valueformat.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <algorithm>

namespace gb::exchange {

RecordWriter::~RecordWriter() {
    try {
        endRun();
    } catch (const dbase::DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
}

bool RecordWriter::add(const QVector<int> &fields, const QStringList &values, const QString &where) {
    return add(
        [&](QStringList &notes) {
            QString problem;
            // Values or fields beyond the shorter of the two lists are ignored.
            for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
                m_format->store(m_table, fields.at(i), values.at(i), &problem);
                if (!problem.isEmpty())
                    notes << where + QStringLiteral(": ") + problem;
            }
        },
        where);
}

bool RecordWriter::add(const std::function<void(QStringList &notes)> &fill, const QString &where) {
    return add(fill, [&] { return where; });
}

bool RecordWriter::add(const std::function<void(QStringList &notes)> &fill,
                       const std::function<QString()> &where) {
    // Notes are passed on only after the post succeeds. A refused record therefore adds its
    // refusal but none of its notes.
    QStringList notes;
    try {
        if (!m_table.inBatch()) {
            m_table.beginBatch();
            m_inRun = 0;
        }
        ++m_inRun;
        m_table.append();
        fill(notes);
        m_table.post();
    } catch (const dbase::DbError &e) {
        m_table.cancel();
        m_result.refuse(where() + QStringLiteral(": ") + e.message());
        return false;
    }
    ++m_result.written;
    for (const QString &n : notes)
        m_result.note(n);
    return true;
}

void RecordWriter::endRun() {
    m_inRun = 0;
    if (m_table.inBatch())
        m_table.endBatch();
}

bool RecordWriter::goOn(const std::function<bool()> &step) {
    if (!runFull())
        return true;
    endRun();
    m_runRows = std::min(m_runRows * 2, kMostRunRows);
    return step();
}

void RecordWriter::finish(bool cancelled, const std::function<bool()> &step) {
    endRun();
    if (!cancelled)
        step();
}

} // namespace gb::exchange
