// The database windows through the running program: Load Database with its New, Edit, Delete
// and Load, the rights that decide what it offers, and the Table Viewer with its field editor.
// What the windows did is read back from the tables and files afterwards.
#include "app/folders.h"
#include "app/help.h"
#include "pictures/ui/picturecontrol.h"
#include "platform/dbase/table.h"
#include "settings/smallfiles.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/fieldeditdialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "shell/ui/tableviewerdialog.h"
#include "store/catalog.h"
#include "store/database.h"
#include "store/datatablemodel.h"
#include "store/tableschema.h"
#include "store/ui/loaddatabasedialog.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace gb;
using store::LoadDatabaseDialog;

namespace {

// Pictures for people to look at, when GB_SCREENSHOTS names a folder.
void shoot(QWidget *w, const char *name) {
    // An unset or empty variable turns pictures off, so ordinary runs write nothing. The folder is
    // made when needed, and each picture is saved there as the given name with ".png" added.
    const QString dir = qEnvironmentVariable("GB_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Finds the child by object name. The result is null when no child has that name, and the
// read-only viewer test relies on that null to show a button is absent rather than disabled.
QAbstractButton *button(QWidget *w, const char *name) {
    return w->findChild<QAbstractButton *>(QLatin1String(name));
}

// A missing or disabled button fails the test and leaves this helper without clicking. QVERIFY
// only returns from click, so the caller carries on, and a Steps runner closes any window that is
// still open. For a 100-pixel-wide button the click lands at x = 8; for a 10-pixel-wide one it
// lands at x = 5.
void click(QWidget *w, const char *name) {
    QAbstractButton *b = button(w, name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    // Near the left edge: a radio button takes clicks on its mark and its text only.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Null when the window has no list of that name; listNames checks for this.
QListWidget *databaseList(QWidget *w) {
    return w->findChild<QListWidget *>(QStringLiteral("LB_Databases"));
}

// Gives the texts in the list's row order, which the tests compare exactly. If the window has no
// list, the result is empty.
QStringList listNames(QWidget *w) {
    QStringList out;
    QListWidget *list = databaseList(w);
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Exactly one item must match the name exactly. The item is clicked at the centre of its rectangle
// in the viewport, so the selection goes through the list's own mouse handling. Afterwards the
// test checks that the clicked item became the current one.
void selectName(QWidget *w, const QString &name) {
    QListWidget *list = databaseList(w);
    const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    QCOMPARE(list->currentItem(), items.first());
}

// A double click as the mouse gives it: a click, then the second press.
void doubleClick(QWidget *w, QPoint at) {
    // The first click makes the item under the point current before the double click reaches it.
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
}

// The bytes of a PNG picture of that size.
QByteArray pngOfSize(QSize size) {
    // The image is filled with one colour. Two calls with the same size therefore give the same
    // bytes, and the viewer test compares a stored picture with a second call.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void typeName(QWidget *w, const QString &text) {
    // Select-all followed by Delete empties any text the window put there, so the typed name
    // replaces a default instead of being appended to it.
    auto *edit = w->findChild<QLineEdit *>(QStringLiteral("E_Name"));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Each new window of a name gets the next steps, run from its own event loop; a window with no
// steps left is cancelled (and noted).
class Steps {
public:
    // Registers an answer for windows with this object name. A repeated call for the window
    // already seen is ignored, so shown counts windows, not calls. The work is put off with a zero
    // timer whose context is the window, so it runs from the window's own event loop once that
    // loop is running, and it is dropped if the window is destroyed first. The lambda keeps this,
    // so the Steps object must outlive every window of that name.
    Steps(test::ModalWindows &modals, const QString &objectName) {
        modals.answer(objectName, [this](QWidget *w) {
            if (m_seen == w)
                return;
            m_seen = w;
            ++shown;
            if (m_steps.isEmpty()) {
                ++cancelled;
                // The cancel is put off as well, so the window is not rejected before its loop has
                // started.
                QTimer::singleShot(0, w, [w] { qobject_cast<QDialog *>(w)->reject(); });
                return;
            }
            // Steps are used in the order they were queued, one per window. A step may queue
            // further steps for other Steps objects before it opens their windows.
            auto steps = m_steps.takeFirst();
            QTimer::singleShot(0, w, [w, steps] {
                // The steps may close and delete the window, so this guard tells whether it is
                // still there before the reject is tried.
                QPointer<QWidget> window = w;
                steps(w);
                // A step that failed leaves the window open: it is closed, so that nothing hangs.
                if (window && window->isVisible())
                    qobject_cast<QDialog *>(w)->reject();
            });
        });
    }
    // Must be called before the window opens, since the answer takes the first queued step at the
    // moment the window appears.
    void then(std::function<void(QWidget *)> steps) { m_steps << std::move(steps); }
    // Counts distinct windows seen, including those cancelled for lack of steps.
    int shown = 0;
    // Counts windows rejected because no step was queued for them.
    int cancelled = 0;

private:
    // Held as a QPointer so that it becomes null once the window is destroyed; a new window later
    // built at the same address is then not mistaken for the old one.
    QPointer<QWidget> m_seen;
    QList<std::function<void(QWidget *)>> m_steps;
};

// The catalog's rows as another program reads them: "file|name".
QStringList catalogOnDisk(const QString &folder) {
    // A separate table object opens master.dbf straight from the folder, so the rows come out in
    // file order, as written to disk, not from the program's open catalog. A row reads, for
    // example, "data_1.dbf|One".
    dbase::DbfTable t;
    test::openTable(t, folder, QStringLiteral("master.dbf"));
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asString(store::kCatalogFileColumn).trimmed() + QLatin1Char('|') +
                   t.asString(store::kCatalogNameColumn).trimmed();
    return out;
}

// True when any one of the three files exists, so false means all three are gone.
bool tableFilesThere(const QString &folder, const QString &stem) {
    for (const char *ext : {".dbf", ".dbt", ".mdx"})
        if (QFile::exists(app::Folders::join(folder, stem + QLatin1String(ext))))
            return true;
    return false;
}

// New in the Load Database window: the Create New Database window gets a name and OK.
void addNew(Steps &edit, QWidget *load, const QString &name) {
    // The step is queued before New is clicked, because the click opens the Create New Database
    // window and that window takes its step as it appears.
    edit.then([name](QWidget *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Create New Database"));
        typeName(w, name);
        click(w, "B_OK");
    });
    click(load, "B_New");
}

} // namespace

// Each test runs the whole program on the folder that init resets, or builds a fixture of its own,
// and checks the outcome on disk.
class TestDatabaseWindows : public QObject {
    Q_OBJECT

    test::ProgramFolder m_folder;

    // Settling lets the queued events run, including the window the action opens and the steps
    // answering it, before the test checks anything.
    void triggerLoadDatabase(shell::ProgramBody &body) {
        body.mainWindow()->commands()->action(shell::BookCommands::LoadDatabase)->trigger();
        test::BookDriver::settle();
    }

private Q_SLOTS:
    // Runs before each test. The folder starts fresh, the database retry pause is set to zero so
    // retries take no time, and the field editor's remembered state is cleared. That gives each
    // test the editor's first-time defaults, and the viewer test expects Auto-Wrap to be ticked.
    void init() {
        m_folder.reset();
        store::Database::setRetryPauseForTesting(0);
        shell::FieldEditDialog::forgetRememberedState();
    }

    // New, Delete and New again: the deleted number is taken again; the deleted table's files
    // went, in the folder and in its backup folder, and its entry with them.
    void newReusesADeletedNumber() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        // Answers for the Load Database, Create/Edit and delete-confirmation windows. Everything
        // the test does happens inside the single Load Database window.
        Steps load(modals, QStringLiteral("LoadDbDlg"));
        Steps edit(modals, QStringLiteral("EditDbDlg"));
        Steps confirm(modals, QStringLiteral("DeleteDlg1"));
        const QString data = m_folder.data();
        const QString backup = app::Folders::join(data, QStringLiteral("BACKUP"));
        bool goneWhileOpen = false;
        QStringList namesAfterDelete;
        load.then([&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Load Database"));
            // With only data.dbf in the catalog, these three get data_1, data_2 and data_3, as the
            // catalog check at the end shows.
            for (const char *name : {"One", "Two", "Three"})
                addNew(edit, w, QLatin1String(name));
            // Copies of data_2's files are placed in BACKUP, so the delete can be seen removing
            // them there as well.
            for (const char *f : {"data_2.dbf", "data_2.dbt", "data_2.mdx"})
                QVERIFY(QFile::copy(app::Folders::join(data, QLatin1String(f)),
                                    app::Folders::join(backup, QLatin1String(f))));
            selectName(w, QStringLiteral("Two"));
            // The file box shows the full native path of the selected entry, in capitals.
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("E_FileName"))->text(),
                     QDir::toNativeSeparators(app::Folders::join(data, QStringLiteral("DATA_2.DBF"))));
            // Queued before Delete is clicked, because the click opens the confirmation window.
            confirm.then([](QWidget *c) {
                QCOMPARE(c->windowTitle(), QStringLiteral("Confirm"));
                QStringList texts;
                for (QLabel *l : c->findChildren<QLabel *>())
                    texts << l->text();
                QVERIFY(texts.contains(QStringLiteral("If you want to Delete the Database please")));
                QVERIFY(texts.contains(QStringLiteral("WARNING! This operation cannot be Undone!")));
                // Typing "yes" into the confirm box is what lets OK go ahead with the delete.
                QTest::keyClicks(c->findChild<QLineEdit *>(QStringLiteral("E_Confirm")),
                                 QStringLiteral("yes"));
                click(c, "B_OK");
            });
            click(w, "B_Delete");
            // Checked straight after the delete, while the Load Database window is still open.
            goneWhileOpen = !tableFilesThere(data, QStringLiteral("data_2")) &&
                            !tableFilesThere(backup, QStringLiteral("data_2"));
            namesAfterDelete = listNames(w);
            // The lowest free number is now 2, so Again is given data_2.
            addNew(edit, w, QStringLiteral("Again"));
            shoot(w, "load-database");
            click(w, "B_Cancel");
        });
        auto body = m_folder.start();
        QVERIFY(body);
        triggerLoadDatabase(*body);
        QCOMPARE(load.shown, 1);
        // Four edit windows: the three names first, then Again.
        QCOMPARE(edit.shown, 4);
        QCOMPARE(confirm.shown, 1);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(goneWhileOpen);
        // The deleted entry has left the list; the others keep their order.
        QCOMPARE(namesAfterDelete,
                 (QStringList{QStringLiteral("data.dbf"), QStringLiteral("One"), QStringLiteral("Three")}));
        QVERIFY(prompt.shownTexts().contains(QStringLiteral("Table Deleted.")));
        // Again is appended as the last row with the freed data_2, not put back where Two was.
        QCOMPARE(catalogOnDisk(data),
                 (QStringList{QStringLiteral("data.dbf|data.dbf"), QStringLiteral("data_1.dbf|One"),
                              QStringLiteral("data_3.dbf|Three"), QStringLiteral("data_2.dbf|Again")}));
        // New made table files for Again under the reused name.
        QVERIFY(QFile::exists(app::Folders::join(data, QStringLiteral("data_2.dbt"))));
        // New does not load: the book still shows data.dbf
        QCOMPARE(body->context().database()->fileName(), QStringLiteral("data.dbf"));
        body->shutDown();
    }

    // A table file left on disk under the next free name is skipped, and left as it is.
    void newSkipsAFileLeftOnDisk() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        Steps load(modals, QStringLiteral("LoadDbDlg"));
        Steps edit(modals, QStringLiteral("EditDbDlg"));
        auto body = m_folder.start();
        QVERIFY(body);
        // The leftover file takes the next free name, data_1. Its content is not a table.
        const QString leftover = app::Folders::join(m_folder.data(), QStringLiteral("DATA_1.DBF"));
        test::writeAll(leftover, QByteArray("someone else's"));
        load.then([&](QWidget *w) {
            addNew(edit, w, QStringLiteral("Fresh"));
            click(w, "B_Cancel");
        });
        triggerLoadDatabase(*body);
        // Fresh skips number 1 because of the file and is given data_2.
        QCOMPARE(catalogOnDisk(m_folder.data()),
                 (QStringList{QStringLiteral("data.dbf|data.dbf"), QStringLiteral("data_2.dbf|Fresh")}));
        // The leftover file still holds exactly the bytes that were written.
        QCOMPARE(test::readAll(leftover), QByteArray("someone else's"));
        body->shutDown();
    }

    void theLoadedDatabaseCannotBeDeleted() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        Steps load(modals, QStringLiteral("LoadDbDlg"));
        auto body = m_folder.start();
        QVERIFY(body);
        load.then([&](QWidget *w) {
            // data.dbf is the database the program has open.
            selectName(w, QStringLiteral("data.dbf"));
            click(w, "B_Delete");
            // After the refusal the selection stays on the first row.
            QCOMPARE(databaseList(w)->currentRow(), 0);
            click(w, "B_Cancel");
        });
        triggerLoadDatabase(*body);
        // no confirmation window: the refusal comes first
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        // The refusal is the only prompt shown, and it uses the information icon.
        QCOMPARE(prompt.shownTexts(),
                 QStringList{QStringLiteral("Table in use - cannot be deleted at this time!")});
        QCOMPARE(int(prompt.shown.first().icon), int(Prompt::Icon::Information));
        QCOMPARE(catalogOnDisk(m_folder.data()), QStringList{QStringLiteral("data.dbf|data.dbf")});
        QVERIFY(QFile::exists(app::Folders::join(m_folder.data(), QStringLiteral("data.dbf"))));
        body->shutDown();
    }

    // Load on an entry whose table is missing makes the table and opens it; the database left
    // keeps its tab order; Load back returns to it.
    void loadMakesAMissingTableAndSwitches() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        Steps load(modals, QStringLiteral("LoadDbDlg"));
        Steps edit(modals, QStringLiteral("EditDbDlg"));
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        // A record kept in data.dbf, so that after switching back the test can check its content
        // survived.
        book.typeInto(1, QStringLiteral("Kept in data.dbf"));
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.key(Qt::Key_Escape);
        const QString data = m_folder.data();
        const QString tabFile =
            app::Folders::join(data, settings::tabOrderFileName(QStringLiteral("data.dbf")));
        // The tab-order file is removed so that its reappearance shows it was written when
        // data.dbf was left.
        QFile::remove(tabFile);
        load.then([&](QWidget *w) {
            addNew(edit, w, QStringLiteral("Spare"));
            // After New, the entry's table files are deleted, so Load finds an entry with no
            // table.
            for (const char *f : {"data_1.dbf", "data_1.dbt", "data_1.mdx"})
                QVERIFY(QFile::remove(app::Folders::join(data, QLatin1String(f))));
            selectName(w, QStringLiteral("Spare"));
            click(w, "B_Load");
        });
        triggerLoadDatabase(*body);
        store::Database &db = *body->context().database();
        QCOMPARE(db.fileName(), QStringLiteral("data_1.dbf"));
        QVERIFY(db.data().isOpen());
        // The table made on Load is open and empty.
        QCOMPARE(db.data().rowCount(), 0);
        QVERIFY(QFile::exists(app::Folders::join(data, QStringLiteral("data_1.dbt"))));
        QVERIFY(QFile::exists(tabFile));
        QVERIFY(body->mainWindow()->windowTitle().endsWith(QStringLiteral("Spare")));
        QCOMPARE(db.catalog().asString(store::kCatalogFileColumn).trimmed(), QStringLiteral("data_1.dbf"));
        // The set-aside prompt is not shown on this path.
        QVERIFY(!prompt.shownTexts().contains(store::Database::kSetAside));

        // a record here gets the new database's first number
        book.typeInto(1, QStringLiteral("In the spare"));
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.key(Qt::Key_Escape);
        QCOMPARE(db.data().rowCount(), 1);
        db.data().first();
        // The first record of the new database is numbered 2.
        QCOMPARE(db.data().asInteger(store::kRecordNumberColumn), 2);

        // The second visit loads data.dbf back.
        load.then([&](QWidget *w) {
            selectName(w, QStringLiteral("data.dbf"));
            click(w, "B_Load");
        });
        triggerLoadDatabase(*body);
        QCOMPARE(db.fileName(), QStringLiteral("data.dbf"));
        QCOMPARE(db.data().rowCount(), 1);
        db.data().first();
        QCOMPARE(db.data().asString(store::kFirstFieldColumn).trimmed(), QStringLiteral("Kept in data.dbf"));
        // Leaving data_1.dbf wrote its tab-order file too.
        QVERIFY(QFile::exists(
            app::Folders::join(data, settings::tabOrderFileName(QStringLiteral("data_1.dbf")))));
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        body->shutDown();
    }

