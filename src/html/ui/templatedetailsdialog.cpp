/*
 * Shows the read-only summary of one definition in a resizable window with a single OK button.
 */
#include "html/ui/templatedetailsdialog.h"

#include "html/templatedetails.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::html {

TemplateDetailsDialog::TemplateDetailsDialog(const HtmlData &definition, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DetailsDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(QStringLiteral("Template Details"));
    m_memo->setReadOnly(true);
    // No wrapping keeps each summary line on one screen line, so the indented blocks line up.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The summary lines are joined with newlines into the memo.
    m_memo->setPlainText(templateDetails(definition).join(QLatin1Char('\n')));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("B_OK"));
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);
    resize(420, 400);
}

} // namespace gb::html
