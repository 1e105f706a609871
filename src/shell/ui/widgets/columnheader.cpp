/*
 * Header widget that lays out named sections left to right by pixel width. A negative width counts
 * as zero for layout and hit tests. Each section links to a field index in m_captions, or -1. The
 * sections come from a settings file, default to two columns when the file gives none, and are
 * saved back the same way. Mouse drags resize a section at its right divider or move it to a new
 * position, and a context menu, rebuilt on every opening, inserts and removes fields and handles
 * templates. Every user change ends in changed(), which recomputes percentages, refreshes the
 * accessible description, repaints and emits columnsChanged.
 */
#include "shell/ui/widgets/columnheader.h"

#include "shell/ui/widgets/templateitems.h"

#include "app/help.h"
#include "app/prompt.h"
#include "settings/smallfiles.h"
#include "shell/ui/widgets/bookaccessible.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <cmath>

namespace gb::shell {

ColumnHeader::ColumnHeader(QWidget *parent) : QWidget(parent) {
    installBookAccessibility();
    setObjectName(QStringLiteral("CorvoHeader"));
    setAccessibleName(QStringLiteral("Columns"));
    setMouseTracking(true); // the divider cursor
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("HeaderMenu"));
    resize(sizeHint());
}

ColumnHeader::~ColumnHeader() {
    // The template list outlives the header: it must not keep pointing here.
    if (m_templateList && m_templateList->header() == this)
        m_templateList->setHeader(nullptr);
}

QSize ColumnHeader::sizeHint() const {
    // The preferred height is one text line plus 6 pixels of padding.
    return {300, fontMetrics().height() + 6};
}

// These are column numbers, and buildMenu compares them with field + 2.
void ColumnHeader::setColumnKinds(const QVector<int> &memo, const QVector<int> &picture) {
    m_memo = memo;
    m_picture = picture;
}

void ColumnHeader::setSections(const QList<Section> &sections) {
    m_sections = sections;
    recomputePercentages();
    describe();
    update();
}

QRect ColumnHeader::sectionRect(int index) const {
    // A section starts at the sum of the widths before it: with widths {180, 120}, section 1 is at
    // x 180 and is 120 wide. An index past the end gives a zero-width rectangle at the right end.
    int x = 0;
    for (int i = 0; i < index && i < m_sections.size(); ++i)
        x += std::max(0, m_sections[i].width);
    const int w = index >= 0 && index < m_sections.size() ? std::max(0, m_sections[index].width) : 0;
    return {x, 0, w, height()};
}

int ColumnHeader::sectionAt(int x) const {
    // Hit tests use half-open ranges, so x = 180 in {180, 120} is section 1. A zero-width section
    // is never hit, and x past the last section gives -1.
    int left = 0;
    for (int i = 0; i < m_sections.size(); ++i) {
        const int right = left + std::max(0, m_sections[i].width);
        if (x >= left && x < right)
            return i;
        left = right;
    }
    return -1;
}

