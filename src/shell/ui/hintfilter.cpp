/*
 * Drops tool-tip events across the application while hints are off, through one filter installed
 * on first use.
 */
#include "shell/ui/hintfilter.h"

#include <QCoreApplication>
#include <QEvent>

namespace gb::shell {

HintFilter &HintFilter::instance() {
    static HintFilter *filter = [] {
        auto *f = new HintFilter;
        // Parented to the application, so it is deleted with it.
        f->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(f);
        return f;
    }();
    return *filter;
}

bool HintFilter::eventFilter(QObject *watched, QEvent *event) {
    if (!m_shown && event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace gb::shell
