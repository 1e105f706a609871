// The template lists: the list files byte for byte, the payload files, colour schemes and the
// record template names.

#include "settings/colortemplatelist.h"
#include "settings/recordtemplatelist.h"
#include "settings/smallfiles.h"
#include "settings/templatelists.h"

#include "support/dbtestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::settings;

namespace {

using gb::test::hex;
using gb::test::readAll;
using gb::test::taggedString;
using gb::test::writeAll;

// A filter "family" whose state is a byte string.
struct FakeFilter {
    // The bytes the save callable writes as the payload and the load callable replaces with the
    // file's contents.
    QByteArray state = "conditions";
    // When set, save still records its path but fails before touching the disk, so a test can tell
    // whether a save was attempted.
    bool saveFails = false;
    QStringList saved, loaded;
    // Returns save and load callables bound to this object, so the FakeFilter must outlive any
    // list that holds this payload. Load records the path and clears state before opening, so a
    // failed load leaves state empty.
    FilterTemplateList::Payload payload() {
        return {[this](const QString &path) {
                    saved << path;
                    if (saveFails)
                        return false;
                    QFile f(path);
                    return f.open(QIODevice::WriteOnly) && f.write(state) == state.size();
                },
                [this](const QString &path) {
                    loaded << path;
                    state.clear();
                    QFile f(path);
                    if (!f.open(QIODevice::ReadOnly))
                        return false;
                    state = f.readAll();
                    return true;
                }};
    }
};

// Counts setHeaderColumns calls so a test can see how many times a load set the columns.
struct FakeHeader : HeaderColumnsTarget {
    QList<HeaderColumn> columns;
    int sets = 0;
    QList<HeaderColumn> headerColumns() const override { return columns; }
    void setHeaderColumns(const QList<HeaderColumn> &c) override {
        columns = c;
        ++sets;
    }
};

using Templates = QList<TemplateEntry>;

// Collects every entry through count and items so whole lists can be compared and printed.
Templates itemsOf(const TemplateList &list) {
    Templates out;
    for (int i = 0; i < list.count(); ++i)
        out << list.items(i);
    return out;
}

// Makes 27 indexes counting up from first and wrapping at 16: block(6) runs 6 to 15 and then
// starts again from 0. Different starts therefore give different schemes.
ColorIndexes block(uint8_t first) {
    ColorIndexes b{};
    for (int i = 0; i < kColorCount; ++i)
        b[size_t(i)] = uint8_t((first + i) % 16);
    return b;
}

} // namespace

Q_DECLARE_METATYPE(Templates)

namespace QTest {
template <> char *toString(const TemplateEntry &t) {
    return qstrdup(QStringLiteral("(%1, %2)").arg(t.name, t.fileName).toUtf8().constData());
}
} // namespace QTest

