// libFuzzer target: arbitrary bytes read as the label definition list (label.dat, through
// LabelList::parse) and as a label stock file (LabelStock::load, from a file in memory). The
// list is written back with its serialiser and read again: the second reading must read the
// whole of it and give what the first gave, but for the label lines, which writing numbers
// afresh (LabelRec::storableFields); and writing that again must give the same bytes. Every
// stock the stock file names is applied to a definition shown in inches and in centimetres.
// Anything else than a clean return aborts.
//
// Build with -DGB_FUZZ=ON (clang); tools/make_fuzz_seeds.py writes the seeds, and
// tests/data/fuzz-corpus/fuzz_labeldefs holds the corpus. Run e.g.
//   build-fuzz/src/fuzz_labeldefs -max_total_time=600 /tmp/corpus/fuzz_labeldefs

#include "printing/labellist.h"
#include "printing/labelrec.h"
#include "printing/labelstock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace gb::printing;

namespace {

// A folder of this process's own in memory, removed when it ends.
struct WorkFolder {
    WorkFolder() : path(QStringLiteral("/dev/shm/gbfuzz-labeldefs-%1").arg(::getpid())) {
        QDir().mkpath(path);
    }
    ~WorkFolder() { QDir(path).removeRecursively(); }
    QString path;
};

// No stock file of ours names more than a few dozen stocks.
constexpr int kMaxStocksApplied = 64;

[[noreturn]] void fail(const char *what, const QByteArray &written) {
    std::fprintf(stderr, "%s\nwritten: %s\n", what, written.toHex(' ').constData());
    std::abort();
}

// A definition as writing it stores it.
LabelRec asWritten(LabelRec rec) {
    rec.labelFields = rec.storableFields();
    return rec;
}

void checkList(const QByteArray &bytes) {
    LabelList first;
    first.parse(bytes);
    const QByteArray written = first.serialise();
    LabelList second;
    if (!second.parse(written))
        fail("label.dat: the written list does not read back whole", written);
    if (second.count() != first.count())
        fail("label.dat: the written list reads back with another count", written);
    for (int i = 0; i < first.count(); ++i)
        if (!(second.at(i) == asWritten(first.at(i))))
            fail("label.dat: the written list reads back different", written);
    if (second.serialise() != written)
        fail("label.dat: writing the list read back gives other bytes", written);
}

void checkStock(const QString &folder, const QByteArray &bytes) {
    const QString path = folder + QStringLiteral("/stock.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    LabelStock stock;
    if (!stock.load(path))
        std::abort();
    int applied = 0;
    for (const QString &name : stock.names()) {
        if (name.isEmpty() || name != name.trimmed())
            fail("stock file: a stock name that is empty or untrimmed", bytes);
        const auto section = stock.section(name);
        if (!section)
            continue;
        if (++applied > kMaxStocksApplied)
            break;
        for (const bool inCentimetres : {false, true}) {
            LabelRec inches;
            LabelStock::applySection(inches, *section, inCentimetres);
            LabelRec centimetres;
            centimetres.units = LabelRec::Centimeters;
            LabelStock::applySection(centimetres, *section, inCentimetres);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const WorkFolder folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkList(bytes);
    checkStock(folder.path, bytes);
    return 0;
}
