/*
 * Builds and runs the record page: a status strip with a template button, a tab widget holding one
 * scrolling page per tab with a caption label and an editor for each record field, and a speed bar
 * of command buttons with a position counter. The editors are handed to a RightPage object, which
 * holds the record logic, and its callbacks and those of the record operations call back into this
 * widget, so every change ends in updateState, which refreshes texts, buttons and editor colours.
 * Layout runs on resize and font changes, scaling the designed field placements to the tab area
 * and giving overflowing tabs a scroll bar; the stored placements then drive tab switching, the
 * Tab key walk and find marking. Pop-up menus are built and shown through RightPageMenus.
 */
#include "shell/ui/rightpagewidget.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/confirmdialog.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/linkedits.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/ui/picturecontrol.h"
#include "shell/leftpage.h"
#include "shell/ui/fieldmenu.h"
#include "shell/ui/fonts.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/rightpagemenus.h"
#include "shell/ui/widgets/hotbutton.h"
#include "shell/ui/widgets/recordglyphs.h"
#include "store/database.h"
#include "store/recordops.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

namespace gb::shell {

namespace {

// Sets the colours for both the Active and Inactive groups, so they hold whether or not the window
// has focus; the Disabled group is left as it was. Text, WindowText and ButtonText all get the
// text colour so line edits, labels and button-like editors alike pick it up.
void setColors(QWidget *w, const QColor &text, const QColor &background) {
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Base, background);
    }
    w->setPalette(p);
}

} // namespace

// The order of steps matters: the strip, tabs and speed bar must exist before RightPage is made,
// because it receives m_editors, which buildTabs fills, and the apply calls at the end need
// m_page.
RightPageWidget::RightPageWidget(store::Database &database, store::SortIndex &index,
                                 store::RecordOps &recordOps, LeftPageWidget &leftPage,
                                 settings::UserOptions &options, store::RecordSchema &schema, QWidget *parent)
    : QWidget(parent), m_db(database), m_ops(recordOps), m_left(leftPage), m_options(options),
      m_schema(schema) {
    setObjectName(QStringLiteral("RightPage"));
    setAccessibleName(QStringLiteral("Record"));
    app::setHelpTopic(this, RightPageMenus::kPageHelpTopic);
    setAutoFillBackground(true);
    resize(kInitialWidth, 420);

    // Made before buildTabs, because createEditor attaches every editor to it; a font change made
    // through a field's menu re-applies all fonts and so re-lays out the fields.
    m_fieldMenu = std::make_unique<FieldMenu>(options);
    m_menus = std::make_unique<RightPageMenus>(*this);
    m_fieldMenu->fontChanged = [this](bool) { applyFonts(); };

    buildStatusStrip();
    buildTabs();
    buildSpeedBar();

    // m_editors has been filled by buildTabs at this point, so the page gets the complete set of
    // editors.
    m_page =
        std::make_unique<RightPage>(database, index, recordOps, leftPage.page(), options, schema, m_editors);
    m_page->confirmDelete = [this] { return app::ConfirmDialog::confirm(this); };
    m_page->changed = [this] {
        updateState();
        Q_EMIT recordChanged();
    };
    // These callbacks capture this; the destructor resets them so they do not outlive the widget.
    m_ops.rightPage.shownRecordNumber = [this] { return int64_t(m_page->recordNumber()); };
    m_ops.rightPage.paste = [this] { pasteRecord(); };
    m_ops.rightPage.deleteRecord = [this] { deleteRecord(); };
    m_ops.bufferChanged = [this] { updateState(); };

    applyCaptions();
    applyDateFormats();
    applyFonts();
    // Re-applies the stored scheme so the pages, speed bar, captions and editors all get their
    // palettes, and updateState then sets the texts and button states from the page.
    setColorScheme(m_colors);
    updateState();
}

// Detaches every callback that captures this before the members go away.
RightPageWidget::~RightPageWidget() {
    m_ops.rightPage = {};
    m_ops.bufferChanged = nullptr;
    m_page->changed = nullptr;
}

// ---------------------------------------------------------------- building

