/*
 * Runs the maintenance jobs on the current database: reindex, dropping index tags, pack, deleting
 * all or the shown records, repair, backup, restore and verify. Jobs that rewrite the data table
 * go through withExclusiveUse(), which closes the shared data table, reopens it exclusively, runs
 * the job and reopens it shared. Repair, backup and restore build their files in a StagedFiles
 * scratch folder and commit them at the end. Backups carry an XXH128 checksum list that restore
 * and verify check. Each job returns a Result, and most write the outcome to the maintenance log.
 */
#include "store/maintenance.h"

#include "app/ignorederror.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"
#include "store/database.h"
#include "store/maintenancelog.h"
#include "store/reminderstamps.h"
#include "store/sha256.h"
#include "store/stagedfiles.h"
#include "store/tableschema.h"
#include "store/xxh128.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace gb::store {

using dbase::DbError;
using dbase::DbFile;
using dbase::DbfTable;

namespace {

Q_LOGGING_CATEGORY(lcMaintenance, "gearbook.store.maintenance")

constexpr int kExclusiveTries = 10;
// Up to 10 exclusive opens are tried, 50 ms apart: at most nine pauses, 450 ms, before
// kNeedsExclusive is reported.
constexpr int kExclusivePauseMs = 50;
// Small enough to stay in the processor's cache between reading and hashing it.
constexpr int kHashPiece = 128 * 1024;

QString companion(const QString &fileName, const char *extension) {
    // Gives the table name's stem with another extension, as used for the .dbt and .mdx companions
    // of a table.
    return dbase::engine::stem(fileName) + QLatin1String(extension);
}

// The table, memo and index files of a table, as named in its folder.
QStringList tableFiles(const QString &folder, const QString &fileName) {
    QStringList out;
    // The empty extension stands for the table file itself. Names are matched regardless of case
    // and returned as spelled on disk; missing files are left out.
    for (const char *ext : {"", ".dbt", ".mdx"}) {
        const QString name = *ext ? companion(fileName, ext) : fileName;
        if (dbase::fileExistsNoCase(folder, name))
            out << QFileInfo(dbase::resolvePathNoCase(folder, name)).fileName();
    }
    return out;
}

// The lookup lists of a folder: list1.dbf, list2.dbf, ... up to the first one missing.
QStringList listTables(const QString &folder) {
    QStringList out;
    // The numbering must be unbroken: with list1 and list3 present, only list1 is returned.
    for (int k = 1;; ++k) {
        const QString name = QStringLiteral("list%1.dbf").arg(k);
        if (!dbase::fileExistsNoCase(folder, name))
            break;
        out << name;
    }
    return out;
}

// A whole file copied through the engine's file layer, flushed to disk.
void copyFile(const QString &from, const QString &to) {
    DbFile in;
    in.open(from, false);
    DbFile out;
    out.open(to, true, true);
    // The whole source, from offset 0 to its size, is copied and then synced.
    out.copyFrom(in, 0, in.size());
    out.sync();
}

// The hashes a checksum list holds: XXH3's 128 bits in the lists written now, SHA-256 in those
// of older backups.
enum class Checksum { Xxh128, Sha256 };

constexpr qsizetype hexLength(Checksum kind) {
    // This is the length of the hex digest, and so the position where the two-space separator must
    // stand in a checksum line: 32 for XXH128, 64 for SHA-256.
    return kind == Checksum::Xxh128 ? 32 : 64;
}

template <class Hash> QByteArray hashOfFile(const DbFile &in) {
    Hash hash;
    const int64_t size = in.size();
    QByteArray buf;
    // The file is read in kHashPiece pieces with a shorter last one, so a 300 KiB file is hashed
    // as 128, 128 and 44 KiB.
    for (int64_t off = 0; off < size; off += kHashPiece) {
        const int64_t n = std::min<int64_t>(kHashPiece, size - off);
        buf.resize(qsizetype(n));
        in.readExact(off, buf.data(), n);
        hash.addData(buf);
    }
    return hash.hexResult();
}

QByteArray hashOf(const QString &path, Checksum kind) {
    DbFile in;
    in.open(path, false);
    return kind == Checksum::Xxh128 ? hashOfFile<Xxh128>(in) : hashOfFile<Sha256>(in);
}

// The hash of each file, or what kept it from being read. With a second core two files are
// hashed at a time, the largest first.
struct FileSum {
    QByteArray hex;
    std::exception_ptr error;
};
std::vector<FileSum> hashesOfFiles(const QStringList &paths, Checksum kind) {
    std::vector<FileSum> out(size_t(paths.size()));
    std::vector<qsizetype> order(size_t(paths.size()));
    // order holds indexes into paths, sorted by file size with the largest first, so a big file is
    // not left to the end of the run; stable_sort keeps equal sizes in list order.
    std::iota(order.begin(), order.end(), 0);
    std::vector<qint64> sizes;
    for (const QString &p : paths)
        sizes.push_back(QFileInfo(p).size());
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    // Each thread takes the next index from this counter, so no file is hashed twice and each
    // result lands in its own slot of out.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < order.size();) {
            const qsizetype i = order[k];
            // Errors are kept per file instead of thrown, so one unreadable file does not stop the
            // others; the caller decides what an error means.
            try {
                out[size_t(i)].hex = hashOf(paths.at(i), kind);
            } catch (...) {
                out[size_t(i)].error = std::current_exception();
            }
        }
    };
    std::jthread helper;
    // A helper thread is only started when there is more than one file and more than one core.
    if (paths.size() > 1 && QThread::idealThreadCount() > 1) {
        try {
            helper = std::jthread(work);
        } catch (const std::system_error &e) {
            // No second thread to be had: this one hashes them all.
            qCInfo(lcMaintenance, "hashing without a second thread: %s", e.what());
        }
    }
    // This thread works through the same order alongside the helper, then waits for it.
    work();
    if (helper.joinable())
        helper.join();
    return out;
}

