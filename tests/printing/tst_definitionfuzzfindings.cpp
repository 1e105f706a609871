// Inputs of the definition fuzz targets (src/printing/fuzz/) that once found trouble: each is
// read, written back and read again, which must settle on the same definitions and bytes.

#include "printing/labellist.h"
#include "printing/labelrec.h"

#include "support/dbtestutil.h"

#include <QLocale>
#include <QTest>

using namespace gb::printing;
using gb::test::hex;

namespace {

// A label.dat found by fuzz_labeldefs: "Shelf tags" of tst_labelrec with its field entries
// overwritten, among them 18 stored as 0xFFFFFFFF (field -21 on line 0).
const char *const kNegativeEntries =
    "010a5368656c6620746167730178002000dc0000ffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff0040"
    "010000a4010000080200006c020000d002003a0036030000980300006404000065040000c404000000010000000200"
    "0000054c3731363004362e333504332e383105362e36303404332e383104302e373204312e353101330137013403"
    "302e3503302e3507436f7572696472030c0000000108436166e9204c746409496e76656e746f72790003302e3203"
    "302e3205417269616c02080000000d2f746d702f6c6f676f2e626d7003322e3003302e320100000001ff00000056"
    "3412000232310432392e37020000000300000000";

} // namespace

class TestDefinitionFuzzFindings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // An entry stored below the offset of 20 names no field. Read as it was, it was written on
    // a line of its own number, which read back as the line before, so each writing numbered
    // the lines differently and joined lines that had been apart.
    void entriesBelowTheOffsetAreLeftOut() {
        LabelList first;
        QVERIFY(first.parse(hex(kNegativeEntries)));
        QCOMPARE(first.count(), 1);
        for (const int32_t entry : first.at(0).labelFields)
            QVERIFY(entry >= 0);
        const QByteArray written = first.serialise();
        LabelList second;
        QVERIFY(second.parse(written));
        QCOMPARE(second.count(), 1);
        LabelRec expected = first.at(0);
        expected.labelFields = expected.storableFields();
        QCOMPARE(second.at(0), expected);
        QCOMPARE(second.serialise(), written);
    }

    // The smallest such list: field -21 (0xFFFFFFFF) and field 5 (25) on line 0; only field 5
    // stays, and it goes out on line 1.
    void aLoneNegativeEntry() {
        LabelRec r;
        r.name = QStringLiteral("N");
        QByteArray bytes = r.serialise();
        QVERIFY(bytes.startsWith(hex("01 4e 01 00")));
        bytes.replace(2, 2, hex("01 ffffffff 19000000 00"));
        LabelList list;
        QVERIFY(list.parse(hex("01") + bytes + hex("00")));
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.at(0).labelFields, QList<int32_t>{5});
        QVERIFY(list.serialise().startsWith(hex("01 01 4e 01 7d000000 00")));
    }
};

QTEST_GUILESS_MAIN(TestDefinitionFuzzFindings)
#include "tst_definitionfuzzfindings.moc"
