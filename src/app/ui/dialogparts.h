#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QWidget;

namespace gb::app {

// A push button of a dialog: its text (with its "&" key), its object name, the accessible name
// (the text without "&") and the hint, when there is one.
QPushButton *dialogButton(QWidget *parent, const QString &text, const QString &objectName,
                          const QString &hint = QString());

// A titled group of radio buttons, one a choice, whose ids are the choices' positions; the
// buttons are named objectName_0, objectName_1, ... None is checked.
QGroupBox *radioGroup(QWidget *parent, const QString &title, const QString &objectName,
                      const QStringList &choices, QButtonGroup *&group);

} // namespace gb::app
