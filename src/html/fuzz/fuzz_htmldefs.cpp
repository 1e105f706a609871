// libFuzzer target: arbitrary bytes read as the saved HTML report definitions (htmls1.dat,
// through HtmlList::parse) and as the current definition (html1.dat, through HtmlData::parse).
// What each reading gives is written back with its serialiser and read again: the second
// reading must read the whole of it and give what the first gave, and writing that again must
// give the same bytes. Anything else aborts.
//
// Build with -DGB_FUZZ=ON (clang); tests/data/fuzz-corpus/fuzz_htmldefs holds the corpus, whose
// seeds tst_htmldata writes (GB_WRITE_SEEDS=1). Run e.g.
//   build-fuzz/src/fuzz_htmldefs -max_total_time=600 /tmp/corpus/fuzz_htmldefs

#include "html/htmldata.h"
#include "html/htmllist.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace gb::html;

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &written) {
    std::fprintf(stderr, "%s\nwritten: %s\n", what, written.toHex(' ').constData());
    std::abort();
}

void checkList(const QByteArray &bytes) {
    HtmlList first;
    first.parse(bytes);
    const QByteArray written = first.serialise();
    HtmlList second;
    if (!second.parse(written))
        fail("htmls1.dat: the written list does not read back whole", written);
    if (!(second == first))
        fail("htmls1.dat: the written list reads back different", written);
    if (second.serialise() != written)
        fail("htmls1.dat: writing the list read back gives other bytes", written);
}

void checkCurrent(const QByteArray &bytes) {
    HtmlData first;
    first.parse(bytes);
    const QByteArray written = first.serialise();
    HtmlData second;
    if (!second.parse(written))
        fail("html1.dat: the written definition does not read back whole", written);
    if (!(second == first))
        fail("html1.dat: the written definition reads back different", written);
    if (second.serialise() != written)
        fail("html1.dat: writing the definition read back gives other bytes", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkList(bytes);
    checkCurrent(bytes);
    return 0;
}