// Picks the section whose right edge is nearest x within kBorderZone. With {180, 0, 120}, x = 181
// is 1 pixel from both the edge of section 0 and that of section 1, and section 1 wins, so a
// collapsed section can be dragged open again.
int ColumnHeader::dividerAt(int x) const {
    int edge = 0;
    int best = -1;
    int bestDistance = kBorderZone + 1;
    for (int i = 0; i < m_sections.size(); ++i) {
        edge += std::max(0, m_sections[i].width);
        const int d = std::abs(x - edge);
        if (d <= kBorderZone && d <= bestDistance) { // the later one wins: zero-width sections
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int ColumnHeader::dropIndex(int x) const {
    // Returns the first section whose right edge reaches x: with {180, 120}, x = 180 gives 0 and x
    // = 200 gives 1; x past the end gives the last section, and an empty header gives -1.
    int right = 0;
    for (int i = 0; i < m_sections.size(); ++i) {
        right += std::max(0, m_sections[i].width);
        if (right >= x)
            return i;
    }
    return int(m_sections.size()) - 1;
}

// --- files and captions --------------------------------------------------------------------------

bool ColumnHeader::load(const QString &path) {
    QList<settings::HeaderColumn> columns;
    const bool ok = settings::loadHeaderColumns(path, columns);
    // An empty result, whether the file failed or held no columns, falls back to two columns
    // captioned by the first two captions, or empty text if there are fewer; the return value
    // still reports the load.
    if (columns.isEmpty())
        columns = {{m_captions.value(0), 180}, {m_captions.value(1), 120}}; // name and producer
    setHeaderColumns(columns);
    return ok;
}

bool ColumnHeader::save(const QString &path) const {
    return settings::saveHeaderColumns(path, headerColumns());
}

QList<settings::HeaderColumn> ColumnHeader::headerColumns() const {
    QList<settings::HeaderColumn> columns;
    for (const Section &s : m_sections)
        columns << settings::HeaderColumn{s.caption, s.width};
    return columns;
}

void ColumnHeader::setHeaderColumns(const QList<settings::HeaderColumn> &columns) {
    m_sections.clear();
    // Sections read from the file start unlinked (field -1) with percent 0; linkCaptions and
    // recomputePercentages fill both in.
    for (const settings::HeaderColumn &c : columns)
        m_sections << Section{c.caption, c.width, 0, -1};
    linkCaptions();
    recomputePercentages();
    describe();
    update();
}

void ColumnHeader::applyCaptions() {
    // Captions are refreshed through the field link; sections with field -1 or an out-of-range
    // field keep their stored text.
    for (Section &s : m_sections)
        if (s.field >= 0 && s.field < m_captions.size())
            s.caption = m_captions[s.field];
    describe();
    update();
}

void ColumnHeader::linkCaptions() {
    for (Section &s : m_sections)
        s.field = int(m_captions.indexOf(s.caption));
}

void ColumnHeader::recomputePercentages() {
    const int w = width();
    // A percentage is the share of the current header width: 180 pixels of a 300-pixel header is
    // 60, clamped to 0..100, and everything is 0 while the header has no width.
    for (Section &s : m_sections)
        s.percent = w > 0 ? std::clamp(int(std::lround(s.width * 100.0 / w)), 0, 100) : 0;
}

void ColumnHeader::describe() {
    QStringList captions;
    for (const Section &s : std::as_const(m_sections))
        captions << s.caption;
    setAccessibleDescription(captions.join(QStringLiteral(", ")));
}

void ColumnHeader::changed() {
    recomputePercentages();
    describe();
    update();
    Q_EMIT columnsChanged();
}

// --- what the user does --------------------------------------------------------------------------

void ColumnHeader::insertField(int field) {
    if (field < 0 || field >= m_captions.size())
        return;
    // The stored widths are summed as they are, so sections wider than the header make the new
    // section's width negative.
    int used = 0;
    for (const Section &s : std::as_const(m_sections))
        used += s.width;
    // The new last section takes what is left of the header.
    m_sections << Section{m_captions[field], width() - used, 0, field};
    const int last = int(m_sections.size()) - 1;
    // Example: with header width 300 and sections {180, 130}, the new width is -10, so the
    // previous section drops to 120 and the new one becomes 0. If 120 is at least kHalvable, 60
    // moves over, giving {180, 60, 60}.
    if (last >= 1 && m_sections[last].width <= 3 && m_sections[last - 1].width > 0) {
        // Hardly any room left: the section before it pays for an overflow, then the nearest
        // section wide enough gives up half its width.
        if (m_sections[last].width < 0) {
            m_sections[last - 1].width = std::max(0, m_sections[last - 1].width + m_sections[last].width);
            m_sections[last].width = 0;
        }
        for (int i = last - 1; i >= 0; --i) {
            if (m_sections[i].width >= kHalvable) {
                const int half = m_sections[i].width / 2;
                m_sections[i].width -= half;
                m_sections[last].width += half;
                break;
            }
        }
    }
    changed();
}

void ColumnHeader::removeSection(int index) {
    // The header never loses its last section.
    if (index < 0 || index >= m_sections.size() || m_sections.size() <= 1)
        return;
    m_sections.removeAt(index);
    changed();
}

void ColumnHeader::dropSection(int from, int x) {
    // Moving needs at least two sections; a drop that lands on the section's own position changes
    // nothing and emits nothing.
    if (from < 0 || from >= m_sections.size() || m_sections.size() < 2)
        return;
    const int to = dropIndex(x);
    if (to == from)
        return;
    m_sections.move(from, to);
    changed();
}

void ColumnHeader::userResized(int index, int newWidth) {
    if (index < 0 || index >= m_sections.size())
        return;
    // A finished resize is raised to at least kMinAfterResize, although the live drag in
    // mouseMoveEvent lets the width go down to 0.
    m_sections[index].width = std::max(kMinAfterResize, newWidth);
    changed();
}

// --- drawing -------------------------------------------------------------------------------------

void ColumnHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.orientation = Qt::Horizontal;
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int n = int(m_sections.size());
    int right = 0;
    for (int i = 0; i < n; ++i) {
        opt.rect = sectionRect(i);
        right = opt.rect.right() + 1;
        // Zero-width sections are not drawn, but right has already moved past them, so the empty
        // area starts after the last section.
        if (opt.rect.width() <= 0)
            continue;
        opt.section = i;
        opt.text = m_sections[i].caption;
        opt.position = n == 1       ? QStyleOptionHeader::OnlyOneSection
                       : i == 0     ? QStyleOptionHeader::Beginning
                       : i == n - 1 ? QStyleOptionHeader::End
                                    : QStyleOptionHeader::Middle;
        opt.state = QStyle::State_Raised | QStyle::State_Horizontal;
        if (isEnabled())
            opt.state |= QStyle::State_Enabled;
        if (m_drag == Drag::Move && i == m_dragIndex)
            opt.state |= QStyle::State_Sunken;
        p.save();
        // The clip keeps a style that draws outside opt.rect from painting over the neighbouring
        // sections.
        p.setClipRect(opt.rect);
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        p.restore();
    }
    if (right < width()) {
        QStyleOption empty;
        empty.initFrom(this);
        empty.rect = QRect(right, 0, width() - right, height());
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &empty, &p, this);
    }
    if (m_drag == Drag::Move && m_dropX >= 0) {
        // Where the dragged section would land.
        const int to = dropIndex(m_dropX);
        if (to != m_dragIndex) {
            const QRect target = sectionRect(to);
            // The 3-pixel marker sits on the left edge of the target when moving left, and on its
            // right edge when moving right: dragging section 0 of {180, 120} to x = 250 marks x
            // 299 to 301.
            const int x = to < m_dragIndex ? target.left() : target.right() + 1;
            p.fillRect(QRect(x - 1, 0, 3, height()), palette().color(QPalette::Highlight));
        }
    }
}

void ColumnHeader::resizeEvent(QResizeEvent *event) {
    // Only the percentages follow the header's size; the pixel widths stay as they are.
    recomputePercentages();
    QWidget::resizeEvent(event);
}

void ColumnHeader::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    m_pressX = x;
    const int divider = dividerAt(x);
    // Divider hits win over moves, so a press near an edge always starts a resize.
    if (divider >= 0) {
        m_drag = Drag::Resize;
        m_dragIndex = divider;
        m_startWidth = m_sections[divider].width;
    } else if (const int at = sectionAt(x); at >= 0 && x > kBorderZone && m_sections.size() >= 2) {
        m_drag = Drag::Move;
        m_dragIndex = at;
        m_dropX = x;
        setCursor(Qt::ClosedHandCursor);
        update();
    }
    event->accept();
}

