#pragma once

#include "printing/fieldlistcomposer.h"
#include "printing/labelrec.h"
#include "printing/printjob.h"
#include "printing/reportrenderer.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace gb::printing {

// What a label job prints, taken from the label dialog (or a definition) when the job starts,
// every length in inches.
struct LabelSettings {
    int shape = LabelRec::RoundRect;
    double labelWidth = 0, labelHeight = 0;
    double pitchAcross = 0, pitchDown = 0;
    double sheetLeft = 0, sheetTop = 0; // the first label's top-left corner on the paper
    int across = 0, down = 0;
    PageSetup page; // no margins: the labels place themselves
    double bodyLeft = 0, bodyTop = 0;
    double headerLeft = 0, headerTop = 0;
    double logoLeft = 0, logoTop = 0;
    int fromLabel = 1; // on the first page, from 1
    int copies = 1;
    int recordsPerLabel = 1;
    FontSpec bodyFont, headerFont;
    QStringList headerLines;
    QList<FieldListComposer::Line> lines; // the included lines, fields from 0
    QString logoFile;

    // The settings of a definition, its lengths read in its unit; copies are not part of it.
    static LabelSettings of(const LabelRec &definition, int copies = 1);
    // A count as the dialog's boxes hold it: thousands separators dropped, 0 when unreadable.
    static int countOf(const QString &text);
    static FontSpec fontOf(const QString &name, uint8_t style, int size, int32_t bgrColor);
};

// Prints sheets of labels: a grid of Across × Down labels at the pitch from the first label's
// corner, page after page, each label with its header lines, one record or several, and the
// logo. Each label's drawing is clipped to its own outline rectangle.
class LabelRenderer {
public:
    static inline const QString kBadGeometry =
        QStringLiteral("The labels do not fit: the label size, pitch and number across and down must be "
                       "above 0 and the sheet must fit on the page.");

    LabelRenderer(const LabelSettings &settings, const ReportSource &source);
    ~LabelRenderer();
    LabelRenderer(const LabelRenderer &) = delete;
    LabelRenderer &operator=(const LabelRenderer &) = delete;

    // The warning to show instead of printing, empty when the sheet can be printed.
    static QString checkGeometry(const LabelSettings &settings);
    // Its pixel size at its own resolution, 96 dpi when it gives none, in inches.
    static QSizeF naturalSize(const QImage &image);

    JobResult run(PrintJob &job, PageSink &sink);

private:
    struct Entry;
    void beforePrinting();
    void afterPrinting();
    bool printPage();
    void printLabel(double x, double y);
    void printRecord(double x, double y);
    void printCut(double x, double y, double left, const QString &text);
    QString formatted(const Entry &e) const;

    LabelSettings m_settings;
    ReportSource m_source;
    PrintJob *m_job = nullptr;
    QList<Entry> m_entries;
    QImage m_logo;
    RecordWalk m_walk;
    QChar m_dateSeparator = QLatin1Char('/');
    bool m_firstPage = true;
    int m_copy = 0;
    double m_y = 0; // the next line of the label being printed, from its top
};

} // namespace gb::printing
