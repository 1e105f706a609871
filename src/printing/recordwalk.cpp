/*
 * Walks the records of a print job over one table. start picks the filter mark a filtered sort
 * index requires, lifts that index's letter range for the job and moves to the first record. next
 * advances and skips rows whose filter-mark column differs from that mark, and atEnd reports the
 * end. start must come before the other calls, and finish puts the letter range back after the
 * job, also after a cancel or an error.
 */
#include "printing/recordwalk.h"

#include "platform/dbase/table.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

namespace gb::printing {

void RecordWalk::start(const ReportSource &source) {
    m_source = source;
    m_requiredMark.clear();
    // With no index, or a filter state other than Normal or Reversed, the mark stays empty and
    // skipUnmarked lets every row through.
    if (m_source.index) {
        if (m_source.index->filterState == store::FilterState::Normal)
            m_requiredMark = QStringLiteral("2");
        else if (m_source.index->filterState == store::FilterState::Reversed)
            m_requiredMark = QStringLiteral("0");
    }
    m_done = false;
    dbase::DbfTable &t = *m_source.table;
    // In one-record mode the cursor is left where it is, and a table with no current row ends the
    // walk at once.
    if (!m_source.oneRecord) {
        if (m_source.index && m_source.index->letterRangesInUse()) {
            m_source.index->printing = true;
            m_source.index->applyLetterRange(m_source.letter);
            m_liftedLetters = true;
        }
        t.first();
        skipUnmarked();
    } else if (!t.hasRow()) {
        m_done = true;
    }
}

void RecordWalk::finish() {
    if (m_liftedLetters && m_source.index) {
        m_source.index->printing = false;
        m_source.index->applyLetterRange(m_source.letter);
        m_liftedLetters = false;
    }
}

bool RecordWalk::atEnd() const {
    return m_done || !m_source.table || m_source.table->eof() || !m_source.table->hasRow();
}

void RecordWalk::next() {
    if (m_source.oneRecord) {
        m_done = true;
        return;
    }
    m_source.table->next();
    skipUnmarked();
}

void RecordWalk::skipUnmarked() {
    if (m_requiredMark.isEmpty())
        return;
    dbase::DbfTable &t = *m_source.table;
    while (!t.eof() && t.hasRow() && t.asString(store::kFilterMarkColumn) != m_requiredMark)
        t.next();
}

} // namespace gb::printing
