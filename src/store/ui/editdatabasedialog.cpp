/*
 * Builds the dialog for one database's name and description: three labelled line edits in a form
 * above OK, Cancel and Help buttons. The file name field is read-only and only shown, and the
 * caption depends on whether a file name was passed. After exec() returns Accepted, the caller
 * reads the trimmed name() and description().
 */
#include "store/ui/editdatabasedialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"
#include "store/catalog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::store {

namespace {

// The edit is owned by parent. addRow below strips the first two characters of objectName to name
// the label, so each object name passed here needs a two-character prefix.
QLineEdit *lineEdit(QWidget *parent, const char *objectName, const QString &accessibleName,
                    const QString &hint) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setAccessibleName(accessibleName);
    e->setToolTip(hint);
    return e;
}

} // namespace

EditDatabaseDialog::EditDatabaseDialog(const QString &name, const QString &description,
                                       const QString &fileName, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("EditDbDlg"));
    const QString caption = fileName.isEmpty() ? kNewCaption : kEditCaption;
    setWindowTitle(caption);
    setAccessibleName(caption);

    m_name =
        lineEdit(this, "E_Name", QStringLiteral("Database Name"), QStringLiteral("Enter Database Name Here"));
    // Limited to kNameLength (80) characters, the same width as the catalog's DBNAME column.
    m_name->setMaxLength(kNameLength);
    m_name->setText(name);
    m_description = lineEdit(this, "E_Description", QStringLiteral("Database Description"),
                             QStringLiteral("Enter Database Description Here"));
    m_description->setMaxLength(Catalog::kDescriptionLength);
    m_description->setText(description);
    m_fileName = lineEdit(this, "E_FileName", QStringLiteral("Disk File Name"),
                          QStringLiteral("File Name As Created On Hard Disk (*.DBF, *.DBT, *.MDX)"));
    // Only shown: name() and description() are the only values read back, so the file name never
    // changes through this dialog.
    m_fileName->setReadOnly(true);
    m_fileName->setText(fileName);

    auto *form = new QFormLayout;
    auto addRow = [&](const QString &label, QLineEdit *edit) {
        auto *l = new QLabel(label, this);
        // The two-character prefix is swapped for "L_", so "E_Name" gets the label "L_Name".
        l->setObjectName(QStringLiteral("L_") + edit->objectName().mid(2));
        l->setBuddy(edit);
        form->addRow(l, edit);
    };
    addRow(QStringLiteral("Database Name:"), m_name);
    addRow(QStringLiteral("Database Description:"), m_description);
    addRow(QStringLiteral("Disk File Name:"), m_fileName);

    QPushButton *ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    ok->setDefault(true);
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("&Help"), QStringLiteral("B_Help"));
    // Help is greyed out when no help is available, so its click handler never runs then.
    help->setEnabled(app::helpAvailable());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    m_name->setFocus();
}

// Surrounding spaces are dropped, so a name of only spaces comes back empty; the load dialog then
// lists the file name in its place.
QString EditDatabaseDialog::name() const {
    return m_name->text().trimmed();
}

QString EditDatabaseDialog::description() const {
    return m_description->text().trimmed();
}

} // namespace gb::store
