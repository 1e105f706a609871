/*
 * Walks the records of an export's view in the table's current order and skips records whose
 * filter mark does not match. When the sort index uses letter ranges, it walks once per letter
 * from A to Z with that range applied. Rows are read under a ReadRun that is dropped every
 * kRunRows rows so breathe can run. gaugeTotal sets the flag that gaugePosition reads, so it must
 * come first.
 */
#include "exchange/recordview.h"

#include "platform/dbase/table.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <optional>

namespace gb::exchange {

using store::FilterState;

namespace {

// Puts the left page's letter range back however the walk ends.
struct LetterRangeBack {
    const RecordView &view;
    bool active = false;
    // Swallows any exception, since this may run while one is already unwinding.
    ~LetterRangeBack() {
        if (active) {
            try {
                view.index->applyLetterRange(view.letter);
            } catch (...) {
                // the table failed already; what failed is being reported
            }
        }
    }
};

} // namespace

bool ViewWalk::byLetters() const {
    return m_view.index && m_view.index->letterRangesInUse();
}

// Whether the current record is one the filter lets through. The range of the filter does this
// when the table is in the filtered tag; the marks are looked at as well.
bool ViewWalk::marked() const {
    if (!m_view.index || m_view.index->filterState == FilterState::AllRecords)
        return true;
    const QString mark = m_view.table->asString(store::kFilterMarkColumn);
    // In the Normal state a record passes when its mark is "2"; in any other filtered state it
    // passes when the mark is "0".
    return mark ==
           (m_view.index->filterState == FilterState::Normal ? QLatin1String("2") : QLatin1String("0"));
}

qint64 ViewWalk::count() {
    qint64 n = 0;
    // A filtered view is counted by walking it, because the marks must be read record by record.
    // breathe is empty here, so no events run meanwhile.
    if (m_view.index && m_view.index->filterState != FilterState::AllRecords) {
        run(
            [&n] {
                ++n;
                return true;
            },
            {});
        return n;
    }
    if (!byLetters())
        return m_view.table->rowCount();
    LetterRangeBack back{m_view, true};
    for (char l = 'A'; l <= 'Z'; ++l) {
        m_view.index->applyLetterRange(l);
        n += m_view.table->rowCount();
    }
    return n;
}

qint64 ViewWalk::gaugeTotal() {
    // Physical order applies only with no tag, no range, no letter ranges and no filter. Record
    // numbers then run up to the header's count, deleted rows included, so no counting pass is
    // needed.
    m_physical = m_view.table->currentTag().isEmpty() && !m_view.table->hasRange() && !byLetters() &&
                 (!m_view.index || m_view.index->filterState == FilterState::AllRecords);
    return m_physical ? qint64(m_view.table->changeStamp().recordCount) : count();
}

bool ViewWalk::run(const std::function<bool()> &visit, const std::function<bool()> &breathe,
                   const std::function<void(char)> &onLetter) {
    dbase::DbfTable &t = *m_view.table;
    std::optional<dbase::DbfTable::ReadRun> held;
    int inRun = 0;
    const auto pause = [&] {
        held.reset();
        inRun = 0;
        return !breathe || breathe();
    };
    auto walk = [&]() {
        held.emplace(t);
        for (t.first(); !t.eof(); t.next()) {
            m_lastRecno = t.recno();
            if (marked() && !visit())
                return false;
            // Once kRunRows rows are read, the run is released for others' saves and a new one is
            // taken. The loop then continues from the current record.
            if (++inRun == kRunRows) {
                if (!pause())
                    return false;
                held.emplace(t);
            }
        }
        held.reset();
        return true;
    };
    if (!byLetters())
        return walk() && pause();
    LetterRangeBack back{m_view, true};
    for (char l = 'A'; l <= 'Z'; ++l) {
        m_view.index->applyLetterRange(l);
        if (onLetter)
            onLetter(l);
        if (!walk())
            return false;
    }
    return pause();
}

} // namespace gb::exchange
