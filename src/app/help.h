#pragma once

#include <functional>

class QObject;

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

// The topic of a part of a window, which F1 opens: set on the widget, found on it or the nearest
// of its parents that has one; fallback when none has.
void setHelpTopic(QObject *object, int topic);
int helpTopicOf(const QObject *object, int fallback);

} // namespace gb::app
