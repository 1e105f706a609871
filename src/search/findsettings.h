#pragma once

#include <QString>
#include <QStringList>

namespace gb::search {

// What the Search window remembers from one opening to the next during a run of the program
// (nothing of it is saved).
struct FindSettings {
    QString lastText;
    QStringList history;        // the texts searched for, most recent first, no two alike
    int field = 0;              // 0: "ALL FIELDS"; else the field number searched
    bool startFromEnd = false;  // Start From "End"
    bool skipMultiline = false; // "Don't Search Multiline Fields"

    // The text becomes the last search text and moves to the top of the history (an equal
    // entry further down is taken out).
    void rememberText(const QString &text) {
        history.removeAll(text);
        history.prepend(text);
        lastText = text;
    }
};

// The settings of this run.
FindSettings &findSettings();

} // namespace gb::search
