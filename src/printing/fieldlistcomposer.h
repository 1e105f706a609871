#pragma once

#include "printing/reportrec.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gb::printing {

// The "Included Fields:" list of the report and label dialogs as a model of its own: which
// fields a report or a label prints, in which order, which ones share the line of the field
// before them, and each line's width in hundredths of the unit. Each line keeps its field's
// number, so two fields that carry the same caption stay two different fields.
class FieldListComposer {
public:
    enum class Kind { Text, Number, Date, Memo, Picture };

    struct Field {
        QString caption;
        Kind kind = Kind::Text;
    };

    struct Line {
        int field = 0; // 0 = the first field
        bool inLine = false;
        int width = 0; // hundredths of the unit; 0 for in-line lines
        bool operator==(const Line &) const = default;
    };

    // Which buttons of the field list can be used now.
    struct Buttons {
        bool include = false;
        bool includeAll = false;
        bool includeInLine = false;
        bool exclude = false; // also "Exclude All Fields", "Move Up", "Move Down" and printing
        bool operator==(const Buttons &) const = default;
    };

    static inline const QString kInLinePrefix = QStringLiteral("+ ");

    explicit FieldListComposer(QList<Field> fields = {});

    // The kind of a data-table column type.
    static Kind kindOfType(char type);
    // The width a new normal line gets: picture 4, memo 3, number 1.5, date 1, else 2 units.
    static int defaultWidth(Kind kind, bool centimetres);

    const QList<Field> &fields() const { return m_fields; }
    QStringList captions() const;
    const QList<Line> &lines() const { return m_lines; }
    void setLines(QList<Line> lines);
    int lineCount() const { return int(m_lines.size()); }
    // The line as the list shows it: the caption, "+ " before it for in-line lines.
    QString lineText(int index) const;
    QStringList lineTexts() const;

    // The selection of "All Fields:" (-1 none) and of "Included Fields:" (-1 none).
    int fieldSelection() const { return m_fieldSel; }
    void setFieldSelection(int index);
    int lineSelection() const { return m_lineSel; }
    void setLineSelection(int index);

    bool centimetres() const { return m_centimetres; }
    void setCentimetres(bool on) { m_centimetres = on; }

    Buttons buttons() const;
    bool canIncludeInLine() const;

    void include();
    void includeInLine();
    void includeAll();
    void exclude();
    void excludeAll();
    void moveUp();
    void moveDown();

    // The width box of the selected line: shown for a normal line in the columns layout.
    bool widthShown(bool columnsLayout) const;
    // The selected line's width as the box shows it (width / 100).
    QString widthText() const;
    // Typing into the width box: the text cut after two decimals (what stays in the box); the
    // selected line takes its number × 100, rounded, or 0 when it is no number.
    QString setWidthText(const QString &text);
    // The text with at most two digits after its decimal separator.
    static QString cutToTwoDecimals(const QString &text);

    // Every width × 2.54 (to centimetres) or / 2.54 (to inches), rounded to hundredths.
    void convertWidths(bool toCentimetres);

    // The label definitions' form: field index + 100 × line number, the normal lines numbered
    // 1, 2, 3 ... and an in-line line carrying the number of the line before it.
    QList<int> labelFields() const;
    void setLabelFields(const QList<int> &values);

    // The report definition's columns, field numbers, widths and in-line marks as they are.
    void setColumns(const ReportRec &definition);
    void writeColumns(ReportRec &definition) const;

private:
    bool isBlocked(int field) const; // memo and picture fields never share a line
    int groupEnd(int index) const;   // one past the in-line lines that follow index
    int groupStart(int index) const;

    QList<Field> m_fields;
    QList<Line> m_lines;
    int m_fieldSel = -1;
    int m_lineSel = -1;
    bool m_centimetres = false;
};

} // namespace gb::printing
