#pragma once

#include "app/prompt.h"

#include <QList>
#include <QStringList>

namespace gb::test {

// Answers the program's questions from a list given in advance and keeps every message shown.
// A question with no answer left gets its first button. Installs itself while it lives.
class ScriptedPrompt : public Prompt {
public:
    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    QList<Button> answers;
    QStringList texts; // answers to askText, in order
    QList<Message> shown;

    Button ask(const Message &m) override {
        shown << m;
        if (!answers.isEmpty())
            return answers.takeFirst();
        for (Button b : {Ok, Yes, No, Cancel, Help})
            if (m.buttons & b)
                return b;
        return Ok;
    }
    bool askText(const QString &caption, const QString &label, QString &text) override {
        shown << Message{caption, label, Icon::Information, Ok | Cancel, 0};
        if (texts.isEmpty())
            return false;
        text = texts.takeFirst();
        return true;
    }
    QStringList shownTexts() const {
        QStringList out;
        for (const Message &m : shown)
            out << m.text;
        return out;
    }
};

} // namespace gb::test
