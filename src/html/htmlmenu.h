#pragma once

#include "html/attributeset.h"
#include "html/htmlmenuitem.h"
#include "html/itemlist.h"

#include <QString>
#include <cstdint>

namespace gb::html {

// A page menu: its items in order and the look of their text (the attribute set without
// centring; all zero when new).
//
// Stored as Color (4 bytes), Style, Size (1 each), FontName (tagged string), Bold, Italic,
// Underline (1 each), then 0x01, the items, 0x00.
class HtmlMenu : public ItemList<HtmlMenuItem> {
public:
    Color color = 0;
    uint8_t style = 0;
    uint8_t size = 0;
    QString fontName;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const HtmlMenu &) const = default;

    void writeTo(settings::ValueWriter &out) const;
    // Frees the items once their list starts; a break keeps the items read whole before it.
    void readFrom(settings::ValueReader &in);
};

} // namespace gb::html
