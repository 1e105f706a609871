/*
 * Turns a label definition into LabelSettings in inches and prints it page by page through a
 * PrintJob. run checks the sheet geometry and hands three handlers to the job. beforePrinting
 * resolves each included line to a table column and chains same-line fields onto the entry before
 * them. printPage lays out the grid and moves the RecordWalk on after each label and its copies.
 * afterPrinting releases the logo and the walk. m_y carries the vertical position inside the
 * current label between printLabel, printRecord and printCut, while m_copy and m_firstPage carry
 * state from page to page.
 */
#include "printing/labelrenderer.h"

#include "platform/dbase/table.h"
#include "printing/fieldvalue.h"
#include "settings/datetext.h"
#include "settings/smallfiles.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace gb::printing {

namespace {

// Tolerance in inches for comparing lengths, so rounding in measures read from text does not
// reject a sheet that fits exactly.
constexpr double kEpsilon = 1e-6;
// Inches left free at a label's right edge when memo text is wrapped.
constexpr double kMemoRightGap = 0.1;
// Largest corner radius, in inches, of a rounded label outline.
constexpr double kCornerRadius = 0.1;
// Resolution assumed for an image that records none.
constexpr double kDefaultDpi = 96.0;

} // namespace

struct LabelRenderer::Entry {
    // Negated once the entry follows another on its line, which makes printRecord skip it.
    int field = 1;  // 1 .. 23
    int column = 2; // in the data table
    FieldKind kind = FieldKind::Text;
    int decimals = 0;
    QString datePattern;
    // Indices into m_entries of the fields appended to this one's text, each after a space.
    QList<int> followers; // the entries printed on this one's line
};

// --- the settings

