#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace gb::dbase {
class DbFile;
}

namespace gb::store {

// A new set of files made beside the ones it replaces and put in place in one step that a crash
// cannot cut in half.
//
// The new files are written into a scratch folder inside the target folder ("<name>.new").
// Until commit() nothing of the target folder changes, and a scratch folder left by a process
// that died is removed by the next settle(). commit() first writes the list of moves into the
// scratch folder (the journal) and flushes it; from then on the moves are carried out to the
// end, by commit() itself or, after a crash, by the next settle(). A move may first rename the
// file it replaces to a set-aside name, so that the old file stays on disk.
//
// The scratch folder is locked while it is in use, so settle() in another process leaves a set
// that is being made alone. Errors throw dbase::DbError naming the file.
class StagedFiles {
public:
    StagedFiles(const QString &targetFolder, const QString &name);
    ~StagedFiles(); // not committed: the scratch folder and what it holds are removed
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    const QString &targetFolder() const { return m_target; }
    const QString &scratchFolder() const { return m_scratch; }
    QString scratchPath(const QString &fileName) const;

    // The scratch folder's fileName is to replace the target folder's file of that name (found
    // without regard to letter case); when setAsideName is given, the file it replaces is kept
    // under that name (an older file of that name is removed first).
    void replace(const QString &fileName, const QString &setAsideName = QString());
    // Every file of the scratch folder replaces its namesake (none set aside).
    void replaceAll();

    // Carries out the moves; the scratch folder is gone afterwards.
    void commit();

    // Finishes the committed sets of the folder and removes the abandoned ones. Sets being made
    // by a live process are left alone. Returns the names of the sets it finished.
    static QStringList settle(const QString &targetFolder);

    static inline const QString kScratchSuffix = QStringLiteral(".new");
    static inline const QString kJournalName = QStringLiteral("commit.lst");

private:
    struct Move {
        QString fileName;
        QString setAside;
    };
    // The files it replaces are opened into replaced, when given, before they go.
    static void carryOut(const QString &targetFolder, const QString &scratch, const QList<Move> &moves,
                         std::vector<dbase::DbFile> *replaced = nullptr);
    static void removeScratch(const QString &scratch);

    QString m_target;
    QString m_scratch;
    QList<Move> m_moves;
    std::unique_ptr<dbase::DbFile> m_lock;
    bool m_committed = false;
};

} // namespace gb::store
