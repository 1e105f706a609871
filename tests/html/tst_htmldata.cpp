// HTML report definitions: html1.dat and htmls1.dat byte for byte, the first-start defaults,
// values held to their ranges, broken and foreign files.

#include "html/htmldata.h"
#include "html/htmllist.h"
#include "settings/valuestream.h"

#include "support/dbtestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>

using namespace gb::html;
using gb::test::hex;
using gb::test::readAll;
using gb::test::writeAll;

namespace {

// A block of size zero bytes with the given hex bytes at the given offsets.
QByteArray block(int size, std::initializer_list<std::pair<int, const char *>> parts) {
    // The buffer starts as size zero bytes, and each part overwrites bytes of its own length in
    // place, so the result keeps its size as long as every part ends inside it.
    QByteArray out(size, '\0');
    for (const auto &[offset, digits] : parts) {
        const QByteArray bytes = hex(digits);
        out.replace(offset, bytes.size(), bytes);
    }
    return out;
}

// The bytes of the record as a new definition writes them.
QByteArray defaultHeaderFooter() {
    // A header or footer takes 1308 bytes plus two bytes of an empty list, 1310 in all. vMenu
    // below steps over two of these to reach the vertical menu.
    return block(1308, {{520, "02"}}) + hex("01 00");
}

// A menu with no items takes 13 bytes, so the two menus of a page add 26.
QByteArray defaultMenu() {
    return hex("00000000 00 00 0600 00 00 00 0100");
}

// Traced: 560 + 268 + 4 + 2 × 1310 + 2 × 13 + 4 + 2 = 3484 bytes, which
// theDefaultsAreWrittenByteForByte checks against kPageSize.
QByteArray defaultPage() {
    return block(560,
                 {{0, "01"}, {516, "c0c0c000 000 0ff00 80008000 ff000000"}, {548, "c0c0c000 c0c0c000"}}) +
           block(268, {{262, "01"}, {264, "c0c0c000"}}) + hex("01 01 01 01") + defaultHeaderFooter() +
           defaultHeaderFooter() + defaultMenu() + defaultMenu() + hex("0100 0100") + hex("0600");
}

// Everything after the head: 4 bytes of two empty names, 8 flag bytes, the 840-byte block, three
// pages of 3484 bytes each (10452), then four empty lists of 2 bytes each, 11312 in all. With the
// 8-byte head that makes kDefaultFileSize, 11320.
QByteArray defaultRecord() {
    return hex("0600 0600") + hex("00 00 61 00 00 00 61 62") +
           block(840, {{0, "01"},
                       {272, "01000000 c0c0c000 01 01 01 00 64000000 20030000"},
                       {560, "c0c0c000 01 01"}}) +
           defaultPage() + defaultPage() + defaultPage() + hex("0100") + hex("0100 0100 0100");
}

// Eight bytes: a length byte, six signature bytes and a last byte at index 7. The wrong-signature
// rows change the first seven, and theVersionIsNotChecked changes the last.
const QByteArray kHead = hex("06 4078392a335e 01");

// Every flag is set true, so the attribute sets built here differ only in color, style, size and
// font.
AttributeSet attributes(uint32_t color, uint8_t style, uint8_t size, const char *font) {
    AttributeSet a;
    a.color = color;
    a.style = style;
    a.size = size;
    a.fontName = QString::fromUtf8(font);
    a.bold = a.italic = a.underline = a.centered = true;
    return a;
}

// The seed goes into the file name and the title. A page's header (seed level) and footer (seed
// level + 10) therefore differ, as do the pages of the three levels, and a mix-up between any of
// them fails the comparisons. The lines include an empty one and one of 300 characters.
HeaderFooterData everyHeaderItemSet(int seed) {
    HeaderFooterData h;
    h.source = HeaderFooterData::HtmlFileSource;
    h.htmlFile = QStringLiteral("C:\\site\\head%1.htm").arg(seed);
    h.title = QStringLiteral("Inventory ü %1").arg(seed);
    h.titleAttr = attributes(0x00112233, 0, 7, "Arial");
    h.picture = QStringLiteral("logo.gif");
    h.pictureAlign = HeaderFooterData::BelowTitle;
    h.textAttr = attributes(0x80000005, 6, 0, "Times New Roman");
    h.lines = QStringList{QStringLiteral("<B>Hello</B>"), QString(), QString(300, QLatin1Char('x'))};
    return h;
}

// The vertical menu gets 2 items and the horizontal one 3, so mixing up the two menus also changes
// a list length.
HtmlMenu everyMenuItemSet(int items) {
    HtmlMenu m;
    m.color = 0x0000FF00;
    m.style = 3;
    m.size = 4;
    m.fontName = QStringLiteral("Verdana");
    m.bold = m.italic = m.underline = true;
    for (int i = 0; i < items; ++i) {
        HtmlMenuItem item;
        item.text = QStringLiteral("Item %1").arg(i);
        item.hint = QStringLiteral("Hint");
        item.link = QStringLiteral("A%1.HTM").arg(i);
        item.picture = QStringLiteral("btn.gif");
        item.showText = false;
        m.append(item);
    }
    return m;
}

// The level goes into the page title and the header and footer seeds, which keeps the three pages
// apart. iColumns 99 is the value the "index columns" case holds a larger count to.
PageData everyPageItemSet(int level) {
    PageData p;
    p.prolog = false;
    p.pageTitle = QStringLiteral("Level %1").arg(level);
    p.bgndPicture = QStringLiteral("C:\\pics\\paper.jpg");
    p.bgndColor = 0x00FFFFFF;
    p.linkColor = 1;
    p.vLinkColor = 2;
    p.aLinkColor = 3;
    p.embedTable = true;
    p.lMargin = 120;
    p.tMargin = 80;
    p.menuKind = PageData::BothMenus;
    p.lMarginColor = 4;
    p.tMarginColor = 5;
    p.useLMColor = p.useTMColor = true;
    p.iColumns = 99;
    p.iStyle = 1;
    p.iSize = 2;
    p.iFont = QStringLiteral("Courier");
    p.iBold = p.iItalic = p.iCentered = true;
    p.iTransTable = false;
    p.iTableBgndColor = 6;
    p.includeAttrib = p.includeHeader = p.includeBody = p.includeFooter = false;
    p.header = everyHeaderItemSet(level);
    p.footer = everyHeaderItemSet(level + 10);
    p.vMenu = everyMenuItemSet(2);
    p.hMenu = everyMenuItemSet(3);
    p.keywords = QStringList{QStringLiteral("hardware"), QStringLiteral("stock")};
    p.pageDescription = QStringList{QStringLiteral("Our machines")};
    p.templatePage = QStringLiteral("frame.htm");
    return p;
}

// A definition with every item away from its default.
HtmlData everyItemSet() {
    HtmlData d;
    d.reportName = QStringLiteral("Office PCs");
    d.description = QStringList{QStringLiteral("All the PCs"), QStringLiteral("by room")};
    d.reportDir = QStringLiteral("D:\\web\\pcs");
    d.imgFormat = HtmlData::Jpeg;
    d.imageFiles = HtmlData::NoImageFiles;
    d.imgLetter = 'p';
    d.reportType = HtmlData::ThreeLevels;
    d.mainPage = everyPageItemSet(1);
    d.l2Page = everyPageItemSet(2);
    d.l3Page = everyPageItemSet(3);
    d.l2FileLetter = 'x';
    // A zero letter is set here on purpose. The "no image letter" case shows that zero is kept on
    // reading, while another value falls back to the default letter.
    d.l3FileLetter = 0;
    d.groupBy1 = 3;
    d.groupBy2 = 23;
    DataField f(QStringLiteral("Item"));
    f.caption = QStringLiteral("Name of item");
    f.width = 250;
    f.labelAttr = attributes(7, 1, 0, "Tahoma");
    f.dataAttr = attributes(8, 0, 3, "Arial Narrow");
    f.decimals = 9;
    f.total = true;
    f.labelTableColor = 9;
    f.dataTableColor = 10;
    d.fields.append(f);
    // The second field keeps its defaults. The cut-file rows depend on this pair, expecting "Item"
    // alone and then "Item" and "Price".
    d.fields.append(DataField(QStringLiteral("Price")));
    d.linkFields = QStringList{QStringLiteral("Item")};
    d.urlFields = QStringList{QStringLiteral("Web Support")};
    d.bodyFormat = HtmlData::Plain;
    d.dataAttr = attributes(11, 2, 0, "Georgia");
    d.borderWidth = 9;
    d.dataTableColor = 12;
    d.tableHeaders = d.transTable = d.tableCentered = false;
    d.tableWidth = HtmlData::InPixels;
    d.screenWidthPer = 10;
    // 10000 is the upper value that the "pixels high" case shows a larger one is held to.
    d.screenWidthPix = 10000;
    d.labelAttr = attributes(13, 0, 1, "Impact");
    d.labelTableColor = 14;
    d.fieldLabels = d.separateRecords = false;
    d.groupHeaderAttr = attributes(15, 4, 0, "Symbol");
    d.individualAttr = d.displayGHeader = d.alternateRows = true;
    return d;
}

// Offsets of html1.dat, counted from the start of the file.
constexpr int kRecord = 8;
// Traced: 8 + 4 = 12. kBlock is 20, kMainPage is 860, and kFieldList is 860 + 3 × 3484 = 11312.
constexpr int kFlagBytes = kRecord + 4; // after two empty names
constexpr int kBlock = kFlagBytes + 8;
constexpr int kMainPage = kBlock + 840;
constexpr int kPageSize = 3484;
constexpr int kFieldList = kMainPage + 3 * kPageSize;
// 11312 plus the 8 bytes of the four empty lists.
constexpr int kDefaultFileSize = 11320;

// The default file with one field "Item" in its list.
QByteArray defaultFileWithAField() {
    // A single field makes the file 1060 bytes longer than the default, and the field's block
    // starts at kFieldList + 1, just after the list's start byte.
    HtmlData d;
    d.fields.append(DataField(QStringLiteral("Item")));
    return d.serialise();
}

} // namespace

