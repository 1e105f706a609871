/*
 * Runs a second copy of the test program as a child process that works on the same installation.
 * The child talks over stdin and stdout, one command line in and one answer line out. The parent
 * side starts the same executable with GB_OTHER_COPY set to the root and the offscreen platform,
 * and sends commands with ask(). In the child, isOtherCopy() is true and run() reads commands
 * until quit or end of input. The child uses its own Database, a separate DbfTable cursor, an
 * optional right page and an optional run marker. Every answer starts with "ok" or "error".
 */
#include "support/othercopy.h"

#include "platform/dbase/dberror.h"
#include "search/filterlist.h"
#include "settings/options.h"
#include "shell/leftpage.h"
#include "shell/recordeditors.h"
#include "shell/rightpage.h"
#include "shell/shutdownmarker.h"
#include "store/database.h"
#include "store/recordops.h"
#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/freshinstall.h"
#include "support/scriptedprompt.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdio>
#include <memory>

using namespace gb;

namespace gb::test {

namespace {

constexpr const char *kVariable = "GB_OTHER_COPY";
// In an add command, value i goes into field kFields[i]; values beyond the table's five entries
// are ignored.
constexpr int kFields[] = {1, 2, 4, 5, 9};

// A linear scan by the record number column, not by physical position. It leaves the cursor on the
// match, or at eof when there is none.
bool gotoNumber(dbase::DbfTable &t, uint32_t number) {
    for (t.first(); !t.eof(); t.next())
        if (uint32_t(t.asInteger(store::kRecordNumberColumn)) == number)
            return true;
    return false;
}

void setField(dbase::DbfTable &t, int field, const QString &value) {
    // A field number is one less than its column, so field 2 is column 3. For an 'N' column, text
    // that is not a number is stored as 0.
    const int column = field + 1;
    if (t.field(column).type == 'N')
        t.setFloat(column, value.toDouble());
    else
        t.setString(column, value);
}

// The right page of this copy with what it stands on, sorted by name, letter tabs off.
struct Page {
    // Members are built in declaration order, so index exists before ops and left take it by
    // reference. right is made only after the sort index is applied.
    explicit Page(store::Database &db) : index(db), ops(db, index, options), left(db, index) {
        index.choice = {store::kFirstFieldColumn, 0, 0, 0};
        index.letterTabsOption = false;
        index.applySortIndex();
        right = std::make_unique<shell::RightPage>(db, index, ops, left, options, schema, editors);
        // A pause of 0 keeps the page's store from waiting between attempts.
        right->recordStore().pauseMilliseconds = 0;
    }

    settings::UserOptions options;
    store::RecordSchema schema;
    shell::MemoryEditors editors;
    store::SortIndex index;
    store::RecordOps ops;
    shell::LeftPage left;
    std::unique_ptr<shell::RightPage> right;
};

} // namespace

OtherCopy::OtherCopy(const QString &root, bool openDatabase) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kVariable), root);
    // The child learns its root from the variable and needs no display. Its stderr is forwarded
    // into the parent's.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {});
    m_process.waitForStarted(10000);
    // ask() blocks until the child answers the open command.
    if (openDatabase)
        ask(QStringLiteral("open"));
}

OtherCopy::~OtherCopy() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // If "quit" is lost, closing stdin still ends the child's fgets loop. A child that has not
    // exited after 10 s is killed.
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        kill();
}

QString OtherCopy::ask(const QString &command) {
    m_process.write(command.toUtf8() + '\n');
    // Polls for a whole line for up to 200 × 100 ms = 20 s. With no line by then, the answer read
    // is whatever readLine gives, trimmed, which may be empty.
    for (int i = 0; i < 200 && !m_process.canReadLine(); ++i)
        m_process.waitForReadyRead(100);
    return QString::fromUtf8(m_process.readLine().trimmed());
}

uint32_t OtherCopy::add(const QStringList &values) {
    const QString answer = ask(QStringLiteral("add ") + values.join(QLatin1Char('|')));
    // "ok 7" gives 7; an error answer, or any other answer, gives 0.
    return answer.startsWith(QLatin1String("ok ")) ? answer.mid(3).toUInt() : 0;
}

void OtherCopy::kill() {
    m_process.kill();
    m_process.waitForFinished(10000);
}

int OtherCopy::quit() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            kill();
            return -1;
        }
    }
    // A child that crashed or was killed reports -1, not its exit code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool OtherCopy::isOtherCopy() {
    return qEnvironmentVariableIsSet(kVariable);
}

