// libFuzzer target: arbitrary text compiled as an index key expression over a table of every
// column type and evaluated over a row, then made the tag of such a table that is filled,
// changed, walked and checked (see keyexprfuzzer.h for the input layout and what must hold).
// tst_keyexpr runs the corpus, tests/data/fuzz-corpus/fuzz_keyexpr, the same way.
//
// Build with -DGB_FUZZ=ON (clang), run e.g.
//   build-fuzz/src/fuzz_keyexpr -dict=tests/data/fuzz-keyexpr.dict -max_total_time=600 corpus/

#include "platform/dbase/fuzz/keyexprfuzzer.h"

#include <QByteArray>
#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace gb::dbase;

namespace {

// A folder of this process's own in memory, removed when it ends.
struct WorkFolder {
    WorkFolder() : path(QStringLiteral("/dev/shm/gbfuzz-keyexpr-%1").arg(::getpid())) { QDir().mkpath(path); }
    ~WorkFolder() { QDir(path).removeRecursively(); }
    QString path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const WorkFolder folder;
    static fuzz::KeyExprFuzzer fuzzer(folder.path);
    const QString problem =
        fuzzer.run(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
