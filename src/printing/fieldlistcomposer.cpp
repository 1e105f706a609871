/*
 * Keeps the included-field list of the report and label dialogs as lines over a fixed field list,
 * with a selection in each list. A normal line and the in-line lines right after it form a group.
 * include inserts after a whole group, exclude and moving a normal line act on its whole group,
 * and an in-line line only moves within its group. Widths are whole hundredths of the current
 * unit, and convertWidths rescales them when the unit changes. setColumns, writeColumns,
 * labelFields and setLabelFields carry the lines to and from the report and label definitions.
 */
#include "printing/fieldlistcomposer.h"

#include <QLocale>
#include <cmath>

namespace gb::printing {

namespace {

// The first character of the system locale's decimal point, or '.' when the locale gives none.
QChar systemDecimal() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

// Rounds half away from zero: 1.5 units gives 150, and 1.5 × 2.54 = 3.81 gives 381.
int roundedHundredths(double value) {
    return int(std::lround(value * 100.0));
}

} // namespace

FieldListComposer::FieldListComposer(QList<Field> fields) : m_fields(std::move(fields)) {
    // The first field starts selected so that include works at once.
    if (!m_fields.isEmpty())
        m_fieldSel = 0;
}

FieldListComposer::Kind FieldListComposer::kindOfType(char type) {
    switch (type) {
    case 'F':
    case 'Y':
    case 'N':
    case 'I': return Kind::Number;
    case 'M': return Kind::Memo;
    case 'B':
    case 'G': return Kind::Picture;
    case 'D':
    case 'T':
    case '@': return Kind::Date;
    // Every type letter not listed counts as text.
    default: return Kind::Text;
    }
}

int FieldListComposer::defaultWidth(Kind kind, bool centimetres) {
    double units = 2;
    switch (kind) {
    case Kind::Picture: units = 4; break;
    case Kind::Memo: units = 3; break;
    case Kind::Number: units = 1.5; break;
    case Kind::Date: units = 1; break;
    case Kind::Text: break;
    }
    // In centimetres the inch figure is scaled, so a number field gets 1.5 × 2.54 = 3.81, stored
    // as 381.
    return roundedHundredths(centimetres ? units * 2.54 : units);
}

QStringList FieldListComposer::captions() const {
    QStringList out;
    for (const Field &f : m_fields)
        out << f.caption;
    return out;
}

void FieldListComposer::setLines(QList<Line> lines) {
    m_lines.clear();
    for (const Line &l : lines)
        if (l.field >= 0 && l.field < m_fields.size())
            m_lines.append(l);
    m_lineSel = m_lines.isEmpty() ? -1 : 0;
}

QString FieldListComposer::lineText(int index) const {
    if (index < 0 || index >= m_lines.size())
        return {};
    const Line &l = m_lines[index];
    // value() gives an empty caption for a field number out of range.
    const QString caption = m_fields.value(l.field).caption;
    return l.inLine ? kInLinePrefix + caption : caption;
}

QStringList FieldListComposer::lineTexts() const {
    QStringList out;
    for (int i = 0; i < lineCount(); ++i)
        out << lineText(i);
    return out;
}

void FieldListComposer::setFieldSelection(int index) {
    m_fieldSel = (index >= 0 && index < m_fields.size()) ? index : -1;
}

void FieldListComposer::setLineSelection(int index) {
    m_lineSel = (index >= 0 && index < m_lines.size()) ? index : -1;
}

bool FieldListComposer::isBlocked(int field) const {
    // A field number out of range reads as a default Field (Text), so it is not blocked.
    const Kind k = m_fields.value(field).kind;
    return k == Kind::Memo || k == Kind::Picture;
}

int FieldListComposer::groupEnd(int index) const {
    int j = index + 1;
    while (j < m_lines.size() && m_lines[j].inLine)
        ++j;
    return j;
}

int FieldListComposer::groupStart(int index) const {
    // Walks back to the normal line that heads the group, stopping at 0.
    while (index > 0 && m_lines[index].inLine)
        --index;
    return index;
}

bool FieldListComposer::canIncludeInLine() const {
    if (m_lines.isEmpty() || m_lineSel < 0 || m_fieldSel < 0)
        return false;
    if (isBlocked(m_fieldSel))
        return false;
    const Line &l = m_lines[m_lineSel];
    // An in-line line may take another after it. A normal line may only if its own field is
    // neither memo nor picture.
    return l.inLine || !isBlocked(l.field);
}

FieldListComposer::Buttons FieldListComposer::buttons() const {
    Buttons b;
    b.include = b.includeAll = !m_fields.isEmpty();
    b.exclude = !m_lines.isEmpty();
    b.includeInLine = b.exclude && canIncludeInLine();
    return b;
}

void FieldListComposer::include() {
    if (m_fieldSel < 0)
        return;
    // Goes after the selected line's whole group. For [A, +a1, C] with A selected, the new line
    // lands at 2, giving [A, +a1, new, C]. With no selection it goes at the end.
    const int at = m_lineSel < 0 ? int(m_lines.size()) : groupEnd(m_lineSel);
    m_lines.insert(at, Line{m_fieldSel, false, defaultWidth(m_fields[m_fieldSel].kind, m_centimetres)});
    m_lineSel = at;
    // The field selection steps to the next field but stays on the last one.
    if (m_fieldSel + 1 < m_fields.size())
        ++m_fieldSel;
}

void FieldListComposer::includeInLine() {
    if (!canIncludeInLine())
        return;
    // Goes right after the selected line, so it comes before any in-line lines that already follow
    // a normal line.
    const int at = m_lineSel + 1;
    m_lines.insert(at, Line{m_fieldSel, true, 0});
    m_lineSel = at;
    if (m_fieldSel + 1 < m_fields.size())
        ++m_fieldSel;
}

void FieldListComposer::includeAll() {
    m_lines.clear();
    // Replaces the list with every field once, as normal lines with default widths in the current
    // unit.
    for (int i = 0; i < m_fields.size(); ++i)
        m_lines.append(Line{i, false, defaultWidth(m_fields[i].kind, m_centimetres)});
    m_lineSel = m_lines.isEmpty() ? -1 : 0;
}

void FieldListComposer::exclude() {
    if (m_lineSel < 0)
        return;
    // An in-line line goes alone, while a normal line takes its in-line followers with it.
    const int end = m_lines[m_lineSel].inLine ? m_lineSel + 1 : groupEnd(m_lineSel);
    m_lines.remove(m_lineSel, end - m_lineSel);
    // The selection keeps its index, moves back to the new last line when past the end, and
    // becomes -1 when nothing is left.
    if (m_lines.isEmpty())
        m_lineSel = -1;
    else if (m_lineSel >= m_lines.size())
        m_lineSel = int(m_lines.size()) - 1;
}

void FieldListComposer::excludeAll() {
    m_lines.clear();
    m_lineSel = -1;
}

void FieldListComposer::moveUp() {
    if (m_lineSel <= 0)
        return;
    // An in-line line only swaps with an in-line line above it, so it never leaves its group or
    // passes its head.
    if (m_lines[m_lineSel].inLine) {
        if (m_lines[m_lineSel - 1].inLine) {
            m_lines.swapItemsAt(m_lineSel, m_lineSel - 1);
            --m_lineSel;
        }
        return;
    }
    const int start = m_lineSel;
    const int end = groupEnd(start);
    // The group moves to the start of the group above. With [A, +a1, B, +b1] and B selected,
    // before = 0, giving [B, +b1, A, +a1] with selection 0.
    const int before = groupStart(start - 1);
    const QList<Line> group = m_lines.mid(start, end - start);
    m_lines.remove(start, end - start);
    for (int i = 0; i < group.size(); ++i)
        m_lines.insert(before + i, group[i]);
    m_lineSel = before;
}

void FieldListComposer::moveDown() {
    if (m_lineSel < 0 || m_lineSel + 1 >= m_lines.size())
        return;
    if (m_lines[m_lineSel].inLine) {
        if (m_lines[m_lineSel + 1].inLine) {
            m_lines.swapItemsAt(m_lineSel, m_lineSel + 1);
            ++m_lineSel;
        }
        return;
    }
    const int start = m_lineSel;
    const int end = groupEnd(start);
    if (end >= m_lines.size())
        return;
    // The group lands where the next group ended once the group is removed. With [A, +a1, B, +b1,
    // C] and A selected, end = 2, nextEnd = 4 and at = 2, giving [B, +b1, A, +a1, C].
    const int nextEnd = groupEnd(end);
    const QList<Line> group = m_lines.mid(start, end - start);
    m_lines.remove(start, end - start);
    const int at = nextEnd - int(group.size());
    for (int i = 0; i < group.size(); ++i)
        m_lines.insert(at + i, group[i]);
    m_lineSel = at;
}

bool FieldListComposer::widthShown(bool columnsLayout) const {
    return columnsLayout && m_lineSel >= 0 && !m_lines[m_lineSel].inLine;
}

QString FieldListComposer::widthText() const {
    if (m_lineSel < 0)
        return {};
    // 'g' with 15 digits gives no trailing zeros: 381 shows as 3.81 and 200 as 2.
    QString text = QString::number(m_lines[m_lineSel].width / 100.0, 'g', 15);
    text.replace(QLatin1Char('.'), systemDecimal());
    return text;
}

QString FieldListComposer::cutToTwoDecimals(const QString &text) {
    const qsizetype at = text.indexOf(systemDecimal());
    // Counts characters after the first separator and cuts without rounding: "3.816" becomes
    // "3.81".
    if (at < 0 || text.size() - at - 1 <= 2)
        return text;
    return text.left(at + 3);
}

QString FieldListComposer::setWidthText(const QString &text) {
    const QString kept = cutToTwoDecimals(text);
    if (m_lineSel >= 0 && !m_lines[m_lineSel].inLine) {
        QString plain = kept;
        plain.replace(systemDecimal(), QLatin1Char('.'));
        bool ok = false;
        const double v = plain.toDouble(&ok);
        // The value is clamped to 0 through ReportRec::kMaxWidth. The cut text is returned even
        // when no normal line is selected.
        m_lines[m_lineSel].width = ok ? qBound(0, roundedHundredths(v), ReportRec::kMaxWidth) : 0;
    }
    return kept;
}

void FieldListComposer::convertWidths(bool toCentimetres) {
    for (Line &l : m_lines)
        if (!l.inLine)
            l.width = roundedHundredths(toCentimetres ? l.width / 100.0 * 2.54 : l.width / 100.0 / 2.54);
    m_centimetres = toCentimetres;
}

QList<int> FieldListComposer::labelFields() const {
    QList<int> out;
    int line = 0;
    for (const Line &l : m_lines) {
        if (!l.inLine || line == 0)
            ++line;
        // [A(0), +B(2), C(1)] gives 100, 102 and 201.
        out << l.field + 100 * line;
    }
    return out;
}

void FieldListComposer::setLabelFields(const QList<int> &values) {
    QList<Line> lines;
    int previous = -1;
    for (const int v : values) {
        const int field = v % 100;
        const int line = v / 100;
        // Negative values and fields beyond the field list are skipped, and previous is then left
        // unchanged.
        if (v < 0 || field >= m_fields.size())
            continue;
        // A value shares the line of the kept value before it when their line numbers match. The
        // first kept value is always normal, and every width is 0.
        lines.append(Line{field, !lines.isEmpty() && line == previous, 0});
        previous = line;
    }
    setLines(lines);
}

void FieldListComposer::setColumns(const ReportRec &definition) {
    QList<Line> lines;
    for (int i = 0; i < definition.columnCount(); ++i) {
        const bool inLine = definition.isInLine(i);
        // Stored widths of in-line columns are ignored.
        lines.append(Line{definition.columnField(i), inLine, inLine ? 0 : definition.columnWidth(i)});
    }
    setLines(lines);
}

void FieldListComposer::writeColumns(ReportRec &definition) const {
    definition.clearColumns();
    for (const Line &l : m_lines) {
        definition.addColumn(l.field, l.inLine ? 0 : l.width);
        // The in-line mark goes on the column just added.
        definition.setInLine(definition.columnCount() - 1, l.inLine);
    }
}

} // namespace gb::printing
