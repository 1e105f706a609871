#include "shell/fieldlayout.h"

#include <algorithm>
#include <cstdlib>

namespace gb::shell {

namespace {

// Index lists into a layout: the editors of one tab, in field order.
using Indexes = QVector<int>;

Indexes editorsOfTab(const FieldLayout &layout, int tab) {
    Indexes out;
    for (int i = 0; i < layout.size(); ++i)
        if (layout[i].tab == tab)
            out << i;
    std::stable_sort(out.begin(), out.end(),
                     [&layout](int a, int b) { return layout[a].field < layout[b].field; });
    return out;
}

QVector<int> tabsOf(const FieldLayout &layout) {
    QVector<int> tabs;
    for (const FieldPlacement &p : layout)
        if (!tabs.contains(p.tab))
            tabs << p.tab;
    std::sort(tabs.begin(), tabs.end());
    return tabs;
}

bool sameRow(const QRect &a, const QRect &b) {
    return std::abs(a.top() - b.top()) <= kRowTolerance;
}

int bottomEdge(const QRect &r) {
    return r.top() + r.height();
}

// True when no other editor of the tab lies in the row of editor i.
bool aloneInRow(const FieldLayout &base, const Indexes &tab, int i) {
    for (int j : tab)
        if (j != i && sameRow(base[i].editor, base[j].editor))
            return false;
    return true;
}

bool hasOneLineEditor(const FieldLayout &layout, const Indexes &tab) {
    for (int i : tab)
        if (usesOneLineFont(layout[i].kind))
            return true;
    return false;
}

int lowestBottom(const FieldLayout &layout, const Indexes &tab) {
    int lowest = 0;
    for (int i : tab)
        lowest = std::max(lowest, bottomEdge(layout[i].editor));
    return lowest;
}

// The font rule on one tab: rows grow by `growth` and push the rows below them down.
void applyOneLineHeight(FieldLayout &out, const Indexes &tab, int oneLineHeight) {
    const int growth = oneLineHeight - kBaseOneLineHeight;
    if (growth == 0)
        return;
    Indexes byTop = tab;
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&out](int a, int b) { return out[a].editor.top() < out[b].editor.top(); });
    int shift = 0;
    int k = 0;
    while (k < byTop.size()) {
        // A row: the editors whose tops are close to the top of its first editor.
        const int rowTop = out[byTop[k]].editor.top();
        int end = k;
        bool grows = false;
        while (end < byTop.size() && out[byTop[end]].editor.top() - rowTop <= kRowTolerance) {
            grows = grows || usesOneLineFont(out[byTop[end]].kind);
            ++end;
        }
        for (int n = k; n < end; ++n) {
            FieldPlacement &p = out[byTop[n]];
            p.editor.translate(0, shift);
            p.caption.ry() += shift;
            if (usesOneLineFont(p.kind))
                p.editor.setHeight(oneLineHeight);
        }
        if (grows)
            shift += growth;
        k = end;
    }
}

// The width rule on one tab for a width change d; decisions are taken on the base layout.
void applyWidthChange(FieldLayout &out, const FieldLayout &base, const Indexes &tab, int d) {
    for (int n = 0; n < tab.size(); ++n) {
        const int i = tab[n];
        const int prev = n > 0 ? tab[n - 1] : -1;
        const int next = n + 1 < tab.size() ? tab[n + 1] : -1;
        FieldPlacement &p = out[i];
        switch (p.kind) {
        case store::FieldKind::Notes: p.editor.setWidth(p.editor.width() + d); break;
        case store::FieldKind::Picture:
            if (aloneInRow(base, tab, i)) {
                p.editor.setWidth(p.editor.width() + d);
            } else if (base[i].editor.left() > kPictureFixedLeft) {
                p.editor.translate(d, 0);
                p.caption.rx() += d;
            }
            break;
        default: {
            const bool endsRow = next < 0 || !sameRow(base[i].editor, base[next].editor);
            if (!endsRow)
                break;
            if (prev >= 0 && usesOneLineFont(base[prev].kind) && sameRow(base[prev].editor, base[i].editor)) {
                const int half = d / 2; // integer division rounds towards zero
                out[prev].editor.setWidth(out[prev].editor.width() + half);
                p.editor.translate(half, 0);
                p.caption.rx() += half;
                p.editor.setWidth(p.editor.width() + (d - half));
            } else {
                p.editor.setWidth(p.editor.width() + d);
            }
            break;
        }
        }
    }
}

