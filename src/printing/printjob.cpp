/*
 * Lays out report pages and runs the page loop. MemoText wraps text into lines that fit a width,
 * using a font measure. PrintJob keeps a current font, a vertical position m_y in inches, tab
 * stops and a status text. Its print and draw methods append operations to the current PageRecord,
 * which exists from the first beginPage until run ends. run calls beforePrinting once, then for
 * each page pageHeader, printPage and pageFooter before handing the page to the sink. It stops
 * when printPage returns false or the job is aborted, and calls afterPrinting even after a
 * failure, turning exceptions into a Failed result with their message kept.
 */
#include "printing/printjob.h"

#include "printing/pagestore.h"

#include <QtMath>
#include <exception>

namespace gb::printing {

namespace {
// Positions compared with this much slack: a line that ends exactly at the margin fits.
constexpr double kEpsilon = 1e-6;
} // namespace

void MemoText::set(const QString &text, double left, double right, const FontMeasure &measure) {
    m_lines.clear();
    m_left = left;
    // A right edge left of the left edge is treated as zero width.
    const double width = qMax(0.0, right - left);
    QString normalised = text;
    // CRLF is converted first, then any lone CR, so all three line-ending styles split paragraphs.
    // Trailing newlines are dropped so they add no empty lines, and text that is then empty yields
    // no lines.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (normalised.endsWith(QLatin1Char('\n')))
        normalised.chop(1);
    if (normalised.isEmpty())
        return;
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QString line;
        // Splitting on single spaces turns a run of spaces into empty words, which still add a
        // space to the line.
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (measure.width(candidate) <= width + kEpsilon) {
                line = candidate;
                continue;
            }
            // The words gathered so far become a line before the word that overflowed.
            if (!line.isEmpty())
                m_lines << line;
            // A word wider than the space is broken between letters; every line takes at
            // least one letter, so even no width at all makes progress.
            QString rest = word;
            while (measure.width(rest) > width + kEpsilon && rest.size() > 1) {
                int n = 1;
                // n grows while the next longer prefix still fits. With room for "abc" but not
                // "abcd", the word "abcdef" yields the line "abc" and leaves "def".
                while (n < rest.size() && measure.width(rest.left(n + 1)) <= width + kEpsilon)
                    ++n;
                m_lines << rest.left(n);
                rest = rest.mid(n);
            }
            // Whatever remains of the word starts the next line and can be joined by the following
            // words.
            line = rest;
        }
        // Each paragraph ends with one line, so an empty paragraph produces an empty line.
        m_lines << line;
    }
}

PrintJob::PrintJob(const PageSetup &setup)
    : m_setup(setup), m_pageWidth(setup.pageWidth()), m_pageHeight(setup.pageHeight()) {}

PrintJob::~PrintJob() = default;

void PrintJob::setStatusFormat(const QString &format) {
    m_statusFormat = format;
    if (statusChanged)
        statusChanged(statusText());
}

void PrintJob::setStatusLine(int line, const QString &text) {
    if (line < 0 || line > 1)
        return;
    m_statusLines[line] = text;
    if (statusChanged)
        statusChanged(statusText());
}

