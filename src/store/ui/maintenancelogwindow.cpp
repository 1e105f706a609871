/*
 * Shows a MaintenanceLog's entries in a four-column list and removes selected entries or all
 * entries after a yes/no prompt. Each change goes to the log first, and then refill rebuilds the
 * whole list. Because of this, list row i always stands for log entry i, and removeSelected
 * depends on that.
 */
#include "store/ui/maintenancelogwindow.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "store/maintenancelog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gb::store {

MaintenanceLogWindow::MaintenanceLogWindow(MaintenanceLog &log, QWidget *parent)
    : QDialog(parent), m_log(log) {
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LV_Log"));
    m_list->setAccessibleName(kCaption);
    m_list->setRootIsDecorated(false);
    // Extended selection lets one Delete remove several entries.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Database File"),
                             QStringLiteral("Description")});
    // The widths apply in the order of the header labels above.
    const int widths[] = {80, 80, 150, 500};
    for (int i = 0; i < 4; ++i)
        m_list->setColumnWidth(i, widths[i]);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    m_ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    m_delete = app::dialogButton(this, QStringLiteral("&Delete"), QStringLiteral("B_Delete"),
                                 QStringLiteral("Delete Selected Entries"));
    m_clear = app::dialogButton(this, QStringLiteral("&Clear"), QStringLiteral("B_Clear"),
                                QStringLiteral("Delete All Entries"));
    m_help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"));
    buttons->addStretch();
    for (QPushButton *b : {m_ok, m_delete, m_clear, m_help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_delete, &QPushButton::clicked, this, &MaintenanceLogWindow::removeSelected);
    connect(m_clear, &QPushButton::clicked, this, &MaintenanceLogWindow::removeAll);
    connect(m_help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    m_ok->setDefault(true);
    resize(860, 360);
    refill();
}

// Clears and rebuilds the list, one item per entry in the log's order; nothing else in the list is
// kept.
void MaintenanceLogWindow::refill() {
    m_list->clear();
    for (const MaintenanceLog::Entry &e : m_log.entries())
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{e.date, e.time, e.database, e.description}));
}

void MaintenanceLogWindow::removeSelected() {
    QList<int> rows;
    // The top-level index equals the entry's index in the log because refill adds one item per
    // entry in order. The rows follow the selection order and are passed unsorted.
    for (QTreeWidgetItem *item : m_list->selectedItems())
        rows << m_list->indexOfTopLevelItem(item);
    // With nothing selected no question is asked; the answer No leaves the log untouched.
    if (rows.isEmpty() || !prompt().yesNo(QStringLiteral("Remove Selected Items?")))
        return;
    m_log.removeAt(rows);
    refill();
}

void MaintenanceLogWindow::removeAll() {
    // An empty log asks nothing.
    if (m_log.count() == 0 || !prompt().yesNo(QStringLiteral("Delete ALL Items?")))
        return;
    m_log.clear();
    refill();
}

} // namespace gb::store
