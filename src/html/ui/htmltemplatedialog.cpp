/*
 * Drives the Load and Save Template window. It keeps the templates read from the file in
 * m_templates and their names in the list widget, in the same order, so one row index serves both.
 * Selecting a row fills the name and description fields. OK then copies the chosen template into
 * the caller's definition or appends the current one. The file is rewritten only on OK, and only
 * after a deletion or save has set m_changed.
 */
#include "html/ui/htmltemplatedialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "html/ui/templatedetailsdialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::html {

namespace {

QPushButton *button(const QString &text, const char *objectName, const QString &hint, QWidget *parent) {
    return app::dialogButton(parent, text, QLatin1String(objectName), hint);
}

} // namespace

HtmlTemplateDialog::HtmlTemplateDialog(Mode mode, const QString &path, HtmlData &current, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_path(path), m_current(current) {
    const QString caption = mode == Mode::Load ? kLoadCaption : kSaveCaption;
    setObjectName(QStringLiteral("HtmlDlg"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    m_templates.load(path);

    auto *nameLabel = new QLabel(QStringLiteral("Template Name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("E_Name"));
    m_name->setAccessibleName(QStringLiteral("Template Name"));
    m_name->setToolTip(QStringLiteral("Enter New Or Existing Template Name"));
    m_name->setMaxLength(255);
    nameLabel->setBuddy(m_name);
    // In load mode the name is read-only and shown on a grey background, so it can only come from
    // the selected template.
    if (mode == Mode::Load) {
        m_name->setReadOnly(true);
        QPalette silver = m_name->palette();
        silver.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        m_name->setPalette(silver);
    }

    auto *listLabel = new QLabel(QStringLiteral("Existing Templates:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("LB_Templates"));
    m_list->setAccessibleName(QStringLiteral("Existing Templates"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(m_list);

    auto *descriptionLabel = new QLabel(QStringLiteral("Template Description:"), this);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("M_Description"));
    m_description->setAccessibleName(QStringLiteral("Template Description"));
    descriptionLabel->setBuddy(m_description);

    m_delete =
        button(QStringLiteral("&Delete"), "B_Delete", QStringLiteral("Delete Selected Template"), this);
    m_details =
        button(QStringLiteral("&Details"), "B_Details", QStringLiteral("View Template Details"), this);
    QPushButton *ok = button(QStringLiteral("&OK"), "B_OK", QString(), this);
    QPushButton *cancel = button(QStringLiteral("&Cancel"), "B_Cancel", QString(), this);
    QPushButton *help = button(QStringLiteral("&Help"), "B_Help", QString(), this);
    help->setEnabled(app::helpAvailable());
    ok->setDefault(true);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &HtmlTemplateDialog::showSelected);
    connect(m_delete, &QPushButton::clicked, this, &HtmlTemplateDialog::deleteSelected);
    connect(m_details, &QPushButton::clicked, this, &HtmlTemplateDialog::showDetails);
    connect(ok, &QPushButton::clicked, this, &HtmlTemplateDialog::acceptChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [mode] { app::showHelp(mode == Mode::Load ? kLoadHelpTopic : kSaveHelpTopic); });

    auto *fields = new QVBoxLayout;
    fields->addWidget(nameLabel);
    fields->addWidget(m_name);
    fields->addWidget(listLabel);
    fields->addWidget(m_list, 1);
    fields->addWidget(descriptionLabel);
    fields->addWidget(m_description, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_details);
    buttons->addWidget(m_delete);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    m_list->addItems(m_templates.names());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // Called directly because setCurrentRow is skipped for an empty list, and the Delete and
    // Details buttons still need disabling.
    showSelected();
}

int HtmlTemplateDialog::selectedRow() const {
    const int row = m_list->currentRow();
    // This gives -1 when nothing is selected, or when the current row has no template behind it.
    // Delete, Details and Load act only on a row that is really selected.
    if (row < 0 || row >= m_templates.count() || !m_list->item(row)->isSelected())
        return -1;
    return row;
}

void HtmlTemplateDialog::showSelected() {
    const int row = selectedRow();
    m_delete->setEnabled(row >= 0);
    m_details->setEnabled(row >= 0);
    // With no selection the name and description keep what they held, so a name typed in save mode
    // is not wiped.
    if (row < 0)
        return;
    m_name->setText(m_templates.at(row).reportName);
    m_description->setPlainText(m_templates.at(row).description.join(QLatin1Char('\n')));
}

void HtmlTemplateDialog::deleteSelected() {
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!prompt().yesNo(kDeleteQuestion))
        return;
    // The template and its list row are removed at the same index, which keeps the two in step.
    // takeItem hands the item back, so it is deleted here.
    m_templates.deleteAt(row);
    m_changed = true;
    delete m_list->takeItem(row);
    // Once the last template is gone, the fields are cleared by hand, because showSelected returns
    // early when no row is selected.
    if (m_list->count() == 0) {
        m_name->clear();
        m_description->clear();
    } else {
        m_list->setCurrentRow(0);
    }
    showSelected();
}

void HtmlTemplateDialog::showDetails() {
    const int row = selectedRow();
    if (row < 0)
        return;
    TemplateDetailsDialog details(m_templates.at(row), this);
    details.exec();
}

bool HtmlTemplateDialog::saveTemplate() {
    // This runs first so m_current holds the caller's latest settings before it is copied below.
    if (m_takeSettings)
        m_takeSettings();
    const QString name = m_name->text();
    if (name.isEmpty()) {
        prompt().warning(kNoName);
        return false;
    }
    const int existing = m_templates.indexOfName(name);
    if (existing >= 0) {
        if (!prompt().yesNo(kReplaceQuestion, Prompt::Icon::Warning))
            return false;
        // The old template is removed and the new one appended, so a replaced template moves to
        // the end of the file. The list widget is not updated because the window closes straight
        // after.
        m_templates.deleteAt(existing);
    }
    HtmlData saved = m_current;
    saved.reportName = name;
    const QString text = m_description->toPlainText();
    // Empty text gives an empty description, not one empty line.
    saved.description = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    m_templates.append(saved);
    m_changed = true;
    return true;
}

void HtmlTemplateDialog::writeList() {
    if (!m_changed)
        return;
    // A failed write is reported, but the window still closes with OK.
    if (!m_templates.save(m_path))
        prompt().error(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(m_path)));
}

void HtmlTemplateDialog::acceptChoice() {
    if (m_mode == Mode::Save) {
        if (!saveTemplate())
            return;
    } else {
        // With nothing selected, m_current is left as it was, yet deletions are still written and
        // the window is accepted.
        const int row = selectedRow();
        if (row >= 0) {
            m_current = m_templates.at(row);
            // The description stays with the saved template and is not carried into the working
            // definition.
            m_current.description.clear();
        }
    }
    writeList();
    accept();
}

} // namespace gb::html