QString PrintJob::statusText() const {
    QString out;
    for (qsizetype i = 0; i < m_statusFormat.size(); ++i) {
        const QChar c = m_statusFormat[i];
        if (c == QLatin1Char('%') && i + 1 < m_statusFormat.size()) {
            const QChar k = m_statusFormat[i + 1];
            if (k == QLatin1Char('p')) {
                out += QString::number(m_pageNumber);
                ++i;
                continue;
            }
            if (k == QLatin1Char('0') || k == QLatin1Char('1')) {
                out += m_statusLines[k.unicode() - '0'];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void PrintJob::setFont(const FontSpec &font) {
    m_font = font;
}

const FontMeasure &PrintJob::measure() const {
    // The last-used measure is checked first, then the list; a new measure is kept for the rest of
    // the job. The shared_ptr keeps returned references valid when the list grows.
    if (m_measureIndex >= 0 && m_measures[m_measureIndex].first == m_font)
        return *m_measures[m_measureIndex].second;
    for (qsizetype i = 0; i < m_measures.size(); ++i)
        if (m_measures[i].first == m_font) {
            m_measureIndex = int(i);
            return *m_measures[i].second;
        }
    m_measures.append({m_font, std::make_shared<FontMeasure>(m_font)});
    m_measureIndex = int(m_measures.size()) - 1;
    return *m_measures.last().second;
}

void PrintJob::firstLine() {
    m_y = m_setup.top;
    m_tabIndex = 0;
}

int PrintJob::linesLeft() const {
    const double h = lineHeight();
    if (h <= 0)
        return 0;
    // For example, a bottom edge of 10, a y of 1 and a line height of 0.2 give 45 lines. kEpsilon
    // keeps a quotient such as 44.9999 from dropping to 44.
    return qMax(0, int(qFloor((bottomEdge() - m_y) / h + kEpsilon)));
}

void PrintJob::newLine() {
    m_y += lineHeight();
    m_tabIndex = 0;
}

int PrintJob::fontId() {
    return m_page->fontIndex(m_font);
}

void PrintJob::printAt(double x, const QString &text) {
    if (!m_page || text.isEmpty())
        return;
    // fontId registers the current font with the page, so each text op carries the font it was
    // measured with.
    m_page->addText(x, m_y, textWidth(text), text, fontId());
}

void PrintJob::printCentered(double x, const QString &text) {
    printAt(x - textWidth(text) / 2, text);
}

void PrintJob::printAligned(double y, Align align, const QString &text) {
    const double saved = m_y;
    // The position is swapped in only for this call, so the running line position is unchanged
    // afterwards.
    m_y = y;
    const double w = textWidth(text);
    switch (align) {
    case Align::Left: printAt(leftMargin(), text); break;
    case Align::Center: printAt((leftMargin() + rightEdge() - w) / 2, text); break;
    case Align::Right: printAt(rightEdge() - w, text); break;
    }
    m_y = saved;
}

void PrintJob::clearTabs() {
    m_tabs.clear();
    m_tabIndex = 0;
}

void PrintJob::addTab(TabStop tab, std::optional<double> x) {
    // Without an explicit x, a tab starts where the previous one ends, and the first starts at the
    // left margin.
    if (x)
        tab.x = *x;
    else
        tab.x = m_tabs.isEmpty() ? leftMargin() : m_tabs.last().end();
    tab.width = qMax(0.0, tab.width);
    m_tabs.append(tab);
}

void PrintJob::printTab(const QString &text, std::optional<double> width) {
    // The index still advances, so later calls on the same line stay matched to their tabs.
    if (m_tabIndex >= m_tabs.size() || !m_page) {
        ++m_tabIndex;
        return;
    }
    const TabStop &t = m_tabs[m_tabIndex++];
    const double h = lineHeight();
    const QRectF cell(t.x, m_y, t.width, h);
    // The shade is added first so the text and rules are drawn over it.
    if (t.shade > 0)
        m_page->addShade(cell, t.shade);
    if (!text.isEmpty()) {
        // A width given by the caller replaces the measured one when aligning.
        const double w = width ? *width : textWidth(text);
        double x = t.innerStart();
        if (t.align == Align::Center)
            x = t.innerStart() + (t.innerWidth() - w) / 2;
        else if (t.align == Align::Right)
            x = t.innerStart() + t.innerWidth() - w;
        m_page->addText(x, m_y, w, text, fontId());
    }
    if (t.lineLeft)
        m_page->addLine(cell.left(), cell.top(), cell.left(), cell.bottom(), 0, penColor);
    if (t.lineRight)
        m_page->addLine(cell.right(), cell.top(), cell.right(), cell.bottom(), 0, penColor);
    if (t.lineTop)
        m_page->addLine(cell.left(), cell.top(), cell.right(), cell.top(), 0, penColor);
    if (t.lineBottom)
        m_page->addLine(cell.left(), cell.bottom(), cell.right(), cell.bottom(), 0, penColor);
}

int PrintJob::printMemo(const MemoText &memo, int from, int count) {
    int i = qMax(0, from);
    const int end = qMin(memo.lineCount(), i + qMax(0, count));
    for (; i < end; ++i) {
        printAt(memo.left(), memo.lines()[i]);
        m_y += lineHeight();
    }
    return i;
}

void PrintJob::drawImage(const QRectF &rect, const QImage &image) {
    if (m_page && !image.isNull() && rect.width() > 0 && rect.height() > 0)
        m_page->addImage(rect, image);
}

void PrintJob::drawLine(double x1, double y1, double x2, double y2, double penWidth) {
    if (m_page)
        m_page->addLine(x1, y1, x2, y2, penWidth, penColor);
}

void PrintJob::beginPage() {
    m_page = std::make_unique<PageRecord>();
    m_page->paperWidth = m_pageWidth;
    m_page->paperHeight = m_pageHeight;
    m_bodyStart = 0;
    ++m_pageNumber;
    m_y = m_setup.top;
    m_tabIndex = 0;
}

void PrintJob::finishPage(PageSink &sink) {
    sink.addPage(*m_page);
    ++m_pagesDone;
}

JobResult PrintJob::run(PageSink &sink, const Handlers &handlers) {
    m_aborted = false;
    m_error.clear();
    m_pageNumber = 0;
    m_pagesDone = 0;
    JobResult result = JobResult::Completed;
    try {
        if (handlers.beforePrinting)
            handlers.beforePrinting();
        // A font taller than the printable height is rejected before any page, since no page could
        // ever hold a line.
        if (m_setup.printableHeight() < lineHeight() - kEpsilon)
            throw std::runtime_error("The report's font is too large: not one line fits between the top "
                                     "and bottom margins.");
        int emptyPages = 0;
        bool more = true;
        while (more && !m_aborted) {
            beginPage();
            if (handlers.pageHeader)
                handlers.pageHeader();
            // Operations before this index belong to the header. The body check happens before the
            // footer so footer operations do not count.
            m_bodyStart = m_page->ops.size();
            more = handlers.printPage ? handlers.printPage() : false;
            const bool placedSomething = bodyStarted();
            if (handlers.pageFooter)
                handlers.pageFooter();
            finishPage(sink);
            // Two pages in a row with nothing in the body while printPage still asks for more
            // would repeat forever, so the job fails instead.
            emptyPages = placedSomething ? 0 : emptyPages + 1;
            if (more && emptyPages >= 2)
                throw std::runtime_error("Nothing more of the report fits on a page: a font or a picture is "
                                         "too large for the page.");
            if (betweenPages)
                betweenPages();
        }
        // Pages already handed to the sink stay there when the job is canceled.
        if (m_aborted)
            result = JobResult::Canceled;
    } catch (const std::exception &e) {
        m_error = QString::fromLocal8Bit(e.what());
        result = JobResult::Failed;
    }
    // afterPrinting runs after success, cancellation or failure. Its exception fails the job, but
    // an earlier message is kept.
    try {
        if (handlers.afterPrinting)
            handlers.afterPrinting();
    } catch (const std::exception &e) {
        if (m_error.isEmpty())
            m_error = QString::fromLocal8Bit(e.what());
        result = JobResult::Failed;
    }
    // Releasing the page makes drawing calls after run find no page.
    m_page.reset();
    return result;
}

} // namespace gb::printing
