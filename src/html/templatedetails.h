#pragma once

#include "html/htmldata.h"

#include <QStringList>

namespace gb::html {

// The lines "View Template Details" shows for a saved definition: its name, folder, type and
// grouping, the fields, and for each page level of its type the title, the margins and menus
// of a page laid out in a table, and the body format on the level that holds the records.
QStringList templateDetails(const HtmlData &data);

} // namespace gb::html