void RightPageWidget::buildStatusStrip() {
    m_statusStrip = new QWidget(this);
    m_statusStrip->setObjectName(QStringLiteral("StatusStrip"));
    m_status = new QLabel(m_statusStrip);
    m_status->setObjectName(QStringLiteral("L_Access"));
    m_status->setAccessibleName(QStringLiteral("Access"));
    // The button never takes focus; a left click opens the template menu at 10,10 inside the
    // button, a right click opens the other menu at the click point.
    m_template = new HotButton(kBlank, m_statusStrip);
    m_template->setObjectName(QStringLiteral("B_Template"));
    m_template->setAccessibleName(QStringLiteral("Template"));
    m_template->setToolTip(kTemplateHint);
    m_template->setFocusPolicy(Qt::NoFocus);
    m_template->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each click builds a fresh menu, and popup closes any menu still open before showing it.
    connect(m_template, &QPushButton::clicked, this, [this] {
        m_menus->popup(m_menus->buildTemplateMenu(), m_template->mapToGlobal(QPoint(10, 10)));
    });
    connect(m_template, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_menus->popup(m_menus->buildTemplatePopupMenu(), m_template->mapToGlobal(pos));
    });
}

// The inner page of each scroll area is not resized by it (setWidgetResizable false), so
// layoutFields alone decides its size and thus whether the tab scrolls.
void RightPageWidget::buildTabs() {
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setAccessibleName(QStringLiteral("Record Parts"));
    m_tabs->tabBar()->setMovable(true);
    m_tabs->tabBar()->setToolTip(kTabHint);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Cleared so that index tab - 1 of both lists is the page of tab number tab.
    m_tabPages.clear();
    m_fieldPages.clear();
    for (int tab = 1; tab <= store::kTabCount; ++tab) {
        // A page shorter than its fields (a small window) scrolls them instead of cutting them off.
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("Part%1").arg(tab));
        scroll->setAccessibleName(store::tabCaption(tab));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        // The tab number travels with the page, so tabDisplayOrder can read it after the user has
        // dragged tabs around.
        scroll->setProperty("gbTab", tab);
        // Resize events of the scroll area reach eventFilter, which re-lays out the fields.
        scroll->installEventFilter(this);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("Part%1Fields").arg(tab));
        page->setAutoFillBackground(true);
        scroll->setWidget(page);
        m_tabs->addTab(scroll, store::tabCaption(tab));
        // tab - 1 is still the right index here because tabs are added in order and none has been
        // moved yet.
        m_tabs->setTabToolTip(tab - 1, kTabHint);
        m_tabPages << scroll;
        m_fieldPages << page;
    }
    // Editors and captions are indexed by field number minus 1; a slot whose field is not in
    // recordFields() stays null, and caption() and editor() then return null for it.
    QVector<QWidget *> editors(store::kFieldCount, nullptr);
    m_captions = QVector<QLabel *>(store::kFieldCount, nullptr);
    for (const store::FieldDescriptor &f : store::recordFields()) {
        QWidget *page = m_fieldPages[f.tab - 1];
        auto *label = new QLabel(f.caption, page);
        label->setObjectName(QStringLiteral("L%1").arg(f.number));
        label->setToolTip(kCaptionHint);
        // With the event filter, a mouse release on the label opens this field's caption menu.
        label->setProperty("gbField", f.number);
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
        m_captions[f.number - 1] = label;
        editors[f.number - 1] = createEditor(f, page);
    }
    m_editors.setEditors(editors);
}

// Creates the editor matching the field's kind on the given tab page, then gives every kind the
// same treatment: the name E<n>, the gbField property that focusedField looks for, the field's
// hint as tooltip, the designed geometry and the field menu.
QWidget *RightPageWidget::createEditor(const store::FieldDescriptor &f, QWidget *page) {
    QWidget *w = nullptr;
    switch (f.kind) {
    case store::FieldKind::Text: {
        auto *e = new QLineEdit(page);
        w = e;
        break;
    }
    case store::FieldKind::Lookup: {
        auto *e = new editors::LookupEdit(page);
        e->setTemplateFolder(m_db.folders().programFolder);
        // The lookup list is read from the table named by the field's listFile in the database
        // folder.
        e->setListTable(m_db.folders().databaseFolder, f.listFile);
        w = e;
        break;
    }
    case store::FieldKind::Date: w = new editors::DateEdit(page); break;
    case store::FieldKind::Currency: w = new editors::CurrencyEdit(page); break;
    case store::FieldKind::Phone: w = new editors::PhoneEdit(page); break;
    case store::FieldKind::Email: w = new editors::EmailEdit(page); break;
    case store::FieldKind::Web: w = new editors::WebEdit(page); break;
    case store::FieldKind::Attachment: w = new editors::AttachmentEdit(page); break;
    case store::FieldKind::Notes: {
        auto *e = new editors::NotesEdit(page);
        // Tab and Shift+Tab move the focus instead of going into the text, so focusNextPrevChild
        // can carry the keyboard walk past the notes.
        e->setTabChangesFocus(true);
        w = e;
        break;
    }
    case store::FieldKind::Picture: {
        auto *e = new pictures::PictureControl(page);
        // Only the small picture field loses both its tool bar and its keyboard stop; every other
        // picture field keeps them.
        e->setToolBarVisible(f.number != kSmallPictureField);
        e->setKeyboardStop(f.number != kSmallPictureField);
        app::setHelpTopic(e, kPictureHelpTopic);
        w = e;
        break;
    }
    }
    w->setObjectName(QStringLiteral("E%1").arg(f.number));
    w->setProperty("gbField", f.number);
    // An empty hint leaves the editor with no tooltip.
    if (!f.hint.isEmpty())
        w->setToolTip(f.hint);
    // The designed geometry is only a start; layoutFields replaces it with the scaled placement.
    w->setGeometry(f.editor);
    m_fieldMenu->attach(w, f.kind);
    return w;
}

