#pragma once

#include "app/prompt.h"

namespace gb::shell {

// Shows the program's messages and questions as message boxes.
class QtPrompt : public Prompt {
public:
    Button ask(const Message &message) override;
    bool askText(const QString &caption, const QString &label, QString &text) override;
};

} // namespace gb::shell
