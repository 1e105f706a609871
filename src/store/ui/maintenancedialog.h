#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;

namespace gb::store {

// "Database Maintenance": a column of buttons, one a function on the open database. The window
// only asks for the functions (operationRequested); whoever opened it carries them out, with
// the window's Close held off meanwhile (setBusy).
class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Operation {
        Reindex,
        DeleteIndexes,
        Pack,
        DeleteAll,
        DeleteSelected,
        Repair,
        Backup,
        Restore,
        Verify,
        EditLists,
        DisplayLog,
    };
    static inline const QString kCaption = QStringLiteral("Database Maintenance");
    static constexpr int kHelpTopic = 28;

    // fromReminder: the functions the reminder asks for are marked with ">>".
    explicit MaintenanceDialog(bool fromReminder, QWidget *parent = nullptr);

    QPushButton *button(Operation op) const { return m_buttons.value(op); }
    // Functions that change the database are greyed for a user who may only read it.
    void setReadOnly(bool readOnly);
    // While a function runs: the hourglass, and Close (and the other buttons) held off.
    void setBusy(bool busy);

Q_SIGNALS:
    void operationRequested(gb::store::MaintenanceDialog::Operation op);

private:
    QHash<Operation, QPushButton *> m_buttons;
    QPushButton *m_close = nullptr;
    QPushButton *m_help = nullptr;
    bool m_readOnly = false;
};

} // namespace gb::store
