#include "store/database.h"

#include "app/ignorederror.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfheader.h"
#include "platform/dbase/dbfile.h"
#include "store/catalog.h"
#include "store/maintenance.h"
#include "store/tableschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>

namespace gb::store {

using dbase::DbError;
using dbase::DbfTable;
using dbase::DbLockError;

namespace {

int g_retryPauseMs = 30;

QString stemOf(const QString &fileName) {
    return dbase::engine::stem(fileName);
}

// stem + ext with the letter case of the table file name's own extension
QString companion(const QString &fileName, const char *lowerExt) {
    const bool upper = fileName.endsWith(QLatin1String(".DBF"));
    const QString ext = QString::fromLatin1(lowerExt);
    return stemOf(fileName) + (upper ? ext.toUpper() : ext);
}

} // namespace

Database::Database(app::Folders &folders) : m_folders(folders) {}

Database::~Database() {
    closeDatabase();
}

void Database::setRetryPauseForTesting(int milliseconds) {
    g_retryPauseMs = milliseconds;
}

// ---------------------------------------------------------------- table files

bool Database::createTableFromTemplate(const QString &folder, const QString &fileName, bool keepTags) {
    try {
        if (dbase::fileExistsNoCase(folder, fileName))
            deleteTableFiles(folder, fileName);
        dbase::engine::copyTable(app::Folders::join(m_folders.programFolder, kDataTemplate),
                                 app::Folders::join(folder, fileName));
        if (!keepTags) {
            DbfTable t;
            t.setFolder(folder);
            t.setFileName(fileName);
            t.setExclusive(true);
            t.open();
            t.refreshTags();
            const auto tags = t.tags();
            for (qsizetype i = tags.size() - 1; i >= 0; --i)
                t.deleteTag(tags[i].name);
        }
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool Database::createCatalog(const QString &folder) {
    try {
        dbase::engine::copyTable(app::Folders::join(m_folders.programFolder, kCatalogTemplate),
                                 app::Folders::join(folder, QStringLiteral("master.dbf")));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void Database::deleteTableFiles(const QString &folder, const QString &fileName) {
    for (const char *ext : {".dbf", ".dbt", ".mdx"}) {
        const QString path = dbase::resolvePathNoCase(folder, stemOf(fileName) + QLatin1String(ext));
        QFile::remove(path);
    }
}

bool Database::copyWholeFile(const QString &from, const QString &to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile::remove(to);
    return in.copy(to);
}

// ---------------------------------------------------------------- opening

Database::OwnCursorsAside::OwnCursorsAside(Database &database) : m_db(database) {
    if (m_db.m_ownCursorsAside++ == 0 && m_db.m_ownCursors.letGo)
        m_db.m_ownCursors.letGo();
}

Database::OwnCursorsAside::~OwnCursorsAside() {
    if (--m_db.m_ownCursorsAside == 0 && m_db.m_ownCursors.retake)
        m_db.m_ownCursors.retake();
}

bool Database::openTable(DbfTable &table, const QString &fileName, bool exclusive) {
    m_lastOpenLocked = false;
    if (!dbase::fileExistsNoCase(m_folders.databaseFolder, fileName))
        return false;
    if (table.isOpen())
        table.close();
    table.setFolder(m_folders.databaseFolder);
    table.setFileName(fileName);
    table.setExclusive(exclusive);
    if (openWithIndexRepair(table, true))
        return true;
    for (int failures = 1;; ++failures) {
        if (failures > kSilentRetries) {
            if (exclusive)
                return false;
            if (!prompt().yesNo(retryQuestion(fileName), Prompt::Icon::Warning))
                return false;
        } else if (g_retryPauseMs > 0) {
            QThread::msleep(g_retryPauseMs);
        }
        if (openWithIndexRepair(table, true))
            return true;
    }
}

bool Database::openWithIndexRepair(DbfTable &table, bool allowRegenerate) {
    if (table.isOpen())
        return true;
    try {
        table.open();
        return true;
    } catch (const DbLockError &) {
        // Someone else holds the table: nothing is wrong with its files.
        m_lastOpenLocked = true;
        return false;
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e);
    }
    // The index of a table that others have open is theirs too: it is never replaced under
    // them.
    if (dbase::engine::isInUse(table.folder(), table.fileName())) {
        m_lastOpenLocked = true;
        return false;
    }
    try {
        repairProductionIndex(table);
        if (allowRegenerate) {
            const bool wasExclusive = table.isExclusive();
            table.close();
            const QString tag = table.currentTag();
            table.setCurrentTag(QString());
            table.setExclusive(true);
            try {
                table.open();
                table.regenerateIndexes();
            } catch (const DbError &) {
                table.close();
                table.setExclusive(wasExclusive);
                table.setCurrentTag(tag);
                return false;
            }
            table.close();
            table.setExclusive(wasExclusive);
            table.setCurrentTag(tag);
        }
        table.open();
        return true;
    } catch (const DbLockError &) {
        m_lastOpenLocked = true;
        return false;
    } catch (const DbError &) {
        return false;
    }
}

void Database::repairProductionIndex(DbfTable &table) {
    const QString folder = table.folder();
    const QString name = table.fileName();
    const QString stem = stemOf(name);
    const QString target = app::Folders::join(folder, companion(name, ".mdx"));
    {
        // Whatever index comes in is built again from the rows at the next open, even if the
        // regeneration below does not happen: the table's "change under way" flag says so.
        QFile dbf(dbase::resolvePathNoCase(folder, name));
        if (dbf.open(QIODevice::ReadWrite) && dbf.size() > dbase::DbfHeader::kOffsetIncomplete &&
            dbf.seek(dbase::DbfHeader::kOffsetIncomplete))
            dbf.write("\x01", 1);
    }
    QFile::remove(dbase::resolvePathNoCase(folder, stem + QStringLiteral(".mdx")));
    const QString upper = name.toUpper();
    if (upper == QLatin1String("DATA.DBF") || upper == QLatin1String("MASTER.DBF")) {
        const QString tmpl =
            dbase::resolvePathNoCase(m_folders.programFolder, stemOf(upper) + QStringLiteral(".MDX"));
        if (QFileInfo::exists(tmpl))
            copyWholeFile(tmpl, target);
        return;
    }
    // Any other table: its index comes from a scratch copy of the data template.
    const QString program = m_folders.programFolder;
    try {
        if (dbase::fileExistsNoCase(program, name))
            deleteTableFiles(program, name);
    } catch (const DbError &e) {
        app::ignoreError(Q_FUNC_INFO, e); // a leftover scratch copy is replaced below
    }
    if (createTableFromTemplate(program, name, true)) {
        copyWholeFile(dbase::resolvePathNoCase(program, stem + QStringLiteral(".mdx")), target);
        deleteTableFiles(program, name);
    }
}

void Database::computeColumnSets() {
    m_stringColumns.clear();
    m_memoColumns.clear();
    m_blobColumns.clear();
    m_decimals.clear();
    for (int c = 0; c < m_data.fieldCount(); ++c) {
        const char type = m_data.field(c).type;
        m_decimals.append(m_data.field(c).decimals);
        if (c < kFirstFieldColumn)
            continue;
        if (type == 'C')
            m_stringColumns.append(c);
        else if (type == 'M')
            m_memoColumns.append(c);
        else if (type == 'B' || type == 'G')
            m_blobColumns.append(c);
    }
}

bool Database::openDatabase() {
    const QString folder = m_folders.databaseFolder;
    // A backup, restore or repair cut off by a crash is finished (or its scratch files removed)
    // before anything of the folder is opened.
    Maintenance::settleFolder(folder);

    // 1. the catalog
    if (!openTable(m_catalog, QStringLiteral("master.dbf"), false)) {
        if (m_lastOpenLocked)
            return false; // in use elsewhere; a new catalog would replace a good one
        createCatalog(folder);
        m_catalog.setFolder(folder);
        m_catalog.setFileName(QStringLiteral("master.dbf"));
        m_catalog.setCurrentTag(QStringLiteral("IDX0"));
        try {
            m_catalog.open();
        } catch (const DbError &) {
            prompt().error(kCannotOpenCatalog);
            return false;
        }
    }
    try {
        if (m_catalog.currentTag() != QLatin1String("IDX0"))
            m_catalog.setCurrentTag(QStringLiteral("IDX0"));
    } catch (const DbError &) {
        prompt().error(kCannotOpenCatalog);
        return false;
    }

    // 2. the copy buffer, always with its one row
    if (!openTable(m_copy, QStringLiteral("copy.dbf"), false)) {
        if (m_lastOpenLocked)
            return false;
        try {
            if (!createTableFromTemplate(folder, QStringLiteral("copy.dbf"), false))
                throw DbError(QStringLiteral("copy.dbf"));
            m_copy.setFolder(folder);
            m_copy.setFileName(QStringLiteral("copy.dbf"));
            m_copy.setExclusive(false);
            m_copy.open();
        } catch (const DbError &) {
            prompt().error(kCannotOpenCopyBuffer);
            return false;
        }
    }
    try {
        m_copy.first();
        if (m_copy.eof()) {
            m_copy.append();
            m_copy.post();
        }
    } catch (const DbError &) {
        prompt().error(kCannotOpenCopyBuffer);
        return false;
    }

    // 3. the data table
    if (!openDataTable())
        return false;

    // 5. the catalog entry
    try {
        // Found whatever its letter case; added under the catalog's lock, so that two users
        // opening a new database at once add it once.
        Catalog(m_catalog).ensureEntry(m_fileName);
    } catch (const DbError &) {
        prompt().error(kCannotOpenCatalog);
        return false;
    }
    m_data.afterInsert = [this](DbfTable &t) { assignRecordNumber(t); };
    m_startingUp = false;
    return true;
}

bool Database::openDataTable() {
    m_data.setCurrentTag(QString());
    const QString folder = m_folders.databaseFolder;
    const bool hasMemo = dbase::fileExistsNoCase(folder, companion(m_fileName, ".dbt"));
    bool opened = hasMemo && openTable(m_data, m_fileName, false);
    if (opened) {
        try {
            m_data.refreshTags();
            computeColumnSets();
            if (afterDataOpened)
                afterDataOpened(false);
            return true;
        } catch (const DbError &) {
            m_data.close();
            opened = false;
        }
    }
    if (m_lastOpenLocked)
        return false; // held by someone else: the table is sound, so it is not set aside
    return setAsideAndCreate();
}

bool Database::setAsideAndCreate() {
    const QString folder = m_folders.databaseFolder;
    m_data.close();
    if (dbase::engine::isInUse(folder, m_fileName))
        return false; // others have it open: it is not ours to set aside

    const QStringList exts = {QStringLiteral(".dbf"), QStringLiteral(".dbt"), QStringLiteral(".mdx")};
    auto anyExists = [&](const QString &stem) {
        for (const QString &e : exts)
            if (dbase::fileExistsNoCase(folder, stem + e))
                return true;
        return false;
    };
    // Only a table that is there is set aside, and only then is the user told; a database seen
    // for the first time is simply made.
    const bool setAside = anyExists(stemOf(m_fileName));
    if (setAside)
        prompt().warning(kSetAside);

    // An older set-aside table is kept under the first free numbered name, so that nothing is
    // ever overwritten.
    const QString bad = QStringLiteral("bad$$$");
    if (setAside && anyExists(bad)) {
        int n = 1;
        while (anyExists(bad + QString::number(n)))
            ++n;
        for (const QString &e : exts) {
            const QString from = dbase::resolvePathNoCase(folder, bad + e);
            if (QFileInfo::exists(from) &&
                !QFile::rename(from, app::Folders::join(folder, bad + QString::number(n) + e))) {
                prompt().error(kCannotOpenNew);
                return false;
            }
        }
    }
    for (const QString &e : exts) {
        const QString from = dbase::resolvePathNoCase(folder, stemOf(m_fileName) + e);
        if (QFileInfo::exists(from) && !QFile::rename(from, app::Folders::join(folder, bad + e))) {
            // The table could not be set aside; it must not be replaced.
            prompt().error(kCannotOpenNew);
            return false;
        }
    }
    if (!createTableFromTemplate(folder, m_fileName, true)) {
        prompt().error(kCannotOpenNew);
        return false;
    }
    try {
        m_data.setFolder(folder);
        m_data.setFileName(m_fileName);
        m_data.setExclusive(false);
        m_data.setCurrentTag(QString());
        m_data.open();
        m_data.refreshTags();
        computeColumnSets();
        if (afterDataOpened)
            afterDataOpened(true);
    } catch (const DbError &) {
        m_data.close();
        prompt().error(kCannotOpenNew);
        return false;
    }
    return true;
}

void Database::closeDatabase() {
    m_copy.close();
    m_data.close();
    m_catalog.close();
}

bool Database::switchDatabase(const QString &fileName) {
    if (beforeSwitch)
        beforeSwitch();
    m_data.close();
    m_data.setCurrentTag(QString());
    m_catalog.close();
    m_copy.close();
    m_fileName = fileName;
    return openDatabase();
}

void Database::assignRecordNumber(DbfTable &table) {
    if (!table.isEmpty(kRecordNumberColumn))
        return;
    // The counter row is locked before it is read, so two users adding records at the same
    // moment never get the same number.
    for (int attempt = 0; !m_catalog.tryEdit(); ++attempt) {
        if (attempt >= 50) {
            m_catalog.edit(); // held too long: a failure now
            break;
        }
        QThread::msleep(20);
    }
    try {
        const auto c = static_cast<int64_t>(std::llround(m_catalog.asFloat(kCatalogCounterColumn)));
        table.setInteger(kRecordNumberColumn, c + 1);
        m_catalog.setInteger(kCatalogCounterColumn, c + 1);
        m_catalog.post();
    } catch (...) {
        m_catalog.cancel();
        throw;
    }
}

} // namespace gb::store
