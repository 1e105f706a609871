#pragma once

#include "settings/captiontemplatelist.h"
#include "settings/filtertemplatelist.h"
#include "settings/headertemplatelist.h"

namespace gb::settings {

// The three template lists of the program run: read from the data folder after the user options
// at start-up and written back there when the program ends, in the order filters.tml,
// headers.tml, labels.tml.
struct TemplateLists {
    static inline const QString kFiltersFile = QStringLiteral("filters.tml");
    static inline const QString kHeadersFile = QStringLiteral("headers.tml");
    static inline const QString kLabelsFile = QStringLiteral("labels.tml");

    FilterTemplateList filters;
    HeaderTemplateList headers;
    CaptionTemplateList labels;

    // The data folder becomes the lists' payload folder.
    void loadLists(const QString &dataFolder);
    // False when a file could not be written (the others are written all the same).
    bool saveLists(const QString &dataFolder) const;
};

} // namespace gb::settings
