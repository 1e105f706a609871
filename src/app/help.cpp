#include "app/help.h"

#include <utility>

namespace gb::app {

namespace {

HelpViewer &viewer() {
    static HelpViewer v;
    return v;
}

} // namespace

void showHelp(int topic) {
    if (viewer())
        viewer()(topic);
}

bool helpAvailable() {
    return bool(viewer());
}

HelpViewer setHelpViewer(HelpViewer v) {
    return std::exchange(viewer(), std::move(v));
}

} // namespace gb::app