    void editThenCancelKeepsTheOldName() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        Steps load(modals, QStringLiteral("LoadDbDlg"));
        Steps edit(modals, QStringLiteral("EditDbDlg"));
        auto body = m_folder.start();
        QVERIFY(body);
        QStringList afterCancel, afterOk;
        load.then([&](QWidget *w) {
            // The first edit window shows a read-only file name, gets a new name typed in, and is
            // cancelled; the typed name must be discarded.
            edit.then([](QWidget *e) {
                QCOMPARE(e->windowTitle(), QStringLiteral("Edit Database Information"));
                QCOMPARE(e->findChild<QLineEdit *>(QStringLiteral("E_FileName"))->text(),
                         QStringLiteral("data.dbf"));
                QVERIFY(e->findChild<QLineEdit *>(QStringLiteral("E_FileName"))->isReadOnly());
                typeName(e, QStringLiteral("Renamed"));
                click(e, "B_Cancel");
            });
            // Edit acts on the current entry, the only one, data.dbf.
            click(w, "B_Edit");
            afterCancel = listNames(w);
            edit.then([](QWidget *e) {
                typeName(e, QStringLiteral("Workshop"));
                QTest::keyClicks(e->findChild<QLineEdit *>(QStringLiteral("E_Description")),
                                 QStringLiteral("Tools and parts"));
                shoot(e, "edit-database-information");
                click(e, "B_OK");
            });
            // a double click edits too
            QListWidget *list = databaseList(w);
            // Opens the edit window for the first item, just as Edit would.
            doubleClick(list->viewport(), list->visualItemRect(list->item(0)).center());
            afterOk = listNames(w);
            click(w, "B_Cancel");
        });
        triggerLoadDatabase(*body);
        // After Cancel the list still shows the file name; the catalog's name for data.dbf is the
        // file name itself.
        QCOMPARE(afterCancel, QStringList{QStringLiteral("data.dbf")});
        QCOMPARE(afterOk, QStringList{QStringLiteral("Workshop")});
        // The name and the description reach master.dbf on disk.
        QCOMPARE(catalogOnDisk(m_folder.data()), QStringList{QStringLiteral("data.dbf|Workshop")});
        // Reads the description back through a Catalog built on the database's catalog table.
        store::Catalog catalog(body->context().database()->catalog());
        QCOMPARE(catalog.entry(QStringLiteral("data.dbf"))->description, QStringLiteral("Tools and parts"));
        body->shutDown();
    }

    // What the window offers by the user's rights and the type shown.
    void rightsDecideWhatIsOffered_data() {
        // type is the dialog's radio choice as an int; the folder check maps
        // LoadDatabaseDialog::Public to the public folder. In the rows, a start in public pairs
        // with 1 and a start in private with 0, except with NoAccess. There a user who starts in
        // public is moved to private, with the choice locked but changes still offered.
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("startInPublic");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("typeLocked");
        QTest::addColumn<bool>("changesOffered");
        using S = store::Session;
        QTest::newRow("supervisor: public only") << true << int(S::ReadWrite) << true << 1 << true << true;
        QTest::newRow("user in private") << false << int(S::ReadWrite) << false << 0 << false << true;
        QTest::newRow("user in public: no changes")
            << false << int(S::ReadWrite) << true << 1 << false << false;
        QTest::newRow("read-only user in public") << false << int(S::ReadOnly) << true << 1 << false << false;
        QTest::newRow("None: kept private") << false << int(S::NoAccess) << true << 0 << true << true;
        QTest::newRow("None, already private") << false << int(S::NoAccess) << false << 0 << true << true;
    }
    void rightsDecideWhatIsOffered() {
        QFETCH(bool, supervisor);
        QFETCH(int, access);
        QFETCH(bool, startInPublic);
        QFETCH(int, type);
        QFETCH(bool, typeLocked);
        QFETCH(bool, changesOffered);
        // The folder layout is changed below to set up a user's private folder.
        test::BookFixture fixture;
        fixture.install();
        // A user's private folder beside the public one, with a database of its own.
        const QString privateFolder =
            app::Folders::join(fixture.folders.dataRootFolder, QStringLiteral("data0001"));
        QDir().mkpath(privateFolder);
        fixture.folders.dataFolder = privateFolder;
        fixture.folders.databaseFolder = privateFolder;
        // Opening in the private folder first gives that folder a data.dbf of its own; it is then
        // closed.
        QVERIFY(fixture.openDatabase());
        fixture.db().closeDatabase();
        fixture.folders.databaseFolder = startInPublic ? fixture.folders.publicDataFolder() : privateFolder;
        QVERIFY(fixture.openDatabase());
        // Remembered so the test can check that Cancel returns to this folder.
        const QString openFolder = fixture.folders.databaseFolder;

        store::Session session;
        session.supervisor = supervisor;
        session.publicAccess = access;
        // The dialog is built without being shown, yet its folder is already the one for its type,
        // as the folder check below shows.
        LoadDatabaseDialog dialog(fixture.db(), session, {});
        QCOMPARE(int(dialog.type()), type);
        QCOMPARE(dialog.findChild<QAbstractButton *>(QStringLiteral("RG_Type_0"))->isEnabled(), !typeLocked);
        QCOMPARE(dialog.findChild<QAbstractButton *>(QStringLiteral("RG_Type_1"))->isEnabled(), !typeLocked);
        QCOMPARE(dialog.names(), QStringList{QStringLiteral("data.dbf")});
        QCOMPARE(dialog.currentIndex(), 0);
        QVERIFY(button(&dialog, "B_Load")->isEnabled());
        for (const char *name : {"B_New", "B_Edit", "B_Delete"})
            QVERIFY2(button(&dialog, name)->isEnabled() == changesOffered, name);
        QCOMPARE(fixture.folders.databaseFolder,
                 type == LoadDatabaseDialog::Public ? fixture.folders.publicDataFolder() : privateFolder);
        // Only a user who is not a supervisor and has some access can switch the type. The dialog
        // must be shown before its radio buttons take clicks.
        if (!supervisor && access != int(store::Session::NoAccess)) {
            // switching the type: public offers no changes to a user, private does
            dialog.show();
            click(&dialog, "RG_Type_1");
            shoot(&dialog, "load-database-user-in-public");
            for (const char *name : {"B_New", "B_Edit", "B_Delete"})
                QVERIFY2(!button(&dialog, name)->isEnabled(), name);
            QVERIFY(button(&dialog, "B_Load")->isEnabled());
            click(&dialog, "RG_Type_0");
            for (const char *name : {"B_New", "B_Edit", "B_Delete"})
                QVERIFY2(button(&dialog, name)->isEnabled(), name);
        }
        // Cancel: the folder and the catalog of the open database again
        click(&dialog, "B_Cancel");
        // Cancel puts back the folder and the open catalog, even after the type was switched. It
        // chooses no file and asks for no switch.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fixture.folders.databaseFolder, openFolder);
        QCOMPARE(QDir::cleanPath(fixture.db().catalog().folder()), QDir::cleanPath(openFolder));
        QCOMPARE(fixture.db().catalog().asString(store::kCatalogFileColumn).trimmed(),
                 QStringLiteral("data.dbf"));
        QVERIFY(dialog.chosenFile().isEmpty());
        QVERIFY(!dialog.switchNeeded());
    }

    // A folder without a catalog: the user is told, the list stays, and nothing can be made,
    // changed or loaded there; Load then leaves the open database as it is.
    void aFolderWithoutCatalogOffersNothing() {
        test::BookFixture fixture;
        QVERIFY(fixture.open()); // the public folder's data.dbf
        // A private folder with no master.dbf in it.
        const QString privateFolder =
            app::Folders::join(fixture.folders.dataRootFolder, QStringLiteral("data0002"));
        QDir().mkpath(privateFolder);
        // Pointing the data folder here makes the private choice lead to this empty folder.
        fixture.folders.dataFolder = privateFolder;
        const QString publicFolder = fixture.folders.databaseFolder;
        store::Session user;
        user.supervisor = false;
        int helpTopic = 0;
        // setHelpViewer returns the viewer it replaces, which is put back at the end.
        const app::HelpViewer previous = app::setHelpViewer([&helpTopic](int topic) { helpTopic = topic; });
        LoadDatabaseDialog dialog(fixture.db(), user, {});
        dialog.show();
        click(&dialog, "B_Help");
        QCOMPARE(helpTopic, 81);
        // Switching to private tries to open master.dbf in the empty folder and fails with an
        // error prompt.
        click(&dialog, "RG_Type_0");
        QCOMPARE(fixture.prompt().shownTexts(),
                 QStringList{QStringLiteral("Error openning master.dbf file!")});
        QCOMPARE(int(fixture.prompt().shown.first().icon), int(Prompt::Icon::Error));
        // The list still shows the public folder's names.
        QCOMPARE(dialog.names(), QStringList{QStringLiteral("data.dbf")});
        for (const char *name : {"B_New", "B_Edit", "B_Delete"})
            QVERIFY2(!button(&dialog, name)->isEnabled(), name);
        // Load is accepted but chooses nothing. The folder and the catalog go back to the public
        // ones, and no master.dbf is made in the private folder.
        click(&dialog, "B_Load");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.chosenFile().isEmpty());
        QVERIFY(!dialog.switchNeeded());
        QCOMPARE(fixture.folders.databaseFolder, publicFolder);
        QVERIFY(fixture.db().catalog().isOpen());
        QCOMPARE(fixture.db().catalog().asString(store::kCatalogFileColumn).trimmed(),
                 QStringLiteral("data.dbf"));
        QVERIFY(!QFile::exists(app::Folders::join(privateFolder, QStringLiteral("master.dbf"))));
        app::setHelpViewer(previous);
    }

    // The viewer: the record columns under their names, new rows with their numbers, a cell
    // written through the field editor; afterwards the book has its table back.
    void viewerGivesNewRowsTheirNumbers() {
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        Steps viewer(modals, QStringLiteral("DbEditDlg"));
        Steps field(modals, QStringLiteral("FieldDlg"));
        auto body = m_folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        // Two records; Ctrl+N after each stores it and starts the next.
        for (const char *name : {"Alpha router", "Bravo switch"}) {
            book.typeInto(1, QLatin1String(name));
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
        book.clickLine(0); // the right page holds Alpha router
        QCOMPARE(book.fieldText(1), QStringLiteral("Alpha router"));
        bool windowHidden = false;
        QStringList headers;
        int rowsAtStart = 0, currentRow = -1, currentColumn = -1;
        QString newNumber;
        viewer.then([&](QWidget *w) {
            auto *v = qobject_cast<shell::TableViewerDialog *>(w);
            // Noted while the viewer is open: the main window is hidden during that time and
            // visible again afterwards.
            windowHidden = !body->mainWindow()->isVisible();
            QCOMPARE(w->windowTitle(), QStringLiteral("Table Viewer"));
            QVERIFY(w->windowState() & Qt::WindowMaximized);
            QTableView *view = v->view();
            // Columns 0 and 1 are hidden, so the headers are read from column 2, the first field,
            // onward.
            QVERIFY(view->isColumnHidden(0));
            QVERIFY(view->isColumnHidden(1));
            for (int c = 2; c < v->model()->columnCount(); ++c)
                headers << v->model()->headerData(c, Qt::Horizontal).toString();
            rowsAtStart = v->model()->rowCount();
            currentRow = view->currentIndex().row();
            currentColumn = view->currentIndex().column();
            // the record the book showed, changed here, keeps the change afterwards
            QVERIFY(v->model()->setValue(0, store::kFirstFieldColumn, QStringLiteral("Alpha renamed")));
            // Insert adds a row and makes it current. Column 0 of that row is its record number.
            click(w, "B_Insert");
            const int row = view->currentIndex().row();
            newNumber = v->model()->value(row, 0).toString();
            // Queued before the double click, which opens the field editor for the NAME cell in
            // column 2.
            field.then([](QWidget *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Edit Field - NAME"));
                auto *line = f->findChild<QLineEdit *>(QStringLiteral("E_Value"));
                QTest::keyClicks(line, QStringLiteral("Charlie cable"));
                shoot(f, "edit-field-line");
                click(f, "B_OK");
            });
            doubleClick(view->viewport(), view->visualRect(v->model()->index(row, 2)).center());
            field.then([](QWidget *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Edit Field - NOTES"));
                auto *memo = f->findChild<QPlainTextEdit *>(QStringLiteral("M_Value"));
                auto *wrap = f->findChild<QCheckBox *>(QStringLiteral("CB_AutoWrap"));
                QCOMPARE(wrap->text(), QStringLiteral("Auto-Wrap"));
                QVERIFY(wrap->isChecked());
                QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
                // Typed with a bare newline; in the file it is stored as CR LF, as the read-back
                // shows.
                memo->setPlainText(QStringLiteral("first line\nsecond line"));
                f->resize(500, 300);
                shoot(f, "edit-field-memo");
                // Clearing Auto-Wrap switches the memo to no wrapping.
                wrap->click();
                QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
                click(f, "B_OK");
            });
            // Opens the editor straight from code, without a click.
            v->editCell(row, store::kFirstFieldColumn + 21); // field 22, the notes
            field.then([](QWidget *f) {
                QCOMPARE(f->windowTitle(), QStringLiteral("Edit Field - LPICTURE"));
                auto *picture = f->findChild<pictures::PictureControl *>(QStringLiteral("P_Value"));
                QVERIFY(picture);
                QVERIFY(picture->isEmpty());
                picture->setPicture(pngOfSize(QSize(40, 30)));
                shoot(f, "edit-field-picture");
                click(f, "B_OK");
            });
            v->editCell(row, store::kFirstFieldColumn + 22); // field 23, the picture
            // Goes back to the first row and its first visible field for the picture of the
            // viewer.
            view->setCurrentIndex(v->model()->index(0, store::kFirstFieldColumn));
            view->scrollTo(view->currentIndex());
            shoot(w, "table-viewer");
            click(w, "B_Close");
        });
        body->mainWindow()->commands()->action(shell::BookCommands::TableView)->trigger();
        test::BookDriver::settle();
        QCOMPARE(viewer.shown, 1);
        // Three field editors: the name, the notes and the picture.
        QCOMPARE(field.shown, 3);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(windowHidden);
        QVERIFY(body->mainWindow()->isVisible());
        QCOMPARE(headers.first(), QStringLiteral("NAME"));
        // Twenty-three headers, one for each field from NAME through the picture.
        QCOMPARE(headers.size(), 23);
        QCOMPARE(rowsAtStart, 2);
        QCOMPARE(currentRow, 0);
        // The viewer starts on the first row's first visible column.
        QCOMPARE(currentColumn, 2);
        // The existing records are numbered 2 and 3, so the inserted one is 4.
        QCOMPARE(newNumber, QStringLiteral("4")); // after 2 and 3

        // read back from the table the book has again
        dbase::DbfTable &data = body->context().database()->data();
        QVERIFY(data.isOpen());
        QStringList rows;
        // A second table object reads data.dbf from the file, apart from the book's open table.
        dbase::DbfTable t;
        test::openTable(t, m_folder.data(), QStringLiteral("data.dbf"));
        for (t.first(); !t.eof(); t.next())
            rows << t.asString(0) + QLatin1Char('|') + t.asString(store::kFirstFieldColumn).trimmed() +
                        QLatin1Char('|') + t.asString(store::kFirstFieldColumn + 21);
        // Only the new record has notes; the others read back with an empty notes field.
        QCOMPARE(rows, (QStringList{QStringLiteral("2|Alpha renamed|"), QStringLiteral("3|Bravo switch|"),
                                    QStringLiteral("4|Charlie cable|first line\r\nsecond line")}));
        t.last();
        QCOMPARE(t.asBytes(store::kFirstFieldColumn + 22), pngOfSize(QSize(40, 30))); // field 23
        // the record number handler is the book's again: a new record from the book gets 5
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.typeInto(1, QStringLiteral("Delta disk"));
        book.key(Qt::Key_N, Qt::ControlModifier);
        book.key(Qt::Key_Escape);
        // Closed and opened again so the reads see what the book wrote since.
        t.close();
        test::openTable(t, m_folder.data(), QStringLiteral("data.dbf"));
        t.last();
        QCOMPARE(t.asString(0), QStringLiteral("5"));
        QCOMPARE(t.asString(store::kFilterMarkColumn).isEmpty(), false); // the filter's mark again
        body->shutDown();
    }

    void readOnlyViewerIsGreyAndTakesNoChanges() {
        test::BookFixture fixture;
        QVERIFY(fixture.open());
        fixture.addRecords({QStringLiteral("Alpha"), QStringLiteral("Bravo")});
        // The second argument opens the viewer read-only, as the title shows.
        shell::TableViewerDialog viewer(fixture.db(), true);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Table Viewer - Read Only Mode"));
        int helpTopic = 0;
        const app::HelpViewer previous = app::setHelpViewer([&helpTopic](int topic) { helpTopic = topic; });
        // The editing buttons are not made at all, rather than made and disabled.
        for (const char *name : {"B_Insert", "B_Delete", "B_Edit"})
            QVERIFY2(!button(&viewer, name), name);
        for (const char *name : {"B_First", "B_Prior", "B_Next", "B_Last", "B_Refresh", "B_Close"})
            QVERIFY2(button(&viewer, name), name);
        store::DataTableModel *model = viewer.model();
        const QModelIndex cell = model->index(0, store::kFirstFieldColumn);
        // The model refuses edits: no editable flag, setData fails, cells are painted grey, and
        // insertRecord gives -1 while the row count stays at 2.
        QVERIFY(!(model->flags(cell) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(cell, QStringLiteral("Changed")));
        QCOMPARE(model->data(cell, Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
        QCOMPARE(model->insertRecord(), -1);
        QCOMPARE(model->rowCount(), 2);
        viewer.resize(700, 300);
        // The viewer opens maximized, as the other viewer test shows; dropping that state keeps
        // the 700 by 300 size.
        viewer.setWindowState(Qt::WindowNoState);
        viewer.show();
        // Waiting until the window is drawn, so clicks and the viewport grab act on a painted
        // view.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Last moves the current row to the second record, row 1.
        click(&viewer, "B_Last");
        QCOMPARE(viewer.view()->currentIndex().row(), 1);
        QTest::keyClicks(viewer.view(), QStringLiteral("x")); // typing edits nothing
        viewer.editCell(1, store::kFirstFieldColumn);         // and no editor opens
        QCOMPARE(model->data(model->index(1, store::kFirstFieldColumn)).toString(), QStringLiteral("Bravo"));
        // a cell without text is drawn grey
        const QRect r = viewer.view()->visualRect(model->index(0, store::kFirstFieldColumn + 1));
        const QImage picture = viewer.view()->viewport()->grab().toImage();
        QCOMPARE(QColor(picture.pixel(r.center())), QColor(192, 192, 192));
        shoot(&viewer, "table-viewer-read-only");
        button(&viewer, "B_Help")->setEnabled(true); // enabled when there is a viewer at the start
        click(&viewer, "B_Help");
        // The read-only viewer's help topic is 234.
        QCOMPARE(helpTopic, 234);
        app::setHelpViewer(previous);
        viewer.close();
        // nothing was written
        fixture.data().first();
        QCOMPARE(fixture.texts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    }
};

// Makes the application object and runs each private slot as a test, with init before every one.
QTEST_MAIN(TestDatabaseWindows)
#include "tst_databasewindows.moc"
