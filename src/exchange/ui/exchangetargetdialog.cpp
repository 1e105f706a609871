/*
 * Shows a dialog that asks which kind of file to export to or import from: text, DBF or
 * spreadsheet. The choices form one radio group, and the id of the checked button is read back as
 * a Kind value, so the order of the choices must match the enum. Only the captions and the group
 * title depend on the direction.
 */
#include "exchange/ui/exchangetargetdialog.h"

#include "app/ui/dialogparts.h"
#include "exchange/csvoptions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::exchange {

ExchangeTargetDialog::ExchangeTargetDialog(Direction direction, QWidget *parent) : QDialog(parent) {
    const bool exporting = direction == Direction::Export;
    setObjectName(QStringLiteral("ImportSourceDlg"));
    setWindowTitle(exporting ? kExportCaption : kImportCaption);
    setAccessibleName(windowTitle());

    QGroupBox *group =
        app::radioGroup(this, exporting ? kExportGroup : kImportGroup, QStringLiteral("RG_Kind"),
                        {kTextFile, kDbfFile, CsvOptions::kKindName}, m_kinds);
    // Text is checked at the start, so kind() has an answer even if the user changes nothing.
    m_kinds->button(int(Kind::Text))->setChecked(true);

    QPushButton *ok = app::dialogButton(this, QStringLiteral("OK"), QStringLiteral("B_OK"));
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("Cancel"), QStringLiteral("B_Cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

ExchangeTargetDialog::Kind ExchangeTargetDialog::kind() const {
    const int id = m_kinds->checkedId();
    // With no button checked, the id is -1 and the answer falls back to Text.
    return id < 0 ? Kind::Text : Kind(id);
}

void ExchangeTargetDialog::setKind(Kind kind) {
    // The group is exclusive, so checking this button unchecks the previous choice.
    m_kinds->button(int(kind))->setChecked(true);
}

} // namespace gb::exchange
