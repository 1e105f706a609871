#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace gb::dbase {

// One open file of a table (.dbf, .dbt or .mdx): positioned reads and writes that either
// complete or throw DbError naming the file, and open-file-description byte-range locks,
// which conflict between processes and between two opens of the file in one process.
class DbFile {
public:
    enum class LockKind { Shared, Exclusive };

    DbFile() = default;
    ~DbFile();
    DbFile(const DbFile &) = delete;
    DbFile &operator=(const DbFile &) = delete;
    DbFile(DbFile &&other) noexcept;
    DbFile &operator=(DbFile &&other) noexcept;

    // Opens for reading and, when writable, writing; falls back to read-only when the file
    // cannot be written and readOnlyFallback is set. create makes a new empty file (truncating).
    void open(const QString &path, bool writable, bool create = false, bool readOnlyFallback = false);
    // Releases the file and every lock of this open; a failure the system reports (a network
    // file system may only report a lost write here) is written to the engine's log.
    void close() noexcept;
    bool isOpen() const { return m_fd >= 0; }
    bool isWritable() const { return m_writable; }
    const QString &path() const { return m_path; }
    QString fileName() const;

    int64_t size() const;
    // When the file's content last changed, in nanoseconds since the epoch (any process's write).
    int64_t modifiedNs() const;
    // Reads exactly n bytes at offset; a short file is a DbError.
    void readExact(int64_t offset, void *buf, int64_t n) const;
    QByteArray readExact(int64_t offset, int64_t n) const;
    // Reads up to n bytes; returns how many were read (fewer only at the end of the file).
    int64_t readSome(int64_t offset, void *buf, int64_t n) const;
    void write(int64_t offset, const void *buf, int64_t n);
    void write(int64_t offset, const QByteArray &bytes) { write(offset, bytes.constData(), bytes.size()); }
    // Copies n bytes of source at offset to the same place in this file, inside the system
    // where it can (nothing goes through the program's memory); a short source or a failed
    // write is a DbError, as for write(). The disk starts on the copied bytes as the copy goes,
    // for the sync() that follows it.
    void copyFrom(const DbFile &source, int64_t offset, int64_t n);
    void truncate(int64_t size);
    void sync();

    // While gathering, a write that starts within or right after the bytes gathered so far joins
    // them in memory instead of going to the file (a run of new rows, say, becomes one write).
    // Any other write, and a read, size() or modifiedNs() the gathered bytes could change, writes
    // them out first, in the order they were given; so do sync(), truncate(), copyFrom() and
    // stopGathering(). Locks do not: the caller keeps others from reading the file meanwhile (by
    // the update lock) and writes the gathered bytes out before it lets them.
    void startGathering();
    // Writes the gathered bytes out; a DbError when that fails (they are dropped then).
    void writeGathered();
    // Writes the gathered bytes out and stops gathering; a DbError when the write fails (the
    // gathering is over either way).
    void stopGathering();
    bool isGathering() const { return m_gathering; }

    // The file was renamed to path (by replaceFile) while open: the name errors give follows it.
    void setPath(const QString &path) { m_path = path; }
    // Whether path names this open file (and not a file that has replaced it since it was opened).
    bool isAt(const QString &path) const;

    bool tryLock(uint64_t offset, uint64_t length, LockKind kind);
    void lockWait(uint64_t offset, uint64_t length, LockKind kind);
    void unlock(uint64_t offset, uint64_t length) noexcept;

    // For tests: after this many more bytes are written by any DbFile, every write throws, as
    // if the disk filled up or the process died. A negative budget means no limit.
    // Renames and removals count as one byte each.
    static void setWriteBudgetForTesting(int64_t bytes);
    static int64_t writeBudgetForTesting();
    // For tests: when the budget runs out the process ends at once (SIGKILL) instead of the
    // write failing, so that a second process can look at what such a death leaves behind.
    static void setKillAtBudgetEndForTesting(bool kill);

    // Renames from over to in one step (both in one folder); DbError when it cannot.
    static void replaceFile(const QString &from, const QString &to);
    // Removes path when it exists; DbError when it cannot.
    static void removeFile(const QString &path);
    // Flushes the folder's entries (renames, new and removed files) to disk.
    static void syncFolder(const QString &folder);
    // Closes the file on a thread of the engine's. Closing the last name of a large file that was
    // replaced or removed gives its cached pages back to the system, which nobody need wait for.
    static void closeLater(DbFile file);

private:
    [[noreturn]] void fail(const QString &what) const;
    void writeThrough(int64_t offset, const void *buf, int64_t n);
    bool gather(int64_t offset, const void *buf, int64_t n);
    // Reads and the size must see the gathered bytes: they write them out first.
    void writeGatheredFor(int64_t offset, int64_t n) const;
    int m_fd = -1;
    bool m_writable = false;
    bool m_gathering = false;
    QString m_path;
    // What is gathered and where it goes; mutable, since a read writes it out.
    mutable std::vector<char> m_gathered;
    mutable int64_t m_gatheredAt = 0;
};

// The path of name in folder, found without regard to letter case when the exact name does
// not exist (folders copied from Windows). Returns folder/name when nothing matches.
QString resolvePathNoCase(const QString &folder, const QString &name);
bool fileExistsNoCase(const QString &folder, const QString &name);

} // namespace gb::dbase
