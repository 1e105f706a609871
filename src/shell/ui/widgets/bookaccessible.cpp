/*
 * Gives the book's painted widgets accessible interfaces through one factory registered with Qt's
 * accessibility. ColorButton gets its own interface that reports pressed, checkable, checked and
 * default states and offers a press action. ColumnHeader and SortButton get plain widget
 * interfaces with a fixed role. The notify helpers post state, value and name change events so
 * that assistive tools re-read a widget, but only while accessibility is active.
 */
#include "shell/ui/widgets/bookaccessible.h"

#include "shell/ui/widgets/colorbutton.h"
#include "shell/ui/widgets/columnheader.h"
#include "shell/ui/widgets/sortbutton.h"

#include <QAccessibleWidget>

namespace gb::shell {

namespace {

class ColorButtonAccessible : public QAccessibleWidget {
public:
    explicit ColorButtonAccessible(ColorButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    ColorButton *button() const { return static_cast<ColorButton *>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        // The button reports itself as checkable only in StayDown mode, because only then does a
        // click leave it selected.
        if (button()->stayDown()) {
            s.checkable = true;
            s.checked = button()->selected();
        }
        s.defaultButton = button()->isDefault();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is listed first, and only while the button is enabled, so a disabled
        // button offers no way to click it.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &actionName) override {
        // Pressing goes through ColorButton::click, so StayDown selection and the clicked signal
        // behave as for a mouse click.
        if (actionName == pressAction() && widget()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// Any other object gets nullptr, which leaves it to Qt's other factories and its built-in
// interfaces.
QAccessibleInterface *bookFactory(const QString &, QObject *object) {
    if (auto *b = qobject_cast<ColorButton *>(object))
        return new ColorButtonAccessible(b);
    if (auto *h = qobject_cast<ColumnHeader *>(object))
        return new QAccessibleWidget(h, QAccessible::ColumnHeader);
    if (auto *s = qobject_cast<SortButton *>(object))
        return new QAccessibleWidget(s, QAccessible::Grouping);
    return nullptr;
}

} // namespace

void installBookAccessibility() {
    // A function-local static is initialised once per process, so calls from every widget
    // constructor register the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(bookFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyAccessibleState(QWidget *widget) {
    // Without an active assistive client the events are skipped, saving work on every press and
    // selection.
    if (!QAccessible::isActive())
        return;
    // Only the flags set to true count as changed, so this announces that pressed and checked may
    // have changed, without their values.
    QAccessible::State changed;
    changed.pressed = true;
    changed.checked = true;
    QAccessibleStateChangeEvent e(widget, changed);
    QAccessible::updateAccessibility(&e);
}

void notifyAccessibleValue(QWidget *widget, const QVariant &value) {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent e(widget, value);
    QAccessible::updateAccessibility(&e);
}

void notifyAccessibleName(QWidget *widget) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent e(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
}

} // namespace gb::shell
