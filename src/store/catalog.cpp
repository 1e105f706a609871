#include "store/catalog.h"

#include "app/folders.h"
#include "app/ignorederror.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/tablelocks.h"
#include "store/tableschema.h"

#include <QFile>
#include <QFileInfo>

namespace gb::store {

using dbase::DbError;
using dbase::DbfTable;

namespace {

// A byte of the catalog file above the engine's own locks: held while an entry is looked for
// and added.
constexpr uint64_t kEntryLockOffset = dbase::locks::kUpdate + 1;

const QString kCatalogTag = QStringLiteral("IDX0");

bool sameFile(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString numberedName(int n) {
    return QStringLiteral("data_") + QString::number(n) + QStringLiteral(".dbf");
}

// Any of the table's own files in the folder, whatever the letter case.
bool tableFilesExist(const QString &folder, const QString &fileName) {
    const QString stem = dbase::engine::stem(fileName);
    for (const char *ext : {".dbf", ".dbt", ".mdx"})
        if (dbase::fileExistsNoCase(folder, stem + QLatin1String(ext)))
            return true;
    return false;
}

// The first of the table's files that is still there; empty when none is.
QString remainingTableFile(const QString &folder, const QString &fileName) {
    const QString stem = dbase::engine::stem(fileName);
    for (const char *ext : {".dbf", ".dbt", ".mdx"}) {
        const QString path = dbase::resolvePathNoCase(folder, stem + QLatin1String(ext));
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- the entry lock

Catalog::EntryLock::EntryLock(const DbfTable &table) {
    try {
        m_file.open(table.path(), true, false, /*readOnlyFallback=*/true);
        if (m_file.isWritable()) {
            m_file.lockWait(kEntryLockOffset, 1, dbase::DbFile::LockKind::Exclusive);
            m_locked = true;
        }
    } catch (const DbError &e) {
        // Without the lock the entry is still looked for before it is added.
        app::ignoreError(Q_FUNC_INFO, e);
    }
}

Catalog::EntryLock::~EntryLock() {
    if (m_locked)
        m_file.unlock(kEntryLockOffset, 1);
    m_file.close();
}

// ---------------------------------------------------------------- reading

QVector<CatalogEntry> Catalog::entries() {
    QVector<CatalogEntry> out;
    for (m_table.first(); !m_table.eof(); m_table.next())
        out.append({m_table.asString(kCatalogFileColumn).trimmed(),
                    m_table.asString(kCatalogNameColumn).trimmed(),
                    m_table.asString(kCatalogDescriptionColumn).trimmed()});
    return out;
}

bool Catalog::find(const QString &fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return false;
    if (m_table.findKey(name))
        return true;
    // The key is the name as it was written; another letter case is found by reading the rows.
    for (m_table.first(); !m_table.eof(); m_table.next())
        if (sameFile(m_table.asString(kCatalogFileColumn), name))
            return true;
    return false;
}

std::optional<CatalogEntry> Catalog::entry(const QString &fileName) {
    if (!find(fileName))
        return std::nullopt;
    return CatalogEntry{m_table.asString(kCatalogFileColumn).trimmed(),
                        m_table.asString(kCatalogNameColumn).trimmed(),
                        m_table.asString(kCatalogDescriptionColumn).trimmed()};
}

QString Catalog::freeFileName() {
    QVector<QString> listed;
    for (const CatalogEntry &e : entries())
        listed.append(e.fileName.toLower());
    for (int n = 1; n <= kMaxTables; ++n) {
        const QString name = numberedName(n);
        // A file left on disk is never taken over by a new database.
        if (!listed.contains(name) && !tableFilesExist(folder(), name))
            return name;
    }
    return QString();
}

// ---------------------------------------------------------------- adding and changing

bool Catalog::appendEntry(const CatalogEntry &entry) {
    m_table.append();
    try {
        m_table.setString(kCatalogFileColumn, entry.fileName.left(kFileNameLength));
        m_table.setString(kCatalogNameColumn, entry.name);
        m_table.setString(kCatalogDescriptionColumn, entry.description.left(kDescriptionLength));
        m_table.setInteger(kCatalogCounterColumn, 1);
        m_table.post();
    } catch (...) {
        m_table.cancel();
        throw;
    }
    return m_table.findKey(entry.fileName.left(kFileNameLength));
}

void Catalog::ensureEntry(const QString &fileName) {
    if (find(fileName))
        return;
    // Another user may be adding the same entry: looked for again while no one else can.
    EntryLock lock(m_table);
    if (find(fileName))
        return;
    appendEntry({fileName, fileName, QString()});
}

QString Catalog::createDatabase(const QString &name, const QString &description,
                                const QString &templateFolder) {
    QString fileName;
    {
        EntryLock lock(m_table);
        fileName = freeFileName();
        if (fileName.isEmpty())
            return QString();
        appendEntry({fileName, name, description});
    }
    if (!dbase::fileExistsNoCase(folder(), fileName))
        dbase::engine::copyTable(app::Folders::join(templateFolder, kDataTemplate),
                                 app::Folders::join(folder(), fileName));
    find(fileName);
    return fileName;
}

bool Catalog::updateEntry(const QString &fileName, const QString &name, const QString &description) {
    if (!find(fileName))
        return false;
    m_table.edit();
    try {
        m_table.setString(kCatalogNameColumn, name);
        m_table.setString(kCatalogDescriptionColumn, description.left(kDescriptionLength));
        m_table.post();
    } catch (...) {
        m_table.cancel();
        throw;
    }
    return true;
}

// ---------------------------------------------------------------- deleting

bool Catalog::canDelete(const QString &fileName) {
    return !dbase::engine::isInUse(folder(), fileName);
}

QString Catalog::DeleteOutcome::message() const {
    switch (result) {
    case DeleteResult::Deleted: return kTableDeleted;
    case DeleteResult::InUse: return kTableInUse;
    case DeleteResult::NotListed: return kCannotDelete;
    case DeleteResult::FilesRemain: return filesRemainText(remainingFile);
    }
    return QString();
}

Catalog::DeleteOutcome Catalog::deleteDatabase(const QString &fileName) {
    DeleteOutcome outcome;
    if (!find(fileName)) {
        outcome.result = DeleteResult::NotListed;
        return outcome;
    }
    const QString listedName = m_table.asString(kCatalogFileColumn).trimmed();
    const QString dir = folder();

    // 1. the table's files, while no one has it open
    try {
        dbase::engine::deleteTable(dir, listedName);
    } catch (const dbase::DbLockError &) {
        outcome.result = DeleteResult::InUse;
        return outcome;
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // what stayed is found below
    }
    const QString remaining = remainingTableFile(dir, listedName);
    if (!remaining.isEmpty()) {
        outcome.result = DeleteResult::FilesRemain;
        outcome.remainingFile = remaining;
        return outcome;
    }
    // Its sort choice goes with it; so do its backup copies, as far as they can.
    QFile::remove(dbase::resolvePathNoCase(dir, dbase::engine::stem(listedName) + QStringLiteral(".idx")));
    const QString backup = app::Folders::join(dir, kBackupFolder);
    try {
        if (tableFilesExist(backup, listedName))
            dbase::engine::deleteTable(backup, listedName);
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }

    // 2. the entry, now that its table is gone
    if (!find(listedName)) {
        outcome.result = DeleteResult::Deleted; // someone else took the entry out meanwhile
        return outcome;
    }
    m_table.deleteRecord();
    outcome.result = DeleteResult::Deleted;

    // 3. the catalog's deleted rows go when no one else has it open
    packIfAlone();
    return outcome;
}

void Catalog::packIfAlone() {
    const QString tag = m_table.currentTag();
    m_table.close();
    m_table.setCurrentTag(QString());
    m_table.setExclusive(true);
    try {
        m_table.open();
        m_table.pack(true);
    } catch (const DbError &e) {
        // Others have the catalog open: the deleted rows stay until a later pack.
        app::ignoreError(Q_FUNC_INFO, e);
    }
    m_table.close();
    m_table.setCurrentTag(tag.isEmpty() ? kCatalogTag : tag);
    reopenShared();
}

void Catalog::reopenShared() {
    m_table.setExclusive(false);
    m_table.open();
}

} // namespace gb::store
