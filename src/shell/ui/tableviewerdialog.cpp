/*
 * Shows the open database's data table in a grid backed by DataTableModel, editable or read-only,
 * with a row of buttons to move, insert, delete, edit and reload rows. The constructor replaces
 * the table's afterInsert and beforePost handlers with its own. The destructor cancels the table's
 * edit state and puts the saved handlers back, so the replacements hold only while the dialog
 * exists. Every move goes through moveTo, which keeps the current column unless it is hidden.
 * Every cell edit goes through editCell, which converts memo line breaks and limits character
 * fields to their table length.
 */
#include "shell/ui/tableviewerdialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "shell/ui/fieldeditdialog.h"
#include "store/database.h"
#include "store/datatablemodel.h"
#include "store/tableschema.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace gb::shell {

using store::DataTableModel;

TableViewerDialog::TableViewerDialog(store::Database &database, bool readOnly, QWidget *parent)
    : QDialog(parent), m_db(database), m_readOnly(readOnly) {
    setObjectName(QStringLiteral("DbEditDlg"));
    const QString caption = readOnly ? kCaption + kReadOnlySuffix : kCaption;
    setWindowTitle(caption);
    setAccessibleName(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    // A row saved here gets its number just before it is saved; filter marks stay as they are.
    dbase::DbfTable &table = m_db.data();
    m_savedAfterInsert = table.afterInsert;
    m_savedBeforePost = table.beforePost;
    table.afterInsert = nullptr;
    // The lambda captures this. Because the destructor restores the saved handlers, it is not
    // called after the dialog is gone.
    table.beforePost = [this](dbase::DbfTable &t) { m_db.assignRecordNumber(t); };

    m_model = new DataTableModel(table, this);
    m_model->setReadOnly(readOnly);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("G_Table"));
    m_view->setAccessibleName(kCaption);
    m_view->setToolTip(kGridHint);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // With write access, editing starts from the edit key or from any typed key. A double click
    // does not edit in place; it opens editCell instead.
    m_view->setEditTriggers(readOnly ? QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers)
                                     : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // These columns stay hidden, and moveTo never makes either one current.
    m_view->setColumnHidden(store::kRecordNumberColumn, true);
    m_view->setColumnHidden(store::kFilterMarkColumn, true);
    if (readOnly) {
        QPalette p = m_view->palette();
        p.setColor(QPalette::Base, DataTableModel::kReadOnlyColor);
        p.setColor(QPalette::AlternateBase, DataTableModel::kReadOnlyColor);
        m_view->setPalette(p);
    }
    // Each row is the font's line height plus 6 pixels.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    fitColumns();
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { editCell(index.row(), index.column()); });

    // The navigator: moving and refreshing always, changes only with write access.
    auto *navigator = new QHBoxLayout;
    auto add = [&](const QString &text, const char *name, const QString &hint, auto slot) {
        QPushButton *b = app::dialogButton(this, text, QLatin1String(name), hint);
        // Without auto-default, a focused button does not become the dialog's default, so Return
        // does not press it.
        b->setAutoDefault(false);
        navigator->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    add(QStringLiteral("First"), "B_First", QStringLiteral("First record"), [this] { moveTo(0); });
    add(QStringLiteral("Prior"), "B_Prior", QStringLiteral("Prior record"),
        [this] { moveTo(qMax(0, m_view->currentIndex().row() - 1)); });
    add(QStringLiteral("Next"), "B_Next", QStringLiteral("Next record"),
        [this] { moveTo(qMin(m_model->rowCount() - 1, m_view->currentIndex().row() + 1)); });
    add(QStringLiteral("Last"), "B_Last", QStringLiteral("Last record"),
        [this] { moveTo(m_model->rowCount() - 1); });
    if (!readOnly) {
        add(QStringLiteral("Insert"), "B_Insert", QStringLiteral("Insert record"),
            [this] { insertRecord(); });
        add(QStringLiteral("Delete"), "B_Delete", QStringLiteral("Delete record"),
            [this] { deleteRecord(); });
        add(QStringLiteral("Edit"), "B_Edit", QStringLiteral("Edit record"), [this] {
            const QModelIndex i = m_view->currentIndex();
            if (i.isValid())
                editCell(i.row(), i.column());
        });
    }
    add(QStringLiteral("Refresh"), "B_Refresh", QStringLiteral("Refresh data"), [this] { refresh(); });
    navigator->addStretch(1);
    QPushButton *close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"));
    close->setAutoDefault(false);
    navigator->addWidget(close);
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"),
                                          QStringLiteral("Display Help Window"));
    help->setAutoDefault(false);
    help->setEnabled(app::helpAvailable());
    navigator->addWidget(help);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(navigator);
    layout->addWidget(m_view, 1);

    // The 800 x 500 size is the one the window takes when it is restored from maximised.
    resize(800, 500);
    setWindowState(windowState() | Qt::WindowMaximized);
    // On an empty table this does nothing, and the grid starts with no current cell.
    moveTo(0); // the viewer starts at the first record
}

