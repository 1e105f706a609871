#include "html/recordsource.h"

#include "platform/dbase/table.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

namespace gb::html {

RecordWalk::RecordWalk(const RecordSource &source) : m_source(source) {}

RecordWalk::~RecordWalk() {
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
    m_requiredMark.clear();
    if (m_source.index) {
        if (m_source.index->filterState == store::FilterState::Normal)
            m_requiredMark = QStringLiteral("2");
        else if (m_source.index->filterState == store::FilterState::Reversed)
            m_requiredMark = QStringLiteral("0");
        if (!m_liftedLetters && m_source.index->letterRangesInUse()) {
            m_source.index->printing = true;
            m_liftedLetters = true;
            m_source.index->applyLetterRange(m_source.letter);
        }
    }
    m_source.table->first();
    skipUnmarked();
}

bool RecordWalk::atEnd() const {
    return m_source.table->eof() || !m_source.table->hasRow();
}

void RecordWalk::next() {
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

} // namespace gb::html
