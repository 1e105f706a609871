// A report printed into a PDF file and read back with pdftotext and pdfinfo: the fields, the
// totals and the page count are in it.

#include "printing/reportoutput.h"
#include "printing/reportrenderer.h"

#include "store/recordschema.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace gb;
using namespace gb::printing;

namespace {

// What a poppler tool prints for a file.
QString poppler(const QString &tool, const QStringList &arguments) {
    // Runs the tool and returns its standard output; after 30 seconds without finishing, or on a
    // nonzero exit, it returns an empty text, so the content checks below fail instead of hanging.
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportPdf : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    store::RecordSchema m_schema;

    ReportSource source(bool oneRecord = false) {
        ReportSource s;
        s.table = &m_book.data();
        s.schema = &m_schema;
        s.index = &m_book.index();
        s.oneRecord = oneRecord;
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        // A fixed C locale keeps the expected number texts, such as 1,000.00, the same on every
        // machine.
        QLocale::setDefault(QLocale::c());
        // Without poppler-utils nothing can be read back, so the whole case fails here.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing: tools/deps.sh --test installs poppler-utils");
        QVERIFY(m_book.open());
        // Columns 2, 3 and 10 carry the values for fields 0, 1 and 8, the ones chosen in the
        // definitions below.
        m_book.addRecord({{2, QStringLiteral("Laser Printer")}, {3, QStringLiteral("Acme")}, {10, 1000.0}});
        m_book.addRecord({{2, QStringLiteral("Mouse")}, {3, QStringLiteral("Rodent")}, {10, 30.5}});
        QVERIFY(m_book.sortBy(2, false));
    }

    void bothLayoutsReadBack_data() {
        QTest::addColumn<int>("layout");
        QTest::newRow("columns") << int(ReportRec::Columns);
        QTest::newRow("rows") << int(ReportRec::Rows);
    }
    // Runs once per layout; both must show the same fields and totals on a single page.
    void bothLayoutsReadBack() {
        QFETCH(int, layout);
        ReportRec def;
        def.layout = layout;
        def.title = QStringLiteral("Hardware on hand");
        def.addColumn(0, 250);
        def.addColumn(1, 200);
        def.addColumn(8, 150);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        // An empty text from reportToPdf means success.
        QCOMPARE(reportToPdf(def, source(), path), QString());
        const QString text =
            poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // The totals row reads 1000 + 30.5 = 1,030.50.
        for (const char *expected : {"Hardware on hand", "Laser Printer", "Acme", "Mouse", "Rodent",
                                     "1,000.00", "30.50", "Totals:", "1,030.50", "Page 1"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QLatin1String(expected) + text));
        const QString info = poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // 612 by 792 points is 8.5 by 11 inches at 72 points an inch.
        QVERIFY2(info.contains(QLatin1String("612 x 792 pts")), qPrintable(info)); // Letter
        // The report title also appears in pdfinfo's output.
        QVERIFY(info.contains(QLatin1String("Hardware on hand")));
    }

    // With no columns chosen every field is printed; Legal landscape is 14 by 8.5 inches, which is
    // 1008 by 612 points.
    void everyFieldWhenNoneIsChosen() {
        ReportRec def;
        def.paperSize = ReportRec::Legal;
        def.orientation = ReportRec::Landscape;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.pdf"));
        QCOMPARE(reportToPdf(def, source(), path), QString());
        const QString info = poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QLatin1String("1008 x 612 pts")), qPrintable(info));
        const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.contains(QLatin1String("Laser Printer")));
    }

    void failuresAreTold() {
        ReportRec def;
        def.addColumn(0, 200);
        // A left margin of 8 inches leaves too little width, and reportToPdf returns the margin
        // warning as its text.
        def.marginLeft = QStringLiteral("8");
        QTemporaryDir dir;
        QCOMPARE(reportToPdf(def, source(), dir.filePath(QStringLiteral("x.pdf"))),
                 QStringLiteral("Left/Right Margins too large or Page Width too small!"));
        def.marginLeft = QStringLiteral("1");
        // A folder that does not exist makes the write fail with some message.
        QVERIFY(!reportToPdf(def, source(), dir.filePath(QStringLiteral("no/such/folder/x.pdf"))).isEmpty());
        // A 1000 pt font leaves no room for a line, and that also ends in a message.
        def.fontSize = 1000;
        QVERIFY(!reportToPdf(def, source(), dir.filePath(QStringLiteral("y.pdf"))).isEmpty());
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
