#pragma once

#include "printing/labelrec.h"
#include "settings/definitionlist.h"

namespace gb::printing {

// The saved label definitions (label.dat): 0x01, each definition, 0x00, in the order they were
// saved.
using LabelList = settings::DefinitionList<LabelRec>;

} // namespace gb::printing