// Each entry of the table below becomes a fixed-size, never-focused button stored in m_buttons
// under its SpeedButton value; layoutSpeedBar places them later.
void RightPageWidget::buildSpeedBar() {
    m_speedBar = new QWidget(this);
    m_speedBar->setObjectName(QStringLiteral("RecordSpeedBar"));
    m_speedBar->setAccessibleName(QStringLiteral("Record Speed Bar"));
    m_speedBar->setToolTip(kSpeedBarHint);
    m_speedBar->setAutoFillBackground(true);
    struct Item {
        SpeedButton which;
        const char *name;
        const char *accessible;
        const char *hint;
        RecordGlyph glyph;
    };
    static const Item items[] = {
        {Synchronize, "B_Sync", "Synchronize", "Synchronize Left Page With Current Record [Alt+Y]",
         RecordGlyph::Synchronize},
        {Print, "B_Print", "Print Record", "Print Current Record [Alt+P]", RecordGlyph::Print},
        {Delete, "B_Delete", "Delete Record", "Delete Current Record [Alt+Delete]", RecordGlyph::Delete},
        {Undo, "B_Undo", "Undo Changes", "Undo Changes To Current Record [Alt+U]", RecordGlyph::Undo},
        {Copy, "B_Copy", "Copy Record", "Copy Current Record To Copy Buffer [Alt+C]", RecordGlyph::Copy},
        {Paste, "B_Paste", "Paste Record", "Paste From Copy Buffer To Current Record [Alt+T]",
         RecordGlyph::Paste},
        {Capture, "B_Capture", "Capture Web Page", "Capture Web Page Into New Record [Alt+W]",
         RecordGlyph::Paste},
        {GoTo, "B_GoTo", "Go To Web Page", "Go To Web Page [Alt+G]", RecordGlyph::Next},
        {Previous, "B_Previous", "Previous Record", "GoTo Previous Page [Alt+PgUp]", RecordGlyph::Previous},
        {Next, "B_Next", "Next Record", "GoTo Next Page [Alt+PgDn]", RecordGlyph::Next},
    };
    for (const Item &item : items) {
        auto *b = new HotSpeedButton(m_speedBar);
        b->setObjectName(QString::fromLatin1(item.name));
        b->setAccessibleName(QString::fromLatin1(item.accessible));
        b->setToolTip(QString::fromLatin1(item.hint));
        b->setIcon(recordGlyph(item.glyph));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(kSpeedButtonWidth, kSpeedButtonHeight);
        m_buttons[item.which] = b;
    }
    // The web page commands are not offered in this product.
    m_buttons[Capture]->hide();
    m_buttons[GoTo]->hide();
    // Printing is offered once a print command is connected.
    m_buttons[Print]->setEnabled(false);
    // The print button only forwards its click as a signal; setPrintEnabled is what turns it on.
    connect(m_buttons[Print], &QAbstractButton::clicked, this, &RightPageWidget::printRecordRequested);
    connect(m_buttons[Synchronize], &QAbstractButton::clicked, this, &RightPageWidget::synchronise);
    connect(m_buttons[Delete], &QAbstractButton::clicked, this, &RightPageWidget::deleteRecord);
    connect(m_buttons[Undo], &QAbstractButton::clicked, this, &RightPageWidget::undo);
    connect(m_buttons[Copy], &QAbstractButton::clicked, this, &RightPageWidget::copyRecord);
    connect(m_buttons[Paste], &QAbstractButton::clicked, this, &RightPageWidget::pasteRecord);
    connect(m_buttons[Previous], &QAbstractButton::clicked, this, &RightPageWidget::previous);
    connect(m_buttons[Next], &QAbstractButton::clicked, this, &RightPageWidget::next);

    // The counter labels use an 11-pixel Arial font; layoutSpeedBar measures their widths with it,
    // so both change together.
    m_position = new QLabel(m_speedBar);
    m_position->setObjectName(QStringLiteral("PgR_Lbl"));
    m_position->setAccessibleName(QStringLiteral("Record Position"));
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent = new QLabel(m_speedBar);
    m_percent->setObjectName(QStringLiteral("Perc_Lbl"));
    m_percent->setAccessibleName(QStringLiteral("Record Percentage"));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont counterFont(QStringLiteral("Arial"));
    counterFont.setPixelSize(11);
    m_position->setFont(counterFont);
    m_percent->setFont(counterFont);
}

