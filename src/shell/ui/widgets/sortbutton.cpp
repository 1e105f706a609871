/*
 * Shows three tool buttons side by side, for primary sort, secondary sort and filter, with
 * right-click menus that change the sort choice and the filter state. The sort choice lives in
 * m_index->choice when an index is set, otherwise in m_ownChoice, and choice() returns whichever
 * applies. The menu handlers change it, calling saveChoice on the index first and emitting a
 * signal afterwards. Each menu is rebuilt every time it pops up, from the current choice, captions
 * and column kinds. Button texts and arrows come only from setLabels and setFilterState, not from
 * the choice. In the field lists, column 0 means entry order or none, and caption i is column i +
 * 2.
 */
#include "shell/ui/widgets/sortbutton.h"

#include "shell/ui/widgets/templateitems.h"

#include "app/prompt.h"
#include "shell/ui/widgets/bookaccessible.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace gb::shell {

namespace {

enum class Glyph { Up, Down, Funnel };

// A 12 x 12 glyph, drawn at the given device pixel ratio.
QPixmap drawGlyph(Glyph kind, qreal ratio) {
    QPixmap pm(QSize(12, 12) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    switch (kind) {
    case Glyph::Up:
        path.moveTo(6, 2);
        path.lineTo(11, 9.5);
        path.lineTo(1, 9.5);
        break;
    case Glyph::Down:
        path.moveTo(1, 2.5);
        path.lineTo(11, 2.5);
        path.lineTo(6, 10);
        break;
    case Glyph::Funnel:
        path.moveTo(0.5, 1.5);
        path.lineTo(11.5, 1.5);
        path.lineTo(7.5, 6);
        path.lineTo(7.5, 11);
        path.lineTo(4.5, 9.5);
        path.lineTo(4.5, 6);
        break;
    }
    // Closing the subpath joins each shape's last point back to its first.
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kind == Glyph::Funnel ? QColor(0, 128, 128) : QColor(Qt::black));
    p.drawPath(path);
    return pm;
}

// One icon holds both pixmaps so it stays sharp at either device pixel ratio.
QIcon glyphIcon(Glyph kind) {
    QIcon icon;
    icon.addPixmap(drawGlyph(kind, 1));
    icon.addPixmap(drawGlyph(kind, 2));
    return icon;
}

} // namespace

QString SortButton::filterStateText(FilterState state) {
    switch (state) {
    case FilterState::Normal: return QStringLiteral("Normal Filter");
    case FilterState::Reversed: return QStringLiteral("Reversed Filter");
    // AllRecords leaves the switch to reach the final return, which also covers any other value.
    case FilterState::AllRecords: break;
    }
    return QStringLiteral("All Records");
}

SortButton::SortButton(QWidget *parent) : QWidget(parent) {
    installBookAccessibility();
    setObjectName(QStringLiteral("SortButton"));
    setAccessibleName(QStringLiteral("Sort and Filter"));
    // Button i opens menu i + 1: 1 and 2 are the sort menus, 3 the filter menu.
    static const char *const names[3] = {"B_Sort1", "B_Sort2", "B_Filter"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(12, 12));
        // A right click emits customContextMenuRequested with a position local to the button,
        // mapped to global before the menu opens.
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, i, b](const QPoint &pos) { popupMenu(i + 1, b->mapToGlobal(pos)); });
        m_buttons[i] = b;
        // The menus belong to the widget and are reused; resetMenu empties them before each
        // rebuild.
        m_menus[i] = new QMenu(this);
    }
    m_menus[0]->setObjectName(QStringLiteral("SortMenu1"));
    m_menus[1]->setObjectName(QStringLiteral("SortMenu2"));
    m_menus[2]->setObjectName(QStringLiteral("FilterMenu"));
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { Q_EMIT buttonClicked(1); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { Q_EMIT buttonClicked(2); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] {
        // Ctrl+click on the filter button asks for the quick filter instead of the normal filter
        // action.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            Q_EMIT quickFilterLoaded();
        else
            Q_EMIT filterButtonClicked();
    });
    // Layout and texts are set at once, so the buttons have geometry and captions before any
    // resize event or setLabels call.
    resize(sizeHint());
    layoutButtons();
    refreshButtons();
}

QToolButton *SortButton::button(int which) const {
    // which counts from 1; anything outside 1..3 gives nullptr.
    return which >= 1 && which <= 3 ? m_buttons[which - 1] : nullptr;
}

