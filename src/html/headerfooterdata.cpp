/*
 * Writes a page header or footer as one fixed 1308-byte block followed by its lines as a string
 * list, and reads both back in the same order. The two choice bytes are held to their known values
 * when read.
 */
#include "html/headerfooterdata.h"

#include "html/rawblock.h"
#include "settings/valuestream.h"

namespace gb::html {

namespace {

enum Offset {
    Source = 0,
    HtmlFile = 1,
    Title = 257,
    TitleAttr = 516,
    Picture = 782,
    PictureAlign = 1038,
    TextAttr = 1040,
};

} // namespace

void HeaderFooterData::writeTo(settings::ValueWriter &out) const {
    RawBlock b(kBlockSize);
    b.putByte(Source, source);
    b.putShortString(HtmlFile, htmlFile);
    b.putShortString(Title, title);
    b.putAttributes(TitleAttr, titleAttr);
    b.putShortString(Picture, picture);
    b.putByte(PictureAlign, pictureAlign);
    b.putAttributes(TextAttr, textAttr);
    out.writeRaw(b.bytes());
    writeStringList(out, lines);
}

void HeaderFooterData::readFrom(settings::ValueReader &in) {
    const RawBlock b(in.readRaw(kBlockSize));
    // Each choice byte is checked against its highest value with a default beside it:
    // HtmlFileSource and DefinedAttributes here, and BelowTitle and AlignLeft for the picture
    // alignment.
    source = choiceOr(b.byte(Source), HtmlFileSource, DefinedAttributes);
    htmlFile = b.shortString(HtmlFile);
    title = b.shortString(Title);
    titleAttr = b.attributes(TitleAttr);
    picture = b.shortString(Picture);
    pictureAlign = choiceOr(b.byte(PictureAlign), BelowTitle, AlignLeft);
    textAttr = b.attributes(TextAttr);
    // The lines come after the block, as in writeTo().
    readStringList(in, lines);
}

} // namespace gb::html