int LabelSettings::countOf(const QString &text) {
    // Both the locale's group separator and a comma are removed, so "1,000" reads as 1000. Any
    // other stray character makes the count 0.
    QString digits = text.trimmed();
    digits.remove(QLocale::system().groupSeparator());
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

FontSpec LabelSettings::fontOf(const QString &name, uint8_t style, int size, int32_t bgrColor) {
    FontSpec f;
    f.family = name.isEmpty() ? QStringLiteral("Arial") : name;
    f.pointSize = size > 0 ? size : 10;
    f.bold = style & 0x1;
    f.italic = style & 0x2;
    f.underline = style & 0x4;
    f.strikeOut = style & 0x8;
    // The colour is stored as 0x00BBGGRR: 0x000000FF has its red byte lowest and becomes pure red.
    const uint32_t bgr = uint32_t(bgrColor);
    f.color = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return f;
}

LabelSettings LabelSettings::of(const LabelRec &d, int copies) {
    LabelSettings s;
    // A definition in centimetres has every length divided by 2.54, so a width of "5.08" becomes 2
    // inches.
    const double unit = d.units == LabelRec::Centimeters ? 2.54 : 1.0;
    auto inches = [unit](const QString &text) { return ReportRec::readMeasure(text) / unit; };
    s.shape = d.labelShape;
    s.labelWidth = inches(d.labelWidth);
    s.labelHeight = inches(d.labelHeight);
    s.pitchAcross = inches(d.pitchAcross);
    s.pitchDown = inches(d.pitchDown);
    s.sheetLeft = inches(d.sheetLeft);
    s.sheetTop = inches(d.sheetTop);
    s.across = countOf(d.across);
    s.down = countOf(d.down);
    switch (d.paperSize) {
    case LabelRec::Letter: s.page.paperCode = paper::Letter; break;
    case LabelRec::Legal: s.page.paperCode = paper::Legal; break;
    case LabelRec::A4: s.page.paperCode = paper::A4; break;
    default: s.page.paperCode = paper::Custom; break;
    }
    s.page.width = inches(d.pageWidth);
    s.page.height = inches(d.pageHeight);
    s.page.landscape = d.orientation == LabelRec::Landscape;
    // The sheet offset is measured from the paper's edge, so the page has no margins.
    s.page.left = s.page.right = s.page.top = s.page.bottom = 0;
    s.page.title = QStringLiteral("Labels");
    s.bodyLeft = inches(d.bodyLeft);
    s.bodyTop = inches(d.bodyTop);
    s.headerLeft = inches(d.headerLeft);
    s.headerTop = inches(d.headerTop);
    s.logoLeft = inches(d.logoLeft);
    s.logoTop = inches(d.logoTop);
    bool ok = false;
    const int from = d.fromLabel.trimmed().toInt(&ok);
    // A start label that is unreadable or below 1 falls back to the first label.
    s.fromLabel = ok && from >= 1 ? from : 1;
    s.copies = qMax(1, copies);
    s.recordsPerLabel = qMax(1, d.recordsPerLabel);
    s.bodyFont = fontOf(d.bodyFontName, d.bodyFontStyle, d.bodyFontSize, d.bodyFontColor);
    s.headerFont = fontOf(d.headerFontName, d.headerFontStyle, d.headerFontSize, d.headerFontColor);
    s.headerLines = d.headerLines;
    s.logoFile = d.logoFile;
    // An entry joins the previous line when its line number equals that of the last non-negative
    // entry. The entries 100, 201 and 205 give fields 0, 1 and 5, with 5 printed on the line of 1.
    int previous = -1;
    for (const int32_t v : d.labelFields) {
        if (v < 0)
            continue;
        const int line = v / LabelRec::kLinePitch;
        s.lines.append({v % LabelRec::kLinePitch, !s.lines.isEmpty() && line == previous, 0});
        previous = line;
    }
    return s;
}

// --- the checks

QString LabelRenderer::checkGeometry(const LabelSettings &s) {
    // The size and counts must be positive. A pitch is needed only when more than one label runs
    // in its direction.
    if (s.labelWidth <= kEpsilon || s.labelHeight <= kEpsilon || s.across <= 0 || s.down <= 0)
        return kBadGeometry;
    if ((s.across > 1 && s.pitchAcross <= kEpsilon) || (s.down > 1 && s.pitchDown <= kEpsilon))
        return kBadGeometry;
    if (s.sheetLeft < -kEpsilon || s.sheetTop < -kEpsilon)
        return kBadGeometry;
    // The far edge of the last label: 3 across at a pitch of 2.75 from 0.1875, with a width of
    // 2.625, ends at 8.3125, inside a page 8.5 inches wide.
    const double right = s.sheetLeft + (s.across - 1) * s.pitchAcross + s.labelWidth;
    const double bottom = s.sheetTop + (s.down - 1) * s.pitchDown + s.labelHeight;
    if (right > s.page.pageWidth() + kEpsilon || bottom > s.page.pageHeight() + kEpsilon)
        return kBadGeometry;
    return QString();
}

QSizeF LabelRenderer::naturalSize(const QImage &image) {
    if (image.isNull())
        return {};
    // Dots per metre times 0.0254 gives dots per inch, so 3780 gives about 96.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : kDefaultDpi;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : kDefaultDpi;
    return {image.width() / dpiX, image.height() / dpiY};
}

// --- the job

LabelRenderer::LabelRenderer(const LabelSettings &settings, const ReportSource &source)
    : m_settings(settings), m_source(source) {
    if (!m_source.today.isValid())
        m_source.today = QDate::currentDate();
}

LabelRenderer::~LabelRenderer() = default;

JobResult LabelRenderer::run(PrintJob &job, PageSink &sink) {
    const QString problem = checkGeometry(m_settings);
    if (!problem.isEmpty()) {
        // The caller checks first; a job that reaches here anyway prints nothing.
        return JobResult::Failed;
    }
    // The handlers reach the job through m_job, which is set only while job.run is active.
    m_job = &job;
    PrintJob::Handlers h;
    h.beforePrinting = [this] { beforePrinting(); };
    h.printPage = [this] { return printPage(); };
    h.afterPrinting = [this] { afterPrinting(); };
    const JobResult result = job.run(sink, h);
    m_job = nullptr;
    return result;
}

QString LabelRenderer::formatted(const Entry &e) const {
    // The field's text as fieldText formats it for the entry's kind, decimals and date pattern,
    // using the date separator read in beforePrinting.
    return trimmedRight(
        fieldText(*m_source.table, e.column, e.kind, e.decimals, e.datePattern, m_dateSeparator));
}

void LabelRenderer::beforePrinting() {
    PrintJob &job = *m_job;
    job.setStatusFormat(QStringLiteral("Printing Labels Page %p"));
    if (!m_source.table || !m_source.table->isOpen())
        throw std::runtime_error("The database is not open.");
    dbase::DbfTable &t = *m_source.table;

    m_entries.clear();
    m_dateSeparator = settings::systemDateSeparator();
    for (const FieldListComposer::Line &line : m_settings.lines) {
        Entry e;
        // Settings number fields from 0 and entries from 1, and the table column is one further
        // on: field 0 of the settings is entry field 1 in column 2.
        e.field = line.field + 1;
        e.column = e.field + 1;
        // A field the table does not have is dropped, and an in-line field after it then joins
        // whichever entry came last.
        if (e.column >= t.fieldCount())
            continue;
        e.kind = fieldKindOf(t.field(e.column).type);
        e.decimals = t.field(e.column).decimals;
        e.datePattern =
            m_source.schema ? m_source.schema->datePattern(e.field) : settings::dateFormatPattern(0);
        // The new entry's index is the list size before the append. A follower is formatted only
        // as text, so a memo or picture there is turned into a text field.
        if (line.inLine && !m_entries.isEmpty()) {
            m_entries.last().followers << int(m_entries.size());
            e.kind = e.kind == FieldKind::Memo || e.kind == FieldKind::Picture ? FieldKind::Text : e.kind;
            m_entries.append(e);
            m_entries.last().field = -e.field; // printed with the line before it
        } else {
            m_entries.append(e);
        }
    }

    m_walk.start(m_source);
    // Resetting these makes the start label apply to the first page of each run and starts the
    // copy count at zero.
    m_firstPage = true;
    m_copy = 0;
    m_logo = QImage();
    if (!m_settings.logoFile.isEmpty() && QFileInfo::exists(m_settings.logoFile))
        m_logo = QImage(m_settings.logoFile);
    job.setFont(m_settings.bodyFont);
}

void LabelRenderer::afterPrinting() {
    m_logo = QImage();
    m_walk.finish();
}

bool LabelRenderer::printPage() {
    const LabelSettings &s = m_settings;
    const bool first = m_firstPage;
    // Cleared before the end check, so only the first page of the run honours the start label.
    m_firstPage = false;
    // When no record is left, nothing is drawn and false is returned.
    if (m_walk.atEnd())
        return false;
    PageRecord *page = m_job->currentPage();
    for (int row = 0; row < s.down; ++row) {
        for (int column = 0; column < s.across; ++column) {
            const int number = row * s.across + column + 1;
            const double x = s.sheetLeft + column * s.pitchAcross;
            const double y = s.sheetTop + row * s.pitchDown;
            const QRectF rect(x, y, s.labelWidth, s.labelHeight);
            // Each position's outline is drawn, including those skipped before the start label, up
            // to the label at which the records run out.
            switch (s.shape) {
            case LabelRec::Rectangle: page->addBox(rect, 0); break;
            case LabelRec::Round: page->addEllipse(rect, 0); break;
            default:
                // Rounded corners use 0.1 inch, or a quarter of the shorter side on a small label:
                // a 0.3 by 0.2 label gives 0.05.
                page->addRoundBox(rect, qMin(kCornerRadius, qMin(s.labelWidth, s.labelHeight) / 4), 0);
                break;
            }
            if (first && number < s.fromLabel)
                continue; // left blank; no copy counted
            page->setClip(rect);
            // The record before printing. printLabel may move on through several records, and a
            // further copy goes back here to print the same ones again.
            const uint32_t start = m_source.table->recno();
            printLabel(x, y);
            page->setClip(QRectF());
            // The next position: another copy of the same records, or the records after them.
            if (++m_copy < s.copies) {
                // In one-record mode, or when the start was record 0, the table is not moved back.
                if (!m_source.oneRecord && start != 0)
                    m_source.table->gotoRecno(start);
                continue;
            }
            m_copy = 0;
            m_walk.next(); // in one-record mode, the end
            if (m_walk.atEnd())
                return false;
        }
    }
    // True while records remain, so that another page follows.
    return !m_walk.atEnd();
}

void LabelRenderer::printCut(double x, double y, double left, const QString &text) {
    PrintJob &job = *m_job;
    // A line whose top is at or below the label's bottom is not printed; the clip set in printPage
    // cuts a line that only starts inside.
    if (m_y >= m_settings.labelHeight - kEpsilon)
        return;
    const double room = m_settings.labelWidth - left;
    QString shown = text;
    double width = job.textWidth(shown);
    // Characters come off the end one at a time, each one's width subtracted, until the text fits
    // between left and the label's right edge. The text may end up empty.
    while (!shown.isEmpty() && width > room + kEpsilon) {
        width -= job.textWidth(shown.right(1));
        shown.chop(1);
    }
    job.setY(y + m_y);
    job.printAt(x + left, shown);
}

void LabelRenderer::printLabel(double x, double y) {
    PrintJob &job = *m_job;
    const LabelSettings &s = m_settings;

    // Header lines print in the header font from headerTop, each moving m_y down by that font's
    // line height; an empty line still takes its height.
    if (!s.headerLines.isEmpty()) {
        job.setFont(s.headerFont);
        m_y = s.headerTop;
        for (const QString &line : s.headerLines) {
            printCut(x, y, s.headerLeft, line);
            m_y += job.lineHeight();
        }
    }

    // The body starts only when its corner lies inside the label.
    if (s.bodyLeft < s.labelWidth && s.bodyTop < s.labelHeight) {
        m_y = s.bodyTop;
        // In one-record mode a label holds exactly one record, whatever recordsPerLabel says.
        const int perLabel = m_source.oneRecord ? 1 : s.recordsPerLabel;
        for (int n = 0; n < perLabel && !m_walk.atEnd(); ++n) {
            printRecord(x, y);
            if (n + 1 < perLabel) {
                // The last record printed stays current when no other follows.
                const uint32_t here = m_source.table->recno();
                m_walk.next();
                if (m_walk.atEnd()) {
                    if (here != 0)
                        m_source.table->gotoRecno(here);
                    break;
                }
                // Half a body line separates the records on one label.
                m_y += job.lineHeight() / 2;
            }
        }
    }

    // The logo is drawn after the text, at its natural size from its own corner, and only when
    // that corner lies inside the label.
    if (!m_logo.isNull() && s.logoLeft < s.labelWidth && s.logoTop < s.labelHeight)
        job.drawImage(QRectF(QPointF(x + s.logoLeft, y + s.logoTop), naturalSize(m_logo)), m_logo);
}

void LabelRenderer::printRecord(double x, double y) {
    PrintJob &job = *m_job;
    const LabelSettings &s = m_settings;
    // The body font is set for each record because the header lines switch the job's font.
    job.setFont(s.bodyFont);
    const double lh = job.lineHeight();
    for (const Entry &e : m_entries) {
        if (e.field < 0)
            continue; // printed on the line of the one before
        switch (e.kind) {
        case FieldKind::Memo: {
            MemoText memo;
            // Memo text is wrapped between bodyLeft and 0.1 inch short of the label's right edge.
            // Lines past the bottom are not printed but still move m_y on.
            memo.set(m_source.table->asString(e.column), s.bodyLeft, s.labelWidth - kMemoRightGap,
                     job.measure());
            for (const QString &line : memo.lines()) {
                if (m_y < s.labelHeight - kEpsilon) {
                    job.setY(y + m_y);
                    job.printAt(x + s.bodyLeft, line);
                }
                m_y += lh;
            }
            break;
        }
        case FieldKind::Picture: {
            const QByteArray bytes = m_source.table->asBytes(e.column);
            // An empty or unreadable picture still takes both of its half-line gaps.
            const QImage image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
            const double gap = lh / 2;
            m_y += gap;
            if (!image.isNull()) {
                const QSizeF size = naturalSize(image);
                job.drawImage(QRectF(QPointF(x + s.bodyLeft, y + m_y), size), image);
                m_y += size.height();
            }
            m_y += gap;
            break;
        }
        default: {
            QString text = formatted(e);
            // Followers join the line, each after one space, and the whole line is then cut to the
            // width.
            for (const int f : e.followers)
                text += QLatin1Char(' ') + formatted(m_entries[f]);
            printCut(x, y, s.bodyLeft, text);
            m_y += lh;
            break;
        }
        }
    }
}

} // namespace gb::printing
