#include "store/stagedfiles.h"

#include "app/ignorederror.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <vector>

namespace gb::store {

using dbase::DbError;
using dbase::DbFile;

namespace {

Q_LOGGING_CATEGORY(lcStaged, "gearbook.store.staged", QtInfoMsg)

const QString kLockName = QStringLiteral("lock");

QString joined(const QString &folder, const QString &name) {
    return QDir(folder).filePath(name);
}

// The journal's lines: the file name, a tab, the set-aside name (may be empty).
QByteArray journalBytes(const QList<QPair<QString, QString>> &moves) {
    QByteArray out;
    for (const auto &m : moves)
        out += m.first.toUtf8() + '\t' + m.second.toUtf8() + '\n';
    return out;
}

// An open of a file about to be replaced or removed: closing it later, on the engine's closing
// thread, gives back the old file's cached pages there instead of in the rename or removal.
void holdOpen(const QString &path, std::vector<DbFile> &held) {
    if (!QFileInfo::exists(path))
        return;
    DbFile f;
    try {
        f.open(path, false);
    } catch (const DbError &e) {
        app::ignoreError("keeping a replaced file open until after the swap", e);
        return;
    }
    held.push_back(std::move(f));
}

} // namespace

StagedFiles::StagedFiles(const QString &targetFolder, const QString &name)
    : m_target(QDir::cleanPath(targetFolder)), m_scratch(joined(m_target, name + kScratchSuffix)) {
    if (!QDir().mkpath(m_target))
        throw DbError(QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(m_target)));
    // An older set of this name: finished when it was committed, else thrown away. A live one
    // keeps its lock and makes this one fail.
    settle(m_target);
    if (QFileInfo::exists(m_scratch))
        throw DbError(QStringLiteral("%1: the folder is in use by another process")
                          .arg(QDir::toNativeSeparators(m_scratch)));
    if (!QDir().mkpath(m_scratch))
        throw DbError(
            QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(m_scratch)));
    m_lock = std::make_unique<DbFile>();
    m_lock->open(joined(m_scratch, kLockName), true, true);
    if (!m_lock->tryLock(0, 1, DbFile::LockKind::Exclusive))
        throw DbError(QStringLiteral("%1: the folder is in use by another process")
                          .arg(QDir::toNativeSeparators(m_scratch)));
}

StagedFiles::~StagedFiles() {
    if (!m_committed && m_lock) {
        m_lock.reset();
        removeScratch(m_scratch);
    }
}

QString StagedFiles::scratchPath(const QString &fileName) const {
    return joined(m_scratch, fileName);
}

void StagedFiles::replace(const QString &fileName, const QString &setAsideName) {
    m_moves.append({fileName, setAsideName});
}

void StagedFiles::replaceAll() {
    const QStringList names = QDir(m_scratch).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &n : names)
        if (n != kLockName)
            replace(n);
}

void StagedFiles::commit() {
    qCDebug(lcStaged) << "committing" << QDir::toNativeSeparators(m_scratch);
    // Every new file is on disk before the journal says the set is whole.
    for (const Move &m : std::as_const(m_moves)) {
        DbFile f;
        f.open(scratchPath(m.fileName), true);
        f.sync();
    }
    // Older set-aside files go first: the set-aside names must be free when the moves start.
    std::vector<DbFile> replaced;
    for (const Move &m : std::as_const(m_moves))
        if (!m.setAside.isEmpty()) {
            const QString old = dbase::resolvePathNoCase(m_target, m.setAside);
            holdOpen(old, replaced);
            DbFile::removeFile(old);
        }
    QList<QPair<QString, QString>> lines;
    for (const Move &m : std::as_const(m_moves))
        lines.append({m.fileName, m.setAside});
    const QString tmp = scratchPath(kJournalName + QStringLiteral(".tmp"));
    {
        DbFile j;
        j.open(tmp, true, true);
        j.write(0, journalBytes(lines));
        j.sync();
    }
    DbFile::replaceFile(tmp, scratchPath(kJournalName));
    DbFile::syncFolder(m_scratch);
    m_committed = true;
    carryOut(m_target, m_scratch, m_moves, &replaced);
    m_lock.reset();
    removeScratch(m_scratch);
    for (DbFile &f : replaced)
        DbFile::closeLater(std::move(f));
}

void StagedFiles::carryOut(const QString &target, const QString &scratch, const QList<Move> &moves,
                           std::vector<DbFile> *replaced) {
    for (const Move &m : moves) {
        const QString from = joined(scratch, m.fileName);
        if (!QFileInfo::exists(from))
            continue; // moved before
        const QString to = dbase::resolvePathNoCase(target, m.fileName);
        if (!m.setAside.isEmpty() && QFileInfo::exists(to) && !dbase::fileExistsNoCase(target, m.setAside))
            DbFile::replaceFile(to, joined(target, m.setAside));
        if (replaced)
            holdOpen(to, *replaced);
        DbFile::replaceFile(from, QFileInfo::exists(to) ? to : joined(target, m.fileName));
    }
    DbFile::syncFolder(target);
}

void StagedFiles::removeScratch(const QString &scratch) {
    QDir dir(scratch);
    if (!dir.exists())
        return;
    if (!dir.removeRecursively())
        qCWarning(lcStaged) << "cannot remove the scratch folder" << QDir::toNativeSeparators(scratch);
}

QStringList StagedFiles::settle(const QString &targetFolder) {
    QStringList finished;
    const QDir dir(targetFolder);
    if (!dir.exists())
        return finished;
    const QStringList sets = dir.entryList({QStringLiteral("*") + kScratchSuffix},
                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &s : sets) {
        const QString scratch = dir.filePath(s);
        DbFile lock;
        const QString lockPath = joined(scratch, kLockName);
        try {
            if (QFileInfo::exists(lockPath)) {
                lock.open(lockPath, true);
                if (!lock.tryLock(0, 1, DbFile::LockKind::Exclusive))
                    continue; // being made right now
            }
            const QString journal = joined(scratch, kJournalName);
            if (QFileInfo::exists(journal)) {
                DbFile j;
                j.open(journal, false);
                const QByteArray bytes = j.readExact(0, j.size());
                QList<Move> moves;
                for (const QByteArray &line : bytes.split('\n')) {
                    if (line.isEmpty())
                        continue;
                    const int tab = line.indexOf('\t');
                    if (tab < 0)
                        continue;
                    const QString name = QString::fromUtf8(line.left(tab));
                    // Only plain names of this folder: a journal never moves anything elsewhere.
                    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
                        continue;
                    moves.append({name, QString::fromUtf8(line.mid(tab + 1))});
                }
                carryOut(targetFolder, scratch, moves);
                finished << s.chopped(kScratchSuffix.size());
                qCInfo(lcStaged) << "finished the interrupted replacement"
                                 << QDir::toNativeSeparators(scratch);
            }
        } catch (const DbError &e) {
            // Left for the next try; what it would have replaced stays as it is meanwhile.
            qCWarning(lcStaged) << "cannot finish" << QDir::toNativeSeparators(scratch) << e.message();
            continue;
        }
        lock.close();
        removeScratch(scratch);
    }
    return finished;
}

} // namespace gb::store