// Only what the buttons show changes here; the sort choice itself is left untouched.
void SortButton::setLabels(const QString &label1, const QString &label2, bool down1, bool down2) {
    m_label1 = label1;
    m_label2 = label2;
    m_down1 = down1;
    m_down2 = down2;
    refreshButtons();
}

void SortButton::setFilterState(FilterState state) {
    m_filterState = state;
    refreshButtons();
}

void SortButton::setFilterBmp(const QPixmap &glyph) {
    m_filterBmp = glyph;
    refreshButtons();
}

void SortButton::setHint1(const QString &hint) {
    m_buttons[0]->setToolTip(hint);
    m_buttons[0]->setAccessibleDescription(hint);
}

void SortButton::setHint2(const QString &hint) {
    m_buttons[1]->setToolTip(hint);
    m_buttons[1]->setAccessibleDescription(hint);
}

void SortButton::setHint3(const QString &hint) {
    m_buttons[2]->setToolTip(hint);
    m_buttons[2]->setAccessibleDescription(hint);
}

void SortButton::setColumnKinds(const QVector<int> &text, const QVector<int> &memo,
                                const QVector<int> &picture) {
    m_text = text;
    m_memo = memo;
    m_picture = picture;
}

void SortButton::refreshButtons() {
    const QString texts[3] = {m_label1, m_label2, filterStateText(m_filterState)};
    const QString direction1 = m_down1 ? QStringLiteral(", descending") : QStringLiteral(", ascending");
    const QString direction2 = m_down2 ? QStringLiteral(", descending") : QStringLiteral(", ascending");
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setText(texts[i]);
    m_buttons[0]->setIcon(glyphIcon(m_down1 ? Glyph::Down : Glyph::Up));
    m_buttons[1]->setIcon(glyphIcon(m_down2 ? Glyph::Down : Glyph::Up));
    // A filter bitmap set by setFilterBmp replaces the drawn funnel; a null pixmap brings the
    // funnel back.
    m_buttons[2]->setIcon(m_filterBmp.isNull() ? glyphIcon(Glyph::Funnel) : QIcon(m_filterBmp));
    m_buttons[0]->setAccessibleName(QStringLiteral("Primary sort: ") + m_label1 + direction1);
    // With no secondary field (label kNone), the accessible name has no direction.
    m_buttons[1]->setAccessibleName(QStringLiteral("Secondary sort: ") + m_label2 +
                                    (m_label2 == kNone ? QString() : direction2));
    m_buttons[2]->setAccessibleName(QStringLiteral("Filter: ") + texts[2]);
}

void SortButton::resizeEvent(QResizeEvent *event) {
    layoutButtons();
    QWidget::resizeEvent(event);
}

void SortButton::layoutButtons() {
    // Each button gets a third; the last takes the rest. A width of 100 gives 33, 33 and 34.
    const int w = width() / 3;
    m_buttons[0]->setGeometry(0, 0, w, height());
    m_buttons[1]->setGeometry(w, 0, w, height());
    m_buttons[2]->setGeometry(2 * w, 0, width() - 2 * w, height());
}

// --- the menus -----------------------------------------------------------------------------------

store::SortIndex::Choice &SortButton::choice() {
    // The reference points into the index when there is one, so changes made through it act on the
    // index's choice directly.
    return m_index ? m_index->choice : m_ownChoice;
}

bool SortButton::secondarySet() const {
    const store::SortIndex::Choice &c = m_index ? m_index->choice : m_ownChoice;
    // A secondary field counts only from column 2 up and only when it differs from the primary; 0
    // or a copy of the primary means none.
    return c.secondary >= 2 && c.secondary != c.primary;
}

bool SortButton::bothText() {
    // True only when there is a secondary field and both sort columns pass isText.
    return secondarySet() && isText(choice().primary) && isText(choice().secondary);
}

void SortButton::resetMenu(QMenu *menu) {
    // Submenus are children of the menu, not actions it owns: clear() would leave them.
    const QList<QMenu *> subs = menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    menu->clear();
    // The submenus are deleted after clear() has removed their actions.
    qDeleteAll(subs);
}