// ---------------------------------------------------------------- layout

void RightPageWidget::resizeEvent(QResizeEvent *event) {
    // The strip sits at the top with the template button at its right end and the status label
    // filling the rest with 4 pixels on each side; the tabs take the middle and the speed bar the
    // bottom. qMax(0, ...) keeps sizes from going negative when the window is shorter or narrower
    // than the fixed parts.
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_statusStrip->setGeometry(0, 0, w, kStatusHeight);
    m_template->setGeometry(w - kTemplateButtonWidth, 0, kTemplateButtonWidth, kStatusHeight);
    m_status->setGeometry(4, 0, qMax(0, w - kTemplateButtonWidth - 8), kStatusHeight);
    m_tabs->setGeometry(0, kStatusHeight, w, qMax(0, h - kStatusHeight - kSpeedBarHeight));
    m_speedBar->setGeometry(0, qMax(0, h - kSpeedBarHeight), w, kSpeedBarHeight);
    // Run after the speed bar and tabs have their new sizes, since both layouts read those sizes.
    layoutSpeedBar();
    layoutFields();
}

// Visible buttons are packed from x = 4 with no gaps; hidden ones (Capture and GoTo as built) take
// no room.
void RightPageWidget::layoutSpeedBar() {
    const int w = m_speedBar->width();
    const int top = (kSpeedBarHeight - kSpeedButtonHeight) / 2;
    int x = 4;
    for (SpeedButton b : {Synchronize, Print, Delete, Undo, Copy, Paste, Capture, GoTo}) {
        if (m_buttons[b]->isHidden())
            continue;
        m_buttons[b]->move(x, top);
        x += kSpeedButtonWidth;
    }
    // The counter at the right end, the next and previous buttons just left of it.
    const QFontMetrics fm(m_position->font());
    // Wide enough for six digits and for "100%". For example, with a bar 400 pixels wide, a
    // percent width of 30 and a position width of 38, the percent label starts at 368, the
    // position label at 330, Next at 328 minus one button width, and Previous one button width
    // further left.
    const int positionWidth = fm.horizontalAdvance(QStringLiteral("999999")) + 2;
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("100%")) + 4;
    const int right = w - 2;
    m_percent->setGeometry(right - percentWidth, 0, percentWidth, kSpeedBarHeight);
    m_position->setGeometry(right - percentWidth - positionWidth, 0, positionWidth, kSpeedBarHeight);
    const int nextX = m_position->x() - kSpeedButtonWidth - 2;
    m_buttons[Next]->move(nextX, top);
    m_buttons[Previous]->move(nextX - kSpeedButtonWidth, top);
}

