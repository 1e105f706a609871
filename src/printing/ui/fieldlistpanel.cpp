/*
 * Builds the Fields tab. The All Fields list is filled once from the composer's captions, the
 * Included list shows the composer's lines, and a column of seven buttons each runs one
 * FieldListComposer step. Changes flow one way: a click or a row change updates the composer, then
 * refresh() rebuilds the Included list and both selections from the composer and enables the
 * buttons. The m_refreshing flag keeps the rows that refresh() sets itself from being passed back
 * to the composer as user choices.
 */
#include "printing/ui/fieldlistpanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::printing {

FieldListPanel::FieldListPanel(const QList<FieldListComposer::Field> &fields, QWidget *parent)
    : QWidget(parent), m_composer(fields) {
    m_all = new QListWidget(this);
    m_all->setObjectName(QStringLiteral("LB_AllFields"));
    m_all->setAccessibleName(QStringLiteral("All Fields"));
    m_all->setToolTip(QStringLiteral("List Of All Data Fields"));
    m_all->addItems(m_composer.captions());
    m_included = new QListWidget(this);
    m_included->setObjectName(QStringLiteral("LB_Included"));
    m_included->setAccessibleName(QStringLiteral("Included Fields"));
    m_included->setToolTip(QStringLiteral("Data Fields Selected For Report"));
    auto *allLabel = new QLabel(QStringLiteral("All Fields:"), this);
    allLabel->setBuddy(m_all);
    auto *includedLabel = new QLabel(QStringLiteral("Included Fields:"), this);
    includedLabel->setBuddy(m_included);

    // Each button is one row of this table: its object name, its caption (also used as accessible
    // name and tooltip) and the composer step it runs. The object names are what button() and
    // refresh() look up.
    struct ButtonStep {
        const char *name;
        const char *text;
        void (FieldListComposer::*step)();
    };
    const ButtonStep steps[] = {{"B_Include", "Include Selected Field", &FieldListComposer::include},
                                {"B_InLine", "Include In The Same Line", &FieldListComposer::includeInLine},
                                {"B_IncludeAll", "Include All Fields", &FieldListComposer::includeAll},
                                {"B_Exclude", "Exclude Selected Field", &FieldListComposer::exclude},
                                {"B_ExcludeAll", "Exclude All Fields", &FieldListComposer::excludeAll},
                                {"B_Up", "Move Up", &FieldListComposer::moveUp},
                                {"B_Down", "Move Down", &FieldListComposer::moveDown}};
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (const ButtonStep &s : steps) {
        auto *b = new QPushButton(QString::fromLatin1(s.text), this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setAccessibleName(QString::fromLatin1(s.text));
        b->setToolTip(QString::fromLatin1(s.text));
        // The member pointer is copied out because s refers into a local array that ends with the
        // constructor, while the lambda lives as long as the button.
        const auto step = s.step;
        connect(b, &QPushButton::clicked, this, [this, step] { run(step); });
        buttons->addWidget(b);
        m_buttons << b;
    }
    buttons->addStretch();
    // During refresh() setCurrentRow emits this signal too. The m_refreshing check stops that row
    // from being written back over the selection the composer just reported.
    connect(m_all, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshing)
            return;
        m_composer.setFieldSelection(row);
        refresh();
    });
    connect(m_included, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshing)
            return;
        m_composer.setLineSelection(row);
        refresh();
    });
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(allLabel, 0, 0);
    grid->addWidget(includedLabel, 0, 2);
    grid->addWidget(m_all, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_included, 1, 2);
    refresh();
}

// Linear search over the buttons by object name; returns nullptr when no button has that name.
QPushButton *FieldListPanel::button(const QString &objectName) const {
    for (QPushButton *b : m_buttons)
        if (b->objectName() == objectName)
            return b;
    return nullptr;
}

// Calls the chosen step on the composer through the member pointer, then shows its result.
void FieldListPanel::run(void (FieldListComposer::*step)()) {
    (m_composer.*step)();
    refresh();
}

void FieldListPanel::refresh() {
    m_refreshing = true;
    const QStringList lines = m_composer.lineTexts();
    // Compares the shown texts with the composer's lines one by one. The list is cleared and
    // refilled only when they differ, e.g. a move of the selection that leaves the lines alone
    // keeps the items.
    bool same = m_included->count() == lines.size();
    for (int i = 0; same && i < lines.size(); ++i)
        same = m_included->item(i)->text() == lines[i];
    if (!same) {
        m_included->clear();
        m_included->addItems(lines);
    }
    m_included->setCurrentRow(m_composer.lineSelection());
    m_all->setCurrentRow(m_composer.fieldSelection());
    // The flag is dropped only after both selections are set, so neither handler reacts to them.
    m_refreshing = false;
    const FieldListComposer::Buttons b = m_composer.buttons();
    button(QStringLiteral("B_Include"))->setEnabled(b.include);
    button(QStringLiteral("B_IncludeAll"))->setEnabled(b.includeAll);
    button(QStringLiteral("B_InLine"))->setEnabled(b.includeInLine);
    // Exclude, Exclude All, Up and Down all follow the single exclude flag.
    for (const char *name : {"B_Exclude", "B_ExcludeAll", "B_Up", "B_Down"})
        button(QLatin1String(name))->setEnabled(b.exclude);
    // The check is needed because refresh() already runs at the end of the constructor, before any
    // caller can have set changed, and calling an empty std::function throws.
    if (changed)
        changed();
}

} // namespace gb::printing
