#pragma once

#include "settings/smallfiles.h"

#include <QColor>
#include <QString>

namespace gb::settings {

// The 16 colours a scheme chooses from.
constexpr int kPaletteSize = 16;
QColor paletteColor(int index); // black for an index outside the palette

// The screen elements of the colour block, in the order of its 27 bytes. "TofC" is the left
// page, "DW" the right page.
enum ColorElement {
    RecordButtonText,
    RecordButtonBackground,
    SelectedRecordButtonText,
    SelectedRecordButtonBackground,
    NotEmptyLetterTabText,
    NotEmptyLetterTabBackground,
    EmptyLetterTabText,
    EmptyLetterTabBackground,
    SelectedLetterTabText,
    SelectedLetterTabBackground,
    LeftLabelsText,
    LeftLabelsBackground,
    LeftPages,
    LeftSpeedBar,
    LeftWindowBackground,
    TextFieldsText,
    TextFieldsBackground,
    MultiLineFieldsText,
    MultiLineFieldsBackground,
    RightLabelsText,
    RightLabelsBackground,
    CurrencyPositiveText,
    CurrencyNegativeText,
    CurrencyBackground,
    RightPages,
    RightSpeedBar,
    RightWindowBackground,
};
static_assert(RightWindowBackground + 1 == kColorCount);

// The block used when no color.lst exists.
ColorIndexes defaultColorBlock();
// The element's name as the options dialog lists it, such as "TofC - Pages".
QString colorElementName(int element);

// A colour block with its colours looked up.
struct ColorScheme {
    ColorIndexes block = defaultColorBlock();
    QColor color(ColorElement element) const { return paletteColor(block[size_t(element)]); }
};

} // namespace gb::settings
