// Label rendering, asserted on the pages' operations: the grid, From Label on the first page
// only, copies, several records per label and copies of them, lines cut to the label, header
// lines, memos, pictures at their own resolution, the outlines, the clipping of each label,
// one record, and the sheets that are refused.

#include "printing/labelrenderer.h"
#include "printing/pagestore.h"
#include "printing/printjob.h"

#include "store/recordschema.h"
#include "store/sortindex.h"
#include "store/tableschema.h"
#include "support/bookfixture.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QTest>

using namespace gb;
using namespace gb::printing;
using namespace gb::store;

namespace {

// Indices of the fields the labels print. In the book's table each field's column is its index
// plus two.
constexpr int fName = 0, fProducer = 1, fPrice = 8, fNotes = 21, fPicture = 22;
constexpr int cName = fName + 2, cProducer = fProducer + 2, cPrice = fPrice + 2, cNotes = fNotes + 2,
              cPicture = fPicture + 2;

// Collects every page the renderer hands over. Tests then look at the text operations and their
// rectangles.
struct Pages : PageSink {
    QList<PageRecord> pages;
    void addPage(const PageRecord &page) override { pages << page; }
    // value() returns an empty page for a missing index, so asking for a page past the end gives
    // an empty list.
    QStringList texts(int page) const { return pages.value(page).texts(); }
    // Returns the first text operation whose text matches exactly, or null. The page index itself
    // is not range-checked.
    const PageOp *find(int page, const QString &text) const {
        for (const PageOp &op : pages[page].ops)
            if (op.kind == PageOp::Kind::Text && op.text == text)
                return &op;
        return nullptr;
    }
};

// A 3 × 10 sheet of 2.625 × 1 inch labels on Letter, one text line per record.
LabelSettings sheet() {
    // Margins are zero, so the expected positions below are sheet offsets plus label pitches plus
    // the body offset. For example, column 2 starts its text at 0.1875 + 2.75 + 0.1.
    LabelSettings s;
    s.labelWidth = 2.625;
    s.labelHeight = 1;
    s.pitchAcross = 2.75;
    s.pitchDown = 1;
    s.sheetLeft = 0.1875;
    s.sheetTop = 0.5;
    s.across = 3;
    s.down = 10;
    s.page.left = s.page.right = s.page.top = s.page.bottom = 0;
    s.bodyLeft = 0.1;
    s.bodyTop = 0.1;
    s.bodyFont = FontSpec{QStringLiteral("Arial"), 10};
    s.headerFont = FontSpec{QStringLiteral("Arial"), 8};
    s.lines = {{fName, false, 0}};
    return s;
}

QString name(int i) {
    // Names are zero-padded to three digits so that sorting by name keeps numeric order, for
    // example "Item 009" before "Item 010".
    return QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
}

QStringList names(std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers)
        out << name(n);
    return out;
}

QStringList range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << name(i);
    return out;
}

