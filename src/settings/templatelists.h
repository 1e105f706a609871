#pragma once

#include "settings/templatefilterlist.h"
#include "settings/templateheaderlist.h"
#include "settings/templatelabellist.h"

namespace gb::settings {

// The three template lists of the program run: read from the data folder after the user options
// at start-up and written back there when the program ends, in the order filters.tml,
// headers.tml, labels.tml.
struct TTemplateLists {
    static inline const QString kFiltersFile = QStringLiteral("filters.tml");
    static inline const QString kHeadersFile = QStringLiteral("headers.tml");
    static inline const QString kLabelsFile = QStringLiteral("labels.tml");

    TFilterTemplateList filters;
    THeaderTemplateList headers;
    TLabelTemplateList labels;

    // The data folder becomes the lists' payload folder.
    void LoadLists(const QString &dataFolder);
    // False when a file could not be written (the others are written all the same).
    bool SaveLists(const QString &dataFolder) const;
};

} // namespace gb::settings
