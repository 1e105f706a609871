#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace gb::store {

class MaintenanceLog;

// "Maintenance Log": the log's entries in a list with the columns Date, Time, Database File and
// Description; the selected entries or all of them can be removed. The file is written by the
// next entry added and when the program ends.
class MaintenanceLogWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Maintenance Log");
    static constexpr int kHelpTopic = 131;

    explicit MaintenanceLogWindow(MaintenanceLog &log, QWidget *parent = nullptr);

    // Fills the list from the log again.
    void refill();
    QTreeWidget *list() const { return m_list; }

private:
    void removeSelected();
    void removeAll();

    MaintenanceLog &m_log;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_help = nullptr;
};

} // namespace gb::store
