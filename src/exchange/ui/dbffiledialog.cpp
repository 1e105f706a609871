/*
 * Shows a dialog for choosing a DBF file: a name edit that starts as "*.*" and a list of the
 * folder's .DBF files. Clicking or moving through the list copies the chosen name into the edit.
 * Double-clicking an entry or pressing OK accepts the dialog. The caller then reads fileName,
 * which returns the edit's text, typed or copied.
 */
#include "exchange/ui/dbffiledialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::exchange {

DbfFileDialog::DbfFileDialog(const QString &title, const QString &folder, int helpTopic, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SelectFileDlg"));
    setWindowTitle(title);
    setAccessibleName(title);

    auto *label = new QLabel(kFileName, this);
    m_name = new QLineEdit(QStringLiteral("*.*"), this);
    m_name->setObjectName(QStringLiteral("E_FileName"));
    m_name->setAccessibleName(kFileName);
    label->setBuddy(m_name);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("LB_Files"));
    m_files->setAccessibleName(QStringLiteral("Files"));
    // Both letter cases of the extension are matched, and names are sorted by name ignoring case.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.DBF"), QStringLiteral("*.dbf")},
                                                     QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_files->addItems(names);
    connect(m_files, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_name->setText(item->text()); });
    // Also follows keyboard moves in the list. An empty current text is ignored, so the name
    // already in the edit stays.
    connect(m_files, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_name->setText(text);
    });
    // By the time of the double-click, the press has made the item current, so the edit already
    // holds its name.
    connect(m_files, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    QPushButton *ok = app::dialogButton(this, QStringLiteral("OK"), QStringLiteral("B_OK"));
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("Cancel"), QStringLiteral("B_Cancel"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"));
    ok->setDefault(true);
    help->setEnabled(app::helpAvailable());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The topic is captured by value because the lambda outlives the constructor.
    connect(help, &QPushButton::clicked, this, [helpTopic] { app::showHelp(helpTopic); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_name);
    layout->addWidget(m_files);
    layout->addLayout(buttons);
    resize(320, 300);
}

QString DbfFileDialog::fileName() const {
    // Trimmed so surrounding spaces do not become part of the name. If nothing was typed or
    // picked, it is still "*.*".
    return m_name->text().trimmed();
}

QStringList DbfFileDialog::listedFiles() const {
    QStringList out;
    for (int i = 0; i < m_files->count(); ++i)
        out << m_files->item(i)->text();
    return out;
}

} // namespace gb::exchange
