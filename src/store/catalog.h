#pragma once

#include "platform/dbase/dbfile.h"
#include "platform/dbase/table.h"

#include <QString>
#include <QVector>
#include <optional>

namespace gb::store {

// One database as its folder's catalog lists it.
struct CatalogEntry {
    QString fileName; // of the data table, "data.dbf" or "data_<n>.dbf"
    QString name;
    QString description;
    bool operator==(const CatalogEntry &) const = default;
};

// The catalog (master.dbf) of a database folder: which data tables the folder holds, under
// which names. It works on a catalog table that is open on its file name tag; file names are
// compared without regard to letter case, as the folder's files are found. Entries are added
// under the catalog's own lock, held by one user at a time across processes, and looked for
// again under it, so that two users never add the same table twice.
//
// Nothing here shows a window: the results say what happened, and the texts below are what
// the windows tell the user.
class Catalog {
public:
    static inline const QString kLimitReached =
        QStringLiteral("Cannot Create a new Table! You have reached the limit of 999 per user.");
    static inline const QString kTableInUse =
        QStringLiteral("Table in use - cannot be deleted at this time!");
    static inline const QString kCannotDelete = QStringLiteral("Table Could Not Be Deleted!");
    static inline const QString kTableDeleted = QStringLiteral("Table Deleted.");
    static inline const QString kCannotOpenCatalog = QStringLiteral("Error openning master.dbf file!");
    // What the user is told when a table's files stay where they are.
    static QString filesRemainText(const QString &path) {
        return kCannotDelete + QStringLiteral("\rThe file could not be removed: ") + path;
    }

    static constexpr int kMaxTables = 999;
    static constexpr int kFileNameLength = 12;
    static constexpr int kDescriptionLength = 250;
    // The subfolder of a database folder that holds backup copies.
    static inline const QString kBackupFolder = QStringLiteral("BACKUP");

    // table: an open catalog on its tag IDX0; it is kept by reference.
    explicit Catalog(dbase::DbfTable &table) : m_table(table) {}

    // The folder whose databases the catalog lists.
    const QString &folder() const { return m_table.folder(); }

    // The entries in the order of the file name tag.
    QVector<CatalogEntry> entries();
    // Puts the catalog on the entry of fileName (letter case aside); false when there is none,
    // and the catalog's row is then unspecified.
    bool find(const QString &fileName);
    std::optional<CatalogEntry> entry(const QString &fileName);

    // The smallest "data_<n>.dbf", n from 1 to 999, that is neither listed nor left on disk
    // (its table, memo or index file, whatever the letter case); empty when all are taken.
    QString freeFileName();

    // The entry of fileName, added (database name = the file name, no description, counter 1)
    // when the catalog has none. The catalog is on the entry afterwards. Throws DbError.
    void ensureEntry(const QString &fileName);

    // A new database: an entry under the smallest free file name with counter 1, and its data
    // table made from templateFolder's data template unless the file is there. Returns the new
    // entry's file name; empty when no name is free. Throws DbError.
    QString createDatabase(const QString &name, const QString &description, const QString &templateFolder);

    // Replaces the name and description of an entry; false when it is not listed. Throws DbError
    // (a row held by someone else among them).
    bool updateEntry(const QString &fileName, const QString &name, const QString &description);

    // Whether the table could be deleted now: it is not on disk, or it opens exclusively (no one,
    // this program included, has it open).
    bool canDelete(const QString &fileName);

    enum class DeleteResult {
        Deleted,
        InUse,      // someone has the table open: nothing was done
        NotListed,  // the entry is gone: nothing was done
        FilesRemain // a file of the table could not be removed: the entry stays
    };
    struct DeleteOutcome {
        DeleteResult result = DeleteResult::NotListed;
        QString remainingFile; // with FilesRemain: the first file that stayed
        // The text the user is told, the information after a delete included.
        QString message() const;
    };
    // Deletes a database: first its table, memo, index and sort files in the folder and in the
    // backup subfolder (those with errors let go), and only when the folder's files are gone its
    // catalog entry. The catalog is packed afterwards when no one else has it open; a pack that
    // cannot be done is let go. The catalog is open on IDX0 afterwards, in any case.
    DeleteOutcome deleteDatabase(const QString &fileName);

    // Holds the catalog's entry lock for as long as it lives: one holder at a time, in this and
    // every other process. A catalog file that cannot be written is not locked.
    class EntryLock {
    public:
        explicit EntryLock(const dbase::DbfTable &table);
        ~EntryLock();
        EntryLock(const EntryLock &) = delete;
        EntryLock &operator=(const EntryLock &) = delete;

    private:
        dbase::DbFile m_file;
        bool m_locked = false;
    };

private:
    bool appendEntry(const CatalogEntry &entry);
    void packIfAlone();
    void reopenShared();

    dbase::DbfTable &m_table;
};

} // namespace gb::store
