// Export and Import through the running program: the kind of file, the options window, the
// file choice, the work with its progress window; the files and the table read back afterwards.

#include "app/help.h"
#include "app/ui/percentgauge.h"
#include "app/ui/progressdialog.h"
#include "platform/dbase/table.h"
#include "shell/appcontext.h"
#include "shell/ui/bookcommands.h"
#include "shell/ui/bookcontroller.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/programbody.h"
#include "store/session.h"
#include "store/tableschema.h"
#include "support/dbtestutil.h"
#include "support/scriptedprompt.h"
#include "support/ui/bookdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace gb;

namespace {

// Fails the test when no button has this object name or the button is disabled. QVERIFY2 only
// returns from this helper, so the caller keeps running after a failure. The click lands 8 pixels
// from the left edge, or at the middle of a narrower button, which is a point every button covers:
// a 200×20 button is clicked at (8, 10) and a 10×20 one at (5, 10).
void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Pictures for people to look at, when GB_SCREENSHOTS names a folder.
void shoot(QWidget *w, const char *name) {
    // An unset or empty variable turns this into nothing, so the tests run the same with or
    // without pictures.
    const QString dir = qEnvironmentVariable("GB_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Selects the label in "All Fields:" and clicks the include button.
void includeField(QWidget *w, const QString &label) {
    // The label must appear exactly once. A missing label, or one listed twice, fails the check
    // and leaves the button unclicked.
    auto *all = w->findChild<QListWidget *>(QStringLiteral("LB_AllFields"));
    const QList<QListWidgetItem *> found = all->findItems(label, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(label));
    all->setCurrentItem(found.first());
    click(w, "B_Include");
}

// The labels of "Included:" from top to bottom, which is the order the window keeps after B_Up and
// the order of the exported columns.
QStringList included(QWidget *w) {
    auto *list = w->findChild<QListWidget *>(QStringLiteral("LB_Included"));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Every record of the data table: the given fields joined by "|", in the table's order.
QStringList recordsIn(const QString &folder, const QString &file, const QVector<int> &fields) {
    // Field f is read from column kFirstFieldColumn + f - 1. With {1, 2, 5} that gives the first,
    // second and fifth field columns. Each value is trimmed, so spaces around a stored value do
    // not count.
    dbase::DbfTable t;
    test::openTable(t, folder, file);
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (int f : fields)
            values << t.asString(store::kFirstFieldColumn + f - 1).trimmed();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A spreadsheet file as Python's csv module reads it.
QList<QStringList> pythonCsvRows(const QString &path) {
    // Reads the file with a separate reader, independent of the program's own code. The file path
    // goes in as argv[1]. utf-8-sig drops a leading byte-order mark, and newline='' leaves quoted
    // line breaks to the csv module.
    QList<QStringList> rows;
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))\n"),
             path});
    // A missing interpreter, a run longer than 20 seconds or a nonzero exit gives an empty list,
    // which the caller's row count then rejects.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return rows;
    // The script prints one JSON array of rows, each an array of strings, which is turned back
    // into lists.
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList values;
        for (const QJsonValue &v : row.toArray())
            values << v.toString();
        rows << values;
    }
    return rows;
}

// The field numbers that addRecords types into by position and that recordsIn reads. Record
// {"Alpha router", "Acme", "A-1"} goes into fields 1, 2 and 5 and reads back as "Alpha
// router|Acme|A-1".
const QVector<int> kNameProducerSerial{1, 2, 5};

} // namespace

// Drives Export and Import through the program's own actions. The handlers registered in
// answerWindows answer each modal window as it opens. The member settings below choose what each
// handler does, and every test resets them through init().
class TestExchangeWindows : public QObject {
    Q_OBJECT

    // What the windows do when they open; each may be replaced by a test.
    int m_kind = 0; // the radio button of the source/target window
    // Called with the options window to fill it in; left empty, the window is cancelled.
    std::function<void(QWidget *)> m_options;
    // The name clicked in, or typed into, the file chooser.
    QString m_dbfName;
    // The chooser's list as it was when it last opened, for checks on which tables it offers.
    QStringList m_dbfListed;
    QStringList m_seen; // the windows that opened, by object name and caption

