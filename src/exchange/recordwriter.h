#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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
//
// The records are saved as runs of the table (its index entries and header written once for a
// run, other users' saves waiting meanwhile): the caller ends a run with endRun() when
// runFull() says so and at the end, and lets window events through (a progress window) only
// between runs. The first run has kRunRows records and each next one twice as many as the one
// before, up to kMostRunRows (a tenth of a second or so of a spreadsheet import): a long import
// into a small table then has its index made anew a few times rather than each record's entries
// put in place, and later runs each write the index's changed blocks once for many records.
class RecordWriter {
public:
    static constexpr int kRunRows = 256;
    static constexpr int kMostRunRows = 16384;

    RecordWriter(dbase::DbfTable &table, const ValueFormat *format, ExchangeResult &result)
        : m_table(table), m_format(format), m_result(result) {}
    // Ends a run still open; a failure there is logged (the caller's own failure is what it
    // reports).
    ~RecordWriter();
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // where names the record in reasons and notes ("Line 12"). Returns whether it was written.
    bool add(const QVector<int> &fields, const QStringList &values, const QString &where);
    // The same with the new record's values put in by fill, which adds its notes.
    bool add(const std::function<void(QStringList &notes)> &fill, const QString &where);
    // The same with where made only when wanted (a reason).
    bool add(const std::function<void(QStringList &notes)> &fill, const std::function<QString()> &where);

    bool runFull() const { return m_inRun >= m_runRows; }
    // Saves the run: the index entries of its records and the table's header. Throws what the
    // table throws; the records stay written then and the index is built again by the next
    // change.
    void endRun();
    // After each record: a full run is saved and step asked whether to go on (false: cancel).
    bool goOn(const std::function<bool()> &step);
    // At the end: the last run saved and, unless the import was cancelled, step told once more.
    void finish(bool cancelled, const std::function<bool()> &step);

private:
    dbase::DbfTable &m_table;
    const ValueFormat *m_format;
    ExchangeResult &m_result;
    int m_inRun = 0;
    int m_runRows = kRunRows;
};

} // namespace gb::exchange
