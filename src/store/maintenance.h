#pragma once

#include "app/prompt.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace gb::dbase {
class DbfTable;
}

namespace gb::store {

class Database;
class MaintenanceLog;
class ReminderStamps;

// The work on the open database as a whole: re-indexing, deleting tags, packing, emptying,
// repairing, backing up to and restoring from the BACKUP folder, and checking. Each function
// returns what to tell the user and writes the log; none shows a window.
//
// Files are replaced only once their replacements are whole on disk, in one step that a crash
// cannot cut in half (see StagedFiles): a backup, restore or repair stopped at any point leaves
// the data table and the previous backup as they were, or the work wholly done.
class Maintenance {
public:
    // Texts the user sees.
    static inline const QString kNeedsExclusive = QStringLiteral(
        "Function Failed!\rDatabase may be used by someone else - this function requires Exclusive Database "
        "Use.");
    static inline const QString kRepairFailed =
        QStringLiteral("Data File Repair Failed! Check if you have enough free disk space.");
    static inline const QString kBackupFailed =
        QStringLiteral("Backup Failed! Check if you have enough free disk space.");
    static inline const QString kBackupNotFound = QStringLiteral("Backup Data File not found!");
    static inline const QString kBackedUp =
        QStringLiteral("Database Backed Up Successfully.\rIMPORTANT: You should now copy all files from "
                       "BACKUP directory to a "
                       "diskette or backup media. You may have to use some compression or backup software.");
    static inline const QString kRepaired =
        QStringLiteral("Data File Repaired Successfully. The original file is saved as TEMP$$$.DBF");
    static inline const QString kRestored =
        QStringLiteral("Data File Restored Successfully. Original File Renamed To: TEMP$$$.DBF");
    static inline const QString kAllDeleted = QStringLiteral("All Records Deleted.");
    static inline const QString kShownDeleted = QStringLiteral("All Displayed Records Deleted.");
    static inline const QString kBackupDamaged = QStringLiteral(
        "The backup is damaged and was not restored: %1 does not match the checksum taken when it "
        "was made.");
    static inline const QString kVerifiedClean = QStringLiteral("No problems found.");

    // The name a repaired or restored table's former files keep.
    static inline const QString kSetAsideTable = QStringLiteral("TEMP$$$.DBF");
    static inline const QString kBackupFolderName = QStringLiteral("BACKUP");
    // The checksum list written beside a backup: xxh128sum's format.
    static QString checksumFileName(const QString &tableFileName);
    // The list of backups made before, in sha256sum's format; it is still read.
    static QString olderChecksumFileName(const QString &tableFileName);

    struct Result {
        bool done = false; // the work was carried out (perhaps with losses)
        QString message;   // what to tell the user; empty when nothing
        Prompt::Icon icon = Prompt::Icon::Information;
        int helpTopic = 0;         // the message's Help button, 0 for none
        int failed = 0;            // records or values that could not be carried over
        int records = 0;           // records the work concerned
        QStringList details;       // one line each: what could not be kept, what check found
        bool dataChanged = false;  // the main window must open the database again
        bool indexesReset = false; // and start from entry order
    };

    // A step of long work: done of total; returns false to stop when the user cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    Maintenance(Database &database, MaintenanceLog &log, ReminderStamps *stamps, QString databaseName);

    Result reindex();
    Result deleteIndexes();
    Result pack();
    Result deleteAll();
    // Deletes every row of the data table's current range and order, from the first on; stops
    // at the first row that cannot be deleted and logs how many were.
    Result deleteShown();
    Result repair(const Progress &progress = {});
    Result backup(const Progress &progress = {});
    Result restore(bool withLists, const Progress &progress = {});
    // Checks the data table, its catalog, the lookup lists and the backup without changing
    // anything.
    Result verify();

    // Finishes or throws away the replacements a crash left in the database folder and in its
    // BACKUP folder. Called before the database is opened.
    static void settleFolder(const QString &databaseFolder);

    // The open database's name in its catalog; its file name when the catalog has no entry.
    static QString databaseNameOf(Database &database);

    // The rows of the table's current range; 0 when it is closed or cannot be read.
    static int recordCountOf(dbase::DbfTable &table);

private:
    // Reindex and pack: the work with the table to itself, then the catalog packed, the
    // reminder's stamp and the log.
    Result rebuild(const std::function<void(dbase::DbfTable &)> &work, const QString &done);
    bool withExclusiveUse(const std::function<void(dbase::DbfTable &)> &work, Result &result);
    void packCatalog();
    void setCounter(int64_t counter);
    void log(const QString &description);
    QString backupFolder() const;

    Database &m_db;
    MaintenanceLog &m_log;
    ReminderStamps *m_stamps;
    QString m_name;
};

} // namespace gb::store
