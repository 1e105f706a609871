// The book against a model of its table: random sequences of user commands, given through the
// real window, and after every command the table read back and compared with what the model
// says it must hold. A failure names the seed and the commands that led to it.
//
//   GB_MODEL_SEED=n        replays one seed (with GB_MODEL_STEPS commands, 120 by default;
//                          GB_MODEL_OTHER=1 with another user at work on the same folder)
//   GB_MODEL_MINUTES=m     runs fresh seeds for m minutes (the long run; the suite runs three
//                          fixed seeds)
#include "platform/dbase/table.h"
#include "printing/ui/reportpreview.h"
#include "search/filterlist.h"
#include "search/ui/finddialog.h"
#include "search/ui/summarydialog.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/filtercontroller.h"
#include "shell/ui/leftpagewidget.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/rightpagewidget.h"
#include "shell/ui/sharedfolderwatch.h"
#include "store/database.h"
#include "store/sortindex.h"
#include "store/summary.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/othercopy.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace gb;
using namespace gb::shell;

namespace {

// The fields the model follows: four of text and the price.
constexpr int kFields[] = {1, 2, 4, 5, 9};
constexpr int kFollowedCount = int(std::size(kFields));
constexpr int kPriceField = 9;

using Values = QStringList; // one per followed field; the price as a plain number, "" for none

QString priceText(std::optional<double> p) {
    return QString::number(p.value_or(0.0), 'g', 12); // an empty price is stored as 0
}

// The data table as it is on disk, by record number, read by a table object of its own.
QMap<uint32_t, Values> readTable(const QString &folder, QString *problem) {
    QMap<uint32_t, Values> rows;
    dbase::DbfTable t;
    t.setFolder(folder);
    t.setFileName(QStringLiteral("data.dbf"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        const auto number = uint32_t(t.asInteger(store::kRecordNumberColumn));
        Values v;
        for (int f : kFields) {
            const int column = f + 1;
            if (f == kPriceField)
                v << priceText(t.isEmpty(column) ? std::nullopt : std::optional<double>(t.asFloat(column)));
            else
                v << t.asString(column).trimmed();
        }
        if (rows.contains(number) && problem)
            *problem += QStringLiteral("record number %1 is in the table twice; ").arg(number);
        rows.insert(number, v);
    }
    t.close();
    return rows;
}

const QStringList kWords = {QStringLiteral("Alpha"), QStringLiteral("Bravo"),  QStringLiteral("Charlie"),
                            QStringLiteral("Delta"), QStringLiteral("Echo"),   QStringLiteral("Foxtrot"),
                            QStringLiteral("Golf"),  QStringLiteral("Hotel"),  QStringLiteral("Kilo"),
                            QStringLiteral("Lima"),  QStringLiteral("Mike"),   QStringLiteral("Oscar"),
                            QStringLiteral("Papa"),  QStringLiteral("Romeo"),  QStringLiteral("Sierra"),
                            QStringLiteral("Tango"), QStringLiteral("Victor"), QStringLiteral("Zulu")};
const QStringList kNouns = {QStringLiteral("router"), QStringLiteral("switch"),  QStringLiteral("printer"),
                            QStringLiteral("laptop"), QStringLiteral("monitor"), QStringLiteral("scanner")};

// The sort choices the run makes: few enough that their tags (plain and filtered) stay well
// below the index's limit of 47.
struct SortPick {
    const char *primary;   // menu item of the primary field
    const char *secondary; // menu item of the secondary field
};
const SortPick kSortPicks[] = {
    {"Entry Order", "NONE"},    {"Name:", "NONE"},  {"Name:", "Serial #:"},  {"Producer:", "NONE"},
    {"Producer:", "Serial #:"}, {"Price:", "NONE"}, {"Price:", "Serial #:"},
};

} // namespace

class TestBookModel : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;
    QString data() const { return m_folder.data(); }

    // --- the run
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
    std::unique_ptr<test::ModalWindows> m_modals;
    std::unique_ptr<ProgramBody> m_body;
    std::unique_ptr<test::BookDriver> m_book;
    QRandomGenerator m_random;
    QStringList m_log; // the commands so far
    QString m_failure;

    // --- the other user: another copy of the program on the same folder, whose changes between
    // the commands go into the model as they are made
    std::unique_ptr<test::OtherCopy> m_other;
    bool m_stale = false; // the other user changed the table since this copy last looked

    // --- the model
    QMap<uint32_t, Values> m_records; // what the table must hold
    int m_commands = 0;

