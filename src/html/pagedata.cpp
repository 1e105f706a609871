/*
 * Writes one page level as two fixed-size raw blocks, whose fields sit at the byte offsets below.
 * Then come the include flags, header, footer, both menus, the two string lists and the template
 * name. readFrom() takes the same pieces in the same order.
 */
#include "html/pagedata.h"

#include "html/rawblock.h"
#include "settings/valuestream.h"

#include <QtGlobal>

namespace gb::html {

namespace {

// Byte offsets within block A. RawBlock writes and reads each field at these places, so moving one
// changes the stored layout.
enum OffsetA {
    Prolog = 0,
    PageTitle = 1,
    BgndPicture = 257,
    BgndColor = 516,
    LinkColor = 520,
    VLinkColor = 524,
    ALinkColor = 528,
    EmbedTable = 532,
    LMargin = 536,
    TMargin = 540,
    MenuKind = 544,
    LMarginColor = 548,
    TMarginColor = 552,
    UseLMColor = 556,
    UseTMColor = 557,
};

// Byte offsets within block B, which holds the group index's look.
enum OffsetB {
    IColumns = 0,
    IStyle = 1,
    ISize = 2,
    IFont = 3,
    IBold = 259,
    IItalic = 260,
    ICentered = 261,
    ITransTable = 262,
    ITableBgndColor = 264,
};

} // namespace

void PageData::writeTo(settings::ValueWriter &out) const {
    RawBlock a(kBlockASize);
    a.putFlag(Prolog, prolog);
    a.putShortString(PageTitle, pageTitle);
    a.putShortString(BgndPicture, bgndPicture);
    a.putColor(BgndColor, bgndColor);
    a.putColor(LinkColor, linkColor);
    a.putColor(VLinkColor, vLinkColor);
    a.putColor(ALinkColor, aLinkColor);
    a.putFlag(EmbedTable, embedTable);
    a.putInt32(LMargin, lMargin);
    a.putInt32(TMargin, tMargin);
    a.putByte(MenuKind, menuKind);
    a.putColor(LMarginColor, lMarginColor);
    a.putColor(TMarginColor, tMarginColor);
    a.putFlag(UseLMColor, useLMColor);
    a.putFlag(UseTMColor, useTMColor);
    out.writeRaw(a.bytes());

    RawBlock b(kBlockBSize);
    b.putByte(IColumns, iColumns);
    b.putByte(IStyle, iStyle);
    b.putByte(ISize, iSize);
    b.putShortString(IFont, iFont);
    b.putFlag(IBold, iBold);
    b.putFlag(IItalic, iItalic);
    b.putFlag(ICentered, iCentered);
    b.putFlag(ITransTable, iTransTable);
    b.putColor(ITableBgndColor, iTableBgndColor);
    out.writeRaw(b.bytes());

    // Four single bytes, each 1 or 0, in the order attrib, header, body, footer.
    for (const bool include : {includeAttrib, includeHeader, includeBody, includeFooter})
        out.writeRawByte(include ? 1 : 0);
    header.writeTo(out);
    footer.writeTo(out);
    vMenu.writeTo(out);
    hMenu.writeTo(out);
    writeStringList(out, keywords);
    writeStringList(out, pageDescription);
    writeShortString(out, templatePage);
}

void PageData::readFrom(settings::ValueReader &in) {
    const RawBlock a(in.readRaw(kBlockASize));
    prolog = a.flag(Prolog);
    pageTitle = a.shortString(PageTitle);
    bgndPicture = a.shortString(BgndPicture);
    bgndColor = a.color(BgndColor);
    linkColor = a.color(LinkColor);
    vLinkColor = a.color(VLinkColor);
    aLinkColor = a.color(ALinkColor);
    embedTable = a.flag(EmbedTable);
    // A negative stored margin becomes 0.
    lMargin = qMax(0, a.int32(LMargin));
    tMargin = qMax(0, a.int32(TMargin));
    // menuKind passes through choiceOr() with BothMenus as the largest choice and NoMenu as the
    // fallback.
    menuKind = choiceOr(a.byte(MenuKind), BothMenus, NoMenu);
    lMarginColor = a.color(LMarginColor);
    tMarginColor = a.color(TMarginColor);
    useLMColor = a.flag(UseLMColor);
    useTMColor = a.flag(UseTMColor);

    const RawBlock b(in.readRaw(kBlockBSize));
    // A column count above 99 is cut to 99, so a stored 150 reads as 99; 0 stays a list.
    iColumns = qMin(b.byte(IColumns), kMaxIndexColumns);
    iStyle = choiceOr(b.byte(IStyle), AttributeSet::kMaxStyle, 0);
    iSize = choiceOr(b.byte(ISize), AttributeSet::kMaxSize, 0);
    iFont = b.shortString(IFont);
    iBold = b.flag(IBold);
    iItalic = b.flag(IItalic);
    iCentered = b.flag(ICentered);
    iTransTable = b.flag(ITransTable);
    iTableBgndColor = b.color(ITableBgndColor);

    for (bool *include : {&includeAttrib, &includeHeader, &includeBody, &includeFooter})
        *include = in.readRawByte() != 0;
    // The nested parts read themselves in the order writeTo() wrote them. Each may throw, which
    // leaves the fields before it already set.
    header.readFrom(in);
    footer.readFrom(in);
    vMenu.readFrom(in);
    hMenu.readFrom(in);
    readStringList(in, keywords);
    readStringList(in, pageDescription);
    templatePage = readShortString(in);
}

} // namespace gb::html
