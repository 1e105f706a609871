/*
 * Small independent helpers for the dbase tests: an eight-column sample field list whose order
 * matches SampleColumn, a way to open a table with a given folder, mode and tag, and whole-file
 * reads and writes. There are also byte builders for binary fixtures, a snapshot of a folder's
 * files for byte-for-byte comparison, running an external program with time limits, and copying
 * the bundled sample tables into a writable folder.
 */
#include "support/dbtestutil.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace gb::test {

using namespace gb::dbase;

FieldList sampleFields() {
    // dec defaults to 0, so only PRICE passes decimals; it gets 12 digits with 2 after the point.
    auto f = [](const char *name, char type, int len, int dec = 0) {
        FieldDef d;
        d.name = name;
        d.type = type;
        d.length = len;
        d.decimals = dec;
        return d;
    };
    return {f("RECNO", 'N', 10), f("MARK", 'C', 1),   f("NAME", 'C', 30),  f("PRICE", 'N', 12, 2),
            f("BOUGHT", 'D', 8), f("ACTIVE", 'L', 1), f("NOTES", 'M', 10), f("PICTURE", 'B', 10)};
}

void openTable(DbfTable &t, const QString &folder, const QString &name, bool exclusive, const QString &tag) {
    // The table is closed first, so one DbfTable object can be reopened on another file or in
    // another mode.
    t.close();
    t.setFolder(folder);
    t.setFileName(name);
    t.setExclusive(exclusive);
    t.setCurrentTag(tag);
    t.open();
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A short write counts as a failure, just as a failed open does, and qFatal ends the program.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray hex(const char *digits) {
    return QByteArray::fromHex(digits);
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray littleEndian32(uint32_t value) {
    QByteArray out;
    // Byte i holds bits 8*i to 8*i+7, so 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray taggedString(const QByteArray &text) {
    // The length byte is int(text.size()), so "ab" becomes 06 02 61 62.
    return bytes({0x06, int(text.size())}) + text;
}

QMap<QString, QByteArray> snapshot(const QString &folder) {
    QMap<QString, QByteArray> m;
    // Without the Subdirectories flag, only files directly in the folder are taken, and each is
    // keyed by its bare name.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(QFileInfo(p).fileName(), readAll(p));
    }
    return m;
}

QByteArray runTool(const QString &program, const QStringList &args, int *exitCode, QByteArray *stdErr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        qWarning("cannot start %s", qPrintable(program));
    // Closing stdin right away means a program that reads its input sees end of file instead of
    // waiting.
    p.closeWriteChannel();
    // The program gets up to 10 s to start and 120 s to finish. The exit code is read whether or
    // not it finished in time.
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    const QByteArray err = p.readAllStandardError();
    // When the caller takes stderr, no warning is printed, even on a non-zero exit.
    if (stdErr)
        *stdErr = err;
    else if (p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), err.constData());
    return p.readAllStandardOutput();
}

bool haveProgram(const QString &program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString copySamples(const QString &toFolder) {
    // GB_TEST_DATA is a string macro set by the build; the sample folder is joined onto it at
    // compile time.
    const QString from = QStringLiteral(GB_TEST_DATA "/dbase-samples");
    QDir().mkpath(toFolder);
    for (const QString &n : QDir(from).entryList(QDir::Files)) {
        QFile::copy(from + QLatin1Char('/') + n, toFolder + QLatin1Char('/') + n);
        // The copies get owner read and write permission, so tests can change and remove them even
        // when the source files are read-only.
        QFile::setPermissions(toFolder + QLatin1Char('/') + n, QFile::ReadOwner | QFile::WriteOwner);
    }
    return toFolder;
}

} // namespace gb::test
