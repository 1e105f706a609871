#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace gb {

// Every message box, question and chooser (font, colour, file, folder) of the program goes
// through one Prompt, so that tests can answer them in advance. The windows install one that
// shows the real dialogs.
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

    // The choosers. Each starts on what it is given and returns false (or an empty path) when
    // the user cancelled; a prompt without windows cancels them all.
    virtual bool chooseFont(const QString &caption, QFont &font) {
        Q_UNUSED(caption)
        Q_UNUSED(font)
        return false;
    }
    virtual bool chooseColor(const QString &caption, QColor &color) {
        Q_UNUSED(caption)
        Q_UNUSED(color)
        return false;
    }
    // filter as in "Pictures (*.png *.jpg)"; "*.txt" alone also works.
    virtual QString chooseFileToOpen(const QString &caption, const QString &filter) {
        Q_UNUSED(caption)
        Q_UNUSED(filter)
        return QString();
    }
    virtual QString chooseFileToSave(const QString &caption, const QString &filter) {
        Q_UNUSED(caption)
        Q_UNUSED(filter)
        return QString();
    }
    virtual QString chooseFolder(const QString &caption, const QString &startFolder) {
        Q_UNUSED(caption)
        Q_UNUSED(startFolder)
        return QString();
    }
    // Where to print: a printer of the system, or a PDF file (which needs no printer).
    struct PrinterChoice {
        QString printerName; // empty: the system's default printer
        QString pdfFile;     // not empty: print into this file instead
        int copies = 1;
        bool collate = true;
        bool duplex = false; // both sides, along the long edge
    };
    virtual bool choosePrinter(const QString &caption, PrinterChoice &choice) {
        Q_UNUSED(caption)
        Q_UNUSED(choice)
        return false;
    }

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
