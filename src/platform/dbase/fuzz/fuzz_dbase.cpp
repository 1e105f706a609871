// libFuzzer target: arbitrary bytes opened as a table with its memo file and production index,
// every row read in physical order and in every tag. Only DbError may come out.
//
// Input layout: two little-endian 32-bit lengths (table file, memo file), then the table file,
// the memo file, and the rest as the index file. Build with -DGB_FUZZ=ON (clang), run e.g.
//   build-fuzz/src/fuzz_dbase -max_total_time=600 corpus/

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace gb::dbase;

namespace {

QString workFolder() {
    static const QString folder = [] {
        const QString f = QStringLiteral("/dev/shm/gbfuzz-%1").arg(::getpid());
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

void put(const QString &name, const uint8_t *data, size_t n, bool present) {
    const QString path = workFolder() + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!present)
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char *>(data), qint64(n));
}

void readEverything(DbfTable &t) {
    int rows = 0;
    for (t.first(); !t.eof() && rows < 100000; t.next(), ++rows) {
        for (int c = 0; c < t.fieldCount(); ++c) {
            try {
                const char type = t.field(c).type;
                if (type == 'B' || type == 'G')
                    (void)t.asBytes(c);
                else
                    (void)t.asString(c);
                (void)t.isEmpty(c);
            } catch (const EngineError &) {
            }
        }
    }
    (void)t.rowCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8)
        return 0;
    const uint32_t dbfLen = qFromLittleEndian<quint32>(data);
    const uint32_t dbtLen = qFromLittleEndian<quint32>(data + 4);
    data += 8;
    size -= 8;
    if (dbfLen > size || dbtLen > size - dbfLen)
        return 0;
    put(QStringLiteral("t.dbf"), data, dbfLen, true);
    put(QStringLiteral("t.dbt"), data + dbfLen, dbtLen, dbtLen > 0);
    const size_t mdxLen = size - dbfLen - dbtLen;
    put(QStringLiteral("t.mdx"), data + dbfLen + dbtLen, mdxLen, mdxLen > 0);

    DbfTable t;
    t.setFolder(workFolder());
    t.setFileName(QStringLiteral("t.dbf"));
    try {
        t.open();
        readEverything(t);
        const auto tags = t.tags();
        for (const TagInfo &tag : tags) {
            try {
                t.setCurrentTag(tag.name);
                readEverything(t);
                t.last();
                for (int i = 0; i < 1000 && !t.bof(); ++i)
                    t.prior();
            } catch (const DbError &) {
            }
        }
        (void)t.check();
    } catch (const DbError &) {
    }
    return 0;
}