// Scales the designed placements to the current tab's area, finds each tab's lowest editor, and
// for tabs whose fields reach below the area turns on a scroll bar, narrows the page by the bar's
// width and makes it tall enough for all fields; those tabs take their placements from the narrow
// layout. The chosen placements are kept in m_layout for focusField, the keyboard walk and find
// marking.
void RightPageWidget::layoutFields() {
    auto *current = qobject_cast<QScrollArea *>(m_tabs->currentWidget());
    // Returns with no current tab, or when called again from the resizes this call causes.
    if (!current || m_layingOut)
        return;
    m_layingOut = true; // the scroll bars set below resize the views, which would lay out again
    // The whole page area of a tab; the fields are laid out for it as designed.
    QSize area = current->size();
    // A tab area not yet sized (before the widget is shown) is treated as the designed page size.
    if (area.width() <= 0 || area.height() <= 0)
        area = kBaseTabPageSize;
    const FieldLayout full = layoutFieldsForPage(baseFieldLayout(), kBaseTabPageSize, area, m_oneLineHeight);
    // A tab whose fields reach below the page scrolls: a scroll bar, and its fields laid out for
    // the narrower view beside it.
    QVector<int> bottoms(m_fieldPages.size(), 0);
    // QRect::bottom() is the last row inside, so +1 gives the first row below: an editor at y 300
    // and 24 pixels tall gives 324.
    for (const FieldPlacement &p : full)
        if (p.tab >= 1 && p.tab <= bottoms.size())
            bottoms[p.tab - 1] = qMax(bottoms[p.tab - 1], p.editor.bottom() + 1);
    // The current tab's scroll bar width is used for every tab.
    const int barWidth = current->verticalScrollBar()->sizeHint().width();
    const FieldLayout narrow = layoutFieldsForPage(
        baseFieldLayout(), kBaseTabPageSize, QSize(area.width() - barWidth, area.height()), m_oneLineHeight);
    QVector<bool> scrolls(m_fieldPages.size(), false);
    for (int i = 0; i < m_fieldPages.size(); ++i) {
        // The decision uses the full-width layout: a tab whose lowest field ends at 460 in an area
        // 420 high scrolls, and its page is made 460 plus kFieldsBottomMargin tall.
        scrolls[i] = bottoms[i] > area.height();
        auto *scroll = qobject_cast<QScrollArea *>(m_tabPages[i]);
        scroll->setVerticalScrollBarPolicy(scrolls[i] ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_fieldPages[i]->resize(scrolls[i] ? area.width() - barWidth : area.width(),
                                scrolls[i] ? bottoms[i] + kFieldsBottomMargin : area.height());
    }
    m_layout.clear();
    for (int i = 0; i < full.size(); ++i) {
        // full and narrow are read at the same index i; both come from baseFieldLayout() with the
        // same base size.
        const FieldPlacement &p =
            full[i].tab >= 1 && full[i].tab <= scrolls.size() && scrolls[full[i].tab - 1] ? narrow[i]
                                                                                          : full[i];
        m_layout << p;
        if (QWidget *e = editor(p.field))
            e->setGeometry(p.editor);
        if (QLabel *c = caption(p.field)) {
            // Sized before moving so the label fits its current text and font.
            c->adjustSize();
            c->move(p.caption);
        }
    }
    m_layingOut = false;
}

// ---------------------------------------------------------------- parts

QLabel *RightPageWidget::caption(int field) const {
    // Field numbers are 1-based; out-of-range numbers and unfilled slots give null.
    return field >= 1 && field <= m_captions.size() ? m_captions[field - 1] : nullptr;
}

// Walks up from the focus widget through its parents and returns the field of the first widget
// that is itself the registered editor for its gbField, so focus held by a child inside a compound
// editor still counts. Caption labels carry gbField too but fail that check. Stops at this widget
// and returns 0 when the focus is outside the page or on no editor.
int RightPageWidget::focusedField() const {
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QVariant f = w->property("gbField");
        if (f.isValid() && editor(f.toInt()) == w)
            return f.toInt();
        if (w == this)
            break;
    }
    return 0;
}

// Maps a tab number to its current position in the tab bar, which differs from tab - 1 once tabs
// have been moved; gives -1 for an unknown tab.
int RightPageWidget::tabIndexOf(int tab) const {
    if (tab < 1 || tab > m_tabPages.size())
        return -1;
    return m_tabs->indexOf(m_tabPages[tab - 1]);
}

// Tab numbers in the order the tabs are shown, read from the gbTab property set in buildTabs.
QVector<int> RightPageWidget::tabDisplayOrder() const {
    QVector<int> order;
    for (int i = 0; i < m_tabs->count(); ++i)
        order << m_tabs->widget(i)->property("gbTab").toInt();
    return order;
}

// One digit per tab in display order: tabs shown as 2, 1, 3 give "213", which setTabOrder reads
// back one character at a time.
QString RightPageWidget::tabOrder() const {
    QString out;
    for (int tab : tabDisplayOrder())
        out += QString::number(tab);
    return out;
}

// Letters, out-of-range digits and repeats are skipped, so "3a1122" yields 3, 1, 2. Each wanted
// tab is then moved into place in turn; places before i are already settled, so a move only shifts
// later tabs. With tabs 1, 2, 3 and the order "312", tab 3 moves from 2 to 0 and the rest are
// already in place.
void RightPageWidget::setTabOrder(const QString &order) {
    // A line that is not a set of our tab numbers leaves the order as it is.
    QVector<int> wanted;
    for (QChar c : order) {
        const int tab = c.digitValue();
        if (tab >= 1 && tab <= store::kTabCount && !wanted.contains(tab))
            wanted << tab;
    }
    if (wanted.size() != store::kTabCount)
        return;
    for (int i = 0; i < wanted.size(); ++i) {
        const int from = tabIndexOf(wanted[i]);
        if (from != i)
            m_tabs->tabBar()->moveTab(from, i);
    }
}

