/*
 * Reads and writes field values through a list of widgets, one per 1-based field number. Each
 * accessor looks the widget up with editor() and tries qobject_cast against the widget kinds it
 * understands. A widget of another kind, or a missing field, gives an empty default on read and is
 * ignored on write. Text-like kinds share text and setText, while lines, dates, amounts and
 * pictures each need their own widget kind.
 */
#include "shell/ui/widgeteditors.h"

#include "editors/ui/buttonedit.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/ui/picturecontrol.h"

#include <QLineEdit>

namespace gb::shell {

QWidget *WidgetEditors::editor(int field) const {
    // Field 1 is m_editors[0]; 0, negative numbers and numbers past the list give nullptr, and
    // qobject_cast of nullptr fails, so every accessor falls through to its default.
    return field >= 1 && field <= m_editors.size() ? m_editors[field - 1] : nullptr;
}

QString WidgetEditors::text(int field) const {
    QWidget *w = editor(field);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<editors::ButtonEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<editors::LookupEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<editors::NotesEdit *>(w))
        return e->toPlainText();
    return QString();
}

void WidgetEditors::setText(int field, const QString &text) {
    QWidget *w = editor(field);
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->setText(text);
        // The cursor is put back at the start so a long value is shown from its beginning, not
        // scrolled to its end.
        line->setCursorPosition(0);
    } else if (auto *button = qobject_cast<editors::ButtonEdit *>(w)) {
        button->setText(text);
        // The same cursor reset is applied to the editor that ButtonEdit exposes through edit().
        button->edit()->setCursorPosition(0);
    } else if (auto *lookup = qobject_cast<editors::LookupEdit *>(w)) {
        lookup->setText(text);
    } else if (auto *memo = qobject_cast<editors::NotesEdit *>(w)) {
        memo->setPlainText(text);
    }
}

QStringList WidgetEditors::lines(int field) const {
    if (auto *e = qobject_cast<editors::NotesEdit *>(editor(field)))
        return e->lines();
    const QString t = text(field);
    // An empty value gives an empty list, not a list holding one empty string.
    return t.isEmpty() ? QStringList() : QStringList{t};
}

// Widgets other than NotesEdit hold one line, so the lines are joined with spaces: {"a", "b"} is
// written as "a b".
void WidgetEditors::setLines(int field, const QStringList &lines) {
    if (auto *e = qobject_cast<editors::NotesEdit *>(editor(field)))
        e->setLines(lines);
    else
        setText(field, lines.join(QLatin1Char(' ')));
}

QDate WidgetEditors::date(int field) const {
    if (auto *e = qobject_cast<editors::DateEdit *>(editor(field)))
        return e->date();
    // A field that is not a DateEdit reads as a null, invalid QDate.
    return QDate();
}

void WidgetEditors::setDate(int field, const QDate &date) {
    if (auto *e = qobject_cast<editors::DateEdit *>(editor(field)))
        e->setDate(date);
}

std::optional<double> WidgetEditors::amount(int field) const {
    if (auto *e = qobject_cast<editors::CurrencyEdit *>(editor(field)))
        return e->amount();
    // nullopt stands both for a field that is not a CurrencyEdit and for whatever
    // CurrencyEdit::amount reports as no amount.
    return std::nullopt;
}

void WidgetEditors::setAmount(int field, std::optional<double> amount) {
    if (auto *e = qobject_cast<editors::CurrencyEdit *>(editor(field)))
        e->setAmount(amount);
}

QByteArray WidgetEditors::picture(int field) const {
    if (auto *e = qobject_cast<pictures::PictureControl *>(editor(field)))
        return e->picture();
    // A field that is not a PictureControl reads as an empty byte array.
    return QByteArray();
}

void WidgetEditors::setPicture(int field, const QByteArray &bytes) {
    if (auto *e = qobject_cast<pictures::PictureControl *>(editor(field)))
        e->setPicture(bytes);
}

} // namespace gb::shell
