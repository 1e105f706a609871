#pragma once

#include "search/findbook.h"
#include "search/findmatcher.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace gb::dbase {
class DbfTable;
}

namespace gb::store {
class Database;
class SortIndex;
} // namespace gb::store

namespace gb::search {

// The search of the Search window, apart from its widgets: step by step through the current
// record set of the data table (Find, Find Next, Find Previous), moving on through the letter
// ranges when letter tabs are in use, or in one pass over the whole table (non-stop), writing
// every record's filter mark: "2" when found, "0" when not. The book takes part through
// FindBook; messages go through gb::prompt().
class FindEngine {
public:
    // Texts the user sees.
    static inline const QString kEnterText = QStringLiteral("You have to enter Text!");
    static inline const QString kNotFound = QStringLiteral("Text Not Found!");
    static inline const QString kNoRecordsFound = QStringLiteral("No Records Found!");
    static QString recordsFoundMessage(int64_t count) {
        return QString::number(count) +
               QStringLiteral(
                   " Record(s) Found!\rTo return later to All-Record-Display set Filter to All Records.");
    }

    enum class Result {
        Found,
        NotFound,
        Cancelled, // the book could not leave its record, or the step could not start
        NoText,    // the text box was empty
    };

    struct NonStopResult {
        bool ran = false;     // the marks were written (also when cut short)
        bool stopped = false; // "&Stop" ended it
        bool failed = false;  // a table error ended it
        int64_t found = 0;    // records marked "2"; 0 after a stop
        int64_t examined = 0; // records gone through
        int64_t written = 0;  // records whose mark changed
    };

    // The database and the sort index are kept by reference and must outlive this.
    FindEngine(store::Database &database, store::SortIndex &index);

    FindBook book;
    // Called while a search runs (every progressInterval records of a non-stop search, every
    // stepInterval records of a step, and when the letter changes): the window shows where the
    // search is and lets the user interface process its messages. done is the record index
    // (from 0), total the number of records of a non-stop search and 0 in a step. Returning
    // false stops the search, as "&Stop" does.
    std::function<bool(int64_t done, int64_t total)> progress;
    int progressInterval = 256;
    int stepInterval = 64;

    // What is searched for: the text, one field or all, memos skipped, the date formats. The
    // text is taken afresh at every step.
    FindMatcher::Query query;

    // Find: from the first record of the current record set forward ("Beginning")
    // or from its last backward ("End"); with letter tabs in use from letter "A" (or "Z").
    Result find(FindDirection direction);
    // Find Next and Find Previous: on from the record found last.
    Result findNext() { return step(FindDirection::Forward); }
    Result findPrevious() { return step(FindDirection::Backward); }
    Result step(FindDirection direction);
    // Find in non-stop mode: marks every record of the table and leaves the
    // filter state at Normal Filter when it found some, at All Records otherwise.
    NonStopResult findNonStop();

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    bool isRunning() const { return m_running; }

    // Find Next and Find Previous are offered after a Find that found something; a change of
    // the text, of the non-stop mode or of the order takes them away.
    bool canFindNext() const { return m_canNext; }
    bool canFindPrevious() const { return m_canPrevious; }
    void disableSteps() { m_canNext = m_canPrevious = false; }
    // The order of the data table changed: the last record found means nothing any more.
    void orderChanged();

    // --- state
    FindDirection direction() const { return m_direction; }
    bool found() const { return m_found; }
    bool hasLastFound() const { return m_lastIndex >= 0; }
    int64_t lastFoundIndex() const { return m_lastIndex; }
    int64_t recordIndex() const { return m_recordIndex; }
    char letter() const { return m_letter; } // the letter range searched, 0 without letter tabs
    int currentColumn() const { return m_column; }
    const FindMatch &match() const { return m_match; }
    int64_t foundCount() const { return m_foundCount; }
    // What the last non-stop search did.
    const NonStopResult &lastNonStop() const { return m_lastNonStop; }
    // "Current Record:": the letter (when letter tabs are in use) and the record index + 1,
    // such as "C 12"; empty when the display is cleared.
    QString positionText() const;

private:
    Result runStep(bool fromFind);
    NonStopResult markAll();
    void afterNonStop();
    dbase::DbfTable &data();
    bool letterRanges() const;
    void toRangeStart();
    bool gotoLastFound();
    bool move();
    bool endOfRange();
    bool beforeNextStep();
    void foundHook();
    void notFoundHook();
    bool tick(bool force = false);

    store::Database &m_db;
    store::SortIndex &m_index;
    FindMatcher m_matcher;

    FindDirection m_direction = FindDirection::Forward;
    int m_column = 0;
    bool m_found = false;
    uint32_t m_bookmark = 0; // physical record number of the last record found (or the start)
    int64_t m_lastIndex = -1;
    int64_t m_recordIndex = -1;
    char m_letter = 0;
    char m_rememberedLetter = 0; // the book's letter, to go back to
    FindMatch m_match;
    bool m_stop = false;
    int64_t m_foundCount = 0;
    bool m_running = false;
    bool m_showPosition = false;
    bool m_canNext = false;
    bool m_canPrevious = false;
    int m_sinceTick = 0;
    NonStopResult m_lastNonStop;
};

} // namespace gb::search
