#pragma once

#include "platform/dbase/table.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;

namespace gb::store {
class Database;
class DataTableModel;
} // namespace gb::store

namespace gb::shell {

// The open database as a grid: every column of the data table under its own name but the
// record number and the filter mark, the rows in the table's current order and range, and a
// row of buttons that moves, adds, deletes, edits and reads the rows again. A double click
// opens the field editor on the cell. With read-only access the grid is grey and takes no
// changes, and only the moving buttons and Refresh are there.
//
// While it is open a row saved through it gets its record number, if it has none, just before
// it is saved, and filter marks are left as they are; the table's handlers are put back when it
// closes. The caller takes the table back afterwards (it is closed and opened again).
class TableViewerDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Table Viewer");
    static inline const QString kReadOnlySuffix = QStringLiteral(" - Read Only Mode");
    static inline const QString kGridHint = QStringLiteral("Double Click to Edit Selected Field");
    static inline const QString kDeleteQuestion = QStringLiteral("Delete record?");
    static constexpr int kHelpTopic = 234;

    TableViewerDialog(store::Database &database, bool readOnly, QWidget *parent = nullptr);
    ~TableViewerDialog() override;

    QTableView *view() const { return m_view; }
    store::DataTableModel *model() const { return m_model; }
    bool isReadOnly() const { return m_readOnly; }

    // Opens the field editor on a cell and saves what it returns with OK.
    void editCell(int row, int column);

private:
    void moveTo(int row);
    void insertRecord();
    void deleteRecord();
    void refresh();
    void fitColumns();

    store::Database &m_db;
    bool m_readOnly;
    dbase::DbfTable::Handler m_savedAfterInsert;
    dbase::DbfTable::Handler m_savedBeforePost;
    store::DataTableModel *m_model = nullptr;
    QTableView *m_view = nullptr;
};

using TDbEditDlg = TableViewerDialog;

} // namespace gb::shell
