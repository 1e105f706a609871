#pragma once

#include "platform/dbase/table.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace gb::shell {

// Other users' work on a shared data folder comes into view by itself: when the window gets
// the focus back, and every few seconds while nothing else goes on, the data table's change
// stamp is read (a few bytes of two files); only when it differs from the last one seen is the
// book told to show the records again.
class SharedFolderWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;

    // table: the data table to watch; window: whose activation counts; idle: whether the book
    // may be refreshed now (no dialog, no pending work); refresh: shows the records again.
    SharedFolderWatch(dbase::DbfTable &table, QWidget *window, std::function<bool()> idle,
                      std::function<void()> refresh, QObject *parent = nullptr);

    // Looks once: refreshes when the stamp changed since the last look; true when it did.
    bool look();
    // Takes the current stamp as seen (after the book itself showed the records again).
    void seen();
    int refreshCount() const { return m_refreshes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    dbase::DbfTable &m_table;
    QWidget *m_window;
    std::function<bool()> m_idle;
    std::function<void()> m_refresh;
    QTimer m_timer;
    dbase::DbfTable::ChangeStamp m_last;
    bool m_haveLast = false;
    int m_refreshes = 0;
};

} // namespace gb::shell
