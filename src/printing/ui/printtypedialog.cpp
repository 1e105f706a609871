/*
 * Asks whether to print a standard report or labels, titled "Print Record" when oneRecord is set.
 * OK and Cancel only close the dialog; the caller reads choice() once exec returns.
 */
#include "printing/ui/printtypedialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gb::printing {

PrintTypeDialog::PrintTypeDialog(bool oneRecord, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrtDlg"));
    const QString caption = oneRecord ? QStringLiteral("Print Record") : QStringLiteral("Print");
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *group = new QGroupBox(QStringLiteral("Report Type"), this);
    group->setObjectName(QStringLiteral("RG_Type"));
    m_report = new QRadioButton(QStringLiteral("Standard Report"), group);
    m_report->setObjectName(QStringLiteral("RB_Standard"));
    m_report->setAccessibleName(QStringLiteral("Standard Report"));
    m_labels = new QRadioButton(QStringLiteral("Labels"), group);
    m_labels->setObjectName(QStringLiteral("RB_Labels"));
    m_labels->setAccessibleName(QStringLiteral("Labels"));
    // Standard Report is checked at the start; both radio buttons share the group box as parent,
    // so Qt's auto-exclusivity keeps one checked.
    m_report->setChecked(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_report);
    groupLayout->addWidget(m_labels);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("B_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("B_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

PrintTypeDialog::Choice PrintTypeDialog::choice() const {
    // Anything but a checked Labels button reads as StandardReport.
    return m_labels->isChecked() ? Labels : StandardReport;
}

} // namespace gb::printing
