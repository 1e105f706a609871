#pragma once

#include <QDate>
#include <QString>

namespace gb::dbase {
class DbfTable;
}
namespace gb::store {
struct RecordSchema;
class SortIndex;
} // namespace gb::store

namespace gb::printing {

// Where a report or a sheet of labels takes its records from.
struct ReportSource {
    dbase::DbfTable *table = nullptr;
    const store::RecordSchema *schema = nullptr;
    // The sort index whose letter-tab range is lifted while the job runs (every record of the
    // current order and filter is printed) and put back afterwards on letter; none: the table's
    // range is taken as it is.
    store::SortIndex *index = nullptr;
    char letter = 'A';
    // Only the current record of the table.
    bool oneRecord = false;
    // The date of the page header or footer; today when not set.
    QDate today;
};

// The records of a job, in the table's order: only those the filter lets through (the range of
// a filtered tag does this; the marks are looked at as well), all letters while the job runs,
// or the one current record.
class RecordWalk {
public:
    // Lifts the letter range and goes to the first record (stays on the current one in
    // one-record mode).
    void start(const ReportSource &source);
    // Puts the letter range back; also after a cancel or an error.
    void finish();
    bool atEnd() const;
    // The next record; in one-record mode the end.
    void next();

private:
    void skipUnmarked();

    ReportSource m_source;
    QString m_requiredMark;
    bool m_liftedLetters = false;
    bool m_done = false;
};

} // namespace gb::printing
