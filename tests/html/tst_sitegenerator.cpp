// HTML report sites from a fixture table: the page skeleton, one-, two- and three-level sites
// with their page names and group indexes, record tables with totals, pictures, templates,
// headers and footers; every reference of a site resolves; what records hold is escaped and
// links are made only for safe addresses; page names that would collide are refused.

#include "html/htmldata.h"
#include "html/htmltext.h"
#include "html/recordsource.h"
#include "html/sitegenerator.h"
#include "platform/image/imagefile.h"
#include "platform/text/codepage.h"
#include "settings/smallfiles.h"
#include "store/recordschema.h"
#include "store/tableschema.h"

#include "support/bookfixture.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <tuple>

using namespace gb;
using namespace gb::html;
using gb::test::BookFixture;
using gb::test::RecordValues;

namespace {

// Turns a 1-based field number into a table column: field 1 lands on store::kFirstFieldColumn, and
// field 9 (kPrice) lands eight columns after it.
int col(int field) {
    return store::kFirstFieldColumn + field - 1;
}

// Field numbers in the form col() takes, counted from 1. The pages show these fields under labels
// such as "Name:", "Price:", "Small Picture:", "Internet:" and "Notes:".
constexpr int kName = 1;
constexpr int kProducer = 2;
constexpr int kCategory = 3;
constexpr int kPrice = 9;
constexpr int kSmallPicture = 10;
constexpr int kInternet = 13;
constexpr int kNotes = 22;

// Gives an empty array when the file cannot be opened. A page that was never written then fails
// the content checks instead of stopping here.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages are written in Windows-1252, so they are decoded with the same code page before any text
// is compared.
QString readPage(const QString &path) {
    return text::fromCp1252(readBytes(path));
}

// Splits on CR LF only, so a bare LF stays inside a line. The CR LF after the last line leaves an
// empty last item, which is dropped: "a\r\nb\r\n" gives ["a", "b"].
QStringList pageLines(const QString &path) {
    QStringList l = readPage(path).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// A failed open makes QVERIFY return from this helper only. The failure is still recorded against
// the running test function.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes a solid-colour picture as PNG bytes for a picture field. The width and height passed
// here are checked again on the converted files the site writes.
QByteArray pngBytes(QColor color, int w = 24, int h = 16) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Every HREF, SRC and BACKGROUND of every page in the folder that names a local file and does not
// resolve, as "page: reference".
QStringList brokenReferences(const QString &folder) {
    // Captures the quoted value of each of the three attributes, in any letter case. Values
    // written without quotes are not matched.
    static const QRegularExpression attr(QStringLiteral("\\b(?:HREF|SRC|BACKGROUND)=\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList broken;
    QDirIterator it(folder, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files);
    while (it.hasNext()) {
        const QString page = it.next();
        const QString text = readPage(page);
        auto m = attr.globalMatch(text);
        while (m.hasNext()) {
            QString ref = m.next().captured(1);
            // Undoes the entities that attribute values are written with. "&amp;" goes last, so
            // "&amp;lt;" becomes "&lt;" and not "<".
            ref.replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            const QUrl url(ref);
            QString path;
            // file: URLs are checked as the local paths they name, and other schemes are skipped.
            // A reference without a scheme is relative: its fragment is cut, its percent encoding
            // undone, and it is looked up beside the page, so "a1.htm#x" is checked as a1.htm in
            // the page's folder.
            if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
                path = url.toLocalFile();
            else if (!url.scheme().isEmpty())
                continue; // the web's addresses are not ours to check
            else
                path = QDir(QFileInfo(page).absolutePath())
                           .filePath(QUrl::fromPercentEncoding(ref.section(QLatin1Char('#'), 0, 0).toUtf8()));
            // Only targets that do not exist are reported, each as the page's bare file name
            // followed by the reference as written.
            if (!QFileInfo::exists(path))
                broken << QFileInfo(page).fileName() + QLatin1String(": ") + ref;
        }
    }
    return broken;
}

// Lists files only, sorted by name, which is why the expected lists below are sorted. A folder
// that does not exist gives an empty list.
QStringList siteFiles(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names;
}

} // namespace

// Each test function and data row runs on a newly opened fixture book made by init() and dropped
// by cleanup(). Every site goes into its own numbered folder under one temporary folder for the
// whole run.
class TestSiteGenerator : public QObject {
    Q_OBJECT

private:
    // Recreated for every test by init(), so records added in one test never reach another.
    std::unique_ptr<BookFixture> m_fx;
    // Shared by all tests, because init() does not reset it. A test that changes it has to put it
    // back itself, as datesInTheirFormats does.
    store::RecordSchema m_schema;
    // One temporary folder for the whole run. Site folders, templates and pictures all live under
    // it and are removed with it.
    QTemporaryDir m_out;
    // Counts the site folders handed out, so each call to siteFolder() in a run gives a name not
    // used before.
    int m_siteNo = 0;

    // Points into the current fixture, so a source is valid only until cleanup() resets m_fx. The
    // English (United States) locale gives "1,234.50", with a comma for thousands and a full stop
    // for decimals.
    RecordSource source() {
        RecordSource s;
        s.table = &m_fx->data();
        s.schema = &m_schema;
        s.index = &m_fx->index();
        s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        s.dateSeparator = QLatin1Char('/');
        return s;
    }

    // A new empty folder for a site.
    QString siteFolder() { return m_out.filePath(QStringLiteral("site%1").arg(++m_siteNo)); }

    // Opens a new fixture book. A failed open is recorded as a failure in init() for the test
    // about to run.
    void fresh() {
        m_fx = std::make_unique<BookFixture>();
        QVERIFY(m_fx->open());
    }

    // An empty producer, an empty category and a zero price are left out of the record rather than
    // written as empty or zero values. The name, and any producer, category or price given,
    // overwrite the same columns in more.
    void add(const QString &name, const QString &producer = {}, const QString &category = {},
             double price = 0, const RecordValues &more = {}) {
        RecordValues v = more;
        v[col(kName)] = name;
        if (!producer.isEmpty())
            v[col(kProducer)] = producer;
        if (!category.isEmpty())
            v[col(kCategory)] = category;
        if (price != 0)
            v[col(kPrice)] = price;
        m_fx->addRecord(v);
    }

    // Six records in three producers, two categories each, in entry order.
    void addGrouped() {
        // In entry order Acme holds records 1–2, Brightline 3–4 and Corvid 5–6. By category, Acme
        // has two groups, Brightline one (both records are Desktop) and Corvid two: five category
        // groups in all.
        add(QStringLiteral("Alpha 1"), QStringLiteral("Acme"), QStringLiteral("Desktop"), 100);
        add(QStringLiteral("Alpha 2"), QStringLiteral("Acme"), QStringLiteral("Laptop"), 200);
        add(QStringLiteral("Beta 1"), QStringLiteral("Brightline"), QStringLiteral("Desktop"), 10);
        add(QStringLiteral("Beta 2"), QStringLiteral("Brightline"), QStringLiteral("Desktop"), 20);
        add(QStringLiteral("Gamma 1"), QStringLiteral("Corvid"), QStringLiteral("Monitor"), 1);
        add(QStringLiteral("Gamma 2"), QStringLiteral("Corvid"), QStringLiteral("Printer"), 2);
    }

    // Name and Price fields. Price asks for a total, which adds a totals row under the record
    // table.
    static HtmlData twoFields() {
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Name:")));
        DataField price(QStringLiteral("Price:"));
        price.total = true;
        d.fields.append(price);
        return d;
    }

private Q_SLOTS:
    void initTestCase() {
        // Sets the default locale for the whole run, so QLocale() anywhere matches the English
        // formatting that the expected pages use.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The temporary folder must exist, because every site is written below it.
        QVERIFY(m_out.isValid());
    }

    // QTest calls these around each test function and each data row, so every row starts from an
    // empty book.
    void init() { fresh(); }
    void cleanup() { m_fx.reset(); }

    // Two fields, the second numeric with a total and two decimals, records 1234.5 and 10.
    void tableWithTotals() {
        // The total 1234.5 + 10 = 1244.5 appears in the last row as "1,244.50"; each value is
        // shown with two decimals.
        add(QStringLiteral("Big"), {}, {}, 1234.5);
        add(QStringLiteral("Small"), {}, {}, 10);
        HtmlData d = twoFields();
        const QString folder = siteFolder();
        // The main page's path decides where the site goes. Its folder does not exist yet, so the
        // generator makes it.
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.records, 2);
        const QStringList l = pageLines(folder + QStringLiteral("/index.htm"));
        // The exact page: a header row of labels, one row per record, then a totals row. In that
        // row the Name cell is empty and the Price cell holds the sum; both cells end with <BR>.
        const QStringList expected = {
            QStringLiteral("<HTML>"),
            QStringLiteral("<HEAD>"),
            QStringLiteral("</HEAD>"),
            QStringLiteral("<BODY LINK=\"#0000FF\" VLINK=\"#800080\" ALINK=\"#FF0000\" BGCOLOR=\"#C0C0C0\">"),
            QStringLiteral("<CENTER>"),
            QStringLiteral("<TABLE ALIGN=CENTER BORDER=\"1\">"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("Name:"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("<TD ALIGN=RIGHT>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("Price:"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("</TR>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("Big"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("<TD ALIGN=RIGHT>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("1,234.50"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("</TR>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("Small"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("<TD ALIGN=RIGHT>"),
            QStringLiteral("<FONT COLOR=\"#000000\">"),
            QStringLiteral("10.00"),
            QStringLiteral("</FONT>"),
            QStringLiteral("</TD>"),
            QStringLiteral("</TR>"),
            QStringLiteral("<TR>"),
            QStringLiteral("<TD ALIGN=RIGHT><FONT COLOR=\"#000000\">"),
            QStringLiteral("</FONT>"),
            QStringLiteral("<BR></TD>"),
            QStringLiteral("<TD ALIGN=RIGHT><FONT COLOR=\"#000000\">"),
            QStringLiteral("1,244.50"),
            QStringLiteral("</FONT>"),
            QStringLiteral("<BR></TD>"),
            QStringLiteral("</TR>"),
            QStringLiteral("</TABLE>"),
            QStringLiteral("<BR>"),
            QStringLiteral("</CENTER>"),
            QStringLiteral("</BODY>"),
            QStringLiteral("</HTML>"),
        };
        QCOMPARE(l, expected);
        // Every line ends with CR LF.
        const QByteArray bytes = readBytes(folder + QStringLiteral("/index.htm"));
        // Every LF must be part of a CR LF pair, so no line ends with a bare LF.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("</HTML>\r\n"));
    }

    void alternateRows() {
        add(QStringLiteral("One"), {}, {}, 1);
        add(QStringLiteral("Two"), {}, {}, 2);
        HtmlData d = twoFields();
        d.alternateRows = true;
        // The value keeps red in its lowest byte: 0x0000FFFF is written as "#FFFF00".
        d.labelTableColor = 0x0000FFFF; // yellow
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // Header cells, the second record row; the totals row (the third) keeps the table's colour.
        QCOMPARE(page.count(QStringLiteral("BGCOLOR=\"#FFFF00\"")), 4);
        // Only the second record row takes the colour. The first record row keeps plain cells, as
        // the next check shows.
        QVERIFY(page.contains(QStringLiteral("<TD BGCOLOR=\"#FFFF00\">\r\n<FONT COLOR=\"#000000\">\r\nTwo")));
        QVERIFY(page.contains(QStringLiteral("<TD>\r\n<FONT COLOR=\"#000000\">\r\nOne")));
    }

    // With no records the site is its main page alone: the header title still comes out, but there
    // is no record table, no group list and no group page.
    void emptyViewWritesSkeletonOnly() {
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        d.mainPage.header.title = QStringLiteral("Inventory");
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY(r.ok);
        QCOMPARE(siteFiles(folder), QStringList{QStringLiteral("index.htm")});
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        QVERIFY(page.contains(QStringLiteral("Inventory")));
        QVERIFY(!page.contains(QStringLiteral("<TABLE")));
        QVERIFY(!page.contains(QStringLiteral("<LI>")));
    }

    // Grouping by producer gives one level-2 page per producer. In these sites the k-th group is
    // named a(2k−1), so Acme, Brightline and Corvid get a1, a3 and a5.
    void twoLevelSite() {
        addGrouped();
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2; // Producer
        // The title each level-2 page carries in <TITLE>.
        d.l2Page.pageTitle = QStringLiteral("Producer");
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(siteFiles(folder), (QStringList{QStringLiteral("a1.htm"), QStringLiteral("a3.htm"),
                                                 QStringLiteral("a5.htm"), QStringLiteral("index.htm")}));
        const QString main = readPage(folder + QStringLiteral("/index.htm"));
        // The main page lists the groups in order, each as a link to its page.
        QVERIFY(main.contains(QStringLiteral("<LI> <A HREF=\"a1.htm\">Acme</A>\r\n")));
        QVERIFY(main.contains(QStringLiteral("<LI> <A HREF=\"a3.htm\">Brightline</A>\r\n")));
        QVERIFY(main.contains(QStringLiteral("<LI> <A HREF=\"a5.htm\">Corvid</A>\r\n")));
        const QString a3 = readPage(folder + QStringLiteral("/a3.htm"));
        QVERIFY(a3.contains(QStringLiteral("<TITLE>Producer</TITLE>")));
        QVERIFY(a3.contains(QStringLiteral("Beta 1")) && a3.contains(QStringLiteral("Beta 2")));
        QVERIFY(!a3.contains(QStringLiteral("Alpha")));
        // Each group page totals only its own records: 10 + 20 = 30.00 for Brightline.
        QVERIFY(a3.contains(QStringLiteral("\r\n30.00\r\n"))); // the group's own total
        // Every HREF, SRC and BACKGROUND on every page of the site points at a file that exists.
        QVERIFY(brokenReferences(folder).isEmpty());
    }

    void twoLevelTemplateWithoutBody() {
        addGrouped();
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        const QString tpl = m_out.filePath(QStringLiteral("nobody.htm"));
        // The level-2 template has a header marker but no body marker.
        writeFile(tpl, "<HTML><BODY>\r\n<!-- halvard:H -->\r\nNothing here\r\n</BODY></HTML>\r\n");
        d.l2Page.templatePage = tpl;
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        // Here the group pages come out as a1, a2 and a3. The second holds no Brightline record,
        // because without a body marker no records are placed.
        QCOMPARE(siteFiles(folder), (QStringList{QStringLiteral("a1.htm"), QStringLiteral("a2.htm"),
                                                 QStringLiteral("a3.htm"), QStringLiteral("index.htm")}));
        const QString a2 = readPage(folder + QStringLiteral("/a2.htm"));
        // The page opens with the template's own lines, up to and including the marker.
        QVERIFY(a2.startsWith(QStringLiteral("<HTML><BODY>\r\n<!-- halvard:H -->\r\n")));
        QVERIFY(!a2.contains(QStringLiteral("Beta")));
    }

    void threeLevelSite() {
        addGrouped();
        HtmlData d = twoFields();
        // Producer on level 2, and category within producer on level 3.
        d.reportType = HtmlData::ThreeLevels;
        d.groupBy1 = 2; // Producer
        d.groupBy2 = 3; // Category
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // Level-2 pages are a1 to a3 in group order. The five category groups get b1, b3, b5, b7
        // and b9, so Brightline's Desktop, the third category group, is b5.
        QCOMPARE(
            siteFiles(folder),
            (QStringList{QStringLiteral("a1.htm"), QStringLiteral("a2.htm"), QStringLiteral("a3.htm"),
                         QStringLiteral("b1.htm"), QStringLiteral("b3.htm"), QStringLiteral("b5.htm"),
                         QStringLiteral("b7.htm"), QStringLiteral("b9.htm"), QStringLiteral("index.htm")}));
        const QString a1 = readPage(folder + QStringLiteral("/a1.htm"));
        // Each producer page links only to its own categories.
        QVERIFY(a1.contains(QStringLiteral("<LI> <A HREF=\"b1.htm\">Desktop</A>")));
        QVERIFY(a1.contains(QStringLiteral("<LI> <A HREF=\"b3.htm\">Laptop</A>")));
        const QString a2 = readPage(folder + QStringLiteral("/a2.htm"));
        // Desktop under a second producer gets a page of its own, not a shared one.
        QVERIFY(a2.contains(QStringLiteral("<LI> <A HREF=\"b5.htm\">Desktop</A>")));
        const QString b5 = readPage(folder + QStringLiteral("/b5.htm"));
        QVERIFY(b5.contains(QStringLiteral("Beta 1")) && b5.contains(QStringLiteral("Beta 2")));
        QVERIFY(brokenReferences(folder).isEmpty());
    }

    void blankGroupAndIndexTable() {
        // Two records without a producer, then one each for B, C and D: four groups.
        add(QStringLiteral("No producer 1"));
        add(QStringLiteral("No producer 2"));
        add(QStringLiteral("x"), QStringLiteral("B"));
        add(QStringLiteral("y"), QStringLiteral("C"));
        add(QStringLiteral("z"), QStringLiteral("D"));
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        // Three columns for the group list turn four entries into a table of two rows.
        d.mainPage.iColumns = 3;
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString main = readPage(folder + QStringLiteral("/index.htm"));
        // Records whose group field is empty go into a group titled "Blank Group", which comes
        // first and gets a1.
        QVERIFY(
            main.contains(QStringLiteral("<TABLE CELLPADDING=\"8\" BORDER=\"1\">\r\n<TR>\r\n<TD>\r\n<LI> <A "
                                         "HREF=\"a1.htm\">Blank Group</A>\r\n")));
        // D, the fourth group, is a7. It opens the second row, and the two cells left in that row
        // are filled with empty cells.
        QVERIFY(main.contains(QStringLiteral(
            "<LI> <A HREF=\"a7.htm\">D</A>\r\n<TD><BR></TD>\r\n<TD><BR></TD>\r\n</TR>\r\n</TABLE>\r\n")));
        QCOMPARE(main.count(QStringLiteral("<TR>")), 2);
        const QString a1 = readPage(folder + QStringLiteral("/a1.htm"));
        QVERIFY(a1.contains(QStringLiteral("No producer 1")) && a1.contains(QStringLiteral("No producer 2")));
    }

    void plainIndexWithHeading() {
        addGrouped();
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        // Style 3 wraps the group list in an H3 heading inside the font chosen for the index.
        d.mainPage.iStyle = 3;
        d.mainPage.iFont = QStringLiteral("Arial");
        d.mainPage.iSize = 3;
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString main = readPage(folder + QStringLiteral("/index.htm"));
        QVERIFY(main.contains(QStringLiteral("<FONT  FACE=\"Arial\" SIZE=\"3\">\r\n<H3>\r\n<LI>")));
        QVERIFY(main.contains(QStringLiteral("</A>\r\n</H3>\r\n</FONT>\r\n")));
    }

    void lettersLiftedAndFilterMarks() {
        add(QStringLiteral("Apple"));
        add(QStringLiteral("Banana"));
        add(QStringLiteral("Cherry"));
        // Sorts by name, ascending, so the index order is Apple, Banana, Cherry.
        QVERIFY(m_fx->sortBy(col(kName), true));
        // Leaves only Banana in view before the site is made.
        QVERIFY(m_fx->index().applyLetterRange('B'));
        HtmlData d = twoFields();
        const QString folder = siteFolder();
        RecordSource s = source();
        // Tells the generator which letter range the index was showing.
        s.letter = 'B';
        QVERIFY(generateSite(d, s, folder + QStringLiteral("/index.htm")).ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // The site still lists all three records, in index order, although only Banana was in
        // view.
        QVERIFY(page.indexOf(QStringLiteral("Apple")) < page.indexOf(QStringLiteral("Banana")));
        QVERIFY(page.indexOf(QStringLiteral("Banana")) < page.indexOf(QStringLiteral("Cherry")));
        QVERIFY(page.contains(QStringLiteral("Apple")));
        // The left page's letter range is back.
        QCOMPARE(m_fx->texts(col(kName)), QStringList{QStringLiteral("Banana")});
        // The index is left with printing off once the site is done.
        QVERIFY(!m_fx->index().printing);
    }

    // --- what records hold

    void escaping_data() {
        // The value stored in the name field, and the whole line expected for it on the page.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("markup") << QStringLiteral("<script>alert(1)</script>")
                                << QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;");
        QTest::newRow("ampersand") << QStringLiteral("R&D") << QStringLiteral("R&amp;D");
        QTest::newRow("quote") << QStringLiteral("19\" rack") << QStringLiteral("19&quot; rack");
        // Characters that Windows-1252 holds, such as the euro sign and ü, are written as they
        // are, not as entities.
        QTest::newRow("euro in 1252") << QStringLiteral("5 \u20AC") << QStringLiteral("5 \u20AC");
        QTest::newRow("latin-1") << QStringLiteral("Müller") << QStringLiteral("Müller");
    }
    void escaping() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        add(value);
        HtmlData d;
        // A single Name field puts the value on a line of its own, so the check compares whole
        // lines.
        d.fields.append(DataField(QStringLiteral("Name:")));
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        QVERIFY2(pageLines(folder + QStringLiteral("/index.htm")).contains(written),
                 qPrintable(readPage(folder + QStringLiteral("/index.htm"))));
    }

    void charactersOutside1252() {
        // Stored text is Windows-1252, so such characters come from the user's own writing.
        HtmlData d;
        // Ω and the emoji are outside Windows-1252; the euro sign is inside it.
        d.mainPage.header.title = QStringLiteral("\u03A9 \u20AC \U0001F600");
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QByteArray bytes = readBytes(folder + QStringLiteral("/index.htm"));
        // Ω becomes an entity for code point 937, and € the single Windows-1252 byte 0x80. The
        // emoji becomes one entity for its whole code point, 128512, not one per UTF-16 half.
        QVERIFY2(bytes.contains("&#937; \x80 &#128512;"), bytes.constData());
        // encodePageText applies the same rule on its own: U+0100 becomes "&#256;".
        QCOMPARE(encodePageText(u"a\u0100b"), QByteArray("a&#256;b"));
    }

    // A page is gathered in pieces of every kind (text with characters beyond ASCII at any
    // place, markup already encoded, lines, one piece larger than what is gathered before a
    // write) and comes out as the same text encoded in one go.
    void pageWriterKeepsEveryPieceInOrder() {
        const QString folder = siteFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/pieces.htm");
        PageWriter out;
        QVERIFY(out.open(path));
        QString expected;
        const QString specials[] = {QStringLiteral("\u00e9"), QStringLiteral("\u20AC"),
                                    QStringLiteral("\u0100"), QStringLiteral("\U0001F600")};
        // 60,000 pieces. Piece i is cut to i % 23 characters, so lengths run from 0 to 22 and some
        // pieces are empty.
        for (int i = 0; i < 60000; ++i) {
            QString piece = QStringLiteral("cell %1 of the page").arg(i).left(i % 23);
            if (i % 5 == 0)
                piece.insert(i % 17 > piece.size() ? piece.size() : i % 17, specials[i % 4]);
            // The three ways of writing are taken in turn. bytes() takes text already encoded, so
            // expected gets the piece before encoding.
            switch (i % 3) {
            case 0:
                out.text(piece);
                expected += piece;
                break;
            case 1:
                out.line(piece);
                expected += piece + QStringLiteral("\r\n");
                break;
            default: out.bytes(encodePageText(piece)); expected += piece;
            }
            // Halfway through comes one piece of 1,500,000 characters, larger than what the writer
            // gathers before a write.
            if (i == 30000) {
                const QString large(1500000, QLatin1Char('x'));
                out.text(large);
                expected += large;
            }
        }
        out.close();
        const QByteArray written = readBytes(path);
        QVERIFY(written.size() > 2000000); // two writes and more
        // The file must equal the expected text encoded in one go, byte for byte.
        QVERIFY(written == encodePageText(expected));
    }

    void memoLinesEscaped() {
        // A notes value holding markup, an empty line and an ampersand, with CR LF line ends.
        add(QStringLiteral("One"), {}, {}, 0,
            {{col(kNotes), QStringLiteral("first <b>line</b>\r\n\r\nthird & last")}});
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Notes:")));
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // Each memo line is escaped and ends with CR LF, and the empty line becomes a line holding
        // only <BR>.
        QVERIFY2(
            page.contains(QStringLiteral("first &lt;b&gt;line&lt;/b&gt;\r\n<BR>\r\nthird &amp; last\r\n")),
            qPrintable(page));
    }

    void groupLinkTextsEscaped() {
        // A producer name holding markup and an ampersand, used as the group name.
        add(QStringLiteral("x"), QStringLiteral("<i>Evil</i> & Co"));
        HtmlData d = twoFields();
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        // Adds the group name at the top of each group page.
        d.displayGHeader = true;
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        // The name is escaped both in the index link and in the group page's header.
        QVERIFY(readPage(folder + QStringLiteral("/index.htm"))
                    .contains(QStringLiteral("<A HREF=\"a1.htm\">&lt;i&gt;Evil&lt;/i&gt; &amp; Co</A>")));
        QVERIFY(readPage(folder + QStringLiteral("/a1.htm"))
                    .contains(QStringLiteral("&lt;i&gt;Evil&lt;/i&gt; &amp; Co<BR>")));
    }

    void links_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("href"); // empty: written as text, no link
        QTest::newRow("bare host") << QStringLiteral("www.example.com")
                                   << QStringLiteral("http://www.example.com");
        QTest::newRow("mail") << QStringLiteral("help@example.com")
                              << QStringLiteral("mailto:help@example.com");
        // Ampersands in an address are escaped inside the HREF.
        QTest::newRow("https") << QStringLiteral("https://example.com/a?b=1&c=2")
                               << QStringLiteral("https://example.com/a?b=1&amp;c=2");
        // Addresses that already have an allowed scheme are linked unchanged, whatever the
        // scheme's letter case.
        QTest::newRow("upper-case scheme")
            << QStringLiteral("HTTP://EXAMPLE.COM") << QStringLiteral("HTTP://EXAMPLE.COM");
        QTest::newRow("ftp") << QStringLiteral("ftp://files.example.com/x")
                             << QStringLiteral("ftp://files.example.com/x");
        QTest::newRow("file") << QStringLiteral("file:///tmp/x.txt") << QStringLiteral("file:///tmp/x.txt");
        // Quotes in an address are escaped, so the address cannot end the attribute early.
        QTest::newRow("quote in address") << QStringLiteral("http://a.example/\"onmouseover=\"x")
                                          << QStringLiteral("http://a.example/&quot;onmouseover=&quot;x");
        // These schemes are never linked, in any letter case and with leading blanks.
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("javascript with blanks") << QStringLiteral("  JavaScript:alert(1)") << QString();
        QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << QString();
        QTest::newRow("vbscript") << QStringLiteral("vbscript:msgbox") << QString();
        QTest::newRow("one full stop") << QStringLiteral("example.com") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void links() {
        QFETCH(QString, target);
        QFETCH(QString, href);
        // The Internet field holds the address; Name is the field shown on the page.
        add(QStringLiteral("Shop"), {}, {}, 0, {{col(kInternet), target}});
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Name:")));
        // The label is given in lower case and still matches "Name:".
        d.linkFields << QStringLiteral("name:");
        // The address comes from the Internet field, which is not itself one of the shown fields.
        d.urlFields << QStringLiteral("Internet:");
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // Without a link the name is plain text on its own line, and the page holds no anchor at
        // all.
        if (href.isEmpty()) {
            QVERIFY2(!page.contains(QStringLiteral("<A ")), qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("\r\nShop\r\n")));
        } else {
            // With a link, the name sits on its own line between the opening and the closing
            // anchor lines.
            QVERIFY2(page.contains(QStringLiteral("<A HREF=\"%1\">\r\nShop\r\n</A>\r\n").arg(href)),
                     qPrintable(page));
        }
    }

    void linkClosedAfterValueError() {
        // The picture field holds bytes that do not read as a picture.
        add(QStringLiteral("Broken"), {}, {}, 0,
            {{col(kInternet), QStringLiteral("www.example.com")},
             {col(kSmallPicture), QByteArray("\x89PNG\r\n\x1a\n this is no picture")}});
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Small Picture:")));
        d.fields.append(DataField(QStringLiteral("Name:")));
        // The field that fails is the one that carries the link.
        d.linkFields << QStringLiteral("Small Picture:");
        d.urlFields << QStringLiteral("Internet:");
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY(r.ok);
        // The unreadable picture counts as one database error, while the site as a whole still
        // succeeds.
        QCOMPARE(r.databaseErrors, 1);
        // The warning text ends with the error count on its own line.
        QVERIFY(r.databaseErrorWarning().endsWith(QStringLiteral("\nNumber of Errors: 1")));
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // The anchor is opened, the failed value writes nothing, and the anchor is still closed.
        QVERIFY2(page.contains(QStringLiteral("<A HREF=\"http://www.example.com\">\r\n</A>\r\n")),
                 qPrintable(page));
        // Every anchor opened on the page is also closed.
        QCOMPARE(page.count(QStringLiteral("<A ")), page.count(QStringLiteral("</A>")));
        // The record's other field still comes out.
        QVERIFY(page.contains(QStringLiteral("Broken")));
    }

    void userHtmlKeptAsWritten() {
        add(QStringLiteral("One"));
        HtmlData d = twoFields();
        PageData &p = d.mainPage;
        // Texts the user writes for the page itself, markup included.
        p.pageTitle = QStringLiteral("My <i>site</i>");
        p.header.title = QStringLiteral("<u>Inventory</u>");
        p.header.lines << QStringLiteral("Made by <a href=\"http://example.com\">us</a>");
        // The footer comes from an HTML file whose content is copied into the page.
        p.footer.source = HeaderFooterData::HtmlFileSource;
        p.footer.htmlFile = m_out.filePath(QStringLiteral("footer.html"));
        writeFile(p.footer.htmlFile, "<P>&copy; <B>Us</B></P>\r\n");
        p.keywords << QStringLiteral("a \"quoted\" word") << QStringLiteral("b");
        p.embedTable = true;
        // Both a horizontal and a vertical menu.
        p.menuKind = PageData::BothMenus;
        HtmlMenuItem item;
        item.text = QStringLiteral("<B>Home</B>");
        item.link = QStringLiteral("index.htm");
        p.hMenu.append(item);
        item.text = QStringLiteral("Search");
        item.link = QStringLiteral("http://example.com/?q=\"x\"");
        p.vMenu.append(item);
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY(r.ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // The title, header lines and footer file are copied as written, markup and all.
        QVERIFY(page.contains(QStringLiteral("<TITLE>My <i>site</i></TITLE>")));
        QVERIFY(page.contains(QStringLiteral("<u>Inventory</u>")));
        QVERIFY(page.contains(QStringLiteral("Made by <a href=\"http://example.com\">us</a>")));
        // The footer file's content follows an empty line.
        QVERIFY(page.contains(QStringLiteral("\r\n\r\n<P>&copy; <B>Us</B></P>\r\n")));
        // Keywords are joined with ", " and their quotes escaped, since they sit inside an
        // attribute.
        QVERIFY(page.contains(
            QStringLiteral("<META NAME=\"keywords\" CONTENT=\"a &quot;quoted&quot; word, b\">")));
        // Menu texts keep their markup. The menu link is an attribute value, so its quotes are
        // escaped.
        QVERIFY(page.contains(
            QStringLiteral("<A HREF=\"index.htm\"><FONT COLOR=\"#000000\">\r\n<B>Home</B> </A>\r\n")));
        QVERIFY(page.contains(QStringLiteral(
            "<A HREF=\"http://example.com/?q=&quot;x&quot;\"><FONT COLOR=\"#000000\">\r\nSearch  </A><BR>")));
        // embedTable puts the page in a full-width table without a border.
        QVERIFY(page.contains(
            QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">")));
        QVERIFY(brokenReferences(folder).isEmpty());
    }

    void datesInTheirFormats() {
        // Columns for fields 6, 7 and 20, shown below as "Purchase Date:", "Installation Date:"
        // and "Custom 5:".
        add(QStringLiteral("One"), {}, {}, 0,
            {{col(6), QDate(2021, 3, 4)}, {col(7), QDate(2022, 11, 25)}, {col(20), QDate(2023, 1, 9)}});
        HtmlData d;
        for (const char *label : {"Purchase Date:", "Installation Date:", "Custom 5:"})
            d.fields.append(DataField(QString::fromLatin1(label)));
        // One format per date field, in field order: month-day-year, year-month-day, and the year
        // alone.
        m_schema.dateFormats = {settings::MonthDayYear, settings::YearMonthDay, settings::YearOnly};
        RecordSource s = source();
        // The full stop replaces the '/' that source() sets.
        s.dateSeparator = QLatin1Char('.');
        const QString folder = siteFolder();
        const bool ok = generateSite(d, s, folder + QStringLiteral("/index.htm")).ok;
        // Put back before the checks: a failed check leaves the function, and m_schema is shared
        // with the tests that follow.
        m_schema.dateFormats = {};
        QVERIFY(ok);
        const QStringList l = pageLines(folder + QStringLiteral("/index.htm"));
        // 4 March 2021 written month first, with full stops.
        QVERIFY(l.contains(QStringLiteral("03.04.2021")));
        QVERIFY(l.contains(QStringLiteral("2022.11.25")));
        QVERIFY(l.contains(QStringLiteral("2023")));
    }

    void plainLayout() {
        // "Two" has no price, so its Price value comes out as 0.00.
        add(QStringLiteral("One"), {}, {}, 5);
        add(QStringLiteral("Two"));
        HtmlData d = twoFields();
        // Plain layout instead of a table, first without labels and without rules between records.
        d.bodyFormat = HtmlData::Plain;
        d.fieldLabels = false;
        d.separateRecords = false;
        d.dataAttr.bold = true;
        QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        QString page = readPage(folder + QStringLiteral("/index.htm"));
        // The value look is opened once for the block and closed once at its end.
        QVERIFY2(page.contains(
                     QStringLiteral("<FONT COLOR=\"#000000\">\r\n<B>\r\n<P>One\r\n</P><P>5.00\r\n</P><BR>\r\n"
                                    "<P>Two\r\n</P><P>0.00\r\n</P><BR>\r\n</B>\r\n</FONT>\r\n</BODY>")),
                 qPrintable(page));

        // A second site from the same definition, now with labels and rules between records.
        d.fieldLabels = true;
        d.separateRecords = true;
        folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        page = readPage(folder + QStringLiteral("/index.htm"));
        // Each field becomes a definition term holding the label and a definition holding the
        // value, and each value gets its own bold look.
        QVERIFY2(page.contains(
                     QStringLiteral("<P><DT><FONT COLOR=\"#000000\">\r\nName:\r\n</FONT>\r\n<DD>\r\n"
                                    "<FONT COLOR=\"#000000\">\r\n<B>\r\nOne\r\n</B>\r\n</FONT>\r\n</P>")),
                 qPrintable(page));
        // One rule per record.
        QCOMPARE(page.count(QStringLiteral("<HR>")), 2);
    }

    void templatePageMarkers() {
        add(QStringLiteral("One"));
        HtmlData d = twoFields();
        d.mainPage.header.title = QStringLiteral("Head");
        d.mainPage.footer.title = QStringLiteral("Foot");
        const QString tpl = m_out.filePath(QStringLiteral("main-template.htm"));
        // Markers are comments "<!-- halvard:X -->" with a letter in any case. The comment with
        // the X and more words, and the bare text outside a comment, are not markers and are
        // copied unchanged.
        writeFile(
            tpl,
            "<!DOCTYPE html>\n<!-- Halvard:A -->\n<!-- HALVARD:H -->\n<DIV><!-- halvard:b --></DIV>\n"
            "<!-- HALVARD:F -->\n<!-- HALVARD:X not a marker -->\nHALVARD:B <!-- before: no marker -->\n");
        d.mainPage.templatePage = tpl;
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // Each marker line is kept, and what it stands for follows it: A the <HTML> opening, H the
        // header, B the record table, F the footer.
        const qsizetype a = page.indexOf(QStringLiteral("<!-- Halvard:A -->\r\n<HTML>"));
        const qsizetype h = page.indexOf(QStringLiteral("<!-- HALVARD:H -->\r\n<FONT"));
        const qsizetype head = page.indexOf(QStringLiteral("Head"));
        const qsizetype b =
            page.indexOf(QStringLiteral("<DIV><!-- halvard:b --></DIV>\r\n<CENTER>\r\n<TABLE"));
        const qsizetype foot = page.indexOf(QStringLiteral("Foot"));
        QVERIFY2(a > 0 && h > a && head > h && b > head && foot > b, qPrintable(page));
        // Only the B marker receives the record table.
        QCOMPARE(page.count(QStringLiteral("<TABLE")), 1);
        // Lines after the last marker are copied, and then the page is closed with </BODY> and
        // </HTML>. The template's LF line ends come out as CR LF.
        QVERIFY(
            page.endsWith(QStringLiteral("HALVARD:B <!-- before: no marker -->\r\n</BODY>\r\n</HTML>\r\n")));
    }

    void templateIsTheMainPage() {
        // A template chosen as the main page itself is read before the page is made.
        add(QStringLiteral("One"));
        HtmlData d = twoFields();
        const QString folder = siteFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString mainPage = folder + QStringLiteral("/index.htm");
        // The template is written to the very path the site's main page will take.
        writeFile(mainPage, "<P>before</P>\r\n<!-- HALVARD:B -->\r\n<P>after</P>\r\n");
        d.mainPage.templatePage = mainPage;
        QVERIFY(generateSite(d, source(), mainPage).ok);
        const QString page = readPage(mainPage);
        // Template lines up to the marker come first, then the record table; the lines after the
        // marker end the page.
        QVERIFY(page.startsWith(QStringLiteral("<P>before</P>\r\n<!-- HALVARD:B -->\r\n<CENTER>")));
        QVERIFY(page.endsWith(QStringLiteral("<P>after</P>\r\n")));
    }

    void missingTemplateIsReported() {
        HtmlData d = twoFields();
        d.mainPage.templatePage = m_out.filePath(QStringLiteral("none.htm"));
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        // A missing template does not stop the site. Its path, followed by kFileNotOpened, is
        // listed in messages.
        QVERIFY(r.ok);
        QCOMPARE(r.messages, QStringList{d.mainPage.templatePage + kFileNotOpened});
    }

    // --- pictures

    void pageGraphicsAndRecordPictures_data() {
        // The format travels through the data table as an int and is cast back below.
        QTest::addColumn<int>("format");
        QTest::newRow("GIF") << int(HtmlData::Gif);
        QTest::newRow("JPEG") << int(HtmlData::Jpeg);
    }
    void pageGraphicsAndRecordPictures() {
        QFETCH(int, format);
        const QString ext = format == HtmlData::Jpeg ? QStringLiteral("jpg") : QStringLiteral("gif");
        // Records 1 and 3 have pictures of different sizes; record 2 has none.
        add(QStringLiteral("Red"), {}, {}, 0, {{col(kSmallPicture), pngBytes(Qt::red)}});
        add(QStringLiteral("Nothing"));
        add(QStringLiteral("Blue"), {}, {}, 0, {{col(kSmallPicture), pngBytes(Qt::blue, 40, 30)}});
        // The page pictures live in another folder, so the site has to copy them in.
        QTemporaryDir elsewhere;
        const QString wall = elsewhere.filePath(QStringLiteral("wall.bmp"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        QVERIFY(img.save(wall, "BMP"));
        const QString logo = elsewhere.filePath(QStringLiteral("logo.GIF"));
        // The logo is already a GIF.
        QVERIFY(image::writeImageFile(img, logo, image::Format::Gif));
        HtmlData d;
        d.imgFormat = uint8_t(format);
        d.fields.append(DataField(QStringLiteral("Name:")));
        d.fields.append(DataField(QStringLiteral("Small Picture:")));
        d.mainPage.bgndPicture = wall;
        d.mainPage.header.picture = logo;
        d.mainPage.header.title = QStringLiteral("Pictures");
        // The chosen main page's folder holds everything, whatever the definition's folder says.
        d.reportDir = m_out.filePath(QStringLiteral("not-here"));
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // The folder named in the definition is not even created.
        QVERIFY(!QFileInfo::exists(d.reportDir));
        // Record pictures are named a9_ followed by the record's position, so no file is made for
        // record 2. The background is converted and saved as wall with the chosen extension, while
        // the GIF logo keeps its name, letter case included.
        QCOMPARE(siteFiles(folder), (QStringList{QStringLiteral("a9_1.") + ext, QStringLiteral("a9_3.") + ext,
                                                 QStringLiteral("index.htm"), QStringLiteral("logo.GIF"),
                                                 QStringLiteral("wall.") + ext}));
        const QString page = readPage(folder + QStringLiteral("/index.htm"));
        // The body refers to the copied background by its new name.
        QVERIFY(page.contains(QStringLiteral(" BACKGROUND=\"wall.%1\">").arg(ext)));
        QVERIFY(page.contains(QStringLiteral("<IMG SRC=\"logo.GIF\" ALIGN=left> <BR>")));
        QVERIFY(page.contains(QStringLiteral("<IMG SRC=\"a9_1.%1\">").arg(ext)));
        // A record without a picture gets an empty cell holding only <BR>.
        QVERIFY(page.contains(
            QStringLiteral("Nothing\r\n</FONT>\r\n</TD>\r\n<TD>\r\n<FONT COLOR=\"#000000\">\r\n<BR>")));
        // The logo is copied byte for byte, not encoded again.
        QCOMPARE(readBytes(folder + QStringLiteral("/logo.GIF")), readBytes(logo));
        QString error;
        const QImage red = image::readImageFile(folder + QStringLiteral("/a9_1.") + ext, &error);
        QVERIFY2(!red.isNull(), qPrintable(error));
        // Converted record pictures keep their size and colour: 24 by 16 red, and 40 by 30 blue.
        QCOMPARE(red.size(), QSize(24, 16));
        QVERIFY(qRed(red.pixel(5, 5)) > 200 && qBlue(red.pixel(5, 5)) < 60);
        const QImage blue = image::readImageFile(folder + QStringLiteral("/a9_3.") + ext);
        QCOMPARE(blue.size(), QSize(40, 30));
        QVERIFY(qBlue(blue.pixel(5, 5)) > 200 && qRed(blue.pixel(5, 5)) < 60);
        // The background is converted to the format chosen for the site.
        QCOMPARE(image::formatOf(readBytes(folder + QStringLiteral("/wall.") + ext)),
                 format == HtmlData::Jpeg ? image::Format::Jpeg : image::Format::Gif);
        QVERIFY(brokenReferences(folder).isEmpty());
    }

    void noImageFilesKeepsReferences() {
        add(QStringLiteral("Red"), {}, {}, 0, {{col(kSmallPicture), pngBytes(Qt::red)}});
        HtmlData d;
        d.imageFiles = HtmlData::NoImageFiles;
        // An image letter of 0 leaves the letter off the picture names.
        d.imgLetter = 0;
        d.fields.append(DataField(QStringLiteral("Small Picture:")));
        const QString folder = siteFolder();
        QVERIFY(generateSite(d, source(), folder + QStringLiteral("/index.htm")).ok);
        // The page still refers to "9_1.gif", but no picture file is written; the folder holds
        // only index.htm.
        QVERIFY(readPage(folder + QStringLiteral("/index.htm"))
                    .contains(QStringLiteral("<IMG SRC=\"9_1.gif\">")));
        QCOMPARE(siteFiles(folder), QStringList{QStringLiteral("index.htm")});
    }

    void missingGraphicStopsBeforeWriting() {
        add(QStringLiteral("One"));
        HtmlData d = twoFields();
        d.mainPage.bgndPicture = m_out.filePath(QStringLiteral("missing.bmp"));
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        // A page picture that does not exist stops the site with kMissingGraphics before anything
        // is written into the folder.
        QVERIFY(!r.ok);
        QCOMPARE(r.error, kMissingGraphics);
        QCOMPARE(r.messages, QStringList{kGraphicError});
        QVERIFY(siteFiles(folder).isEmpty());
    }

    // --- names

    void refusedCollisions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("l2");
        QTest::addColumn<int>("l3");
        QTest::addColumn<QString>("mainPage");
        QTest::addColumn<bool>("refused");
        // Rows named for two levels use type 1 and the others type 2. l2 and l3 are the page
        // letters, with 0 for none.
        QTest::newRow("same letters") << 2 << int('a') << int('a') << QStringLiteral("index.htm") << true;
        // Letters are compared without regard to case.
        QTest::newRow("letters in other case")
            << 2 << int('a') << int('A') << QStringLiteral("index.htm") << true;
        // Without letters, the pages at both levels would be named by number alone.
        QTest::newRow("no letters") << 2 << 0 << 0 << QStringLiteral("index.htm") << true;
        // A digit as the level-3 letter beside no level-2 letter is refused, but '0' passes.
        QTest::newRow("none beside a digit") << 2 << 0 << int('1') << QStringLiteral("index.htm") << true;
        QTest::newRow("none beside zero") << 2 << 0 << int('0') << QStringLiteral("index.htm") << false;
        QTest::newRow("different letters")
            << 2 << int('a') << int('b') << QStringLiteral("index.htm") << false;
        // With two levels the level-3 letter plays no part, so equal letters pass.
        QTest::newRow("same letters, two levels")
            << 1 << int('a') << int('a') << QStringLiteral("index.htm") << false;
        // A main page named like a generated page is refused, in any letter case. "a0.htm" passes,
        // and so does "b1.htm" when there is no level 3.
        QTest::newRow("main page like a level-2 page")
            << 1 << int('a') << int('b') << QStringLiteral("A3.HTM") << true;
        QTest::newRow("main page like a level-3 page")
            << 2 << int('a') << int('b') << QStringLiteral("b12.htm") << true;
        QTest::newRow("main page like a page without letter")
            << 1 << 0 << int('b') << QStringLiteral("7.htm") << true;
        QTest::newRow("main page a0.htm") << 1 << int('a') << int('b') << QStringLiteral("a0.htm") << false;
        QTest::newRow("main page like a level-3 page, two levels")
            << 1 << int('a') << int('b') << QStringLiteral("b1.htm") << false;
    }
    void refusedCollisions() {
        QFETCH(int, type);
        QFETCH(int, l2);
        QFETCH(int, l3);
        QFETCH(QString, mainPage);
        QFETCH(bool, refused);
        addGrouped();
        HtmlData d = twoFields();
        d.reportType = uint8_t(type);
        d.groupBy1 = 2;
        d.groupBy2 = 3;
        d.l2FileLetter = uint8_t(l2);
        d.l3FileLetter = uint8_t(l3);
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QLatin1Char('/') + mainPage);
        // generateSite and pageNameProblem must agree: whenever pageNameProblem returns text,
        // generateSite refuses.
        QCOMPARE(!r.ok, refused);
        QCOMPARE(pageNameProblem(d, mainPage).isEmpty(), !refused);
        if (refused) {
            QVERIFY(!r.error.isEmpty());
            // A refused site leaves no trace, not even its folder.
            QVERIFY(!QFileInfo::exists(folder)); // nothing written, not even the folder
        } else {
            // A site that is accepted must resolve every reference.
            QVERIFY(brokenReferences(folder).isEmpty());
        }
    }

    // --- progress and cancel

    // Progress comes between two runs of rows; a cancel seen there stops the site.
    void progressAndCancel() {
        const int runRows = RecordWalk::kRunRows;
        // Two full runs of rows and 50 rows more, all under one producer. Zero-padded names keep
        // the records in order.
        for (int i = 0; i < 2 * runRows + 50; ++i)
            add(QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Acme"));
        HtmlData d = twoFields();
        bool cancel = false;
        QList<qint64> seen;
        SiteOptions o;
        o.cancel = &cancel;
        // Progress gets the number of rows done before each run starts: 0, runRows and 2 * runRows
        // for the three runs.
        o.progress = [&](qint64 n) { seen << n; };
        SiteResult r = generateSite(d, source(), siteFolder() + QStringLiteral("/index.htm"), o);
        QVERIFY(r.ok);
        QCOMPARE(seen, (QList<qint64>{0, runRows, 2 * runRows}));

        seen.clear();
        // Asks to cancel once the first run is done, so the call with runRows is the last one
        // seen.
        o.progress = [&](qint64 n) {
            seen << n;
            cancel = n >= runRows;
        };
        r = generateSite(d, source(), siteFolder() + QStringLiteral("/index.htm"), o);
        // A cancel makes the result fail and marks it as cancelled.
        QVERIFY(!r.ok);
        QVERIFY(r.cancelled);
        QCOMPARE(seen, (QList<qint64>{0, runRows}));
        // The run was let go: the table takes a save again.
        add(QStringLiteral("After the cancel"));
    }

    // A two-level site with pictures, menus, a header and a footer, kept in the folder that
    // GB_SITE_SHOWCASE names, for a look in a browser.
    void showcase() {
        const QString keep = qEnvironmentVariable("GB_SITE_SHOWCASE");
        if (keep.isEmpty())
            QSKIP("set GB_SITE_SHOWCASE to a folder to keep a site to look at");
        // Clears the folder, so files from an earlier run cannot stand in for ones this run fails
        // to write.
        QDir(keep).removeRecursively();
        const QColor colors[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta, Qt::darkCyan};
        int i = 0;
        // Six records in three producers, each with a coloured picture and an address. The
        // even-numbered ones get a javascript: address, which must come out without a link.
        for (const auto &[name, producer, category, price] :
             {std::tuple{"Alpha Desktop Pro", "Acme Systems", "Desktop", 1234.5},
              std::tuple{"Alpha Laptop Air", "Acme Systems", "Laptop", 899.0},
              std::tuple{"Bright Monitor 27\"", "Brightline", "Monitor", 329.99},
              std::tuple{"Bright <Router> & Switch", "Brightline", "Router", 149.0},
              std::tuple{"Corvid Printer X", "Corvid Devices", "Printer", 219.0},
              std::tuple{"Corvid Scanner S", "Corvid Devices", "Scanner", 99.5}}) {
            add(QString::fromUtf8(name), QString::fromLatin1(producer), QString::fromLatin1(category), price,
                {{col(kSmallPicture), pngBytes(colors[i % 6], 48, 32)},
                 {col(kInternet),
                  i % 2 ? QStringLiteral("www.example.com") : QStringLiteral("javascript:alert(1)")}});
            ++i;
        }
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("Name:")));
        d.fields.append(DataField(QStringLiteral("Category:")));
        DataField price(QStringLiteral("Price:"));
        price.total = true;
        d.fields.append(price);
        d.fields.append(DataField(QStringLiteral("Small Picture:")));
        d.linkFields << QStringLiteral("Name:");
        d.urlFields << QStringLiteral("Internet:");
        d.reportType = HtmlData::TwoLevels;
        d.groupBy1 = 2;
        d.alternateRows = true;
        // In the same red-low byte order as in alternateRows.
        d.labelTableColor = 0x00FFE0C0;
        d.labelAttr.bold = true;
        d.displayGHeader = true;
        d.groupHeaderAttr.style = 3;
        d.groupHeaderAttr.color = 0x00800000;
        // The same look for the main page and for the level-2 pages.
        for (PageData *p : {&d.mainPage, &d.l2Page}) {
            p->pageTitle = QStringLiteral("Hardware inventory");
            p->bgndColor = 0x00F8F8F8;
            p->embedTable = true;
            p->menuKind = PageData::BothMenus;
            p->useLMColor = p->useTMColor = true;
            p->lMargin = 140;
            p->tMargin = 40;
            p->lMarginColor = p->tMarginColor = 0x00C08040;
            p->hMenu.color = p->vMenu.color = 0x00FFFFFF;
            p->hMenu.bold = true;
            HtmlMenuItem home;
            home.text = QStringLiteral("Home");
            home.link = QStringLiteral("index.htm");
            p->hMenu.append(home);
            p->vMenu.append(home);
            home.text = QStringLiteral("Acme");
            // A menu link to the first producer's page, a1 under the two-level naming.
            home.link = QStringLiteral("a1.htm");
            p->vMenu.append(home);
            p->header.title = QStringLiteral("Hardware inventory");
            p->header.titleAttr.centered = true;
            p->footer.lines << QStringLiteral("Made with <B>Gearbook</B>");
            p->footer.textAttr.centered = true;
            p->iColumns = 3;
        }
        // The logo is written as BMP, so the site has to convert it.
        d.mainPage.header.picture = m_out.filePath(QStringLiteral("logo.bmp"));
        QImage logo(64, 64, QImage::Format_RGB32);
        logo.fill(QColor(0x30, 0x60, 0xC0));
        QVERIFY(logo.save(d.mainPage.header.picture, "BMP"));
        d.mainPage.header.pictureAlign = HeaderFooterData::AlignLeft;
        const SiteResult r = generateSite(d, source(), keep + QStringLiteral("/index.htm"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // The kept site must resolve every reference as well.
        QVERIFY(brokenReferences(keep).isEmpty());
    }

    // --- a checker from outside

    void linkcheckerFindsNoBrokenLink() {
        addGrouped();
        HtmlData d = twoFields();
        // A three-level site with pictures, for an outside checker to walk.
        d.reportType = HtmlData::ThreeLevels;
        d.groupBy1 = 2;
        d.groupBy2 = 3;
        d.fields.append(DataField(QStringLiteral("Small Picture:")));
        m_fx->data().first();
        const QString folder = siteFolder();
        const SiteResult r = generateSite(d, source(), folder + QStringLiteral("/index.htm"));
        QVERIFY(r.ok);
        QVERIFY(brokenReferences(folder).isEmpty());
        // Looks for linkchecker on the PATH. Without it the test ends here, after the site's own
        // check.
        const QString linkchecker = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
        if (linkchecker.isEmpty())
            QSKIP("linkchecker is not installed (tools/deps.sh --test installs it)");
        // Run as root, linkchecker drops to an unprivileged user, who must be able to read the site.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
        // The temporary folder and the site folder get full access for the owner, and read and
        // enter access for group and others.
        QVERIFY(QFile::setPermissions(m_out.path(), readable));
        QVERIFY(QFile::setPermissions(folder, readable));
        QProcess p;
        p.setProgram(linkchecker);
        // No status lines, no warnings and plain text output, starting from the main page's file
        // URL.
        p.setArguments({QStringLiteral("--no-status"), QStringLiteral("--no-warnings"), QStringLiteral("-o"),
                        QStringLiteral("text"),
                        QUrl::fromLocalFile(folder + QStringLiteral("/index.htm")).toString()});
        p.start();
        // Allows up to two minutes. A non-zero exit code fails the test and shows what linkchecker
        // printed.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    }
};

// Makes main() create the application object and run each private slot of TestSiteGenerator as a
// test, with the data functions feeding their rows.
QTEST_MAIN(TestSiteGenerator)
#include "tst_sitegenerator.moc"
