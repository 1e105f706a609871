#pragma once

#include "printing/printjob.h"
#include "store/summary.h"

#include <QImage>
#include <QStringList>

namespace gb::printing {

// Prints a summary: its title centred, two empty lines, the four headers, a line per group and
// the totals, page after page.
class SummaryRenderer {
public:
    SummaryRenderer(const store::Summary &summary, const QStringList &headers, const QString &title);
    JobResult run(PrintJob &job, PageSink &sink);
    static PageSetup pageSetup(const QString &title);

private:
    bool printPage();

    const store::Summary &m_summary;
    QStringList m_headers;
    QString m_title;
    PrintJob *m_job = nullptr;
    int m_next = 0; // the next group; past the last: the totals
    bool m_totalsDone = false;
};

// Prints a picture of a chart on one page: from a tenth of the page's width and height in, as
// wide as eight tenths of the width and as high as its proportions give.
JobResult printChart(PrintJob &job, PageSink &sink, const QImage &chart);

} // namespace gb::printing
