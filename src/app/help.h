#pragma once

#include <functional>

namespace gb::app {

// The numbered help topics of the program's windows and messages. The window library puts its
// help viewer here; tests put a recorder. Until one is set there is no help to show.
using HelpViewer = std::function<void(int topic)>;

// Opens a topic; nothing happens while no viewer is set.
void showHelp(int topic);
// Whether a viewer is set: the Help items are enabled only then.
bool helpAvailable();
// Replaces the viewer and returns the one it replaced; an empty one takes it away.
HelpViewer setHelpViewer(HelpViewer viewer);

} // namespace gb::app
