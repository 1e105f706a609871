// gearbook-cli report and labels: the current definition of an installation's current database
// printed into a PDF file, one record of it, a saved label definition, and the failures that end
// with a message and exit code. gearbook-cli export and import: the records of one installation
// into a spreadsheet, text or DBF file and from it into another, with the counts.

#include "html/htmldata.h"
#include "printing/labellist.h"
#include "printing/reportrec.h"

#include "store/maintenancelog.h"
#include "support/bookfixture.h"
#include "support/dbtestutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::printing;

namespace {

// The result of one gearbook-cli run: code stays -1 when the process did not finish in time or did
// not exit normally, errors holds its standard error and output its standard output.
struct Run {
    int code = -1;
    QString errors;
    QString output;
};

QString cliPath() {
    // The tool is looked up relative to the test binary's folder, in a src folder beside it, so
    // the tests expect that build tree layout.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/gearbook-cli");
}

// With an empty working folder the child starts in the test's own current folder; a given folder
// is where its relative paths are resolved.
Run cli(const QStringList &arguments, const QString &workingFolder = QString()) {
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(cliPath(), arguments);
    Run r;
    // After 60 seconds without an end the run counts as failed, with code -1 and no captured text.
    if (!p.waitForFinished(60000))
        return r;
    // A crash gives -1, so it can never pass as exit code 0.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Extracts the text of a PDF with pdftotext, writing to standard output ("-"); -layout keeps the
// words of one printed row on one line, which checks such as "Laser Printer Acme" need, and if the
// extraction fails the text is empty and every contains check fails.
QString pdfText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Every test runs the built tool as a child process against the fixture's installation, then
// checks its exit code, its messages and the files it writes.
class TestGearbookCli : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    QString m_root; // the installation's folder (the one that holds DATA)
    // The number addRecord gave the Mouse record, passed to --one-record.
    uint32_t m_mouse = 0;

private Q_SLOTS:
    // The fixture is filled and then closed before any cli run, so the database is left to the
    // child processes.
    void initTestCase() {
        QVERIFY2(QFileInfo(cliPath()).isExecutable(), "build gearbook-cli first");
        QVERIFY(m_book.open());
        m_book.addRecord({{2, QStringLiteral("Laser Printer")}, {3, QStringLiteral("Acme")}, {10, 1000.0}});
        m_mouse = m_book.addRecord({{2, QStringLiteral("Mouse")}, {3, QStringLiteral("Rodent")}, {10, 30.5}});
        m_root = m_book.folders.dataRootFolder;
        m_book.close();
        // The report definition written as current has three columns (0, 1 and 8) with widths 250,
        // 200 and 150; the report tests below read it, and the margins test later replaces it, so
        // the order of the slots matters.
        ReportRec def;
        def.title = QStringLiteral("From the command line");
        def.addColumn(0, 250);
        def.addColumn(1, 200);
        def.addColumn(8, 150);
        QVERIFY(def.writeCurrent(m_book.dataPath(QStringLiteral("rep.dat"))));
    }

    // Relative paths are the caller's: the PDF lands where the command was given, and the data
    // folder is found from there.
    void relativePathsFromWhereTheCommandIsGiven() {
        QTemporaryDir dir;
        // The data folder is given relative to the temporary folder that becomes the child's
        // working folder.
        const QString dataRelative = QDir(dir.path()).relativeFilePath(m_root);
        const Run r = cli({QStringLiteral("report"), QStringLiteral("--pdf"), QStringLiteral("out.pdf"),
                           QStringLiteral("--data"), dataRelative},
                          dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        QVERIFY(pdfText(dir.filePath(QStringLiteral("out.pdf"))).contains(QLatin1String("Mouse")));
    }

    // The program's default label definition: the stock "AV 12_294" and every field but memos
    // and pictures.
    void theDefaultLabelsGoIntoAPdf() {
        // No --template is given, so the tool's default label definition is used.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        const Run r =
            cli({QStringLiteral("labels"), QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), m_root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        const QString text = pdfText(pdf);
        for (const char *expected : {"Laser Printer", "Acme", "Mouse", "Rodent"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    }

    void aSavedLabelDefinitionByName() {
        LabelList list;
        LabelRec rec;
        rec.name = QStringLiteral("Tags");
        rec.labelFields = {100, 101, 208};
        rec.headerLines = {QStringLiteral("Property of Acme")};
        list.append(rec);
        // label.dat now holds only the "Tags" definition, which --template picks by name.
        QVERIFY(list.saveList(m_book.dataPath(QStringLiteral("label.dat"))));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        Run r = cli({QStringLiteral("labels"), QStringLiteral("--pdf"), pdf, QStringLiteral("--template"),
                     QStringLiteral("Tags"), QStringLiteral("--data"), m_root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        const QString text = pdfText(pdf);
        // The name and producer are expected on one row, and the price with a thousands separator
        // and two decimals.
        for (const char *expected :
             {"Property of Acme", "Laser Printer Acme", "1,000.00", "Mouse Rodent", "30.50"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));

        // A name that is not in label.dat ends with exit code 1 and a message that names it.
        r = cli({QStringLiteral("labels"), QStringLiteral("--pdf"), pdf, QStringLiteral("--template"),
                 QStringLiteral("None such"), QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QLatin1String("None such")), qPrintable(r.errors));
    }

    void aLabelSheetThatCannotBePrintedEndsWithTheWarning() {
        LabelList list;
        LabelRec rec;
        rec.name = QStringLiteral("Broken");
        // A custom stock with zero labels across, which has to be refused as not fitting; saving
        // it replaces label.dat, so "Tags" is gone from here on.
        rec.stockKind = LabelRec::CustomStock;
        rec.labelWidth = QStringLiteral("2");
        rec.labelHeight = QStringLiteral("1");
        rec.across = QStringLiteral("0");
        rec.down = QStringLiteral("3");
        list.append(rec);
        QVERIFY(list.saveList(m_book.dataPath(QStringLiteral("label.dat"))));
        QTemporaryDir dir;
        const Run r =
            cli({QStringLiteral("labels"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("x.pdf")),
                 QStringLiteral("--template"), QStringLiteral("Broken"), QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QLatin1String("The labels do not fit")), qPrintable(r.errors));
    }

    void theReportGoesIntoAPdf() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        const Run r =
            cli({QStringLiteral("report"), QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), m_root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        const QString text = pdfText(pdf);
        // "1,030.50" is the total of the two prices, 1000.0 plus 30.5.
        for (const char *expected :
             {"From the command line", "Laser Printer", "Acme", "Mouse", "Rodent", "Totals:", "1,030.50"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
    }

    void oneRecord_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("report") << QStringLiteral("report");
        QTest::newRow("labels") << QStringLiteral("labels");
    }
    // Runs once for the report and once for the labels; --data names the DATA folder itself rather
    // than its parent, and only the Mouse record may appear.
    void oneRecord() {
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
        const Run r =
            cli({command, QStringLiteral("--pdf"), pdf, QStringLiteral("--one-record"),
                 QString::number(m_mouse), QStringLiteral("--data"), m_root + QStringLiteral("/DATA")});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QLatin1String("Rodent")));
        QVERIFY(!text.contains(QLatin1String("Laser Printer")));
    }

    // Usage errors end with exit code 2 and failures while running with 1; the root is copied into
    // a local before the rows are built.
    void failuresEndWithAMessage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString root = m_root;
        // No arguments at all prints the usage.
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("Usage: gearbook-cli report");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("publish")} << 2 << QStringLiteral("unknown command \"publish\"");
        QTest::newRow("no file") << QStringList{QStringLiteral("report"), QStringLiteral("--data"), root} << 2
                                 << QStringLiteral("report needs --pdf FILE");
        // The book holds only two records, so number 999 is not found.
        QTest::newRow("no such record") << QStringList{QStringLiteral("report"),
                                                       QStringLiteral("--pdf"),
                                                       QStringLiteral("/tmp/x.pdf"),
                                                       QStringLiteral("--one-record"),
                                                       QStringLiteral("999"),
                                                       QStringLiteral("--data"),
                                                       root}
                                        << 1 << QStringLiteral("no record number 999");
        // The data folder is given as a root that does not exist.
        QTest::newRow("no data folder")
            << QStringList{QStringLiteral("report"), QStringLiteral("--pdf"), QStringLiteral("/tmp/x.pdf"),
                           QStringLiteral("--data"), QStringLiteral("/nonexistent")}
            << 1 << QStringLiteral("no data folder in /nonexistent");
        // The PDF's folder does not exist, so the file cannot be created.
        QTest::newRow("unwritable file")
            << QStringList{QStringLiteral("report"), QStringLiteral("--pdf"),
                           QStringLiteral("/nonexistent/folder/x.pdf"), QStringLiteral("--data"), root}
            << 1 << QStringLiteral("Could not write the file");
    }
    void failuresEndWithAMessage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = cli(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2(r.errors.contains(message), qPrintable(r.errors));
    }

    // The site of the current HTML report definition; its failures end with a message.
    void htmlSite() {
        // A two-level HTML definition with a Name field and a totalled Price field, grouped by
        // field 2, saved as the current html1.dat.
        const QString definitionFile = m_book.dataPath(QStringLiteral("html1.dat"));
        html::HtmlData def;
        def.fields.append(html::DataField(QStringLiteral("Name:")));
        html::DataField price(QStringLiteral("Price:"));
        price.total = true;
        def.fields.append(price);
        def.reportType = html::HtmlData::TwoLevels;
        def.groupBy1 = 2; // Producer
        QVERIFY(def.save(definitionFile));
        QTemporaryDir out;
        const QString site = out.filePath(QStringLiteral("site"));
        // The site folder is the argument after the command, and on success the tool prints the
        // path of index.htm with native separators.
        Run r = cli({QStringLiteral("html"), site, QStringLiteral("--data"), m_root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        QCOMPARE(r.output.trimmed(), QDir::toNativeSeparators(site + QStringLiteral("/index.htm")));
        QFile main(site + QStringLiteral("/index.htm"));
        QVERIFY(main.open(QIODevice::ReadOnly));
        const QByteArray page = main.readAll();
        // The main page lists one group page per producer, each line ending in a carriage return
        // and line feed.
        QVERIFY(page.contains("<LI> <A HREF=\"a1.htm\">Acme</A>\r\n"));
        QVERIFY(page.contains("<LI> <A HREF=\"a3.htm\">Rodent</A>\r\n"));
        QFile a3(site + QStringLiteral("/a3.htm"));
        QVERIFY(a3.open(QIODevice::ReadOnly));
        QVERIFY(a3.readAll().contains("Mouse"));

        // Page letters that would give two pages one name: nothing is written.
        def.reportType = html::HtmlData::ThreeLevels;
        def.groupBy2 = 3;
        // The third level's file letter is set to A on purpose, so that two pages could get one
        // name.
        def.l3FileLetter = 'A';
        QVERIFY(def.save(definitionFile));
        const QString refused = out.filePath(QStringLiteral("refused"));
        r = cli({QStringLiteral("html"), refused, QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QStringLiteral("could be the same")), qPrintable(r.errors));
        // The refused run must not create the site folder at all.
        QVERIFY(!QFileInfo::exists(refused));

        // A definition file that is not one.
        QFile bad(definitionFile);
        // html1.dat is overwritten with bytes that are not a definition.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a definition");
        bad.close();
        r = cli({QStringLiteral("html"), refused, QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QStringLiteral("could not be read")), qPrintable(r.errors));
        // The definition file is removed, so no HTML definition is left for later tests.
        QVERIFY(QFile::remove(definitionFile));

        // Without the site folder the call is a usage error, exit code 2.
        r = cli({QStringLiteral("html"), QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 2);
        QVERIFY(r.errors.contains(QStringLiteral("html needs the folder of the site")));
    }

    void marginsThatLeaveNoRoomAreRefused() {
        ReportRec def;
        def.addColumn(0, 200);
        // Top and bottom margins of 6 each, which leave no room on the page, so the report is
        // refused with exit code 1 and the tool's message.
        def.marginTop = QStringLiteral("6");
        def.marginBottom = QStringLiteral("6");
        QVERIFY(def.writeCurrent(m_book.dataPath(QStringLiteral("rep.dat"))));
        QTemporaryDir dir;
        const Run r = cli({QStringLiteral("report"), QStringLiteral("--pdf"),
                           dir.filePath(QStringLiteral("m.pdf")), QStringLiteral("--data"), m_root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QLatin1String("Top/Bottom Margins too large or Page Heiht too small!")),
                 qPrintable(r.errors));
    }

    // The records go out of one installation and into another in every form; both print the counts.
    void exportAndImport_data() {
        // Each row gives the form's option and file name, plus an optional separator and
        // delimiter; form.at(1) is always the file name.
        QTest::addColumn<QStringList>("form");
        QTest::newRow("spreadsheet") << QStringList{QStringLiteral("--csv"), QStringLiteral("records.csv")};
        QTest::newRow("text with tabs")
            << QStringList{QStringLiteral("--text"), QStringLiteral("records.txt")};
        QTest::newRow("text with commas and quotes") << QStringList{
            QStringLiteral("--text"), QStringLiteral("records.txt"), QStringLiteral("--separator"),
            QStringLiteral("comma"),  QStringLiteral("--delimiter"), QStringLiteral("quote")};
        QTest::newRow("text with other characters") << QStringList{
            QStringLiteral("--text"), QStringLiteral("records.txt"), QStringLiteral("--separator"),
            QStringLiteral(";"),      QStringLiteral("--delimiter"), QStringLiteral("'")};
    }
    void exportAndImport() {
        QFETCH(QStringList, form);
        QTemporaryDir dir;
        // A relative file is the caller's, as for the PDF.
        Run r =
            cli(QStringList{QStringLiteral("export")} + form + QStringList{QStringLiteral("--data"), m_root},
                dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        QVERIFY2(r.output.contains(QLatin1String("Records read: 2, written: 2, refused: 0.")),
                 qPrintable(r.output));
        // The relative file name is looked up in the temporary folder the child ran in.
        QVERIFY(QFileInfo::exists(dir.filePath(form.at(1))));

        // A second, empty installation receives the import; it is closed so the child can open its
        // database.
        test::BookFixture other;
        QVERIFY(other.open());
        other.close();
        r = cli(QStringList{QStringLiteral("import")} + form +
                    QStringList{QStringLiteral("--data"), other.folders.dataRootFolder},
                dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        QVERIFY2(r.output.contains(QLatin1String("Records read: 2, written: 2, refused: 0.")),
                 qPrintable(r.output));
        // The second installation is reopened only after the import to read its records back.
        other.start();
        QVERIFY(other.openDatabase());
        QCOMPARE(other.texts(), (QStringList{QStringLiteral("Laser Printer"), QStringLiteral("Mouse")}));
        // texts() gives the first column's values and texts(3) the producers, both in record
        // order.
        QCOMPARE(other.texts(3), (QStringList{QStringLiteral("Acme"), QStringLiteral("Rodent")}));
    }

    // A DBF file goes into the EXPIMP folder of the data folder, under a bare name.
    void exportToDbf() {
        // "../stock.txt" is given, yet the file lands in EXPIMP as STOCK.DBF: the folder part and
        // extension are dropped and the name is upper-cased.
        const Run r = cli({QStringLiteral("export"), QStringLiteral("--dbf"), QStringLiteral("../stock.txt"),
                           QStringLiteral("--data"), m_root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        const QString path = QDir(m_book.folders.dataFolder).filePath(QStringLiteral("EXPIMP/STOCK.DBF"));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY2(r.output.contains(QStringLiteral("Data Exported Successfully to: \n") + path),
                 qPrintable(r.output));
        // Exporting the same name again without --overwrite fails with exit code 1, because the
        // file exists.
        const Run again = cli({QStringLiteral("export"), QStringLiteral("--dbf"), QStringLiteral("stock"),
                               QStringLiteral("--data"), m_root});
        QCOMPARE(again.code, 1);
        QVERIFY(again.errors.contains(QLatin1String("Could Not Create A File For Export!!!")));
        // With "--overwrite yes" the existing STOCK.DBF is replaced and the run succeeds.
        const Run replaced =
            cli({QStringLiteral("export"), QStringLiteral("--dbf"), QStringLiteral("stock"),
                 QStringLiteral("--overwrite"), QStringLiteral("yes"), QStringLiteral("--data"), m_root});
        QVERIFY2(replaced.code == 0, qPrintable(replaced.errors));
    }

    // An import that refused a record says why and exits with 1; the other records are in.
    void importThatRefusesExitsWithOne() {
        // A fresh, empty installation, so the texts at the end are only the imported ones.
        test::BookFixture other;
        QVERIFY(other.open());
        other.close();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A header line, one good record, then the opening quote of a value that spans the big
            // block.
            f.write("Name,Producer\r\nfirst,Acme\r\n\"");
            // 17 × 1024 × 1024 = 17,825,792 bytes in one quoted value, so that the value is longer
            // than a value may be.
            f.write(QByteArray(17 * 1024 * 1024, 'x'));
            // The closing quote, then a third record after the refused one to show that reading
            // goes on.
            f.write("\",Big\r\nthird,Beta\r\n");
        }
        const Run r = cli({QStringLiteral("import"), QStringLiteral("--csv"), file, QStringLiteral("--data"),
                           other.folders.dataRootFolder});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.output.contains(QLatin1String("Records read: 3, written: 2, refused: 1.")),
                 qPrintable(r.output));
        QVERIFY2(r.errors.contains(QLatin1String("Line 3: a value is longer than")), qPrintable(r.errors));
        other.start();
        QVERIFY(other.openDatabase());
        QCOMPARE(other.texts(), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    }

    // backup, check, restore for a nightly job: the same log entries as the window, exit codes,
    // and the backup read back by xxh128sum.
    void backupCheckAndRestore() {
        // A separate installation with two records, so the backup counts and the log entries are
        // known.
        test::BookFixture other;
        QVERIFY(other.open());
        other.addRecord({{2, QStringLiteral("Switch")}});
        other.addRecord({{2, QStringLiteral("Router")}});
        other.close();
        const QString root = other.folders.dataRootFolder;
        // Backups live in a BACKUP folder of the public data folder, which is also where xxh128sum
        // is run.
        const QString backupFolder =
            app::Folders::join(other.folders.publicDataFolder(), QStringLiteral("BACKUP"));

        // Before any backup there is nothing to restore, so exit code 1.
        Run r = cli({QStringLiteral("restore"), QStringLiteral("--data"), root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QLatin1String("Backup Data File not found!")), qPrintable(r.errors));

        r = cli({QStringLiteral("backup"), QStringLiteral("--data"), root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        QVERIFY(r.output.startsWith(QLatin1String("Database Backed Up Successfully.")));
        QProcess sums;
        sums.setWorkingDirectory(backupFolder);
        // -c checks every file listed in data.xxh128 and exits with 0 only when all match.
        sums.start(QStringLiteral("xxh128sum"), {QStringLiteral("-c"), QStringLiteral("data.xxh128")});
        QVERIFY(sums.waitForFinished());
        QCOMPARE(sums.exitCode(), 0);

        r = cli({QStringLiteral("check"), QStringLiteral("--data"), root});
        QVERIFY2(r.code == 0, qPrintable(r.output + r.errors));
        QCOMPARE(r.output.trimmed(), QStringLiteral("No problems found."));

        // a record more, then the backup back: two records again, the third kept in TEMP$$$.DBF
        other.start();
        // A third record is added after the backup so the restore has something to undo.
        QVERIFY(other.openDatabase());
        other.addRecord({{2, QStringLiteral("Hub")}});
        other.close();
        // "--lists no" is one of the two values this option takes; "maybe" is a usage error at the
        // end.
        r = cli({QStringLiteral("restore"), QStringLiteral("--lists"), QStringLiteral("no"),
                 QStringLiteral("--data"), root});
        QVERIFY2(r.code == 0, qPrintable(r.errors));
        other.start();
        QVERIFY(other.openDatabase());
        QCOMPARE(other.texts(), (QStringList{QStringLiteral("Switch"), QStringLiteral("Router")}));
        other.close();
        // The restore leaves the replaced table as TEMP$$$.DBF in the public data folder.
        QVERIFY(QFileInfo::exists(
            app::Folders::join(other.folders.publicDataFolder(), QStringLiteral("TEMP$$$.DBF"))));
        // The log holds one entry for the backup and one for the restore, both counting two
        // records.
        store::MaintenanceLog log(other.dataPath(QStringLiteral("log.dat")));
        QVERIFY(log.load());
        QStringList logged;
        for (const auto &e : log.entries())
            logged << e.description;
        QCOMPARE(logged, (QStringList{QStringLiteral("Database Backed Up - 2 records."),
                                      QStringLiteral("Database Restored from backup - 2 records.")}));

        // the backup damaged (one letter changed): check says so and exits with 1, changing nothing
        const QString backupTable = app::Folders::join(backupFolder, QStringLiteral("data.dbf"));
        QByteArray bytes = test::readAll(backupTable);
        // indexOf gives -1 when the name is absent, so at > 0 proves the name was found.
        const qsizetype at = bytes.indexOf("Router");
        QVERIFY(at > 0);
        // One letter changed, so the size stays the same but the checksum no longer matches.
        bytes[at] = 'r';
        test::writeAll(backupTable, bytes);
        r = cli({QStringLiteral("check"), QStringLiteral("--data"), root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.output.contains(QLatin1String("does not match the checksum")), qPrintable(r.output));
        // The check must leave the damaged backup byte for byte as it was.
        QCOMPARE(test::readAll(backupTable), bytes);
        // A restore from the damaged backup is refused with exit code 1.
        r = cli({QStringLiteral("restore"), QStringLiteral("--data"), root});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.errors.contains(QLatin1String("The backup is damaged and was not restored")),
                 qPrintable(r.errors));
        // the usage
        QCOMPARE(cli({QStringLiteral("restore"), QStringLiteral("--lists"), QStringLiteral("maybe")}).code,
                 2);
    }

    // The same code split as the report failures: 2 for usage, 1 for failures while running.
    void exchangeFailuresEndWithAMessage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString root = m_root;
        QTest::newRow("no file") << QStringList{QStringLiteral("export"), QStringLiteral("--data"), root} << 2
                                 << QStringLiteral("export needs --csv FILE, --text FILE or --dbf NAME");
        // Usage errors such as two file options or a bad separator give exit code 2 even without
        // --data.
        QTest::newRow("two files") << QStringList{QStringLiteral("import"), QStringLiteral("--csv"),
                                                  QStringLiteral("a.csv"), QStringLiteral("--text"),
                                                  QStringLiteral("a.txt")}
                                   << 2 << QStringLiteral("give one of --csv, --text and --dbf");
        // "quote" is accepted as a delimiter but not as a separator.
        QTest::newRow("bad separator")
            << QStringList{QStringLiteral("export"), QStringLiteral("--text"), QStringLiteral("a.txt"),
                           QStringLiteral("--separator"), QStringLiteral("quote")}
            << 2 << QStringLiteral("--separator takes tab, comma or one character");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("import"), QStringLiteral("--csv"),
                           QStringLiteral("/nonexistent/a.csv"), QStringLiteral("--data"), root}
            << 1 << QStringLiteral("Could not open the file /nonexistent/a.csv");
        QTest::newRow("unwritable file")
            << QStringList{QStringLiteral("export"), QStringLiteral("--text"),
                           QStringLiteral("/nonexistent/a.txt"), QStringLiteral("--data"), root}
            << 1 << QStringLiteral("Could not create the file /nonexistent/a.txt");
        // A DBF name that has no file in EXPIMP.
        QTest::newRow("missing DBF") << QStringList{QStringLiteral("import"), QStringLiteral("--dbf"),
                                                    QStringLiteral("nothing"), QStringLiteral("--data"), root}
                                     << 1 << QStringLiteral("File Could Not Be Open!!!");
    }
    void exchangeFailuresEndWithAMessage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run r = cli(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2(r.errors.contains(message), qPrintable(r.errors));
    }
};

QTEST_GUILESS_MAIN(TestGearbookCli)
#include "tst_gearbookcli.moc"
