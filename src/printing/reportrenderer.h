#pragma once

#include "printing/printjob.h"
#include "printing/recordwalk.h"
#include "printing/reportrec.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace gb::printing {

// Prints the current report definition: the rows layout (one line per field, records one
// below the other) or the columns layout (a table: a column per field, a row per record),
// with page header and footer, totals and the one-record mode.
class ReportRenderer {
public:
    // Texts the user sees.
    static inline const QString kMarginsTooWide =
        QStringLiteral("Left/Right Margins too large or Page Width too small!");
    static inline const QString kMarginsTooHigh =
        QStringLiteral("Top/Bottom Margins too large or Page Heiht too small!");
    static inline const QString kStatusPage = QStringLiteral("Printing Report Page");
    static inline const QString kTotals = QStringLiteral("Totals:");
    static constexpr int kTitleLength = 31;

    ReportRenderer(const ReportRec &definition, const ReportSource &source);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer &) = delete;
    ReportRenderer &operator=(const ReportRenderer &) = delete;

    // The checks before a job: the warning to show, empty when the page leaves room.
    static QString checkPage(const ReportRec &definition);
    // The page of a definition: paper, orientation, margins in inches, the title as job title.
    static PageSetup pageSetupOf(const ReportRec &definition);
    static FontSpec reportFontOf(const ReportRec &definition);

    // Runs the report through the job into the sink. The table's current record moves (to the
    // end of the record set); the letter-tab range is back when it returns, also after a cancel
    // or an error.
    JobResult run(PrintJob &job, PageSink &sink);

    // A number as reports print it: thousands grouped, two decimals when the field has any.
    static QString formatNumber(long double value, int decimals);

private:
    struct Entry;
    void beforePrinting();
    void afterPrinting();
    void pageHeader();
    void pageFooter();
    bool printRows();
    bool printColumns();
    // rows
    bool printRowEntry(int i); // false: the page ended early in it
    void printLabel(const QString &caption);
    bool printRowTotals();
    // columns
    void setColumnTabs(bool header);
    void printColumnTotals();
    void drawRowRule(double y);
    double pictureHeight(const Entry &e, double rowTop, bool *scaled) const;

    QString formatted(const Entry &e) const;
    QString valueWithFollowers(int i, bool trimmed) const;
    long double numberOf(const Entry &e) const;
    QImage pictureOf(const Entry &e) const;
    QString dateText() const;

    ReportRec m_def;
    ReportSource m_source;
    PrintJob *m_job = nullptr;
    FontSpec m_font;
    QString m_title;
    bool m_fieldNames = true, m_grid = true, m_totals = true, m_rows = false;
    QList<Entry> m_entries;
    RecordWalk m_walk;
    QChar m_dateSeparator = QLatin1Char('/');
    // job state
    double m_labelWidth = 0;
    int m_resume = 0;
    bool m_totalsPhase = false;
    bool m_totalsHeading = false;
    int m_nextTotal = 0;
    bool m_hasMemo = false, m_hasPicture = false;
    bool m_picturesDrawn = false;
    std::unique_ptr<MemoText> m_rowMemo; // rows layout: the memo in progress
    int m_rowMemoLine = 0;
};

} // namespace gb::printing