// Hashes files on a thread of its own as a copy hands them over, so that the checksums are
// taken while the rest is copied. Without a thread to be had it hashes them when asked.
class HashQueue {
public:
    explicit HashQueue(Checksum kind) : m_kind(kind) {
        // On a single core no thread is started, and take() hashes every file itself.
        if (QThread::idealThreadCount() < 2)
            return;
        try {
            m_thread = std::thread(&HashQueue::run, this);
        } catch (const std::system_error &e) {
            qCInfo(lcMaintenance, "hashing without a second thread: %s", e.what());
        }
    }
    ~HashQueue() { finish(); }
    HashQueue(const HashQueue &) = delete;
    HashQueue &operator=(const HashQueue &) = delete;

    // A file whose content is final.
    void add(const QString &path) {
        {
            const std::lock_guard lock(m_mutex);
            // Only the deque is touched under the lock; the wake-up is sent after the lock is
            // released.
            m_pending.push_back(path);
        }
        m_wake.notify_one();
    }

    // Waits for every file handed over: their hashes (or what kept one from being read) by file
    // name.
    QHash<QString, FileSum> take() {
        // The thread is joined first, so m_done is complete and no longer written when it is
        // taken.
        finish();
        const QHash<QString, FileSum> done = std::exchange(m_done, {});
        // What no thread took: hashed here.
        QStringList rest(m_pending.begin(), m_pending.end());
        m_pending.clear();
        const std::vector<FileSum> sums = hashesOfFiles(rest, m_kind);
        QHash<QString, FileSum> out = done;
        for (qsizetype i = 0; i < rest.size(); ++i)
            out.insert(QFileInfo(rest.at(i)).fileName(), sums[size_t(i)]);
        return out;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // The thread sleeps until a file arrives or finish() sets m_closing; once closing, it
            // still hashes every pending file before the loop ends.
            m_wake.wait(lock, [this] { return m_closing || !m_pending.empty(); });
            // The queue can only be empty here when m_closing is set and nothing is left.
            if (m_pending.empty())
                return;
            const QString path = m_pending.front();
            m_pending.pop_front();
            // Hashing runs unlocked, so add() can queue more files meanwhile.
            lock.unlock();
            FileSum sum;
            try {
                sum.hex = hashOf(path, m_kind);
            } catch (...) {
                sum.error = std::current_exception();
            }
            lock.lock();
            m_done.insert(QFileInfo(path).fileName(), std::move(sum));
        }
    }

    // Lets the thread hash what it was given and end.
    void finish() {
        // With no thread (never started, or already joined) there is nothing to stop, which lets
        // both take() and the destructor call this.
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    const Checksum m_kind;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_pending;
    QHash<QString, FileSum> m_done;
    bool m_closing = false;
    std::thread m_thread;
};

// The checksum list of the files of a folder, in xxh128sum's format; hashes already taken (by
// file name) are used as they are.
QByteArray checksumList(const QString &folder, const QStringList &files,
                        const QHash<QString, FileSum> &taken) {
    QStringList paths;
    for (const QString &f : files)
        if (!taken.contains(f))
            paths << QDir(folder).filePath(f);
    const std::vector<FileSum> hashed = hashesOfFiles(paths, Checksum::Xxh128);
    QByteArray out;
    size_t next = 0;
    for (const QString &f : files) {
        // hashed follows the order of files less the taken ones, so next walks it in step. For
        // files a, b and c with b taken, hashed[0] is a and hashed[1] is c.
        const FileSum &sum = taken.contains(f) ? *taken.find(f) : hashed[next++];
        // A file that could not be hashed fails the whole list with its own error.
        if (sum.error)
            std::rethrow_exception(sum.error);
        // Each line holds the hex digest, two spaces and the file name.
        out += sum.hex + "  " + f.toUtf8() + '\n';
    }
    return out;
}

