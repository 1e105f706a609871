#include "platform/dbase/table.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/table_p.h"
#include "platform/dbase/tablelocks.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

// Operations on the files of tables that are not open: create, copy, rename, delete.

namespace gb::dbase {

using namespace tableprivate;

namespace engine {

QString stem(const QString &fileName) {
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

namespace {

QStringList companionNames(const QString &fileName) {
    const QString s = stem(fileName);
    const bool upper = fileName.endsWith(QLatin1String(".DBF"));
    if (upper)
        return {fileName, s + QLatin1String(".DBT"), s + QLatin1String(".MDX")};
    return {fileName, s + QLatin1String(".dbt"), s + QLatin1String(".mdx")};
}

// Holds the table's open-mode lock exclusively, proving nobody has it open.
DbFile lockFree(const QString &path) {
    DbFile f;
    f.open(path, true);
    if (!f.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive))
        throw DbLockError(fileMessage(path, QStringLiteral("the table is in use by another user")));
    return f;
}

} // namespace

bool isInUse(const QString &folder, const QString &fileName) {
    const QString path = resolvePathNoCase(folder, fileName);
    if (!QFileInfo::exists(path))
        return false;
    try {
        DbFile f;
        f.open(path, true, false, /*readOnlyFallback=*/true);
        return !f.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Exclusive);
    } catch (const DbError &) {
        return false;
    }
}

namespace {

void copyFile(const QString &from, const QString &to) {
    DbFile in;
    in.open(from, false);
    const QString tmp = to + QStringLiteral(".cp$");
    {
        DbFile out;
        out.open(tmp, true, true);
        out.copyFrom(in, 0, in.size());
        out.sync();
    }
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(tmp);
        throw DbError(fileMessage(to, QStringLiteral("cannot write the copy")));
    }
}

} // namespace

void createTable(const QString &folder, const QString &fileName, const FieldList &fields, bool withIndex) {
    DbfHeader h;
    try {
        h = DbfHeader::forNewTable(fields, withIndex);
    } catch (const DbError &e) {
        throw DbError(fileMessage(QDir(folder).filePath(fileName), e.message()));
    }
    const QStringList names = companionNames(fileName);
    const QString dbfPath = resolvePathNoCase(folder, fileName);
    DbFile guard;
    if (QFileInfo::exists(dbfPath)) {
        settlePack(dbfPath);
        guard = lockFree(dbfPath);
    }
    for (const QString &n : names)
        QFile::remove(resolvePathNoCase(folder, n));
    const QString path = QDir(folder).filePath(fileName);
    {
        DbFile f;
        f.open(path, true, true);
        QByteArray bytes = h.serialize();
        bytes.append(char(0x1A));
        f.write(0, bytes);
    }
    if (h.hasMemoFile())
        MemoFile::create(QDir(folder).filePath(names[1]), stem(fileName).toLatin1());
    if (withIndex)
        MdxFile::create(QDir(folder).filePath(names[2]), fileName.toLatin1());
}

