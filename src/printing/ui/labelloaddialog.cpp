/*
 * Lists the named label definitions read from the file at the given path, lets the user delete
 * entries and pick one, and copies the pick into the caller's definition. Deletions change only
 * the in-memory list until OK; acceptChoice writes the list back when anything was deleted, so
 * Cancel leaves the file as it was. The list widget's rows and the list's entries are kept in the
 * same order, so one row number indexes both.
 */
#include "printing/ui/labelloaddialog.h"

#include "app/prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::printing {

LabelLoadDialog::LabelLoadDialog(const QString &path, LabelRec &current, QWidget *parent)
    : QDialog(parent), m_path(path), m_current(current) {
    setObjectName(QStringLiteral("LabelLoadDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    m_labels.loadList(path);
    auto *label = new QLabel(QStringLiteral("Label Templates:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setAccessibleName(QStringLiteral("Label Templates"));
    m_list->setToolTip(QStringLiteral("All Label Templates"));
    m_list->addItems(m_labels.names());
    // No row is current at the start, so OK without a click loads nothing and the caller's
    // definition keeps its values.
    m_list->setCurrentRow(-1);
    label->setBuddy(m_list);
    auto button = [this](const QString &text, const QString &name, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // The accessible name drops the mnemonic ampersand, so "&Delete" is announced as "Delete".
        b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        b->setToolTip(hint);
        return b;
    };
    QPushButton *del = button(QStringLiteral("&Delete"), QStringLiteral("B_Delete"),
                              QStringLiteral("Delete Selected Label Template"));
    QPushButton *ok =
        button(QStringLiteral("&OK"), QStringLiteral("B_OK"), QStringLiteral("Load Selected Label Template"));
    QPushButton *cancel =
        button(QStringLiteral("Cancel"), QStringLiteral("B_Cancel"), QStringLiteral("Close This Window"));
    ok->setDefault(true);
    connect(del, &QPushButton::clicked, this, &LabelLoadDialog::deleteSelected);
    connect(ok, &QPushButton::clicked, this, &LabelLoadDialog::acceptChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void LabelLoadDialog::deleteSelected() {
    const int row = m_list->currentRow();
    // A row counts only when its item is also selected; a current but unselected item is ignored,
    // as after the reset to -1 below.
    if (row < 0 || !m_list->currentItem() || !m_list->currentItem()->isSelected())
        return;
    if (prompt().ask({QString(), kDeleteQuestion, Prompt::Icon::Warning, Prompt::Yes | Prompt::No, 0}) !=
        Prompt::Yes)
        return;
    // The widget item and the list entry are removed at the same row so the two stay aligned;
    // takeItem gives up ownership of the item, hence the delete.
    delete m_list->takeItem(row);
    m_labels.deleteAt(row);
    // Only marks the file for rewriting on OK; nothing is written here.
    m_deleted = true;
    m_list->setCurrentRow(-1);
}

void LabelLoadDialog::acceptChoice() {
    // The list is written before the choice is read, so deletions are kept even when OK is pressed
    // with nothing chosen.
    if (m_deleted)
        m_labels.saveList(m_path);
    const int row = m_list->currentRow();
    // The row is also checked against the list's count, so a row the list lacks is never indexed.
    if (row >= 0 && row < m_labels.count() && m_list->currentItem() && m_list->currentItem()->isSelected())
        m_current = m_labels.at(row);
    // accept() runs whether or not a row was chosen, so Accepted alone does not mean a definition
    // was loaded.
    accept();
}

} // namespace gb::printing
