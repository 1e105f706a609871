#pragma once

#include "settings/options.h"

#include <QFont>

namespace gb::shell {

// A font of the options files as a QFont, and back.
QFont fontOf(const settings::FontRecord &record);
void storeFont(const QFont &font, settings::FontRecord &record);
// The font as a font chooser should open on it: under the family the text is really drawn in
// (a stored "Arial" is drawn in a substitute), so that the chooser finds the family and shows
// the font's own style, such as "Bold", instead of falling back to the first plain one.
QFont fontForChooser(const QFont &font);

} // namespace gb::shell