QMenu *SortButton::buildSortMenu1() {
    QMenu *menu = m_menus[0];
    resetMenu(menu);
    // A copy taken when the menu is built: the check marks show it, while the handlers read the
    // live choice again when they run.
    const store::SortIndex::Choice c = choice();

    QMenu *fields = menu->addMenu(kPrimaryField);
    fields->setObjectName(QStringLiteral("PrimaryFieldMenu"));
    auto *fieldGroup = new QActionGroup(fields); // one of many: drawn as radio items
    auto addField = [&](const QString &text, int column) {
        QAction *a = fieldGroup->addAction(fields->addAction(text));
        a->setCheckable(true);
        a->setChecked(column == c.primary);
        // Entry order is always enabled; memo and picture columns cannot be sorted on.
        a->setEnabled(column == 0 || !isMemoOrPicture(column));
        a->setData(column);
        connect(a, &QAction::triggered, this, [this, column] { chooseField(true, column); });
    };
    addField(kEntryOrder, 0);
    for (int i = 0; i < m_captions.size(); ++i)
        addField(m_captions[i], i + 2);

    QMenu *direction = menu->addMenu(kPrimaryDirection);
    direction->setObjectName(QStringLiteral("PrimaryDirectionMenu"));
    auto *directionGroup = new QActionGroup(direction);
    QAction *asc = directionGroup->addAction(direction->addAction(kAscending));
    QAction *desc = directionGroup->addAction(direction->addAction(kDescending));
    asc->setCheckable(true);
    desc->setCheckable(true);
    asc->setChecked(c.primaryDescending == 0);
    desc->setChecked(c.primaryDescending != 0);
    connect(asc, &QAction::triggered, this, [this, asc, desc] { chooseDirection(true, false, asc, desc); });
    connect(desc, &QAction::triggered, this, [this, asc, desc] { chooseDirection(true, true, asc, desc); });

    menu->addSeparator();
    connect(menu->addAction(kHelp), &QAction::triggered, this, &SortButton::helpRequested);
    return menu;
}

QMenu *SortButton::buildSortMenu2() {
    QMenu *menu = m_menus[1];
    resetMenu(menu);
    const store::SortIndex::Choice c = choice();
    const bool noSecondary = !secondarySet();

    QMenu *fields = menu->addMenu(kSecondaryField);
    fields->setObjectName(QStringLiteral("SecondaryFieldMenu"));
    auto *fieldGroup = new QActionGroup(fields);
    auto addField = [&](const QString &text, int column) {
        QAction *a = fieldGroup->addAction(fields->addAction(text));
        a->setCheckable(true);
        // None is checked when there is no secondary field. A secondary equal to the primary
        // counts as none, so None is checked then, not the field.
        a->setChecked(column == 0 ? noSecondary : (!noSecondary && column == c.secondary));
        // The primary field is greyed out so it cannot also be picked as secondary.
        a->setEnabled(column == 0 || (!isMemoOrPicture(column) && column != c.primary));
        a->setData(column);
        connect(a, &QAction::triggered, this, [this, column] { chooseField(false, column); });
    };
    addField(kNone, 0);
    for (int i = 0; i < m_captions.size(); ++i)
        addField(m_captions[i], i + 2);

    QMenu *direction = menu->addMenu(kSecondaryDirection);
    direction->setObjectName(QStringLiteral("SecondaryDirectionMenu"));
    auto *directionGroup = new QActionGroup(direction);
    QAction *asc = directionGroup->addAction(direction->addAction(kAscending));
    QAction *desc = directionGroup->addAction(direction->addAction(kDescending));
    asc->setCheckable(true);
    desc->setCheckable(true);
    asc->setChecked(c.secondaryDescending == 0);
    desc->setChecked(c.secondaryDescending != 0);
    if (bothText()) {
        // Two text fields sort in one direction: it follows the primary field's.
        asc->setEnabled(asc->isChecked());
        desc->setEnabled(desc->isChecked());
    }
    connect(asc, &QAction::triggered, this, [this, asc, desc] { chooseDirection(false, false, asc, desc); });
    connect(desc, &QAction::triggered, this, [this, asc, desc] { chooseDirection(false, true, asc, desc); });

    // These tests read the labels shown, not the choice. An entry-order label disables the whole
    // field list, and a kNone secondary label disables the direction list.
    const bool entryOrder = m_label1 == kEntryOrder;
    fields->menuAction()->setEnabled(!entryOrder);
    direction->menuAction()->setEnabled(!entryOrder && m_label2 != kNone);

    menu->addSeparator();
    connect(menu->addAction(kHelp), &QAction::triggered, this, &SortButton::helpRequested);
    return menu;
}