// n is a 1-based display position, not a tab number; other values are ignored.
void RightPageWidget::selectTab(int n) {
    if (n >= 1 && n <= m_tabs->count())
        m_tabs->setCurrentIndex(n - 1);
}

// ---------------------------------------------------------------- keyboard walk

void RightPageWidget::focusField(int field) {
    // Switches to the field's tab when the field has a placement in m_layout, then focuses the
    // editor.
    QWidget *e = editor(field);
    if (!e)
        return;
    const FieldPlacement *p = findPlacement(m_layout, field);
    if (p)
        m_tabs->setCurrentIndex(tabIndexOf(p->tab));
    e->setFocus(Qt::TabFocusReason);
}

// Replaces Qt's Tab and Shift+Tab order while a visible field editor has focus: the next or
// previous keyboard stop comes from the laid-out fields and the tab display order, so the walk can
// cross into another tab. With no focused field, or no stop (0), Qt's own order is used. Returning
// true tells Qt the key was handled.
bool RightPageWidget::focusNextPrevChild(bool next) {
    // Also asked when the page holding the focus is being hidden (another tab was chosen):
    // then the focus just goes where Qt takes it.
    const QWidget *focus = QApplication::focusWidget();
    const int field = focus && focus->isVisible() ? focusedField() : 0;
    if (field == 0)
        return QWidget::focusNextPrevChild(next);
    const QVector<int> order = tabDisplayOrder();
    const int target =
        next ? nextKeyboardStop(m_layout, order, field) : previousKeyboardStop(m_layout, order, field);
    if (target == 0)
        return QWidget::focusNextPrevChild(next);
    focusField(target);
    return true;
}

// ---------------------------------------------------------------- captions, formats, fonts, colours

void RightPageWidget::applyCaptions() {
    // Captions come from the schema; the label is resized to its new text, and both the label and
    // its editor take the caption as their accessible name.
    for (int field = 1; field <= store::kFieldCount; ++field)
        if (QLabel *c = caption(field)) {
            c->setText(m_schema.caption(field));
            c->adjustSize();
            c->setAccessibleName(m_schema.caption(field));
            if (QWidget *e = editor(field))
                e->setAccessibleName(m_schema.caption(field));
        }
}

void RightPageWidget::applyDateFormats() {
    // Only editors that are DateEdit get a format; any other editor for a listed field is passed
    // over.
    for (int field : store::kDateFields)
        if (auto *e = qobject_cast<editors::DateEdit *>(editor(field)))
            e->setDateFormat(m_schema.dateFormat(field));
}

// Notes get the multi-line font, kinds for which usesOneLineFont holds get the one-line font, and
// other kinds keep theirs; all captions get an 11-pixel Arial font.
void RightPageWidget::applyFonts() {
    const QFont oneLine = fontOf(m_options.fontOneLine);
    const QFont multiLine = fontOf(m_options.fontMultiLine);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(11);
    for (const store::FieldDescriptor &f : store::recordFields()) {
        QWidget *e = editor(f.number);
        if (!e)
            continue;
        if (f.kind == store::FieldKind::Notes)
            e->setFont(multiLine);
        else if (usesOneLineFont(f.kind))
            e->setFont(oneLine);
        if (QLabel *c = caption(f.number))
            c->setFont(captionFont);
    }
    // A taller font makes every one-line editor taller: the design's 24 pixels hold a
    // 16-pixel line of text.
    m_oneLineHeight = qMax(QFontMetrics(oneLine).height() + 8, 12);
    if (m_oneLineHeight <= kBaseOneLineHeight + 1 && m_oneLineHeight >= kBaseOneLineHeight - 3)
        m_oneLineHeight = kBaseOneLineHeight; // the usual fonts keep the design
    // The editor heights depend on m_oneLineHeight, so the fields are laid out again.
    layoutFields();
}

