#include "search/findengine.h"

#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QRegularExpression>

namespace gb::search {

using dbase::DbError;
using dbase::DbfTable;

namespace {

// The tags whose keys hold the filter mark, taken out of the index while a non-stop search has
// the table to itself and built again when it is done: one pass over the table for each such
// tag instead of two changes of its tree for every mark that changes.
class MarkTags {
public:
    // Marks written before the tags are taken out: a search that changes few marks keeps them.
    static constexpr int64_t kWritesBeforeTakingOut = 1000;

    explicit MarkTags(DbfTable &table) : m_table(table) {}

    // Opens the table again in physical order: exclusively when nobody else has it open, else
    // shared as before.
    void open() {
        m_table.close();
        m_table.setCurrentTag(QString());
        m_table.setExclusive(true);
        try {
            m_table.open();
            m_exclusive = true;
        } catch (const DbError &) {
            m_table.setExclusive(false);
            m_table.open();
        }
    }

    // Called before each mark is written: once enough marks were, and while the table is the
    // search's alone, the mark's tags go out.
    void writing() {
        if (m_taken || !m_exclusive || ++m_writes <= kWritesBeforeTakingOut || m_table.isReadOnly())
            return;
        m_taken = true;
        const QString mark = QString::fromLatin1(m_table.field(store::kFilterMarkColumn).name);
        const QRegularExpression usesMark(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(mark)),
                                          QRegularExpression::CaseInsensitiveOption);
        for (const dbase::TagInfo &tag : m_table.tags()) {
            if (!usesMark.match(tag.expression).hasMatch())
                continue;
            m_table.deleteTag(tag.name);
            m_out << tag;
        }
    }

    // Whether writing() takes no tag out any more (so that marks may be saved as runs).
    bool settled() const {
        return m_taken || !m_exclusive || m_writes > kWritesBeforeTakingOut || m_table.isReadOnly();
    }

    // Builds the tags again and opens the table shared, in physical order. A tag that cannot be
    // built is left out: the order that needs it adds it again.
    void close() {
        if (!m_exclusive)
            return;
        for (const dbase::TagInfo &tag : std::as_const(m_out)) {
            try {
                m_table.addTag(tag.name, tag.expression, tag.options);
            } catch (const DbError &e) {
                app::ignoreError(Q_FUNC_INFO, e);
            }
        }
        m_out.clear();
        m_exclusive = false;
        m_table.close();
        m_table.setExclusive(false);
        m_table.open();
    }

private:
    DbfTable &m_table;
    bool m_exclusive = false;
    bool m_taken = false;
    int64_t m_writes = 0;
    QVector<dbase::TagInfo> m_out;
};

} // namespace

FindEngine::FindEngine(store::Database &database, store::SortIndex &index) : m_db(database), m_index(index) {}

DbfTable &FindEngine::data() {
    return m_db.data();
}

bool FindEngine::letterRanges() const {
    return m_index.letterRangesInUse();
}

QString FindEngine::positionText() const {
    if (!m_showPosition || m_recordIndex < 0)
        return QString();
    const QString number = QString::number(m_recordIndex + 1);
    return m_letter ? QString(QLatin1Char(m_letter)) + QLatin1Char(' ') + number : number;
}

void FindEngine::orderChanged() {
    disableSteps();
    m_found = false;
    m_lastIndex = -1;
    m_bookmark = 0;
}

bool FindEngine::tick(bool force) {
    if (!force && ++m_sinceTick < stepInterval)
        return !m_stop;
    m_sinceTick = 0;
    if (progress && !progress(m_recordIndex, 0))
        m_stop = true;
    return !m_stop;
}

// ---------------------------------------------------------------- step by step

