#include "editors/ui/notesedit.h"

#include <QTextDocument>

namespace gb::editors {

NotesEdit::NotesEdit(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Memo"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves to the next field rather than into the text.
    setTabChangesFocus(true);
}

NotesEdit::~NotesEdit() = default;

QStringList NotesEdit::lines() const {
    // The raw text keeps no-break spaces as they are; only the paragraph and line separators
    // become line ends.
    QString text = document()->toRawText();
    if (text.isEmpty())
        return {};
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text.split(QLatin1Char('\n'));
}

void NotesEdit::setLines(const QStringList &lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace gb::editors