void RightPageWidget::setColorScheme(const settings::ColorScheme &scheme) {
    // Kept because applyEditorColors reads m_colors on every state change, not only here.
    m_colors = scheme;
    using settings::ColorElement;
    QPalette p = palette();
    p.setColor(QPalette::Window, scheme.color(ColorElement::RightWindowBackground));
    setPalette(p);
    for (QWidget *page : m_fieldPages) {
        QPalette pp = page->palette();
        pp.setColor(QPalette::Window, scheme.color(ColorElement::RightPages));
        page->setPalette(pp);
    }
    QPalette sp = m_speedBar->palette();
    sp.setColor(QPalette::Window, scheme.color(ColorElement::RightSpeedBar));
    m_speedBar->setPalette(sp);
    for (QLabel *c : m_captions) {
        if (!c)
            continue;
        QPalette cp = c->palette();
        cp.setColor(QPalette::WindowText, scheme.color(ColorElement::RightLabelsText));
        cp.setColor(QPalette::Window, scheme.color(ColorElement::RightLabelsBackground));
        c->setPalette(cp);
        // Background filling is turned on so the label background colour is actually painted.
        c->setAutoFillBackground(true);
    }
    applyEditorColors();
}

// Decides, on every call, each editor's enabled state and colours. Disabled editors get the system
// grey text on the window background. Otherwise, in order: a currency editor gets its positive,
// negative and background colours, the background red when highlighted; any other highlighted
// editor gets yellow on red; notes get the multi-line colours; all other kinds except pictures get
// the text-field colours, and pictures keep their palette.
void RightPageWidget::applyEditorColors() {
    using settings::ColorElement;
    // m_page can still be null while the constructor runs; editors are then treated as enabled.
    const bool enabled = m_page ? m_page->enabled().editors : true;
    const QPalette system = QApplication::palette();
    for (const store::FieldDescriptor &f : store::recordFields()) {
        QWidget *e = editor(f.number);
        if (!e)
            continue;
        e->setEnabled(enabled);
        if (!enabled) {
            // Shown with the window background and grey text.
            setColors(e, system.color(QPalette::Disabled, QPalette::Text), system.color(QPalette::Window));
            continue;
        }
        const bool highlighted = f.number == m_highlighted;
        if (auto *c = qobject_cast<editors::CurrencyEdit *>(e)) {
            c->setColors(m_colors.color(ColorElement::CurrencyPositiveText),
                         m_colors.color(ColorElement::CurrencyNegativeText),
                         highlighted ? QColor(Qt::red) : m_colors.color(ColorElement::CurrencyBackground));
        } else if (highlighted) {
            setColors(e, QColor(Qt::yellow), QColor(Qt::red));
        } else if (f.kind == store::FieldKind::Notes) {
            setColors(e, m_colors.color(ColorElement::MultiLineFieldsText),
                      m_colors.color(ColorElement::MultiLineFieldsBackground));
        } else if (f.kind != store::FieldKind::Picture) {
            setColors(e, m_colors.color(ColorElement::TextFieldsText),
                      m_colors.color(ColorElement::TextFieldsBackground));
        }
    }
}

// ---------------------------------------------------------------- state

void RightPageWidget::updateState() {
    // Returns while the constructor has not yet made the page.
    if (!m_page)
        return;
    const RightPage::Enabled e = m_page->enabled();
    // A found field stays marked only while its record is shown.
    if (m_highlighted != 0 && (m_page->isNewRecord() || m_page->recordNumber() != m_highlightedRecord))
        m_highlighted = 0;
    m_status->setText(m_page->statusText());
    // A new record shows no position and 100 percent; a record with position 0 or less shows no
    // percentage.
    m_position->setText(m_page->isNewRecord() ? QString() : LeftPage::positionText(m_page->position()));
    // A record that is not in the listed set (filed under another letter) has no place in it.
    const bool placed = m_page->isNewRecord() || m_page->position() > 0;
    m_percent->setText(m_page->isNewRecord() ? QStringLiteral("100%")
                       : placed ? LeftPage::percentText(m_page->position(), m_page->recordCount())
                                : QString());
    m_buttons[Undo]->setEnabled(e.undo);
    m_buttons[Delete]->setEnabled(e.deleteRecord);
    m_buttons[Paste]->setEnabled(e.paste);
    m_buttons[Copy]->setEnabled(e.copy);
    m_buttons[Previous]->setEnabled(e.previous);
    m_buttons[Next]->setEnabled(e.next);
    // Synchronizing needs a stored record, so it is off for a new one.
    m_buttons[Synchronize]->setEnabled(!m_page->isNewRecord());
    applyEditorColors();
    // Lets outside commands, such as menus, refresh their enabled states.
    Q_EMIT commandsChanged();
}

// ---------------------------------------------------------------- commands

