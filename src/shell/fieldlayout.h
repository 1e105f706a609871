#pragma once

#include "store/recordschema.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Where the field editors of the right page sit, and how the keyboard walks through them.
//
// The editors are designed at 96 dpi for a one-line editor height of 24 pixels and a tab page of
// a known client size (the page at the right side's initial width). Everything here starts from
// that design, the base layout, and computes the placements for the current one-line height and
// the current page size in one go: the result depends only on (base layout, one-line height,
// width change, height change), never on the resizes that led there, so rounding cannot pile up
// however often the window is resized.
//
// Words used below:
// - "one-line editor": every editor except notes and pictures (text, lookup, date, currency,
//   phone, e-mail, web address, attachment); they all use the one-line field font.
// - "same row": two editors of one tab whose tops differ by at most kRowTolerance pixels.
// - "the editor before / after": the neighbour on the same tab in field order.
//
// Font rule (one-line height h, growth g = h - 24):
//   The editors of a tab are grouped into rows (by their tops). Going down the tab, every row that
//   holds a one-line editor grows by g, and each row moves down by the growth of all the rows
//   above it. The one-line editors of a row become h high; notes and picture editors of the row
//   move with it but keep their height. A caption moves with its editor. A smaller font (g < 0)
//   works the same way upwards.
//
// Width rule (width change d), tab by tab, in field order:
//   - a notes editor widens by d;
//   - a picture editor alone in its row widens by d; one that shares its row moves right by d,
//     with its caption, unless it starts within kPictureFixedLeft pixels of the left edge (then it
//     stays as it is);
//   - a one-line editor that ends its row (the editor after it has a top kRowTolerance + 1 or
//     more pixels away, or there is none) widens by d, unless it shares the row with the one-line
//     editor before it: then the one before widens by half of d (rounded towards zero), this one
//     and its caption move right by that half and this one widens by the rest of d. Editors that
//     do not end their row are changed only as "the one before".
//   A page narrower than the design (d < 0) shrinks the editors no further than the point where
//   every editor of the tab is still kMinEditorWidth wide: past that point the tab keeps that
//   narrowest arrangement and the page clips it, so editors never overlap or turn inside out.
//
// Height rule (height change of the page), tab by tab, after the font rule:
//   The free space of a tab is the room between the page's bottom and the lowest editor of the
//   tab; the tab pages all have the size of the first one. Compared with the design, a tab gains
//   the height change less what the font rule pushed its lowest editor down. That gain is shared
//   equally among the notes editors of the tab (the first ones take one pixel more when it does
//   not divide evenly); a picture editor alone in its row grows by the same share (by the whole
//   gain on a tab without notes); a picture editor that shares its row keeps its bottom where the
//   design had it relative to the bottom of the editor before it, so it stays aligned with that
//   editor. Notes and picture editors never get lower than the one-line height of their tab
//   (24 when the tab has no one-line editor). Every caption and editor below a grown editor
//   moves down by the growth (up, when it shrank).
namespace gb::shell {

constexpr int kBaseOneLineHeight = 24; // the one-line editor height of the design
constexpr int kRowTolerance = 4;       // tops this close lie in the same row
constexpr int kMinEditorWidth = 20;    // no editor is made narrower than this
constexpr int kPictureFixedLeft = 40;  // a picture starting this close to the left edge stays put
constexpr int kSmallPictureField = 10; // the only editor the Tab key passes over

// True for the editors that use the one-line field font and follow its height.
bool usesOneLineFont(store::FieldKind kind);

// Where one field's editor and caption sit inside its tab page.
struct FieldPlacement {
    int field = 0; // 1 .. store::kFieldCount
    store::FieldKind kind = store::FieldKind::Text;
    int tab = 1;              // 1 .. store::kTabCount
    QRect editor;             // left, top, width, height
    QPoint caption;           // the caption's top left corner
    bool keyboardStop = true; // whether the Tab key stops at the editor

    bool operator==(const FieldPlacement &) const = default;
};

// Placements in field order.
using FieldLayout = QVector<FieldPlacement>;

// The designed layout of the record's fields (recordFields()), at 96 dpi and a one-line height of
// kBaseOneLineHeight.
const FieldLayout &baseFieldLayout();

// The placement of a field in a layout; nullptr when the layout has no such field.
const FieldPlacement *findPlacement(const FieldLayout &layout, int field);

// The placements for a one-line height and a page that is widthDelta wider and heightDelta higher
// than the page the base layout was designed for (negative: smaller). The rules are described at
// the top of this file. With kBaseOneLineHeight and no change the base comes back unchanged.
// oneLineHeight is taken as at least 1.
FieldLayout layoutFields(const FieldLayout &base, int oneLineHeight, int widthDelta, int heightDelta);

// The same for a tab page of pageSize, when the base layout fits a tab page of basePageSize.
FieldLayout layoutFieldsForPage(const FieldLayout &base, QSize basePageSize, QSize pageSize,
                                int oneLineHeight);

// The keyboard walk. Tabs are given in display order (the user may drag them into another order);
// the list is read as a permutation of 1 .. kTabCount: unknown numbers and repeats are ignored and
// tabs it leaves out follow at the end in number order. Field numbers 0 mean "none".
//
// First and last keyboard stop of a tab, in field order.
int firstKeyboardStop(const FieldLayout &layout, int tab);
int lastKeyboardStop(const FieldLayout &layout, int tab);
// Tab: the next keyboard stop after field on its tab, in field order; after the tab's last one the
// first stop of the next tab in display order that has one (after the last tab, the first tab
// again). A field that is not a stop itself (the small picture, when clicked) works the same way.
// A field not in the layout gives the first stop of the first tab.
int nextKeyboardStop(const FieldLayout &layout, const QVector<int> &tabDisplayOrder, int field);
// Shift+Tab: the same walk backwards, ending on the last stop of the previous tab.
int previousKeyboardStop(const FieldLayout &layout, const QVector<int> &tabDisplayOrder, int field);

} // namespace gb::shell
