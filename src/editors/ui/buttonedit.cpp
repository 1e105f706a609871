/*
 * Builds a widget whose line edit fills its whole area while a tool button is laid over the edit
 * box's right end, inside its frame. ButtonEditLine passes every key to filterKey before the line
 * edit handles it. It reports focus changes to enteredEditor and leftEditor. m_awayForAWhile
 * remembers a focus loss to a pop-up or another window, so coming back keeps the caret.
 * layoutParts runs again on resize, on style or font changes and when the button is shown or
 * hidden.
 */
#include "editors/ui/buttonedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

namespace gb::editors {

// The edit box of a ButtonEdit: hands its keys and focus changes to its owner.
class ButtonEditLine : public QLineEdit {
public:
    explicit ButtonEditLine(ButtonEdit *owner) : QLineEdit(owner), m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // True means the owner used up the key, so the line edit never sees it.
        if (m_owner->filterKey(event))
            return;
        QLineEdit::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override {
        QLineEdit::focusInEvent(event);
        // Syncing first means a name set only through QWidget reaches the edit box before the
        // entry handling runs.
        m_owner->syncAccessibleName();
        m_owner->enteredEditor(event->reason());
    }
    void focusOutEvent(QFocusEvent *event) override {
        QLineEdit::focusOutEvent(event);
        // A pop-up menu or another window takes the focus only for a while.
        m_owner->m_awayForAWhile =
            event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason;
        if (!m_owner->m_awayForAWhile)
            m_owner->leftEditor(event->reason());
    }

private:
    ButtonEdit *m_owner;
};

namespace {

// Three small dots side by side; the disabled look is the icon's own greyed form.
QIcon threeDots() {
    // A 12x4 pixmap: dots 2 pixels wide at x 0, 5 and 10, so the last dot ends exactly at the
    // right edge.
    QPixmap pixmap(12, 4);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (int x : {0, 5, 10})
        p.fillRect(x, 1, 2, 2, Qt::black);
    p.end();
    return QIcon(pixmap);
}

} // namespace

ButtonEdit::ButtonEdit(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MyBtnEdit"));
    m_edit = new ButtonEditLine(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    // A click on the button leaves the focus in the edit box, so it does not count as leaving the
    // editor.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIcon(threeDots());
    m_button->setIconSize(QSize(12, 4));
    m_button->setCursor(Qt::ArrowCursor);
    // The button overlaps the edit box, which is also a child, so it must be stacked on top to be
    // seen and clicked.
    m_button->raise();

    setFocusPolicy(m_edit->focusPolicy());
    // Focusing the widget focuses the edit box.
    setFocusProxy(m_edit);
    setSizePolicy(m_edit->sizePolicy());

    // Emits through text() so subclasses that hold something other than the shown text emit their
    // own value.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { emitTextChanged(); });
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    layoutParts();
}

ButtonEdit::~ButtonEdit() = default;

QString ButtonEdit::text() const {
    return m_edit->text();
}

void ButtonEdit::setText(const QString &text) {
    m_edit->setText(text);
}

void ButtonEdit::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
}

void ButtonEdit::setButtonVisible(bool visible) {
    m_buttonVisible = visible;
    layoutParts();
}

void ButtonEdit::setAlignment(Qt::Alignment alignment) {
    m_edit->setAlignment(alignment);
}

Qt::Alignment ButtonEdit::alignment() const {
    return m_edit->alignment();
}

void ButtonEdit::setAccessibleName(const QString &name) {
    QWidget::setAccessibleName(name);
    syncAccessibleName();
}

void ButtonEdit::syncAccessibleName() {
    if (m_edit->accessibleName() != accessibleName())
        m_edit->setAccessibleName(accessibleName());
}

QSize ButtonEdit::sizeHint() const {
    return m_edit->sizeHint();
}

QSize ButtonEdit::minimumSizeHint() const {
    QSize s = m_edit->minimumSizeHint();
    if (m_buttonVisible)
        s.setWidth(s.width() + kButtonWidth);
    return s;
}

bool ButtonEdit::acceptsCharacter(QChar c) const {
    return c != QLatin1Char('\r') && c != QLatin1Char('\n');
}

void ButtonEdit::enteredEditor(Qt::FocusReason reason) {
    const bool away = m_awayForAWhile;
    m_awayForAWhile = false;
    // A click puts the caret where it points; coming back from a pop-up menu or another window
    // keeps the caret and selection. Any other way in is entering the editor.
    if (reason == Qt::MouseFocusReason)
        return;
    // Only a return from the same kind of short absence keeps the caret and selection; both the
    // flag and the reason must match.
    if (away && (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason))
        return;
    if (m_autoSelect) {
        m_edit->selectAll();
    } else {
        m_edit->deselect();
        m_edit->setCursorPosition(0);
    }
}

void ButtonEdit::leftEditor(Qt::FocusReason) {}

void ButtonEdit::emitTextChanged() {
    Q_EMIT textChanged(text());
}

bool ButtonEdit::filterKey(QKeyEvent *event) {
    // F4 or Alt+Down is used up even when the button is hidden or disabled, so the line edit never
    // acts on it.
    const bool dropDown = (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
                          (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (dropDown) {
        if (m_buttonVisible && m_button->isEnabled())
            m_button->click();
        return true;
    }
    const QString typed = event->text();
    // Keys that give several characters or none, and chords with Ctrl, Alt or Meta, go to the line
    // edit untouched.
    if (typed.size() != 1 ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = typed.front();
    if (!c.isPrint())
        return false; // editing keys and shortcuts are the edit box's
    // Subclasses narrow acceptsCharacter; a rejected character is accepted here and dropped.
    if (!acceptsCharacter(c)) {
        event->accept();
        return true;
    }
    return false;
}

bool ButtonEdit::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Polish:
    // Picks up a name given through QWidget::setAccessibleName, which bypasses this class's
    // setAccessibleName.
    case QEvent::Show: syncAccessibleName(); break;
    case QEvent::StyleChange:
    // The style's frame width may change, which moves the button.
    case QEvent::FontChange: layoutParts(); break;
    default: break;
    }
    return QWidget::event(event);
}

void ButtonEdit::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

int ButtonEdit::frameWidth() const {
    return m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
}

void ButtonEdit::layoutParts() {
    m_edit->setGeometry(rect());
    if (!m_buttonVisible) {
        m_button->hide();
        // With no button, the text takes the whole box again.
        m_edit->setTextMargins(0, 0, 0, 0);
        return;
    }
    const int fw = frameWidth();
    // Example: a 100x24 box with frame width 2 puts the button at x 78, y 2, sized 20x20. qMax
    // keeps the height at zero or above in a very short box.
    m_button->setGeometry(width() - fw - kButtonWidth, fw, kButtonWidth, qMax(0, height() - 2 * fw));
    m_button->show();
    // The right margin stops text from running under the button.
    m_edit->setTextMargins(0, 0, kButtonWidth, 0);
}

} // namespace gb::editors