int OtherCopy::run() {
    ScriptedPrompt prompt; // nobody is there to answer: every question gets its first button
    store::Database::setRetryPauseForTesting(0);
    // The installation is only located, not wiped, because the parent made it.
    app::Folders folders = installedFolders(qEnvironmentVariable(kVariable));
    // As in the program: the filter of the data folder marks what this copy saves.
    search::FilterList filters;
    store::Database db(folders);
    filters.attachTo(db.data());
    // The callback captures filters and folders by reference. Both outlive db's use of it, since
    // closeDatabase() runs before run() returns.
    db.afterDataOpened = [&filters, &folders](bool newTable) {
        filters.tableOpened(newTable, folders.dataFolder);
    };
    std::unique_ptr<shell::shutdownmarker::RunMarker> marker;
    dbase::DbfTable table; // a cursor of its own, as another dBASE program has one
    std::unique_ptr<Page> page;
    char buffer[4096];
    // Each answer is flushed at once, because piped stdout is buffered and the parent waits for a
    // full line.
    const auto answer = [](const QString &text) {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    };
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        const QString line = QString::fromUtf8(buffer).trimmed();
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        dbase::DbfTable &t = db.data();
        try {
            if (verb == QLatin1String("open")) {
                answer(db.openDatabase() ? QStringLiteral("ok") : QStringLiteral("error cannot open"));
            } else if (verb == QLatin1String("add")) {
                // Empty values are skipped, so "add Smith||3" fills field 1 with Smith, leaves
                // field 2 empty and puts 3 in field 4.
                const QStringList values = rest.split(QLatin1Char('|'));
                t.append();
                for (int i = 0; i < int(std::size(kFields)) && i < values.size(); ++i)
                    if (!values[i].isEmpty())
                        setField(t, kFields[i], values[i]);
                t.post();
                // The record is saved before the answer, so the parent sees it on disk once "ok N"
                // arrives.
                t.saveChanges();
                answer(QStringLiteral("ok %1").arg(t.asInteger(store::kRecordNumberColumn)));
            } else if (verb == QLatin1String("edit")) {
                // "edit 5 2 New name" finds record 5 and sets field 2 to "New name"; the value is
                // the rest of the line, spaces included.
                const uint32_t number = rest.section(QLatin1Char(' '), 0, 0).toUInt();
                const int field = rest.section(QLatin1Char(' '), 1, 1).toInt();
                const QString value = rest.section(QLatin1Char(' '), 2);
                if (!gotoNumber(t, number)) {
                    answer(QStringLiteral("error no record %1").arg(number));
                    continue;
                }
                t.edit();
                setField(t, field, value);
                t.post();
                t.saveChanges();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("delete") || verb == QLatin1String("hold")) {
                const uint32_t number = rest.toUInt();
                if (!gotoNumber(t, number)) {
                    answer(QStringLiteral("error no record %1").arg(number));
                    continue;
                }
                t.edit();
                if (verb == QLatin1String("delete")) {
                    t.deleteRecord();
                    t.saveChanges();
                }
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("release")) {
                t.cancel();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("marker-begin")) {
                marker = std::make_unique<shell::shutdownmarker::RunMarker>(folders.dataFolder);
                // begin() returning true is reported as "ok crashed", and false as "ok clean".
                answer(marker->begin() ? QStringLiteral("ok crashed") : QStringLiteral("ok clean"));
            } else if (verb == QLatin1String("marker-end")) {
                if (marker)
                    marker->end();
                marker.reset();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("table")) {
                // This is a cursor separate from db's data table. It opens exclusively only when
                // the second word is "exclusive".
                table.close();
                table.setFolder(folders.dataFolder);
                table.setFileName(rest.section(QLatin1Char(' '), 0, 0));
                table.setExclusive(rest.section(QLatin1Char(' '), 1, 1) == QLatin1String("exclusive"));
                table.open();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("table-hold")) {
                // Unlike gotoNumber, this goes by physical record number.
                table.gotoRecno(rest.toUInt());
                table.edit();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("table-close")) {
                table.close();
                answer(QStringLiteral("ok"));
            } else if (verb == QLatin1String("page")) {
                // A new page replaces any earlier one. The answer carries the name field text of
                // the first record shown.
                page = std::make_unique<Page>(db);
                if (!page->right->openEditTable() || !page->right->showFirst()) {
                    page.reset();
                    answer(QStringLiteral("error the page shows no record"));
                    continue;
                }
                answer(QStringLiteral("ok ") + page->editors.text(store::kNameField));
            } else if (verb == QLatin1String("page-rename")) {
                if (!page) {
                    answer(QStringLiteral("error no page"));
                    continue;
                }
                page->editors.setText(store::kNameField, rest);
                // The answer depends only on whether showRecord(2) returns true after the name
                // editor's text is set.
                answer(page->right->showRecord(2) ? QStringLiteral("ok") : QStringLiteral("error not saved"));
            } else if (verb == QLatin1String("quit")) {
                break;
            } else {
                answer(QStringLiteral("error unknown command ") + verb);
            }
        } catch (const dbase::DbError &e) {
            try {
                t.cancel();
            } catch (const dbase::DbError &) {
            }
            answer(QStringLiteral("error ") + e.message());
        }
    }
    // The page refers to db, so it goes first; then the separate cursor closes, then the database.
    page.reset();
    table.close();
    db.closeDatabase();
    // Returns 0 whether "quit" or end of input ended the loop.
    return 0;
}

} // namespace gb::test
