// Report rendering, asserted on the pages' operations: both layouts of a small table, the page
// header and footer, totals, memos across pages, cut columns, pictures, one record, a filter,
// the letter tabs, and the cases that must end instead of running on.

#include "printing/pagestore.h"
#include "printing/printjob.h"
#include "printing/reportrenderer.h"

#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace gb;
using namespace gb::printing;
using namespace gb::store;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Fields (0 = field 1) and their columns in the data table.
constexpr int fName = 0, fProducer = 1, fPurchased = 5, fPrice = 8, fNotes = 21, fPicture = 22;
// Each field's data column is its number plus 2, so field 0 is column 2.
constexpr int cName = fName + 2, cProducer = fProducer + 2, cPurchased = fPurchased + 2, cPrice = fPrice + 2,
              cNotes = fNotes + 2, cPicture = fPicture + 2;

struct Pages : PageSink {
    QList<PageRecord> pages;
    void addPage(const PageRecord &page) override { pages << page; }
    // value gives an empty record for a page that was never made, so its text list is empty.
    QStringList texts(int page) const { return pages.value(page).texts(); }
    QStringList allTexts() const {
        QStringList out;
        for (const PageRecord &p : pages)
            out << p.texts();
        return out;
    }
    // The x where a text starts on a page; -1 when it is not there.
    double xOf(int page, const QString &text) const {
        for (const PageOp &op : pages.value(page).ops)
            if (op.kind == PageOp::Kind::Text && op.text == text)
                return op.rect.left();
        return -1;
    }
};

