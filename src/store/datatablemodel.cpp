/*
 * Presents one engine table to a Qt view as a grid. reload() walks the table in its current order
 * and keeps each row's physical record number. Every cell read or write first moves the shared
 * table cursor to that record through gotoRow(). Writes run edit, set and post on the table,
 * cancel on failure, and then signal the changed row. Engine errors are stored for lastError();
 * those from writes, inserts, deletes and reloads are also shown through prompt().
 */
#include "store/datatablemodel.h"

#include "app/prompt.h"
#include "platform/dbase/dberror.h"

#include <QDate>

namespace gb::store {

using dbase::DbError;

namespace {

// 'B' and 'G' columns hold pictures: they are read and written as bytes, shown as kPictureText,
// and never edited in the grid.
bool isPicture(char type) {
    return type == 'B' || type == 'G';
}

} // namespace

DataTableModel::DataTableModel(dbase::DbfTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table) {
    reload();
}

void DataTableModel::setReadOnly(bool readOnly) {
    // Every cell is signalled as changed so that views ask again for the background and the
    // editable flag; with no rows there is nothing to signal.
    m_readOnly = readOnly;
    if (!m_recnos.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataTableModel::reload() {
    beginResetModel();
    m_recnos.clear();
    try {
        // Record numbers are taken in the table's current order and range, and the walk leaves the
        // table's cursor at its end; a closed table gives no rows.
        if (m_table.isOpen())
            for (m_table.first(); !m_table.eof(); m_table.next())
                m_recnos.append(m_table.recno());
    } catch (const DbError &e) {
        // On an engine error, the rows read so far stay in the model.
        fail(e.message());
    }
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_recnos.size());
}

int DataTableModel::columnCount(const QModelIndex &parent) const {
    // There are no columns while the table is closed.
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.fieldCount();
}

char DataTableModel::columnType(int column) const {
    // A column outside the table gives type 0.
    return column >= 0 && column < m_table.fieldCount() ? m_table.field(column).type : 0;
}

QString DataTableModel::columnName(int column) const {
    return column >= 0 && column < m_table.fieldCount() ? QString::fromLatin1(m_table.field(column).name)
                                                        : QString();
}

uint32_t DataTableModel::recnoAt(int row) const {
    return row >= 0 && row < m_recnos.size() ? m_recnos[row] : 0;
}

int DataTableModel::rowOf(uint32_t recno) const {
    // Returns -1 when the record is not among the rows.
    return int(m_recnos.indexOf(recno));
}

bool DataTableModel::gotoRow(int row) const {
    const uint32_t recno = recnoAt(row);
    if (recno == 0)
        return false;
    // Moving the cursor changes the table, not the model, so the const reading paths cast the
    // constness away here.
    auto &table = const_cast<dbase::DbfTable &>(m_table);
    // The cursor only moves when it is elsewhere or the table is not in Browse state, so reading
    // several cells of the current record seeks once.
    if (table.recno() != recno || table.state() != dbase::DbfTable::State::Browse)
        table.gotoRecno(recno);
    // False when the record could not be reached; callers then treat the cell as empty or refuse
    // the write.
    return table.recno() == recno;
}

QVariant DataTableModel::value(int row, int column) const {
    try {
        if (!gotoRow(row))
            return QVariant();
        if (isPicture(columnType(column)))
            return m_table.asBytes(column);
        return m_table.asString(column);
    } catch (const DbError &e) {
        // data() reaches here for every shown cell, so the error is only recorded, without a
        // prompt.
        m_lastError = e.message();
        return QVariant();
    }
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    // A read-only model paints every cell on kReadOnlyColor, whatever the column.
    if (role == Qt::BackgroundRole)
        return m_readOnly ? QVariant(kReadOnlyColor) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariant v = value(index.row(), index.column());
    const char type = columnType(index.column());
    // A picture shows kPictureText when it has bytes, and an empty cell otherwise.
    if (isPicture(type))
        return v.toByteArray().isEmpty() ? QString() : kPictureText;
    // The grid shows only a memo's first line, so "Oil\r\nFilter" shows as "Oil"; the edit role
    // still gets the whole text.
    if (type == 'M' && role == Qt::DisplayRole)
        return v.toString().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    return v;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return columnName(section);
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const char type = columnType(index.column());
    // Memo and picture cells are never edited in the grid; setValue() writes them.
    if (!m_readOnly && type != 'M' && !isPicture(type))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // This goes through flags(), so a read-only model and memo or picture columns refuse edits
    // here.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return setValue(index.row(), index.column(), value);
}

bool DataTableModel::setValue(int row, int column, const QVariant &value) {
    if (m_readOnly || !gotoRow(row))
        return false;
    try {
        // The row is held from edit() to post(). Any exception in between cancels the edit before
        // passing on, so the table does not stay in edit state. An empty text clears the field
        // instead of being written.
        m_table.edit();
        try {
            if (isPicture(columnType(column)))
                m_table.setBytes(column, value.toByteArray());
            else if (value.toString().isEmpty())
                m_table.clearField(column);
            else
                m_table.setString(column, value.toString());
            m_table.post();
        } catch (...) {
            m_table.cancel();
            throw;
        }
    } catch (const DbError &e) {
        // Only engine errors become a false return; other exceptions pass on after the cancel.
        fail(e.message());
        return false;
    }
    // The whole row, from column 0 to the last, is signalled as changed.
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

int DataTableModel::insertRecord() {
    if (m_readOnly)
        return -1;
    uint32_t recno = 0;
    try {
        // An empty record is appended and posted at once; its record number is read after the
        // post.
        m_table.append();
        try {
            m_table.post();
        } catch (...) {
            m_table.cancel();
            throw;
        }
        recno = m_table.recno();
    } catch (const DbError &e) {
        fail(e.message());
        return -1;
    }
    // The new record's place in the current order is not known, so all rows are read again.
    // rowOf() then gives -1 when the record falls outside the order's range.
    reload();
    return rowOf(recno);
}

bool DataTableModel::deleteRecord(int row) {
    if (m_readOnly || !gotoRow(row))
        return false;
    try {
        m_table.deleteRecord();
    } catch (const DbError &e) {
        fail(e.message());
        return false;
    }
    // The other rows keep their record numbers, so only this row is removed, without a reload.
    beginRemoveRows(QModelIndex(), row, row);
    m_recnos.removeAt(row);
    endRemoveRows();
    return true;
}

void DataTableModel::fail(const QString &message) {
    m_lastError = message;
    // The message is both kept for lastError() and shown to the user.
    prompt().error(message);
}

} // namespace gb::store