// The checksum list beside a backup of a table, and the hash it holds; an empty path when the
// backup has none (it was made before backups had them).
struct ChecksumList {
    QString path;
    Checksum kind = Checksum::Xxh128;
};
ChecksumList checksumListOf(const QString &folder, const QString &tableFileName) {
    // The .xxh128 list is preferred; the .sha256 list is used only when the former is absent.
    for (const auto &[name, kind] :
         {std::pair{Maintenance::checksumFileName(tableFileName), Checksum::Xxh128},
          std::pair{Maintenance::olderChecksumFileName(tableFileName), Checksum::Sha256}})
        if (const QString path = QDir(folder).filePath(name); QFileInfo::exists(path))
            return {path, kind};
    return {};
}

// The first file of a checksum list that is missing or does not match; empty when all match.
QString firstMismatch(const QString &folder, const QByteArray &list, Checksum kind) {
    // Each line's file, or (path empty) a line that fails as it stands.
    struct Entry {
        QString name;
        QString path;
        QByteArray expected;
    };
    std::vector<Entry> entries;
    QStringList paths;
    for (const QByteArray &line : list.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype sep = line.indexOf("  ");
        // The separator must sit right after a full digest, at 32 for XXH128 and 64 for SHA-256;
        // any other line fails as written.
        if (sep != hexLength(kind)) {
            entries.push_back({QString::fromUtf8(line), {}, {}});
            continue;
        }
        const QString name = QString::fromUtf8(line.mid(sep + 2));
        if (name.isEmpty()) {
            entries.push_back({QString::fromUtf8(line), {}, {}});
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        // A name with a slash, which would point into another folder, and a file that is gone both
        // fail by name.
        if (name.contains(QLatin1Char('/')) || !QFileInfo::exists(path)) {
            entries.push_back({name, {}, {}});
            continue;
        }
        // The expected digest is lower-cased before it is compared.
        entries.push_back({name, path, line.left(sep).toLower()});
        paths << path;
    }
    // Only lines naming an existing file are hashed, in list order, so the counter below walks
    // sums in step with those entries.
    const std::vector<FileSum> sums = hashesOfFiles(paths, kind);
    size_t hashed = 0;
    for (const Entry &e : entries) {
        // Entries are judged in list order, so the first failing line is the one reported, whether
        // it failed as written or by its hash.
        if (e.path.isEmpty())
            return e.name;
        const FileSum &sum = sums[hashed++];
        if (sum.error) {
            try {
                std::rethrow_exception(sum.error);
            } catch (const DbError &) {
                return e.name;
            }
        }
        if (sum.hex != e.expected)
            return e.name;
    }
    return QString();
}

bool hasRecordNumberTag(DbfTable &t) {
    // Both the name IDX0 (in any case) and the expression kDataTag0Expression must match; a tag
    // named IDX0 over another expression does not count.
    for (const dbase::TagInfo &tag : t.tags())
        if (tag.name.compare(QLatin1String("IDX0"), Qt::CaseInsensitive) == 0 &&
            tag.expression == kDataTag0Expression)
            return true;
    return false;
}

// The rows of a whole table less the deleted ones: from the index when it can tell.
int liveRecordCount(DbfTable &t) {
    if (hasRecordNumberTag(t))
        t.setCurrentTag(QStringLiteral("IDX0"));
    return int(t.recordCount());
}

// The highest record number of a table: from the record-number tag when it has one.
int64_t highestRecordNumber(DbfTable &t) {
    int64_t highest = 0;
    if (hasRecordNumberTag(t)) {
        t.setCurrentTag(QStringLiteral("IDX0"));
        // In IDX0 order the last row holds the highest record number; an empty table gives 0.
        t.last();
        if (t.hasRow())
            highest = t.asInteger(kRecordNumberColumn);
        return highest;
    }
    // Without that tag, every record is read in physical order.
    t.setCurrentTag(QString());
    for (t.first(); !t.eof(); t.next())
        highest = std::max(highest, t.asInteger(kRecordNumberColumn));
    return highest;
}

Maintenance::Result failure(const QString &message, const QStringList &details = {}) {
    Maintenance::Result r;
    r.message = message;
    // Failures carry a warning icon, and the details hold the engine's own messages.
    r.icon = Prompt::Icon::Warning;
    r.details = details;
    return r;
}

} // namespace

