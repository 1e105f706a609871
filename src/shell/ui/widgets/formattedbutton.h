#pragma once

#include "shell/ui/widgets/colorbutton.h"

#include <QList>
#include <QRect>

namespace gb::shell {

// One column of a FormattedButton.
struct LineColumn {
    static constexpr int kMaxText = 128;
    QString text;       // at most kMaxText characters
    int percent = 0;    // share of the button's width, 1..100; anything else gives no width
    bool right = false; // the text is drawn flush right, followed by one space
    int width = -1;     // pixels; -1 until the button computes it
    bool hasValidPercent() const { return percent >= 1 && percent <= 100; }
};

// A colour button whose face shows a row of columns instead of a caption, each taking a share
// of the width: one line of the record list drawn as a button.
class FormattedButton : public ColorButton {
    Q_OBJECT
public:
    static constexpr int kDefaultGap = 4;
    static constexpr int kFirstColumnLeft = 6;

    // Where a column's text goes: what is left of it after cutting, and the rectangle it is
    // drawn in (already clipped to the button).
    struct DrawnColumn {
        QString text; // for a right-aligned column, with the trailing space
        QRect rect;
        bool right = false;
    };

    explicit FormattedButton(QWidget *parent = nullptr);

    void addColumn(const QString &text, int percent, bool right = false);
    void setColumnText(int index, const QString &text);
    void setColumnAlignment(int index, bool right);
    void clearColumns();
    void clearColumnTexts();
    void setGap(int gap);
    int gap() const { return m_gap; }
    const QList<LineColumn> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }

    // Computes the pixel widths of the columns that do not have one yet.
    void computeColumnWidths();
    // What paintContent draws, computed the same way: widths first, then each column's text cut
    // from the end until it fits and its rectangle. Columns without width give an empty entry.
    QList<DrawnColumn> layoutColumns();

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintContent(QPainter &p) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<DrawnColumn> layoutFor(const QList<LineColumn> &columns) const;
    QList<LineColumn> withWidths() const;
    void columnsChanged();

    QList<LineColumn> m_columns;
    int m_gap = kDefaultGap;
    int m_widthsFor = -1; // the button width the column widths were computed for
};

} // namespace gb::shell
