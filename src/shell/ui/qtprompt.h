#pragma once

#include "app/prompt.h"

namespace gb::shell {

// Shows the program's messages and questions as message boxes, and its choosers as the
// desktop's dialogs.
class QtPrompt : public Prompt {
public:
    Button ask(const Message &message) override;
    bool askText(const QString &caption, const QString &label, QString &text) override;
    bool chooseFont(const QString &caption, QFont &font) override;
    bool chooseColor(const QString &caption, QColor &color) override;
    QString chooseFileToOpen(const QString &caption, const QString &filter) override;
    QString chooseFileToSave(const QString &caption, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    bool choosePrinter(const QString &caption, PrinterChoice &choice) override;
};

} // namespace gb::shell
