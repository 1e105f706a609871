/*
 * Prints a summary table page by page through a PrintJob, and separately prints a chart image on
 * one page. run gives printPage to the job as its page handler, and the job calls it again
 * whenever it returns true. Each page sets up four tab columns again, prints the headers, then
 * prints groups while lines remain. m_next carries the position from page to page, and the totals
 * follow on the page where the last group fits with a line to spare.
 */
#include "printing/summaryrenderer.h"

namespace gb::printing {

SummaryRenderer::SummaryRenderer(const store::Summary &summary, const QStringList &headers,
                                 const QString &title)
    : m_summary(summary), m_headers(headers), m_title(title) {
    // Pads the headers to at least four, one per tab set up in printPage, so that a short list
    // prints blanks in the missing columns.
    while (m_headers.size() < 4)
        m_headers << QString();
}

PageSetup SummaryRenderer::pageSetup(const QString &title) {
    PageSetup setup;
    setup.title = title;
    return setup;
}

JobResult SummaryRenderer::run(PrintJob &job, PageSink &sink) {
    m_job = &job;
    // Resetting the position lets a second run start again from the first group.
    m_next = 0;
    m_totalsDone = false;
    PrintJob::Handlers h;
    h.beforePrinting = [&job] { job.setStatusFormat(PrintJob::kDefaultStatusFormat); };
    h.printPage = [this] { return printPage(); };
    const JobResult result = job.run(sink, h);
    m_job = nullptr;
    return result;
}

bool SummaryRenderer::printPage() {
    using store::Summary;
    PrintJob &job = *m_job;
    job.firstLine();
    if (job.pageNumber() == 1) {
        FontSpec big{QStringLiteral("Arial"), 14};
        big.bold = true;
        job.setFont(big);
        job.printCentered((job.leftMargin() + job.rightEdge()) / 2, m_title);
        job.newLine();
        job.setFont(FontSpec{QStringLiteral("Arial"), 10});
        job.newLine();
        job.newLine();
    }
    // The group text takes what the three numbers leave.
    const double width = job.rightEdge() - job.leftMargin();
    // Each number column is 1.3 wide, or a fifth of the printable width when that is less. For a
    // width of 6, that gives 1.2 each and leaves 2.4 for the text column.
    const double numberWidth = qMin(1.3, width / 5);
    job.clearTabs();
    TabStop first;
    first.x = job.leftMargin();
    first.width = width - 3 * numberWidth;
    job.addTab(first);
    for (int c = 1; c < 4; ++c) {
        TabStop t;
        t.x = job.leftMargin() + first.width + (c - 1) * numberWidth;
        t.width = numberWidth;
        t.align = Align::Right;
        job.addTab(t);
    }
    FontSpec bold{QStringLiteral("Arial"), 10};
    bold.bold = true;
    job.setFont(bold);
    job.firstTab();
    for (const QString &h : m_headers)
        job.printTab(h.trimmed());
    job.newLine();
    job.setFont(FontSpec{QStringLiteral("Arial"), 10});
    const QList<Summary::Group> &groups = m_summary.groups();
    // The loop stops when the groups run out or the page is full; m_next then points to the group
    // the next page starts with.
    while (m_next < groups.size() && job.linesLeft() >= 1) {
        const Summary::Group &g = groups[m_next++];
        job.firstTab();
        job.printTab(g.text);
        job.printTab(Summary::countText(g.count));
        job.printTab(Summary::sumText(g.sum));
        job.printTab(Summary::percentText(m_summary.percentOf(g)));
        job.newLine();
    }
    // Returning true asks for another page. If the last group took the page's final line, the
    // totals move to a fresh page, under repeated headers.
    if (m_next < groups.size() || job.linesLeft() < 1)
        return true;
    job.firstTab();
    job.printTab(QStringLiteral("Total :"));
    job.printTab(Summary::countText(m_summary.totalCount()));
    job.printTab(Summary::sumText(m_summary.totalSum()));
    m_totalsDone = true;
    return false;
}

JobResult printChart(PrintJob &job, PageSink &sink, const QImage &chart) {
    PrintJob::Handlers h;
    h.printPage = [&job, &chart] {
        const double w = job.pageWidth(), ph = job.pageHeight();
        const double width = w - 2 * (w / 10);
        // A chart with zero width gets zero height instead of a division by zero.
        const double height = chart.width() > 0 ? width * chart.height() / chart.width() : 0;
        job.drawImage(QRectF(w / 10, ph / 10, width, height), chart);
        return false;
    };
    return job.run(sink, h);
}

} // namespace gb::printing
