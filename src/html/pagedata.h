#pragma once

#include "html/attributeset.h"
#include "html/headerfooterdata.h"
#include "html/htmlmenu.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace gb::html {

// One page level of an HTML report: its page attributes, header, footer, menus and group
// index.
//
// Stored as block A (560 bytes): Prolog (0), PageTitle (short string at 1), BgndPicture (257),
// BgndColor (516), LinkColor (520), VLinkColor (524), ALinkColor (528), EmbedTable (532),
// LMargin (536), TMargin (540), MenuKind (544), LMarginColor (548), TMarginColor (552),
// UseLMColor (556), UseTMColor (557); block B (268 bytes): IColumns (0), IStyle (1), ISize (2),
// IFont (3), IBold (259), IItalic (260), ICentered (261), ITransTable (262), ITableBgndColor
// (264); the four include bytes; Header and Footer; VMenu and HMenu; Keywords and
// PageDescription as string lists; TemplatePage as a tagged string.
struct PageData {
    static constexpr int kBlockASize = 560;
    static constexpr int kBlockBSize = 268;
    static constexpr uint8_t kMaxIndexColumns = 99;
    enum MenuChoice : uint8_t { NoMenu = 0, HorizontalMenu = 1, VerticalMenu = 2, BothMenus = 3 };

    bool prolog = true; // <HTML>, <HEAD>, title, META tags and </HTML>
    QString pageTitle;
    QString bgndPicture; // full path as chosen
    Color bgndColor = kSilver;
    Color linkColor = 0x00FF0000;  // blue
    Color vLinkColor = 0x00800080; // purple
    Color aLinkColor = 0x000000FF; // red
    bool embedTable = false;       // the page laid out in a frame table (margins and menus)
    int32_t lMargin = 0;           // pixels
    int32_t tMargin = 0;           // pixels
    uint8_t menuKind = NoMenu;
    Color lMarginColor = kSilver;
    Color tMarginColor = kSilver;
    bool useLMColor = false;
    bool useTMColor = false;

    uint8_t iColumns = 0; // group index: 0 a list, 1..99 a table of that many columns
    uint8_t iStyle = 0;
    uint8_t iSize = 0;
    QString iFont;
    bool iBold = false;
    bool iItalic = false;
    bool iCentered = false;
    bool iTransTable = true;
    Color iTableBgndColor = kSilver;

    bool includeAttrib = true;
    bool includeHeader = true;
    bool includeBody = true;
    bool includeFooter = true;

    HeaderFooterData header;
    HeaderFooterData footer;
    HtmlMenu vMenu;
    HtmlMenu hMenu;
    QStringList keywords; // one keyword per line
    QStringList pageDescription;
    QString templatePage; // an HTML file the page is merged into

    bool operator==(const PageData &) const = default;

    void writeTo(settings::ValueWriter &out) const;
    // Throws settings::StreamError where the data breaks off; what was read before it stays.
    // Values out of their ranges are held to them.
    void readFrom(settings::ValueReader &in);
};

} // namespace gb::html
