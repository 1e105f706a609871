/*
 * Writes one menu item as its four strings through writeShortString(), then the show-text byte;
 * readFrom() takes them back in that same order.
 */
#include "html/htmlmenuitem.h"

#include "html/rawblock.h"
#include "settings/valuestream.h"

namespace gb::html {

void HtmlMenuItem::writeTo(settings::ValueWriter &out) const {
    for (const QString *s : {&text, &hint, &link, &picture})
        writeShortString(out, *s);
    out.writeRawByte(showText ? 1 : 0);
}

void HtmlMenuItem::readFrom(settings::ValueReader &in) {
    for (QString *s : {&text, &hint, &link, &picture})
        *s = readShortString(in);
    showText = in.readRawByte() != 0;
}

} // namespace gb::html