// Each test builds HtmlData or HtmlList values in memory and checks them through serialise, parse,
// save and load, against bytes assembled by the helpers above.
class TestHtmlData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aNewDefinitionHasTheFirstStartDefaults() {
        const HtmlData d;
        QCOMPARE(d.bodyFormat, HtmlData::Tabular);
        QCOMPARE(d.borderWidth, 1);
        QVERIFY(d.tableHeaders && d.transTable && d.tableCentered);
        QCOMPARE(d.tableWidth, HtmlData::AsNeeded);
        QVERIFY(d.fieldLabels && d.separateRecords);
        QCOMPARE(d.imgLetter, uint8_t('a'));
        QCOMPARE(d.l2FileLetter, uint8_t('a'));
        QCOMPARE(d.l3FileLetter, uint8_t('b'));
        QCOMPARE(d.reportDir, QString());
        QCOMPARE(d.screenWidthPer, 100);
        QCOMPARE(d.screenWidthPix, 800);
        QCOMPARE(d.mainPage.header.titleAttr.style, uint8_t(2));
        QCOMPARE(d.mainPage.linkColor, 0x00FF0000u);
        QCOMPARE(d.mainPage.vLinkColor, 0x00800080u);
        QCOMPARE(d.mainPage.aLinkColor, 0x000000FFu);
        QVERIFY(d.mainPage.iTransTable);
        QCOMPARE(d.fields.count(), 0);
    }

    // 8 bytes of head, 4 of names, 8 flag bytes, the block of 840, three pages of 3484 bytes
    // and four empty lists.
    void theDefaultsAreWrittenByteForByte() {
        // A definition that is only constructed must already serialise to the full default layout.
        const QByteArray bytes = HtmlData().serialise();
        QCOMPARE(bytes.size(), kDefaultFileSize);
        QCOMPARE(defaultPage().size(), kPageSize);
        QCOMPARE(bytes.left(kRecord), kHead);
        const QByteArray expected = kHead + defaultRecord();
        // Only the index of the first differing byte is reported, which pins a layout fault to its
        // offset without dumping 11320 bytes.
        if (bytes != expected) {
            int at = 0;
            while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("first difference at byte %1").arg(at)));
        }
    }

    void aMissingFileLeavesTheDefaults() {
        QTemporaryDir dir;
        HtmlData d;
        // A missing definition file makes load return false and leaves the defaults. A missing
        // templates file, by contrast, loads as an empty list and returns true.
        QVERIFY(!d.load(HtmlData::pathIn(dir.path())));
        QCOMPARE(d, HtmlData());
        HtmlList list;
        QVERIFY(list.load(HtmlData::pathIn(dir.path(), HtmlData::kTemplatesFileName)));
        QCOMPARE(list.count(), 0);
    }

    void aWrongSignatureReadsNothing_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("other character") << hex("06 4078392a3321 01");
        QTest::newRow("other case") << hex("06 4058392a335e 01");
        QTest::newRow("short length") << hex("05 4078392a33 01");
        QTest::newRow("long length") << hex("07 4078392a335e 01");
        QTest::newRow("no length") << hex("4078392a335e 01");
        QTest::newRow("empty file") << QByteArray();
    }
    void aWrongSignatureReadsNothing() {
        QFETCH(QByteArray, head);
        const HtmlData every = everyItemSet();
        // The record without its 8-byte head, so that only the head differs between the rows.
        QByteArray rec = every.serialise().mid(kRecord);
        QTemporaryDir dir;
        const QString path = HtmlData::pathIn(dir.path());
        writeAll(path, head + rec);
        HtmlData d;
        QVERIFY(!d.load(path));
        QCOMPARE(d, HtmlData());

        HtmlList list;
        list.append(every);
        // A list file is the head, a 01 byte, the records and a 00 byte. The list is filled first,
        // so a failed load must leave it empty, not keep the old entries.
        writeAll(path, head + hex("01") + rec + hex("00"));
        QVERIFY(!list.load(path));
        QCOMPARE(list.count(), 0);
    }

    void theVersionIsNotChecked() {
        QByteArray bytes = everyItemSet().serialise();
        // Only the last byte of the head changes, and parse still succeeds with every value
        // intact.
        bytes[7] = char(0x7F);
        HtmlData d;
        QVERIFY(d.parse(bytes));
        QCOMPARE(d, everyItemSet());
    }

    void emptyListsAreWrittenAsStartAndEnd() {
        // An empty list is just the head followed by its start and end bytes.
        QCOMPARE(HtmlList().serialise(), kHead + hex("01 00"));
        HtmlList list;
        QVERIFY(list.parse(kHead + hex("01 00")));
        QCOMPARE(list.count(), 0);
        // A new definition's field list, menus and string lists are all 01 00.
        QCOMPARE(defaultFileWithAField().size(), kDefaultFileSize + 1060);
    }

    void theSameDefinitionGivesTheSameBytes() {
        HtmlData d = everyItemSet();
        const QByteArray first = d.serialise();
        // Serialising twice must give the same bytes.
        QCOMPARE(d.serialise(), first);
        // A short text where a long one stood leaves nothing of the long one behind.
        d.mainPage.pageTitle = QString(255, QLatin1Char('L'));
        d.dataAttr.fontName = QString(200, QLatin1Char('F'));
        // This serialise writes the long texts, so the next comparison proves that their bytes do
        // not linger in the output.
        d.serialise();
        d.mainPage.pageTitle = everyItemSet().mainPage.pageTitle;
        d.dataAttr.fontName = everyItemSet().dataAttr.fontName;
        QCOMPARE(d.serialise(), first);
        // A copy-constructed definition must serialise exactly like the one it was made from.
        QCOMPARE(HtmlData(everyItemSet()).serialise(), first);
        // The tail of a short string is zeros.
        const QByteArray bytes = HtmlData().serialise();
        // Offsets 8 and 9 of the block hold the data style and size, per the range cases. The 256
        // bytes after them are all zero in a default file.
        QCOMPARE(bytes.mid(kBlock + 10, 256), QByteArray(256, '\0'));
    }

    void everyItemRoundTrips() {
        const HtmlData every = everyItemSet();
        QTemporaryDir dir;
        const QString path = HtmlData::pathIn(dir.path());
        // The saved file must equal serialise byte for byte, load back equal, and save again to
        // the same bytes.
        QVERIFY(every.save(path));
        const QByteArray written = readAll(path);
        QCOMPARE(written, every.serialise());
        HtmlData back;
        QVERIFY(back.load(path));
        QCOMPARE(back, every);
        QVERIFY(back.save(path));
        QCOMPARE(readAll(path), written);
        // Every page item, and every other one, is away from its default.
        QVERIFY(!(every.mainPage == PageData()));
        QCOMPARE(every.fields.at(0).fieldName, QStringLiteral("Item"));
    }

    void aCopyKeepsEverySetting() {
        HtmlData copy;
        copy = everyItemSet();
        QCOMPARE(copy, everyItemSet());
        QCOMPARE(copy.imageFiles, HtmlData::NoImageFiles);
        // item(0) must give a writable element, since the changed copy below must compare unequal.
        copy.mainPage.hMenu.item(0).text = QStringLiteral("changed");
        copy.fields.item(0).width = 1;
        QCOMPARE(everyItemSet().mainPage.hMenu.at(0).text, QStringLiteral("Item 0"));
        QVERIFY(!(copy == everyItemSet()));
    }

    void theListIsWrittenByteForByte() {
        HtmlList list;
        HtmlData a;
        a.reportName = QStringLiteral("A");
        list.append(a);
        list.append(everyItemSet());
        // The list layout is traced in full: head, start byte, each record without its own head,
        // then the end byte.
        QByteArray expected = kHead + hex("01") + a.serialise().mid(kRecord) +
                              everyItemSet().serialise().mid(kRecord) + hex("00");
        QCOMPARE(list.serialise(), expected);
        QTemporaryDir dir;
        const QString path = HtmlData::pathIn(dir.path(), HtmlData::kTemplatesFileName);
        QVERIFY(list.save(path));
        HtmlList back;
        QVERIFY(back.load(path));
        QCOMPARE(back, list);
        QCOMPARE(back.serialise(), readAll(path));
        QCOMPARE(back.names(), (QStringList{QStringLiteral("A"), QStringLiteral("Office PCs")}));
        // Name lookup ignores case, and -1 means no match.
        QCOMPARE(back.indexOfName(QStringLiteral("office pcs")), 1);
        QCOMPARE(back.indexOfName(QStringLiteral("B")), -1);
        // Indexes outside 0 to count-1 are ignored, so the count stays 2.
        back.deleteAt(2);
        back.deleteAt(-1);
        QCOMPARE(back.count(), 2);
        back.deleteAt(0);
        QCOMPARE(back.names(), QStringList{QStringLiteral("Office PCs")});
    }

    void aFailedWriteLeavesTheOldFile() {
        QTemporaryDir dir;
        // Saving into a folder that does not exist fails.
        QVERIFY(!HtmlData().save(dir.filePath(QStringLiteral("no/such/folder/html1.dat"))));
        const QString path = HtmlData::pathIn(dir.path());
        QVERIFY(everyItemSet().save(path));
        QVERIFY(HtmlData().save(path));
        QCOMPARE(readAll(path), HtmlData().serialise());
        // After two saves over the same path, the folder holds only the current file and nothing
        // left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{HtmlData::kCurrentFileName});
    }

    // Each case writes bytes at an offset of a default file (with one field) and checks what
    // the reading makes of them.
    void valuesAreHeldToTheirRanges() {
        struct Case {
            const char *name;
            int offset;
            const char *bytes;
            std::function<bool(const HtmlData &)> check;
        };
        // Past the field list's start byte, so the first field's block starts here.
        const int field = kFieldList + 1;
        // The page's 560-byte block, its 268-byte index block and 4 bytes come before the header:
        // 860 + 832 = 1692.
        const int header = kMainPage + 560 + 268 + 4;
        // Two header-or-footer records of 1310 bytes each: 1692 + 2620 = 4312.
        const int vMenu = header + 2 * 1310;
        // Several names come in pairs at one offset, such as border and negative border, percent
        // low and high, or pixels low and high. They write past both ends of a range, and the
        // check states the value the read must end with.
        const QList<Case> cases = {
            {"image format", kFlagBytes, "02", [](auto &d) { return d.imgFormat == HtmlData::Gif; }},
            {"image files", kFlagBytes + 1, "05", [](auto &d) { return d.imageFiles == 0; }},
            {"image letter", kFlagBytes + 2, "5c", [](auto &d) { return d.imgLetter == 'a'; }},
            {"no image letter", kFlagBytes + 2, "00", [](auto &d) { return d.imgLetter == 0; }},
            {"report type", kFlagBytes + 3, "03", [](auto &d) { return d.reportType == 0; }},
            {"group by 1", kFlagBytes + 4, "18", [](auto &d) { return d.groupBy1 == 0; }},
            {"group by 2", kFlagBytes + 5, "17", [](auto &d) { return d.groupBy2 == 23; }},
            {"level 2 letter", kFlagBytes + 6, "2f", [](auto &d) { return d.l2FileLetter == 'a'; }},
            {"level 3 letter", kFlagBytes + 7, "2e", [](auto &d) { return d.l3FileLetter == 'b'; }},
            {"body format", kBlock, "02", [](auto &d) { return d.bodyFormat == HtmlData::Tabular; }},
            {"style", kBlock + 8, "07", [](auto &d) { return d.dataAttr.style == 0; }},
            {"size", kBlock + 9, "08", [](auto &d) { return d.dataAttr.size == 0; }},
            {"flag", kBlock + 266, "ff", [](auto &d) { return d.dataAttr.bold; }},
            {"border", kBlock + 272, "0a000000", [](auto &d) { return d.borderWidth == 9; }},
            {"negative border", kBlock + 272, "ffffffff", [](auto &d) { return d.borderWidth == 0; }},
            {"table width", kBlock + 283, "03", [](auto &d) { return d.tableWidth == 0; }},
            {"percent low", kBlock + 284, "09000000", [](auto &d) { return d.screenWidthPer == 10; }},
            {"percent high", kBlock + 284, "65000000", [](auto &d) { return d.screenWidthPer == 100; }},
            {"pixels low", kBlock + 288, "00000080", [](auto &d) { return d.screenWidthPix == 20; }},
            {"pixels high", kBlock + 288, "11270000", [](auto &d) { return d.screenWidthPix == 10000; }},
            {"group header size", kBlock + 573, "09", [](auto &d) { return d.groupHeaderAttr.size == 0; }},
            {"left margin", kMainPage + 536, "f6ffffff", [](auto &d) { return d.mainPage.lMargin == 0; }},
            {"menu kind", kMainPage + 544, "04", [](auto &d) { return d.mainPage.menuKind == 0; }},
            {"index columns", kMainPage + 560, "64", [](auto &d) { return d.mainPage.iColumns == 99; }},
            {"index style", kMainPage + 561, "07", [](auto &d) { return d.mainPage.iStyle == 0; }},
            {"header source", header, "02", [](auto &d) { return d.mainPage.header.source == 0; }},
            {"title style", header + 520, "07",
             [](auto &d) { return d.mainPage.header.titleAttr.style == 0; }},
            {"picture align", header + 1038, "04",
             [](auto &d) { return d.mainPage.header.pictureAlign == 0; }},
            {"menu style", vMenu + 4, "09", [](auto &d) { return d.mainPage.vMenu.style == 0; }},
            {"menu size", vMenu + 5, "08", [](auto &d) { return d.mainPage.vMenu.size == 0; }},
            {"field width", field + 512, "ffffffff", [](auto &d) { return d.fields.at(0).width == 0; }},
            {"decimals", field + 1050, "0a", [](auto &d) { return d.fields.at(0).decimals == 9; }},
            {"total", field + 1051, "02", [](auto &d) { return d.fields.at(0).total; }},
        };
        for (const Case &c : cases) {
            // Every case starts from a fresh default file with one field, so no case sees another
            // case's bytes.
            QByteArray bytes = defaultFileWithAField();
            const QByteArray put = hex(c.bytes);
            bytes.replace(c.offset, put.size(), put);
            HtmlData d;
            QVERIFY2(d.parse(bytes), c.name);
            QVERIFY2(c.check(d), c.name);
            // What was held is written back as held, and reads the same.
            HtmlData again;
            // Serialising the held values and parsing them again must give the same definition, so
            // holding a value to its range is stable.
            QVERIFY2(again.parse(d.serialise()), c.name);
            QVERIFY2(again == d, c.name);
        }
    }

    // A cut file keeps what was read before the cut; the rest keeps its values.
    void aCutFileKeepsWhatWasRead_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("namesRead");
        QTest::addColumn<bool>("blockRead");
        QTest::addColumn<int>("pagesRead");
        QTest::addColumn<QStringList>("fields");
        // The names "Office PCs" and "D:\web\pcs" take 12 bytes each; the file ends with the
        // field list (two blocks, 2122 bytes) and the string lists (8, 15 and 24 bytes).
        const int names = kRecord + 12 + 12;
        // Traced: names is 8 + 12 + 12 = 32, and block is 40.
        const int block = names + 8;
        // 47 is 8 + 15 + 24 for the string lists, and 2122 is 2 × 1060 plus the list's start and
        // end bytes.
        const int fieldList = int(everyItemSet().serialise().size()) - 47 - 2122;
        const QStringList before{QStringLiteral("Before")};
        // Cuts inside the head read nothing: no names, no block, no page, and the field list stays
        // as it was.
        QTest::newRow("nothing") << 0 << false << false << 0 << before;
        QTest::newRow("signature only") << 7 << false << false << 0 << before;
        QTest::newRow("head only") << 8 << false << false << 0 << before;
        QTest::newRow("in the flag bytes") << names + 3 << true << false << 0 << before;
        QTest::newRow("in the block") << block + 839 << true << false << 0 << before;
        // 880 + 5000 lies 1516 bytes into the second page, so only the main page was read whole.
        QTest::newRow("in the second page") << block + 840 + 5000 << true << true << 1 << before;
        QTest::newRow("before the fields") << fieldList << true << true << 3 << before;
        // A cut 1000 bytes into the 1060-byte first field leaves no fields at all. "Before" is
        // gone once reading has started on the field list.
        QTest::newRow("in the first field") << fieldList + 1 + 1000 << true << true << 3 << QStringList();
        // Ten bytes into the second field, so only the first field was read whole.
        QTest::newRow("in the second field")
            << fieldList + 1 + 1060 + 10 << true << true << 3 << QStringList{QStringLiteral("Item")};
        // Only the last byte is missing, so both fields are already read.
        QTest::newRow("in the last list") << int(everyItemSet().serialise().size()) - 1 << true << true << 3
                                          << QStringList{QStringLiteral("Item"), QStringLiteral("Price")};
    }
    void aCutFileKeepsWhatWasRead() {
        QFETCH(int, length);
        QFETCH(bool, namesRead);
        QFETCH(bool, blockRead);
        QFETCH(int, pagesRead);
        QFETCH(QStringList, fields);
        const HtmlData every = everyItemSet();
        QTemporaryDir dir;
        const QString path = HtmlData::pathIn(dir.path());
        writeAll(path, every.serialise().left(length));
        HtmlData d;
        // This field records whether the field list in memory was replaced.
        d.fields.append(DataField(QStringLiteral("Before")));
        // Every cut length, including zero, makes load fail.
        QVERIFY(!d.load(path));
        QCOMPARE(d.reportName == every.reportName, namesRead);
        QCOMPARE(d.imgFormat == every.imgFormat, namesRead);
        QCOMPARE(d.bodyFormat == every.bodyFormat, blockRead);
        QCOMPARE(d.borderWidth == every.borderWidth, blockRead);
        // Each page up to pagesRead must match, and each later one must not, since the latter keep
        // their defaults.
        for (int level = 0; level < 3; ++level)
            QCOMPARE(d.page(level) == every.page(level), level < pagesRead);
        QStringList names;
        for (const DataField &f : d.fields)
            names << f.fieldName;
        QCOMPARE(names, fields);
    }

    void aCutListKeepsTheWholeDefinitions() {
        HtmlList list;
        HtmlData a;
        a.reportName = QStringLiteral("Kept");
        list.append(a);
        list.append(everyItemSet());
        const QByteArray whole = list.serialise();
        HtmlList back;
        // A cut 100 bytes short of the end lands inside the second definition, so only the first
        // one is kept.
        QVERIFY(!back.parse(whole.left(whole.size() - 100)));
        QCOMPARE(back.names(), QStringList{QStringLiteral("Kept")});
        // Only the end byte is missing: both definitions are kept, yet parse still reports
        // failure.
        QVERIFY(!back.parse(whole.left(whole.size() - 1)));
        QCOMPARE(back.count(), 2);
        QVERIFY(back.parse(whole));
    }

    void longMenuTextsAreCutOnReading() {
        HtmlData d;
        HtmlMenuItem item;
        item.text = QString(300, QLatin1Char('t'));
        item.link = QString(256, QLatin1Char('l'));
        d.mainPage.hMenu.append(item);
        // Written as they are long, as long tagged strings...
        gb::settings::ValueWriter out;
        // The 300-byte text as the value writer encodes it, used below as the long form that a
        // file could hold.
        out.writeString(QByteArray(300, 't'));
        const QByteArray longText = out.data();
        QByteArray bytes = d.serialise();
        // The long form never appears in the serialised bytes.
        QCOMPARE(bytes.count(longText), 0); // the writer already cuts them
        // ...and a file that holds them long reads them cut.
        const QByteArray cut = gb::test::taggedString(QByteArray(255, 't'));
        // The first 255-byte run of t in its tagged form is where the menu text was written.
        const int at = int(bytes.indexOf(cut));
        QVERIFY(at > 0);
        bytes.replace(at, cut.size(), longText);
        HtmlData back;
        QVERIFY(back.parse(bytes));
        QCOMPARE(back.mainPage.hMenu.at(0).text, QString(255, QLatin1Char('t')));
        // The 256-character link was also cut to 255 on writing.
        QCOMPARE(back.mainPage.hMenu.at(0).link, QString(255, QLatin1Char('l')));
    }

    // The list of fields ends at a block whose name is empty: a field without a name is left
    // out, so that the fields after it and the rest of the file still read.
    void aFieldWithoutANameIsLeftOut() {
        HtmlData d;
        d.fields.append(DataField(QStringLiteral("A")));
        // A field with no name, placed between two named fields.
        d.fields.append(DataField());
        d.fields.append(DataField(QStringLiteral("B")));
        d.description = QStringList{QStringLiteral("after the fields")};
        HtmlData back;
        QVERIFY(back.parse(d.serialise()));
        QCOMPARE(back.fields.count(), 2);
        QCOMPARE(back.fields.at(1).fieldName, QStringLiteral("B"));
        // The description is read after the field list, so it reads back only if the nameless
        // field did not end the list early.
        QCOMPARE(back.description, d.description);
    }

    void itemListsIgnoreIndexesOutside() {
        DataFields fields;
        fields.append(DataField(QStringLiteral("A")));
        // Index 1 is past the end and -1 is below it, and neither removes anything.
        fields.deleteAt(1);
        fields.deleteAt(-1);
        QCOMPARE(fields.count(), 1);
        fields.deleteAt(0);
        QVERIFY(fields.isEmpty());
        HtmlMenu menu = everyMenuItemSet(2);
        // clear removes the menu's items but keeps the menu's own font settings.
        menu.clear();
        QCOMPARE(menu.count(), 0);
        QCOMPARE(menu.fontName, QStringLiteral("Verdana"));
    }

    // The seeds of the fuzz target are the definitions of these tests. GB_WRITE_SEEDS=1 writes
    // them afresh.
    void theFuzzSeedsAreCurrent() {
        HtmlList two;
        two.append(HtmlData());
        two.append(everyItemSet());
        const QByteArray every = everyItemSet().serialise();
        // The seeds are built from the same definitions the tests above check, including a
        // half-length cut and a wrong signature.
        const QList<std::pair<const char *, QByteArray>> seeds = {
            {"seed-defaults", HtmlData().serialise()},
            {"seed-every-item", every},
            {"seed-cut", every.left(every.size() / 2)},
            {"seed-list-empty", HtmlList().serialise()},
            {"seed-list-two", two.serialise()},
            {"seed-wrong-signature", hex("06 4078392a3321 01") + every.mid(kRecord)},
        };
        // GB_TEST_DATA is a string macro spliced into the path when the test is compiled.
        const QString folder = QStringLiteral(GB_TEST_DATA "/fuzz-corpus/fuzz_htmldefs");
        for (const auto &[name, bytes] : seeds) {
            const QString path = QDir(folder).filePath(QLatin1String(name));
            // With the variable set to 1 each seed is written before it is compared. Otherwise a
            // seed file that differs from the current serialisation fails the test.
            if (qEnvironmentVariableIntValue("GB_WRITE_SEEDS") == 1)
                writeAll(path, bytes);
            QVERIFY2(readAll(path) == bytes, name);
        }
    }
};

QTEST_GUILESS_MAIN(TestHtmlData)
#include "tst_htmldata.moc"