QString Maintenance::checksumFileName(const QString &tableFileName) {
    return dbase::engine::stem(tableFileName).toLower() + QStringLiteral(".xxh128");
}

QString Maintenance::olderChecksumFileName(const QString &tableFileName) {
    return dbase::engine::stem(tableFileName).toLower() + QStringLiteral(".sha256");
}

Maintenance::Maintenance(Database &database, MaintenanceLog &log, ReminderStamps *stamps,
                         QString databaseName)
    : m_db(database), m_log(log), m_stamps(stamps), m_name(std::move(databaseName)) {}

QString Maintenance::backupFolder() const {
    // The backup folder sits inside the current database folder.
    return app::Folders::join(m_db.folders().databaseFolder, kBackupFolderName);
}

void Maintenance::log(const QString &description) {
    // A log that cannot be written only raises a warning; the job's result is unaffected.
    if (!m_log.add(m_name, description))
        qCWarning(lcMaintenance) << "cannot write the maintenance log" << m_log.path();
}

void Maintenance::settleFolder(const QString &databaseFolder) {
    // Both the database folder and its backup folder are settled, since repair and restore stage
    // files in the first and backup in the second.
    StagedFiles::settle(databaseFolder);
    StagedFiles::settle(app::Folders::join(databaseFolder, kBackupFolderName));
}

QString Maintenance::databaseNameOf(Database &database) {
    try {
        DbfTable &catalog = database.catalog();
        // Returns the catalog's name column for this file, trimmed; otherwise, or on an error, the
        // file name.
        if (catalog.isOpen() && catalog.findKey(database.fileName()))
            return catalog.asString(kCatalogNameColumn).trimmed();
    } catch (const DbError &e) {
        app::ignoreError("reading the database's name", e);
    }
    return database.fileName();
}

int Maintenance::recordCountOf(DbfTable &table) {
    try {
        // A closed table or an engine error counts as 0 records, so the log line is still written.
        if (!table.isOpen())
            return 0;
        return int(table.recordCount());
    } catch (const DbError &e) {
        app::ignoreError("counting the records for the maintenance log", e);
        return 0;
    }
}

// Returns true only when the exclusive open succeeded and work ran without an engine error.
bool Maintenance::withExclusiveUse(const std::function<void(DbfTable &)> &work, Result &result) {
    DbfTable &data = m_db.data();
    // The current tag and the open state are kept so the table comes back as it was.
    const QString tag = data.currentTag();
    const bool wasOpen = data.isOpen();
    // The program's own cursors stay released for the whole function and retake their rows when
    // aside is destroyed, after the shared reopen.
    Database::OwnCursorsAside aside(m_db);
    data.close();
    // The table is opened with no current tag; the remembered tag is set again before the shared
    // reopen.
    data.setCurrentTag(QString());
    bool opened = false;
    for (int attempt = 0; attempt < kExclusiveTries && !opened; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kExclusivePauseMs);
        // Each try goes through openTable() with exclusive set.
        opened = m_db.openTable(data, m_db.fileName(), true);
    }
    bool ok = false;
    if (!opened) {
        result.message = kNeedsExclusive;
        result.icon = Prompt::Icon::Error;
    } else {
        try {
            work(data);
            ok = true;
        } catch (const DbError &e) {
            result.message = e.message();
            result.icon = Prompt::Icon::Error;
        }
    }
    data.close();
    data.setExclusive(false);
    data.setCurrentTag(tag);
    // The table is reopened shared only if it was open before the job. A failed reopen only raises
    // a warning, and the result still reports the job.
    if (wasOpen && !m_db.openTable(data, m_db.fileName(), false))
        qCWarning(lcMaintenance) << "the data table could not be opened again" << m_db.fileName();
    return ok;
}

void Maintenance::packCatalog() {
    // The catalog's deleted rows are only wasted space: when others have it open, it waits.
    DbfTable &catalog = m_db.catalog();
    const QString tag = catalog.currentTag();
    catalog.close();
    // A failed exclusive open or pack is ignored, and the catalog is reopened shared either way.
    catalog.setExclusive(true);
    try {
        catalog.open();
        catalog.pack(true);
    } catch (const DbError &e) {
        app::ignoreError("packing the catalog", e);
    }
    catalog.close();
    catalog.setExclusive(false);
    catalog.setCurrentTag(tag);
    try {
        // A failed reopen leaves the catalog closed; setCounter() opens it again when it needs it.
        catalog.open();
    } catch (const DbError &e) {
        qCWarning(lcMaintenance) << "the catalog could not be opened again" << e.message();
    }
}