    // The shown record and what its editors held before the command: only these values may
    // reach the table, and only into that record (or, for a new record, as one new record).
    struct Shown {
        bool isNew = true;
        uint32_t number = 0;
        Values editors;
    };
    Shown m_before;
    uint32_t m_mayGo = 0; // the record a delete command is given for
    // The copy buffer's values (empty after a start) and the record a paste from a line's menu
    // may give them to.
    std::optional<Values> m_buffer;
    uint32_t m_mayTakeBuffer = 0;

    int pick(int n) { return int(m_random.bounded(n)); }
    // A line of the page, now and then the empty one after the last record.
    int pickLine() {
        const int filled = int(m_book->lineTexts().size());
        const int lines = int(m_book->left()->lines().size());
        return qMin(pick(filled + 1), lines - 1);
    }
    static bool isEmpty(const Values &v) {
        for (int i = 0; i < v.size(); ++i)
            if (!(v[i].isEmpty() || (kFields[i] == kPriceField && v[i] == QLatin1String("0"))))
                return false;
        return true;
    }
    uint32_t m_copying = 0; // the record a line's Copy Record copies
    QString word() { return kWords[pick(int(kWords.size()))]; }
    QString randomValue(int field) {
        switch (field) {
        case 1: return word() + QLatin1Char(' ') + kNouns[pick(int(kNouns.size()))];
        case 2: return word();
        case 4: return QStringLiteral("S%1").arg(pick(50));
        case 5: return QStringLiteral("SN%1").arg(pick(1000), 4, 10, QLatin1Char('0'));
        default: return QString::number(pick(3000));
        }
    }

    Shown shownNow() const {
        Shown s;
        RightPage &page = m_body->rightPage()->page();
        s.isNew = page.isNewRecord();
        s.number = page.recordNumber();
        for (int f : kFields)
            s.editors << (f == kPriceField ? priceText(m_body->rightPage()->editors().amount(f))
                                           : m_book->fieldText(f));
        return s;
    }

    void fail(const QString &why) {
        if (m_failure.isEmpty())
            m_failure = why;
    }

    // --- starting and stopping the program

    bool startProgram() {
        m_body = m_folder.start();
        if (!m_body)
            return false;
        m_book = std::make_unique<test::BookDriver>(*m_body);
        return true;
    }

    void stopProgram() {
        if (m_body)
            m_body->shutDown();
        m_book.reset();
        m_body.reset();
        test::BookDriver::settle();
    }

    // --- the commands

    void typeSomething() {
        RightPage &page = m_body->rightPage()->page();
        if (!page.enabled().editors)
            return;
        const int field = kFields[pick(kFollowedCount)];
        const QString value = pick(8) == 0 ? QString() : randomValue(field);
        m_log << QStringLiteral("type %1 into field %2").arg(value).arg(field);
        m_book->typeInto(field, value);
    }

    void newRecordWithValues() {
        m_log << QStringLiteral("Ctrl+N");
        m_book->key(Qt::Key_N, Qt::ControlModifier);
        check();
        if (!m_failure.isEmpty())
            return;
        for (int f : {1, 2, 5})
            if (pick(4) != 0) {
                const QString v = randomValue(f);
                m_log << QStringLiteral("type %1 into field %2").arg(v).arg(f);
                m_book->typeInto(f, v);
            }
    }

    void sortChoice() {
        const SortPick &p = kSortPicks[pick(int(std::size(kSortPicks)))];
        const bool descending = pick(2) == 1;
        m_log << QStringLiteral("sort by %1 / %2, %3")
                     .arg(QLatin1String(p.primary), QLatin1String(p.secondary),
                          descending ? QStringLiteral("descending") : QStringLiteral("ascending"));
        m_book->chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/") + QLatin1String(p.primary));
        m_book->chooseSortMenuItem(2, QStringLiteral("Secondary Sort Field/") + QLatin1String(p.secondary));
        m_book->chooseSortMenuItem(1, descending ? QStringLiteral("Sort Direction/Descending")
                                                 : QStringLiteral("Sort Direction/Ascending"));
        if (pick(3) == 0)
            m_book->chooseSortMenuItem(2, pick(2) ? QStringLiteral("Sort Direction/Descending")
                                                  : QStringLiteral("Sort Direction/Ascending"));
    }