TableViewerDialog::~TableViewerDialog() {
    dbase::DbfTable &table = m_db.data();
    // The table's pending edit state is cancelled while the dialog's own beforePost is still in
    // place, and only then are the saved handlers restored.
    table.cancel();
    table.afterInsert = m_savedAfterInsert;
    table.beforePost = m_savedBeforePost;
}

void TableViewerDialog::fitColumns() {
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Each column is capped at half the available screen width, or at 640 pixels when no screen is
    // known.
    const int half = screen ? screen->availableGeometry().width() / 2 : 640;
    const QFontMetrics fm(m_view->font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Model column c is taken to be table field c, the hidden columns included.
        const dbase::FieldDef &f = m_db.data().field(c);
        int chars = f.length;
        if (f.type == 'D')
            chars = 10;
        else if (f.type == 'M' || f.type == 'B' || f.type == 'G')
            chars = 16;
        // The width is estimated from the letter 'n'. For example, a character field of length 30
        // with 'n' 7 pixels wide gives 210 + 8 = 218. The header needs its text width plus 16, and
        // the column gets the larger of the two, capped at half the screen. Dates count as 10
        // characters and memo, binary and picture fields as 16.
        const int text = fm.horizontalAdvance(QLatin1Char('n')) * chars;
        const int header = fm.horizontalAdvance(m_model->columnName(c)) + 16;
        m_view->setColumnWidth(c, qMin(half, qMax(text + 8, header)));
    }
}

void TableViewerDialog::moveTo(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column =
        m_view->currentIndex().isValid() ? m_view->currentIndex().column() : store::kFirstFieldColumn;
    // When there was no current cell, or the current column is hidden, the first field column is
    // used instead.
    if (m_view->isColumnHidden(column))
        column = store::kFirstFieldColumn;
    m_view->setCurrentIndex(m_model->index(row, column));
}

void TableViewerDialog::insertRecord() {
    const int row = m_model->insertRecord();
    // A negative row means nothing was inserted, so the current cell stays where it was.
    if (row >= 0)
        moveTo(row);
}

void TableViewerDialog::deleteRecord() {
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid() || !prompt().yesNo(kDeleteQuestion))
        return;
    m_model->deleteRecord(i.row());
    // After deleting the last row, the new last row becomes current. If the table is now empty,
    // qMin gives -1 and moveTo does nothing.
    moveTo(qMin(i.row(), m_model->rowCount() - 1));
}

void TableViewerDialog::refresh() {
    // The current row's record number is kept across the reload, so the same record becomes
    // current again, even if its row moved. If the record is gone, the first row becomes current.
    const uint32_t recno = m_model->recnoAt(m_view->currentIndex().row());
    m_model->reload();
    const int row = m_model->rowOf(recno);
    moveTo(row >= 0 ? row : 0);
}

void TableViewerDialog::editCell(int row, int column) {
    // Does nothing with read-only access or for a cell outside the model.
    if (m_readOnly || row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return;
    const char type = m_model->columnType(column);
    // M opens the memo editor, B and G the picture editor, and every other type the one-line
    // editor.
    const FieldEditDialog::Kind kind = type == 'M'                  ? FieldEditDialog::Kind::Memo
                                       : type == 'B' || type == 'G' ? FieldEditDialog::Kind::Picture
                                                                    : FieldEditDialog::Kind::Line;
    FieldEditDialog editor(m_model->columnName(column), kind, this);
    const QVariant value = m_model->value(row, column);
    if (kind == FieldEditDialog::Kind::Picture) {
        editor.setPicture(value.toByteArray());
    } else {
        QString text = value.toString();
        if (kind == FieldEditDialog::Kind::Memo)
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        editor.setText(text);
        if (type == 'C')
            editor.setMaxLength(m_db.data().field(column).length);
    }
    if (editor.exec() != QDialog::Accepted)
        return;
    if (kind == FieldEditDialog::Kind::Picture) {
        m_model->setValue(row, column, editor.picture());
    } else {
        QString text = editor.text();
        if (kind == FieldEditDialog::Kind::Memo)
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        m_model->setValue(row, column, text);
    }
    // The edited cell is made current again after the value is set.
    m_view->setCurrentIndex(m_model->index(row, column));
}

} // namespace gb::shell