void copyTable(const QString &sourcePath, const QString &destinationPath,
               const std::function<void(const QString &copiedFile)> &fileCopied) {
    const QFileInfo src(sourcePath), dst(destinationPath);
    const QString srcFolder = src.absolutePath(), dstFolder = dst.absolutePath();
    const QString srcFile = resolvePathNoCase(srcFolder, src.fileName());
    if (!QFileInfo::exists(srcFile))
        throw DbError(fileMessage(sourcePath, QStringLiteral("the table file does not exist")));
    settlePack(srcFile);
    const QStringList from = companionNames(QFileInfo(srcFile).fileName());
    const QStringList to = companionNames(dst.fileName());
    DbFile dstGuard;
    const QString dstFile = resolvePathNoCase(dstFolder, dst.fileName());
    if (QFileInfo::exists(dstFile)) {
        settlePack(dstFile);
        dstGuard = lockFree(dstFile);
    }
    // The copy holds the open-mode lock shared, as a shared open does: nobody has the table in
    // exclusive use meanwhile, so no pack swaps in a new table and memo file half-way through
    // the copy (a pack holds the table exclusively from start to end). The update lock keeps
    // shared writers from being half-way through a change.
    DbFile source;
    for (int attempt = 0;; ++attempt) {
        source.open(srcFile, false);
        if (!source.tryLock(locks::kOpenMode, 1, DbFile::LockKind::Shared))
            throw DbLockError(fileMessage(srcFile, QStringLiteral("cannot copy the table: it is in exclusive "
                                                                  "use by another user")));
        // A pack may have put a new file in place between the open and the lock.
        if (source.isAt(srcFile))
            break;
        if (attempt >= 3)
            throw DbLockError(
                fileMessage(srcFile, QStringLiteral("cannot copy the table: its file keeps being replaced")));
    }
    source.lockWait(locks::kUpdate, 1, DbFile::LockKind::Shared);
    // An index that kept up with its table stays so in the copy, whose table file has a time of
    // change of its own (see DbfTable::tableChangedBehindIndex).
    bool indexKeptUp = false;
    if (const QString srcMdx = resolvePathNoCase(srcFolder, from[2]); QFileInfo::exists(srcMdx)) {
        try {
            MdxFile m;
            m.open(srcMdx, false);
            indexKeptUp = m.tableStamp() == source.modifiedNs();
        } catch (const DbError &e) {
            // The copy's index is then built again when the copy is first opened.
            logFailure(QStringLiteral("copying a table, reading its index"), e);
        }
    }
    for (int i = 0; i < from.size(); ++i) {
        const QString f = resolvePathNoCase(srcFolder, from[i]);
        const QString t = resolvePathNoCase(dstFolder, to[i]);
        if (QFileInfo::exists(f)) {
            const QString copied = QFileInfo::exists(t) ? t : QDir(dstFolder).filePath(to[i]);
            copyFile(f, copied);
            if (fileCopied && i < 2)
                fileCopied(copied);
        } else if (i > 0)
            QFile::remove(t); // a stale companion of the old destination
    }
    const QString mdx = resolvePathNoCase(dstFolder, to[2]);
    if (QFileInfo::exists(mdx)) {
        // The production index names its table; the copy's names the copy.
        MdxFile m;
        m.open(mdx, true);
        m.setDataFileName(dst.fileName().toLatin1());
        if (indexKeptUp) {
            DbFile copied;
            copied.open(resolvePathNoCase(dstFolder, to[0]), false);
            m.setTableStamp(copied.modifiedNs());
        }
        m.close();
        if (fileCopied)
            fileCopied(mdx);
    }
}

void renameTable(const QString &folder, const QString &oldName, const QString &newName) {
    const QString oldPath = resolvePathNoCase(folder, oldName);
    if (!QFileInfo::exists(oldPath))
        throw DbError(
            fileMessage(QDir(folder).filePath(oldName), QStringLiteral("the table file does not exist")));
    if (fileExistsNoCase(folder, newName))
        throw DbError(fileMessage(QDir(folder).filePath(newName),
                                  QStringLiteral("a table of that name exists already")));
    settlePack(oldPath);
    DbFile guard = lockFree(oldPath);
    const QStringList from = companionNames(QFileInfo(oldPath).fileName());
    const QStringList to = companionNames(newName);
    // The companions move first and the table file last; when one of them cannot move, those
    // already moved go back, so a failed rename leaves the table whole under its old name.
    QList<QPair<QString, QString>> moved;
    for (int i = from.size() - 1; i >= 0; --i) {
        const QString f = resolvePathNoCase(folder, from[i]);
        if (!QFileInfo::exists(f))
            continue;
        const QString t = QDir(folder).filePath(to[i]);
        if (::rename(QFile::encodeName(f).constData(), QFile::encodeName(t).constData()) != 0) {
            for (qsizetype k = moved.size() - 1; k >= 0; --k)
                (void)::rename(QFile::encodeName(moved[k].second).constData(),
                               QFile::encodeName(moved[k].first).constData());
            throw DbError(fileMessage(f, QStringLiteral("cannot rename it to %1").arg(displayPath(t))));
        }
        moved.append({f, t});
    }
    if (QFileInfo::exists(QDir(folder).filePath(to[2]))) {
        // The production index names its table; keep that name right.
        MdxFile m;
        m.open(QDir(folder).filePath(to[2]), true);
        m.setDataFileName(newName.toLatin1());
    }
}

void deleteTable(const QString &folder, const QString &fileName) {
    const QString path = resolvePathNoCase(folder, fileName);
    DbFile guard;
    if (QFileInfo::exists(path)) {
        settlePack(path);
        guard = lockFree(path);
    }
    const QStringList names = companionNames(QFileInfo(path).fileName());
    for (int i = names.size() - 1; i >= 0; --i) {
        const QString p = resolvePathNoCase(folder, names[i]);
        if (QFileInfo::exists(p) && !QFile::remove(p))
            throw DbError(fileMessage(p, QStringLiteral("cannot delete the file")));
    }
}

} // namespace engine

} // namespace gb::dbase
