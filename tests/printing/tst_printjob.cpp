// The page engine: fonts measured alike everywhere, lines and tabs, memo text across pages,
// the page store, the job's progress rule and PDF output.

#include "printing/pagepainter.h"
#include "printing/pagestore.h"
#include "printing/printjob.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::printing;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Letter paper with every other setting left at PageSetup's defaults; the tests below rely on its
// one-inch margins, as the top at 1.0 and the 54 lines bear out.
PageSetup letter() {
    PageSetup s;
    s.paperCode = paper::Letter;
    return s;
}

// A sink that keeps the pages in memory.
struct Pages : PageSink {
    // Every page the job finishes is appended here in order, so index 0 is page 1.
    QList<PageRecord> pages;
    void addPage(const PageRecord &page) override { pages << page; }
};

} // namespace

class TestPrintJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks that the two common font names map to their Liberation families and that the default
    // FontSpec's reference font really loads as Liberation Sans.
    void arialIsLiberationSans() {
        QCOMPARE(resolvedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
        QCOMPARE(resolvedFamily(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
        QCOMPARE(QFontInfo(referenceFont(FontSpec{})).family(), QStringLiteral("Liberation Sans"));
        // 1.2 times the size: 10 pt is a sixth of an inch.
        QCOMPARE(FontSpec{}.lineHeight(), 10 / 60.0);
        // Widths come back in inches, as the expected 0.833 × 10 / 72 shows.
        const FontMeasure m(FontSpec{});
        // Liberation Sans "M" is 0.833 em: 10 pt gives 0.1157 inch.
        QVERIFY(qAbs(m.width(QStringLiteral("M")) - 0.833 * 10 / 72) < 0.002);
    }

    // Each row gives a paper code and orientation with the expected page size in inches; only the
    // custom row uses the 5 by 7 set on the PageSetup.
    void pageSizesComeFromThePaper_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("letter") << paper::Letter << false << 8.5 << 11.0;
        // Landscape swaps the sides: Legal's 8.5 by 14 becomes 14 by 8.5.
        QTest::newRow("legal landscape") << paper::Legal << true << 14.0 << 8.5;
        // A4 is given in centimetres and converted: 21 / 2.54 is about 8.27 inches.
        QTest::newRow("a4") << paper::A4 << false << 21 / 2.54 << 29.7 / 2.54;
        QTest::newRow("envelope") << paper::Envelope10 << false << 4.125 << 9.5;
        QTest::newRow("custom") << paper::Custom << false << 5.0 << 7.0;
    }
    void pageSizesComeFromThePaper() {
        QFETCH(int, code);
        QFETCH(bool, landscape);
        QFETCH(double, width);
        QFETCH(double, height);
        PageSetup s;
        s.paperCode = code;
        s.landscape = landscape;
        // Width and height are set for every row, so the named papers also check that these two
        // fields are ignored for them.
        s.width = 5;
        s.height = 7;
        // The actual size is printed on failure; 0.01 inch allows for the rounding of the metric
        // sizes.
        QVERIFY2(qAbs(s.pageWidth() - width) < 0.01, qPrintable(QString::number(s.pageWidth())));
        QVERIFY2(qAbs(s.pageHeight() - height) < 0.01, qPrintable(QString::number(s.pageHeight())));
    }

    void linesAndTabs() {
        PrintJob job(letter());
        Pages sink;
        int linesAtTop = 0;
        PrintJob::Handlers h;
        // The handler is called once per page, and what it returns tells run whether another page
        // follows, so returning false here keeps the job to one page.
        h.printPage = [&] {
            // Read before anything is printed, so it holds the full page's line count.
            linesAtTop = job.linesLeft();
            // The two stops are 2 and 1 inches wide with a 0.04 inch inner margin, the second
            // right-aligned, as the position check below traces.
            job.addTab(TabStop{0, 2, Align::Left, 0.04, true, true, false, false, 0});
            job.addTab(TabStop{0, 1, Align::Right, 0.04, true, true, true, true, 20});
            // firstTab moves to the first stop so that each printTab call fills the next stop in
            // order.
            job.firstTab();
            job.printTab(QStringLiteral("left"));
            job.printTab(QStringLiteral("right"));
            job.newLine();
            return false;
        };
        QCOMPARE(job.run(sink, h), JobResult::Completed);
        QCOMPARE(linesAtTop, 54); // 9 inches of 1/6 inch lines
        QCOMPARE(sink.pages.size(), 1);
        const PageRecord &p = sink.pages[0];
        QCOMPARE(p.texts(), strings({"left", "right"}));
        QCOMPARE(p.count(PageOp::Kind::Line), 6);
        QCOMPARE(p.count(PageOp::Kind::Shade), 1);
        // The first tab at the left margin, the second right after it, its text against its
        // inner right edge.
        const PageOp *right = nullptr;
        for (const PageOp &op : p.ops)
            if (op.kind == PageOp::Kind::Text && op.text == QLatin1String("right"))
                right = &op;
        QVERIFY(right);
        // Left margin 1 plus the first tab's 2 inches plus the second tab's 1 inch, less the 0.04
        // inner margin, puts the right edge at 3.96.
        QVERIFY(qAbs(right->rect.right() - (1 + 2 + 1 - 0.04)) < 1e-9);
        // The first line sits at the top margin, one inch down.
        QCOMPARE(right->rect.top(), 1.0);
    }

    void memoTextResumesOnTheNextPage() {
        PrintJob job(letter());
        MemoText memo;
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words << QStringLiteral("word%1").arg(i);
        // Text between 1 and 3 inches gives a 2 inch wrap width; the CR LF break puts "last" on a
        // line of its own.
        memo.set(words.join(QLatin1Char(' ')) + QStringLiteral("\r\nlast"), 1, 3, job.measure());
        // More than 54 lines, so the memo cannot fit on one page.
        QVERIFY(memo.lineCount() > 54);
        QCOMPARE(memo.lines().last(), QStringLiteral("last"));
        for (const QString &line : memo.lines())
            QVERIFY(job.measure().width(line) <= 2 + 1e-6);
        int next = 0;
        Pages sink;
        PrintJob::Handlers h;
        h.printPage = [&] {
            // printMemo prints from line next for at most linesLeft lines and returns the index of
            // the first line not printed, which the next page starts from.
            next = job.printMemo(memo, next, job.linesLeft());
            // Another page is asked for only while lines remain.
            return next < memo.lineCount();
        };
        QCOMPARE(job.run(sink, h), JobResult::Completed);
        // Rounding up at 54 lines a page: 120 lines, for example, give (120 + 53) / 54 = 3 pages.
        QCOMPARE(sink.pages.size(), (memo.lineCount() + 53) / 54);
        QCOMPARE(sink.pages[1].texts().first(), memo.lines()[54]);
    }

    void aWordWiderThanTheSpaceIsBroken() {
        PrintJob job(letter());
        MemoText memo;
        memo.set(QStringLiteral("abcdefghij"), 1, 1, job.measure()); // no width at all
        // With zero width each letter is broken onto its own line: ten letters make ten lines.
        QCOMPARE(memo.lineCount(), 10);
        // Setting again replaces the earlier lines, and an empty text yields no lines at all.
        memo.set(QString(), 1, 3, job.measure());
        QCOMPARE(memo.lineCount(), 0);
    }

    // A job that never places anything, or a font taller than the page, ends with a message.
    void aJobThatMakesNoProgressEnds() {
        PrintJob job(letter());
        Pages sink;
        PrintJob::Handlers h;
        int calls = 0;
        // The handler asks for page after page while placing nothing; the job gives up on the
        // second call instead of looping.
        h.printPage = [&] {
            ++calls;
            return true;
        };
        bool after = false;
        // afterPrinting still runs when the job fails.
        h.afterPrinting = [&] { after = true; };
        QCOMPARE(job.run(sink, h), JobResult::Failed);
        QCOMPARE(calls, 2);
        QVERIFY(after);
        QVERIFY(job.errorText().contains(QLatin1String("too large")));

        PageSetup small = letter();
        small.top = small.bottom = 5.45; // a tenth of an inch between the margins
        PrintJob tall(small);
        PrintJob::Handlers big;
        big.beforePrinting = [&] { tall.setFont(FontSpec{QStringLiteral("Arial"), 72}); };
        big.printPage = [] { return true; };
        QCOMPARE(tall.run(sink, big), JobResult::Failed);
        QVERIFY(tall.errorText().contains(QLatin1String("font")));
    }

    void abortEndsAfterThePage() {
        PrintJob job(letter());
        Pages sink;
        PrintJob::Handlers h;
        h.printPage = [&] {
            job.printAt(1, QStringLiteral("x"));
            // Aborting during page 3 still delivers that page, so three pages reach the sink and
            // the result is Canceled.
            if (job.pageNumber() == 3)
                job.abort();
            return true;
        };
        QCOMPARE(job.run(sink, h), JobResult::Canceled);
        QCOMPARE(sink.pages.size(), 3);
    }

    void statusText() {
        PrintJob job(letter());
        QStringList seen;
        job.statusChanged = [&](const QString &s) { seen << s; };
        job.setStatusLine(0, QStringLiteral("Printing Report Page"));
        QCOMPARE(job.statusText(), QStringLiteral("Printing Page 0\rPrinting Report Page\r"));
        QCOMPARE(seen.size(), 1);
    }

    void theStoreKeepsPagesOnDisk() {
        PageStore store;
        // A new store keeps its pages on disk.
        QVERIFY(store.onDisk());
        for (int i = 0; i < 3; ++i) {
            PageRecord p;
            // Page i puts its text at y = 1 + i, so page 2's text sits at y = 3.
            p.addText(1, 1 + i, 1, QStringLiteral("page %1").arg(i), p.fontIndex(FontSpec{}));
            QImage image(4, 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            p.addImage(QRectF(1, 2, 2, 1), image);
            p.addLine(0, 0, 1, 1, 0.01);
            store.addPage(p);
        }
        QCOMPARE(store.pageCount(), 3);
        const PageRecord p = store.page(2);
        QCOMPARE(p.texts(), strings({"page 2"}));
        QCOMPARE(p.images.size(), 1);
        // The image comes back from the store with its pixels intact.
        QCOMPARE(p.images[0].pixelColor(0, 0), QColor(Qt::red));
        // Page 2's text starts at (1, 3), one inch wide, with the default font's line height of 10
        // / 60 inch.
        QCOMPARE(p.ops[0].rect, QRectF(1, 3, 1, 10 / 60.0));
        // Asking for a page past the end gives an empty record rather than an error.
        QCOMPARE(store.page(7).ops.size(), 0);
    }

    void pagesBecomeAPdf() {
        PageStore store;
        PageRecord p;
        p.addText(1, 1, 1, QStringLiteral("Hello"), p.fontIndex(FontSpec{}));
        store.addPage(p);
        // The same record is stored twice to give a two-page document.
        store.addPage(p);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(writePdf(store, letter(), path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the header is checked: a PDF file begins with %PDF-.
        QVERIFY(f.read(5) == "%PDF-");
    }
};

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
