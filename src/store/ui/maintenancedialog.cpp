/*
 * Builds the maintenance window from a static table of button specs. Each row gives a button
 * stored under its Operation in m_buttons and tagged with a "writing" property, plus a red ">>"
 * marker when the window comes from the reminder. A click only emits operationRequested.
 * setReadOnly and setBusy later enable or grey the buttons from that property and the stored
 * read-only flag, so ending a busy spell brings back the read-only greying instead of enabling
 * every button.
 */
#include "store/ui/maintenancedialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace gb::store {

namespace {

// One row of kButtons; the table's order is the order of the rows in the grid.
struct ButtonSpec {
    MaintenanceDialog::Operation op;
    const char *text;
    const char *objectName;
    const char *hint;
    bool marked;  // ">>" when opened from the reminder
    bool writing; // changes the database
};

// Three rows are marked (Reindex, Pack, Backup), and only Verify and Display Log are not writing,
// so only these two stay usable for a read-only user.
const ButtonSpec kButtons[] = {
    {MaintenanceDialog::Operation::Reindex, "&Reindex Database", "B_Reindex", "Rebuild All Indexes", true,
     true},
    {MaintenanceDialog::Operation::DeleteIndexes, "Delete &Indexes", "B_DeleteIndexes",
     "Delete Indexes - Decreases Size Of Index File", false, true},
    {MaintenanceDialog::Operation::Pack, "&Pack Database", "B_Pack", "Remove Deleted Records", true, true},
    {MaintenanceDialog::Operation::DeleteAll, "Delete &All Records", "B_DeleteAll",
     "Very Dangerous - Use With Caution", false, true},
    {MaintenanceDialog::Operation::DeleteSelected, "&Delete Selected Records", "B_DeleteSelected",
     "Delete All Displayed Records (Selected By A Filter)", false, true},
    {MaintenanceDialog::Operation::Repair, "Repair Data &File", "B_Repair",
     "Try To Recreate A Corrupt Data File", false, true},
    {MaintenanceDialog::Operation::Backup, "&Backup", "B_Backup", "Backup Current Data File", true, true},
    {MaintenanceDialog::Operation::Restore, "Re&store", "B_Restore",
     "Restore Current Data File from The Backup File", false, true},
    {MaintenanceDialog::Operation::Verify, "&Verify", "B_Verify",
     "Check the database, its lists and the backup without changing anything", false, false},
    {MaintenanceDialog::Operation::EditLists, "&Edit Lists", "B_EditLists", "Modify/Create/Delete List Items",
     false, true},
    {MaintenanceDialog::Operation::DisplayLog, "Display &Log", "B_DisplayLog", "Display Maintenance Log",
     false, false},
};

} // namespace

MaintenanceDialog::MaintenanceDialog(bool fromReminder, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MntnDlg"));
    setWindowTitle(kCaption);
    auto *grid = new QGridLayout(this);
    // Column 0 keeps 24 pixels for the markers, so the buttons line up the same with or without
    // them.
    grid->setColumnMinimumWidth(0, 24);
    int row = 0;
    for (const ButtonSpec &b : kButtons) {
        QPushButton *button =
            app::dialogButton(this, QString::fromLatin1(b.text), QString::fromLatin1(b.objectName),
                              QString::fromLatin1(b.hint));
        button->setMinimumWidth(220);
        // The flag lives on the button, so setReadOnly and setBusy need no lookup in the table.
        button->setProperty("writing", b.writing);
        m_buttons.insert(b.op, button);
        if (b.marked && fromReminder) {
            auto *marker = new QLabel(QStringLiteral(">>"), this);
            // The name follows the button's, for example "Marker_B_Reindex".
            marker->setObjectName(QStringLiteral("Marker_%1").arg(QString::fromLatin1(b.objectName)));
            QFont f = marker->font();
            f.setBold(true);
            marker->setFont(f);
            marker->setStyleSheet(QStringLiteral("color: #b00000"));
            grid->addWidget(marker, row, 0, Qt::AlignRight);
        }
        grid->addWidget(button, row++, 1);
        // The operation is copied so that each lambda captures its own row's value.
        const Operation op = b.op;
        connect(button, &QPushButton::clicked, this, [this, op] { Q_EMIT operationRequested(op); });
    }
    // An 8-pixel gap row sits below the last function button; Close and Help take the row after
    // it.
    grid->setRowMinimumHeight(row++, 8);
    auto *bottom = new QHBoxLayout;
    m_close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"));
    m_help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"));
    bottom->addWidget(m_close);
    bottom->addWidget(m_help);
    grid->addLayout(bottom, row, 1);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    m_close->setDefault(true);
}

void MaintenanceDialog::setReadOnly(bool readOnly) {
    // The flag is kept so that setBusy(false) can restore the greying.
    m_readOnly = readOnly;
    for (QPushButton *b : std::as_const(m_buttons))
        b->setEnabled(!(readOnly && b->property("writing").toBool()));
}

void MaintenanceDialog::setBusy(bool busy) {
    // Busy disables Close and every function button, but Help stays usable.
    m_close->setEnabled(!busy);
    for (QPushButton *b : std::as_const(m_buttons))
        b->setEnabled(!busy && !(m_readOnly && b->property("writing").toBool()));
    // The override cursor is a stack, so each setBusy(true) needs exactly one setBusy(false), or
    // the hourglass stays or another cursor is popped.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace gb::store
