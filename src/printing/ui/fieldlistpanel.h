#pragma once

#include "printing/fieldlistcomposer.h"

#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace gb::printing {

// The "Fields" tab of the report and label dialogs: "All Fields:", "Included Fields:" and the
// seven buttons between them, over a FieldListComposer.
class FieldListPanel : public QWidget {
    Q_OBJECT
public:
    explicit FieldListPanel(const QList<FieldListComposer::Field> &fields, QWidget *parent = nullptr);

    FieldListComposer &composer() { return m_composer; }
    QListWidget *allFields() const { return m_all; }
    QListWidget *included() const { return m_included; }
    QPushButton *button(const QString &objectName) const;

    // Shows the composer's lines and selections again and sets the buttons.
    void refresh();
    // After every change of the lists (the dialog shows the width box and its own buttons).
    std::function<void()> changed;

private:
    void run(void (FieldListComposer::*step)());
    FieldListComposer m_composer;
    QListWidget *m_all = nullptr;
    QListWidget *m_included = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_refreshing = false;
};

} // namespace gb::printing