QMenu *SortButton::buildFilterMenu() {
    QMenu *menu = m_menus[2];
    resetMenu(menu);
    // All three states are listed; the current one is disabled, so choosing always changes the
    // state.
    for (FilterState s : {FilterState::AllRecords, FilterState::Normal, FilterState::Reversed}) {
        QAction *a = menu->addAction(filterStateText(s));
        a->setEnabled(s != m_filterState);
        connect(a, &QAction::triggered, this, [this, s] { chooseFilterState(s); });
    }
    menu->addSeparator();
    if (m_templateList) {
        // With a template list, addTemplateItems handles saving, loading and deleting itself, and
        // a load that succeeds is reported as quickFilterLoaded. Without one, the items only
        // report the name chosen, and saving first asks for a name.
        addTemplateItems(menu, *m_templateList, kSaveTemplateCaption, {}, [this](bool loaded) {
            if (loaded)
                Q_EMIT quickFilterLoaded();
        });
    } else {
        addTemplateItems(
            menu, m_templates, [this](const QString &name) { Q_EMIT templateLoadChosen(name); },
            [this] { saveTemplate(); }, [this](const QString &name) { Q_EMIT templateDeleteChosen(name); });
    }
    menu->addSeparator();
    connect(menu->addAction(kHelp), &QAction::triggered, this, &SortButton::helpRequested);
    return menu;
}

void SortButton::popupMenu(int which, const QPoint &globalPos) {
    // 1 and 2 build the sort menus; any other value builds the filter menu. popup() returns at
    // once, without waiting for a choice.
    QMenu *menu = which == 1 ? buildSortMenu1() : which == 2 ? buildSortMenu2() : buildFilterMenu();
    menu->popup(globalPos);
}

void SortButton::chooseField(bool primary, int column) {
    store::SortIndex::Choice &c = choice();
    // Choosing what is already chosen does nothing: no saveChoice and no signal. For the
    // secondary, None counts as chosen whenever secondarySet is false.
    if (primary ? column == c.primary : (column == 0 ? !secondarySet() : column == c.secondary))
        return; // already the choice
    // saveChoice is called before the choice changes.
    if (m_index)
        m_index->saveChoice();
    if (primary) {
        // Entry order as primary leaves no secondary either.
        if (column == 0) {
            c.primary = 0;
            c.secondary = 0;
        } else {
            c.primary = column;
            // Making the secondary field primary drops the secondary, so both never name the same
            // column.
            if (c.primary == c.secondary)
                c.secondary = 0;
        }
    } else {
        c.secondary = column;
    }
    // With two text fields, the secondary direction is kept equal to the primary one.
    if (bothText())
        c.secondaryDescending = c.primaryDescending;
    Q_EMIT sortFieldChosen();
}

void SortButton::chooseDirection(bool primary, bool descending, QAction *ascending,
                                 QAction *descendingAction) {
    store::SortIndex::Choice &c = choice();
    // With no secondary field the secondary direction cannot change, but Qt has already toggled
    // the checks, so they are set back from the choice.
    if (!primary && !secondarySet()) {
        ascending->setChecked(c.secondaryDescending == 0); // Qt toggled it: put it back
        descendingAction->setChecked(c.secondaryDescending != 0);
        return;
    }
    int &direction = primary ? c.primaryDescending : c.secondaryDescending;
    // Choosing the current direction only sets the check marks again; nothing is saved or emitted.
    if ((direction != 0) == descending) {
        ascending->setChecked(!descending);
        descendingAction->setChecked(descending);
        return;
    }
    ascending->setChecked(!descending);
    descendingAction->setChecked(descending);
    if (m_index)
        m_index->saveChoice();
    // Directions are stored as 1 for descending and 0 for ascending.
    direction = descending ? 1 : 0;
    if (primary) {
        // A new primary direction carries over to a text secondary.
        if (bothText())
            c.secondaryDescending = c.primaryDescending;
        Q_EMIT primaryMenuChosen();
    } else {
        Q_EMIT secondaryMenuChosen();
    }
}

void SortButton::chooseFilterState(FilterState state) {
    // The button's text is updated before the signal goes out.
    setFilterState(state);
    Q_EMIT filterStateChosen();
}

void SortButton::saveTemplate() {
    const QString name = askTemplateName(kSaveTemplateCaption);
    // An empty name from the prompt emits nothing.
    if (!name.isEmpty())
        Q_EMIT templateSaveChosen(name);
}

} // namespace gb::shell