void Maintenance::setCounter(int64_t counter) {
    DbfTable &catalog = m_db.catalog();
    try {
        if (!catalog.isOpen())
            catalog.open();
        // A file with no catalog row gets one, with its file name also used as its name.
        if (!catalog.findKey(m_db.fileName())) {
            catalog.append();
            catalog.setString(kCatalogFileColumn, m_db.fileName());
            catalog.setString(kCatalogNameColumn, m_db.fileName());
        } else {
            catalog.edit();
        }
        catalog.setInteger(kCatalogCounterColumn, counter);
        catalog.post();
    } catch (const DbError &e) {
        // The cancel drops a half-made append or edit, so the catalog does not stay holding the
        // row.
        catalog.cancel();
        qCWarning(lcMaintenance) << "the record counter could not be set" << e.message();
    }
}

Maintenance::Result Maintenance::rebuild(const std::function<void(DbfTable &)> &work, const QString &done) {
    Result r;
    if (!withExclusiveUse(work, r))
        return r;
    // The catalog is packed and the reindex stamp set only after the job succeeded.
    packCatalog();
    if (m_stamps)
        m_stamps->markReindexDone();
    log(done);
    r.done = true;
    r.dataChanged = true;
    return r;
}

Maintenance::Result Maintenance::reindex() {
    // regenerateIndexes() rebuilds the data table's indexes from its tags.
    return rebuild([](DbfTable &t) { t.regenerateIndexes(); }, QStringLiteral("Database Reindexed."));
}

