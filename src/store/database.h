#pragma once

#include "app/folders.h"
#include "platform/dbase/table.h"

#include <QString>
#include <QVector>
#include <functional>

namespace gb::store {

// The current database: its data table, the copy buffer and the catalog of the database
// folder, opened and closed together, with the rules for tables that cannot be opened.
// Questions and messages go through gb::prompt(); nothing here shows a window itself.
class Database {
public:
    // Texts the user sees.
    static inline const QString kCannotOpenCatalog = QStringLiteral("Could not Open the Master.dbf file!");
    static inline const QString kCannotOpenCopyBuffer = QStringLiteral("Could not Open the Copy/Paste file!");
    static inline const QString kSetAside = QStringLiteral(
        "Could not Open the database! A new database will be created. The original file (if existed) was "
        "renamed to BAD$$$.DBF.");
    static inline const QString kCannotOpenNew = QStringLiteral("Could not Open the new database!");
    static QString retryQuestion(const QString &fileName) {
        return QStringLiteral("Cannot open the file: ") + fileName + QStringLiteral("\r") +
               QStringLiteral("Retry?");
    }

    explicit Database(app::Folders &folders);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    dbase::DbfTable &data() { return m_data; }
    dbase::DbfTable &copyBuffer() { return m_copy; }
    dbase::DbfTable &catalog() { return m_catalog; }
    app::Folders &folders() { return m_folders; }

    // The file name of the current data table, "data.dbf" at first.
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Set from program start until the first database opened; while set, a sort index that
    // cannot be built is replaced silently.
    bool startingUp() const { return m_startingUp; }

    // Column sets of the open data table (positions 2 to the last column) and the decimals of
    // every column as the table reports them.
    const QVector<int> &stringColumns() const { return m_stringColumns; }
    const QVector<int> &memoColumns() const { return m_memoColumns; }
    const QVector<int> &blobColumns() const { return m_blobColumns; }
    int decimals(int column) const { return m_decimals.value(column); }

    // What the sort and filter layers do once the data table is open: after a normal open
    // (newTable false) the sort choice is loaded and applied and the filter loaded; after a
    // new table was made (true) the choice is reset, the filter cleared and the index applied.
    std::function<void(bool newTable)> afterDataOpened;
    // Before a database switch: save the filter and the sort choice of the old table.
    std::function<void()> beforeSwitch;

    // The program's own other cursors on the data table (the right page's edit table, which
    // holds the shown record): an exclusive open of the data table needs them to let go, and
    // they take their rows again afterwards.
    struct OwnCursors {
        std::function<void()> letGo;
        std::function<void()> retake;
    };
    void setOwnCursors(OwnCursors cursors) { m_ownCursors = std::move(cursors); }
    // For as long as it lives, the program's own cursors leave the data table to an exclusive
    // open (nested ones count once).
    class OwnCursorsAside {
    public:
        explicit OwnCursorsAside(Database &database);
        ~OwnCursorsAside();
        OwnCursorsAside(const OwnCursorsAside &) = delete;
        OwnCursorsAside &operator=(const OwnCursorsAside &) = delete;

    private:
        Database &m_db;
    };

    // --- table files
    // Makes folder/fileName as a copy of the data template; an existing table of that name is
    // deleted first. Without keepTags every tag of the copy is deleted.
    bool createTableFromTemplate(const QString &folder, const QString &fileName, bool keepTags);
    bool createCatalog(const QString &folder);
    static void deleteTableFiles(const QString &folder, const QString &fileName);

    // Opens fileName of the database folder into table, with the retries and the question.
    bool openTable(dbase::DbfTable &table, const QString &fileName, bool exclusive);
    // One try; a damaged index is rebuilt from the template and the table opened again.
    bool openWithIndexRepair(dbase::DbfTable &table, bool allowRegenerate);
    void repairProductionIndex(dbase::DbfTable &table);

    bool openDatabase();
    void closeDatabase();
    // Closes the current database and opens fileName of the database folder.
    bool switchDatabase(const QString &fileName);
    // The data table's after-insert handler: a new record's number from the catalog counter.
    void assignRecordNumber(dbase::DbfTable &table);

    // Takes the column sets and decimals of the open data table again (after its order changed).
    void recordColumnInfo() { computeColumnSets(); }

    // Number of silent retries before the question; 10.
    static constexpr int kSilentRetries = 10;
    // Pause between retries, so that another program gets a moment to let go.
    static void setRetryPauseForTesting(int milliseconds);

private:
    bool openDataTable();
    bool setAsideAndCreate();
    void computeColumnSets();
    bool copyWholeFile(const QString &from, const QString &to);

    app::Folders &m_folders;
    dbase::DbfTable m_data;
    dbase::DbfTable m_copy;
    dbase::DbfTable m_catalog;
    QString m_fileName = QStringLiteral("data.dbf");
    bool m_startingUp = true;
    bool m_lastOpenLocked = false;
    OwnCursors m_ownCursors;
    int m_ownCursorsAside = 0;
    QVector<int> m_stringColumns, m_memoColumns, m_blobColumns;
    QVector<int> m_decimals;
};

} // namespace gb::store