FindEngine::Result FindEngine::find(FindDirection direction) {
    if (query.text.isEmpty()) {
        prompt().information(kEnterText);
        return Result::NoText;
    }
    m_direction = direction;
    if (book.closeReplace)
        book.closeReplace();

    // Before find: the book leaves its record and shows the first page of "A" (or "Z").
    if (book.saveRecord && !book.saveRecord())
        return Result::Cancelled;
    m_rememberedLetter = book.currentLetter ? book.currentLetter() : 'A';
    const bool forward = direction == FindDirection::Forward;
    m_letter = 0;
    try {
        if (letterRanges()) {
            m_letter = forward ? 'A' : 'Z';
            m_index.applyLetterRange(m_letter);
        }
    } catch (const DbError &e) {
        prompt().error(e.message());
        return Result::Cancelled;
    }
    if (book.showFirstPage)
        book.showFirstPage(m_letter);
    if (book.setEnabled)
        book.setEnabled(false);

    // The first (last) record of the current set is where the search starts.
    m_running = true;
    try {
        toRangeStart();
        m_bookmark = data().hasRow() ? data().recno() : 0;
    } catch (const DbError &) {
        m_bookmark = 0;
    }
    m_showPosition = true;
    m_found = false;
    m_lastIndex = -1;
    tick(true);
    const Result r = runStep(true);
    if (r == Result::Found) {
        if (forward)
            m_canNext = true;
        else
            m_canPrevious = true;
    }
    return r;
}

FindEngine::Result FindEngine::step(FindDirection direction) {
    if (query.text.isEmpty()) {
        prompt().information(kEnterText);
        return Result::NoText;
    }
    m_direction = direction;
    if (book.closeReplace)
        book.closeReplace();
    m_running = true;
    const Result r = runStep(false);
    if (r == Result::Found)
        m_canNext = m_canPrevious = true;
    return r;
}

void FindEngine::toRangeStart() {
    DbfTable &t = data();
    if (m_direction == FindDirection::Forward) {
        t.first();
        m_column = store::kFirstFieldColumn;
        m_recordIndex = 0;
    } else {
        t.last();
        m_column = t.fieldCount() - 1;
        m_recordIndex = t.hasRow() ? t.rowCount() - 1 : 0;
    }
}

bool FindEngine::gotoLastFound() {
    DbfTable &t = data();
    if (m_bookmark != 0) {
        try {
            t.gotoRecno(m_bookmark);
            return true;
        } catch (const DbError &) {
            // Gone (deleted meanwhile): the record now at the remembered index.
        }
    }
    return store::RecordOps::gotoRecord(t, int(qMax<int64_t>(0, m_recordIndex)));
}

// One record on in the direction; false (the row and the index as they were) at the end of
// the range.
bool FindEngine::move() {
    DbfTable &t = data();
    if (m_direction == FindDirection::Forward) {
        t.next();
        if (t.eof())
            return false;
        ++m_recordIndex;
    } else {
        t.prior();
        if (t.bof())
            return false;
        --m_recordIndex;
    }
    return true;
}

// The range is done: with letter tabs the search goes on in the next letter (the previous one
// backward) that holds records; true when there is none, or without letter tabs.
bool FindEngine::endOfRange() {
    if (!m_letter || !letterRanges())
        return true;
    DbfTable &t = data();
    const int step = m_direction == FindDirection::Forward ? 1 : -1;
    for (int l = m_letter + step; l >= 'A' && l <= 'Z'; l += step) {
        if (m_index.applyLetterRange(char(l)) && t.hasRow()) {
            m_letter = char(l);
            return false;
        }
    }
    return true;
}

bool FindEngine::beforeNextStep() {
    // The same as after a step that found nothing, with the record on the right page written
    // back first, since the search reads the table.
    if (book.setEnabled)
        book.setEnabled(true);
    if (book.saveRecord && !book.saveRecord())
        return false;
    if (m_rememberedLetter && letterRanges()) {
        m_index.applyLetterRange(m_rememberedLetter);
        m_letter = m_rememberedLetter;
    }
    if (book.setEnabled)
        book.setEnabled(false);
    return true;
}

