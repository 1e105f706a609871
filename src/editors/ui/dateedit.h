#pragma once

#include "editors/ui/buttonedit.h"
#include "editors/ui/calendarpopup.h"
#include "settings/datetext.h"

#include <QDate>
#include <QPointer>

namespace gb::editors {

// The editor of a date field: a box that always shows its date mask ("__/__/____"), takes
// digits over the mask, and whose button drops down a month calendar. Its format is one of
// settings::DateFormat: "mm/dd/yyyy", "dd/mm/yyyy", "yyyy/mm/dd" or "yyyy" (a year alone,
// which stands for 1 January of that year). The separators show the system's date separator.
class DateEdit : public ButtonEdit {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kHint = QStringLiteral("Date Field - Enter Date Here");
    static inline const QString kButtonHint = QStringLiteral("Click here to display a Calendar");

    explicit DateEdit(QWidget *parent = nullptr);
    ~DateEdit() override;

    // A format code 0..3 (anything else counts as 0). A valid date is shown again in the new
    // format; an empty or invalid text becomes the empty mask.
    void setDateFormat(int format);
    int dateFormat() const { return m_format; }
    QString pattern() const { return settings::datePatternOf(m_format); }

    // The separator the mask shows; the system's by default.
    void setDateSeparator(QChar separator);
    QChar dateSeparator() const { return m_separator; }

    // The date: null for an empty editor; for a text that is no date, today (the value the
    // record keeps for it; textState() tells such a text apart).
    QDate date() const;
    // A null or invalid date empties the mask.
    void setDate(const QDate &date);
    settings::DateTextState textState() const;
    bool hasValidText() const { return textState() != settings::DateTextState::Invalid; }

    // The text as shown: the mask with its digits ("03/15/2024", "__/__/____").
    QString text() const override;
    // Puts the characters into the mask place by place; use setDate() for dates.
    void setText(const QString &text) override;

    // The calendar while it is open, else nullptr.
    CalendarPopup *calendarPopup() const { return m_popup; }

public Q_SLOTS:
    // Opens the calendar on the editor's date (today when it has none).
    void showCalendar();

private:
    void applyMask(const QString &text);

    int m_format = 0;
    QChar m_separator;
    QPointer<CalendarPopup> m_popup;
};

} // namespace gb::editors