QByteArray png(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Dots per inch over 0.0254 gives dots per metre, and the 0.5 rounds it. 150 dpi gives 5905.5
    // + 0.5, which becomes 5906.
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestLabelRenderer : public QObject {
    Q_OBJECT

    test::BookFixture m_book;
    RecordSchema m_schema;

    // Prices are i × 1000.5, so the first record's price is 1000.5 for the grouping test. The
    // renderer walks records through the index sorted here.
    void addItems(int count) {
        for (int i = 1; i <= count; ++i)
            m_book.addRecord(
                {{cName, name(i)}, {cProducer, QStringLiteral("P%1").arg(i)}, {cPrice, i * 1000.5}});
        QVERIFY(m_book.sortBy(cName, false));
    }

    // Runs the renderer over the fixture's table, schema and sort index. A job that does not
    // complete only logs a warning, so refused sheets come back with no pages.
    Pages run(const LabelSettings &s, bool oneRecord = false) {
        ReportSource source;
        source.table = &m_book.data();
        source.schema = &m_schema;
        source.index = &m_book.index();
        source.oneRecord = oneRecord;
        LabelRenderer renderer(s, source);
        PrintJob job(s.page);
        Pages pages;
        const JobResult result = renderer.run(job, pages);
        if (result != JobResult::Completed)
            qWarning() << "job ended with" << int(result) << job.errorText();
        return pages;
    }

private Q_SLOTS:
    // The C locale fixes the comma grouping and decimal point that the printed numbers are
    // compared against.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { QVERIFY(m_book.open()); }
    void cleanup() { m_book.close(); }

    void oneRecordALabelRowByRow() {
        addItems(35);
        const Pages p = run(sheet());
        // Thirty labels fill a 3 × 10 page, so 35 records take two pages.
        QCOMPARE(p.pages.size(), 2);
        QCOMPARE(p.texts(0), range(1, 30));
        QCOMPARE(p.texts(1), range(31, 35));
        // Item 5: row 2, column 2.
        const PageOp *op = p.find(0, name(5));
        QVERIFY(op);
        QCOMPARE(op->rect.left(), 0.1875 + 2.75 + 0.1);
        QCOMPARE(op->rect.top(), 0.5 + 1 + 0.1);
        // The default shape draws one rounded outline for each printed label, and none for empty
        // labels.
        QCOMPARE(p.pages[0].count(PageOp::Kind::RoundBox), 30);
        QCOMPARE(p.pages[1].count(PageOp::Kind::RoundBox), 5);
    }

    // From label 5 on a 3 × 10 sheet: the first row and the first label of the second row
    // stay blank on the first page; the second page starts at the first label.
    void fromLabelFiveSkipsFourOnTheFirstPageOnly() {
        addItems(30);
        LabelSettings s = sheet();
        s.fromLabel = 5;
        const Pages p = run(s);
        QCOMPARE(p.pages.size(), 2);
        // Four skipped labels leave 26 of the 30 on the first page. Item 1 goes on label 5, which
        // is row 1, column 1.
        QCOMPARE(p.texts(0), range(1, 26));
        QCOMPARE(p.find(0, name(1))->rect.left(), 0.1875 + 2.75 + 0.1);
        QCOMPARE(p.find(0, name(1))->rect.top(), 0.5 + 1 + 0.1);
        QCOMPARE(p.texts(1), range(27, 30));
        // On the second page, From Label no longer applies, so item 27 starts at the first label.
        QCOMPARE(p.find(1, name(27))->rect.left(), 0.1875 + 0.1);
        QCOMPARE(p.find(1, name(27))->rect.top(), 0.5 + 0.1);
    }

    void threeCopiesFollowEachOtherAlsoAfterSkippedLabels() {
        addItems(3);
        LabelSettings s = sheet();
        s.copies = 3;
        s.fromLabel = 2;
        const Pages p = run(s);
        QCOMPARE(p.pages.size(), 1);
        // Each record's three copies come one after another, filling labels 2 to 10.
        QCOMPARE(p.texts(0), names({1, 1, 1, 2, 2, 2, 3, 3, 3}));
        // The first copy on label 2, the third on label 4 (second row).
        const PageRecord &page = p.pages[0];
        QList<QPointF> at;
        for (const PageOp &op : page.ops)
            if (op.kind == PageOp::Kind::Text)
                at << op.rect.topLeft();
        QCOMPARE(at[0], QPointF(0.1875 + 2.75 + 0.1, 0.6));
        // The third copy lands on label 4. That is row 1, column 0, so its top is 0.5 + 1 + 0.1.
        QCOMPARE(at[2], QPointF(0.1875 + 0.1, 1.6));
    }

    void threeRecordsALabelHalfALineApart() {
        addItems(7);
        LabelSettings s = sheet();
        s.recordsPerLabel = 3;
        s.labelHeight = 1;
        s.bodyFont.pointSize = 6; // three lines and two half gaps in an inch
        const Pages p = run(s);
        QCOMPARE(p.texts(0), range(1, 7));
        // A 6-point line is 6/60 inch here. Records on one label are a line and a half apart, 0.15
        // inch.
        const double lh = 6 / 60.0;
        QCOMPARE(p.find(0, name(2))->rect.top() - p.find(0, name(1))->rect.top(), lh * 1.5);
        QCOMPARE(p.find(0, name(3))->rect.top() - p.find(0, name(2))->rect.top(), lh * 1.5);
        // The fourth record starts the second label.
        QCOMPARE(p.find(0, name(4))->rect.left(), 0.1875 + 2.75 + 0.1);
        // Records 1 to 3 fill the first label and 4 to 6 the second, so record 7 starts the third
        // label in column 2.
        QCOMPARE(p.find(0, name(4))->rect.top(), 0.6);
        QCOMPARE(p.find(0, name(7))->rect.left(), 0.1875 + 2 * 2.75 + 0.1);
    }

    // Every copy repeats the same records; the next label goes on after the last of them.
    void copiesOfSeveralRecordsALabel() {
        addItems(5);
        LabelSettings s = sheet();
        s.recordsPerLabel = 3;
        s.copies = 2;
        s.bodyFont.pointSize = 6;
        const Pages p = run(s);
        // Labels hold [1 2 3], its copy, then [4 5] and its copy.
        QCOMPARE(p.texts(0), names({1, 2, 3, 1, 2, 3, 4, 5, 4, 5}));
    }

    void aLongLineIsCutToTheLabel() {
        m_book.addRecord({{cName, QStringLiteral("An exceedingly long name that never fits on one label")}});
        LabelSettings s = sheet();
        s.labelWidth = 1.5;
        s.pitchAcross = 1.6;
        const Pages p = run(s);
        const QStringList t = p.texts(0);
        QCOMPARE(t.size(), 1);
        // The 1.5-inch label minus the 0.1 body offset leaves 1.4 inch for text.
        QVERIFY(t[0].size() < 40);
        QVERIFY(QStringLiteral("An exceedingly long name that never fits on one label").startsWith(t[0]));
        const FontMeasure m(s.bodyFont);
        // The printed text is the longest prefix that fits: it fits within 1.4 inch, and one more
        // character does not.
        QVERIFY(m.width(t[0]) <= 1.5 - 0.1 + 1e-9);
        const QString longer =
            QStringLiteral("An exceedingly long name that never fits on one label").left(t[0].size() + 1);
        QVERIFY(m.width(longer) > 1.5 - 0.1);
    }

    void inLineFieldsFollowWithASpaceAndNumbersAreGrouped() {
        addItems(1);
        LabelSettings s = sheet();
        s.lines = {{fName, false, 0}, {fProducer, true, 0}, {fPrice, false, 0}};
        const Pages p = run(s);
        // The in-line producer follows the name after one space. The price is printed with
        // grouping and two decimals.
        QCOMPARE(p.texts(0), (QStringList{QStringLiteral("Item 001 P1"), QStringLiteral("1,000.50")}));
    }

    void headerLinesAreCutAndStopAtTheLabelsBottom() {
        addItems(1);
        LabelSettings s = sheet();
        s.headerLines = {QStringLiteral("Acme"), QString(),
                         QStringLiteral("W") + QString(80, QLatin1Char('W'))};
        s.labelHeight = 0.5;
        s.pitchDown = 0.5;
        s.headerTop = 0.2;
        s.bodyTop = 0.3;
        const Pages p = run(s);
        const QStringList t = p.texts(0);
        // Header: line 1 at 0.2, the blank line, line 3 at 0.2 + 2 × 8/60 = 0.467, cut.
        QCOMPARE(t[0], QStringLiteral("Acme"));
        QVERIFY(t[1].startsWith(QStringLiteral("WWW")) && t[1].size() < 40);
        QCOMPARE(t[2], name(1));
        QCOMPARE(t.size(), 3);
    }

    void aMemoIsWrappedAndEveryLabelIsClippedToItself() {
        m_book.addRecord(
            {{cName, QStringLiteral("Router")},
             {cNotes, QStringLiteral("one two three four five six seven eight nine ten eleven")}});
        LabelSettings s = sheet();
        s.lines = {{fNotes, false, 0}};
        s.labelWidth = 1.2;
        s.pitchAcross = 1.3;
        const Pages p = run(s);
        const QStringList t = p.texts(0);
        // The 1.2-inch label forces the memo onto several lines. Joined with spaces, they must
        // give back the whole text unchanged.
        QVERIFY(t.size() >= 3);
        QCOMPARE(t.join(QLatin1Char(' ')),
                 QStringLiteral("one two three four five six seven eight nine ten eleven"));
        // The label's drawing sits between a clip to its rectangle and the end of the clip.
        const QList<PageOp> &ops = p.pages[0].ops;
        // clipOn is the first clip with a rectangle. clipOff is the last empty clip, which ends a
        // label's clipping.
        qsizetype clipOn = -1, clipOff = -1;
        for (qsizetype i = 0; i < ops.size(); ++i) {
            if (ops[i].kind != PageOp::Kind::Clip)
                continue;
            if (ops[i].rect.isEmpty())
                clipOff = i;
            else if (clipOn < 0)
                clipOn = i;
        }
        QVERIFY(clipOn >= 0 && clipOff > clipOn);
        // The clip is the first label's own rectangle: sheet offsets and label width and height.
        QCOMPARE(ops[clipOn].rect, QRectF(0.1875, 0.5, 1.2, 1));
        // Only text falls inside the clip, so the outline is drawn outside it.
        for (qsizetype i = clipOn + 1; i < clipOff; ++i)
            QCOMPARE(int(ops[i].kind), int(PageOp::Kind::Text));
    }

    // A picture sits half a line below the line before it, at its size from its own resolution.
    void aPictureAtItsOwnResolution() {
        m_book.addRecord({{cName, QStringLiteral("Camera")}, {cPicture, png(150, 75, 150)}});
        LabelSettings s = sheet();
        s.lines = {{fName, false, 0}, {fPicture, false, 0}, {fProducer, false, 0}};
        // A 3-inch label leaves room for the picture and the line after it. Three rows of 3 inch
        // fit on the page.
        s.labelHeight = 3;
        s.pitchDown = 3;
        s.down = 3;
        const Pages p = run(s);
        const PageRecord &page = p.pages[0];
        QCOMPARE(page.count(PageOp::Kind::Image), 1);
        QRectF image;
        for (const PageOp &op : page.ops)
            if (op.kind == PageOp::Kind::Image)
                image = op.rect;
        const double lh = 10 / 60.0;
        // 150 × 75 pixels at 150 dpi gives 1 × 0.5 inch.
        QVERIFY(qAbs(image.width() - 1.0) < 1e-3 && qAbs(image.height() - 0.5) < 1e-3);
        // The picture's top is sheet top 0.5, plus body offset 0.1, plus one 10-point line of
        // 10/60 inch, plus half a line.
        QCOMPARE(image.top(), 0.5 + 0.1 + lh + lh / 2);
        QCOMPARE(image.left(), 0.1875 + 0.1);
    }

    void naturalSizeTakesTheImagesResolution() {
        QImage image(192, 96, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(192 / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(192 / 0.0254 + 0.5));
        const QSizeF size = LabelRenderer::naturalSize(image);
        // 192 × 96 pixels at 192 dpi gives 1 × 0.5 inch.
        QVERIFY(qAbs(size.width() - 1.0) < 1e-3);
        QVERIFY(qAbs(size.height() - 0.5) < 1e-3);
        // A null image has an empty natural size.
        QCOMPARE(LabelRenderer::naturalSize(QImage()), QSizeF());
    }

    void outlinesTakeTheShape_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("kind");
        QTest::newRow("round rect") << int(LabelRec::RoundRect) << int(PageOp::Kind::RoundBox);
        QTest::newRow("rectangle") << int(LabelRec::Rectangle) << int(PageOp::Kind::Box);
        QTest::newRow("round") << int(LabelRec::Round) << int(PageOp::Kind::Ellipse);
    }

    void outlinesTakeTheShape() {
        QFETCH(int, shape);
        QFETCH(int, kind);
        addItems(2);
        LabelSettings s = sheet();
        s.shape = shape;
        const Pages p = run(s);
        QCOMPARE(p.pages[0].count(PageOp::Kind(kind)), 2);
    }

    void oneRecordWithTwoCopies() {
        addItems(5);
        // first() then next() makes the second record the current one. With oneRecord set, only
        // that record prints.
        m_book.data().first();
        m_book.data().next();
        LabelSettings s = sheet();
        s.copies = 2;
        s.recordsPerLabel = 3;
        const Pages p = run(s, true);
        QCOMPARE(p.pages.size(), 1);
        // Two copies of the one record. Three records per label does not pull in the records after
        // it.
        QCOMPARE(p.texts(0), names({2, 2}));
    }

    void settingsFromADefinition() {
        LabelRec d;
        d.units = LabelRec::Centimeters;
        d.labelWidth = QStringLiteral("5.08");
        d.across = QStringLiteral("1,000");
        d.down = QStringLiteral("x");
        d.fromLabel = QStringLiteral("0");
        d.labelFields = {100, 106, 203};
        d.bodyFontColor = 0x0000FF;
        // In centimetres, measures are divided by 2.54, so 5.08 gives 2.0. "1,000" reads as 1000,
        // "x" reads as 0, and From Label 0 becomes 1.
        const LabelSettings s = LabelSettings::of(d, 4);
        QCOMPARE(s.labelWidth, 2.0);
        QCOMPARE(s.across, 1000);
        QCOMPARE(s.down, 0);
        QCOMPARE(s.fromLabel, 1);
        QCOMPARE(s.copies, 4);
        QCOMPARE(s.lines.size(), 3);
        QVERIFY(s.lines[1].inLine);
        QCOMPARE(s.lines[1].field, 6);
        QVERIFY(!s.lines[2].inLine);
        // The stored colour keeps red in its low byte, so 0x0000FF becomes pure red. Bold comes
        // from the definition's default body style.
        QCOMPARE(s.bodyFont.color, qRgb(255, 0, 0));
        QVERIFY(s.bodyFont.bold);
    }

    void sheetsThatCannotBePrintedAreRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("across 0") << QStringLiteral("across");
        QTest::newRow("down 0") << QStringLiteral("down");
        QTest::newRow("width 0") << QStringLiteral("width");
        QTest::newRow("negative height") << QStringLiteral("height");
        QTest::newRow("pitch 0") << QStringLiteral("pitch");
        QTest::newRow("wider than the page") << QStringLiteral("wide");
        QTest::newRow("taller than the page") << QStringLiteral("tall");
    }

    void sheetsThatCannotBePrintedAreRefused() {
        QFETCH(QString, change);
        LabelSettings s = sheet();
        // The unchanged sheet fits Letter: 0.1875 + 2 × 2.75 + 2.625 = 8.3125 across and 0.5 + 9 +
        // 1 = 10.5 down.
        QCOMPARE(LabelRenderer::checkGeometry(s), QString());
        if (change == QLatin1String("across"))
            s.across = 0;
        else if (change == QLatin1String("down"))
            s.down = 0;
        else if (change == QLatin1String("width"))
            s.labelWidth = 0;
        else if (change == QLatin1String("height"))
            s.labelHeight = -1;
        else if (change == QLatin1String("pitch"))
            s.pitchAcross = 0;
        else if (change == QLatin1String("wide"))
            s.across = 4;
        else
            s.down = 11;
        // Four across needs 11.0625 inch and eleven down needs 11.5. Each row's change gets the
        // same one message.
        QCOMPARE(
            LabelRenderer::checkGeometry(s),
            QStringLiteral("The labels do not fit: the label size, pitch and number across and down must be "
                           "above 0 and the sheet must fit on the page."));
        addItems(1);
        const Pages p = run(s);
        // A refused sheet prints no pages at all.
        QCOMPARE(p.pages.size(), 0);
    }

    void landscapeTurnsThePageForTheCheck() {
        LabelSettings s = sheet();
        s.page.landscape = true;
        // Turned, the page is 11 × 8.5. Ten rows need 10.5 inch, which no longer fits.
        QVERIFY(!LabelRenderer::checkGeometry(s).isEmpty());
        s.down = 7;
        // Seven rows need 0.5 + 6 + 1 = 7.5 inch, and 8.3125 across fits the 11-inch width.
        QCOMPARE(LabelRenderer::checkGeometry(s), QString());
    }
};

QTEST_MAIN(TestLabelRenderer)
#include "tst_labelrenderer.moc"
