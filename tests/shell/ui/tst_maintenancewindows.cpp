// The Maintenance command through the running program: its functions with their questions, the
// log window, the reminder when the main window closes; the table, the backup and the log read
// back afterwards.

#include "platform/dbase/table.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "store/maintenancelog.h"
#include "store/reminderstamps.h"
#include "store/tableschema.h"
#include "store/ui/maintenancedialog.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace gb;
using store::MaintenanceDialog;

namespace {

// Looks up a button by object name among w's descendants and checks that it exists and is enabled.
// It then clicks at x = min(8, width/2) and mid-height: a 100-pixel-wide button is clicked at x 8,
// a 10-pixel one at x 5.
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Pictures for people to look at, when GB_SCREENSHOTS names a folder.
void shoot(QWidget *w, const char *name) {
    // An unset or empty variable means no pictures are taken. Otherwise each picture goes to
    // <folder>/<name>.png, for example "maintenance.png".
    const QString dir = qEnvironmentVariable("GB_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Opens the table file in the folder and returns the first field of every record in table order.
// An empty table gives an empty list.
QStringList namesIn(const QString &folder, const QString &file) {
    dbase::DbfTable t;
    test::openTable(t, folder, file);
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asString(store::kFirstFieldColumn);
    return out;
}

} // namespace

// Each slot except the last starts the program in a fresh test::ProgramFolder. It answers message
// boxes through test::ScriptedPrompt and modal windows through test::ModalWindows, then checks the
// files left on disk.
class TestMaintenanceWindows : public QObject {
    Q_OBJECT

    // The maintenance window clicks these buttons one after the other (each once the window
    // is back), then Close.
    QStringList m_clicks;
    // Object names of the maintenance window's labels whose text is ">>". They are gathered only
    // while the list is empty, so the first idle visit fills it and later visits leave it alone.
    QStringList m_markers;
    // One entry per log row, formed as column 2, "|", column 3. The list is rebuilt each time the
    // log window appears, so it holds the last log shown.
    QStringList m_logRows;

    // Registers answers for the maintenance window, the delete confirmation and the log window by
    // object name. The same handler object serves every appearance of a window, so the click list
    // and the collected lists carry across calls.
    void answerMaintenance(test::ModalWindows &modals) {
        modals.answer(QStringLiteral("MntnDlg"), [this](QWidget *w) {
            // While a deferred click is still pending, further calls do nothing, so at most one
            // click is queued per window at a time.
            if (w->property("busyClicking").toBool())
                return;
            w->setProperty("busyClicking", true);
            // The click runs from the event loop after this handler returns. It is tied to w, so
            // it is dropped if the window is destroyed first.
            QTimer::singleShot(0, w, [this, w] {
                w->setProperty("busyClicking", false);
                // a function still at work: the window is asked again later
                if (!w->findChild<QPushButton *>(QStringLiteral("B_Close"))->isEnabled())
                    return;
                // Collected here rather than earlier because by now Close is enabled and no
                // function is running.
                if (m_markers.isEmpty())
                    for (QLabel *l : w->findChildren<QLabel *>())
                        if (l->text() == QLatin1String(">>"))
                            m_markers << l->objectName();
                // With every scripted click used up, Close ends the maintenance window, and with
                // it the command that opened it.
                if (m_clicks.isEmpty()) {
                    shoot(w, "maintenance");
                    click(w, "B_Close");
                    return;
                }
                // Clicks are consumed in list order. The QByteArray is kept in a variable so the
                // pointer passed to click stays valid during the call.
                const QByteArray next = m_clicks.takeFirst().toLatin1();
                click(w, next.constData());
            });
        });
        // The default confirmation answer types "YES" and presses OK, so every protected function
        // runs.
        modals.answer(QStringLiteral("DeleteDlg1"), [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("E_Confirm"))->setText(QStringLiteral("YES"));
            click(w, "B_OK");
        });
        // Columns 2 and 3 hold the file and the description, giving rows such as
        // "data.dbf|Database Backed Up - 3 records.".
        modals.answer(QStringLiteral("LogForm"), [this](QWidget *w) {
            auto *list = w->findChild<QTreeWidget *>(QStringLiteral("LV_Log"));
            m_logRows.clear();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                m_logRows << list->topLevelItem(i)->text(2) + QLatin1Char('|') +
                                 list->topLevelItem(i)->text(3);
            shoot(w, "maintenance-log");
            click(w, "B_OK");
        });
    }

private Q_SLOTS:
    // Three records are entered, then Backup, Delete All, the refused Delete Selected and the log
    // run in one visit to the maintenance window, and Restore runs in a second visit.
    void backupDeleteAllAndRestoreThroughTheWindow() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerMaintenance(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        // Ctrl+N after each name stores that line and opens the next one.
        for (const char *name : {"Alpha router", "Bravo switch", "Charlie cable"}) {
            book.typeInto(1, QLatin1String(name));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
        // Backup; Delete All; Delete Selected without a filter (refused); the log; Restore
        // (lists: Yes); the log again.
        m_clicks = {QStringLiteral("B_Backup"), QStringLiteral("B_DeleteAll"),
                    QStringLiteral("B_DeleteSelected"), QStringLiteral("B_DisplayLog")};
        // One Ok answer for each of the three messages: backup done, all records deleted, and the
        // filter refusal.
        prompt.answers = {Prompt::Ok, Prompt::Ok, Prompt::Ok};
        // Triggering the action opens the maintenance window, which the handlers from
        // answerMaintenance drive until Close.
        body->mainWindow()->commands()->action(shell::BookCommands::Maintenance)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(prompt.shownTexts().contains(QStringLiteral(
            "Database Backed Up Successfully.\rIMPORTANT: You should now copy all files from BACKUP "
            "directory to a "
            "diskette or backup media. You may have to use some compression or backup software.")));
        QVERIFY(prompt.shownTexts().contains(QStringLiteral("All Records Deleted.")));
        QVERIFY(prompt.shownTexts().contains(
            QStringLiteral("You have to set a Normal or Reversed Filter first!")));
        // Only two log rows appear: the refused Delete Selected adds no entry.
        QCOMPARE(m_logRows, (QStringList{QStringLiteral("data.dbf|Database Backed Up - 3 records."),
                                         QStringLiteral("data.dbf|All Records Deleted - 3 records.")}));
        // The backup copy in the BACKUP subfolder keeps all three records while the live table is
        // empty.
        QCOMPARE(namesIn(folder.data() + QStringLiteral("/BACKUP"), QStringLiteral("data.dbf")).size(), 3);
        QCOMPARE(namesIn(folder.data(), QStringLiteral("data.dbf")), QStringList());
        QVERIFY(book.lineTexts().isEmpty());

        m_clicks = {QStringLiteral("B_Restore")};
        // Yes answers the restore question, and Ok answers the success message.
        prompt.answers = {Prompt::Yes, Prompt::Ok};
        body->mainWindow()->commands()->action(shell::BookCommands::Maintenance)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(prompt.shownTexts().contains(
            QStringLiteral("Data File Restored Successfully. Original File Renamed To: TEMP$$$.DBF")));
        // the book shows the records again, and a new one gets a number of its own
        QCOMPARE(book.lineTexts().size(), 3);
        // A fourth record is added after the restore to check its record number.
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.typeInto(1, QStringLiteral("Delta disk"));
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.key(Qt::Key_Escape);
        // The table file is read only after the program has shut down.
        body->shutDown();
        dbase::DbfTable t;
        test::openTable(t, folder.data(), QStringLiteral("data.dbf"));
        QSet<int64_t> numbers;
        QStringList seen;
        for (t.first(); !t.eof(); t.next()) {
            numbers << t.asInteger(store::kRecordNumberColumn);
            seen << t.asString(store::kFirstFieldColumn) + QLatin1Char('#') +
                        QString::number(t.asInteger(store::kRecordNumberColumn));
        }
        // Four distinct numbers show the new record did not reuse a number from the restored ones.
        // On failure the "name#number" list is printed.
        QVERIFY2(numbers.size() == 4, qPrintable(seen.join(QLatin1Char(' '))));
        // The log is read back from log.dat on disk, not from the running program.
        store::MaintenanceLog log(folder.data() + QStringLiteral("/log.dat"));
        QVERIFY(log.load());
        QCOMPARE(log.entries().last().description,
                 QStringLiteral("Database Restored from backup - 3 records."));
    }

    // Closing the program with a backup overdue shows the reminder. Its Go To button opens the
    // maintenance window, where Verify runs before Close.
    void reminderOnCloseLeadsToMaintenance() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerMaintenance(modals);
        bool reminded = false;
        // Ticks the do-not-display box before leaving through Go To. Showing the reminder at all
        // is recorded in reminded.
        modals.answer(QStringLiteral("ReminderDlg"), [&](QWidget *w) {
            reminded = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Reminder"));
            w->findChild<QCheckBox *>(QStringLiteral("CB_DoNotDisplay"))->setChecked(true);
            shoot(w, "reminder");
            click(w, "B_GoTo");
        });
        auto body = folder.start();
        QVERIFY(body);
        // a backup 20 days ago, a pack yesterday: the backup reminder is due
        store::ReminderStamps &stamps = body->context().reminderStamps();
        const QDateTime now = QDateTime::currentDateTime();
        // The last backup is set to twenty days ago, and the backup reminder is marked as never
        // shown, so the reminder is due on exit.
        stamps.setStamp(store::ReminderStamps::LastBackup, store::ReminderStamps::serialOf(now.addDays(-20)));
        stamps.setStamp(store::ReminderStamps::BackupReminded, 0);
        m_markers.clear();
        m_clicks = {QStringLiteral("B_Verify")};
        // Exit starts the close that shows the reminder.
        body->mainWindow()->commands()->action(shell::BookCommands::Exit)->trigger();
        QVERIFY(reminded);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        // The maintenance window was reached and showed three ">>" labels.
        QCOMPARE(m_markers.size(), 3);
        QVERIFY(prompt.shownTexts().contains(QStringLiteral("No problems found.")));
        // The ticked box turned the reminders option off.
        QVERIFY(!body->context().userOptions().showReminders);
        body->shutDown();
        // the stamps were saved: the reminder's shown stamp is today
        store::ReminderStamps saved;
        saved.load(folder.data() + QStringLiteral("/remind.dat"));
        // Stamps are read from remind.dat written at shutdown. The reminded stamp must exceed the
        // serial of the test's start time minus one.
        QVERIFY(saved.stamp(store::ReminderStamps::BackupReminded) >
                store::ReminderStamps::serialOf(now) - 1);
    }

    // Anything but "YES" in the confirmation (what is typed turns into upper case, so "yes"
    // would do), and the function does not run.
    void onlyYesConfirms() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerMaintenance(modals);
        // Three wrong entries in order: "YE", "no" and empty. Once they run out, further
        // confirmations get empty text.
        QStringList typed{QStringLiteral("YE"), QStringLiteral("no"), QString()};
        // Registered after answerMaintenance's own answer for the same window. typed ending empty
        // shows this one answered all three confirmations.
        modals.answer(QStringLiteral("DeleteDlg1"), [&typed](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("E_Confirm"))
                ->setText(typed.isEmpty() ? QString() : typed.takeFirst());
            click(w, "B_OK");
        });
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        book.typeInto(1, QStringLiteral("Alpha router"));
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.key(Qt::Key_Escape);
        // Delete All, Repair and Restore each ask for the confirmation.
        m_clicks = {QStringLiteral("B_DeleteAll"), QStringLiteral("B_Repair"), QStringLiteral("B_Restore")};
        body->mainWindow()->commands()->action(shell::BookCommands::Maintenance)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(typed.isEmpty());
        // No message box appeared, so none of the three functions got past its confirmation.
        QVERIFY2(prompt.shownTexts().isEmpty(), qPrintable(prompt.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(body->context().maintenanceLog().count(), 0);
        body->shutDown();
        QCOMPARE(namesIn(folder.data(), QStringLiteral("data.dbf")),
                 QStringList{QStringLiteral("Alpha router")});
        // The restore never ran, so no renamed TEMP$$$.DBF copy was made.
        QVERIFY(!QFileInfo::exists(folder.data() + QStringLiteral("/TEMP$$$.DBF")));
    }

    // Builds the window directly, without a running program, and checks which buttons a read-only
    // user keeps.
    void readOnlyUserHasOnlyTheReadingFunctions() {
        MaintenanceDialog d(false);
        d.setReadOnly(true);
        // All nine functions that write, delete or edit are disabled.
        for (auto op : {MaintenanceDialog::Operation::Reindex, MaintenanceDialog::Operation::DeleteIndexes,
                        MaintenanceDialog::Operation::Pack, MaintenanceDialog::Operation::DeleteAll,
                        MaintenanceDialog::Operation::DeleteSelected, MaintenanceDialog::Operation::Repair,
                        MaintenanceDialog::Operation::Backup, MaintenanceDialog::Operation::Restore,
                        MaintenanceDialog::Operation::EditLists})
            QVERIFY(!d.button(op)->isEnabled());
        // Verify and Display Log, which only read, stay enabled.
        QVERIFY(d.button(MaintenanceDialog::Operation::Verify)->isEnabled());
        QVERIFY(d.button(MaintenanceDialog::Operation::DisplayLog)->isEnabled());
        QCOMPARE(d.button(MaintenanceDialog::Operation::Repair)->toolTip(),
                 QStringLiteral("Try To Recreate A Corrupt Data File"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Database Maintenance"));
    }
};

// Creates the application object and runs each private slot as a test in the order declared.
QTEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenancewindows.moc"
