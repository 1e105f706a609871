#pragma once

#include <QAccessible>

class QWidget;

namespace gb::shell {

// The book's painted widgets tell assistive technology what they are: a role for each class,
// the pressed and checked states of the colour buttons and the value of a gauge. Every widget
// of this folder calls this from its constructor; the factory is installed once.
void installBookAccessibility();

// Tell assistive technology that a widget's pressed/checked state, its value or its name changed.
void notifyAccessibleState(QWidget *widget);
void notifyAccessibleValue(QWidget *widget, const QVariant &value);
void notifyAccessibleName(QWidget *widget);

} // namespace gb::shell
