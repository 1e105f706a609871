/*
 * Shows the tips of a hints file one at a time. The constructor builds the heading, the tip label,
 * the Do Not Display check box and the Previous, Next and Close buttons. It then loads the file
 * into m_hints and shows the first tip. Previous and Next only ask showTip for the neighbouring
 * number; showTip clamps it, stores it in m_current and refreshes the buttons through
 * updateButtons, so the number and the buttons stay in step. The caller reads displayTipsOnStartup
 * once the dialog has closed.
 */
#include "shell/ui/tipsdialog.h"

#include "app/prompt.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::shell {

TipsDialog::TipsDialog(const QString &hintsPath, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TipsDlg"));
    setWindowTitle(QStringLiteral("Tips"));
    setAccessibleName(windowTitle());

    auto *heading = new QLabel(QStringLiteral("Did you know..."), this);
    heading->setObjectName(QStringLiteral("L_Heading"));
    QFont hf = heading->font();
    hf.setBold(true);
    // The heading keeps the dialog's font family but is bold and 1.3 times the inherited point
    // size.
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    heading->setAccessibleName(heading->text());

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("L_Tip"));
    m_text->setAccessibleName(QStringLiteral("Tip"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setMinimumSize(360, 140);
    m_text->setFrameShape(QFrame::StyledPanel);
    m_text->setMargin(10);
    m_text->setBackgroundRole(QPalette::Base);
    m_text->setAutoFillBackground(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_doNotDisplay = new QCheckBox(QStringLiteral("&Do Not Display Tips"), this);
    m_doNotDisplay->setObjectName(QStringLiteral("CB_DoNotDisplay"));
    m_doNotDisplay->setAccessibleName(QStringLiteral("Do Not Display Tips"));

    m_previous = new QPushButton(QStringLiteral("<< &Previous"), this);
    m_previous->setObjectName(QStringLiteral("B_Previous"));
    m_previous->setAccessibleName(QStringLiteral("Previous"));
    m_next = new QPushButton(QStringLiteral("&Next >>"), this);
    m_next->setObjectName(QStringLiteral("B_Next"));
    m_next->setAccessibleName(QStringLiteral("Next"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("B_Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // As the default button, Close is what Enter triggers in the dialog.
    m_close->setDefault(true);
    // The neighbours are not range-checked here: showTip clamps them, so for example Next on the
    // last tip shows that tip again.
    connect(m_previous, &QPushButton::clicked, this, [this] { showTip(m_current - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showTip(m_current + 1); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_doNotDisplay);
    buttons->addStretch();
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    // Stretch factor 1 hands any extra height of the dialog to the tip label rather than to the
    // heading or the button row.
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    // A failed load is reported but does not stop the dialog; it then opens with no tip text and
    // both arrows disabled.
    if (!m_hints.load(hintsPath))
        prompt().error(kCannotOpen);
    showTip(m_hints.firstTip());
}

void TipsDialog::showTip(int k) {
    // With no tips, m_current becomes 0, so updateButtons disables both arrows (0 > 1 and 0 < 0
    // are both false).
    if (m_hints.count() == 0) {
        m_current = 0;
        m_text->clear();
    } else {
        // Tips are numbered from 1: with 5 tips, k = 7 shows tip 5 and k = 0 shows tip 1.
        m_current = qBound(1, k, m_hints.count());
        m_text->setText(m_hints.tip(m_current));
    }
    updateButtons();
}

void TipsDialog::updateButtons() {
    // Previous works from tip 2 upwards and Next up to the tip before the last; with a single tip
    // both stay disabled.
    m_previous->setEnabled(m_current > 1);
    m_next->setEnabled(m_current < m_hints.count());
}

bool TipsDialog::displayTipsOnStartup() const {
    // The check box states the opposite of the setting, so it is inverted: unchecked means tips
    // stay on at startup.
    return !m_doNotDisplay->isChecked();
}

} // namespace gb::shell