// PNG bytes of a solid image of the given size, used for the picture field.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The words note0, note1 and so on, joined by spaces, so a memo can be made long enough to run
// past a page.
QString longMemo(int words) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QStringLiteral("note%1").arg(i);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestReportRenderer : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    RecordSchema m_schema;
    QString m_error;

    // Three records: only Printer has a purchase date and Cable has no producer; sorting by name
    // puts them in the order Cable, Mouse, Printer.
    void openTable() {
        QVERIFY(m_book.open());
        m_book.addRecord({{cName, QStringLiteral("Printer")},
                          {cProducer, QStringLiteral("Acme")},
                          {cPrice, 1000.0},
                          {cPurchased, QDate(2024, 3, 9)}});
        m_book.addRecord(
            {{cName, QStringLiteral("Mouse")}, {cProducer, QStringLiteral("Rodent")}, {cPrice, 25.25}});
        m_book.addRecord({{cName, QStringLiteral("Cable")}, {cPrice, 5.25}});
        QVERIFY(m_book.sortBy(cName, false));
    }

    // Builds a Letter definition from field and width pairs; a negative field is added under its
    // positive number and marked in-line, so field 0 cannot be marked in-line this way, since -0
    // is 0.
    ReportRec columns(QList<QPair<int, int>> fields) {
        ReportRec r;
        r.paperSize = ReportRec::Letter;
        for (const auto &[field, width] : fields) {
            r.addColumn(field < 0 ? -field : field, width);
            if (field < 0)
                r.setInLine(r.columnCount() - 1, true);
        }
        return r;
    }

    // Renders the definition into memory with a fixed today, so the footer date is known, and
    // keeps the job's error text in m_error.
    Pages run(const ReportRec &def, bool oneRecord = false, JobResult expected = JobResult::Completed) {
        ReportSource source;
        source.table = &m_book.data();
        source.schema = &m_schema;
        source.index = &m_book.index();
        source.oneRecord = oneRecord;
        source.today = QDate(2026, 1, 2);
        ReportRenderer renderer(def, source);
        PrintJob job(ReportRenderer::pageSetupOf(def));
        Pages pages;
        const JobResult result = renderer.run(job, pages);
        m_error = job.errorText();
        if (result != expected)
            qWarning() << "job ended with" << int(result) << m_error;
        // QCOMPARE returns from the function it is in, so it runs inside a lambda that returns
        // void; the pages are still handed back to the caller.
        [&] { QCOMPARE(int(result), int(expected)); }();
        return pages;
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Every test starts from a freshly opened table holding the three records, and each one ends
    // by closing it.
    void init() { openTable(); }
    void cleanup() { m_book.close(); }

    void columnsWithTotals() {
        ReportRec def = columns({{fName, 200}, {fPrice, 150}, {fPurchased, 150}});
        // Only the title's first 31 characters are printed.
        def.title = QStringLiteral("A title of forty characters, cut at 31.");
        const Pages pages = run(def);
        QCOMPARE(pages.pages.size(), 1);
        const QStringList t = pages.texts(0);
        QCOMPARE(t.first(), QStringLiteral("A title of forty characters, cu"));
        // Captions are numbered from 1: field 0 is caption 1, field 8 is caption 9 and field 5 is
        // caption 6.
        const QString name = m_schema.caption(1), price = m_schema.caption(9), date = m_schema.caption(6);
        QCOMPARE(t.mid(1, 3), (QStringList{name, price, date}));
        // Cable and Mouse have blank dates and add no text for them; the price total is 5.25 +
        // 25.25 + 1000 = 1,030.50.
        QCOMPARE(t.mid(4, 8), strings({"Cable", "5.25", "Mouse", "25.25", "Printer", "1,000.00", "03/09/2024",
                                       "Totals:"}));
        // The footer date uses the system locale's short format.
        const QString today = QLocale::system().toString(QDate(2026, 1, 2), QLocale::ShortFormat);
        QCOMPARE(t.mid(12), (QStringList{QStringLiteral("1,030.50"), QStringLiteral("Date ") + today,
                                         QStringLiteral("Page 1")}));
        // Numbers right-aligned in their cell with its inner margin; dates left.
        const PageRecord &p = pages.pages[0];
        for (const PageOp &op : p.ops)
            if (op.text == QLatin1String("25.25"))
                QVERIFY(qAbs(op.rect.right() - (1 + 2 + 1.5 - 0.04)) < 1e-9);
        // The date column starts at 1 + 2 + 1.5, plus the 0.04 inner margin.
        QVERIFY(qAbs(pages.xOf(0, QStringLiteral("03/09/2024")) - (1 + 2 + 1.5 + 0.04)) < 1e-9);
        QVERIFY(p.count(PageOp::Kind::Line) > 20); // boxes, sides, rules
    }

    // A numeric first column shows its total in the first cell; there is no "Totals:" then.
    void aNumericFirstColumnTakesTheTotalsCell() {
        const Pages pages = run(columns({{fPrice, 150}, {fName, 200}}));
        const QStringList t = pages.texts(0);
        QVERIFY(!t.contains(QStringLiteral("Totals:")));
        // The total 1,030.50 is expected right after the last row's cells.
        const qsizetype total = t.indexOf(QStringLiteral("1,030.50"));
        QVERIFY(total > 0);
        QCOMPARE(t[total - 1], QStringLiteral("Printer")); // right after the last row
    }

    void noGridNoNamesNoTotals() {
        ReportRec def = columns({{fName, 200}, {fProducer, 200}, {fPrice, 150}});
        def.grid = ReportRec::NoGrid;
        def.fieldNames = ReportRec::NoFieldNames;
        def.totals = ReportRec::NoTotals;
        def.pageNumbers = ReportRec::PageNumbersTop;
        const Pages pages = run(def);
        const QStringList t = pages.texts(0);
        // The first two texts are skipped, the second being the page number at the top; Cable has
        // no producer, so its row gives only two texts.
        QCOMPARE(t.mid(2),
                 strings({"Cable", "5.25", "Mouse", "Rodent", "25.25", "Printer", "Acme", "1,000.00"}));
        QVERIFY(t[1] == QLatin1String("Page 1"));
        // With no grid, not a single line is drawn.
        QCOMPARE(pages.pages[0].count(PageOp::Kind::Line), 0);
    }

    // An in-line field's value follows the one before it in its cell, two spaces apart.
    void inLineValuesShareACell() {
        // The in-line producer has width 0 and shares the 3-inch name cell.
        const Pages pages = run(columns({{fName, 300}, {-fProducer, 0}, {fPrice, 150}}));
        QVERIFY(pages.texts(0).contains(QStringLiteral("Mouse  Rodent")));
        // Cable has no producer, yet the two spaces are still added after its name.
        QVERIFY(pages.texts(0).contains(QStringLiteral("Cable  ")));
    }

    void aColumnPastTheRightMarginIsCut() {
        // 4 + 4 + 4 inches on 6.5 printable: the second ends at the margin, the third is left out.
        ReportRec def = columns({{fName, 400}, {fProducer, 400}, {fPrice, 400}});
        const Pages pages = run(def);
        const QStringList t = pages.texts(0);
        QVERIFY(!t.contains(m_schema.caption(9)));
        QVERIFY(!t.contains(QStringLiteral("Totals:"))); // no numeric column left
        double rightmost = 0;
        for (const PageOp &op : pages.pages[0].ops)
            if (op.kind == PageOp::Kind::Line)
                rightmost = qMax(rightmost, qMax(op.rect.left(), op.rect.right()));
        // No line goes past the right margin at 8.5 - 1 = 7.5 inches.
        QVERIFY(qAbs(rightmost - 7.5) < 1e-9);
        QCOMPARE(def.columnCount(), 3); // the definition keeps them
    }

    // The printable width is taken up before the memo column: it is left out, not printed a
    // letter a line.
    void aColumnCutToNothingIsLeftOut() {
        m_book.data().first();
        m_book.data().edit();
        // Cable gets a 100-word memo, which would be broken one letter a line if its column were
        // printed.
        m_book.data().setString(cNotes, longMemo(100));
        m_book.data().post();
        // The 6.5-inch name column takes the whole printable width, so the notes and producer
        // columns get no room.
        const Pages pages = run(columns({{fName, 650}, {fNotes, 300}, {fProducer, 100}}));
        QCOMPARE(pages.pages.size(), 1);
        const QStringList t = pages.texts(0);
        QVERIFY(t.contains(QStringLiteral("Printer")));
        QVERIFY(!t.contains(m_schema.caption(22)));
        // No lone "n" shows, so the memo column was not printed one letter a line.
        QVERIFY(!t.contains(QStringLiteral("n")));
    }

    void aLongMemoContinuesInItsColumn() {
        m_book.data().first(); // Cable
        m_book.data().edit();
        // 600 words push the memo past the first page.
        m_book.data().setString(cNotes, longMemo(600));
        m_book.data().post();
        const Pages pages = run(columns({{fName, 200}, {fNotes, 300}, {fPrice, 150}}));
        QVERIFY(pages.pages.size() >= 2);
        const QStringList second = pages.texts(1);
        // The row's other cells are not repeated; the memo goes on where it stopped.
        QVERIFY(!second.contains(QStringLiteral("Cable")));
        // The first text on page 2 that looks like memo words.
        const int firstOnPage2 = int(second.indexOf(QRegularExpression(QStringLiteral("note\\d+.*"))));
        QVERIFY(firstOnPage2 >= 0);
        // The memo goes on in its own column: the margin 1, plus the 2-inch name column, plus the
        // 0.04 inner margin.
        QCOMPARE(pages.xOf(1, second[firstOnPage2]), 1 + 2 + 0.04);
        // The line that opens page 2 was not already printed on page 1.
        QVERIFY(!pages.texts(0).contains(second[firstOnPage2]));
        // The later rows and the totals still follow the long memo.
        QVERIFY(pages.allTexts().contains(QStringLiteral("1,030.50")));
        QVERIFY(pages.allTexts().contains(QStringLiteral("Mouse")));
    }

    void rowsLayout() {
        ReportRec def = columns({{fName, 200}, {fPrice, 150}, {fNotes, 300}});
        def.layout = ReportRec::Rows;
        def.title = QStringLiteral("Inventory");
        const Pages pages = run(def);
        const QStringList t = pages.texts(0);
        const QString name = m_schema.caption(1), price = m_schema.caption(9);
        QCOMPARE(t.mid(0, 5), (QStringList{QStringLiteral("Inventory"), name, QStringLiteral("Cable"), price,
                                           QStringLiteral("5.25")}));
        QVERIFY(t.contains(QStringLiteral("Totals:")));
        QCOMPARE(t.mid(t.indexOf(QStringLiteral("Totals:")) + 1, 2),
                 (QStringList{price, QStringLiteral("1,030.50")}));
        // Values after the widest label and a tenth of an inch.
        double label = 0;
        // The label column is as wide as the widest caption among fields 1, 9 and 22, measured in
        // the default font.
        for (int field : {1, 9, 22})
            label = qMax(label, FontMeasure(FontSpec{}).width(m_schema.caption(field)));
        // Values start after the label: the margin 1, plus that width, plus 0.1.
        QVERIFY(qAbs(pages.xOf(0, QStringLiteral("Cable")) - (1 + label + 0.1)) < 1e-9);
    }

    void rowsMemoContinuesBelowABlankLabel() {
        m_book.data().first();
        m_book.data().edit();
        m_book.data().setString(cNotes, longMemo(900));
        m_book.data().post();
        ReportRec def = columns({{fName, 200}, {fNotes, 300}});
        def.layout = ReportRec::Rows;
        const Pages pages = run(def);
        QVERIFY(pages.pages.size() >= 2);
        const QStringList second = pages.texts(1);
        // The memo goes on at the value's place, its label left blank.
        QVERIFY(second.first().startsWith(QLatin1String("note")));
        // The memo is placed past the blank label, not at the left margin.
        QVERIFY(pages.xOf(1, second.first()) > 1.5);
        // Mouse's record follows on the same page once the memo ends.
        QVERIFY(second.contains(QStringLiteral("Mouse")));
    }

    void oneRecord() {
        m_book.data().first();
        m_book.data().next(); // Mouse
        // Both layouts are run with Mouse as the current record.
        for (int layout : {ReportRec::Columns, ReportRec::Rows}) {
            ReportRec def = columns({{fName, 200}, {fPrice, 150}});
            def.layout = layout;
            const Pages pages = run(def, true);
            const QStringList t = pages.texts(0);
            QVERIFY(t.contains(QStringLiteral("Mouse")));
            QVERIFY(!t.contains(QStringLiteral("Cable")));
            QVERIFY(!t.contains(QStringLiteral("Printer")));
            // With one record its price is also the whole total, so 25.25 appears twice.
            QCOMPARE(t.count(QStringLiteral("25.25")), 2); // the value and its total
            // The cursor is moved back to Mouse so the next layout prints the same record.
            m_book.data().first();
            m_book.data().next();
        }
    }

    void onlyMarkedRecordsUnderAFilter() {
        dbase::DbfTable &t = m_book.data();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            // Cable's mark column gets 0 and the others 2; under the Normal filter state only the
            // others are printed.
            t.setString(kFilterMarkColumn, t.asString(cName).trimmed() == QLatin1String("Cable")
                                               ? QStringLiteral("0")
                                               : QStringLiteral("2"));
            t.post();
        }
        QVERIFY(m_book.index().setFilterState(FilterState::Normal));
        const Pages pages = run(columns({{fName, 200}, {fPrice, 150}}));
        const QStringList texts = pages.texts(0);
        QVERIFY(texts.contains(QStringLiteral("Mouse")));
        QVERIFY(texts.contains(QStringLiteral("Printer")));
        QVERIFY(!texts.contains(QStringLiteral("Cable")));
        // The total covers only the printed records: 1000 + 25.25 = 1,025.25.
        QVERIFY(texts.contains(QStringLiteral("1,025.25")));
        // The filter is switched back to all records.
        QVERIFY(m_book.index().setFilterState(FilterState::AllRecords));
    }

    void theLetterTabIsLiftedAndPutBack() {
        QVERIFY(m_book.sortBy(cName, true));
        // Narrowing the index to the letter M leaves one row, Mouse.
        QVERIFY(m_book.index().applyLetterRange('M'));
        QCOMPARE(m_book.data().rowCount(), 1);
        ReportSource source;
        source.table = &m_book.data();
        source.schema = &m_schema;
        source.index = &m_book.index();
        // Given the letter, the renderer prints the whole table and then narrows it back again.
        source.letter = 'M';
        ReportRenderer renderer(columns({{fName, 200}}), source);
        PrintJob job(ReportRenderer::pageSetupOf(columns({})));
        Pages pages;
        QCOMPARE(int(renderer.run(job, pages)), int(JobResult::Completed));
        // After the header caption come all three records, not only Mouse.
        QCOMPARE(pages.texts(0).mid(1, 3), strings({"Cable", "Mouse", "Printer"}));
        // Afterwards the index is no longer in printing mode, and the M range is back.
        QVERIFY(!m_book.index().printing);
        QCOMPARE(m_book.data().rowCount(), 1);
    }

    void manyRecordsMakeManyPages() {
        QStringList names;
        for (int i = 0; i < 120; ++i)
            names << QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
        m_book.addRecords(names);
        const Pages pages = run(columns({{fName, 200}, {fPrice, 150}}));
        // 54 lines a page less the header row and the footer's room.
        QCOMPARE(pages.pages.size(), 3);
        for (int p = 0; p < 3; ++p)
            QCOMPARE(pages.texts(p).last(), QStringLiteral("Page %1").arg(p + 1));
        // The header row repeats at the top of each page: three pages give three captions.
        QCOMPARE(pages.allTexts().count(m_schema.caption(1)), 3); // the header row on every page
    }

    void picturesInColumnsAndRows() {
        dbase::DbfTable &t = m_book.data();
        t.first();
        t.edit();
        // Cable gets a 100 by 50 picture and Mouse a 10 by 1000 one.
        t.setBytes(cPicture, png(100, 50));
        t.post();
        t.next();
        t.edit();
        t.setBytes(cPicture, png(10, 1000)); // far taller than a page
        t.post();
        for (int layout : {ReportRec::Columns, ReportRec::Rows}) {
            ReportRec def = columns({{fName, 200}, {fPicture, 400}});
            def.layout = layout;
            const Pages pages = run(def);
            int images = 0;
            for (const PageRecord &p : pages.pages)
                for (const PageOp &op : p.ops)
                    if (op.kind == PageOp::Kind::Image) {
                        ++images;
                        // Every picture ends above 10 inches, the bottom margin on Letter, so even
                        // the very tall one is scaled to fit.
                        QVERIFY2(op.rect.bottom() <= 10 + 1e-9,
                                 qPrintable(QString::number(op.rect.bottom())));
                    }
            // Two pictures give two image operations, so none is lost and none is repeated.
            QCOMPARE(images, 2);
            QVERIFY(pages.pages.size() >= 2);
        }
    }

    // The cases that have no room: each ends, with the margin warnings or a message.
    void degenerateCasesEnd() {
        ReportRec wide = columns({{fName, 200}});
        wide.marginLeft = QStringLiteral("4");
        wide.marginRight = QStringLiteral("4");
        // 4 + 4 inches of margin on the 8.5-inch Letter width leaves half an inch, which checkPage
        // rejects with the width warning.
        QCOMPARE(ReportRenderer::checkPage(wide),
                 QStringLiteral("Left/Right Margins too large or Page Width too small!"));
        ReportRec high = columns({{fName, 200}});
        high.marginTop = QStringLiteral("5,5");
        high.marginBottom = QStringLiteral("5");
        // 5.5 + 5 inches on an 11-inch page leaves half an inch and gets the height warning; the
        // comma in 5,5 is read as the decimal point.
        QCOMPARE(ReportRenderer::checkPage(high),
                 QStringLiteral("Top/Bottom Margins too large or Page Heiht too small!"));
        // A definition with the default margins passes with an empty text.
        QCOMPARE(ReportRenderer::checkPage(columns({})), QString());

        ReportRec huge = columns({{fName, 200}, {fPrice, 150}});
        // An 800 pt font needs 1.2 × 800 / 72, about 13.3 inches, for one line, which is taller
        // than the page, so both layouts fail with a message.
        huge.fontSize = 800;
        run(huge, false, JobResult::Failed);
        QVERIFY(!m_error.isEmpty());
        huge.layout = ReportRec::Rows;
        run(huge, false, JobResult::Failed);

        // Half a page tall: every row gets a page of its own, and the job ends.
        ReportRec tall = columns({{fName, 200}, {fPrice, 150}});
        tall.fontSize = 300;
        tall.pageNumbers = ReportRec::NoPageNumbers;
        tall.fieldNames = ReportRec::NoFieldNames;
        tall.layout = ReportRec::Rows;
        const Pages pages = run(tall);
        // The last record still gets printed.
        QVERIFY(pages.allTexts().contains(QStringLiteral("Printer")));
    }
};

QTEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"
