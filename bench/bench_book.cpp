// bench_book: times the book window on a large database.
//
//     bench_book RECORDS.csv WORKDIR
//
// RECORDS.csv is what bench/records.py writes. WORKDIR becomes a program folder (emptied
// first): the template tables, and DATA with data.dbf/.dbt/.mdx holding the CSV rows, a user
// options.dat without the tips window and the sort file data.idx (Name, ascending). The
// program then starts on it as it does for a user (gb::shell::ProgramBody) on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
//
// Output, one item per line, "step milliseconds" first, then the rest:
//   build MS                      making the database (not a goal, for reference)
//   startup_1 MS, startup_2 MS    ProgramBody::start() until the first page is shown; the first
//                                 run also makes the catalog
//   pagefill MS                   LeftPageWidget::refresh(), median of 50
//   pgdn MS                       pageDown() and the repaint, median of 50 (on to the next letter
//                                 at the end of one)
//   paint MS                      the left page's repaint alone, median of 50
//   letter MS, letter_max MS      selectLetter('A'..'Z'), median and slowest
//   pagefill_letter_middle MS     refresh() on the page in the middle of the largest letter
//   entry_*                       the same in Entry Order (no letter tabs: the whole table is
//                                 the record set), at its start, middle and end
//   entry_pagefill_middle_changed MS  the middle page's fill right after another user changed a
//                                 key (index blocks and the count read again), median of 5
//   goal_<step> MS ok|MISSED      the goals: page fill and letter change under 16 ms, start-up
//                                 under 500 ms
//   info_* ...                    rows, lines per page, letter counts, prompts answered

#include "app/prompt.h"
#include "platform/dbase/csv.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "settings/options.h"
#include "shell/appcontext.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/programbody.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using gb::dbase::DbfTable;
using gb::shell::LeftPageWidget;
using gb::shell::ProgramBody;

constexpr int kCsvColumns = 21;
constexpr int kRepeats = 50;
constexpr double kFrameGoalMs = 16.0;
constexpr double kStartupGoalMs = 500.0;

// Data table column of each CSV column, in CSV order: fields 1..9, then 11..22 (field 10, the
// small picture, and field 23, the picture, are not in the CSV). Field n is in column n + 1.
constexpr int kCsvToColumn[kCsvColumns] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench_book: %s\n", qPrintable(what));
    std::exit(1);
}

// Answers every message at once with the first button it offers, and every text question
// with Cancel; what was asked is counted and shown on stderr.
class AnsweringPrompt : public gb::Prompt {
public:
    Button ask(const Message &message) override {
        ++asked;
        std::fprintf(stderr, "bench_book: prompt: %s\n", qPrintable(message.text));
        for (Button b : {Ok, Yes, No, Cancel, Help})
            if (message.buttons & b)
                return b;
        return Ok;
    }
    bool askText(const QString &caption, const QString &, QString &) override {
        ++asked;
        std::fprintf(stderr, "bench_book: prompt (text): %s\n", qPrintable(caption));
        return false;
    }
    int asked = 0;
};

double ms(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printStep(const char *name, double value) {
    std::printf("%s %.2f\n", name, value);
    std::fflush(stdout);
}

// A step with a goal; returns whether it was met.
bool printGoal(const char *name, double value, double goal) {
    const bool ok = value < goal;
    std::printf("goal_%s %.2f < %.0f %s\n", name, value, goal, ok ? "ok" : "MISSED");
    return ok;
}

// --- the database

// The program folder with its template tables and DATA holding the CSV rows in a copy of the
// data template, as a user's database would hold them. Returns the number of rows.
int64_t buildDatabase(const QString &csvPath, const QString &programFolder) {
    QDir(programFolder).removeRecursively();
    if (!QDir().mkpath(programFolder + QStringLiteral("/DATA")))
        die(QStringLiteral("cannot make %1/DATA").arg(programFolder));
    const QString dataFolder = programFolder + QStringLiteral("/DATA");
    gb::store::ensureTemplateTables(programFolder);
    gb::dbase::engine::copyTable(programFolder + QLatin1Char('/') + gb::store::kDataTemplate,
                                 dataFolder + QLatin1Char('/') + gb::store::kDataTemplate);

    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&f); // UTF-8
    gb::dbase::CsvReader csv(in);
    QStringList row;
    if (!csv.readRow(row) || row.size() != kCsvColumns)
        die(QStringLiteral("%1: no header of %2 columns").arg(csvPath).arg(kCsvColumns));

    DbfTable t;
    t.setFolder(dataFolder);
    t.setFileName(gb::store::kDataTemplate);
    t.setExclusive(false);
    t.open();
    int64_t rows = 0;
    while (csv.readRow(row)) {
        if (row.size() == 1 && row[0].isEmpty())
            continue; // a blank last line
        if (row.size() != kCsvColumns)
            die(QStringLiteral("%1: row %2 has %3 columns").arg(csvPath).arg(rows + 1).arg(row.size()));
        t.append();
        t.setInteger(gb::store::kRecordNumberColumn, rows + 1);
        for (int c = 0; c < kCsvColumns; ++c)
            if (!row[c].isEmpty())
                t.setString(kCsvToColumn[c], row[c]);
        t.post();
        ++rows;
    }
    t.saveChanges();
    t.close();

    // No tips window at start-up, and the records sorted by Name so that letter tabs are used.
    gb::settings::UserOptions options;
    options.tipsOnStartup = 0;
    options.lastDataFolder = dataFolder;
    if (!gb::settings::writeUserOptions(dataFolder + QStringLiteral("/options.dat"), options))
        die(QStringLiteral("cannot write options.dat"));
    QFile sortFile(dataFolder + QStringLiteral("/data.idx"));
    if (!sortFile.open(QIODevice::WriteOnly) || sortFile.write(QByteArray("\x02\x00\x00\x00", 4)) != 4)
        die(QStringLiteral("cannot write data.idx"));
    return rows;
}

