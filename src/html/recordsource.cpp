/*
 * Walks the records of a view for site making. start goes to the first row that carries the
 * required filter mark, and next moves on to the next such row. Both drop the held run once the
 * end is reached. The sort index's letter range is lifted during the walk, and the destructor puts
 * it back. Rows are read under a table run that is closed and reopened every kRunRows rows, with
 * breathe called between runs.
 */
#include "html/recordsource.h"

#include "platform/dbase/table.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

namespace gb::html {

RecordWalk::RecordWalk(const RecordSource &source, std::function<void()> breathe)
    : m_source(source), m_breathe(std::move(breathe)) {}

RecordWalk::~RecordWalk() {
    m_run.reset();
    if (!m_liftedLetters)
        return;
    m_source.index->printing = false;
    try {
        m_source.index->applyLetterRange(m_source.letter);
    } catch (...) {
        // the table failed already, and that failure is being reported
    }
}

void RecordWalk::start() {
    m_run.reset();
    m_inRun = 0;
    m_requiredMark.clear();
    if (m_source.index) {
        // A normal filter keeps rows marked "2" and a reversed one rows marked "0". Any other
        // state, or no index, leaves the mark empty, and every row is kept.
        if (m_source.index->filterState == store::FilterState::Normal)
            m_requiredMark = QStringLiteral("2");
        else if (m_source.index->filterState == store::FilterState::Reversed)
            m_requiredMark = QStringLiteral("0");
        // The range is lifted once per walk: a second start does not lift it again, and the
        // destructor restores only a range it lifted.
        if (!m_liftedLetters && m_source.index->letterRangesInUse()) {
            m_source.index->printing = true;
            m_liftedLetters = true;
            m_source.index->applyLetterRange(m_source.letter);
        }
    }
    m_run.emplace(*m_source.table);
    m_source.table->first();
    skipUnmarked();
    if (atEnd())
        m_run.reset();
}

bool RecordWalk::atEnd() const {
    return m_source.table->eof() || !m_source.table->hasRow();
}

void RecordWalk::next() {
    // The run is renewed before the row moves, so the table advances inside the new run.
    if (++m_inRun >= kRunRows || !m_run) {
        m_run.reset();
        m_inRun = 0;
        if (m_breathe)
            m_breathe();
        m_run.emplace(*m_source.table);
    }
    m_source.table->next();
    skipUnmarked();
    if (atEnd())
        m_run.reset();
}

void RecordWalk::skipUnmarked() {
    if (m_requiredMark.isEmpty())
        return;
    dbase::DbfTable &t = *m_source.table;
    while (!t.eof() && t.hasRow() && t.asString(store::kFilterMarkColumn) != m_requiredMark)
        t.next();
}

} // namespace gb::html