void RightPageWidget::newRecord() {
    // Moves the focus to the name field only when a new record was started and the page is neither
    // in use nor read-only.
    if (!m_page->newRecord())
        return;
    if (!m_page->isInUse() && !m_page->readOnly)
        focusField(store::kNameField);
}

void RightPageWidget::undo() {
    m_page->undo();
}

void RightPageWidget::copyRecord() {
    m_page->copyRecord();
}

void RightPageWidget::pasteRecord() {
    m_page->pasteRecord();
}

void RightPageWidget::deleteRecord() {
    m_page->deleteRecord();
}

void RightPageWidget::previous() {
    m_page->previous();
}

void RightPageWidget::next() {
    m_page->next();
}

void RightPageWidget::synchronise() {
    // The wait cursor covers the whole synchronise call and is restored after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_page->synchronise();
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- find highlight

void RightPageWidget::showFindMatch(int field, int offset, int length) {
    // A field with no editor does nothing; while the page is in use any mark is removed instead.
    QWidget *e = editor(field);
    if (!e)
        return;
    if (m_page->isInUse()) {
        clearFindMatch();
        return;
    }
    const FieldPlacement *p = findPlacement(m_layout, field);
    if (p)
        m_tabs->setCurrentIndex(tabIndexOf(p->tab));
    if (!m_page->readOnly)
        e->setFocus(Qt::OtherFocusReason);
    // The record number is kept so updateState drops the mark once another record, or a new one,
    // is shown.
    m_highlighted = field;
    m_highlightedRecord = m_page->recordNumber();
    applyEditorColors();
    // Only plain text editors get the match selected; offsets below 0 are clamped, so offset 5
    // with length 3 selects characters 5 to 8. Other editors show the colour alone.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(e)) {
        QTextCursor c = memo->textCursor();
        c.setPosition(qMax(0, offset));
        c.setPosition(qMax(0, offset + length), QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
    }
}

void RightPageWidget::clearFindMatch() {
    // No mark means nothing to recolour.
    if (m_highlighted == 0)
        return;
    m_highlighted = 0;
    applyEditorColors();
}

// ---------------------------------------------------------------- menus

void RightPageWidget::showPageMenu(const QPoint &globalPos) {
    m_menus->popup(m_menus->buildPageMenu(), globalPos);
}

void RightPageWidget::contextMenuEvent(QContextMenuEvent *event) {
    // Reached for right clicks that no child handled, so the page menu opens over empty parts of
    // the page.
    showPageMenu(event->globalPos());
    event->accept();
}

void RightPageWidget::showCaptionMenu(int field) {
    if (QLabel *c = caption(field))
        m_menus->popup(m_menus->buildCaptionMenu(field), c->mapToGlobal(QPoint(10, 10)));
}

// Called after captions were changed outside this widget; refreshes the labels and tells
// listeners.
void RightPageWidget::captionsReplaced() {
    applyCaptions();
    Q_EMIT captionsChanged();
}

bool RightPageWidget::printEnabled() const {
    return m_printEnabled;
}

void RightPageWidget::setPrintEnabled(bool enabled) {
    // The flag is what printEnabled reports; the button follows it.
    m_printEnabled = enabled;
    m_buttons[Print]->setEnabled(enabled);
}

void RightPageWidget::changeCaptionText(int field) {
    // Ignores field numbers outside the record.
    if (!store::isFieldNumber(field))
        return;
    QString text = m_schema.caption(field);
    // The prompt starts with the current caption; cancelling leaves everything unchanged.
    if (!prompt().askText(kChangeLabelCaption, kChangeLabelPrompt, text))
        return;
    // The new text is checked against all current captions; any problem is shown and the caption
    // stays as it was.
    const QString problem = RightPage::captionProblem(m_schema.captions, text);
    if (!problem.isEmpty()) {
        prompt().warning(problem);
        return;
    }
    m_schema.captions[field - 1] = text;
    applyCaptions();
    Q_EMIT captionsChanged();
}

// Resize events re-lay out the fields only for the current tab's scroll area. A mouse release on a
// caption label whose gbField maps back to that same label opens its caption menu and is consumed;
// all other events pass on.
bool RightPageWidget::eventFilter(QObject *watched, QEvent *event) {
    // Every tab page has the size of the tab widget's page area; the editors follow it.
    if (event->type() == QEvent::Resize) {
        if (watched == m_tabs->currentWidget())
            layoutFields();
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        const QVariant f = label ? label->property("gbField") : QVariant();
        if (f.isValid() && caption(f.toInt()) == label) {
            showCaptionMenu(f.toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gb::shell