// --- the steps

// Starts the program and returns the milliseconds until its first page is shown.
double startProgram(std::unique_ptr<ProgramBody> &body, const QString &programFolder) {
    QElapsedTimer t;
    t.start();
    body = std::make_unique<ProgramBody>(programFolder);
    if (!body->start())
        die(QStringLiteral("the program did not start"));
    const double elapsed = ms(t);
    if (!body->leftPage() || !body->mainWindow() || !body->mainWindow()->isVisible())
        die(QStringLiteral("no book window after start-up"));
    QCoreApplication::processEvents(); // the first activation
    return elapsed;
}

void repaint(LeftPageWidget *page) {
    page->repaint();
    QCoreApplication::processEvents();
}

double medianPageFill(LeftPageWidget *page) {
    std::vector<double> v;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        page->refresh();
        v.push_back(ms(t));
    }
    return median(v);
}

double medianPaint(LeftPageWidget *page) {
    std::vector<double> v;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        page->repaint();
        v.push_back(ms(t));
    }
    return median(v);
}

// PgDn repeatedly from where the page is, with the repaint after each.
double medianPageDown(LeftPageWidget *page) {
    std::vector<double> v;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        page->pageDown();
        repaint(page);
        v.push_back(ms(t));
    }
    return median(v);
}

struct LetterTimes {
    double median = 0;
    double max = 0;
    char slowest = 0;
};

LetterTimes letterTimes(LeftPageWidget *page) {
    std::vector<double> v;
    LetterTimes r;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        QElapsedTimer t;
        t.start();
        page->selectLetter(letter);
        const double elapsed = ms(t);
        v.push_back(elapsed);
        if (elapsed > r.max) {
            r.max = elapsed;
            r.slowest = letter;
        }
    }
    r.median = median(v);
    return r;
}

// One page fill at record set position first (the page at first, as PgDn or Last leave it).
double pageFillAt(LeftPageWidget *page, int first) {
    page->page().first = first;
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        page->refresh();
        v.push_back(ms(t));
    }
    return median(v);
}

