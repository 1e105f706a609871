/*
 * Writes a page menu's look and then its items, and reads them back in exactly that order.
 * readFrom() depends on the bytes following writeTo()'s layout field for field.
 */
#include "html/htmlmenu.h"

#include "html/rawblock.h"
#include "settings/valuestream.h"

namespace gb::html {

void HtmlMenu::writeTo(settings::ValueWriter &out) const {
    out.writeRawInt32(int32_t(color));
    out.writeRawByte(style);
    out.writeRawByte(size);
    writeShortString(out, fontName);
    // Three flag bytes, each 1 or 0, in the same order readFrom() takes them back.
    for (const bool b : {bold, italic, underline})
        out.writeRawByte(b ? 1 : 0);
    out.writeListStart();
    for (const HtmlMenuItem &item : *this)
        item.writeTo(out);
    out.writeListEnd();
}

void HtmlMenu::readFrom(settings::ValueReader &in) {
    color = Color(in.readRawInt32());
    // Style and size pass through choiceOr() with their AttributeSet maximum and with 0 as the
    // fallback.
    style = choiceOr(in.readRawByte(), AttributeSet::kMaxStyle, 0);
    size = choiceOr(in.readRawByte(), AttributeSet::kMaxSize, 0);
    fontName = readShortString(in);
    for (bool *b : {&bold, &italic, &underline})
        *b = in.readRawByte() != 0;
    in.readListStart();
    clear();
    while (!in.atListEnd()) {
        HtmlMenuItem item;
        item.readFrom(in);
        append(item);
    }
    in.readListEnd();
}

} // namespace gb::html