// Whether every editor of the tab that the design made at least kMinEditorWidth wide still is.
bool keepsMinimumWidths(const FieldLayout &out, const FieldLayout &base, const Indexes &tab) {
    for (int i : tab)
        if (out[i].editor.width() < std::min(kMinEditorWidth, base[i].editor.width()))
            return false;
    return true;
}

// The width rule with its floor: a shrinking page is followed only as far as every editor keeps
// its minimum width. Widths only grow with d, so the smallest acceptable d is found by halving.
void applyWidthRule(FieldLayout &out, const FieldLayout &base, const Indexes &tab, int d) {
    const auto trial = [&](int dd) {
        FieldLayout t = out;
        applyWidthChange(t, base, tab, dd);
        return t;
    };
    if (d < 0 && !keepsMinimumWidths(trial(d), base, tab)) {
        int bad = d; // too narrow
        int good = 0;
        while (good - bad > 1) {
            const int mid = bad + (good - bad) / 2;
            if (keepsMinimumWidths(trial(mid), base, tab))
                good = mid;
            else
                bad = mid;
        }
        d = good;
    }
    applyWidthChange(out, base, tab, d);
}

// Moves every editor and caption of the tab that lies at or below y by dy.
void moveBelow(FieldLayout &out, const Indexes &tab, int y, int dy) {
    for (int j : tab) {
        if (out[j].editor.top() >= y)
            out[j].editor.translate(0, dy);
        if (out[j].caption.y() >= y)
            out[j].caption.ry() += dy;
    }
}

// The height rule on one tab, which has gained `gain` pixels of free space since the design.
void applyHeightRule(FieldLayout &out, const FieldLayout &base, const Indexes &tab, int gain, int minHeight) {
    int notesCount = 0;
    for (int i : tab)
        if (out[i].kind == store::FieldKind::Notes)
            ++notesCount;
    const int share = notesCount > 0 ? gain / notesCount : gain;
    const int remainder = notesCount > 0 ? gain % notesCount : 0;
    const int extraPixel = remainder < 0 ? -1 : 1;
    int notesSeen = 0;

    for (int n = 0; n < tab.size(); ++n) {
        const int i = tab[n];
        FieldPlacement &p = out[i];
        int height = p.editor.height();
        if (p.kind == store::FieldKind::Notes) {
            height += share + (notesSeen < std::abs(remainder) ? extraPixel : 0);
            ++notesSeen;
        } else if (p.kind == store::FieldKind::Picture) {
            if (aloneInRow(base, tab, i)) {
                height += share;
            } else if (n > 0) {
                const int prev = tab[n - 1];
                const int designGap = bottomEdge(base[i].editor) - bottomEdge(base[prev].editor);
                height = bottomEdge(out[prev].editor) + designGap - p.editor.top();
            }
        } else {
            continue;
        }
        height = std::max(height, std::min(minHeight, base[i].editor.height()));
        const int growth = height - p.editor.height();
        if (growth == 0)
            continue;
        const int oldBottom = bottomEdge(p.editor);
        p.editor.setHeight(height);
        moveBelow(out, tab, oldBottom, growth);
    }
}

} // namespace

bool usesOneLineFont(store::FieldKind kind) {
    return kind != store::FieldKind::Notes && kind != store::FieldKind::Picture;
}

const FieldLayout &baseFieldLayout() {
    static const FieldLayout layout = [] {
        FieldLayout out;
        out.reserve(store::kFieldCount);
        for (const store::FieldDescriptor &f : store::recordFields()) {
            FieldPlacement p;
            p.field = f.number;
            p.kind = f.kind;
            p.tab = f.tab;
            p.editor = f.editor;
            p.caption = f.captionAt;
            p.keyboardStop = f.number != kSmallPictureField;
            out << p;
        }
        return out;
    }();
    return layout;
}

