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
    // The choosers' answers, taken in order; none left: cancelled. Each chooser is noted in
    // shown with the caption it had and the text "choose font", "choose file to open", ...
    QList<QFont> fonts;
    QList<QColor> colors;
    QStringList files;
    QStringList folders;
    QList<QFont> fontsOffered; // what each font chooser started on

    bool chooseFont(const QString &caption, QFont &font) override {
        shown << Message{caption, QStringLiteral("choose font"), Icon::Information, Ok | Cancel, 0};
        fontsOffered << font;
        if (fonts.isEmpty())
            return false;
        font = fonts.takeFirst();
        return true;
    }
    bool chooseColor(const QString &caption, QColor &color) override {
        shown << Message{caption, QStringLiteral("choose colour"), Icon::Information, Ok | Cancel, 0};
        if (colors.isEmpty())
            return false;
        color = colors.takeFirst();
        return true;
    }
    QString chooseFileToOpen(const QString &caption, const QString &) override {
        shown << Message{caption, QStringLiteral("choose file to open"), Icon::Information, Ok | Cancel, 0};
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString chooseFileToSave(const QString &caption, const QString &) override {
        shown << Message{caption, QStringLiteral("choose file to save"), Icon::Information, Ok | Cancel, 0};
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString chooseFolder(const QString &caption, const QString &) override {
        shown << Message{caption, QStringLiteral("choose folder"), Icon::Information, Ok | Cancel, 0};
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }

    QList<PrinterChoice> printers;
    QList<PrinterChoice> offered; // what each printer chooser opened on
    bool choosePrinter(const QString &caption, PrinterChoice &choice) override {
        shown << Message{caption, QStringLiteral("choose printer"), Icon::Information, Ok | Cancel, 0};
        offered << choice;
        if (printers.isEmpty())
            return false;
        choice = printers.takeFirst();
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