// Each test works in its own fresh numbered subfolder under one temporary folder, made by init.
class TestTemplateList : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir; // a fresh data folder for each test

    QString path(const char *name) const { return m_dir + QLatin1Char('/') + QLatin1String(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    // QtTest calls init before each test function and each data row. The static counter gives each
    // call a new subfolder, so payload numbers such as tml1 start clean every time.
    void init() {
        static int n = 0;
        m_dir = m_tmp.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(m_dir));
    }

    // --- the generic list file -------------------------------------------------------------------

    void oneTemplateIsTwentyBytes() {
        // addTemplate writes the payload at once, under the first free number as tml1.flt; the
        // list file is written only by saveList.
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.addTemplate(QStringLiteral("Office")));
        QCOMPARE(itemsOf(list), (Templates{{QStringLiteral("Office"), QStringLiteral("tml1.flt")}}));
        QCOMPARE(filter.saved, QStringList{path("tml1.flt")});
        QCOMPARE(readAll(path("tml1.flt")), QByteArray("conditions"));

        QVERIFY(list.saveList(path("filters.tml")));
        // 20 bytes are 1 for the list start, 2 plus 6 for "Office", 2 plus 8 for "tml1.flt" and 1
        // for the end. Each short string takes a tag and a length byte before its text.
        const QByteArray expected = hex("01") + taggedString("Office") + taggedString("tml1.flt") + hex("00");
        QCOMPARE(expected.size(), 20);
        QCOMPARE(readAll(path("filters.tml")), expected);

        // A second list reading the file back shows the round trip keeps names and file names.
        FilterTemplateList again(m_dir);
        again.loadList(path("filters.tml"));
        QCOMPARE(itemsOf(again), itemsOf(list));
    }

    void anEmptyListIsTwoBytes() {
        HeaderTemplateList list(m_dir);
        QVERIFY(list.saveList(path("headers.tml")));
        QCOMPARE(readAll(path("headers.tml")), hex("0100"));
        // The entry parsed here is wiped by both loads below: a missing file empties the list, and
        // so does a file holding an empty list.
        list.parse(hex("01") + taggedString("a") + taggedString("tml1.hdr") + hex("00"));
        QCOMPARE(list.count(), 1);
        list.loadList(path("missing.tml"));
        QCOMPARE(list.count(), 0);
        list.loadList(path("headers.tml"));
        QCOMPARE(list.count(), 0);
    }

    void aLongNameTakesTheLongTag() {
        // 300 characters are more than one length byte can hold, so the name is written with tag
        // 0c and a 4-byte length. 2c 01 00 00 is 300, making 5 header bytes instead of 2.
        const QString name(300, QLatin1Char('n'));
        CaptionTemplateList list(m_dir);
        QStringList captions{QStringLiteral("Name")};
        list.setCaptions(&captions);
        QVERIFY(list.addTemplate(name));
        const QByteArray bytes = list.serialise();
        QCOMPARE(bytes.left(6), hex("010c2c010000"));
        QCOMPARE(bytes.size(), 1 + 5 + 300 + 10 + 1);
        // A list built without a folder can still parse bytes.
        CaptionTemplateList again;
        again.parse(bytes);
        QCOMPARE(again.names(), QStringList{name});
        QCOMPARE(again.items(0).fileName, QStringLiteral("tml1.lab"));
    }

    // Entries are read as name and file-name pairs, and a pair cut short is dropped while earlier
    // whole pairs stay. A missing end marker is accepted and anything after the marker is ignored.
    // File names longer than 12 characters are cut to 12, and names are decoded as Windows-1252.
    void readingAListFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Templates>("expected");
        const QByteArray a = taggedString("Office") + taggedString("tml1.flt");
        const QByteArray b = taggedString("Home") + taggedString("tml2.flt");
        const TemplateEntry office{QStringLiteral("Office"), QStringLiteral("tml1.flt")};
        const TemplateEntry home{QStringLiteral("Home"), QStringLiteral("tml2.flt")};
        QTest::newRow("two") << hex("01") + a + b + hex("00") << Templates{office, home};
        QTest::newRow("ends after the second name")
            << hex("01") + a + taggedString("Home") << Templates{office};
        QTest::newRow("ends inside the first name") << hex("01") + QByteArray("\x06\x06Off") << Templates{};
        QTest::newRow("no end of list") << hex("01") + a + b << Templates{office, home};
        QTest::newRow("bytes after the end") << hex("01") + a + hex("00") + b << Templates{office};
        QTest::newRow("long file name cut to 12")
            << hex("01") + taggedString("x") + taggedString("tml12345678.flt") + hex("00")
            << Templates{{QStringLiteral("x"), QStringLiteral("tml12345678.")}};
        QTest::newRow("long string tag")
            << hex("01") + hex("0c02000000") + "ab" + taggedString("tml1.flt") + hex("00")
            << Templates{{QStringLiteral("ab"), QStringLiteral("tml1.flt")}};
        // The integer tag 02 where a name string should be ends the reading, keeping Office.
        QTest::newRow("an integer where a name should be")
            << hex("01") + a + hex("0205") + hex("00") << Templates{office};
        // Without the leading 01 nothing is read, even though whole pairs follow.
        QTest::newRow("not a list") << a << Templates{};
        QTest::newRow("empty file") << QByteArray() << Templates{};
        QTest::newRow("empty list") << hex("0100") << Templates{};
        QTest::newRow("Windows-1252 name")
            << hex("01") + taggedString("Caf\xe9") + taggedString("tml1.flt") + hex("00")
            << Templates{{QStringLiteral("Caf\u00e9"), QStringLiteral("tml1.flt")}};
    }
    void readingAListFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(Templates, expected);
        writeAll(path("filters.tml"), bytes);
        FilterTemplateList list(m_dir);
        // Starts from a stale entry, so each row shows that loadList replaces the list, including
        // when the file yields nothing.
        list.parse(hex("01") + taggedString("stale") + taggedString("tml9.flt") + hex("00"));
        list.loadList(path("filters.tml"));
        QCOMPARE(itemsOf(list), expected);
    }

    // TemplateLists bundles a filter, a header and a caption list. loadLists reads filters.tml,
    // headers.tml and labels.tml from one folder and also makes that folder each list's data
    // folder, which decides where payload files go.
    void theThreeListsTogether() {
        TemplateLists lists;
        FakeFilter filter;
        FakeHeader header;
        QStringList captions{QStringLiteral("Name")};
        // Loading from an empty folder yields empty lists but still sets the data folder.
        lists.loadLists(m_dir); // nothing there yet
        QCOMPARE(lists.filters.count() + lists.headers.count() + lists.labels.count(), 0);
        QCOMPARE(lists.headers.dataFolder(), m_dir);
        lists.filters.setPayload(filter.payload());
        lists.headers.setHeader(&header);
        lists.labels.setCaptions(&captions);
        // Each list numbers its payload files on its own, so all three take number 1 under their
        // own extensions .flt, .hdr and .lab.
        QVERIFY(lists.filters.addTemplate(QStringLiteral("F")));
        QVERIFY(lists.headers.addTemplate(QStringLiteral("H")));
        QVERIFY(lists.labels.addTemplate(QStringLiteral("L")));
        // The list files wait for the end of the program; the payloads are there at once.
        QVERIFY(!QFile::exists(path("filters.tml")));
        QVERIFY(QFile::exists(path("tml1.flt")) && QFile::exists(path("tml1.hdr")) &&
                QFile::exists(path("tml1.lab")));
        QVERIFY(lists.saveLists(m_dir));
        QCOMPARE(readAll(path("filters.tml")),
                 hex("01") + taggedString("F") + taggedString("tml1.flt") + hex("00"));
        QCOMPARE(readAll(path("headers.tml")),
                 hex("01") + taggedString("H") + taggedString("tml1.hdr") + hex("00"));
        QCOMPARE(readAll(path("labels.tml")),
                 hex("01") + taggedString("L") + taggedString("tml1.lab") + hex("00"));

        TemplateLists again;
        again.loadLists(m_dir);
        QCOMPARE(again.filters.names(), QStringList{QStringLiteral("F")});
        QCOMPARE(again.headers.names(), QStringList{QStringLiteral("H")});
        QCOMPARE(again.labels.names(), QStringList{QStringLiteral("L")});
        // saveLists reports failure when the target folder does not exist.
        QVERIFY(!again.saveLists(m_dir + QStringLiteral("/no/such/folder")));
    }

    // --- adding, loading, deleting ---------------------------------------------------------------

    void namesAreComparedExactly() {
        // Duplicates are found by exact, case-sensitive comparison, so "office" is a new name
        // beside "Office".
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.addTemplate(QStringLiteral("Office")));
        QVERIFY(!list.addTemplate(QStringLiteral("Office")));
        QCOMPARE(filter.saved.size(), 1); // refused before anything is written
        QVERIFY(list.addTemplate(QStringLiteral("office")));
        QCOMPARE(list.names(), (QStringList{QStringLiteral("Office"), QStringLiteral("office")}));
        QCOMPARE(list.items(1).fileName, QStringLiteral("tml2.flt"));
        QCOMPARE(list.indexOfName(QStringLiteral("office")), 1);
        QCOMPARE(list.indexOfName(QStringLiteral("OFFICE")), -1);
        // A name is kept as the list file can hold it.
        QVERIFY(list.addTemplate(QStringLiteral("\u65e5\u672c")));
        QCOMPARE(list.names().last(), QStringLiteral("??"));
        QVERIFY(!list.addTemplate(QStringLiteral("??")));
    }

    // nextFileName takes the lowest number not used by any entry and ignores files on disk. With
    // tml1 and tml3 listed it offers tml2 although a tml2.flt exists, and the add overwrites that
    // file.
    void payloadNumbers() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        list.parse(hex("01") + taggedString("A") + taggedString("tml1.flt") + taggedString("C") +
                   taggedString("tml3.flt") + hex("00"));
        writeAll(path("tml1.flt"), "a");
        writeAll(path("tml2.flt"), "stray"); // files on disk do not count
        QCOMPARE(list.nextFileName(), QStringLiteral("tml2.flt"));
        QVERIFY(list.addTemplate(QStringLiteral("B")));
        QCOMPARE(readAll(path("tml2.flt")), QByteArray("conditions"));
        // Numbers 1, 2 and 3 are now taken, so the next is 4.
        QCOMPARE(list.nextFileName(), QStringLiteral("tml4.flt"));
        // deleteAt removes the payload file together with the entry, which frees number 1; D is
        // appended at the end but takes that freed number.
        list.deleteAt(0);
        QVERIFY(!QFile::exists(path("tml1.flt")));
        QCOMPARE(list.names(), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
        QVERIFY(list.addTemplate(QStringLiteral("D")));
        QCOMPARE(list.items(2), (TemplateEntry{QStringLiteral("D"), QStringLiteral("tml1.flt")}));
    }

    // Builds a list that uses every number from 1 to kMaxFileNumber, leaving none free.
    // nextFileName is then empty and addTemplate refuses; index 31999 holds number 32000, the one
    // the delete frees.
    void everyNumberTaken() {
        QByteArray bytes = hex("01");
        for (int n = 1; n <= TemplateList::kMaxFileNumber; ++n) {
            const QByteArray number = QByteArray::number(n);
            bytes += taggedString("t" + number) + taggedString("tml" + number + ".hdr");
        }
        bytes += hex("00");
        FakeHeader header;
        HeaderTemplateList list(m_dir);
        list.setHeader(&header);
        list.parse(bytes);
        QCOMPARE(list.count(), TemplateList::kMaxFileNumber);
        QCOMPARE(list.nextFileName(), QString());
        QVERIFY(!list.addTemplate(QStringLiteral("one more")));
        QCOMPARE(list.count(), TemplateList::kMaxFileNumber);
        list.deleteAt(31999);
        QCOMPARE(list.nextFileName(), QStringLiteral("tml32000.hdr"));
    }

    // An entry is added only once its payload file has been written. With no payload set, a
    // failing save, or a data folder that does not exist, addTemplate returns false and the count
    // stays 0.
    void aPayloadThatCannotBeSaved() {
        FakeFilter filter;
        filter.saveFails = true;
        FilterTemplateList list(m_dir);
        QVERIFY(!list.addTemplate(QStringLiteral("no functions"))); // nothing to save with
        list.setPayload(filter.payload());
        QVERIFY(!list.addTemplate(QStringLiteral("Office")));
        QCOMPARE(list.count(), 0);
        filter.saveFails = false;
        FilterTemplateList elsewhere(m_dir + QStringLiteral("/no/such/folder"));
        elsewhere.setPayload(filter.payload());
        QVERIFY(!elsewhere.addTemplate(QStringLiteral("Office")));
        QCOMPARE(elsewhere.count(), 0);
    }

    // loadByName runs the payload's load on the entry's path and returns its result. An unknown
    // name, here differing only in case, fails without calling the load.
    void loadingByName() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.addTemplate(QStringLiteral("Office")));
        filter.state = "changed";
        QVERIFY(list.loadByName(QStringLiteral("Office")));
        QCOMPARE(filter.state, QByteArray("conditions"));
        QCOMPARE(filter.loaded, QStringList{path("tml1.flt")});
        QVERIFY(!list.loadByName(QStringLiteral("office")));
        QCOMPARE(filter.loaded.size(), 1);
        // Its payload file gone: the load fails and the state is what the load left.
        QVERIFY(QFile::remove(path("tml1.flt")));
        QVERIFY(!list.loadByName(QStringLiteral("Office")));
        QCOMPARE(filter.state, QByteArray());
    }

    // Indexes outside 0 to count-1 are ignored. Deleting an entry whose file is already gone still
    // removes the entry, and only the deleted entry's file is removed.
    void deleting() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        for (const char *n : {"A", "B", "C"})
            QVERIFY(list.addTemplate(QLatin1String(n)));
        list.deleteAt(3);
        list.deleteAt(-1);
        QCOMPARE(list.count(), 3);
        QVERIFY(QFile::remove(path("tml2.flt")));
        list.deleteAt(1); // its file already gone: no matter
        QCOMPARE(list.names(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        list.deleteAt(1);
        QVERIFY(!QFile::exists(path("tml3.flt")));
        QVERIFY(QFile::exists(path("tml1.flt")));
        QCOMPARE(list.names(), QStringList{QStringLiteral("A")});
    }

    // A file name that would lead out of the data folder, "../outside.f" or "..", stays in the
    // list, but payloadPath gives an empty string for it. So loadByName fails without calling the
    // payload, and deleteAt drops the entry; the file placed outside is checked afterwards.
    void fileNamesStayInTheDataFolder() {
        writeAll(m_tmp.filePath(QStringLiteral("outside.flt")), "keep");
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        list.parse(hex("01") + taggedString("Up") + taggedString("../outside.f") + taggedString("Dot") +
                   taggedString("..") + hex("00"));
        QCOMPARE(list.items(0).fileName, QStringLiteral("../outside.f"));
        QCOMPARE(list.payloadPath(list.items(0).fileName), QString());
        QVERIFY(!list.loadByName(QStringLiteral("Up")));
        QVERIFY(!list.loadByName(QStringLiteral("Dot")));
        QVERIFY(filter.loaded.isEmpty());
        list.deleteAt(0);
        list.deleteAt(0);
        QCOMPARE(list.count(), 0);
        QVERIFY(QFile::exists(m_tmp.filePath(QStringLiteral("outside.flt"))));
    }

    // --- the three payloads ----------------------------------------------------------------------

    void headerPayload() {
        // The header payload is exactly serialiseHeaderColumns of the header's current columns,
        // where 50 takes the one-byte tag and 300 the two-byte tag. Without a header set,
        // addTemplate fails.
        FakeHeader header;
        header.columns = {{QStringLiteral("Name"), 50}, {QStringLiteral("Price"), 300}};
        HeaderTemplateList list(m_dir);
        QVERIFY(!list.addTemplate(QStringLiteral("no header")));
        list.setHeader(&header);
        QVERIFY(list.addTemplate(QStringLiteral("Wide")));
        QCOMPARE(readAll(path("tml1.hdr")), serialiseHeaderColumns(header.columns));
        QCOMPARE(readAll(path("tml1.hdr")), hex("01") + taggedString("Name") + hex("0232") +
                                                taggedString("Price") + hex("032c01") + hex("00"));

        // Changing the columns and resetting the counter lets the load be seen restoring the saved
        // columns.
        const auto saved = header.columns;
        header.columns = {{QStringLiteral("Model"), 10}};
        header.sets = 0;
        QVERIFY(list.loadByName(QStringLiteral("Wide")));
        QCOMPARE(header.columns, saved);
        QCOMPARE(header.sets, 2); // cleared, then filled

        // A broken file: the header keeps the whole pairs read before the fault.
        writeAll(path("tml1.hdr"), hex("01") + taggedString("Name") + hex("0232") + taggedString("Price"));
        // loadPayload reads the path it is given directly, with no lookup by name.
        QVERIFY(!list.loadPayload(path("tml1.hdr")));
        QCOMPARE(header.columns, (QList<HeaderColumn>{{QStringLiteral("Name"), 50}}));
        // A missing one leaves it empty.
        QVERIFY(!list.loadPayload(path("tml7.hdr")));
        QVERIFY(header.columns.isEmpty());
    }

    void labelPayload() {
        // Caption payloads use the labels.dat format: CR LF lines in single-byte text, with é as
        // e9.
        QStringList captions{QStringLiteral("Item"), QStringLiteral("Maker"), QStringLiteral("Caf\u00e9")};
        CaptionTemplateList list(m_dir);
        QVERIFY(!list.addTemplate(QStringLiteral("no captions")));
        list.setCaptions(&captions);
        QVERIFY(list.addTemplate(QStringLiteral("Mine")));
        QCOMPARE(readAll(path("tml1.lab")), QByteArray("Item\r\nMaker\r\nCaf\xe9\r\n"));

        // labels.dat in the data folder is what a failed caption load falls back to; a successful
        // load ignores it.
        writeAll(path("labels.dat"), "From\r\nlabels.dat\r\n");
        captions = QStringList{QStringLiteral("other")};
        QVERIFY(list.loadByName(QStringLiteral("Mine")));
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Item"), QStringLiteral("Maker"), QStringLiteral("Caf\u00e9")}));
        // A payload that cannot be read: the captions come back from labels.dat.
        QVERIFY(QFile::remove(path("tml1.lab")));
        QVERIFY(!list.loadByName(QStringLiteral("Mine")));
        QCOMPARE(captions, (QStringList{QStringLiteral("From"), QStringLiteral("labels.dat")}));
    }

    // --- color_t.tml -----------------------------------------------------------------------------

    void colorSchemes() {
        // Each scheme is a name with 27 colour indexes, and names are compared exactly. deleteAt
        // removes index 2 and ignores 5, which is out of range.
        ColorTemplateList list;
        QVERIFY(list.addScheme(QStringLiteral("Blue"), block(6)));
        QVERIFY(list.addScheme(QStringLiteral("Grey"), block(14)));
        QVERIFY(!list.addScheme(QStringLiteral("Blue"), block(0)));
        QVERIFY(list.addScheme(QStringLiteral("blue"), block(0)));
        QVERIFY(!list.addScheme(QString(), block(0))); // would read as the end of the list
        QCOMPARE(list.indexOfName(QStringLiteral("Grey")), 1);
        list.deleteAt(2);
        list.deleteAt(5);
        QCOMPARE(list.names(), (QStringList{QStringLiteral("Blue"), QStringLiteral("Grey")}));

        const QString file = path("color_t.tml");
        QVERIFY(!QFile::exists(file)); // nothing written but by SaveList
        QVERIFY(list.saveList(file));
        auto raw = [](const ColorIndexes &b) {
            return QByteArray(reinterpret_cast<const char *>(b.data()), 27);
        };
        // The list start comes first, then each scheme as a length byte, the name and its 27 raw
        // index bytes, then 00: 1+5+27+5+27+1 = 66 bytes.
        const QByteArray expected = hex("01") +
                                    "\x04"
                                    "Blue" +
                                    raw(block(6)) +
                                    "\x04"
                                    "Grey" +
                                    raw(block(14)) + hex("00");
        QCOMPARE(readAll(file), expected);
        QCOMPARE(expected.size(), 1 + 5 + 27 + 5 + 27 + 1);

        ColorTemplateList again;
        again.loadList(file);
        QCOMPARE(again.count(), 2);
        QCOMPARE(again.items(0), (ColorTemplate{QStringLiteral("Blue"), block(6)}));
        QCOMPARE(again.items(1), (ColorTemplate{QStringLiteral("Grey"), block(14)}));

        // A file that breaks off inside the second block keeps the first scheme.
        writeAll(file, expected.left(1 + 5 + 27 + 5 + 10));
        // loadList replaces the list; the file cut inside the second block keeps only the first
        // scheme.
        again.loadList(file);
        QCOMPARE(again.names(), QStringList{QStringLiteral("Blue")});
        again.loadList(path("missing.tml"));
        QCOMPARE(again.count(), 0);
    }

    // A scheme name has one length byte, so a 300-character name is stored as its first 255
    // characters: 1+1+255+27+1 bytes. The duplicate check applies to the cut name, so a different
    // name sharing those 255 characters is refused.
    void aLongSchemeNameIsCut() {
        ColorTemplateList list;
        const QString name(300, QLatin1Char('c'));
        QVERIFY(list.addScheme(name, block(1)));
        const QByteArray bytes = list.serialise();
        QCOMPARE(bytes.size(), 1 + 1 + 255 + 27 + 1);
        QCOMPARE(uint8_t(bytes[1]), uint8_t(255));
        ColorTemplateList again;
        again.parse(bytes);
        QCOMPARE(again.names(), QStringList{name.left(255)});
        QVERIFY(!list.addScheme(name.left(255) + QStringLiteral("other end"), block(2)));
    }

    // --- records.tml -----------------------------------------------------------------------------

    void recordTemplateNames() {
        // RecordTemplateList reads its file when constructed and rewrites it after each add and
        // delete. It writes the file once more when destroyed, which the file restored after the
        // block shows.
        const QString file = path("records.tml");
        {
            RecordTemplateList list(file);
            QCOMPARE(list.count(), 0);
            QVERIFY(list.addName(QStringLiteral("Disk")));
            QCOMPARE(readAll(file), QByteArray("Disk\r\n")); // written at once
            QVERIFY(list.addName(QStringLiteral("Disk")));   // the list takes duplicates
            QVERIFY(list.addName(QStringLiteral("Caf\u00e9")));
            // A name containing a line break is refused, since the file keeps one name per line.
            QVERIFY(!list.addName(QStringLiteral("two\r\nlines")));
            QCOMPARE(list.find(QStringLiteral("Disk")), 0);
            QCOMPARE(list.find(QStringLiteral("disk")), -1);
            QCOMPARE(list.find(QStringLiteral("Caf\u00e9")), 2);
            // deleteAt(0) removes the first of the two Disk entries; 7 is out of range and
            // ignored.
            list.deleteAt(0);
            list.deleteAt(7);
            QCOMPARE(readAll(file), QByteArray("Disk\r\nCaf\xe9\r\n"));
            writeAll(file, "overwritten");
        }
        QCOMPARE(readAll(file), QByteArray("Disk\r\nCaf\xe9\r\n")); // written once more at the end
        RecordTemplateList again(file);
        QCOMPARE(again.names(), (QStringList{QStringLiteral("Disk"), QStringLiteral("Caf\u00e9")}));
        QCOMPARE(again.items(1), QStringLiteral("Caf\u00e9"));
        // Asking for an index past the end gives an empty string.
        QCOMPARE(again.items(2), QString());
    }

    // Lines end at CR LF and the last may lack it. Empty lines are kept as empty names, and an
    // empty file gives no names.
    void recordTemplateFileReading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n")
                               << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("last line without end")
            << QByteArray("A\r\nB") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("an empty line keeps its place")
            << QByteArray("A\r\n\r\nC\r\n")
            << QStringList{QStringLiteral("A"), QString(), QStringLiteral("C")};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void recordTemplateFileReading() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        const QString file = path("records.tml");
        writeAll(file, bytes);
        RecordTemplateList list(file);
        QCOMPARE(list.names(), names);
    }

    // When the file cannot be written, addName fails and the name is not kept in the list either.
    void recordTemplatesInAFolderThatIsNotThere() {
        RecordTemplateList list(m_dir + QStringLiteral("/no/such/records.tml"));
        QCOMPARE(list.count(), 0);
        QVERIFY(!list.addName(QStringLiteral("Disk")));
        QCOMPARE(list.count(), 0);
    }
};

QTEST_MAIN(TestTemplateList)
#include "tst_templatelist.moc"
