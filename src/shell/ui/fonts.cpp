/*
 * Converts between the options files' font records and QFont. The record's style is a bit set: 1
 * bold, 2 italic, 4 underline, 8 strike-out.
 */
#include "shell/ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>

namespace gb::shell {

QFont fontOf(const settings::FontRecord &r) {
    QFont f(r.name);
    // A record size of zero or less opens at 10 points.
    f.setPointSize(r.size > 0 ? r.size : 10);
    f.setBold(r.style & 1);
    f.setItalic(r.style & 2);
    f.setUnderline(r.style & 4);
    f.setStrikeOut(r.style & 8);
    return f;
}

void storeFont(const QFont &f, settings::FontRecord &r) {
    r.name = f.family();
    if (f.pointSize() > 0)
        r.size = f.pointSize();
    else if (f.pixelSize() > 0)
        r.size = std::max(1, f.pixelSize() * 72 / 96);
    r.style =
        (f.bold() ? 1u : 0u) | (f.italic() ? 2u : 0u) | (f.underline() ? 4u : 0u) | (f.strikeOut() ? 8u : 0u);
}

QFont fontForChooser(const QFont &font) {
    QFont shown = font;
    shown.setFamilies(QStringList{QFontInfo(font).family()});
    shown.setStyleName(QFontDatabase::styleString(shown));
    return shown;
}

} // namespace gb::shell
