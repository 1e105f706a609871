/*
 * A dialog lists saved template names so the user can load one or delete some. showNames fills the
 * list with no row current. Delete asks first, then removes both the list item and the definition
 * at the same row and marks the dialog changed. OK saves the definitions if any were deleted,
 * loads the selected row and accepts. List rows serve directly as definition indexes, so the names
 * must be shown in the same order.
 */
#include "printing/ui/definitionloaddialog.h"

#include "app/prompt.h"
#include "app/ui/dialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::printing {

DefinitionLoadDialog::DefinitionLoadDialog(const QString &objectName, const QString &noun, QWidget *parent)
    : QDialog(parent) {
    setObjectName(objectName);
    const QString caption = QStringLiteral("Load %1 Template").arg(noun);
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *label = new QLabel(QStringLiteral("%1 Templates:").arg(noun), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setAccessibleName(QStringLiteral("%1 Templates").arg(noun));
    m_list->setToolTip(QStringLiteral("All %1 Templates").arg(noun));
    label->setBuddy(m_list);
    auto button = [this](const QString &text, const QString &name, const QString &hint) {
        return app::dialogButton(this, text, name, hint);
    };
    QPushButton *del = button(QStringLiteral("&Delete"), QStringLiteral("B_Delete"),
                              QStringLiteral("Delete Selected %1 Template").arg(noun));
    QPushButton *ok = button(QStringLiteral("&OK"), QStringLiteral("B_OK"),
                             QStringLiteral("Load Selected %1 Template").arg(noun));
    QPushButton *cancel =
        button(QStringLiteral("Cancel"), QStringLiteral("B_Cancel"), QStringLiteral("Close This Window"));
    ok->setDefault(true);
    connect(del, &QPushButton::clicked, this, &DefinitionLoadDialog::deleteSelected);
    connect(ok, &QPushButton::clicked, this, &DefinitionLoadDialog::acceptChoice);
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

void DefinitionLoadDialog::showNames(const QStringList &names) {
    m_list->clear();
    m_list->addItems(names);
    // With no current row, Delete and OK do nothing until the user picks a name.
    m_list->setCurrentRow(-1);
}

bool DefinitionLoadDialog::selectedRow(int &row) const {
    row = m_list->currentRow();
    // A current row is not enough; its item must also be selected.
    return row >= 0 && m_list->currentItem() && m_list->currentItem()->isSelected();
}

void DefinitionLoadDialog::deleteSelected() {
    int row = -1;
    if (!selectedRow(row))
        return;
    // Any answer but Yes leaves the list and the definitions unchanged.
    if (prompt().ask({QString(), kDeleteQuestion, Prompt::Icon::Warning, Prompt::Yes | Prompt::No, 0}) !=
        Prompt::Yes)
        return;
    // takeItem only detaches the item from the list, so it is freed here.
    delete m_list->takeItem(row);
    deleteDefinition(row);
    m_deleted = true;
    // Clearing the current row stops a second Delete from removing the name that has moved up into
    // this row.
    m_list->setCurrentRow(-1);
}

void DefinitionLoadDialog::acceptChoice() {
    // Deletions are saved only on OK; Cancel rejects without saving them.
    if (m_deleted)
        saveDefinitions();
    int row = -1;
    // Rows past definitionCount are not loaded, but the dialog still accepts.
    if (selectedRow(row) && row < definitionCount())
        loadDefinition(row);
    accept();
}

} // namespace gb::printing