const FieldPlacement *findPlacement(const FieldLayout &layout, int field) {
    for (const FieldPlacement &p : layout)
        if (p.field == field)
            return &p;
    return nullptr;
}

FieldLayout layoutFields(const FieldLayout &base, int oneLineHeight, int widthDelta, int heightDelta) {
    oneLineHeight = std::max(1, oneLineHeight);
    FieldLayout out = base;
    for (int tabNumber : tabsOf(base)) {
        const Indexes tab = editorsOfTab(base, tabNumber);
        applyOneLineHeight(out, tab, oneLineHeight);
        applyWidthRule(out, base, tab, widthDelta);
        // The font rule may have pushed the tab's lowest editor down into the free space.
        const int gain = heightDelta - (lowestBottom(out, tab) - lowestBottom(base, tab));
        const int minHeight = hasOneLineEditor(base, tab) ? oneLineHeight : kBaseOneLineHeight;
        applyHeightRule(out, base, tab, gain, minHeight);
    }
    return out;
}

FieldLayout layoutFieldsForPage(const FieldLayout &base, QSize basePageSize, QSize pageSize,
                                int oneLineHeight) {
    return layoutFields(base, oneLineHeight, pageSize.width() - basePageSize.width(),
                        pageSize.height() - basePageSize.height());
}

namespace {

QVector<int> displayOrder(const QVector<int> &given) {
    QVector<int> order;
    for (int tab : given)
        if (tab >= 1 && tab <= store::kTabCount && !order.contains(tab))
            order << tab;
    for (int tab = 1; tab <= store::kTabCount; ++tab)
        if (!order.contains(tab))
            order << tab;
    return order;
}

// The keyboard stops of a tab in field order.
QVector<int> stopsOfTab(const FieldLayout &layout, int tab) {
    QVector<int> stops;
    for (const FieldPlacement &p : layout)
        if (p.tab == tab && p.keyboardStop)
            stops << p.field;
    std::sort(stops.begin(), stops.end());
    return stops;
}

// Walks one step (+1 Tab, -1 Shift+Tab) from field.
int walk(const FieldLayout &layout, const QVector<int> &tabDisplayOrder, int field, int step) {
    const QVector<int> order = displayOrder(tabDisplayOrder);
    const FieldPlacement *current = findPlacement(layout, field);
    int pos = current ? int(order.indexOf(current->tab)) : -1;
    if (pos < 0) {
        // Not a field of the layout (or on a tab beyond the known ones): start at the first tab.
        for (int tab : order) {
            const int first = firstKeyboardStop(layout, tab);
            if (first > 0)
                return first;
        }
        return 0;
    }
    const QVector<int> stops = stopsOfTab(layout, current->tab);
    if (step > 0) {
        for (int f : stops)
            if (f > field)
                return f;
    } else {
        for (auto it = stops.crbegin(); it != stops.crend(); ++it)
            if (*it < field)
                return *it;
    }
    // On to the neighbouring tab in display order, wrapping round; tabs without stops are passed
    // over, and when no other tab has one the walk comes back to this tab.
    const int count = int(order.size());
    for (int k = 1; k <= count; ++k) {
        const int tab = order[((pos + step * k) % count + count) % count];
        const int stop = step > 0 ? firstKeyboardStop(layout, tab) : lastKeyboardStop(layout, tab);
        if (stop > 0)
            return stop;
    }
    return 0;
}

} // namespace

int firstKeyboardStop(const FieldLayout &layout, int tab) {
    const QVector<int> stops = stopsOfTab(layout, tab);
    return stops.isEmpty() ? 0 : stops.first();
}

int lastKeyboardStop(const FieldLayout &layout, int tab) {
    const QVector<int> stops = stopsOfTab(layout, tab);
    return stops.isEmpty() ? 0 : stops.last();
}

int nextKeyboardStop(const FieldLayout &layout, const QVector<int> &tabDisplayOrder, int field) {
    return walk(layout, tabDisplayOrder, field, +1);
}

int previousKeyboardStop(const FieldLayout &layout, const QVector<int> &tabDisplayOrder, int field) {
    return walk(layout, tabDisplayOrder, field, -1);
}

} // namespace gb::shell