    // Each handler first appends "objectName|caption" to m_seen, so a test can check which windows
    // opened and in what order. Tests also check that modals.unexpected is empty after an action.
    void answerWindows(test::ModalWindows &modals) {
        // One window serves as both "Export Target" and "Import Source".
        modals.answer(QStringLiteral("ImportSourceDlg"), [this](QWidget *w) {
            m_seen << w->objectName() + QLatin1Char('|') + w->windowTitle();
            // In these tests kind 0 leads to the text-file options, 1 to the table chooser and 2
            // to the spreadsheet options.
            click(w, qPrintable(QStringLiteral("RG_Kind_%1").arg(m_kind)));
            // Only the caption tells export from import here, so it picks the picture's name.
            shoot(w, w->windowTitle() == QLatin1String("Export Target") ? "export-target" : "import-source");
            click(w, "B_OK");
        });
        // The options window for both directions; which one it is shows in its caption.
        modals.answer(QStringLiteral("ExpImpDlg"), [this](QWidget *w) {
            m_seen << w->objectName() + QLatin1Char('|') + w->windowTitle();
            if (m_options)
                m_options(w);
            else
                click(w, "B_Cancel");
            // a check that failed leaves the window open: it is closed, so the test ends
            if (QTest::currentTestFailed() && w->isVisible())
                static_cast<QDialog *>(w)->reject();
        });
        // Opens instead of the options window when kind 1 is chosen.
        modals.answer(QStringLiteral("SelectFileDlg"), [this](QWidget *w) {
            m_seen << w->objectName() + QLatin1Char('|') + w->windowTitle();
            auto *list = w->findChild<QListWidget *>(QStringLiteral("LB_Files"));
            // Cleared on every opening, so a test sees only the latest list.
            m_dbfListed.clear();
            for (int i = 0; i < list->count(); ++i)
                m_dbfListed << list->item(i)->text();
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("E_FileName"));
            // The chooser always opens with the pattern "*.*" in its edit.
            QCOMPARE(edit->text(), QStringLiteral("*.*"));
            // A listed name is clicked, as a user would. Any other name, such as "swap.txt" or the
            // pattern "*.*" itself, is typed over the pattern.
            const QList<QListWidgetItem *> listed = list->findItems(m_dbfName, Qt::MatchExactly);
            if (!listed.isEmpty()) {
                // clicking a file puts its name into the edit
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(listed.first()).center());
            } else {
                edit->setText(m_dbfName);
            }
            // Either way the edit must hold exactly m_dbfName before OK.
            QCOMPARE(edit->text(), m_dbfName);
            shoot(w, "dbf-file");
            click(w, "B_OK");
            // A check that failed inside click() leaves the chooser open; rejecting it lets the
            // action return.
            if (QTest::currentTestFailed() && w->isVisible())
                static_cast<QDialog *>(w)->reject();
        });
    }

    // Each record holds at most three values, because i indexes kNameProducerSerial. A shorter
    // record leaves the later fields unset. Ctrl+N follows every record, and the tests then expect
    // one book line per record.
    static void addRecords(test::BookDriver &book, const QList<QStringList> &records) {
        for (const QStringList &r : records) {
            for (int i = 0; i < r.size(); ++i)
                book.typeInto(kNameProducerSerial[i], r[i]);
            book.key(Qt::Key_N, Qt::ControlModifier);
        }
        book.key(Qt::Key_Escape);
    }

    // Tests check files and messages right after trigger(), so the whole command, with its modal
    // windows, runs before trigger() returns.
    static QAction *action(shell::ProgramBody &body, shell::BookCommands::Command id) {
        return body.mainWindow()->commands()->action(id);
    }

