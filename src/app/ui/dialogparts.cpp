/*
 * Builds dialog widgets with their object and accessible names set, so tests and screen readers
 * can find them by name.
 */
#include "app/ui/dialogparts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gb::app {

QPushButton *dialogButton(QWidget *parent, const QString &text, const QString &objectName,
                          const QString &hint) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // The accessible name drops every '&', so "&Save" gives "Save".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QGroupBox *radioGroup(QWidget *parent, const QString &title, const QString &objectName,
                      const QStringList &choices, QButtonGroup *&group) {
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    box->setAccessibleName(title);
    // The button group is parented to the box and handed back through the reference. Each radio's
    // id is its index, and its name is the group name plus "_" and the index, as in objectName_0.
    group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < choices.size(); ++i) {
        auto *b = new QRadioButton(choices[i], box);
        b->setObjectName(objectName + QLatin1Char('_') + QString::number(i));
        b->setAccessibleName(choices[i]);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

} // namespace gb::app
