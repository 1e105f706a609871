#pragma once

#include "printing/reportrec.h"
#include "settings/definitionlist.h"

namespace gb::printing {

// The saved report definitions (report.dat): each definition as rep.dat holds one.
using ReportList = settings::DefinitionList<ReportRec>;

} // namespace gb::printing