private Q_SLOTS:
    // Qt Test runs this before every test function, so one test's handlers, names or seen windows
    // never carry into the next.
    void init() {
        m_kind = 0;
        m_options = nullptr;
        m_dbfName.clear();
        m_dbfListed.clear();
        m_seen.clear();
    }

    // Checks that a spreadsheet export, with a comma and doubled quotes in values, reads back
    // unchanged in Python's csv module. It also checks that the exported table and the book are
    // left untouched.
    void csvExportReadsBackInPython() {
        // The test is skipped, not failed, when python3 is not on the PATH.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed to read the file back");
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        addRecords(book, {{QStringLiteral("Alpha router"), QStringLiteral("Acme, Inc.")},
                          {QStringLiteral("Bravo \"big\" switch"), QStringLiteral("Brightline")},
                          {QStringLiteral("Charlie cable"), QStringLiteral("Corvid")}});
        // A snapshot of the table, compared after the export to show that exporting changed no
        // record.
        const QStringList before = recordsIn(folder.data(), QStringLiteral("data.dbf"), kNameProducerSerial);

        m_kind = 2;
        m_options = [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Export Options"));
            // the separator and delimiter are a text file's: not offered for a spreadsheet
            QVERIFY(!w->findChild<QWidget *>(QStringLiteral("RG_Separator"))->isVisible());
            // OK stays disabled while no field is included.
            QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("B_OK"))->isEnabled());
            includeField(w, QStringLiteral("Producer:"));
            includeField(w, QStringLiteral("Name:"));
            includeField(w, QStringLiteral("Name:")); // already there: nothing happens
            QCOMPARE(included(w), (QStringList{QStringLiteral("Producer:"), QStringLiteral("Name:")}));
            click(w, "B_Up"); // Name: first
            QCOMPARE(included(w), (QStringList{QStringLiteral("Name:"), QStringLiteral("Producer:")}));
            shoot(w, "export-options-csv");
            click(w, "B_OK");
        };
        // The scripted prompt answers the file dialog with this path. prompt.shown keeps every
        // prompt in order, so first() is the file choice and last() is the result message.
        const QString path = folder.root() + QStringLiteral("/out.csv");
        prompt.files = {path};
        action(*body, shell::BookCommands::Export)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QCOMPARE(m_seen, (QStringList{QStringLiteral("ImportSourceDlg|Export Target"),
                                      QStringLiteral("ExpImpDlg|Export Options")}));
        QCOMPARE(prompt.shown.first().caption, QStringLiteral("Enter/Select Export File Name"));
        QCOMPARE(prompt.shown.first().text, QStringLiteral("choose file to save"));
        // The message shows the path with the platform's separators.
        QCOMPARE(prompt.shown.last().text,
                 QStringLiteral("Data Exported Successfully to: \n") + QDir::toNativeSeparators(path));

        // One header row plus three records gives 4 rows. The header uses the labels without their
        // colons: "Name:" becomes "Name".
        const QList<QStringList> rows = pythonCsvRows(path);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], (QStringList{QStringLiteral("Name"), QStringLiteral("Producer")}));
        // Records are sorted before comparing, because the file follows the book's order, not the
        // order they were typed in.
        QList<QStringList> records = rows.mid(1);
        std::sort(records.begin(), records.end());
        // "Acme, Inc." coming back as one value and "Bravo \"big\" switch" keeping its quotes
        // shows that both were quoted in the file.
        QCOMPARE(records,
                 (QList<QStringList>{{QStringLiteral("Alpha router"), QStringLiteral("Acme, Inc.")},
                                     {QStringLiteral("Bravo \"big\" switch"), QStringLiteral("Brightline")},
                                     {QStringLiteral("Charlie cable"), QStringLiteral("Corvid")}}));
        // the records are as they were, and the book still shows them
        QCOMPARE(recordsIn(folder.data(), QStringLiteral("data.dbf"), kNameProducerSerial), before);
        QCOMPARE(book.lineTexts().size(), 3);
        QVERIFY(body->mainWindow()->isEnabled());
        body->shutDown();
    }

    // Imports a spreadsheet file that starts with a byte-order mark, uses CRLF line ends and holds
    // a quoted comma, doubled quotes and accented characters. Its columns are in a different order
    // from the book's fields.
    void csvImportMatchesColumnsAfterALook() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        const QString path = folder.root() + QStringLiteral("/in.csv");
        test::writeAll(path, QByteArray("\xEF\xBB\xBF") +
                                 QStringLiteral("Producer,Serial #,Colour,Name\r\n"
                                                "Brightline,S-1,red,Café €\r\n"
                                                "\"Corvid, Ltd.\",S-2,blue,\"Été \"\"neuf\"\"\"\r\n")
                                     .toUtf8());
        m_kind = 2;
        QStringList headers;
        QList<int> matched;
        QStringList firstRow;
        m_options = [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Import Options"));
            // For a spreadsheet import, the field lists are hidden and a preview table with one
            // combo box per column is shown.
            QVERIFY(!w->findChild<QWidget *>(QStringLiteral("LB_AllFields"))->isVisible());
            auto *table = w->findChild<QTableWidget *>(QStringLiteral("TW_Preview"));
            QVERIFY(table && table->isVisible());
            // Each column's header, the field number its combo box matched and its value in
            // preview row 1. Row 1 holds the file's first data line, as the comparison below
            // shows.
            for (int c = 0; c < table->columnCount(); ++c) {
                headers << table->horizontalHeaderItem(c)->text();
                matched << w->findChild<QComboBox *>(QStringLiteral("CB_Column_%1").arg(c))
                               ->currentData()
                               .toInt();
                firstRow << table->item(1, c)->text();
            }
            // the serial numbers are not to come in
            auto *serial = w->findChild<QComboBox *>(QStringLiteral("CB_Column_1"));
            // The combo box is chosen by its text, so the check does not depend on where "(not
            // imported)" sits in the list.
            serial->setCurrentIndex(serial->findText(QStringLiteral("(not imported)")));
            shoot(w, "import-options-csv-preview");
            click(w, "B_OK");
        };
        prompt.files = {path};
        action(*body, shell::BookCommands::Import)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QCOMPARE(m_seen, (QStringList{QStringLiteral("ImportSourceDlg|Import Source"),
                                      QStringLiteral("ExpImpDlg|Import Options")}));
        QCOMPARE(prompt.shown.first().caption, QStringLiteral("Enter/Select Import File Name"));
        QCOMPARE(headers, (QStringList{QStringLiteral("Producer"), QStringLiteral("Serial #"),
                                       QStringLiteral("Colour"), QStringLiteral("Name")}));
        // Columns are matched to fields by header: Producer to 2, Serial # to 5 and Name to 1.
        // Colour matches no field and gets 0.
        QCOMPARE(matched, (QList<int>{2, 5, 0, 1}));
        QCOMPARE(firstRow, (QStringList{QStringLiteral("Brightline"), QStringLiteral("S-1"),
                                        QStringLiteral("red"), QStringLiteral("Café €")}));
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Data Imported Successfully!!!"));

        QStringList records = recordsIn(folder.data(), QStringLiteral("data.dbf"), kNameProducerSerial);
        records.sort();
        // Serial # was set to "(not imported)", so each record ends with an empty serial. "Café
        // €|Brightline|" also shows that the mark was dropped and the accents kept. The records
        // are sorted because the table order is not checked.
        QCOMPARE(records, (QStringList{QStringLiteral("Café €|Brightline|"),
                                       QStringLiteral("Été \"neuf\"|Corvid, Ltd.|")}));
        QCOMPARE(book.lineTexts().size(), 2);
        body->shutDown();
    }

    // A table export goes straight to the file chooser, with no options window, and writes into
    // the EXPIMP folder under the data folder. The test then imports that table back and tries to
    // export over it again.
    void dbfExportAndImportThroughTheExchangeFolder() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        addRecords(book,
                   {{QStringLiteral("Alpha router"), QStringLiteral("Acme"), QStringLiteral("A-1")},
                    {QStringLiteral("Bravo switch"), QStringLiteral("Brightline"), QStringLiteral("B-2")}});

        // Export: the name is cut at its full stop and put in upper case
        m_kind = 1;
        m_dbfName = QStringLiteral("swap.txt");
        action(*body, shell::BookCommands::Export)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QCOMPARE(m_seen, (QStringList{QStringLiteral("ImportSourceDlg|Export Target"),
                                      QStringLiteral("SelectFileDlg|Enter/Select Export File Name")}));
        // The chooser's name is placed in this folder, whatever folder the test runs in.
        const QString exchangeFolder = folder.data() + QStringLiteral("/EXPIMP");
        QVERIFY(QFileInfo::exists(exchangeFolder + QStringLiteral("/SWAP.DBF")));
        QCOMPARE(prompt.shown.last().text,
                 QStringLiteral("Data Exported Successfully to: \n") +
                     QDir::toNativeSeparators(QDir(exchangeFolder).filePath(QStringLiteral("SWAP.DBF"))));
        QStringList exported = recordsIn(exchangeFolder, QStringLiteral("SWAP.DBF"), kNameProducerSerial);
        exported.sort();
        QCOMPARE(exported, (QStringList{QStringLiteral("Alpha router|Acme|A-1"),
                                        QStringLiteral("Bravo switch|Brightline|B-2")}));

        // Import: the table is chosen from the list
        m_seen.clear();
        // The exported table is now the only file the chooser lists, so it is clicked rather than
        // typed.
        m_dbfName = QStringLiteral("SWAP.DBF");
        action(*body, shell::BookCommands::Import)->trigger();
        QCOMPARE(m_seen, (QStringList{QStringLiteral("ImportSourceDlg|Import Source"),
                                      QStringLiteral("SelectFileDlg|Enter/Select Import File Name")}));
        QCOMPARE(m_dbfListed, QStringList{QStringLiteral("SWAP.DBF")});
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Data Imported Successfully!!!"));
        QStringList records = recordsIn(folder.data(), QStringLiteral("data.dbf"), kNameProducerSerial);
        records.sort();
        // The import appends to the table, so each of the two records appears twice, and the book
        // shows four lines.
        QCOMPARE(records, (QStringList{QStringLiteral("Alpha router|Acme|A-1"),
                                       QStringLiteral("Alpha router|Acme|A-1"),
                                       QStringLiteral("Bravo switch|Brightline|B-2"),
                                       QStringLiteral("Bravo switch|Brightline|B-2")}));
        QCOMPARE(book.lineTexts().size(), 4);

        // Export to the same name again, not overwritten
        m_dbfName = QStringLiteral("Swap");
        // The scripted answer refuses the overwrite. The earlier prompts are cleared, so
        // shownTexts() holds only this export's messages.
        prompt.answers = {Prompt::No};
        prompt.shown.clear();
        action(*body, shell::BookCommands::Export)->trigger();
        QCOMPARE(prompt.shownTexts(),
                 (QStringList{QStringLiteral("File Already Exists!!! Do you want to Overwrite it?"),
                              QStringLiteral("Could Not Create A File For Export!!!")}));
        // The refused export left the table as it was, with its 2 records.
        QCOMPARE(recordsIn(exchangeFolder, QStringLiteral("SWAP.DBF"), kNameProducerSerial).size(), 2);
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        body->shutDown();
    }

    // Separator and delimiter buttons are 0, 1 or 2, with 2 meaning "Other:" plus the character
    // typed. Serial # comes before Name in every expected line, because the test moves it up. The
    // producer is empty and does not appear.
    void textExportSeparatesAndDelimits_data() {
        QTest::addColumn<int>("separator"); // radio button; 2: Other with the character
        QTest::addColumn<QString>("otherSeparator");
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<QString>("otherDelimiter");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("TABs, nothing")
            << 0 << QString() << 0 << QString() << QByteArray("A-1\tAlpha router\r\nB-2\tBravo switch\r\n");
        QTest::newRow("commas, quotes")
            << 1 << QString() << 1 << QString()
            << QByteArray("\"A-1\",\"Alpha router\"\r\n\"B-2\",\"Bravo switch\"\r\n");
        QTest::newRow("other ; and other '")
            << 2 << QStringLiteral(";") << 2 << QStringLiteral("'")
            << QByteArray("'A-1';'Alpha router'\r\n'B-2';'Bravo switch'\r\n");
    }
    // Exports the same two records with each separator and delimiter pair from the data rows and
    // compares the file's lines.
    void textExportSeparatesAndDelimits() {
        QFETCH(int, separator);
        QFETCH(QString, otherSeparator);
        QFETCH(int, delimiter);
        QFETCH(QString, otherDelimiter);
        QFETCH(QByteArray, expected);
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        addRecords(book, {{QStringLiteral("Alpha router"), QString(), QStringLiteral("A-1")},
                          {QStringLiteral("Bravo switch"), QString(), QStringLiteral("B-2")}});
        m_kind = 0;
        m_options = [&](QWidget *w) {
            QVERIFY(w->findChild<QWidget *>(QStringLiteral("RG_Separator"))->isVisible());
            // the defaults: TABs, nothing
            QVERIFY(w->findChild<QAbstractButton *>(QStringLiteral("RG_Separator_0"))->isChecked());
            QVERIFY(w->findChild<QAbstractButton *>(QStringLiteral("RG_Delimiter_0"))->isChecked());
            includeField(w, QStringLiteral("Name:"));
            includeField(w, QStringLiteral("Serial #:"));
            click(w, "B_Up");
            // For id 2 the character is typed, and the typing alone must check the group's
            // "Other:" button. For ids 0 and 1 the button is clicked.
            auto choose = [w](const char *group, int id, const QString &other, const char *edit) {
                if (id == 2) {
                    // typing into the edit chooses "Other:"
                    auto *e = w->findChild<QLineEdit *>(QLatin1String(edit));
                    e->setFocus();
                    QTest::keyClicks(e, other);
                    QVERIFY(w->findChild<QAbstractButton *>(QStringLiteral("%1_2").arg(QLatin1String(group)))
                                ->isChecked());
                } else {
                    click(w, qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(id)));
                }
            };
            choose("RG_Separator", separator, otherSeparator, "E_Separator");
            choose("RG_Delimiter", delimiter, otherDelimiter, "E_Delimiter");
            if (separator == 2)
                shoot(w, "export-options-text");
            click(w, "B_OK");
        };
        const QString path = folder.root() + QStringLiteral("/out.txt");
        prompt.files = {path};
        action(*body, shell::BookCommands::Export)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        // the order of the lines is the book's
        QByteArray written = test::readAll(path);
        // Splitting on '\n' keeps each '\r' and leaves an empty last piece. "A-1\tAlpha
        // router\r\nB-2\tBravo switch\r\n" gives {"A-1\tAlpha router\r", "B-2\tBravo switch\r",
        // ""}. The expected bytes split the same way, so sorting both compares the lines in any
        // order.
        QList<QByteArray> lines = written.split('\n');
        std::sort(lines.begin(), lines.end());
        QList<QByteArray> want = expected.split('\n');
        std::sort(want.begin(), want.end());
        QCOMPARE(lines, want);
        body->shutDown();
    }

    // Exports Serial # and Name as quoted, comma-separated text, then imports that file back into
    // the same table.
    void textExportImportsBack() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        test::BookDriver book(*body);
        addRecords(book,
                   {{QStringLiteral("Alpha router"), QStringLiteral("Acme"), QStringLiteral("A-1")},
                    {QStringLiteral("Bravo switch"), QStringLiteral("Brightline"), QStringLiteral("B-2")}});
        m_kind = 0;
        m_options = [](QWidget *w) {
            for (const char *label : {"Serial #:", "Name:"})
                includeField(w, QLatin1String(label));
            click(w, "RG_Separator_1");
            click(w, "RG_Delimiter_1");
            click(w, "B_OK");
        };
        const QString path = folder.root() + QStringLiteral("/both.txt");
        // The export takes the first path and the import the second; both are the same file.
        prompt.files = {path, path};
        action(*body, shell::BookCommands::Export)->trigger();
        action(*body, shell::BookCommands::Import)->trigger();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QCOMPARE(m_seen, (QStringList{QStringLiteral("ImportSourceDlg|Export Target"),
                                      QStringLiteral("ExpImpDlg|Export Options"),
                                      QStringLiteral("ImportSourceDlg|Import Source"),
                                      QStringLiteral("ExpImpDlg|Import Options")}));
        // Prompt 0 is the export's file choice, prompt 1 its result message and prompt 2 the
        // import's file choice.
        QCOMPARE(prompt.shown.at(2).caption, QStringLiteral("Enter/Select Import File Name"));
        QCOMPARE(prompt.shown.at(2).text, QStringLiteral("choose file to open"));
        QCOMPARE(prompt.shown.last().text, QStringLiteral("Data Imported Successfully!!!"));
        QStringList records = recordsIn(folder.data(), QStringLiteral("data.dbf"), kNameProducerSerial);
        records.sort();
        // the producer was not in the file: the new records have none
        QCOMPARE(records,
                 (QStringList{QStringLiteral("Alpha router|Acme|A-1"), QStringLiteral("Alpha router||A-1"),
                              QStringLiteral("Bravo switch|Brightline|B-2"),
                              QStringLiteral("Bravo switch||B-2")}));
        QCOMPARE(book.lineTexts().size(), 4);
        body->shutDown();
    }

    // Checks that OK starts disabled and that choosing commas clears a character already typed for
    // "Other:".
    void choosingTabsOrCommasEmptiesTheOtherEdit() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        QString afterCommas;
        bool okWithout = true;
        m_options = [&](QWidget *w) {
            // Read before any field is included, so it must be false.
            okWithout = w->findChild<QPushButton *>(QStringLiteral("B_OK"))->isEnabled();
            auto *e = w->findChild<QLineEdit *>(QStringLiteral("E_Separator"));
            // Typing "|" selects "Other:", and clicking commas afterwards must empty the edit.
            QTest::keyClicks(e, QStringLiteral("|"));
            click(w, "RG_Separator_1");
            afterCommas = e->text();
            click(w, "B_Cancel");
        };
        action(*body, shell::BookCommands::Export)->trigger();
        QVERIFY(!okWithout);
        QCOMPARE(afterCommas, QString());
        // Cancel: no file chooser, no message
        QVERIFY(prompt.shown.isEmpty());
        body->shutDown();
    }

    // The windows' Help buttons: the export topic or the import topic; the chooser's "*.*" left
    // as it is names no table.
    void helpTopicsAndAPatternForAName() {
        // The export window asks for help first and the import window second, so the topics arrive
        // in that order. Kind 1 with the pattern "*.*" left as the name fails in both directions
        // with a message.
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        QList<int> topics;
        auto body = folder.start();
        QVERIFY(body);
        // after the start, which installs the program's own help window
        const app::HelpViewer before = app::setHelpViewer([&topics](int topic) { topics << topic; });
        m_options = [](QWidget *w) {
            click(w, "B_Help");
            click(w, "B_Cancel");
        };
        action(*body, shell::BookCommands::Export)->trigger();
        action(*body, shell::BookCommands::Import)->trigger();
        QCOMPARE(topics, (QList<int>{26, 25}));

        m_kind = 1;
        // The chooser handler types the pattern, since no file of that name is listed, and OK then
        // names no table.
        m_dbfName = QStringLiteral("*.*");
        action(*body, shell::BookCommands::Export)->trigger();
        action(*body, shell::BookCommands::Import)->trigger();
        QCOMPARE(prompt.shownTexts(), (QStringList{QStringLiteral("Could Not Create A File For Export!!!"),
                                                   QStringLiteral("File Could Not Be Open!!!")}));
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        app::setHelpViewer(before);
        body->shutDown();
    }

    void importIsNotOfferedToAReadOnlyUser() {
        // Turns the running session read-only. Import must then be disabled while Export stays
        // available.
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        QVERIFY(action(*body, shell::BookCommands::Import)->isEnabled());
        shell::AppContext &context = body->context();
        // The test relies on the book using the public data folder before it turns the session's
        // public access to read-only.
        QCOMPARE(context.folders().databaseFolder, context.folders().publicDataFolder());
        context.session().supervisor = false;
        context.session().publicAccess = store::Session::ReadOnly;
        // The book is shown again so the new session settings take effect; readOnly() confirms
        // that they did.
        body->book()->showDatabase();
        QVERIFY(context.readOnly());
        QVERIFY(!action(*body, shell::BookCommands::Import)->isEnabled());
        QVERIFY(action(*body, shell::BookCommands::Export)->isEnabled());
        action(*body, shell::BookCommands::Import)->trigger(); // a disabled action does nothing
        QVERIFY(m_seen.isEmpty());
        body->shutDown();
    }

    // Imports 30,000 tab-separated text lines, cancels once the progress window has counted at
    // least one record, and checks what was kept. The rows are made with no delimiters, so the
    // default "nothing" delimiter reads them as they are.
    void aLongTextImportCountsTheRecordsAndStopsOnCancel() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        const QString path = folder.root() + QStringLiteral("/long.txt");
        QByteArray bytes;
        const int rows = 30000;
        for (int i = 0; i < rows; ++i)
            bytes += "Item " + QByteArray::number(i) + "\tS-" + QByteArray::number(i) + "\r\n";
        test::writeAll(path, bytes);
        m_kind = 0;
        m_options = [](QWidget *w) {
            for (const char *label : {"Name:", "Serial #:"})
                includeField(w, QLatin1String(label));
            click(w, "B_OK");
        };
        prompt.files = {path};
        QString caption;
        QString counted;
        bool gaugeShown = true;
        // trigger() returns only when the import is done, so this timer fires only while the
        // import lets events run. It polls every 5 ms for the progress window.
        QTimer canceller;
        canceller.setInterval(5);
        connect(&canceller, &QTimer::timeout, this, [&] {
            app::ProgressDialog *p = app::ProgressDialog::current();
            // Waits until the count has moved past "Record #: 0", so at least one record is in
            // when Cancel is clicked.
            if (!p || !p->isVisible() || p->countText() == QLatin1String("Record #: 0"))
                return;
            caption = p->windowTitle();
            counted = p->countText();
            gaugeShown = p->gauge()->isVisible();
            if (auto *b = p->findChild<QPushButton *>(QStringLiteral("B_Cancel")); b && b->isEnabled()) {
                shoot(p, "text-import-progress");
                b->click();
            }
        });
        canceller.start();
        action(*body, shell::BookCommands::Import)->trigger();
        canceller.stop();
        QCOMPARE(caption, QStringLiteral("Importing. Please Wait..."));
        QVERIFY2(counted.startsWith(QStringLiteral("Record #: ")), qPrintable(counted));
        // For this text import the gauge stays hidden and only the record count is shown.
        QVERIFY(!gaugeShown);
        // Any count strictly between 0 and 30,000 shows that the import stopped part way. The
        // message must name that same count.
        const qsizetype kept = recordsIn(folder.data(), QStringLiteral("data.dbf"), {1}).size();
        QVERIFY2(kept > 0 && kept < rows, qPrintable(QString::number(kept)));
        QVERIFY2(prompt.shown.last().text.startsWith(
                     QStringLiteral("Import cancelled: %1 records were imported and are kept.").arg(kept)),
                 qPrintable(prompt.shown.last().text));
        body->shutDown();
    }

    // Cancels a 30,000-line spreadsheet import as soon as its progress window shows. It checks
    // that the main window is disabled during the import and enabled again afterwards, and that
    // the records already imported stay.
    void cancelDuringALongImportKeepsWhatCameIn() {
        test::ProgramFolder folder;
        test::ScriptedPrompt prompt;
        test::ModalWindows modals;
        answerWindows(modals);
        auto body = folder.start();
        QVERIFY(body);
        const QString path = folder.root() + QStringLiteral("/long.csv");
        QByteArray bytes("Name,Serial #\r\n");
        const int rows = 30000;
        for (int i = 0; i < rows; ++i)
            bytes += "Item " + QByteArray::number(i) + ",S-" + QByteArray::number(i) + "\r\n";
        test::writeAll(path, bytes);
        m_kind = 2;
        // The header names Name and Serial #, so the matched columns are accepted as they are.
        m_options = [](QWidget *w) { click(w, "B_OK"); };
        prompt.files = {path};
        // Cancel as soon as the progress window shows
        bool windowDisabled = false;
        QTimer canceller;
        canceller.setInterval(5);
        connect(&canceller, &QTimer::timeout, this, [&] {
            app::ProgressDialog *p = app::ProgressDialog::current();
            if (!p || !p->isVisible())
                return;
            // Read while the progress window is up, so it records the main window's state during
            // the import.
            windowDisabled = !body->mainWindow()->isEnabled();
            if (auto *b = p->findChild<QPushButton *>(QStringLiteral("B_Cancel")); b && b->isEnabled()) {
                shoot(p, "import-progress");
                b->click();
            }
        });
        canceller.start();
        action(*body, shell::BookCommands::Import)->trigger();
        canceller.stop();
        QVERIFY2(modals.unexpected.isEmpty(), qPrintable(modals.unexpected.join(QLatin1Char(','))));
        QVERIFY(windowDisabled);
        QVERIFY(body->mainWindow()->isEnabled());
        // The kept count is taken from the table itself and must match the number given in the
        // cancel message.
        const qsizetype kept = recordsIn(folder.data(), QStringLiteral("data.dbf"), {1}).size();
        QVERIFY2(kept > 0 && kept < rows, qPrintable(QString::number(kept)));
        QVERIFY2(prompt.shown.last().text.startsWith(
                     QStringLiteral("Import cancelled: %1 records were imported and are kept.").arg(kept)),
                 qPrintable(prompt.shown.last().text));
        body->shutDown();
    }
};

// Creates the application object Qt Test needs for widgets and runs every private slot as a test,
// with init() before each.
QTEST_MAIN(TestExchangeWindows)
#include "tst_exchangewindows.moc"
