#pragma once

#include <QtGlobal>
#include <functional>

namespace gb::dbase {
class DbfTable;
}
namespace gb::store {
class SortIndex;
}

namespace gb::exchange {

// The records an export takes: those of the data table in its current order, range and filter.
// With the sort index given and letter tabs in use, letter by letter from A to Z, and the range
// of letter is put back afterwards.
struct RecordView {
    dbase::DbfTable *table = nullptr;
    store::SortIndex *index = nullptr;
    char letter = 'A'; // the left page's current letter
};

// Goes through the records of a view. The table's current record moves.
class ViewWalk {
public:
    explicit ViewWalk(const RecordView &view) : m_view(view) {}

    // How many records the walk visits.
    qint64 count();
    // The gauge of the walk's progress: where it stands, after visited records, of total. In the
    // table's physical order with every record, the rows' numbers serve (the total read from the
    // file's header, so nothing is read beforehand, deleted rows included); otherwise the
    // records are counted first.
    qint64 gaugeTotal();
    qint64 gaugePosition(qint64 visited) const { return m_physical ? m_lastRecno : visited; }
    // Calls visit on every record (the table is on it) until it returns false; onLetter before
    // each letter when the walk goes letter by letter. The rows are read kRunRows at a time as
    // one run of the table (other users' saves wait meanwhile); breathe is called between runs
    // and at the end, with no run held, and is where a progress window may let events through:
    // false from it stops the walk. False when visit or breathe stopped it. Throws what the table
    // throws; the letter range is back in either case.
    bool run(const std::function<bool()> &visit, const std::function<bool()> &breathe,
             const std::function<void(char letter)> &onLetter = {});

    static constexpr int kRunRows = 256;

private:
    bool byLetters() const;
    bool marked() const;
    const RecordView m_view;
    bool m_physical = false;
    qint64 m_lastRecno = 0; // of the last record visited
};

} // namespace gb::exchange