FindEngine::Result FindEngine::runStep(bool fromFind) {
    m_stop = false;
    m_sinceTick = 0;
    DbfTable &t = data();
    if (!t.isOpen()) {
        m_running = false;
        if (book.setEnabled)
            book.setEnabled(true);
        return Result::Cancelled;
    }
    m_matcher = FindMatcher(query, t.fields());
    if (!fromFind && m_lastIndex >= 0) {
        try {
            if (!beforeNextStep()) {
                m_running = false;
                return Result::Cancelled;
            }
        } catch (const DbError &e) {
            m_running = false;
            prompt().error(e.message());
            return Result::Cancelled;
        }
        m_recordIndex = m_lastIndex;
    } else if (!fromFind && book.setEnabled) {
        book.setEnabled(false);
    }
    m_showPosition = true;

    bool matched = false;
    try {
        bool atEnd = !gotoLastFound();
        if (m_found && !atEnd) {
            // On past what was found last: the next column, or the next record.
            const int last = t.fieldCount() - 1;
            if (m_matcher.allFields()) {
                if (m_direction == FindDirection::Forward) {
                    if (++m_column > last) {
                        m_column = store::kFirstFieldColumn;
                        atEnd = !move();
                    }
                } else if (--m_column < store::kFirstFieldColumn) {
                    m_column = last;
                    atEnd = !move();
                }
            } else {
                atEnd = !move();
            }
        }
        tick(true);
        for (;;) {
            if (!tick())
                break;
            if (!atEnd) {
                if (m_matcher.matchRecord(t, m_column, m_direction, m_match)) {
                    matched = true;
                    break;
                }
                atEnd = !move();
                continue;
            }
            if (endOfRange())
                break;
            toRangeStart();
            atEnd = !t.hasRow();
            tick(true);
        }
    } catch (const DbError &e) {
        matched = false;
        prompt().error(e.message());
    }

    m_found = matched;
    m_running = false;
    if (matched) {
        m_bookmark = t.recno();
        m_lastIndex = m_recordIndex;
        tick(true);
        foundHook();
        return Result::Found;
    }
    notFoundHook();
    // Not found: the display is cleared, the button of this direction goes.
    m_showPosition = false;
    if (m_direction == FindDirection::Forward)
        m_canNext = false;
    else
        m_canPrevious = false;
    tick(true);
    prompt().information(kNotFound);
    return Result::NotFound;
}

void FindEngine::foundHook() {
    if (book.setEnabled)
        book.setEnabled(true);
    m_rememberedLetter = m_letter ? m_letter : m_rememberedLetter;
    if (book.showFound)
        book.showFound(m_letter, m_recordIndex, m_match);
}

void FindEngine::notFoundHook() {
    if (book.setEnabled)
        book.setEnabled(true);
    if (m_rememberedLetter && letterRanges()) {
        try {
            m_index.applyLetterRange(m_rememberedLetter);
        } catch (const DbError &e) {
            app::ignoreError(Q_FUNC_INFO, e);
        }
        if (book.showFirstPage)
            book.showFirstPage(m_rememberedLetter);
    }
}

// ---------------------------------------------------------------- non-stop

FindEngine::NonStopResult FindEngine::findNonStop() {
    NonStopResult result;
    if (query.text.isEmpty()) {
        prompt().information(kEnterText);
        return result;
    }
    m_direction = FindDirection::Forward;
    if (book.closeReplace)
        book.closeReplace();
    disableSteps();
    m_found = false;
    m_lastIndex = -1;
    m_bookmark = 0;
    m_foundCount = 0;

    // Before non-stop: the book leaves its record, and lends the table.
    bool lent = false;
    if (!book.saveRecord || book.saveRecord()) {
        if (book.setEnabled)
            book.setEnabled(false);
        if (book.lendTable)
            book.lendTable();
        lent = true;
        result = markAll();
    }

    m_lastNonStop = result;

    // After non-stop, in every case.
    afterNonStop();
    if (book.setEnabled)
        book.setEnabled(true);
    if (lent && book.takeTableBack)
        book.takeTableBack();
    return result;
}

