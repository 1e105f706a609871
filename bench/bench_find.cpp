// bench_find: times the Search window's non-stop search on a large database.
//
//     bench_find RECORDS.csv WORKDIR [TEXT]
//
// RECORDS.csv is what bench/records.py writes. WORKDIR becomes a program folder (emptied
// first): the template tables, and DATA with data.dbf/.dbt/.mdx holding the CSV rows, every
// record's filter mark "2" as the program leaves it when no filter condition is set. The book's
// order is Name with letter tabs, and the filtered tag of that order (FMARK+UPPER(NAME)) is made
// before the timing, as a user who has filtered before has it; the mark changes of the search
// keep it up to date.
//
// The Search window (gb::search::FindDialog) is shown on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise; a step checks "Non-Stop Search Mode", types TEXT (default
// "dead pixel") and clicks "&Find". Timed is the click: every record read and matched over all
// fields (notes included unless the step says otherwise), the marks written where they change
// and flushed to disk, the Normal Filter switched on, and the window's record display repainted
// every FindDialog::kRepaintMilliseconds while messages are let through every
// FindEngine::progressInterval records. The message at the end is answered at once.
//
// Output, one item per line, "step milliseconds" first:
//   build MS                 making the database (not compared)
//   nonstop MS               the first search: the marks go from "2" to "2"/"0"
//   nonstop_again MS         the same search again: no mark changes
//   nonstop_skipmemo MS      the same text with "Don't Search Multiline Fields" checked
//   cpu_<step> MS            processor time of the step (user + system)
//   found N                  records found (marked "2"), the same for every step but skipmemo
//   filtered N               records the Normal Filter shows afterwards
//   written_<step> N         marks that changed and were written
//   progress_<step> N        progress calls, repaints_<step> N the record display's repaints
//   info_* ...               rows, tags, messages answered

#include "app/folders.h"
#include "app/prompt.h"
#include "platform/dbase/csv.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "search/findengine.h"
#include "search/findsettings.h"
#include "search/ui/finddialog.h"
#include "store/database.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

using gb::dbase::DbfTable;

constexpr int kCsvColumns = 21;
// Data table column of each CSV column, in CSV order: fields 1..9, then 11..22 (field 10, the
// small picture, and field 23, the picture, are not in the CSV). Field n is in column n + 1.
constexpr int kCsvToColumn[kCsvColumns] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench_find: %s\n", qPrintable(what));
    std::exit(1);
}

// Answers every message at once with its first button and counts them.
class AnsweringPrompt : public gb::Prompt {
public:
    Button ask(const Message &message) override {
        ++asked;
        last = message.text;
        for (Button b : {Ok, Yes, No, Cancel, Help})
            if (message.buttons & b)
                return b;
        return Ok;
    }
    bool askText(const QString &, const QString &, QString &) override { return false; }
    int asked = 0;
    QString last;
};

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

gb::app::Folders folders(const QString &programFolder) {
    gb::app::Folders f;
    f.programFolder = programFolder;
    f.dataRootFolder = programFolder;
    f.databaseFolder = f.publicDataFolder();
    f.dataFolder = f.databaseFolder;
    return f;
}

int64_t buildDatabase(const QString &csvPath, const gb::app::Folders &f) {
    QDir(f.programFolder).removeRecursively();
    if (!QDir().mkpath(f.databaseFolder))
        die(QStringLiteral("cannot make %1").arg(f.databaseFolder));
    gb::store::ensureTemplateTables(f.programFolder);
    gb::dbase::engine::copyTable(f.programFolder + QLatin1Char('/') + gb::store::kDataTemplate,
                                 f.databaseFolder + QLatin1Char('/') + gb::store::kDataTemplate);
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot open %1").arg(csvPath));
    QTextStream in(&file); // UTF-8
    gb::dbase::CsvReader csv(in);
    QStringList row;
    if (!csv.readRow(row) || row.size() != kCsvColumns)
        die(QStringLiteral("%1: no header of %2 columns").arg(csvPath).arg(kCsvColumns));
    DbfTable t;
    t.setFolder(f.databaseFolder);
    t.setFileName(gb::store::kDataTemplate);
    t.open();
    int64_t rows = 0;
    const QString mark = QStringLiteral("2");
    while (csv.readRow(row)) {
        if (row.size() == 1 && row[0].isEmpty())
            continue;
        if (row.size() != kCsvColumns)
            die(QStringLiteral("%1: row %2 has %3 columns").arg(csvPath).arg(rows + 1).arg(row.size()));
        t.append();
        t.setInteger(gb::store::kRecordNumberColumn, rows + 1);
        t.setString(gb::store::kFilterMarkColumn, mark);
        for (int c = 0; c < kCsvColumns; ++c)
            if (!row[c].isEmpty())
                t.setString(kCsvToColumn[c], row[c]);
        t.post();
        ++rows;
    }
    t.saveChanges();
    t.close();
    return rows;
}

struct StepResult {
    double ms = 0;
    double cpu = 0;
    int64_t found = 0;
    int64_t written = 0;
    int progressCalls = 0;
    int repaints = 0;
};

