#pragma once

#include "search/filterlist.h"

namespace gb::shell {

// The filter applied while the progress window shows "Applying Filter - Please Wait..." with the
// hourglass: the gauge follows the records passed, and the windows repaint as it goes. An error
// of the database engine is shown (its message) and ends the apply; the marks written until then
// stay.

// Applies the filter to the data table (search::FilterList::apply). Nothing happens when the list is
// empty (no window either).
search::FilterApplyResult applyWithProgress(search::FilterList &filters, dbase::DbfTable &data);
// Applies it and shows the Normal Filter (applyAndShow): what the Set Filter dialog's Apply does.
search::FilterShowResult applyAndShowWithProgress(search::FilterList &filters, store::Database &db,
                                                  store::SortIndex &index);
// The quick filter (quickFilter) with the progress window; false when the template could not be
// loaded (the user has been told).
bool quickFilterWithProgress(search::FilterList &filters, store::Database &db, store::SortIndex &index,
                             const QString &templatePath);

} // namespace gb::shell
