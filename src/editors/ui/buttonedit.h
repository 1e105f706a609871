#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace gb::editors {

class ButtonEditLine;

// A one-line edit box with a small button inside its right end: the base of the date,
// currency, phone, e-mail, web and attachment editors. The button runs the editor's action
// (buttonClicked); F4 and Alt+Down press it from the keyboard. The keyboard focus goes to the
// edit box, and the widget's accessible name is the edit box's too.
class ButtonEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 20;

    explicit ButtonEdit(QWidget *parent = nullptr);
    ~ButtonEdit() override;

    QLineEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }

    // The editor's text. Editors that show something else than they hold (the attachment
    // shows a file name, the date its mask) say so where they override these.
    virtual QString text() const;
    virtual void setText(const QString &text);

    // Read-only: the text cannot be changed; the button still works (an action that would
    // change the text leaves it alone).
    virtual void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The button is shown and the text ends before it; hidden, the text takes the whole box.
    void setButtonVisible(bool visible);
    bool isButtonVisible() const { return m_buttonVisible; }

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;

    // Entering the editor (other than by a click) selects the whole text when on; when off (the
    // default) the caret goes to the start and nothing is selected. Coming back from a pop-up
    // menu or another window is no entering: the caret stays.
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool autoSelect() const { return m_autoSelect; }

    // Names the editor and its edit box for assistive technology. The name given through
    // QWidget alone reaches the edit box when the editor is shown or entered.
    void setAccessibleName(const QString &name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Every change of text(), typed or set.
    void textChanged(const QString &text);
    void buttonClicked();

protected:
    // The editor's character test for typed printable characters: false drops the key.
    virtual bool acceptsCharacter(QChar c) const;
    // Called when the focus has entered the edit box.
    virtual void enteredEditor(Qt::FocusReason reason);
    // Called when the focus has left the edit box for another widget (not for a pop-up).
    virtual void leftEditor(Qt::FocusReason reason);
    // Re-emits textChanged with text(); subclasses that change what text() gives call it.
    void emitTextChanged();

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ButtonEditLine;
    // The edit box's keys, before it handles them; true when the key is used up.
    bool filterKey(QKeyEvent *event);

    void layoutParts();
    void syncAccessibleName();
    int frameWidth() const;

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    bool m_readOnly = false;
    bool m_buttonVisible = true;
    bool m_autoSelect = false;
    bool m_awayForAWhile = false; // the focus left for a pop-up or another window
};

} // namespace gb::editors