FindEngine::NonStopResult FindEngine::markAll() {
    NonStopResult result;
    DbfTable &t = data();
    m_running = true;
    m_stop = false;
    m_recordIndex = 0;
    m_letter = 0;
    m_showPosition = true;
    m_foundCount = 0;
    if (!t.isOpen()) {
        m_running = false;
        return result;
    }
    // The filter leaves the marks alone meanwhile (and afterwards, until it is applied again).
    const DbfTable::Handler handler = t.beforePost;
    t.beforePost = nullptr;
    if (book.setFilterEvaluation)
        book.setFilterEvaluation(false);

    static const QByteArray kFoundBytes("2");
    static const QByteArray kNotFoundBytes("0");
    static const QString kFoundMark = QStringLiteral("2");
    static const QString kNotFoundMark = QStringLiteral("0");
    int64_t total = 0;
    MarkTags markTags(t);
    try {
        t.cancelRange();
        total = t.rowCount();
        markTags.open(); // physical order
        t.first();
        m_matcher = FindMatcher(query, t.fields());
        int sinceProgress = 0;
        if (progress && !progress(0, total))
            m_stop = true;
        result.ran = true;
        // The marks written between two progress calls are saved as one run (none is open while
        // the window's events go through, nor while tags are taken out).
        struct Run {
            DbfTable &table;
            bool open = false;
            void begin() {
                if (!open)
                    table.beginBatch();
                open = true;
            }
            void end() {
                if (open) {
                    open = false;
                    table.endBatch();
                }
            }
            ~Run() {
                try {
                    end();
                } catch (const DbError &e) {
                    app::ignoreError(Q_FUNC_INFO, e); // the failure before it is the one reported
                }
            }
        } run{t};
        while (!m_stop && t.hasRow() && !t.eof()) {
            int column = store::kFirstFieldColumn;
            FindMatch m;
            const bool hit = m_matcher.matchRecord(t, column, FindDirection::Forward, m);
            // A record whose mark is right already is not written again.
            if (t.asBytes(store::kFilterMarkColumn) != (hit ? kFoundBytes : kNotFoundBytes)) {
                markTags.writing();
                if (markTags.settled())
                    run.begin();
                t.edit();
                t.setString(store::kFilterMarkColumn, hit ? kFoundMark : kNotFoundMark);
                t.post();
                ++result.written;
            }
            if (hit)
                ++m_foundCount;
            ++result.examined;
            t.next();
            if (t.eof())
                break;
            ++m_recordIndex;
            if (++sinceProgress >= progressInterval) {
                sinceProgress = 0;
                run.end();
                if (progress && !progress(m_recordIndex, total))
                    m_stop = true;
            }
        }
        run.end();
        if (progress && !m_stop)
            progress(result.examined, total);
        t.saveChanges();
    } catch (const DbError &) {
        result.failed = true;
        t.cancel();
    }
    try {
        markTags.close();
    } catch (const DbError &) {
        result.failed = true;
    }
    t.beforePost = handler;
    m_running = false;

    result.stopped = m_stop;
    if (m_stop) {
        m_foundCount = 0;
        m_recordIndex = 0;
    } else if (result.ran) {
        prompt().information(m_foundCount == 0 ? kNoRecordsFound : recordsFoundMessage(m_foundCount));
    }
    result.found = m_foundCount;
    return result;
}

void FindEngine::afterNonStop() {
    const store::FilterState oldState = m_index.filterState;
    const bool oldVariant = m_index.filterVariant;
    // The order stays as it is; only the filtered key comes or goes.
    m_index.saveChoice();
    m_index.filterState = m_foundCount != 0 ? store::FilterState::Normal : store::FilterState::AllRecords;
    m_index.filterVariant = m_index.filterState != store::FilterState::AllRecords;
    try {
        if (m_index.applySortIndex())
            return;
        // The filtered key could not be had (its tag cannot be added while someone else has
        // the table open): the filter state and the tag in use before come back.
        m_index.filterState = oldState;
        m_index.filterVariant = oldVariant;
        m_index.applySortIndex();
    } catch (const DbError &e) {
        prompt().error(e.message());
    }
}

} // namespace gb::search
