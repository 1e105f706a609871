#pragma once

#include "platform/dbase/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>

namespace gb::store {

// A table of the engine as rows and columns for a grid: the rows of its current order and
// range, every column under its own name. Text, number and date cells are edited in place;
// memo and picture cells show a short text and are written with setValue(). Every change is
// saved at once through the table (the row is held only while it is written). A read-only
// model takes no changes and shows every cell on grey.
//
// Errors of the engine go to gb::prompt() as an error message; lastError() keeps the last one.
class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QColor kReadOnlyColor = QColor(192, 192, 192);
    static inline const QString kPictureText = QStringLiteral("(Picture)");

    // The table must be open and stay open while the model lives.
    explicit DataTableModel(dbase::DbfTable &table, QObject *parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The column's type letter ('C', 'N', 'D', 'M', 'B', ...).
    char columnType(int column) const;
    QString columnName(int column) const;
    // The cell's whole value: a QString (text, number, date as yyyy-MM-dd, memo) or a QByteArray
    // (a picture column).
    QVariant value(int row, int column) const;
    // Writes a cell (a QString, or a QByteArray for a picture column) and saves the row.
    bool setValue(int row, int column, const QVariant &value);

    // Appends an empty row and saves it; returns its row in the current order, -1 on failure.
    int insertRecord();
    bool deleteRecord(int row);
    // Reads the rows again (after others changed the table).
    void reload();
    // The physical record number of a row; 0 when there is none.
    uint32_t recnoAt(int row) const;
    int rowOf(uint32_t recno) const;

    const QString &lastError() const { return m_lastError; }

private:
    bool gotoRow(int row) const;
    void fail(const QString &message);

    dbase::DbfTable &m_table;
    QVector<uint32_t> m_recnos;
    bool m_readOnly = false;
    mutable QString m_lastError;
};

} // namespace gb::store