// The page fill at first right after another user changed a key: nothing of the index is
// known any more (its blocks and the record count are read again). Median of 5; the change
// (the name of the first row, back and forth, through a table object of its own) is not timed.
double pageFillAfterChange(LeftPageWidget *page, int first, const DbfTable &shown) {
    DbfTable other;
    other.setFolder(shown.folder());
    other.setFileName(shown.fileName());
    other.open();
    page->page().first = first;
    page->refresh();
    std::vector<double> v;
    for (int i = 0; i < 5; ++i) {
        other.first();
        other.edit();
        other.setString(gb::store::kFirstFieldColumn,
                        i % 2 ? QStringLiteral("Aardvark") : QStringLiteral("Zebra"));
        other.post();
        QElapsedTimer t;
        t.start();
        page->refresh();
        v.push_back(ms(t));
    }
    other.close();
    return median(v);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_book RECORDS.csv WORKDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString csvPath = QString::fromLocal8Bit(argv[1]);
    const QString programFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();

    AnsweringPrompt answers;
    gb::setPrompt(&answers);

    int64_t rows = 0;
    try {
        QElapsedTimer t;
        t.start();
        rows = buildDatabase(csvPath, programFolder);
        printStep("build", ms(t));
    } catch (const gb::dbase::DbError &e) {
        die(QStringLiteral("making the database: %1").arg(e.message()));
    }
    std::printf("info_rows %lld\n", static_cast<long long>(rows));

    bool allMet = true;
    std::unique_ptr<ProgramBody> body;

    // 1. start-up, twice: the first run makes the catalog (and any tag the sort needs).
    const double startup1 = startProgram(body, programFolder);
    printStep("startup_1", startup1);
    {
        // The record number counter goes past the rows, as the program keeps it.
        DbfTable &catalog = body->context().database()->catalog();
        catalog.edit();
        catalog.setInteger(gb::store::kCatalogCounterColumn, rows);
        catalog.post();
    }
    body->shutDown();
    body.reset();
    const double startup2 = startProgram(body, programFolder);
    printStep("startup_2", startup2);

    LeftPageWidget *page = body->leftPage();
    std::printf("info_lines_per_page %d\n", page->linesPerPage());
    std::printf("info_letter_tabs %s\n", page->page().letterTabsInUse() ? "on" : "off");
    std::printf("info_letter_counts");
    int64_t sum = 0;
    for (int64_t c : body->context().sortIndex()->letterCounts) {
        std::printf(" %lld", static_cast<long long>(c));
        sum += c;
    }
    std::printf("\ninfo_letter_sum %lld of %lld\n", static_cast<long long>(sum),
                static_cast<long long>(rows));
    if (!page->page().letterTabsInUse())
        die(QStringLiteral("letter tabs are not in use in Name order"));
    if (page->shownLines().isEmpty() || page->shownLines().first().isEmpty())
        die(QStringLiteral("the first page is empty"));
    std::printf("info_first_line %s\n", qPrintable(page->shownLines().first().texts.join(QLatin1Char('|'))));

    // 2-4. in Name order, with letter tabs
    const double fill = medianPageFill(page);
    printStep("pagefill", fill);
    const double pgdn = medianPageDown(page);
    printStep("pgdn", pgdn);
    printStep("paint", medianPaint(page));
    const LetterTimes letters = letterTimes(page);
    printStep("letter", letters.median);
    printStep("letter_max", letters.max);
    std::printf("info_letter_slowest %c\n", letters.slowest);

    // The page in the middle of the largest letter: the deepest a PgDn goes in Name order.
    const auto &counts = body->context().sortIndex()->letterCounts;
    const auto largest = std::max_element(counts.begin(), counts.end());
    const char largestLetter = char('A' + (largest - counts.begin()));
    page->selectLetter(largestLetter);
    const int letterMiddle = int(*largest / 2 / page->linesPerPage() * page->linesPerPage());
    const double fillLetterMiddle = pageFillAt(page, letterMiddle);
    printStep("pagefill_letter_middle", fillLetterMiddle);
    std::printf("info_letter_middle %c %d of %lld\n", largestLetter, letterMiddle,
                static_cast<long long>(*largest));

    // 5. Entry Order: the whole table is one record set, paged from its nearer end.
    body->context().sortIndex()->choice = gb::store::SortIndex::Choice{};
    page->applySortChoice();
    if (page->page().letterTabsInUse())
        die(QStringLiteral("letter tabs still in use in Entry Order"));
    const int64_t shownRows = body->context().database()->data().rowCount();
    if (shownRows != rows)
        die(QStringLiteral("Entry Order does not show every row"));
    const double entryFill = medianPageFill(page);
    printStep("entry_pagefill", entryFill);
    const double entryPgdn = medianPageDown(page);
    printStep("entry_pgdn", entryPgdn);
    const int middle = int(shownRows / 2);
    const double entryMiddle = pageFillAt(page, middle);
    printStep("entry_pagefill_middle", entryMiddle);
    const double entryPgdnMiddle = medianPageDown(page);
    printStep("entry_pgdn_middle", entryPgdnMiddle);
    const double entryChanged = pageFillAfterChange(page, middle, body->context().database()->data());
    printStep("entry_pagefill_middle_changed", entryChanged);
    {
        page->firstPage();
        QElapsedTimer t;
        t.start();
        page->lastPage();
        repaint(page);
        printStep("entry_last", ms(t));
    }
    const double entryEnd = pageFillAt(page, page->page().first);
    printStep("entry_pagefill_last", entryEnd);

    allMet &= printGoal("startup_1", startup1, kStartupGoalMs);
    allMet &= printGoal("startup_2", startup2, kStartupGoalMs);
    allMet &= printGoal("pagefill", fill, kFrameGoalMs);
    allMet &= printGoal("pgdn", pgdn, kFrameGoalMs);
    allMet &= printGoal("pagefill_letter_middle", fillLetterMiddle, kFrameGoalMs);
    allMet &= printGoal("letter", letters.median, kFrameGoalMs);
    allMet &= printGoal("letter_max", letters.max, kFrameGoalMs);
    allMet &= printGoal("entry_pagefill", entryFill, kFrameGoalMs);
    allMet &= printGoal("entry_pgdn", entryPgdn, kFrameGoalMs);
    allMet &= printGoal("entry_pagefill_middle", entryMiddle, kFrameGoalMs);
    allMet &= printGoal("entry_pgdn_middle", entryPgdnMiddle, kFrameGoalMs);
    allMet &= printGoal("entry_pagefill_middle_changed", entryChanged, kFrameGoalMs);
    allMet &= printGoal("entry_pagefill_last", entryEnd, kFrameGoalMs);
    std::printf("info_prompts_answered %d\n", answers.asked);
    std::printf("goals %s\n", allMet ? "met" : "MISSED");

    body->shutDown();
    body.reset();
    gb::setPrompt(nullptr);
    return 0;
}