Maintenance::Result Maintenance::deleteIndexes() {
    Result r;
    const bool ok = withExclusiveUse(
        [](DbfTable &t) {
            t.refreshTags();
            // Tags are walked from the last one down and the list is read again after each delete,
            // so a delete never shifts a tag not yet visited. IDX0 and IDX1 are kept.
            for (qsizetype i = t.tags().size() - 1; i >= 0; --i) {
                const QString name = t.tags().value(i).name;
                if (name.compare(QLatin1String("IDX0"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("IDX1"), Qt::CaseInsensitive) == 0)
                    continue;
                try {
                    t.deleteTag(name);
                } catch (const DbError &e) {
                    // A tag that cannot be deleted is skipped, and the rest are still deleted.
                    app::ignoreError("deleting an index tag", e);
                }
                t.refreshTags();
            }
        },
        r);
    if (!ok)
        return r;
    log(QStringLiteral("Indexes Deleted."));
    r.done = true;
    r.dataChanged = true;
    // indexesReset tells the caller that the table's tags were changed.
    r.indexesReset = true;
    return r;
}

Maintenance::Result Maintenance::pack() {
    Result r = rebuild([](DbfTable &t) { t.pack(true); }, QStringLiteral("Database Packed."));
    // A failure to get exclusive use keeps its own message; any other failure points the user to
    // Repair Data File.
    if (!r.done && r.message != kNeedsExclusive)
        r.message +=
            QStringLiteral("\rThe database was not packed. Repair Data File keeps what can be read.");
    return r;
}

Maintenance::Result Maintenance::deleteAll() {
    Result r;
    // The records are counted before emptyTable(), after which the count would be 0.
    const int count = recordCountOf(m_db.data());
    if (!withExclusiveUse([](DbfTable &t) { t.emptyTable(); }, r))
        return r;
    r.done = true;
    r.records = count;
    r.message = kAllDeleted;
    r.dataChanged = true;
    log(QStringLiteral("All Records Deleted - %1 records.").arg(count));
    return r;
}

Maintenance::Result Maintenance::deleteShown() {
    Result r;
    DbfTable &data = m_db.data();
    int deleted = 0;
    try {
        for (;;) {
            // The loop relies on a deleted record dropping out of the rows it walks: first() then
            // finds the next one, and eof ends the loop.
            data.first();
            if (data.eof())
                break;
            data.edit();
            data.deleteRecord();
            ++deleted;
        }
        r.message = kShownDeleted;
    } catch (const DbError &e) {
        // On an error the job still counts as done, with the records deleted so far in the
        // message, the count and the log.
        data.cancel();
        r.message = e.message() + QStringLiteral("\r%1 records were deleted.").arg(deleted);
        r.icon = Prompt::Icon::Error;
    }
    r.done = true;
    r.records = deleted;
    r.dataChanged = true;
    log(QStringLiteral("Selected Records Deleted - %1 records.").arg(deleted));
    return r;
}

Maintenance::Result Maintenance::repair(const Progress &progress) {
    Result r;
    const QString folder = m_db.folders().databaseFolder;
    const QString fileName = m_db.fileName();
    // next ends one past the last number given. With 3 records left after the pack, they are
    // numbered 1, 2 and 3, next is 4, the counter is set to 4 and 3 records are reported.
    int64_t next = 1;
    QStringList lost;
    bool copied = false;
    const bool ok = withExclusiveUse(
        [&](DbfTable &data) {
            StagedFiles staged(folder, dbase::engine::stem(fileName).toLower());
            // The files as they are, damage and all, into the scratch folder; the salvage works
            // on the copy, so that the original stays untouched until the swap.
            for (const QString &f : tableFiles(folder, fileName))
                copyFile(QDir(folder).filePath(f), staged.scratchPath(f));
            DbfTable copy;
            copy.setFolder(staged.scratchFolder());
            copy.setFileName(fileName);
            copy.setExclusive(true);
            // The scratch copy is opened exclusively, and salvage() works on it.
            copy.open();
            const dbase::SalvageReport report = copy.salvage();
            // What could not be read is told by the original file's name.
            for (QString line : report.lost)
                lost << line.replace(QDir::toNativeSeparators(staged.scratchFolder()),
                                     QDir::toNativeSeparators(folder));
            // The pack drops deleted rows before the records are numbered.
            copy.pack(true);
            // The records are numbered again from 1 in the order they stand in the file.
            copy.setCurrentTag(QString());
            const int64_t total = copy.recordCount();
            // The renumbering is done in one batch, which is ended after the loop.
            copy.beginBatch();
            for (copy.first(); !copy.eof(); copy.next()) {
                copy.edit();
                copy.setInteger(kRecordNumberColumn, next);
                copy.post();
                // Progress is reported every 256 records. A false answer aborts with a DbError,
                // which withExclusiveUse() turns into the message, so repair reports a failure.
                if (progress && next % 256 == 0 && !progress(next, total))
                    throw DbError(QStringLiteral("cancelled"));
                ++next;
            }
            copy.endBatch();
            copy.close();
            // The salvaged table, memo and index files in scratch are staged; the second name
            // given to replace() is kSetAsideTable's stem with the file's suffix in upper case.
            for (const QString &f : tableFiles(staged.scratchFolder(), fileName)) {
                const QString ext = QFileInfo(f).suffix().toUpper();
                staged.replace(f, dbase::engine::stem(kSetAsideTable) + QLatin1Char('.') + ext);
            }
            staged.commit();
            data.close();
            // copied is set only after commit() has returned, so any exception before it makes
            // repair report a failure.
            copied = true;
        },
        r);
    if (!ok || !copied) {
        // Without exclusive use the result goes back as it is; any other failure becomes
        // kRepairFailed with the engine's message as a detail.
        if (r.message == kNeedsExclusive)
            return r;
        Result f = failure(kRepairFailed, QStringList{r.message});
        log(QStringLiteral("Database Repair Failed: %1").arg(r.message));
        return f;
    }
    // The catalog's counter continues right after the renumbered records.
    setCounter(next);
    r.done = true;
    r.records = int(next - 1);
    r.dataChanged = true;
    r.indexesReset = true;
    // failed and details list each value salvage() could not read, with paths shown under the
    // database folder.
    r.failed = int(lost.size());
    r.details = lost;
    if (lost.isEmpty()) {
        r.message = kRepaired;
        log(QStringLiteral("Database Repaired."));
    } else {
        r.message = QStringLiteral("%1 records could not be Recovered!").arg(lost.size());
        r.icon = Prompt::Icon::Warning;
        log(QStringLiteral("Database Repaired - %1 values could not be read.").arg(lost.size()));
        for (const QString &line : lost)
            log(QStringLiteral("Not recovered: %1").arg(line));
    }
    return r;
}

Maintenance::Result Maintenance::backup(const Progress &progress) {
    const QString folder = m_db.folders().databaseFolder;
    const QString fileName = m_db.fileName();
    const QString target = backupFolder();
    int records = 0;
    try {
        StagedFiles staged(target, dbase::engine::stem(fileName).toLower());
        // A progress callback that answers false cancels with an empty Result: done stays false
        // and nothing is logged.
        if (progress && !progress(0, 2))
            return {};
        // Each file is hashed as soon as it is copied, beside the copy of the next.
        HashQueue hashes(Checksum::Xxh128);
        const auto hashLater = [&hashes](const QString &copied) { hashes.add(copied); };
        // A copy as a shared open sees it: no writer half-way through a change.
        dbase::engine::copyTable(QDir(folder).filePath(fileName), staged.scratchPath(fileName), hashLater);
        {
            DbfTable copy;
            copy.setFolder(staged.scratchFolder());
            copy.setFileName(fileName);
            copy.setReadOnly(true);
            copy.open();
            // The record count for the log and the result comes from the staged copy, opened
            // read-only.
            records = liveRecordCount(copy);
        }
        for (const QString &list : listTables(folder))
            dbase::engine::copyTable(QDir(folder).filePath(list), staged.scratchPath(list), hashLater);
        if (progress && !progress(1, 2))
            return {};
        // The file list is taken before the checksum list is written, so the list never names
        // itself; the scratch lock file is left out.
        QStringList files = QDir(staged.scratchFolder()).entryList(QDir::Files, QDir::Name);
        files.removeAll(QStringLiteral("lock"));
        const QString sums = checksumFileName(fileName);
        {
            DbFile f;
            f.open(staged.scratchPath(sums), true, true);
            // take() waits for the hash thread, and checksumList() hashes any file it did not
            // take.
            f.write(0, checksumList(staged.scratchFolder(), files, hashes.take()));
        }
        for (const QString &f : files)
            staged.replace(f);
        // The checksum list is staged after every file it covers.
        staged.replace(sums);
        staged.commit();
        // The list of a backup made before stands for files that are no longer there.
        if (const QString older = QDir(target).filePath(olderChecksumFileName(fileName));
            QFileInfo::exists(older) && !QFile::remove(older))
            qCWarning(lcMaintenance) << "cannot remove the former checksum list" << older;
    } catch (const DbError &e) {
        // Only engine errors are caught here; a failure points to help topic 123, as a success
        // does.
        Result r = failure(kBackupFailed, QStringList{e.message()});
        r.helpTopic = 123;
        log(QStringLiteral("Backup Failed: %1").arg(e.message()));
        return r;
    }
    // The backup stamp is set only after a completed backup.
    if (m_stamps)
        m_stamps->markBackupDone();
    Result r;
    r.done = true;
    r.records = records;
    r.message = kBackedUp;
    r.helpTopic = 123;
    log(QStringLiteral("Database Backed Up - %1 records.").arg(records));
    return r;
}

Maintenance::Result Maintenance::restore(bool withLists, const Progress &progress) {
    const QString folder = m_db.folders().databaseFolder;
    const QString fileName = m_db.fileName();
    const QString source = backupFolder();
    // Both folders are settled before anything is checked.
    settleFolder(folder);
    // Without the table in the backup folder, nothing is started.
    if (!dbase::fileExistsNoCase(source, fileName))
        return failure(kBackupNotFound);
    // The backup is checked against its checksum list beside the copy below; nothing takes the
    // original's place before the check has passed.
    const ChecksumList sumsList = checksumListOf(source, fileName);
    std::future<QString> mismatch;
    if (!sumsList.path.isEmpty()) {
        QByteArray sums;
        try {
            DbFile f;
            f.open(sumsList.path, false);
            sums = f.readExact(0, f.size());
        } catch (const DbError &e) {
            // An unreadable checksum list refuses the restore as not found, with the engine's
            // message.
            return failure(kBackupNotFound, QStringList{e.message()});
        }
        const auto check = [source, sums, kind = sumsList.kind] { return firstMismatch(source, sums, kind); };
        try {
            // The check reads the backup on another thread while the copy below runs; without a
            // thread it is deferred and runs inside get().
            mismatch = std::async(std::launch::async, check);
        } catch (const std::system_error &e) {
            qCInfo(lcMaintenance, "checking the backup before copying it: %s", e.what());
            mismatch = std::async(std::launch::deferred, check);
        }
    }
    QString damaged;
    const auto checkPassed = [&] {
        // get() may be called once, after which the future is no longer valid, so later calls
        // reuse damaged. With no checksum list the check always passes.
        if (mismatch.valid())
            damaged = mismatch.get();
        return damaged.isEmpty();
    };
    Result r;
    int records = 0;
    int64_t highest = 0;
    bool restored = false;
    const bool ok = withExclusiveUse(
        [&](DbfTable &data) {
            StagedFiles staged(folder, dbase::engine::stem(fileName).toLower());
            if (progress && !progress(0, 2))
                throw DbError(QStringLiteral("cancelled"));
            dbase::engine::copyTable(QDir(source).filePath(fileName), staged.scratchPath(fileName));
            // The check is awaited after the table was copied and before anything is committed.
            if (!checkPassed())
                throw DbError(kBackupDamaged.arg(damaged));
            {
                // The copy must open and read whole before it takes the original's place.
                DbfTable copy;
                copy.setFolder(staged.scratchFolder());
                copy.setFileName(fileName);
                copy.setExclusive(true);
                copy.open();
                // A backup with its checksum list was checked when it was made and is whole now;
                // an older one is checked here.
                if (sumsList.path.isEmpty()) {
                    // A backup without a checksum list relies on the engine's own check of the
                    // copy.
                    const QStringList problems = copy.check();
                    if (!problems.isEmpty())
                        throw DbError(problems.join(QLatin1Char('\n')));
                }
                records = liveRecordCount(copy);
                // highest sets the record counter after the swap.
                highest = highestRecordNumber(copy);
            }
            if (withLists)
                for (const QString &list : listTables(source))
                    dbase::engine::copyTable(QDir(source).filePath(list), staged.scratchPath(list));
            if (progress && !progress(1, 2))
                throw DbError(QStringLiteral("cancelled"));
            const QStringList mine = tableFiles(staged.scratchFolder(), fileName);
            for (const QString &f : QDir(staged.scratchFolder()).entryList(QDir::Files, QDir::Name)) {
                if (f == QLatin1String("lock"))
                    continue;
                // The table's own files are staged with kSetAsideTable's stem and their upper-case
                // suffix as the second name; lists and any other file in scratch are staged as
                // they are.
                if (mine.contains(f))
                    staged.replace(f, dbase::engine::stem(kSetAsideTable) + QLatin1Char('.') +
                                          QFileInfo(f).suffix().toUpper());
                else
                    staged.replace(f);
            }
            staged.commit();
            data.close();
            restored = true;
        },
        r);
    // The check is asked again outside the job, so a damaged backup is reported as such even when
    // the job failed earlier for another reason.
    if (!checkPassed()) {
        log(QStringLiteral("Restore refused: %1 does not match its checksum.").arg(damaged));
        return failure(kBackupDamaged.arg(damaged));
    }
    if (!ok || !restored) {
        // Without exclusive use the result goes back unchanged; other failures report the backup
        // as not found, with the engine's message.
        if (r.message == kNeedsExclusive)
            return r;
        log(QStringLiteral("Restore Failed: %1").arg(r.message));
        return failure(kBackupNotFound, QStringList{r.message});
    }
    // Record numbers are never given twice: the counter stays above every restored number.
    int64_t counter = 0;
    try {
        DbfTable &catalog = m_db.catalog();
        if (catalog.isOpen() && catalog.findKey(fileName))
            counter = catalog.asInteger(kCatalogCounterColumn);
    } catch (const DbError &e) {
        app::ignoreError("reading the record counter", e);
    }
    // A counter of 120 with 150 as the highest restored number gives 151; a counter of 200 stays
    // 200.
    setCounter(std::max(counter, highest + 1));
    // The result is reset so that no message or icon from the job is carried over.
    r = Result();
    r.done = true;
    r.records = records;
    r.message = kRestored;
    r.dataChanged = true;
    r.indexesReset = true;
    log(QStringLiteral("Database Restored from backup - %1 records.").arg(records));
    return r;
}

Maintenance::Result Maintenance::verify() {
    Result r;
    const QString folder = m_db.folders().databaseFolder;
    // Each table is opened read-only. Every problem check() finds is listed with the table's path;
    // an engine error that stops the check adds its message as it is.
    auto checkTable = [&](const QString &tableFolder, const QString &fileName) {
        DbfTable t;
        t.setFolder(tableFolder);
        t.setFileName(fileName);
        t.setReadOnly(true);
        const QString shown = QDir::toNativeSeparators(QDir(tableFolder).filePath(fileName));
        try {
            t.open();
            for (const QString &p : t.check())
                r.details << shown + QStringLiteral(": ") + p;
        } catch (const DbError &e) {
            r.details << e.message();
        }
    };
    checkTable(folder, m_db.fileName());
    // The catalog is checked under kCatalogTemplate's name in the database folder.
    checkTable(folder, kCatalogTemplate);
    for (const QString &list : listTables(folder))
        checkTable(folder, list);
    const QString source = backupFolder();
    // The backup is checked only when its table exists, and its files are checked against the
    // checksum list when it has one.
    if (dbase::fileExistsNoCase(source, m_db.fileName())) {
        checkTable(source, m_db.fileName());
        if (const ChecksumList list = checksumListOf(source, m_db.fileName()); !list.path.isEmpty()) {
            try {
                DbFile f;
                f.open(list.path, false);
                if (const QString bad = firstMismatch(source, f.readExact(0, f.size()), list.kind);
                    !bad.isEmpty())
                    r.details << QStringLiteral(
                                     "%1: does not match the checksum taken when the backup was made")
                                     .arg(QDir::toNativeSeparators(QDir(source).filePath(bad)));
            } catch (const DbError &e) {
                r.details << e.message();
            }
        }
    }
    r.done = true;
    // Every detail counts as one failure. The message joins them with carriage returns under a
    // warning, or is kVerifiedClean with an information icon.
    r.failed = int(r.details.size());
    r.message = r.details.isEmpty() ? kVerifiedClean : r.details.join(QLatin1Char('\r'));
    r.icon = r.details.isEmpty() ? Prompt::Icon::Information : Prompt::Icon::Warning;
    return r;
}

} // namespace gb::store
