// libFuzzer target: arbitrary bytes read as a report definition list (report.dat, through
// ReportList::parse) and as the current report definition (rep.dat, through ReportRec::readFrom
// as readCurrent reads it). What each reading gives is written back with its serialiser and
// read again: the second reading must read the whole of it and give what the first gave, and
// writing that again must give the same bytes. Anything else aborts.
//
// Build with -DGB_FUZZ=ON (clang); tools/make_fuzz_seeds.py writes the seeds, and
// tests/data/fuzz-corpus/fuzz_reportdefs holds the corpus. Run e.g.
//   build-fuzz/src/fuzz_reportdefs -max_total_time=600 /tmp/corpus/fuzz_reportdefs

#include "printing/reportlist.h"
#include "printing/reportrec.h"
#include "settings/valuestream.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace gb::printing;

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &written) {
    std::fprintf(stderr, "%s\nwritten: %s\n", what, written.toHex(' ').constData());
    std::abort();
}

bool sameList(const ReportList &a, const ReportList &b) {
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

void checkList(const QByteArray &bytes) {
    ReportList first;
    first.parse(bytes);
    const QByteArray written = first.serialise();
    ReportList second;
    if (!second.parse(written))
        fail("report.dat: the written list does not read back whole", written);
    if (!sameList(first, second))
        fail("report.dat: the written list reads back different", written);
    if (second.serialise() != written)
        fail("report.dat: writing the list read back gives other bytes", written);
}

// As ReportRec::readCurrent: the columns cleared, a break keeps what was read before it.
ReportRec readCurrent(const QByteArray &bytes, bool *whole) {
    ReportRec rec;
    rec.clearColumns();
    gb::settings::ValueReader in(bytes);
    try {
        rec.readFrom(in);
        *whole = true;
    } catch (const gb::settings::StreamError &) {
        *whole = false;
    }
    return rec;
}

void checkCurrent(const QByteArray &bytes) {
    bool whole = false;
    const ReportRec first = readCurrent(bytes, &whole);
    const QByteArray written = first.serialise();
    const ReportRec second = readCurrent(written, &whole);
    if (!whole)
        fail("rep.dat: the written definition does not read back whole", written);
    if (!(second == first))
        fail("rep.dat: the written definition reads back different", written);
    if (second.serialise() != written)
        fail("rep.dat: writing the definition read back gives other bytes", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkList(bytes);
    checkCurrent(bytes);
    return 0;
}
