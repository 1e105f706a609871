/*
 * Lays out a report definition over a table's records through a PrintJob. The constructor reads
 * the definition's switches, and run installs the page handlers. beforePrinting builds one Entry
 * per printable column, with its table column, width, tab, kind, caption and running total, trims
 * columns past the printable width and starts the record walk. Each page goes to printRows or
 * printColumns, which print until the page is full and return true for another page. They keep
 * where they stopped in m_resume, the memo state, m_picturesDrawn and the totals phase.
 * afterPrinting puts the walk's letter range back.
 */
#include "printing/reportrenderer.h"

#include "platform/dbase/table.h"
#include "printing/fieldvalue.h"
#include "settings/datetext.h"
#include "settings/smallfiles.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QLocale>
#include <QtMath>
#include <cmath>

namespace gb::printing {

namespace {

// All lengths are in inches. kLabelGap follows the widest caption in the rows layout, and
// kCellMargin pads grid cells. Rows-layout pictures are kRowPictureWidth wide, column pictures are
// inset by kPictureInset on each side, and a column trimmed below kMinColumnWidth is dropped.
constexpr double kLabelGap = 0.1;
constexpr double kCellMargin = 0.04;
constexpr double kRowPictureWidth = 2.2;
constexpr double kPictureInset = 0.1;
constexpr double kEpsilon = 1e-6;
constexpr double kMinColumnWidth = 0.05;

} // namespace

// One printed column of this job. In-line entries have no width and share the tab of the entry
// before them, whose text they follow.
struct ReportRenderer::Entry {
    int field = 1;  // 1 .. 23
    int column = 2; // in the data table
    bool inLine = false;
    double width = 0; // inches
    int tab = 0;
    FieldKind kind = FieldKind::Text;
    int decimals = 0;
    QString caption;
    QString datePattern;
    // Summed over the printed records only while totals are on.
    long double total = 0;
    int memoLine = 0; // columns: the memo's next line, 0 when not in the middle of it
    std::shared_ptr<MemoText> memo;
};

ReportRenderer::ReportRenderer(const ReportRec &definition, const ReportSource &source)
    : m_def(definition), m_source(source) {
    m_font = reportFontOf(definition);
    m_title = definition.title.left(kTitleLength);
    m_fieldNames = definition.fieldNames == ReportRec::PrintFieldNames;
    m_rows = definition.layout == ReportRec::Rows;
    // The grid is drawn only in the columns layout.
    m_grid = !m_rows && definition.grid == ReportRec::PrintGrid;
    m_totals = definition.totals == ReportRec::TotalNumbers;
    // A source with no date gets today's date, fixed once for the whole job.
    if (!m_source.today.isValid())
        m_source.today = QDate::currentDate();
}

ReportRenderer::~ReportRenderer() = default;

PageSetup ReportRenderer::pageSetupOf(const ReportRec &d) {
    PageSetup s;
    // Measures are stored in the definition's unit; dividing by 2.54 turns centimetres into
    // inches, so a margin of "2.54" in centimetres becomes 1 inch.
    const double unit = d.units == ReportRec::Centimeters ? 2.54 : 1.0;
    switch (d.paperSize) {
    case ReportRec::Letter: s.paperCode = paper::Letter; break;
    case ReportRec::Legal: s.paperCode = paper::Legal; break;
    case ReportRec::A4: s.paperCode = paper::A4; break;
    case ReportRec::Envelope10: s.paperCode = paper::Envelope10; break;
    default: s.paperCode = paper::Custom; break;
    }
    s.width = ReportRec::readMeasure(d.pageWidth) / unit;
    s.height = ReportRec::readMeasure(d.pageHeight) / unit;
    s.landscape = d.orientation == ReportRec::Landscape;
    s.left = ReportRec::readMeasure(d.marginLeft) / unit;
    s.right = ReportRec::readMeasure(d.marginRight) / unit;
    s.top = ReportRec::readMeasure(d.marginTop) / unit;
    s.bottom = ReportRec::readMeasure(d.marginBottom) / unit;
    s.title = d.title.left(kTitleLength);
    return s;
}

FontSpec ReportRenderer::reportFontOf(const ReportRec &d) {
    FontSpec f;
    f.family = d.fontName.isEmpty() ? QStringLiteral("Arial") : d.fontName;
    f.pointSize = d.fontSize > 0 ? d.fontSize : 10;
    f.bold = d.fontStyle & ReportRec::Bold;
    f.italic = d.fontStyle & ReportRec::Italic;
    f.underline = d.fontStyle & ReportRec::Underline;
    f.strikeOut = d.fontStyle & ReportRec::StrikeOut;
    const uint32_t bgr = uint32_t(d.fontColor);
    // The stored colour keeps red in the low byte, so 0x000000FF gives qRgb(255, 0, 0).
    f.color = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return f;
}

QString ReportRenderer::checkPage(const ReportRec &d) {
    // In the definition's unit; the named papers bring their own size.
    const PageSetup s = pageSetupOf(d);
    const double unit = d.units == ReportRec::Centimeters ? 2.54 : 1.0;
    const double width = s.pageWidth() * unit;
    const double height = s.pageHeight() * unit;
    // Each direction must leave at least one unit between the margins, within a small tolerance.
    // For example, a width of 8.5 with margins of 4 and 4 leaves 0.5 and returns kMarginsTooWide.
    if (width - ReportRec::readMeasure(d.marginLeft) - ReportRec::readMeasure(d.marginRight) < 1.0 - kEpsilon)
        return kMarginsTooWide;
    if (height - ReportRec::readMeasure(d.marginTop) - ReportRec::readMeasure(d.marginBottom) <
        1.0 - kEpsilon)
        return kMarginsTooHigh;
    return QString();
}

QString ReportRenderer::formatNumber(long double value, int decimals) {
    // Any positive decimals count gives exactly two places; otherwise none.
    const int places = decimals > 0 ? 2 : 0;
    // Infinite and NaN values print as 0.
    if (!std::isfinite(double(value)))
        value = 0;
    QString digits = QString::number(double(std::fabs(value)), 'f', places);
    // The system's separators, looked up once.
    static const std::pair<QString, QString> separators = [] {
        const QLocale locale = QLocale::system();
        QString g = locale.groupSeparator();
        QString p = locale.decimalPoint();
        if (p.isEmpty())
            p = QStringLiteral(".");
        // When the locale has no group separator, or it equals the decimal point, the other of "."
        // and "," is used, so groups never read as a decimal point.
        if (g.isEmpty() || g == p)
            g = p == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
        return std::pair{g, p};
    }();
    const QString &group = separators.first;
    const QString &point = separators.second;
    QString whole = places ? digits.left(digits.size() - places - 1) : digits;
    const QString fraction = places ? digits.right(places) : QString();
    // Groups are inserted from the right. For example, whole "1234567" becomes "1234,567" and then
    // "1,234,567", so -1234567.891 with decimals prints "-1,234,567.89" under a dot locale.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, group);
    QString out = whole;
    if (places)
        out += point + fraction;
    // The value counts as zero when every digit but the point is '0'. So -0.001 prints "0.00" with
    // no minus sign.
    const bool zero = digits.count(QLatin1Char('0')) + (places ? 1 : 0) == digits.size();
    if (value < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// --- the record set

long double ReportRenderer::numberOf(const Entry &e) const {
    const dbase::DbfTable &t = *m_source.table;
    // An empty field adds 0 to the total.
    return t.isEmpty(e.column) ? 0.0L : static_cast<long double>(t.asFloat(e.column));
}

QString ReportRenderer::formatted(const Entry &e) const {
    return fieldText(*m_source.table, e.column, e.kind, e.decimals, e.datePattern, m_dateSeparator);
}

QString ReportRenderer::valueWithFollowers(int i, bool trimmed) const {
    QString value = formatted(m_entries[i]);
    if (trimmed)
        value = trimmedRight(value);
    // Each following in-line entry is appended after two spaces, so "Smith" followed by "John"
    // gives "Smith  John".
    for (int j = i + 1; j < m_entries.size() && m_entries[j].inLine; ++j) {
        QString more = formatted(m_entries[j]);
        if (trimmed)
            more = trimmedRight(more);
        value += QStringLiteral("  ") + more;
    }
    return value;
}

QImage ReportRenderer::pictureOf(const Entry &e) const {
    const QByteArray bytes = m_source.table->asBytes(e.column);
    // Empty or unreadable bytes give a null image, which the callers skip or draw as nothing.
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

QString ReportRenderer::dateText() const {
    return QLocale::system().toString(m_source.today, QLocale::ShortFormat);
}

// --- the job

JobResult ReportRenderer::run(PrintJob &job, PageSink &sink) {
    // m_job is set only for the duration of the job; every handler reaches the job through it.
    m_job = &job;
    PrintJob::Handlers h;
    h.beforePrinting = [this] { beforePrinting(); };
    h.pageHeader = [this] { pageHeader(); };
    h.pageFooter = [this] { pageFooter(); };
    h.printPage = [this] { return m_rows ? printRows() : printColumns(); };
    h.afterPrinting = [this] { afterPrinting(); };
    const JobResult result = job.run(sink, h);
    m_job = nullptr;
    return result;
}

void ReportRenderer::beforePrinting() {
    PrintJob &job = *m_job;
    job.setStatusFormat(PrintJob::kDefaultStatusFormat);
    job.setStatusLine(0, QString());
    job.setStatusLine(1, QString());
    // run ends the job as failed with this message.
    if (!m_source.table || !m_source.table->isOpen())
        throw std::runtime_error("The database is not open.");
    dbase::DbfTable &t = *m_source.table;

    // The entries of this job.
    m_entries.clear();
    m_dateSeparator = settings::systemDateSeparator();
    int tab = -1;
    for (int i = 0; i < m_def.columnCount(); ++i) {
        Entry e;
        e.field = m_def.columnField(i) + 1;
        // The data column is one past the field number, so stored field 0 is field 1 in table
        // column 2.
        e.column = e.field + 1;
        if (e.column >= t.fieldCount())
            continue; // a field this table does not have
        // A first kept column flagged in line has nothing to join, so it becomes a column of its
        // own.
        e.inLine = m_def.isInLine(i) && !m_entries.isEmpty();
        const double unit = m_def.units == ReportRec::Centimeters ? 2.54 : 1.0;
        // Widths are hundredths of the unit, so 150 in centimetres is 1.5 / 2.54, about 0.59 inch.
        e.width = e.inLine ? 0 : m_def.columnWidth(i) / 100.0 / unit;
        if (!e.inLine)
            ++tab;
        e.tab = tab;
        e.kind = fieldKindOf(t.field(e.column).type);
        e.decimals = t.field(e.column).decimals;
        e.caption = m_source.schema ? m_source.schema->caption(e.field) : QString();
        e.datePattern =
            m_source.schema ? m_source.schema->datePattern(e.field) : settings::dateFormatPattern(0);
        m_entries.append(std::move(e));
    }
    if (!m_rows) {
        // Columns past the printable width: the first one that overflows ends at the right
        // margin, the ones after it are left out of this job.
        const double printable = job.rightEdge() - job.leftMargin();
        double sum = 0;
        for (int i = 0; i < m_entries.size(); ++i) {
            sum += m_entries[i].width;
            // Example: with 6.5 inches printable and widths 3, 3 and 1, the sum reaches 7 at the
            // third column. That column is cut to 0.5, its in-line followers stay, and every later
            // column goes.
            if (sum > printable + kEpsilon) {
                m_entries[i].width = qMax(0.0, m_entries[i].width - (sum - printable));
                int keep = i + 1;
                while (keep < m_entries.size() && m_entries[keep].inLine)
                    ++keep;
                // A column cut to nothing would print nothing (a memo a letter a line): it goes
                // too.
                if (m_entries[i].width < kMinColumnWidth)
                    keep = i;
                m_entries.resize(keep);
                break;
            }
        }
    }
    m_hasMemo = m_hasPicture = false;
    int numeric = 0;
    for (const Entry &e : m_entries) {
        m_hasMemo |= e.kind == FieldKind::Memo && !e.inLine;
        m_hasPicture |= e.kind == FieldKind::Picture && !e.inLine;
        numeric += e.kind == FieldKind::Numeric && !e.inLine ? 1 : 0;
    }
    // Without a numeric column there is nothing to total, so the totals phase never starts.
    if (numeric == 0)
        m_totals = false;
    // All page-to-page state is reset here, so a renderer can run another job.
    m_totalsPhase = m_totalsHeading = false;
    m_nextTotal = 0;
    m_resume = 0;
    m_picturesDrawn = false;
    m_rowMemo.reset();
    m_rowMemoLine = 0;
    job.setFont(m_font);

    // The walk is started last, so an error earlier in this method leaves no letter range lifted.
    m_walk.start(m_source);

    // The label width of the rows layout.
    if (m_rows) {
        // Values start after the widest caption of the non-in-line entries plus the gap.
        const FontMeasure labels(m_font);
        double widest = 0;
        for (const Entry &e : m_entries)
            if (!e.inLine)
                widest = qMax(widest, labels.width(e.caption));
        m_labelWidth = widest + kLabelGap;
    }
}

void ReportRenderer::afterPrinting() {
    m_walk.finish();
}

void ReportRenderer::pageHeader() {
    PrintJob &job = *m_job;
    // The date and page number use a small font on the line just above the top margin.
    const FontSpec small{QStringLiteral("Arial"), 8};
    if (m_def.pageNumbers == ReportRec::PageNumbersTop) {
        job.setFont(small);
        job.printAligned(job.headerLineY(), Align::Left, QStringLiteral("Date ") + dateText());
        job.printAligned(job.headerLineY(), Align::Right,
                         QStringLiteral("Page ") + QString::number(job.pageNumber()));
    }
    job.firstLine();
    // The title prints on page 1, or on every page when titleMode is TitleAllPages.
    if (!m_title.isEmpty() && (job.pageNumber() == 1 || m_def.titleMode == ReportRec::TitleAllPages)) {
        FontSpec big{QStringLiteral("Arial"), 24};
        big.underline = true;
        job.setFont(big);
        // On the paper's centre, not the centre between the margins.
        job.printCentered(job.pageWidth() / 2, m_title);
        // The first newLine steps down the title's height. The second, in the report font, leaves
        // one blank line before the body.
        job.newLine();
        job.setFont(m_font);
        job.newLine();
    } else {
        job.setFont(m_font);
    }
}

void ReportRenderer::pageFooter() {
    PrintJob &job = *m_job;
    if (m_def.pageNumbers != ReportRec::PageNumbersBottom)
        return;
    // The footer prints below the bottom margin, then restores the position and font the body
    // left.
    const double y = job.y();
    const FontSpec saved = job.font();
    job.setFont(FontSpec{QStringLiteral("Arial"), 8});
    job.printAligned(job.footerLineY(), Align::Left, QStringLiteral("Date ") + dateText());
    job.printAligned(job.footerLineY(), Align::Right,
                     QStringLiteral("Page ") + QString::number(job.pageNumber()));
    job.setFont(saved);
    job.setY(y);
}

// --- the rows layout

void ReportRenderer::printLabel(const QString &caption) {
    PrintJob &job = *m_job;
    FontSpec label = m_font;
    // Captions are always black, italic and underlined in the report's family and size, whatever
    // the report colour.
    label.color = qRgb(0, 0, 0);
    label.italic = true;
    label.underline = true;
    job.setFont(label);
    job.printAt(job.leftMargin(), caption);
    job.setFont(m_font);
}

bool ReportRenderer::printRows() {
    PrintJob &job = *m_job;
    job.setStatusLine(0, kStatusPage);
    // Once every record is printed, later pages carry only the totals.
    if (m_totalsPhase)
        return printRowTotals();
    const int last = int(m_entries.size()) - 1;
    // One record per loop pass, its entries from m_resume on. A record cut by the page end keeps
    // its entry index, so the next page continues that record.
    while (job.linesLeft() >= 1 && !m_walk.atEnd()) {
        for (int i = m_resume; i <= last; ++i) {
            // The last entry of a record may take the page's last line; the others leave one
            // for what follows. On a page with nothing on it yet everything goes ahead.
            const bool room = job.linesLeft() > 1 || (i == last && job.linesLeft() == 1);
            if (!room && job.bodyStarted()) {
                m_resume = i;
                return true;
            }
            if (!printRowEntry(i)) {
                m_resume = i;
                return true;
            }
        }
        // After a record, the next one begins on a new line only while the page has a line for it.
        m_resume = 0;
        m_walk.next();
        if (!m_walk.atEnd() && job.linesLeft() >= 1)
            job.newLine();
    }
    if (!m_walk.atEnd())
        return true;
    if (!m_totals)
        return false;
    m_totalsPhase = true;
    return printRowTotals();
}

bool ReportRenderer::printRowEntry(int i) {
    PrintJob &job = *m_job;
    Entry &e = m_entries[i];
    // In-line entries were already printed after the entry they follow.
    if (e.inLine)
        return true;
    const double valueX = m_fieldNames ? job.leftMargin() + m_labelWidth : job.leftMargin();
    switch (e.kind) {
    case FieldKind::Memo: {
        // A memo split across pages keeps its broken lines in m_rowMemo. On the later page its
        // label line prints an empty caption.
        const bool continuing = m_rowMemo != nullptr;
        if (!continuing) {
            m_rowMemo = std::make_unique<MemoText>();
            m_rowMemo->set(m_source.table->asString(e.column), valueX, job.rightEdge(), job.measure());
            m_rowMemoLine = 0;
        }
        if (m_fieldNames && job.linesLeft() >= 1)
            printLabel(continuing ? QString() : e.caption);
        // An empty memo takes only its label line.
        if (m_rowMemo->lineCount() == 0) {
            m_rowMemo.reset();
            if (job.linesLeft() >= 1)
                job.newLine();
            return true;
        }
        const int left = job.linesLeft();
        const int need = m_rowMemo->lineCount() - m_rowMemoLine;
        m_rowMemoLine = job.printMemo(*m_rowMemo, m_rowMemoLine, qMin(left, need));
        if (need > left)
            return false;
        m_rowMemo.reset();
        m_rowMemoLine = 0;
        return true;
    }
    case FieldKind::Picture: {
        const QImage image = pictureOf(e);
        double w = kRowPictureWidth;
        // The height follows the image's aspect, so a 400×300 picture is 1.65 inches high.
        double h = image.width() > 0 ? kRowPictureWidth * image.height() / image.width() : 0;
        const double space = job.linesLeft() * job.lineHeight();
        // A picture taller than the lines left moves to the next page when the body has started.
        // On an empty page it shrinks instead: with 9 inches of space and a height of 11, the
        // width becomes 2.2 × 9 / 11 = 1.8.
        if (h > space + kEpsilon) {
            if (job.bodyStarted()) {
                job.setY(job.bottomEdge()); // the picture starts the next page
                return false;
            }
            // Taller than a whole page: made to fit.
            w = w * space / h;
            h = space;
        }
        if (m_fieldNames)
            printLabel(e.caption);
        job.drawImage(QRectF(valueX, job.y(), w, h), image);
        // The position moves past the picture, and then one more line.
        job.setY(job.y() + h);
        job.newLine();
        return true;
    }
    default: break;
    }
    if (e.kind == FieldKind::Numeric && m_totals)
        e.total += numberOf(e);
    const QString value = valueWithFollowers(i, false);
    if (m_fieldNames) {
        printLabel(e.caption);
        job.printAt(job.leftMargin() + m_labelWidth, value);
    } else {
        job.printAt(job.leftMargin(), value);
    }
    job.newLine();
    return true;
}

bool ReportRenderer::printRowTotals() {
    PrintJob &job = *m_job;
    // The heading takes a blank line, the heading line and another blank line, hence the check for
    // room.
    if (!m_totalsHeading) {
        // The heading goes with the first totals: on the next page when this one is nearly full.
        if (job.linesLeft() <= 4 && job.bodyStarted())
            return true;
        job.newLine();
        FontSpec heading = m_font;
        heading.color = qRgb(0, 0, 0);
        heading.bold = heading.underline = true;
        job.setFont(heading);
        job.printAt(job.leftMargin(), kTotals);
        job.newLine();
        job.newLine();
        job.setFont(m_font);
        m_totalsHeading = true;
    }
    // m_nextTotal persists, so a totals list cut by the page end resumes with the next total.
    for (; m_nextTotal < m_entries.size(); ++m_nextTotal) {
        const Entry &e = m_entries[m_nextTotal];
        if (e.inLine || e.kind != FieldKind::Numeric)
            continue;
        // An empty page prints at least one total, so the job always makes progress.
        if (job.linesLeft() < 1 && job.bodyStarted())
            return true;
        printLabel(e.caption);
        job.printAt(job.leftMargin() + m_labelWidth, formatNumber(e.total, e.decimals));
        job.newLine();
    }
    return false;
}

// --- the columns layout

void ReportRenderer::setColumnTabs(bool header) {
    PrintJob &job = *m_job;
    // There is one tab per non-in-line entry, each placed after the last. Header tabs are boxed on
    // all sides and centred with the grid; body tabs get side lines and the cell margin.
    job.clearTabs();
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        if (e.inLine)
            continue;
        TabStop t;
        t.width = e.width;
        if (header) {
            t.align = m_grid ? Align::Center : Align::Left;
            t.lineLeft = t.lineRight = t.lineTop = t.lineBottom = m_grid;
        } else {
            // A numeric column is right-aligned unless in-line text follows it in the same cell.
            const bool followed = i + 1 < m_entries.size() && m_entries[i + 1].inLine;
            t.align = e.kind == FieldKind::Numeric && !followed ? Align::Right : Align::Left;
            t.margin = m_grid ? kCellMargin : 0;
            t.lineLeft = t.lineRight = m_grid;
        }
        job.addTab(t);
    }
}

void ReportRenderer::drawRowRule(double y) {
    PrintJob &job = *m_job;
    if (job.tabCount() == 0)
        return;
    // The rule spans from the first tab's left edge to the last tab's right edge.
    job.drawLine(job.tab(0).x, y, job.tab(job.tabCount() - 1).end(), y);
}

double ReportRenderer::pictureHeight(const Entry &e, double rowTop, bool *scaled) const {
    const QImage image = pictureOf(e);
    if (scaled)
        *scaled = false;
    // An image that is null or has no size gets no height and is not drawn.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return 0;
    // For example, a 2.2-inch column leaves 2.0 inches for the picture, so a 400×300 image is 1.5
    // inches high. It is clipped to end one line above the bottom margin.
    const double width = qMax(0.0, e.width - 2 * kPictureInset);
    const double height = width * image.height() / image.width();
    // The picture ends one line above the bottom margin at the lowest.
    const double limit = m_job->bottomEdge() - m_job->lineHeight();
    if (rowTop + height > limit) {
        if (scaled)
            *scaled = true;
        return qMax(0.0, limit - rowTop);
    }
    return height;
}

void ReportRenderer::printColumnTotals() {
    PrintJob &job = *m_job;
    FontSpec bold = m_font;
    bold.bold = true;
    job.setFont(bold);
    job.firstTab();
    bool first = true;
    for (const Entry &e : m_entries) {
        if (e.inLine)
            continue;
        QString text;
        // Numeric columns show their totals. The label appears only when the first column is not
        // numeric, and other cells stay empty.
        if (e.kind == FieldKind::Numeric)
            text = formatNumber(e.total, e.decimals);
        else if (first)
            text = kTotals;
        // Text is cut from the right, letter by letter, until it fits the cell's inner width.
        const TabStop &t = job.tab(job.tabIndex());
        while (!text.isEmpty() && job.textWidth(text) > t.innerWidth() + kEpsilon)
            text.chop(1);
        job.printTab(text);
        first = false;
    }
    job.newLine();
    if (m_grid)
        drawRowRule(job.y());
    job.setFont(m_font);
}

bool ReportRenderer::printColumns() {
    PrintJob &job = *m_job;
    job.setStatusLine(0, kStatusPage);
    if (m_entries.isEmpty())
        return false;
    // The heading row is repeated at the top of every page, the totals page included.
    if (m_fieldNames) {
        setColumnTabs(true);
        FontSpec heading = m_font;
        heading.color = qRgb(0, 0, 0);
        heading.bold = true;
        heading.underline = !m_grid;
        job.setFont(heading);
        job.firstTab();
        for (const Entry &e : m_entries) {
            if (e.inLine)
                continue;
            const TabStop &t = job.tab(job.tabIndex());
            QString caption = e.caption;
            // Captions are cut until they are strictly narrower than the cell.
            while (!caption.isEmpty() && job.textWidth(caption) >= t.innerWidth())
                caption.chop(1);
            job.printTab(caption);
        }
        job.newLine();
        job.setFont(m_font);
    } else if (m_grid) {
        setColumnTabs(true);
        drawRowRule(job.y());
    }
    setColumnTabs(false);
    // A page started for the totals gets its heading, then the totals row.
    if (m_totalsPhase) {
        printColumnTotals();
        return false;
    }
    const double lh = job.lineHeight();
    bool rowsOnPage = false;
    // A memo is in progress while any entry holds a next line other than 0. The row then continues
    // on the next page without reprinting its text cells.
    auto memoInProgress = [this] {
        for (const Entry &e : m_entries)
            if (e.memoLine > 0)
                return true;
        return false;
    };
    while (job.linesLeft() >= 1 && !m_walk.atEnd()) {
        const double rowTop = job.y();
        // The row's top is fixed before anything prints, because memos and pictures all start from
        // it.
        const bool continuing = memoInProgress();
        // A row whose picture does not fit below what is on the page starts the next page;
        // at the top of a page it goes ahead with its pictures made smaller.
        if (m_hasPicture && !m_picturesDrawn && rowsOnPage) {
            bool fits = true;
            for (const Entry &e : m_entries) {
                bool scaled = false;
                if (e.kind == FieldKind::Picture && !e.inLine)
                    pictureHeight(e, rowTop, &scaled);
                fits = fits && !scaled;
            }
            if (!fits) {
                job.setY(job.bottomEdge());
                break;
            }
        }
        double lowest = rowTop;
        bool textPrinted = false;
        if (!continuing) {
            job.firstTab();
            for (int i = 0; i < m_entries.size(); ++i) {
                Entry &e = m_entries[i];
                if (e.inLine)
                    continue;
                // Memo and picture cells are filled after the text row, from the same top.
                if (e.kind == FieldKind::Memo || e.kind == FieldKind::Picture) {
                    job.skipTab();
                    continue;
                }
                if (e.kind == FieldKind::Numeric && m_totals)
                    e.total += numberOf(e);
                QString value = valueWithFollowers(i, true);
                // The measured width is passed to printTab so the text is not measured again.
                const double inner = job.tab(job.tabIndex()).innerWidth();
                double width = job.textWidth(value);
                while (!value.isEmpty() && width > inner + kEpsilon) {
                    value.chop(1);
                    width = job.textWidth(value);
                }
                job.printTab(value, width);
            }
            textPrinted = true;
            lowest = rowTop + lh;
        }
        if (m_hasMemo) {
            for (Entry &e : m_entries) {
                if (e.kind != FieldKind::Memo || e.inLine)
                    continue;
                if (continuing && e.memoLine == 0)
                    continue; // done on an earlier page
                if (!continuing) {
                    const TabStop &t = job.tab(e.tab);
                    e.memo = std::make_shared<MemoText>();
                    e.memo->set(m_source.table->asString(e.column), t.innerStart(),
                                t.innerStart() + t.innerWidth(), job.measure());
                    e.memoLine = 0;
                }
                // Every memo starts at the row's top, and lowest tracks the deepest one.
                job.setY(rowTop);
                const int next = job.printMemo(*e.memo, e.memoLine, job.linesLeft());
                e.memoLine = next >= e.memo->lineCount() ? 0 : next;
                lowest = qMax(lowest, job.y());
            }
            job.setY(lowest);
        }
        // Pictures are drawn once per record, even when its memo spans pages; the flag clears when
        // the walk moves on.
        if (m_hasPicture && !m_picturesDrawn) {
            for (const Entry &e : m_entries) {
                if (e.kind != FieldKind::Picture || e.inLine)
                    continue;
                const QImage image = pictureOf(e);
                const double h = pictureHeight(e, rowTop, nullptr);
                if (image.isNull() || h <= 0)
                    continue;
                const double fullWidth = qMax(0.0, e.width - 2 * kPictureInset);
                const double natural = fullWidth * image.height() / image.width();
                // When the height was clipped, the width shrinks by the same ratio, keeping the
                // picture's aspect.
                const double w = natural > 0 ? fullWidth * h / natural : 0;
                const TabStop &t = job.tab(e.tab);
                job.drawImage(QRectF(t.innerStart() + kPictureInset, rowTop, w, h), image);
                // Each picture leaves one line of space below it.
                lowest = qMax(lowest, rowTop + h + lh);
            }
            m_picturesDrawn = true;
            job.setY(lowest);
        }
        const bool inProgress = memoInProgress();
        if (job.y() < rowTop + lh - kEpsilon && (textPrinted || !inProgress))
            job.setY(rowTop + lh); // the row takes a line at least
        if (m_grid && !inProgress && job.y() > rowTop + lh + kEpsilon) {
            // The sides of the cells down to the row's lowest memo or picture.
            for (int n = 0; n < job.tabCount(); ++n) {
                const TabStop &t = job.tab(n);
                job.drawLine(t.x, rowTop, t.x, job.y());
                job.drawLine(t.end(), rowTop, t.end(), job.y());
            }
        }
        // The walk moves to the next record only once every memo of the row is done.
        if (!inProgress) {
            m_walk.next();
            m_picturesDrawn = false;
        }
        // The rule closes the row, or closes the cells at the page end when a memo breaks off with
        // no lines left.
        if (m_grid && (!inProgress || job.linesLeft() == 0))
            drawRowRule(job.y());
        rowsOnPage = true;
        job.firstTab();
        // A row cut by the page end asks for the next page at once.
        if (inProgress)
            return true;
        // In one-record mode only one row is printed.
        if (m_source.oneRecord)
            break;
    }
    // Records or memo lines still to print need another page.
    if (!m_walk.atEnd() || memoInProgress())
        return true;
    if (!m_totals)
        return false;
    m_totalsPhase = true;
    // With no line left for the totals, the next page prints them through m_totalsPhase.
    if (job.linesLeft() < 1)
        return true;
    printColumnTotals();
    return false;
}

} // namespace gb::printing
