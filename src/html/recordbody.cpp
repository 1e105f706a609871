/*
 * Writes the records of a site as HTML, either as table rows or as paragraphs. The constructor
 * matches each selected field to a table column by its caption and works out its colours, looks,
 * alignment and encoded cell lines once, so each record only reuses them. A block is written in
 * three steps: blockStart, then record once per current table row, then blockEnd with blockStart's
 * result. tableStart clears the column totals that value adds up and blockEnd writes. The group
 * trackers belong to the caller and carry the last group values and counters across blocks and
 * pages.
 */
#include "html/recordbody.h"

#include "html/htmldata.h"
#include "platform/dbase/table.h"
#include "platform/image/imagefile.h"
#include "settings/datetext.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include <QDir>

namespace gb::html {

namespace {

// Only the end is trimmed; leading blanks of a text field stay in the value.
QString trimmedRight(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    s.truncate(n);
    return s;
}

// Captions match case-insensitively and the first match wins.
int captionPosition(const QStringList &captions, const QString &label) {
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i].compare(label, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An empty colour gives no attribute at all, so callers can append the result without checking.
QString bgcolor(const QString &color) {
    return color.isEmpty() ? QString() : QLatin1String(" BGCOLOR=\"") + color + QLatin1Char('"');
}

// A value that could not be produced; the record goes on with the next field.
struct ValueFailure {};

} // namespace

// Any type letter not listed here, a blank included, gives Other, which writes no value.
ValueKind valueKindOf(char type) {
    switch (type) {
    case 'C': return ValueKind::Text;
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'O': return ValueKind::Numeric;
    case 'D':
    case 'T':
    case '@': return ValueKind::Date;
    case 'M': return ValueKind::Memo;
    case 'B':
    case 'G': return ValueKind::Picture;
    default: return ValueKind::Other;
    }
}

RecordBody::RecordBody(const HtmlData &def, const RecordSource &source, const QString &siteFolder,
                       GroupTrackers &trackers)
    : m_def(def), m_source(source), m_siteFolder(siteFolder), m_trackers(trackers) {
    const dbase::DbfTable &t = *m_source.table;
    const QStringList &captions = m_source.schema->captions;
    // A caption's column is its position plus kFirstFieldColumn. A caption that is not found, or
    // whose column lies past the table's last field, gives -1.
    auto columnOf = [&](const QString &label) {
        const int p = captionPosition(captions, label);
        const int column = p < 0 ? -1 : store::kFirstFieldColumn + p;
        return column < t.fieldCount() ? column : -1;
    };
    m_tabular = def.bodyFormat == HtmlData::Tabular;
    for (const DataField &d : def.fields) {
        const int column = columnOf(d.fieldName);
        if (column < 0)
            continue; // its label is gone
        Field f;
        f.def = &d;
        f.position = column - store::kFirstFieldColumn;
        f.column = column;
        f.kind = valueKindOf(t.field(column).type);
        // The link target is the URL field at the same index in urlFields as this field's name in
        // linkFields. A name without such a partner leaves linkColumn at -1.
        for (int c = 0; c < def.linkFields.size(); ++c)
            if (def.linkFields[c].compare(d.fieldName, Qt::CaseInsensitive) == 0) {
                if (c < def.urlFields.size())
                    f.linkColumn = columnOf(def.urlFields[c]);
                break;
            }
        // With individual attributes each field uses its own label and data attributes and
        // colours; otherwise it uses the definition's shared ones.
        const AttributeSet &labelAttr = def.individualAttr ? d.labelAttr : def.labelAttr;
        const AttributeSet &dataAttr = def.individualAttr ? d.dataAttr : def.dataAttr;
        f.labelCentered = labelAttr.centered;
        f.labelLook = LookLines::of(labelAttr);
        f.valueLook = LookLines::of(dataAttr);
        const Color headerColor = def.individualAttr ? d.labelTableColor : def.labelTableColor;
        // A header colour equal to the data table colour adds no BGCOLOR to the header cell.
        if (headerColor != def.dataTableColor)
            f.headerColor = colorText(headerColor);
        // The alternate colour is set from the header colour even where headerColor was left
        // empty. Every second row therefore always carries an explicit BGCOLOR.
        f.alternateColor = colorText(headerColor);
        if (def.individualAttr && d.dataTableColor != def.dataTableColor)
            f.valueColor = colorText(d.dataTableColor);
        const bool numeric = f.kind == ValueKind::Numeric;
        // Numbers are right-aligned unless the label is centred.
        f.cellTag = numeric && !f.labelCentered ? QStringLiteral("<TD ALIGN=RIGHT") : QStringLiteral("<TD");
        // The schema numbers its date patterns from 1, hence position + 1.
        f.datePattern = m_source.schema->datePattern(f.position + 1);
        // Both cell lines are built and encoded once per field, so record writes these bytes
        // directly instead of formatting a tag for each row.
        f.cellLine = encodePageText(f.cellTag + bgcolor(f.valueColor) + QLatin1String(">\r\n"));
        f.alternateCellLine = encodePageText(f.cellTag + bgcolor(f.alternateColor) + QLatin1String(">\r\n"));
        // m_anyTotal decides whether blockEnd writes a totals row at all.
        if (numeric && d.total)
            m_anyTotal = true;
        m_fields << f;
    }
    // The group-by lists: "NONE", then every text, numeric and date field in label order.
    auto groupColumn = [&](int choice) {
        // A choice counts only text, numeric and date columns, from 1 and in column order; 0 or
        // less means none. With columns of types C, M and N, choice 2 is the N column, because the
        // memo column is skipped. A choice past the last counted column gives -1.
        if (choice <= 0)
            return -1;
        int n = 0;
        for (int column = store::kFirstFieldColumn; column < t.fieldCount(); ++column) {
            const ValueKind k = valueKindOf(t.field(column).type);
            if (k == ValueKind::Text || k == ValueKind::Numeric || k == ValueKind::Date)
                if (++n == choice)
                    return column;
        }
        return -1;
    };
    m_group1 = groupColumn(def.groupBy1);
    // A second level is only taken when the first level is set.
    m_group2 = m_group1 < 0 ? -1 : groupColumn(def.groupBy2);
    m_dataLook = LookLines::of(def.dataAttr);
    m_groupHeaderLook = LookLines::of(def.groupHeaderAttr);
    m_dataFontTag = fontTag(def.dataAttr);
    m_groupSeparator = m_source.locale.groupSeparator();
    m_decimalPoint = m_source.locale.decimalPoint();
    // With OmitGroupSeparator set, numbers are written without thousands separators.
    if (m_source.locale.numberOptions() & QLocale::OmitGroupSeparator)
        m_groupSeparator.clear();
}

// Numbers come back as the table gives them, without locale separators; only numberText applies
// those. An invalid date gives empty text.
QString RecordBody::valueText(int column) const {
    const dbase::DbfTable &t = *m_source.table;
    switch (valueKindOf(t.field(column).type)) {
    case ValueKind::Text: return trimmedRight(t.asString(column));
    case ValueKind::Numeric: return t.asString(column);
    case ValueKind::Date: {
        const QDate d = t.asDate(column);
        if (!d.isValid())
            return QString();
        // Turns the column back into the 1-based field number the schema's date patterns use.
        const int fieldNumber = column - store::kFirstFieldColumn + 1;
        return dateText(d, m_source.schema->datePattern(fieldNumber));
    }
    case ValueKind::Memo:
    case ValueKind::Picture:
    case ValueKind::Other: break;
    }
    return QString();
}

QString RecordBody::groupValue(int level) const {
    const int column = groupColumn(level);
    return column < 0 ? QString() : valueText(column);
}

// The number with the locale's separators: thousands grouped by three, exactly decimals digits
// after the point.
QString RecordBody::numberText(long double value, int decimals) const {
    // QString::number rounds to decimals digits and writes '-' and '.'; the code below swaps these
    // for the locale's sign and decimal point.
    const QString plain = QString::number(double(value), 'f', decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype wholeEnd = point < 0 ? plain.size() : point;
    const qsizetype wholeStart = negative ? 1 : 0;
    QString out;
    out.reserve(plain.size() + plain.size() / 3 + 2);
    if (negative)
        out += m_source.locale.negativeSign();
    for (qsizetype i = wholeStart; i < wholeEnd; ++i) {
        out += plain[i];
        // left is the count of whole digits still to come, and a separator follows each digit that
        // leaves a multiple of three. For 1234567.5 with 1 decimal, left runs 6 down to 0, giving
        // 1,234,567 then the point and 5.
        const qsizetype left = wholeEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            out += m_groupSeparator;
    }
    if (point >= 0) {
        out += m_decimalPoint;
        out += QStringView(plain).mid(point + 1);
    }
    return out;
}

// A date in a pattern such as "mm/dd/yyyy": each run of a letter is that part of the date with
// zeros in front (its last digits when the number is longer), every other character the date
// separator.
QString RecordBody::dateText(const QDate &date, const QString &pattern) const {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Invalid dates and years before 1 are handed to settings::formatDate instead.
    if (!date.isValid() || year < 1)
        return settings::formatDate(date, pattern, m_source.dateSeparator);
    // Each pattern character yields exactly one output character, so the output has the pattern's
    // length.
    QString out(pattern.size(), Qt::Uninitialized);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('m') && c != QLatin1Char('d') && c != QLatin1Char('y')) {
            out[i++] = m_source.dateSeparator;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern[end] == c)
            ++end;
        int value = c == QLatin1Char('m') ? month : c == QLatin1Char('d') ? day : year;
        // Fills the run from its right end, one digit per character. A short run keeps the last
        // digits: year 2024 in "yy" gives 24, and day 5 in "dd" gives 05.
        for (qsizetype k = end - 1; k >= i; --k) {
            out[k] = QChar(char16_t('0' + value % 10));
            value /= 10;
        }
        i = end;
    }
    return out;
}

QString RecordBody::pictureFile(const Field &f, qint64 n) const {
    QString name;
    // An imgLetter of 0 adds no prefix. For field position 3, record 17 and JPEG the name is
    // "3_17.jpg".
    if (m_def.imgLetter != 0)
        name += QChar(char16_t(m_def.imgLetter));
    name += QString::number(f.position) + QLatin1Char('_') + QString::number(n) +
            (m_def.imgFormat == HtmlData::Jpeg ? QLatin1String(".jpg") : QLatin1String(".gif"));
    return name;
}

// --- blocks

bool RecordBody::blockStart(PageWriter &out, const PageData &page) {
    // The row count restarts with each block, so alternate row colours start over in every block.
    m_rows = 0;
    if (m_group1 >= 0) {
        const QString v = valueText(m_group1);
        // The tracker keeps the last value across blocks and pages. A header and a counter step
        // follow only a change, and a first record differs from the kNoGroup start value.
        if (v != m_trackers.lastGroup1) {
            m_trackers.lastGroup1 = v;
            ++m_trackers.counter1;
            if (m_def.displayGHeader) {
                m_groupHeaderLook.writeOpen(out);
                out.line(escapeText(v) + QLatin1String("<BR>"));
                m_groupHeaderLook.writeClose(out);
            }
        }
    }
    // Level 2 is compared on its own, so a new level-1 value with an unchanged level-2 value
    // writes no level-2 header.
    if (m_group2 >= 0) {
        const QString v = valueText(m_group2);
        if (v != m_trackers.lastGroup2) {
            m_trackers.lastGroup2 = v;
            ++m_trackers.counter2;
            if (m_def.displayGHeader) {
                m_groupHeaderLook.writeOpen(out);
                out.line(escapeText(v));
                m_groupHeaderLook.writeClose(out);
            }
        }
    }
    if (m_tabular) {
        tableStart(out, page);
        return false;
    }
    // Only plain blocks with neither field labels nor individual attributes wrap the whole block
    // in the shared data look. The true result tells blockEnd to close it.
    if (!m_def.individualAttr && !m_def.fieldLabels) {
        m_dataLook.writeOpen(out);
        return true;
    }
    return false;
}

void RecordBody::tableStart(PageWriter &out, const PageData &page) {
    // Totals restart with each table, so a totals row covers only its own block's records.
    for (Field &f : m_fields)
        f.total = 0;
    if (m_def.tableCentered)
        out.line(QStringLiteral("<CENTER>"));
    QString tag = QStringLiteral("<TABLE");
    if (m_def.tableCentered)
        tag += QLatin1String(" ALIGN=CENTER");
    if (m_def.borderWidth > 0)
        tag += QStringLiteral(" BORDER=\"%1\"").arg(m_def.borderWidth);
    // The table gets its own background only when it differs from the page background and the
    // table is not transparent.
    if (m_def.dataTableColor != page.bgndColor && !m_def.transTable)
        tag += bgcolor(colorText(m_def.dataTableColor));
    if (m_def.tableWidth == HtmlData::PercentOfScreen)
        tag += QStringLiteral(" WIDTH=\"%1%\"").arg(m_def.screenWidthPer);
    else if (m_def.tableWidth == HtmlData::InPixels)
        tag += QStringLiteral(" WIDTH=\"%1\"").arg(m_def.screenWidthPix);
    out.line(tag + QLatin1Char('>'));
    // Without table headers the table has no header row.
    if (!m_def.tableHeaders)
        return;
    out.line(QStringLiteral("<TR>"));
    for (const Field &f : m_fields) {
        QString cell = QStringLiteral("<TD");
        if (f.def->width > 0)
            cell += QStringLiteral(" WIDTH=\"%1\"").arg(f.def->width);
        cell += bgcolor(f.headerColor);
        if (f.labelCentered)
            cell += QLatin1String(" ALIGN=CENTER");
        else if (f.kind == ValueKind::Numeric)
            cell += QLatin1String(" ALIGN=RIGHT");
        out.line(cell + QLatin1Char('>'));
        label(out, f);
        out.line(QStringLiteral("</TD>"));
    }
    out.line(QStringLiteral("</TR>"));
}

void RecordBody::label(PageWriter &out, const Field &f) const {
    f.labelLook.writeOpen(out);
    out.line(f.def->caption);
    f.labelLook.writeClose(out);
}

void RecordBody::record(PageWriter &out, qint64 n) {
    if (m_tabular)
        out.bytes("<TR>\r\n");
    ++m_rows;
    for (Field &f : m_fields) {
        if (m_tabular) {
            // With alternate rows on, the 2nd, 4th and further even rows of the block use the
            // alternate cell line.
            out.bytes(m_def.alternateRows && m_rows % 2 == 0 ? f.alternateCellLine : f.cellLine);
            f.valueLook.writeOpen(out);
            value(out, f, n);
            f.valueLook.writeClose(out);
            out.bytes("</TD>\r\n");
        } else {
            out.text(QStringLiteral("<P>"));
            if (m_def.fieldLabels) {
                out.text(QStringLiteral("<DT>"));
                label(out, f);
                out.line(QStringLiteral("<DD>"));
            }
            // With labels or individual attributes each value opens its own look; otherwise the
            // block-wide look opened by blockStart applies.
            const bool look = m_def.fieldLabels || m_def.individualAttr;
            if (look)
                f.valueLook.writeOpen(out);
            value(out, f, n);
            if (look)
                f.valueLook.writeClose(out);
            out.text(QStringLiteral("</P>"));
        }
    }
    if (m_tabular)
        out.bytes("</TR>\r\n");
    else
        out.line(m_def.separateRecords ? QStringLiteral("<HR>") : QStringLiteral("<BR>"));
}

// One field's value. What the record holds is read whole before anything is written, so a value
// that cannot be read leaves nothing half-written behind; a link opened is closed in any case.
void RecordBody::value(PageWriter &out, Field &f, qint64 n) {
    const dbase::DbfTable &t = *m_source.table;
    // linkOpen records whether the anchor was written, so its closing tag follows even when the
    // value fails.
    bool linkOpen = false;
    try {
        if (f.linkColumn >= 0) {
            const QString address = linkAddress(valueText(f.linkColumn));
            if (isLinkableAddress(address)) {
                out.line(QLatin1String("<A HREF=\"") + escapeText(address) + QLatin1String("\">"));
                linkOpen = true;
            }
        }
        switch (f.kind) {
        case ValueKind::Text:
        case ValueKind::Date:
        case ValueKind::Numeric: {
            QString text;
            if (f.kind == ValueKind::Numeric) {
                // An empty numeric value counts as 0, so it adds nothing to the total and is
                // written as zero with the field's decimals.
                const long double v =
                    t.isEmpty(f.column) ? 0.0L : static_cast<long double>(t.asFloat(f.column));
                f.total += v;
                text = numberText(v, f.def->decimals);
            } else {
                text = escapeText(valueText(f.column));
            }
            // An empty value in a table cell is written as <BR> so the cell is not empty; in
            // paragraph form an empty line is written.
            if (!text.isEmpty() || !m_tabular)
                out.line(text);
            else
                out.line(QStringLiteral("<BR>"));
            break;
        }
        case ValueKind::Memo: {
            const QStringList lines = t.memoLines(f.column);
            if (!lines.isEmpty() || !m_tabular) {
                for (const QString &l : lines)
                    out.line(l.isEmpty() ? QStringLiteral("<BR>") : escapeText(l));
            } else {
                out.line(QStringLiteral("<BR>"));
            }
            break;
        }
        case ValueKind::Picture: {
            const QByteArray bytes = t.asBytes(f.column);
            QImage picture;
            // Having no picture bytes is an empty value, not an error; bytes that do not decode
            // count as an error.
            if (!bytes.isEmpty()) {
                picture = image::readImage(bytes);
                if (picture.isNull())
                    throw ValueFailure(); // damaged
            }
            if (picture.isNull()) {
                if (m_tabular)
                    out.line(QStringLiteral("<BR>"));
                break;
            }
            const QString name = pictureFile(f, n);
            // With NoImageFiles no file is written, but the IMG tag still names the file.
            if (m_def.imageFiles != HtmlData::NoImageFiles) {
                const QString path = QDir(m_siteFolder).filePath(name);
                const auto format =
                    m_def.imgFormat == HtmlData::Jpeg ? image::Format::Jpeg : image::Format::Gif;
                if (!image::writeImageFile(picture, path, format))
                    throw ValueFailure();
                m_pictures << path;
            }
            out.line(QLatin1String("<IMG SRC=\"") + fileReference(name) + QLatin1String("\">"));
            break;
        }
        case ValueKind::Other: break;
        }
    } catch (const PageWriteError &) {
        throw;
    } catch (...) {
        ++m_errors;
    }
    if (linkOpen)
        out.line(QStringLiteral("</A>"));
}

void RecordBody::blockEnd(PageWriter &out, bool opened) {
    if (!m_tabular) {
        if (opened)
            m_dataLook.writeClose(out);
        return;
    }
    // The totals row counts as a row, so with alternate rows it takes the colour the next record
    // row would have had.
    if (m_anyTotal) {
        out.line(QStringLiteral("<TR>"));
        ++m_rows;
        for (const Field &f : m_fields) {
            QString cell = f.labelCentered ? QStringLiteral("<TD") : QStringLiteral("<TD ALIGN=RIGHT");
            if (m_def.alternateRows && m_rows % 2 == 0)
                cell += bgcolor(f.alternateColor);
            else
                cell += bgcolor(f.valueColor);
            out.line(cell + QLatin1Char('>') + m_dataFontTag);
            // Fields without a total get a cell holding only the font tags and a line break.
            if (f.kind == ValueKind::Numeric && f.def->total) {
                const QString total = numberText(f.total, f.def->decimals);
                out.line(f.labelCentered ? QLatin1String("<CENTER>") + total + QLatin1String("</CENTER>")
                                         : total);
            }
            out.line(QStringLiteral("</FONT>"));
            out.line(QStringLiteral("<BR></TD>"));
        }
        out.line(QStringLiteral("</TR>"));
    }
    out.line(QStringLiteral("</TABLE>"));
    out.line(QStringLiteral("<BR>"));
    if (m_def.tableCentered)
        out.line(QStringLiteral("</CENTER>"));
}

} // namespace gb::html
