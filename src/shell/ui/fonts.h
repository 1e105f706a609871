#pragma once

#include "settings/options.h"

#include <QFont>

namespace gb::shell {

// A font of the options files as a QFont, and back.
QFont fontOf(const settings::FontRecord &record);
void storeFont(const QFont &font, settings::FontRecord &record);

} // namespace gb::shell
