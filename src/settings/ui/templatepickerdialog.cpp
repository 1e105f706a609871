/*
 * A modal picker that shows a TemplateList's names and lets the user choose one or delete one. The
 * list widget is filled once from the list, and later lookups go by the item's text through
 * indexOfName. Deleting changes the widget and the list together and removes the payload file
 * right away. OK returns the selected entry's payload file name through choose.
 */
#include "settings/ui/templatepickerdialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "settings/templatelist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace gb::settings {

namespace {

QPushButton *button(const QString &text, const char *objectName, QWidget *parent) {
    return app::dialogButton(parent, text, QLatin1String(objectName));
}

} // namespace

TemplatePickerDialog::TemplatePickerDialog(TemplateList &list, QWidget *parent)
    : TemplatePickerDialog(list, kCaption, kListLabel, parent) {}

TemplatePickerDialog::TemplatePickerDialog(TemplateList &list, const QString &caption,
                                           const QString &listLabel, QWidget *parent)
    : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("LoadLabelsDlg"));
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_label = new QLabel(listLabel, this);
    m_label->setObjectName(QStringLiteral("L_Templates"));
    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("LB_Templates"));
    // The label with its colon removed names the list for accessibility, so "Label Templates:"
    // becomes "Label Templates".
    m_names->setAccessibleName(QString(listLabel).remove(QLatin1Char(':')));
    m_names->setSelectionMode(QAbstractItemView::SingleSelection);
    m_label->setBuddy(m_names);
    m_names->addItems(m_list.names());
    // The first row is selected when there are names, so OK can return a template without a click.
    if (m_names->count() > 0)
        m_names->setCurrentRow(0);

    m_ok = button(QStringLiteral("&OK"), "B_OK", this);
    m_cancel = button(QStringLiteral("&Cancel"), "B_Cancel", this);
    m_help = button(QStringLiteral("&Help"), "B_Help", this);
    m_help->setEnabled(app::helpAvailable());
    connect(m_help, &QPushButton::clicked, this, [] { app::showHelp(kHelpContext); });
    m_delete = button(QStringLiteral("&Delete"), "B_Delete", this);
    // Delete is the default button and the others lose auto-default, so Enter presses Delete
    // rather than the button that has focus.
    m_delete->setDefault(true);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_help->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);

    auto *names = new QVBoxLayout;
    names->addWidget(m_label);
    names->addWidget(m_names, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(names, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &TemplatePickerDialog::deleteSelected);
    m_names->setFocus();
}

QString TemplatePickerDialog::fileName() const {
    const QListWidgetItem *current = m_names->currentItem();
    // A current item that is not selected counts as no choice.
    if (!current || !current->isSelected())
        return QString();
    // The entry is found by its shown name. When a name occurs twice, the first entry's file is
    // given.
    const int index = m_list.indexOfName(current->text());
    return index >= 0 ? m_list.items(index).fileName : QString();
}

void TemplatePickerDialog::deleteSelected() {
    const int row = m_names->currentRow();
    // Nothing happens unless there is a current row that is also selected, the same test fileName
    // uses.
    if (m_names->count() == 0 || row < 0 || !m_names->item(row)->isSelected())
        return;
    if (!prompt().yesNo(kDeleteQuestion))
        return;
    const QString name = m_names->item(row)->text();
    // takeItem gives the item back to the caller, so it is deleted here.
    delete m_names->takeItem(row);
    // When the name is no longer in the list, indexOfName gives -1 and deleteAt does nothing.
    m_list.deleteAt(m_list.indexOfName(name));
    if (m_names->count() > 0)
        m_names->setCurrentRow(std::min(row, m_names->count() - 1));
}

QString TemplatePickerDialog::choose(TemplateList &list, QWidget *parent) {
    TemplatePickerDialog dialog(list, parent);
    // Only OK accepts, so Cancel, Escape and closing the window all give an empty name.
    return dialog.exec() == QDialog::Accepted ? dialog.fileName() : QString();
}

} // namespace gb::settings
