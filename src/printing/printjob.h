#pragma once

#include "printing/pagerecord.h"
#include "printing/pagesetup.h"
#include "printing/reportfont.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace gb::printing {

class PageSink;

enum class Align { Left, Center, Right };

// A tab stop of a line: a cell from x, width wide, its text placed by align inside an inner
// margin on both sides, with box lines on the sides asked for and a grey shade (percent).
struct TabStop {
    double x = 0;
    double width = 0;
    Align align = Align::Left;
    double margin = 0;
    bool lineLeft = false, lineRight = false, lineTop = false, lineBottom = false;
    int shade = 0;

    double innerStart() const { return x + margin; }
    double innerWidth() const { return qMax(0.0, width - 2 * margin); }
    double end() const { return x + width; }
};

// A text broken into lines that fit between two x positions, printed a few lines at a time
// from where the last part ended (across pages).
class MemoText {
public:
    // Words are broken at spaces; a word wider than the space is broken between letters. Every
    // line break of the text starts a new line.
    void set(const QString &text, double left, double right, const FontMeasure &measure);
    int lineCount() const { return int(m_lines.size()); }
    const QStringList &lines() const { return m_lines; }
    double left() const { return m_left; }

private:
    QStringList m_lines;
    double m_left = 0;
};

// How a job ended.
enum class JobResult { Completed, Canceled, Failed };

// The report printing engine: a page in inches from the paper's top-left corner, a current
// position and font, tab stops, memo text and pictures, and a job that calls the report's
// handlers page by page and hands each finished page to a sink (a page store for the preview,
// or a device).
class PrintJob {
public:
    static inline const QString kDefaultStatusFormat = QStringLiteral("Printing Page %p\r%0\r%1");

    explicit PrintJob(const PageSetup &setup);
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // --- the job
    struct Handlers {
        std::function<void()> beforePrinting;
        std::function<void()> pageHeader;
        // Prints the page's body; true when another page is to follow.
        std::function<bool()> printPage;
        std::function<void()> pageFooter;
        std::function<void()> afterPrinting; // also after a cancel or a failure
    };
    // Runs the job into the sink. A page that asks for another page but placed nothing in its
    // body twice in a row ends the job as failed (nothing would ever fit), as does a font
    // taller than the printable height. Errors thrown by the handlers end it as failed too, with
    // their message in errorText().
    JobResult run(PageSink &sink, const Handlers &handlers);
    void abort() { m_aborted = true; }
    bool aborted() const { return m_aborted; }
    const QString &errorText() const { return m_error; }
    // Called after every page; the status window lets the window events through in it.
    std::function<void()> betweenPages;

    // --- the status text: the format with "%p" the page number and "%0", "%1" the two lines
    void setStatusFormat(const QString &format);
    void setStatusLine(int line, const QString &text);
    QString statusText() const;
    std::function<void(const QString &)> statusChanged;

    // --- the page
    const PageSetup &setup() const { return m_setup; }
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    double leftMargin() const { return m_setup.left; }
    double rightEdge() const { return m_pageWidth - m_setup.right; } // x of the right margin
    double topMargin() const { return m_setup.top; }
    double bottomEdge() const { return m_pageHeight - m_setup.bottom; } // y of the bottom margin
    int pageNumber() const { return m_pageNumber; }
    int pagesPrinted() const { return m_pagesDone; }

    // --- the font
    void setFont(const FontSpec &font);
    const FontSpec &font() const { return m_font; }
    double lineHeight() const { return m_font.lineHeight(); }
    double textWidth(const QString &text) const { return measure().width(text); }
    const FontMeasure &measure() const;

    // --- the position
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    // The first line of the area below the top margin.
    void firstLine();
    // The line just above the top margin and the line just below the bottom margin.
    double headerLineY() const { return m_setup.top - lineHeight(); }
    double footerLineY() const { return bottomEdge(); }
    // Whole lines of the current font left above the bottom margin.
    int linesLeft() const;
    // The next line: down one line height, back to the left margin and the first tab.
    void newLine();
    // True once something other than the header was drawn on the page.
    bool bodyStarted() const { return m_page && m_page->ops.size() > m_bodyStart; }

    // --- text
    // At the current position from x (the left margin when not given); the position stays.
    void printAt(double x, const QString &text);
    void printCentered(double x, const QString &text);
    // Left- or right-aligned between the margins on the line at y.
    void printAligned(double y, Align align, const QString &text);

    // --- tabs
    void clearTabs();
    // A tab at x, or right after the last tab when x is not given.
    void addTab(TabStop tab, std::optional<double> x = std::nullopt);
    int tabCount() const { return int(m_tabs.size()); }
    const TabStop &tab(int n) const { return m_tabs.at(n); }
    void firstTab() { m_tabIndex = 0; }
    int tabIndex() const { return m_tabIndex; }
    // Prints text in the current tab (its lines and shade too) and moves to the next tab. width:
    // the text's width when the caller measured it already.
    void printTab(const QString &text, std::optional<double> width = std::nullopt);
    // Moves to the next tab, drawing nothing.
    void skipTab() { ++m_tabIndex; }

    // --- memo text: count lines of text printed from line 'from' at the current position,
    // one line after another; returns the line after the last printed.
    int printMemo(const MemoText &memo, int from, int count);

    // --- drawing
    void drawImage(const QRectF &rect, const QImage &image);
    void drawLine(double x1, double y1, double x2, double y2, double penWidth = 0);
    QRgb penColor = qRgb(0, 0, 0);

    // The page being built (tests look at it).
    PageRecord *currentPage() { return m_page.get(); }

private:
    void beginPage();
    void finishPage(PageSink &sink);
    int fontId();

    PageSetup m_setup;
    double m_pageWidth = 8.5;
    double m_pageHeight = 11;
    FontSpec m_font;
    mutable QList<std::pair<FontSpec, std::shared_ptr<FontMeasure>>> m_measures;
    mutable int m_measureIndex = -1;
    double m_y = 0;
    QList<TabStop> m_tabs;
    int m_tabIndex = 0;
    std::unique_ptr<PageRecord> m_page;
    qsizetype m_bodyStart = 0;
    int m_pageNumber = 0;
    int m_pagesDone = 0;
    bool m_aborted = false;
    QString m_error;
    QString m_statusFormat = kDefaultStatusFormat;
    QString m_statusLines[2];
};

} // namespace gb::printing
