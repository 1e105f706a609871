/*
 * Draws one line of the record list on a ColorButton's face as a row of text columns, each sized
 * as a percentage of the usable width. Pixel widths are cached in m_columns, with -1 meaning not
 * yet computed. Adding a column, changing the gap or resizing resets them to -1, and
 * computeColumnWidths fills them in on the next paint, remembering the button width in
 * m_widthsFor. layoutFor turns widths into rectangles and cut texts, and both layoutColumns and
 * paintContent go through it, so what is reported is what is drawn. columnsChanged refreshes the
 * accessible description and schedules a repaint.
 */
#include "shell/ui/widgets/formattedbutton.h"

#include <QPainter>

namespace gb::shell {

FormattedButton::FormattedButton(QWidget *parent) : ColorButton(parent) {
    setObjectName(QStringLiteral("FormatedButton"));
}

void FormattedButton::addColumn(const QString &text, int percent, bool right) {
    LineColumn c;
    // Texts longer than kMaxText (128) characters are cut here, so no column ever holds more.
    c.text = text.left(LineColumn::kMaxText);
    c.percent = percent;
    c.right = right;
    m_columns << c;
    // Every width depends on the number of columns: all of them are computed again.
    for (LineColumn &col : m_columns)
        col.width = -1;
    columnsChanged();
}

void FormattedButton::setColumnText(int index, const QString &text) {
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].text = text.left(LineColumn::kMaxText);
    columnsChanged();
}

void FormattedButton::setColumnAlignment(int index, bool right) {
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].right = right;
    columnsChanged();
}

void FormattedButton::clearColumns() {
    m_columns.clear();
    columnsChanged();
}

void FormattedButton::clearColumnTexts() {
    for (LineColumn &c : m_columns)
        c.text.clear();
    columnsChanged();
}

// An unchanged gap returns without a repaint. A new gap changes the room left for the columns, so
// every width is computed again.
void FormattedButton::setGap(int gap) {
    if (gap == m_gap)
        return;
    m_gap = gap;
    for (LineColumn &c : m_columns)
        c.width = -1;
    columnsChanged();
}

void FormattedButton::columnsChanged() {
    QStringList texts;
    for (const LineColumn &c : m_columns)
        texts << c.text;
    // The description is the column texts joined by tabs, so screen readers get the visible texts
    // in column order.
    setAccessibleDescription(texts.join(QLatin1Char('\t')));
    update();
}

void FormattedButton::resizeEvent(QResizeEvent *event) {
    // Widths are percentages of the width, so a resize makes each one stale.
    for (LineColumn &c : m_columns)
        c.width = -1;
    ColorButton::resizeEvent(event);
}

QList<LineColumn> FormattedButton::withWidths() const {
    // Works on a copy so the const paintContent can get widths without touching the cache.
    QList<LineColumn> cols = m_columns;
    if (width() != m_widthsFor) // resized while hidden: no resize event came yet
        for (LineColumn &c : cols)
            c.width = -1;
    const int count = int(cols.size());
    // The room is the width less one gap per column and 8 pixels of margin, never below 0. With a
    // width of 200, 3 columns and a gap of 4, room = 200 - 12 - 8 = 180, so a 50% column gets 90
    // pixels. Only columns still at -1 are filled in; a percent outside 1..100 gives 0.
    const int room = std::max(0, width() - count * m_gap - 8);
    for (LineColumn &c : cols)
        if (c.width < 0)
            c.width = c.hasValidPercent() ? c.percent * room / 100 : 0;
    return cols;
}

void FormattedButton::computeColumnWidths() {
    m_columns = withWidths();
    // Recorded so withWidths can tell whether the cached widths still match the current width.
    m_widthsFor = width();
}

QList<FormattedButton::DrawnColumn> FormattedButton::layoutColumns() {
    computeColumnWidths();
    return layoutFor(m_columns);
}

QList<FormattedButton::DrawnColumn> FormattedButton::layoutFor(const QList<LineColumn> &columns) const {
    QList<DrawnColumn> out;
    const QFontMetrics fm(font());
    // The text is at most the font height and leaves 3 pixels above and below; top centres it but
    // keeps it at least 2 pixels down.
    const int textHeight = std::min(fm.height(), height() - 6);
    const int top = std::max(2, (height() - textHeight) / 2);
    // A sunken (pressed) button draws its texts one pixel right and down.
    const int shift = isSunken() ? 1 : 0;
    const int limit = width() - 6; // no column is drawn past this
    int x = kFirstColumnLeft;
    for (int i = 0; i < columns.size(); ++i) {
        const LineColumn &c = columns[i];
        if (i > 0)
            x += m_gap;
        DrawnColumn d;
        d.right = c.right;
        // A column of width 0 still gets an entry, with an empty rect and text, and x still moves
        // on by the gap.
        if (c.width > 0) {
            QRect r(x, top, c.width, textHeight);
            // The rectangle is cut back so it ends before the limit.
            if (r.right() >= limit)
                r.setRight(limit - 1);
            d.rect = r.translated(shift, shift);
            QString text = c.text;
            const QString tail = c.right ? QStringLiteral(" ") : QString();
            // Characters are chopped from the end until the text plus its trailing space fits the
            // column width, which is the full width even when the rectangle was cut at the limit.
            while (!text.isEmpty() && fm.horizontalAdvance(text + tail) > c.width)
                text.chop(1);
            d.text = text + tail;
        }
        out << d;
        x += std::max(0, c.width);
    }
    return out;
}

void FormattedButton::paintEvent(QPaintEvent *event) {
    computeColumnWidths(); // on the first drawing after the columns or the size changed
    ColorButton::paintEvent(event);
}

void FormattedButton::paintContent(QPainter &p) const {
    // Being const, paintContent cannot refresh the cache. withWidths gives the same widths that
    // paintEvent has just stored.
    const QList<DrawnColumn> drawn = layoutFor(withWidths());
    const QFontMetrics fm(font());
    p.save();
    p.setFont(font());
    p.setPen(currentTextColor());
    for (const DrawnColumn &d : drawn) {
        if (d.rect.width() <= 0 || d.text.isEmpty())
            continue;
        // Placed by hand: a right-aligned text ends with a space that must count.
        const int x = d.right ? d.rect.left() + d.rect.width() - fm.horizontalAdvance(d.text) : d.rect.left();
        // The clip keeps text inside a rectangle that was cut back at the button's limit.
        p.setClipRect(d.rect);
        p.drawText(QPoint(x, d.rect.top() + fm.ascent()), d.text);
    }
    p.restore();
}

} // namespace gb::shell