    void find(bool nonStop) {
        const QString what = pick(2) ? word() : kNouns[pick(int(kNouns.size()))];
        m_log << QStringLiteral("%1 \"%2\"")
                     .arg(nonStop ? QStringLiteral("non-stop search") : QStringLiteral("find"), what);
        m_book->key(Qt::Key_F, Qt::ControlModifier);
        search::FindDialog *dialog = search::FindDialog::instance();
        if (!dialog) {
            fail(QStringLiteral("the Search window did not open"));
            return;
        }
        dialog->nonStopBox()->setChecked(nonStop);
        dialog->textBox()->setEditText(what);
        QTest::mouseClick(dialog->findButton(), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        while (!dialog->findButton()->isEnabled() && clock.elapsed() < 10000)
            test::BookDriver::settle();
        if (!nonStop && pick(2))
            QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        test::BookDriver::settle();
    }

    void quickFilter() {
        const QString what = word();
        m_log << QStringLiteral("quick filter: Name starts with %1").arg(what.left(1));
        search::FilterList &filters = m_body->context().filters();
        filters.clear();
        const int i = filters.addCondition(store::kFirstFieldColumn);
        // Between the letter and the next one.
        filters.setCondition(i, 1, 5, what.left(1), QString(QChar(what.at(0).unicode() + 1)), {});
        m_body->filter()->applyFilter();
    }

    void otherUserActs() {
        // What the last command of this user allowed does not carry over to the other user's change.
        m_mayGo = m_mayTakeBuffer = m_copying = 0;
        m_before = shownNow();
        const QList<uint32_t> numbers = m_records.keys();
        const int what = numbers.isEmpty() ? 0 : pick(3);
        if (what == 0) {
            Values v;
            for (int f : kFields)
                v << (pick(3) ? randomValue(f) : QString());
            v.last() = QString::number(v.last().toDouble(), 'g', 12);
            const uint32_t n = m_other->add(v);
            m_log << QStringLiteral("other user adds %1 as record %2").arg(v.join(QLatin1Char('|'))).arg(n);
            if (n != 0)
                m_records.insert(n, v);
        } else if (what == 1) {
            const uint32_t n = numbers[pick(int(numbers.size()))];
            const int i = pick(kFollowedCount);
            QString value = randomValue(kFields[i]);
            const QString answer =
                m_other->ask(QStringLiteral("edit %1 %2 %3").arg(n).arg(kFields[i]).arg(value));
            m_log << QStringLiteral("other user sets field %1 of record %2 to %3: %4")
                         .arg(kFields[i])
                         .arg(n)
                         .arg(value, answer);
            if (answer == QLatin1String("ok"))
                m_records[n][i] =
                    kFields[i] == kPriceField ? QString::number(value.toDouble(), 'g', 12) : value;
        } else {
            const uint32_t n = numbers[pick(int(numbers.size()))];
            const QString answer = m_other->ask(QStringLiteral("delete %1").arg(n));
            m_log << QStringLiteral("other user deletes record %1: %2").arg(n).arg(answer);
            if (answer == QLatin1String("ok"))
                m_records.remove(n);
        }
        m_stale = true;
        if (pick(2) && m_body && m_body->book()->folderWatch()) {
            m_log << QStringLiteral("(a few seconds pass)");
            m_body->book()->folderWatch()->look();
            m_stale = false;
        }
    }

    // Print (the report of the record set) or Print Record (the right page's button) into the
    // preview, which is closed: the record is saved first and the letter the book shows is the
    // same afterwards.
    void printSomething() {
        LeftPageWidget *left = m_body->leftPage();
        const char letter = left->page().currentLetter;
        const bool tabs = left->letterTabsInUse();
        // A report or a sheet of labels, previewed from its dialog.
        const bool labels = pick(3) == 0;
        m_modals->answerPrintDialogsWithPreview(labels ? "RB_Labels" : "RB_Standard");
        if (pick(2)) {
            m_log << (labels ? QStringLiteral("Print, Labels") : QStringLiteral("Print"));
            m_body->mainWindow()->commands()->action(BookCommands::Print)->trigger();
        } else {
            m_log << (labels ? QStringLiteral("Print Record, Labels") : QStringLiteral("Print Record"));
            m_book->clickRecordButton("B_Print");
        }
        test::BookDriver::settle();
        if (tabs && left->letterTabsInUse() && left->page().currentLetter != letter)
            fail(QStringLiteral("the letter %1 became %2 after printing")
                     .arg(QLatin1Char(letter))
                     .arg(QLatin1Char(left->page().currentLetter)));
    }

    // Load Database: a new database is made and loaded, then the first one is loaded again. The
    // shown record is saved first; the records are the same afterwards, in the order and
    // filter state the book shows after a switch.
    void loadDatabaseAndBack() {
        m_log << QStringLiteral("Load Database: a new one, then data.dbf again");
        auto state = std::make_shared<std::pair<QPointer<QWidget>, int>>(nullptr, 0);
        m_modals->answer(QStringLiteral("EditDbDlg"), [](QWidget *w) {
            auto *name = w->findChild<QLineEdit *>(QStringLiteral("E_Name"));
            if (!name || !w->isVisible())
                return;
            name->setText(QStringLiteral("Spare"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        m_modals->answer(QStringLiteral("LoadDbDlg"), [state](QWidget *w) {
            if (state->first == w)
                return;
            state->first = w;
            const bool first = state->second++ == 0;
            QTimer::singleShot(0, w, [w, first] {
                if (first) // New selects the new entry
                    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_New")), Qt::LeftButton);
                else // data.dbf sorts first
                    w->findChild<QListWidget *>(QStringLiteral("LB_Databases"))->setCurrentRow(0);
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_Load")), Qt::LeftButton);
            });
        });
        store::Database &db = *m_body->context().database();
        QAction *load = m_body->mainWindow()->commands()->action(BookCommands::LoadDatabase);
        load->trigger();
        test::BookDriver::settle();
        const QString there = db.fileName();
        if (!there.startsWith(QLatin1String("data_"))) {
            fail(QStringLiteral("Load Database did not load the new database (%1 is open)").arg(there));
            return;
        }
        if (db.data().rowCount() != 0)
            fail(QStringLiteral("the new database %1 is not empty").arg(there));
        load->trigger();
        test::BookDriver::settle();
        if (db.fileName() != QLatin1String("data.dbf"))
            fail(QStringLiteral("Load Database did not load data.dbf again (%1 is open)").arg(db.fileName()));
    }

    // The summary by producer with the sum of the price: with every record in scope, its groups
    // are the model's producers (letter case ignored) with their counts and sums.
    void summary() {
        m_log << QStringLiteral("Summary by Producer");
        const bool all = m_body->context().sortIndex()->filterState == store::FilterState::AllRecords;
        QStringList shown;
        m_modals->answer(QStringLiteral("SummaryDlg"), [&shown](QWidget *w) {
            auto *d = qobject_cast<search::SummaryDialog *>(w);
            if (!d || !shown.isEmpty())
                return;
            d->chooseGroupField(1); // Producer
            for (const store::Summary::Group &g : d->summary().groups())
                shown << QStringLiteral("%1 %2 %3")
                             .arg(g.text.toCaseFolded(), store::Summary::countText(g.count),
                                  store::Summary::sumText(g.sum));
            shown << QString(); // answered
            d->accept();
        });
        m_body->mainWindow()->commands()->action(BookCommands::Summary)->trigger();
        test::BookDriver::settle();
        if (shown.isEmpty()) {
            fail(QStringLiteral("the summary did not open"));
            return;
        }
        shown.removeLast();
        // Unsaved editors are saved first; the model takes them in at the check after the command.
        const bool edited = m_before.isNew ? !isEmpty(m_before.editors)
                                           : m_before.editors != m_records.value(m_before.number);
        if (!all || m_stale || edited)
            return;
        QMap<QString, std::pair<int, double>> groups;
        for (const Values &v : std::as_const(m_records)) {
            auto &g = groups[v[1].trimmed().toCaseFolded()];
            ++g.first;
            g.second += v[4].toDouble();
        }
        QStringList expected;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            expected << QStringLiteral("%1 %2 %3")
                            .arg(it.key())
                            .arg(it->first)
                            .arg(QString::number(it->second, 'f', 2));
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        if (shown != expected)
            fail(QStringLiteral("the summary shows %1 instead of %2")
                     .arg(shown.join(QLatin1Char(';')), expected.join(QLatin1Char(';'))));
    }

    // One maintenance function, or a backup at once restored: the records stay as they were
    // (a pack only drops rows deleted before). Another user may keep the table from us; then
    // the function is refused and nothing changes either.
    void maintenance() {
        static const QStringList kFunctions{QStringLiteral("B_Reindex"), QStringLiteral("B_Pack"),
                                            QStringLiteral("B_Verify"), QStringLiteral("B_Backup B_Restore")};
        const QString chosen = kFunctions[pick(int(kFunctions.size()))];
        m_log << QStringLiteral("Maintenance: %1").arg(chosen);
        QStringList clicks = chosen.split(QLatin1Char(' '));
        bool opened = false;
        m_modals->answer(QStringLiteral("MntnDlg"), [&clicks, &opened](QWidget *w) {
            opened = true;
            if (w->property("clicking").toBool())
                return;
            w->setProperty("clicking", true);
            // Clicked from outside this handler: the questions the click brings up are modal
            // windows of their own, answered by handlers of their own.
            QTimer::singleShot(0, w, [&clicks, w] {
                w->setProperty("clicking", false);
                if (!w->findChild<QPushButton *>(QStringLiteral("B_Close"))->isEnabled())
                    return; // a function at work
                const QString next = clicks.isEmpty() ? QStringLiteral("B_Close") : clicks.takeFirst();
                QTest::mouseClick(w->findChild<QPushButton *>(next), Qt::LeftButton);
            });
        });
        m_body->mainWindow()->commands()->action(BookCommands::Maintenance)->trigger();
        test::BookDriver::settle();
        if (!opened)
            fail(QStringLiteral("the maintenance window did not open"));
    }

    // Export of the records the book shows into a spreadsheet file, every field: the file has
    // its header and a row per record of the view, and the records stay as they were.
    void exportSomething() {
        m_log << QStringLiteral("Export, Spreadsheet (CSV)");
        const QString path = m_folder.root() + QStringLiteral("/export.csv");
        QFile::remove(path);
        bool opened = false;
        m_modals->answer(QStringLiteral("ImportSourceDlg"), [](QWidget *w) {
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("RG_Kind_2")), Qt::LeftButton,
                              {}, QPoint(8, 8));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        m_modals->answer(QStringLiteral("ExpImpDlg"), [&opened](QWidget *w) {
            opened = true;
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_IncludeAll")), Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        m_prompt->files = {path};
        m_body->mainWindow()->commands()->action(BookCommands::Export)->trigger();
        test::BookDriver::settle();
        m_prompt->files.clear();
        if (!opened)
            fail(QStringLiteral("the export options window did not open"));
        else if (!test::readAll(path).startsWith(QByteArray("\xEF\xBB\xBFName,Producer,")))
            fail(QStringLiteral("the export file has no header"));
    }

    void runOne() {
        const int kind = pick(100);
        RightPageWidget *right = m_body->rightPage();
        LeftPageWidget *left = m_body->leftPage();
        if (kind < 18) {
            newRecordWithValues();
        } else if (kind < 36) {
            typeSomething();
        } else if (kind < 42) {
            m_log << QStringLiteral("Undo");
            m_book->clickRecordButton("B_Undo");
        } else if (kind < 46) {
            m_log << QStringLiteral("Copy");
            if (m_book->clickRecordButton("B_Copy") && !isEmpty(m_before.editors))
                m_buffer = m_before.editors;
        } else if (kind < 49) {
            m_log << QStringLiteral("Paste");
            m_book->clickRecordButton("B_Paste");
        } else if (kind < 53) {
            m_log << QStringLiteral("Delete");
            m_mayGo = m_before.isNew ? 0 : m_before.number;
            m_book->clickRecordButton("B_Delete");
        } else if (kind < 59) {
            m_log << QStringLiteral("Next");
            m_book->clickRecordButton("B_Next");
        } else if (kind < 63) {
            m_log << QStringLiteral("Previous");
            m_book->clickRecordButton("B_Previous");
        } else if (kind < 69) {
            const char letter = char('A' + pick(26));
            m_log << QStringLiteral("letter %1").arg(QLatin1Char(letter));
            if (left->letterTabsInUse())
                m_book->clickLetter(letter);
        } else if (kind < 72) {
            const int which = pick(4); // first, up, down, last
            const int button[] = {LeftPageWidget::First, LeftPageWidget::PageUp, LeftPageWidget::PageDown,
                                  LeftPageWidget::Last};
            m_log << QStringLiteral("paging button %1").arg(which);
            m_book->clickPagingButton(button[which]);
        } else if (kind < 80) {
            const int line = pickLine();
            m_log << QStringLiteral("click line %1").arg(line);
            m_book->clickLine(line);
        } else if (kind < 86) {
            sortChoice();
        } else if (kind < 89) {
            const QString state = QStringList{QStringLiteral("All Records"), QStringLiteral("Normal Filter"),
                                              QStringLiteral("Reversed Filter")}[pick(3)];
            m_log << QStringLiteral("filter state %1").arg(state);
            m_book->chooseSortMenuItem(3, state);
        } else if (kind < 91) {
            quickFilter();
        } else if (kind < 93) {
            find(false);
        } else if (kind < 95) {
            find(true);
        } else if (kind < 97) {
            const int line = pickLine();
            const QString item = QStringList{QStringLiteral("Copy Record"), QStringLiteral("Paste Record"),
                                             QStringLiteral("Delete Record")}[pick(3)];
            m_log << QStringLiteral("line %1 menu: %2").arg(line).arg(item);
            const auto &shown = m_body->leftPage()->shownLines();
            const uint32_t number = line < shown.size() ? shown[line].recordNumber : 0;
            const bool shownRecord = number != 0 && !m_before.isNew && number == m_before.number;
            if (item == QLatin1String("Delete Record"))
                m_mayGo = number;
            if (item == QLatin1String("Paste Record") && !shownRecord)
                m_mayTakeBuffer = number;
            if (item == QLatin1String("Copy Record") && number != 0)
                m_copying = number;
            m_book->chooseLineMenuItem(line, item);
        } else if (kind < 98) {
            switch (pick(5)) {
            case 0: printSomething(); break;
            case 1: summary(); break;
            case 2: maintenance(); break;
            case 3: exportSomething(); break;
            default: loadDatabaseAndBack(); break;
            }
        } else {
            m_log << QStringLiteral("close the program and start it again");
            stopProgram();
            m_buffer.reset(); // the buffer counts as empty after a start
            if (!startProgram())
                fail(QStringLiteral("the program did not start again"));
        }
        Q_UNUSED(right)
    }

    // --- the check after every command

    void check() {
        QString problem;
        QMap<uint32_t, Values> table;
        try {
            table = readTable(data(), &problem);
        } catch (const dbase::DbError &e) {
            fail(QStringLiteral("the table cannot be read: ") + e.message());
            return;
        }
        // Records the model knows: unchanged, or the shown record with its editors' values; the
        // record a delete command was given for may be gone.
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            const uint32_t n = it.key();
            if (!table.contains(n)) {
                if (n != m_mayGo)
                    problem += QStringLiteral("record %1 (%2) is gone; ")
                                   .arg(n)
                                   .arg(it.value().join(QLatin1Char('|')));
                continue;
            }
            if (table[n] == it.value())
                continue;
            if (!m_before.isNew && m_before.number == n && table[n] == m_before.editors)
                continue; // the shown record, saved
            if (n == m_mayTakeBuffer && m_buffer && table[n] == *m_buffer)
                continue; // pasted over from a line's menu
            problem += QStringLiteral("record %1 changed from %2 to %3; ")
                           .arg(n)
                           .arg(it.value().join(QLatin1Char('|')), table[n].join(QLatin1Char('|')));
        }
        if (!problem.isEmpty()) {
            fail(problem);
            return;
        }
        // Records the model does not know: at most one, a new record saved or pasted.
        int added = 0;
        for (auto it = table.begin(); it != table.end(); ++it)
            if (!m_records.contains(it.key()))
                ++added;
        const bool pasting = m_log.last().contains(QLatin1String("Paste"));
        if (added > 1 || (added == 1 && !m_before.isNew && !pasting))
            fail(QStringLiteral("%1 records appeared after \"%2\"").arg(added).arg(m_log.last()));
        for (auto it = table.begin(); it != table.end(); ++it)
            if (!m_records.contains(it.key()) && pasting && !(m_buffer && it.value() == *m_buffer) &&
                !(m_before.isNew && it.value() == m_before.editors))
                fail(QStringLiteral("a pasted record holds %1, the copy buffer %2")
                         .arg(it.value().join(QLatin1Char('|')),
                              m_buffer ? m_buffer->join(QLatin1Char('|')) : QStringLiteral("(none)")));
        for (auto it = table.begin(); it != table.end(); ++it)
            if (!m_records.contains(it.key()) && m_before.isNew && !pasting && it.value() != m_before.editors)
                fail(QStringLiteral("a new record holds %1, the editors held %2")
                         .arg(it.value().join(QLatin1Char('|')), m_before.editors.join(QLatin1Char('|'))));
        if (added > 1)
            return;
        if (m_copying && m_records.contains(m_copying))
            m_buffer = m_records[m_copying]; // a line's record as the table held it
        m_records = table;                   // the model follows what was allowed
        if (m_body && !m_stale)
            checkLeftPage();
        // With another user at work a new sort tag may be refused: that is the rule, not a fault.
        QStringList refused = {
            QStringLiteral("Could not Update the record!\rDo you want to continue anyway?\r(If you answer "
                           "Yes changes to the current record will be discarded.)"),
            QStringLiteral("Database is not Open! Cannot display details.")};
        if (!m_other)
            refused << QStringLiteral("Unable to create Index!\rDatabase may be used by someone else - this "
                                      "function requires Exclusive Database Use.");
        for (const Prompt::Message &m : m_prompt->shown)
            if (refused.contains(m.text))
                fail(QStringLiteral("the program said: ") +
                     QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        m_prompt->shown.clear();
        if (!m_modals->unexpected.isEmpty())
            fail(QStringLiteral("unexpected windows: ") + m_modals->unexpected.join(QLatin1Char(',')));
    }

    // The lines are in the order of the sort choice, and under a letter tab each line's record
    // is filed under that letter.
    void checkLeftPage() {
        const store::SortIndex &index = *m_body->context().sortIndex();
        const store::SortIndex::Choice c = index.choice;
        const auto isNumber = [](int column) {
            return column == store::kRecordNumberColumn || column == kPriceField + 1;
        };
        const auto valueOf = [this](uint32_t n, int column) -> QVariant {
            if (column == store::kRecordNumberColumn)
                return double(n);
            const Values v = m_records.value(n);
            for (int i = 0; i < kFollowedCount && i < v.size(); ++i)
                if (kFields[i] + 1 == column)
                    return kFields[i] == kPriceField ? QVariant(v[i].toDouble()) : QVariant(v[i].toUpper());
            return QVariant(QString());
        };
        const auto compare = [](const QVariant &a, const QVariant &b) {
            if (a.typeId() == QMetaType::Double)
                return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
            return a.toString().compare(b.toString());
        };
        const bool secondaryUsed = c.secondary >= store::kFirstFieldColumn && c.secondary != c.primary;
        const bool textPrimary = !isNumber(c.primary);
        const bool secondaryText = secondaryUsed && !isNumber(c.secondary);
        const bool secondaryDescending =
            textPrimary && secondaryText ? c.primaryDescending : c.secondaryDescending;
        QVector<uint32_t> listed;
        for (const LeftPage::Line &l : m_body->leftPage()->shownLines())
            if (!l.isEmpty())
                listed << l.recordNumber;
        for (uint32_t n : listed)
            if (!m_records.contains(n))
                fail(QStringLiteral("the left page lists record %1, which the table does not hold").arg(n));
        if (!m_failure.isEmpty())
            return;
        for (int i = 1; i < listed.size(); ++i) {
            int order = compare(valueOf(listed[i - 1], c.primary), valueOf(listed[i], c.primary));
            if (c.primaryDescending)
                order = -order;
            if (order == 0 && secondaryUsed) {
                order = compare(valueOf(listed[i - 1], c.secondary), valueOf(listed[i], c.secondary));
                if (secondaryDescending)
                    order = -order;
            }
            if (order > 0)
                fail(QStringLiteral("lines %1 and %2 (records %3 and %4: %5 and %6) are out of order")
                         .arg(i - 1)
                         .arg(i)
                         .arg(listed[i - 1])
                         .arg(listed[i])
                         .arg(m_records.value(listed[i - 1]).join(QLatin1Char('|')),
                              m_records.value(listed[i]).join(QLatin1Char('|'))) +
                     QStringLiteral(" (tag %1, filter state %2, marks %3)")
                         .arg(m_body->context().database()->data().currentTag())
                         .arg(int(index.filterState))
                         .arg(marksOf({listed[i - 1], listed[i]})));
        }
        if (m_body->leftPage()->letterTabsInUse()) {
            const char letter = m_body->leftPage()->page().currentLetter;
            for (uint32_t n : listed) {
                const QString v = valueOf(n, c.primary).toString();
                char filed = v.isEmpty() ? 'A' : char(qBound(int('A'), int(v.at(0).toLatin1()), int('Z')));
                if (filed != letter)
                    fail(QStringLiteral("record %1 (%2) is listed under %3")
                             .arg(n)
                             .arg(v)
                             .arg(QLatin1Char(letter)));
            }
        }
    }

    // The filter marks of records, read from the table.
    QString marksOf(const QList<uint32_t> &numbers) const {
        dbase::DbfTable t;
        t.setFolder(data());
        t.setFileName(QStringLiteral("data.dbf"));
        t.open();
        QStringList marks;
        for (uint32_t n : numbers)
            for (t.first(); !t.eof(); t.next())
                if (uint32_t(t.asInteger(store::kRecordNumberColumn)) == n)
                    marks << QLatin1Char('"') + t.asString(store::kFilterMarkColumn) + QLatin1Char('"');
        return marks.join(QLatin1Char(','));
    }

    // One run of steps commands from seed; false (with the report in m_failure) on a fault.
    bool run(quint32 seed, int steps, bool withOther = false) {
        m_folder.reset();
        m_random.seed(seed);
        m_log.clear();
        m_failure.clear();
        m_records.clear();
        m_buffer.reset();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        m_modals = std::make_unique<test::ModalWindows>();
        m_modals->answer(QStringLiteral("DeleteDlg1"), [](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("E_Confirm"));
            edit->setText(QStringLiteral("YES"));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        // The print-type chooser, the report dialog's Preview, the report's status window and
        // its preview come and go.
        m_modals->answerPrintDialogsWithPreview();
        m_modals->answer(QStringLiteral("ReportForm"), [](QWidget *) {});
        m_modals->answer(QStringLiteral("RptPreviewForm"), [](QWidget *w) {
            if (auto *preview = qobject_cast<printing::ReportPreview *>(w); preview && preview->isVisible())
                preview->action(QStringLiteral("Done"))->trigger();
        });
        m_stale = false;
        if (!startProgram()) {
            m_failure = QStringLiteral("the program did not start");
        } else {
            if (withOther) {
                // A new sort tag needs the table to itself: the tags of the run's sort choices
                // are made before the other user comes, as they would be in a database in use.
                for (const SortPick &p : kSortPicks)
                    for (const char *direction : {"Ascending", "Descending"}) {
                        m_book->chooseSortMenuItem(1, QStringLiteral("Primary Sort Field/") +
                                                          QLatin1String(p.primary));
                        m_book->chooseSortMenuItem(2, QStringLiteral("Secondary Sort Field/") +
                                                          QLatin1String(p.secondary));
                        m_book->chooseSortMenuItem(1, QStringLiteral("Sort Direction/") +
                                                          QLatin1String(direction));
                        for (const char *state : {"Normal Filter", "All Records"})
                            m_book->chooseSortMenuItem(3, QLatin1String(state));
                    }
                m_log << QStringLiteral("(every sort choice once, to make its tags)");
                m_other = std::make_unique<test::OtherCopy>(m_folder.root());
            }
            for (int step = 0; step < steps && m_failure.isEmpty(); ++step) {
                if (m_other && pick(4) == 0) {
                    otherUserActs();
                    check();
                    if (!m_failure.isEmpty())
                        break;
                }
                m_before = shownNow();
                m_mayGo = m_mayTakeBuffer = m_copying = 0;
                runOne();
                ++m_commands;
                if (m_failure.isEmpty() && m_body)
                    check();
            }
            if (m_failure.isEmpty()) {
                // At the end everything the user typed is in the table.
                m_before = shownNow();
                m_log << QStringLiteral("close the program");
                stopProgram();
                check();
            }
        }
        stopProgram();
        m_other.reset();
        m_modals.reset();
        m_prompt.reset();
        if (m_failure.isEmpty())
            return true;
        QString report = QStringLiteral("seed %1, after %2 commands: %3\nCommands:\n")
                             .arg(seed)
                             .arg(m_log.size())
                             .arg(m_failure);
        for (int i = 0; i < m_log.size(); ++i)
            report += QStringLiteral("  %1. %2\n").arg(i + 1).arg(m_log[i]);
        std::fprintf(stderr, "%s", qPrintable(report));
        m_failure =
            report.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" (the commands are listed above)");
        return false;
    }

private Q_SLOTS:
    void initTestCase() { store::Database::setRetryPauseForTesting(0); }

    void randomCommandsKeepTheTable_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("withOther");
        if (qEnvironmentVariableIsSet("GB_MODEL_SEED")) {
            QTest::newRow("given seed")
                << qgetenv("GB_MODEL_SEED").toUInt() << qEnvironmentVariableIsSet("GB_MODEL_OTHER");
            return;
        }
        for (quint32 seed : {11u, 2026u, 48611u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false;
        for (quint32 seed : {7u, 1999u, 31337u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1 with another user").arg(seed))) << seed << true;
    }

    void randomCommandsKeepTheTable() {
        QFETCH(quint32, seed);
        QFETCH(bool, withOther);
        const int steps = qEnvironmentVariableIsSet("GB_MODEL_STEPS")
                              ? qEnvironmentVariableIntValue("GB_MODEL_STEPS")
                              : 120;
        QVERIFY2(run(seed, steps, withOther), qPrintable(m_failure));
    }

    // The long run: fresh seeds for as long as GB_MODEL_MINUTES says.
    void freshSeedsForAWhile() {
        const int minutes = qEnvironmentVariableIntValue("GB_MODEL_MINUTES");
        if (minutes <= 0)
            QSKIP("GB_MODEL_MINUTES not set");
        QElapsedTimer clock;
        clock.start();
        int runs = 0;
        m_commands = 0;
        while (clock.elapsed() < qint64(minutes) * 60000) {
            const quint32 seed = QRandomGenerator::global()->generate();
            ++runs;
            QVERIFY2(run(seed, 200, runs % 2 == 0), qPrintable(m_failure));
        }
        std::fprintf(stderr, "%d runs (every other one with another user), %d commands in %d minutes\n", runs,
                     m_commands, minutes);
    }
};

int main(int argc, char *argv[]) {
    if (gb::test::OtherCopy::isOtherCopy()) {
        QCoreApplication app(argc, argv);
        return gb::test::OtherCopy::run();
    }
    QApplication app(argc, argv);
    TestBookModel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_bookmodel.moc"
