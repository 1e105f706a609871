#pragma once

#include <QString>

namespace gb {

// Every message box and question of the program goes through one Prompt, so that tests can
// answer them in advance. The windows install one that shows real message boxes.
class Prompt {
public:
    enum class Icon { Error, Warning, Information, Confirmation };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Help = 0x10 };
    using Buttons = int;

    struct Message {
        QString caption; // empty: the application's title
        QString text;
        Icon icon = Icon::Information;
        Buttons buttons = Ok;
        int helpTopic = 0;
    };

    virtual ~Prompt() = default;
    // Shows the message and returns the button chosen.
    virtual Button ask(const Message &message) = 0;
    // Asks for a line of text; false when cancelled.
    virtual bool askText(const QString &caption, const QString &label, QString &text) = 0;

    // Shorthands.
    void error(const QString &text) { ask({QString(), text, Icon::Error, Ok, 0}); }
    void warning(const QString &text) { ask({QString(), text, Icon::Warning, Ok, 0}); }
    void information(const QString &text) { ask({QString(), text, Icon::Information, Ok, 0}); }
    bool yesNo(const QString &text, Icon icon = Icon::Confirmation) {
        return ask({QString(), text, icon, Yes | No, 0}) == Yes;
    }
};

// The program's prompt; a default that answers every question with its first button until the
// windows (or a test) install their own.
Prompt &prompt();
void setPrompt(Prompt *p); // nullptr restores the default

} // namespace gb
