#pragma once

#include "search/findmatcher.h"

#include <cstdint>
#include <functional>

namespace gb::search {

// What the book does for a search, as the main window supplies it to the Search window. Each
// member may be left unset, and is then skipped (an unset saveRecord lets the search go on).
struct FindBook {
    // Ends editing of the record on the right page (Save or discard); false when it could not
    // be left and the user chose to stay: the search does not start.
    std::function<bool()> saveRecord;
    // The book window takes input, or not while a search runs.
    std::function<void(bool enabled)> setEnabled;
    // The letter tab the book shows ('A'..'Z').
    std::function<char()> currentLetter;
    // The book shows the first page of a letter (0 without letter tabs); the letter's range is
    // in force on the data table already.
    std::function<void(char letter)> showFirstPage;
    // A record was found: the book selects the letter's tab (0 without letter tabs), pages so
    // that the record at index (from 0, in the current record set) is on the page, makes it
    // the current record and shows the match on the right page (its field highlighted, in a
    // memo the text selected).
    std::function<void(char letter, int64_t index, const FindMatch &match)> showFound;
    // A non-stop search works on the whole table: the book closes its own cursor on the data
    // table first, and afterwards opens it again and shows the first record of the current set
    // (the order, the filter state and the letter "A" are in force by then).
    std::function<void()> lendTable;
    std::function<void()> takeTableBack;
    // The Replace window closes when a search starts.
    std::function<void()> closeReplace;
    // The filter's evaluation on saving a record: a non-stop search switches it off, so that
    // the marks it wrote stay when a record is saved afterwards.
    std::function<void(bool on)> setFilterEvaluation;
};

} // namespace gb::search