void ColumnHeader::mouseMoveEvent(QMouseEvent *event) {
    const int x = event->position().toPoint().x();
    switch (m_drag) {
    case Drag::Resize:
        // The width follows the pointer relative to the press, for example 120 + (260 - 300) = 80;
        // columnsChanged waits for the release.
        m_sections[m_dragIndex].width = std::max(0, m_startWidth + x - m_pressX);
        update();
        break;
    case Drag::Move:
        // Outside the header m_dropX becomes -1, which hides the drop marker; a release there
        // drops nothing.
        m_dropX = rect().contains(event->position().toPoint()) ? x : -1;
        update();
        break;
    case Drag::None:
        // Without a drag, mouse tracking still calls this on every move, so the split cursor can
        // show over dividers.
        if (dividerAt(x) >= 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
        break;
    }
    event->accept();
}

void ColumnHeader::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Drag drag = m_drag;
    const int index = m_dragIndex;
    // The drag state is cleared before acting, so the repaint inside changed() no longer shows the
    // pressed section or the drop marker.
    m_drag = Drag::None;
    m_dragIndex = -1;
    m_dropX = -1;
    unsetCursor();
    const QPoint pos = event->position().toPoint();
    if (drag == Drag::Resize) {
        // A release at the press position keeps the width unchanged and emits nothing, even for a
        // width below kMinAfterResize.
        if (pos.x() != m_pressX)
            userResized(index, m_startWidth + pos.x() - m_pressX);
    } else if (rect().contains(pos)) {
        dropSection(index, pos.x());
    }
    update();
    event->accept();
}