StepResult runStep(gb::search::FindDialog *dlg, const QString &text, bool skipMemos) {
    gb::search::FindEngine &engine = dlg->engine();
    dlg->skipMultilineBox()->setChecked(skipMemos);
    dlg->nonStopBox()->setChecked(true);
    dlg->textBox()->setEditText(text);
    PaintCounter paints;
    dlg->positionLabel()->installEventFilter(&paints);
    int calls = 0;
    const auto windowProgress = engine.progress;
    engine.progress = [&](int64_t done, int64_t total) {
        ++calls;
        return windowProgress(done, total);
    };
    QCoreApplication::processEvents();
    StepResult r;
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    dlg->findButton()->click();
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.cpu = cpuMs() - cpu0;
    engine.progress = windowProgress;
    dlg->positionLabel()->removeEventFilter(&paints);
    r.found = engine.foundCount();
    r.written = engine.lastNonStop().written;
    r.progressCalls = calls;
    r.repaints = paints.paints;
    return r;
}

void printStep(const char *name, const StepResult &r) {
    std::printf("%s %.1f\n", name, r.ms);
    std::printf("cpu_%s %.1f\n", name, r.cpu);
    std::printf("found_%s %lld\n", name, static_cast<long long>(r.found));
    std::printf("written_%s %lld\n", name, static_cast<long long>(r.written));
    std::printf("progress_%s %d\n", name, r.progressCalls);
    std::printf("repaints_%s %d\n", name, r.repaints);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bench_find RECORDS.csv WORKDIR [TEXT]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString csvPath = QString::fromLocal8Bit(argv[1]);
    const QString programFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString text = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("dead pixel");
    AnsweringPrompt answers;
    gb::setPrompt(&answers);

    gb::app::Folders f = folders(programFolder);
    int64_t rows = 0;
    try {
        QElapsedTimer t;
        t.start();
        rows = buildDatabase(csvPath, f);
        std::printf("build %.1f\n", double(t.nsecsElapsed()) / 1e6);
    } catch (const gb::dbase::DbError &e) {
        die(QStringLiteral("making the database: %1").arg(e.message()));
    }
    std::printf("info_rows %lld\n", static_cast<long long>(rows));

    gb::store::Database db(f);
    gb::store::SortIndex index(db);
    db.afterDataOpened = [&index](bool) {
        index.filterState = gb::store::FilterState::AllRecords;
        index.filterVariant = false;
        index.applySortIndex();
    };
    if (!db.openDatabase())
        die(QStringLiteral("the database does not open"));
    // Name order with letter tabs; the filtered tag of that order exists already.
    index.letterTabsOption = true;
    index.choice = {gb::store::kFirstFieldColumn, 0, 0, 0};
    index.saveChoice();
    index.filterState = gb::store::FilterState::Normal;
    index.filterVariant = true;
    if (!index.applySortIndex())
        die(QStringLiteral("the filtered tag cannot be made"));
    index.filterState = gb::store::FilterState::AllRecords;
    index.filterVariant = false;
    if (!index.applySortIndex())
        die(QStringLiteral("the Name order cannot be applied"));
    index.applyLetterRange('A');
    std::printf("info_tags");
    for (const gb::dbase::TagInfo &tag : db.data().tags())
        std::printf(" %s=%s", qPrintable(tag.name), qPrintable(tag.expression));
    std::printf("\n");

    gb::search::FindDialog::Hooks hooks;
    gb::search::FindDialog *dlg =
        gb::search::FindDialog::showFor(nullptr, db, index, gb::store::defaultCaptions(), hooks);
    QCoreApplication::processEvents();

    const StepResult first = runStep(dlg, text, false);
    printStep("nonstop", first);
    if (index.filterState != gb::store::FilterState::Normal && first.found > 0)
        die(QStringLiteral("the Normal Filter is not on after the search"));
    int64_t filtered = 0;
    for (char l = 'A'; l <= 'Z'; ++l)
        if (index.applyLetterRange(l))
            filtered += db.data().rowCount();
    std::printf("filtered %lld\n", static_cast<long long>(filtered));
    std::printf("found %lld\n", static_cast<long long>(first.found));
    if (filtered != first.found)
        die(QStringLiteral("the Normal Filter shows %1 records, the search found %2")
                .arg(filtered)
                .arg(first.found));

    const StepResult again = runStep(dlg, text, false);
    printStep("nonstop_again", again);
    const StepResult skip = runStep(dlg, text, true);
    printStep("nonstop_skipmemo", skip);
    std::printf("info_messages_answered %d (last: %s)\n", answers.asked,
                qPrintable(answers.last.section(QLatin1Char('\r'), 0, 0)));
    std::printf("info_progress_interval %d\n", dlg->engine().progressInterval);
    std::printf("info_repaint_ms %d\n", gb::search::FindDialog::kRepaintMilliseconds);

    dlg->close();
    QCoreApplication::processEvents();
    db.closeDatabase();
    gb::setPrompt(nullptr);
    return 0;
}
