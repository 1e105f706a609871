// libFuzzer target: arbitrary bytes opened as a table with its memo file and production index,
// every row read in physical order and in every tag; then, when the files could be opened, a
// row edited, one appended and one deleted (values and memos made from the input's last
// bytes), and the table packed. Only DbError may come out, and no file may grow far past the
// input's size.
//
// Input layout: two little-endian 32-bit lengths (table file, memo file), then the table file,
// the memo file, and the rest as the index file. Build with -DGB_FUZZ=ON (clang); seeds come
// from tools/make_fuzz_seeds.py, and tests/data/fuzz-corpus/fuzz_dbase holds the corpus, with
// the inputs that found trouble (tst_tablefaults runs them all). Run e.g.
//   build-fuzz/src/fuzz_dbase -max_total_time=600 corpus/ tests/data/fuzz-corpus/fuzz_dbase/

#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace gb::dbase;

namespace {

// No change to a table of a few kilobytes needs more than this; more means the engine believed
// a size or position that a file made up.
constexpr qint64 kMaxFileGrowth = 16 * 1024 * 1024;

// A folder of this process's own, removed when it ends.
struct WorkFolder {
    QString path;
    ~WorkFolder() { QDir(path).removeRecursively(); }
};

const QString &workFolder() {
    static const WorkFolder folder = [] {
        const QString f = QStringLiteral("/dev/shm/gbfuzz-%1").arg(::getpid());
        QDir().mkpath(f);
        return WorkFolder{f};
    }();
    return folder.path;
}

void checkSizes(size_t inputSize) {
    const QFileInfoList files = QDir(workFolder()).entryInfoList(QDir::Files);
    for (const QFileInfo &f : files)
        if (f.size() > qint64(inputSize) + kMaxFileGrowth) {
            std::fprintf(stderr, "%s grew to %lld bytes\n", qPrintable(f.fileName()), f.size());
            std::abort();
        }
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
                if (type == 'M')
                    (void)t.memoLines(c);
                else if (type == 'D')
                    (void)t.asDate(c);
                else if (type == 'N' || type == 'F' || type == 'I')
                    (void)t.asFloat(c);
            } catch (const DbError &) {
            }
        }
    }
    (void)t.rowCount();
}

// Runs one change; a DbError leaves the table browsing again.
template <typename F> void attempt(DbfTable &t, F &&change) {
    try {
        change();
    } catch (const DbError &) {
        t.cancel();
    }
}

// Puts values made from payload into every column of the row being edited.
void fill(DbfTable &t, const QByteArray &payload) {
    for (int c = 0; c < t.fieldCount(); ++c) {
        try {
            switch (t.field(c).type) {
            case 'M':
            case 'B':
            case 'G':
                // From empty to a few blocks, so that memo blocks are reused, freed and appended.
                t.setBytes(c, payload.repeated(payload.isEmpty() ? 0 : uchar(payload[0]) % 40));
                break;
            case 'N':
            case 'F': t.setFloat(c, payload.isEmpty() ? 0.0 : double(qint8(payload[0])) / 4); break;
            case 'D': t.setDate(c, QDate(1990, 1, 1).addDays(payload.size() * 97)); break;
            default: t.setString(c, QString::fromLatin1(payload)); break;
            }
        } catch (const DbError &) {
        }
    }
}

void change(DbfTable &t, const QByteArray &payload) {
    attempt(t, [&] {
        t.first();
        if (t.hasRow()) {
            t.edit();
            fill(t, payload);
            t.post();
        }
    });
    attempt(t, [&] {
        t.append();
        fill(t, payload.left(payload.size() / 2));
        t.post();
    });
    attempt(t, [&] {
        t.last();
        if (t.hasRow())
            t.deleteRecord();
    });
    attempt(t, [&] {
        t.first();
        if (t.hasRow()) {
            t.edit();
            for (int c = 0; c < t.fieldCount(); ++c)
                t.clearField(c);
            t.post();
        }
    });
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
    if (!t.isOpen() || t.isReadOnly()) {
        checkSizes(size);
        return 0;
    }

    const QByteArray payload(reinterpret_cast<const char *>(data + size - std::min<size_t>(size, 48)),
                             qsizetype(std::min<size_t>(size, 48)));
    try {
        t.setCurrentTag(QString());
        const auto tags = t.tags();
        if (!tags.isEmpty())
            t.setCurrentTag(tags.first().name);
        change(t, payload);
        (void)t.check();
        t.close();
        t.setExclusive(true);
        t.open();
        t.pack(true);
        readEverything(t);
        (void)t.check();
    } catch (const DbError &) {
    }
    checkSizes(size);
    return 0;
}
