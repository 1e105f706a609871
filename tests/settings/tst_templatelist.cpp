// The template lists: the list files byte for byte, the payload files, colour schemes and the
// record template names.

#include "settings/colortemplatelist.h"
#include "settings/recordtemplatelist.h"
#include "settings/smallfiles.h"
#include "settings/templatelists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::settings;

namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

QByteArray contents(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A tagged short string.
QByteArray str(const QByteArray &s) {
    return QByteArray(1, '\x06') + char(s.size()) + s;
}

// A filter "family" whose state is a byte string.
struct FakeFilter {
    QByteArray state = "conditions";
    bool saveFails = false;
    QStringList saved, loaded;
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

Templates itemsOf(const TemplateList &list) {
    Templates out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Items(i);
    return out;
}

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
    return qstrdup(QStringLiteral("(%1, %2)").arg(t.Name, t.FileName).toUtf8().constData());
}
} // namespace QTest

class TestTemplateList : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir; // a fresh data folder for each test

    QString path(const char *name) const { return m_dir + QLatin1Char('/') + QLatin1String(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    void init() {
        static int n = 0;
        m_dir = m_tmp.filePath(QString::number(++n));
        QVERIFY(QDir().mkpath(m_dir));
    }

    // --- the generic list file -------------------------------------------------------------------

    void oneTemplateIsTwentyBytes() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.AddTemplate(QStringLiteral("Office")));
        QCOMPARE(itemsOf(list), (Templates{{QStringLiteral("Office"), QStringLiteral("tml1.flt")}}));
        QCOMPARE(filter.saved, QStringList{path("tml1.flt")});
        QCOMPARE(contents(path("tml1.flt")), QByteArray("conditions"));

        QVERIFY(list.SaveList(path("filters.tml")));
        const QByteArray expected = hex("01") + str("Office") + str("tml1.flt") + hex("00");
        QCOMPARE(expected.size(), 20);
        QCOMPARE(contents(path("filters.tml")), expected);

        FilterTemplateList again(m_dir);
        again.LoadList(path("filters.tml"));
        QCOMPARE(itemsOf(again), itemsOf(list));
    }

    void anEmptyListIsTwoBytes() {
        HeaderTemplateList list(m_dir);
        QVERIFY(list.SaveList(path("headers.tml")));
        QCOMPARE(contents(path("headers.tml")), hex("0100"));
        list.parse(hex("01") + str("a") + str("tml1.hdr") + hex("00"));
        QCOMPARE(list.Count(), 1);
        list.LoadList(path("missing.tml"));
        QCOMPARE(list.Count(), 0);
        list.LoadList(path("headers.tml"));
        QCOMPARE(list.Count(), 0);
    }

    void aLongNameTakesTheLongTag() {
        const QString name(300, QLatin1Char('n'));
        CaptionTemplateList list(m_dir);
        QStringList captions{QStringLiteral("Name")};
        list.setCaptions(&captions);
        QVERIFY(list.AddTemplate(name));
        const QByteArray bytes = list.serialise();
        QCOMPARE(bytes.left(6), hex("010c2c010000"));
        QCOMPARE(bytes.size(), 1 + 5 + 300 + 10 + 1);
        CaptionTemplateList again;
        again.parse(bytes);
        QCOMPARE(again.Names(), QStringList{name});
        QCOMPARE(again.Items(0).FileName, QStringLiteral("tml1.lab"));
    }

    void readingAListFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Templates>("expected");
        const QByteArray a = str("Office") + str("tml1.flt");
        const QByteArray b = str("Home") + str("tml2.flt");
        const TemplateEntry office{QStringLiteral("Office"), QStringLiteral("tml1.flt")};
        const TemplateEntry home{QStringLiteral("Home"), QStringLiteral("tml2.flt")};
        QTest::newRow("two") << hex("01") + a + b + hex("00") << Templates{office, home};
        QTest::newRow("ends after the second name") << hex("01") + a + str("Home") << Templates{office};
        QTest::newRow("ends inside the first name") << hex("01") + QByteArray("\x06\x06Off") << Templates{};
        QTest::newRow("no end of list") << hex("01") + a + b << Templates{office, home};
        QTest::newRow("bytes after the end") << hex("01") + a + hex("00") + b << Templates{office};
        QTest::newRow("long file name cut to 12")
            << hex("01") + str("x") + str("tml12345678.flt") + hex("00")
            << Templates{{QStringLiteral("x"), QStringLiteral("tml12345678.")}};
        QTest::newRow("long string tag") << hex("01") + hex("0c02000000") + "ab" + str("tml1.flt") + hex("00")
                                         << Templates{{QStringLiteral("ab"), QStringLiteral("tml1.flt")}};
        QTest::newRow("an integer where a name should be")
            << hex("01") + a + hex("0205") + hex("00") << Templates{office};
        QTest::newRow("not a list") << a << Templates{};
        QTest::newRow("empty file") << QByteArray() << Templates{};
        QTest::newRow("empty list") << hex("0100") << Templates{};
        QTest::newRow("Windows-1252 name")
            << hex("01") + str("Caf\xe9") + str("tml1.flt") + hex("00")
            << Templates{{QStringLiteral("Caf\u00e9"), QStringLiteral("tml1.flt")}};
    }
    void readingAListFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(Templates, expected);
        put(path("filters.tml"), bytes);
        FilterTemplateList list(m_dir);
        list.parse(hex("01") + str("stale") + str("tml9.flt") + hex("00"));
        list.LoadList(path("filters.tml"));
        QCOMPARE(itemsOf(list), expected);
    }

    void theThreeListsTogether() {
        TemplateLists lists;
        FakeFilter filter;
        FakeHeader header;
        QStringList captions{QStringLiteral("Name")};
        lists.LoadLists(m_dir); // nothing there yet
        QCOMPARE(lists.filters.Count() + lists.headers.Count() + lists.labels.Count(), 0);
        QCOMPARE(lists.headers.dataFolder(), m_dir);
        lists.filters.setPayload(filter.payload());
        lists.headers.setHeader(&header);
        lists.labels.setCaptions(&captions);
        QVERIFY(lists.filters.AddTemplate(QStringLiteral("F")));
        QVERIFY(lists.headers.AddTemplate(QStringLiteral("H")));
        QVERIFY(lists.labels.AddTemplate(QStringLiteral("L")));
        // The list files wait for the end of the program; the payloads are there at once.
        QVERIFY(!QFile::exists(path("filters.tml")));
        QVERIFY(QFile::exists(path("tml1.flt")) && QFile::exists(path("tml1.hdr")) &&
                QFile::exists(path("tml1.lab")));
        QVERIFY(lists.SaveLists(m_dir));
        QCOMPARE(contents(path("filters.tml")), hex("01") + str("F") + str("tml1.flt") + hex("00"));
        QCOMPARE(contents(path("headers.tml")), hex("01") + str("H") + str("tml1.hdr") + hex("00"));
        QCOMPARE(contents(path("labels.tml")), hex("01") + str("L") + str("tml1.lab") + hex("00"));

        TemplateLists again;
        again.LoadLists(m_dir);
        QCOMPARE(again.filters.Names(), QStringList{QStringLiteral("F")});
        QCOMPARE(again.headers.Names(), QStringList{QStringLiteral("H")});
        QCOMPARE(again.labels.Names(), QStringList{QStringLiteral("L")});
        QVERIFY(!again.SaveLists(m_dir + QStringLiteral("/no/such/folder")));
    }

    // --- adding, loading, deleting ---------------------------------------------------------------

    void namesAreComparedExactly() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.AddTemplate(QStringLiteral("Office")));
        QVERIFY(!list.AddTemplate(QStringLiteral("Office")));
        QCOMPARE(filter.saved.size(), 1); // refused before anything is written
        QVERIFY(list.AddTemplate(QStringLiteral("office")));
        QCOMPARE(list.Names(), (QStringList{QStringLiteral("Office"), QStringLiteral("office")}));
        QCOMPARE(list.Items(1).FileName, QStringLiteral("tml2.flt"));
        QCOMPARE(list.IndexOfName(QStringLiteral("office")), 1);
        QCOMPARE(list.IndexOfName(QStringLiteral("OFFICE")), -1);
        // A name is kept as the list file can hold it.
        QVERIFY(list.AddTemplate(QStringLiteral("\u65e5\u672c")));
        QCOMPARE(list.Names().last(), QStringLiteral("??"));
        QVERIFY(!list.AddTemplate(QStringLiteral("??")));
    }

    void payloadNumbers() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        list.parse(hex("01") + str("A") + str("tml1.flt") + str("C") + str("tml3.flt") + hex("00"));
        put(path("tml1.flt"), "a");
        put(path("tml2.flt"), "stray"); // files on disk do not count
        QCOMPARE(list.NextFileName(), QStringLiteral("tml2.flt"));
        QVERIFY(list.AddTemplate(QStringLiteral("B")));
        QCOMPARE(contents(path("tml2.flt")), QByteArray("conditions"));
        QCOMPARE(list.NextFileName(), QStringLiteral("tml4.flt"));
        list.DeleteAt(0);
        QVERIFY(!QFile::exists(path("tml1.flt")));
        QCOMPARE(list.Names(), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
        QVERIFY(list.AddTemplate(QStringLiteral("D")));
        QCOMPARE(list.Items(2), (TemplateEntry{QStringLiteral("D"), QStringLiteral("tml1.flt")}));
    }

    void everyNumberTaken() {
        QByteArray bytes = hex("01");
        for (int n = 1; n <= TemplateList::kMaxFileNumber; ++n) {
            const QByteArray number = QByteArray::number(n);
            bytes += str("t" + number) + str("tml" + number + ".hdr");
        }
        bytes += hex("00");
        FakeHeader header;
        HeaderTemplateList list(m_dir);
        list.setHeader(&header);
        list.parse(bytes);
        QCOMPARE(list.Count(), TemplateList::kMaxFileNumber);
        QCOMPARE(list.NextFileName(), QString());
        QVERIFY(!list.AddTemplate(QStringLiteral("one more")));
        QCOMPARE(list.Count(), TemplateList::kMaxFileNumber);
        list.DeleteAt(31999);
        QCOMPARE(list.NextFileName(), QStringLiteral("tml32000.hdr"));
    }

    void aPayloadThatCannotBeSaved() {
        FakeFilter filter;
        filter.saveFails = true;
        FilterTemplateList list(m_dir);
        QVERIFY(!list.AddTemplate(QStringLiteral("no functions"))); // nothing to save with
        list.setPayload(filter.payload());
        QVERIFY(!list.AddTemplate(QStringLiteral("Office")));
        QCOMPARE(list.Count(), 0);
        filter.saveFails = false;
        FilterTemplateList elsewhere(m_dir + QStringLiteral("/no/such/folder"));
        elsewhere.setPayload(filter.payload());
        QVERIFY(!elsewhere.AddTemplate(QStringLiteral("Office")));
        QCOMPARE(elsewhere.Count(), 0);
    }

    void loadingByName() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        QVERIFY(list.AddTemplate(QStringLiteral("Office")));
        filter.state = "changed";
        QVERIFY(list.LoadByName(QStringLiteral("Office")));
        QCOMPARE(filter.state, QByteArray("conditions"));
        QCOMPARE(filter.loaded, QStringList{path("tml1.flt")});
        QVERIFY(!list.LoadByName(QStringLiteral("office")));
        QCOMPARE(filter.loaded.size(), 1);
        // Its payload file gone: the load fails and the state is what the load left.
        QVERIFY(QFile::remove(path("tml1.flt")));
        QVERIFY(!list.LoadByName(QStringLiteral("Office")));
        QCOMPARE(filter.state, QByteArray());
    }

    void deleting() {
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        for (const char *n : {"A", "B", "C"})
            QVERIFY(list.AddTemplate(QLatin1String(n)));
        list.DeleteAt(3);
        list.DeleteAt(-1);
        QCOMPARE(list.Count(), 3);
        QVERIFY(QFile::remove(path("tml2.flt")));
        list.DeleteAt(1); // its file already gone: no matter
        QCOMPARE(list.Names(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        list.DeleteAt(1);
        QVERIFY(!QFile::exists(path("tml3.flt")));
        QVERIFY(QFile::exists(path("tml1.flt")));
        QCOMPARE(list.Names(), QStringList{QStringLiteral("A")});
    }

    void fileNamesStayInTheDataFolder() {
        put(m_tmp.filePath(QStringLiteral("outside.flt")), "keep");
        FakeFilter filter;
        FilterTemplateList list(m_dir);
        list.setPayload(filter.payload());
        list.parse(hex("01") + str("Up") + str("../outside.f") + str("Dot") + str("..") + hex("00"));
        QCOMPARE(list.Items(0).FileName, QStringLiteral("../outside.f"));
        QCOMPARE(list.payloadPath(list.Items(0).FileName), QString());
        QVERIFY(!list.LoadByName(QStringLiteral("Up")));
        QVERIFY(!list.LoadByName(QStringLiteral("Dot")));
        QVERIFY(filter.loaded.isEmpty());
        list.DeleteAt(0);
        list.DeleteAt(0);
        QCOMPARE(list.Count(), 0);
        QVERIFY(QFile::exists(m_tmp.filePath(QStringLiteral("outside.flt"))));
    }

    // --- the three payloads ----------------------------------------------------------------------

    void headerPayload() {
        FakeHeader header;
        header.columns = {{QStringLiteral("Name"), 50}, {QStringLiteral("Price"), 300}};
        HeaderTemplateList list(m_dir);
        QVERIFY(!list.AddTemplate(QStringLiteral("no header")));
        list.setHeader(&header);
        QVERIFY(list.AddTemplate(QStringLiteral("Wide")));
        QCOMPARE(contents(path("tml1.hdr")), serialiseHeaderColumns(header.columns));
        QCOMPARE(contents(path("tml1.hdr")),
                 hex("01") + str("Name") + hex("0232") + str("Price") + hex("032c01") + hex("00"));

        const auto saved = header.columns;
        header.columns = {{QStringLiteral("Model"), 10}};
        header.sets = 0;
        QVERIFY(list.LoadByName(QStringLiteral("Wide")));
        QCOMPARE(header.columns, saved);
        QCOMPARE(header.sets, 2); // cleared, then filled

        // A broken file: the header keeps the whole pairs read before the fault.
        put(path("tml1.hdr"), hex("01") + str("Name") + hex("0232") + str("Price"));
        QVERIFY(!list.LoadPayload(path("tml1.hdr")));
        QCOMPARE(header.columns, (QList<HeaderColumn>{{QStringLiteral("Name"), 50}}));
        // A missing one leaves it empty.
        QVERIFY(!list.LoadPayload(path("tml7.hdr")));
        QVERIFY(header.columns.isEmpty());
    }

    void labelPayload() {
        QStringList captions{QStringLiteral("Item"), QStringLiteral("Maker"), QStringLiteral("Caf\u00e9")};
        CaptionTemplateList list(m_dir);
        QVERIFY(!list.AddTemplate(QStringLiteral("no captions")));
        list.setCaptions(&captions);
        QVERIFY(list.AddTemplate(QStringLiteral("Mine")));
        QCOMPARE(contents(path("tml1.lab")), QByteArray("Item\r\nMaker\r\nCaf\xe9\r\n"));

        put(path("labels.dat"), "From\r\nlabels.dat\r\n");
        captions = QStringList{QStringLiteral("other")};
        QVERIFY(list.LoadByName(QStringLiteral("Mine")));
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Item"), QStringLiteral("Maker"), QStringLiteral("Caf\u00e9")}));
        // A payload that cannot be read: the captions come back from labels.dat.
        QVERIFY(QFile::remove(path("tml1.lab")));
        QVERIFY(!list.LoadByName(QStringLiteral("Mine")));
        QCOMPARE(captions, (QStringList{QStringLiteral("From"), QStringLiteral("labels.dat")}));
    }

    // --- color_t.tml -----------------------------------------------------------------------------

    void colorSchemes() {
        ColorTemplateList list;
        QVERIFY(list.AddScheme(QStringLiteral("Blue"), block(6)));
        QVERIFY(list.AddScheme(QStringLiteral("Grey"), block(14)));
        QVERIFY(!list.AddScheme(QStringLiteral("Blue"), block(0)));
        QVERIFY(list.AddScheme(QStringLiteral("blue"), block(0)));
        QVERIFY(!list.AddScheme(QString(), block(0))); // would read as the end of the list
        QCOMPARE(list.IndexOfName(QStringLiteral("Grey")), 1);
        list.DeleteAt(2);
        list.DeleteAt(5);
        QCOMPARE(list.Names(), (QStringList{QStringLiteral("Blue"), QStringLiteral("Grey")}));

        const QString file = path("color_t.tml");
        QVERIFY(!QFile::exists(file)); // nothing written but by SaveList
        QVERIFY(list.SaveList(file));
        auto raw = [](const ColorIndexes &b) {
            return QByteArray(reinterpret_cast<const char *>(b.data()), 27);
        };
        const QByteArray expected = hex("01") +
                                    "\x04"
                                    "Blue" +
                                    raw(block(6)) +
                                    "\x04"
                                    "Grey" +
                                    raw(block(14)) + hex("00");
        QCOMPARE(contents(file), expected);
        QCOMPARE(expected.size(), 1 + 5 + 27 + 5 + 27 + 1);

        ColorTemplateList again;
        again.LoadList(file);
        QCOMPARE(again.Count(), 2);
        QCOMPARE(again.Items(0), (ColorTemplate{QStringLiteral("Blue"), block(6)}));
        QCOMPARE(again.Items(1), (ColorTemplate{QStringLiteral("Grey"), block(14)}));

        // A file that breaks off inside the second block keeps the first scheme.
        put(file, expected.left(1 + 5 + 27 + 5 + 10));
        again.LoadList(file);
        QCOMPARE(again.Names(), QStringList{QStringLiteral("Blue")});
        again.LoadList(path("missing.tml"));
        QCOMPARE(again.Count(), 0);
    }

    void aLongSchemeNameIsCut() {
        ColorTemplateList list;
        const QString name(300, QLatin1Char('c'));
        QVERIFY(list.AddScheme(name, block(1)));
        const QByteArray bytes = list.serialise();
        QCOMPARE(bytes.size(), 1 + 1 + 255 + 27 + 1);
        QCOMPARE(uint8_t(bytes[1]), uint8_t(255));
        ColorTemplateList again;
        again.parse(bytes);
        QCOMPARE(again.Names(), QStringList{name.left(255)});
        QVERIFY(!list.AddScheme(name.left(255) + QStringLiteral("other end"), block(2)));
    }

    // --- records.tml -----------------------------------------------------------------------------

    void recordTemplateNames() {
        const QString file = path("records.tml");
        {
            RecordTemplateList list(file);
            QCOMPARE(list.Count(), 0);
            QVERIFY(list.AddName(QStringLiteral("Disk")));
            QCOMPARE(contents(file), QByteArray("Disk\r\n")); // written at once
            QVERIFY(list.AddName(QStringLiteral("Disk")));    // the list takes duplicates
            QVERIFY(list.AddName(QStringLiteral("Caf\u00e9")));
            QVERIFY(!list.AddName(QStringLiteral("two\r\nlines")));
            QCOMPARE(list.Find(QStringLiteral("Disk")), 0);
            QCOMPARE(list.Find(QStringLiteral("disk")), -1);
            QCOMPARE(list.Find(QStringLiteral("Caf\u00e9")), 2);
            list.DeleteAt(0);
            list.DeleteAt(7);
            QCOMPARE(contents(file), QByteArray("Disk\r\nCaf\xe9\r\n"));
            put(file, "overwritten");
        }
        QCOMPARE(contents(file), QByteArray("Disk\r\nCaf\xe9\r\n")); // written once more at the end
        RecordTemplateList again(file);
        QCOMPARE(again.Names(), (QStringList{QStringLiteral("Disk"), QStringLiteral("Caf\u00e9")}));
        QCOMPARE(again.Items(1), QStringLiteral("Caf\u00e9"));
        QCOMPARE(again.Items(2), QString());
    }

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
        put(file, bytes);
        RecordTemplateList list(file);
        QCOMPARE(list.Names(), names);
    }

    void recordTemplatesInAFolderThatIsNotThere() {
        RecordTemplateList list(m_dir + QStringLiteral("/no/such/records.tml"));
        QCOMPARE(list.Count(), 0);
        QVERIFY(!list.AddName(QStringLiteral("Disk")));
        QCOMPARE(list.Count(), 0);
    }
};

QTEST_MAIN(TestTemplateList)
#include "tst_templatelist.moc"
