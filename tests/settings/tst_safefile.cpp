// Settings files are replaced whole or not at all.

#include "settings/safefile.h"

#include "support/dbtestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace gb::settings;

namespace {

using gb::test::readAll;
using gb::test::writeAll;

// Lists every entry, hidden and system ones too, sorted by name, so a temporary file left next to
// the target makes the comparisons fail.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesWhole() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("options.dat"));
        // A longer file first, so the shorter second write shows that no old bytes are left at the
        // end.
        QVERIFY(replaceFile(path, "first version, longer"));
        QCOMPARE(readAll(path), QByteArray("first version, longer"));
        QVERIFY(replaceFile(path, "second"));
        QCOMPARE(readAll(path), QByteArray("second"));
        // An empty payload is still a successful replace and leaves a zero-length file.
        QVERIFY(replaceFile(path, QByteArray()));
        QCOMPARE(readAll(path), QByteArray());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("options.dat")});

        QByteArray read;
        // An empty file reads as success with an empty result, while a missing path and a folder
        // both fail.
        QVERIFY(readWholeFile(path, read));
        QCOMPARE(read, QByteArray());
        QVERIFY(!readWholeFile(dir.filePath(QStringLiteral("none")), read));
        QVERIFY(!readWholeFile(dir.path(), read));
    }

    void missingFolder() {
        QTemporaryDir dir;
        // A missing parent folder is not created, and the temporary folder stays empty.
        QVERIFY(!replaceFile(dir.filePath(QStringLiteral("gone/options.dat")), "x"));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void folderIsAFile() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("data"));
        writeAll(blocker, "old");
        // A regular file sits where the folder should be: the write fails and that file keeps its
        // bytes.
        QVERIFY(!replaceFile(blocker + QStringLiteral("/options.dat"), "new"));
        QCOMPARE(readAll(blocker), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data")});
    }

    void targetIsAFolder() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("options.dat"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("options.dat")));
        writeAll(target + QStringLiteral("/inside"), "kept");
        // A folder already at the target path is neither replaced nor emptied.
        QVERIFY(!replaceFile(target, "new"));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(readAll(target + QStringLiteral("/inside")), QByteArray("kept"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("options.dat")});
    }

    void readOnlyFolder() {
        // Root ignores the owner's permission bits, so the folder cannot be made unwritable for
        // this test.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("options.dat"));
        writeAll(path, "old");
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const bool replaced = replaceFile(path, "new");
        // Write permission is restored before any check, because a failing QVERIFY returns at once
        // and would leave a folder the temporary directory cannot clean up.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!replaced);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("options.dat")});
    }

    // The disk fills up in the middle of writing: the file size limit stands in for it.
    void writeFailsHalfway() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("header.dat"));
        writeAll(path, "the old file");

        // Ignoring SIGXFSZ turns a write past the size limit into a failed write instead of ending
        // the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // 4096 bytes is far below the 100000 being written, so the write stops partway.
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool replaced = replaceFile(path, QByteArray(100000, 'n'));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        // The limit and the handler are already back at this point. The old contents must survive
        // with no partial file beside them.
        QVERIFY(!replaced);
        QCOMPARE(readAll(path), QByteArray("the old file"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("header.dat")});
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
