/*
 * Builds a date box on a QLineEdit input mask made from the current pattern and separator, and
 * rebuilds that mask whenever either changes, carrying the shown digits across. Dates are read and
 * written through the settings date-text helpers with the same pattern, so the mask, the text and
 * the date agree. The button opens one CalendarPopup at a time, tracked by a guarded pointer that
 * clears itself when the popup deletes itself.
 */
#include "editors/ui/dateedit.h"

#include "settings/smallfiles.h"

#include <QLineEdit>
#include <QToolButton>

namespace gb::editors {

namespace {

// The input mask of a pattern: a required digit for each letter, the separator as a literal.
QString inputMaskOf(const QString &pattern, QChar separator) {
    // Characters an input mask treats as codes; a separator among them is escaped so that it shows
    // as a literal.
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;");
    QString sep(separator);
    if (special.contains(separator))
        sep.prepend(QLatin1Char('\\'));
    QString mask;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('y'))
            mask += QLatin1Char('9');
        else
            mask += sep;
    }
    // For "mm/dd/yyyy" and "/", the mask is "99/99/9999;" followed by the blank shown in empty
    // places.
    return mask + QLatin1Char(';') + settings::kMaskBlank;
}

int normalisedFormat(int format) {
    return format >= settings::MonthDayYear && format <= settings::YearOnly ? format : settings::MonthDayYear;
}

} // namespace

DateEdit::DateEdit(QWidget *parent) : ButtonEdit(parent), m_separator(settings::systemDateSeparator()) {
    setObjectName(QStringLiteral("DateEdit"));
    setToolTip(kHint);
    button()->setToolTip(kButtonHint);
    button()->setAccessibleName(QStringLiteral("Calendar"));
    applyMask(QString());
    connect(this, &ButtonEdit::buttonClicked, this, &DateEdit::showCalendar);
}

DateEdit::~DateEdit() {
    // An open calendar goes first, without telling an editor that is going away.
    if (m_popup) {
        // Disconnecting first keeps any signal the popup sends while it is being deleted from
        // reaching this editor.
        m_popup->disconnect(this);
        delete m_popup.data();
    }
}

void DateEdit::setDateFormat(int format) {
    format = normalisedFormat(format);
    if (format == m_format)
        return;
    // The text is converted while m_format still holds the old format, since pattern() reads it.
    const QString shown =
        settings::changePattern(text(), pattern(), settings::datePatternOf(format), m_separator);
    m_format = format;
    applyMask(shown);
}

void DateEdit::setDateSeparator(QChar separator) {
    if (separator == m_separator)
        return;
    // The places keep their digits; only the separators change.
    QString shown = text();
    const QString p = pattern();
    for (qsizetype i = 0; i < shown.size() && i < p.size(); ++i)
        if (p.at(i) != QLatin1Char('m') && p.at(i) != QLatin1Char('d') && p.at(i) != QLatin1Char('y'))
            shown[i] = separator;
    m_separator = separator;
    applyMask(shown);
}

void DateEdit::applyMask(const QString &text) {
    // Both calls below change the text, so signals wait until the mask and text are in place; then
    // one textChanged carries the final text.
    QSignalBlocker block(edit());
    edit()->setInputMask(inputMaskOf(pattern(), m_separator));
    edit()->setText(text);
    block.unblock();
    emitTextChanged();
}

QDate DateEdit::date() const {
    return settings::dateValue(text(), pattern());
}

void DateEdit::setDate(const QDate &date) {
    edit()->setText(settings::formatDate(date, pattern(), m_separator));
}

settings::DateTextState DateEdit::textState() const {
    return settings::readDate(text(), pattern()).state;
}

QString DateEdit::text() const {
    return edit()->displayText();
}

void DateEdit::setText(const QString &text) {
    edit()->setText(text);
}

void DateEdit::showCalendar() {
    // A click while the calendar is open does nothing; m_popup is null again once the popup is
    // deleted.
    if (m_popup)
        return;
    auto *popup = new CalendarPopup(this);
    m_popup = popup;
    const settings::DateReading r = settings::readDate(text(), pattern());
    // An empty text, or one that is no date, opens the calendar on today.
    popup->setDate(r.state == settings::DateTextState::Valid ? r.date : QDate::currentDate());
    connect(popup, &CalendarPopup::datePicked, this, [this](const QDate &picked) {
        if (!isReadOnly() && isEnabled())
            setDate(picked);
    });
    // Once the calendar is gone (not while it still holds the keyboard), the editor takes the
    // focus back with the caret at the start.
    connect(
        popup, &CalendarPopup::closed, this,
        [this] {
            edit()->setFocus(Qt::PopupFocusReason);
            edit()->deselect();
            edit()->setCursorPosition(0);
        },
        Qt::QueuedConnection);
    popup->popUp(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace gb::editors