// --- the menu ------------------------------------------------------------------------------------

QMenu *ColumnHeader::buildMenu() {
    // Submenus are child objects of m_menu; they are collected before clear() and deleted, so they
    // do not pile up across rebuilds.
    const QList<QMenu *> subs = m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    m_menu->clear();
    qDeleteAll(subs);

    QMenu *insert = m_menu->addMenu(kInsertField);
    insert->setObjectName(QStringLiteral("InsertFieldMenu"));
    QList<int> shown;
    for (const Section &s : std::as_const(m_sections))
        shown << s.field;
    for (int field = 0; field < m_captions.size(); ++field) {
        // A field is offered only when no section shows it and its column number, field + 2, is
        // not listed as a memo or picture column.
        const int column = field + 2;
        if (shown.contains(field) || m_memo.contains(column) || m_picture.contains(column))
            continue;
        connect(insert->addAction(m_captions[field]), &QAction::triggered, this,
                [this, field] { insertField(field); });
    }
    // With nothing left to insert, the submenu stays visible but disabled.
    insert->menuAction()->setEnabled(!insert->isEmpty());

    QMenu *remove = m_menu->addMenu(kRemoveField);
    remove->setObjectName(QStringLiteral("RemoveFieldMenu"));
    for (int i = 0; i < m_sections.size(); ++i) {
        // By position: the menu is built again each time it opens.
        connect(remove->addAction(m_sections[i].caption), &QAction::triggered, this,
                [this, i] { removeSection(i); });
    }
    // This matches removeSection's guard, which keeps at least one section.
    remove->menuAction()->setEnabled(m_sections.size() > 1);

    m_menu->addSeparator();
    // With a template list attached, the template items work through that list and a callback sets
    // this header on it; without one, they list m_templates and report each choice through signals
    // or saveTemplate.
    if (m_templateList) {
        // Loaded or not, the columns were replaced: the owner shows them again.
        addTemplateItems(
            m_menu, *m_templateList, kSaveTemplateCaption, [this] { m_templateList->setHeader(this); },
            [this](bool) { changed(); });
    } else {
        addTemplateItems(
            m_menu, m_templates, [this](const QString &name) { Q_EMIT templateLoadChosen(name); },
            [this] { saveTemplate(); }, [this](const QString &name) { Q_EMIT templateDeleteChosen(name); });
    }
    m_menu->addSeparator();
    QAction *help = m_menu->addAction(kHelp);
    help->setEnabled(app::helpAvailable()); // like the window's other Help items
    connect(help, &QAction::triggered, this, &ColumnHeader::helpRequested);
    return m_menu;
}

void ColumnHeader::popupMenu(const QPoint &globalPos) {
    // The menu is rebuilt on each opening, so it reflects the current sections, captions and
    // template state.
    buildMenu()->popup(globalPos);
}

void ColumnHeader::contextMenuEvent(QContextMenuEvent *event) {
    popupMenu(event->globalPos());
    event->accept();
}

void ColumnHeader::saveTemplate() {
    const QString name = askTemplateName(kSaveTemplateCaption);
    // An empty name, for example from a cancelled prompt, emits nothing.
    if (!name.isEmpty())
        Q_EMIT templateSaveChosen(name);
}

} // namespace gb::shell
