/*
 * Turns palette indexes into colours and gives the default colour block and the names of its
 * elements. Both lookups check the index against their table and fall back outside it: black for a
 * colour, an empty string for a name.
 */
#include "settings/colorblock.h"

#include <array>

namespace gb::settings {

QColor paletteColor(int index) {
    static constexpr std::array<QRgb, kPaletteSize> rgb = {
        0xffffff, 0xc0c0c0, 0x00ffff, 0xffff00, 0x00ff00, 0xff0000, 0x0000ff, 0xff00ff,
        0x800000, 0x808000, 0x008000, 0x008080, 0x000080, 0x800080, 0x808080, 0x000000,
    };
    if (index < 0 || index >= kPaletteSize)
        return QColor(Qt::black);
    // fromRgb ignores the top byte of a QRgb, so the table needs no alpha and every colour comes
    // out opaque.
    return QColor::fromRgb(rgb[size_t(index)]);
}

ColorIndexes defaultColorBlock() {
    // One palette index per element in ColorElement order, 27 in all, each below kPaletteSize.
    return {6, 1, 0, 14, 6, 1, 14, 1, 0, 14, 6, 1, 1, 1, 1, 15, 0, 15, 0, 12, 1, 6, 5, 0, 1, 1, 1};
}

QString colorElementName(int element) {
    static const char *const names[kColorCount] = {
        "TofC - Record Button Text",
        "TofC - Record Button Background",
        "TofC - Selected Record Button Text",
        "TofC - Selected Record Button Background",
        "TofC - Not Empty Letter Tab Text",
        "TofC - Not Empty Letter Tab Background",
        "TofC - Empty Letter Tab Text",
        "TofC - Empty Letter Tab Background",
        "TofC - Selected Letter Tab Text",
        "TofC - Selected Letter Tab Background",
        "TofC - Labels Text",
        "TofC - Labels Background",
        "TofC - Pages",
        "TofC - Speed Bar",
        "TofC - Window Background",
        "DW   - Text Fields Text",
        "DW   - Text Fields Background",
        "DW   - Multi-line Fields Text",
        "DW   - Multi-line Fields Background",
        "DW   - Labels Text",
        "DW   - Labels Background",
        "DW   - Currency Text (>0)",
        "DW   - Currency Text (<0)",
        "DW   - Currency Background",
        "DW   - Pages",
        "DW   - Speed Bar",
        "DW   - Window Background",
    };
    // Checked first because names holds exactly kColorCount entries.
    if (element < 0 || element >= kColorCount)
        return QString();
    return QString::fromLatin1(names[element]);
}

} // namespace gb::settings
