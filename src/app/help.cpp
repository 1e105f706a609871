/*
 * Holds one help viewer for the whole program, made on first use, through which topics are shown.
 * It also keeps help topic numbers on QObjects as a dynamic property.
 */
#include "app/help.h"

#include <QObject>
#include <QVariant>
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

namespace {
constexpr char kTopicProperty[] = "gbHelpTopic";
}

void setHelpTopic(QObject *object, int topic) {
    if (object)
        object->setProperty(kTopicProperty, topic);
}

// Walks from the object up through its parents. A missing topic, or one of 0 or less, passes the
// search to the parent, so a child with 0 under a parent with 12 gives 12.
int helpTopicOf(const QObject *object, int fallback) {
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant topic = o->property(kTopicProperty);
        if (topic.isValid() && topic.toInt() > 0)
            return topic.toInt();
    }
    return fallback;
}

} // namespace gb::app
