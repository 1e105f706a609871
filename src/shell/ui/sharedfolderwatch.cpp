/*
 * Reads the data table's change stamp on a timer and whenever the watched window is activated, and
 * calls the refresh callback only when the stamp differs from the last one stored. seen() stores
 * the current stamp, both at construction and right after each refresh, so the book's own writes
 * during a refresh do not cause another refresh on the next look.
 */
#include "shell/ui/sharedfolderwatch.h"

#include "app/ignorederror.h"
#include "platform/dbase/dberror.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace gb::shell {

SharedFolderWatch::SharedFolderWatch(dbase::DbfTable &table, QWidget *window, std::function<bool()> idle,
                                     std::function<void()> refresh, QObject *parent)
    : QObject(parent), m_table(table), m_window(window), m_idle(std::move(idle)),
      m_refresh(std::move(refresh)) {
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SharedFolderWatch::look);
    m_timer.start();
    if (m_window)
        m_window->installEventFilter(this);
    // The starting stamp is stored so the first timer tick refreshes only if something changed
    // since construction.
    seen();
}

void SharedFolderWatch::seen() {
    try {
        if (m_table.isOpen()) {
            m_last = m_table.changeStamp();
            m_haveLast = true;
        }
    } catch (const dbase::DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // the next look counts as a change
        m_haveLast = false;
    }
}

bool SharedFolderWatch::look() {
    // While the table is closed or a modal dialog or pop-up is active, the look returns false and
    // leaves the stored stamp as it was.
    if (!m_table.isOpen() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (m_window && (!m_window->isVisible() || m_window->isMinimized()))
        return false;
    if (m_idle && !m_idle())
        return false;
    dbase::DbfTable::ChangeStamp now;
    try {
        now = m_table.changeStamp();
    } catch (const dbase::DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // looked at again next time
        return false;
    }
    // With no stored stamp (m_haveLast false after a failed read), any stamp counts as a change.
    if (m_haveLast && now == m_last)
        return false;
    m_last = now;
    m_haveLast = true;
    ++m_refreshes;
    if (m_refresh)
        m_refresh();
    seen(); // the refresh itself may have written (a held record, say)
    return true;
}

bool SharedFolderWatch::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        look();
    return QObject::eventFilter(watched, event);
}

} // namespace gb::shell
