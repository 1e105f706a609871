#pragma once

#include "html/htmldata.h"

#include <QDialog>

class QPlainTextEdit;

namespace gb::html {

// "View Template Details": a read-only summary of a saved HTML report definition.
class TemplateDetailsDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("View Template Details");

    explicit TemplateDetailsDialog(const HtmlData &definition, QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }

private:
    QPlainTextEdit *m_memo = nullptr;
};

} // namespace gb::html
