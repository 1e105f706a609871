/*
 * Gives table files POSIX-level access: positioned reads and writes that retry interrupted calls
 * and throw DbError on failure, open-file-description byte-range locks, and folder-level rename,
 * remove and flush. While gathering is on, writes that continue one another collect in a memory
 * buffer. That buffer is written out before any read, size query, truncate, sync, copy or close
 * that could see it. A process-wide test budget counts the bytes given to writeThrough and each
 * folder change, and fails them with ENOSPC (or ends the process) once it is spent. closeLater
 * hands open files to one lazily started thread that closes them off the caller's path.
 */
#include "platform/dbase/dbfile.h"

#include "platform/dbase/dberror.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gb::dbase {

namespace {
// Bytes still allowed across every DbFile in the process; negative means no limit. Writes subtract
// their length and renames or removals subtract one.
std::atomic<int64_t> g_writeBudget{-1};
std::atomic<bool> g_killAtBudgetEnd{false};

// A test's stand-in for a process killed at this very write: with the switch set the process
// ends at once, without unwinding, as a SIGKILL would end it.
void endOfBudget() {
    // With the switch off this returns, and the caller reports the failure as a full disk instead.
    if (g_killAtBudgetEnd.load())
        ::raise(SIGKILL);
}

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void pathError(const QString &path, const QString &what) {
    throw DbError(fileMessage(path, what));
}

// Takes one byte of the test write budget for a change to a folder; false when none is left.
bool takeFolderChange() {
    // Example: budget 1 becomes 0 and the change proceeds; the next call sees 0, so it ends the
    // process or returns false.
    const int64_t budget = g_writeBudget.load();
    if (budget < 0)
        return true;
    if (budget < 1) {
        endOfBudget();
        return false;
    }
    g_writeBudget = budget - 1;
    return true;
}

// The thread closeLater() hands files to: started with the first one, it closes what it is
// given and, when the program ends, what is left.
class Closer {
public:
    // Runs at program exit for the static instance. Setting m_stopping under the mutex lets run()
    // drain whatever is still queued before it returns, so no handed-over file is left open.
    ~Closer() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(DbFile file) {
        std::unique_lock lock(m_mutex);
        // The worker starts on the first file handed over.
        if (!m_thread.joinable() && !m_stopping) {
            try {
                m_thread = std::thread(&Closer::run, this);
            } catch (const std::system_error &) {
                lock.unlock();
                // Without a worker the file is closed on the caller's thread, so it is still
                // released.
                file.close(); // no thread to be had: closed here
                return;
            }
        }
        m_files.push_back(std::move(file));
        lock.unlock();
        // The notify comes after unlocking, so the woken worker does not block at once on the
        // mutex.
        m_wake.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // The predicate guards against spurious wakeups and against a notify that came before
            // the wait.
            m_wake.wait(lock, [this] { return m_stopping || !m_files.empty(); });
            // The batch is swapped out so the closes run without the mutex, and add() can keep
            // queueing meanwhile.
            std::vector<DbFile> closing;
            closing.swap(m_files);
            lock.unlock();
            // Destroying each DbFile runs its close(), which writes any gathered bytes and
            // releases its locks.
            closing.clear();
            lock.lock();
            // The worker exits only when stopping with nothing queued, so files added just before
            // shutdown are still closed.
            if (m_stopping && m_files.empty())
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<DbFile> m_files;
    bool m_stopping = false;
    std::thread m_thread;
};
} // namespace

// A closed file has nothing to release and is not queued. The static closer is built on first use.
void DbFile::closeLater(DbFile file) {
    if (!file.isOpen())
        return;
    static Closer closer;
    closer.add(std::move(file));
}

DbFile::~DbFile() {
    close();
}

DbFile::DbFile(DbFile &&other) noexcept
    : m_fd(other.m_fd), m_writable(other.m_writable), m_gathering(other.m_gathering),
      m_path(std::move(other.m_path)), m_gathered(std::move(other.m_gathered)),
      m_gatheredAt(other.m_gatheredAt) {
    // The source is left closed and empty, so its destructor neither closes the moved descriptor
    // nor writes the moved bytes.
    other.m_fd = -1;
    other.m_gathering = false;
    other.m_gathered.clear();
}

DbFile &DbFile::operator=(DbFile &&other) noexcept {
    if (this != &other) {
        // The current file is closed first, which writes out its gathered bytes and drops its
        // locks before it takes over the other's descriptor.
        close();
        m_fd = other.m_fd;
        m_writable = other.m_writable;
        m_gathering = other.m_gathering;
        m_path = std::move(other.m_path);
        m_gathered = std::move(other.m_gathered);
        m_gatheredAt = other.m_gatheredAt;
        other.m_fd = -1;
        other.m_gathering = false;
        other.m_gathered.clear();
    }
    return *this;
}

// Example: writable with readOnlyFallback on a file that gives EACCES is reopened read-only with
// m_writable false. Later write() then throws and an exclusive tryLock returns false.
void DbFile::open(const QString &path, bool writable, bool create, bool readOnlyFallback) {
    close();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);
    if (create)
        flags |= O_CREAT | O_TRUNC;
    // With O_CREAT, mode 0666 is reduced by the process umask.
    int fd = ::open(native.constData(), flags, 0666);
    bool gotWrite = writable;
    if (fd < 0 && writable && !create && readOnlyFallback && (errno == EACCES || errno == EROFS)) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        gotWrite = false;
    }
    if (fd < 0)
        fail(QStringLiteral("cannot open: %1").arg(errnoText(errno)));
    struct stat st {};
    // A failed fstat is not treated as an error here; only a successful one showing a folder,
    // device or pipe is rejected.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(QStringLiteral("not a regular file"));
    }
    // The descriptor is stored only after every check, so a failed open leaves the object closed.
    m_fd = fd;
    m_writable = gotWrite;
}

void DbFile::close() noexcept {
    try {
        // Catches the DbError of a failed gathered write, since close() must not throw.
        stopGathering();
    } catch (const DbError &e) {
        qCWarning(lcDbase, "%s: gathered writes lost on closing: %s", qUtf8Printable(displayPath(m_path)),
                  qUtf8Printable(e.message()));
    }
    // Also releases every lock of this open file description. The descriptor is gone whatever
    // close() says, even when a signal interrupted it.
    if (m_fd >= 0 && ::close(m_fd) != 0 && errno != EINTR) {
        // errno is saved before the logging calls can change it.
        const int err = errno;
        qCWarning(lcDbase, "%s: cannot close the file: %s", qUtf8Printable(displayPath(m_path)),
                  std::strerror(err));
    }
    m_fd = -1;
    m_writable = false;
}

QString DbFile::fileName() const {
    return QFileInfo(m_path).fileName();
}

void DbFile::fail(const QString &what) const {
    throw DbError(fileMessage(m_path, what));
}

int64_t DbFile::size() const {
    // Every gathered byte is written first, since gathered bytes past the end would make the file
    // longer.
    writeGatheredFor(0, std::numeric_limits<int64_t>::max());
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(QStringLiteral("cannot read the file size: %1").arg(errnoText(errno)));
    return st.st_size;
}

int64_t DbFile::modifiedNs() const {
    writeGatheredFor(0, std::numeric_limits<int64_t>::max());
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(QStringLiteral("cannot read the file's time: %1").arg(errnoText(errno)));
    // Seconds and nanoseconds are combined into one count; int64 nanoseconds reach past the year
    // 2200.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int64_t DbFile::readSome(int64_t offset, void *buf, int64_t n) const {
    if (offset < 0 || n < 0)
        fail(QStringLiteral("read at an invalid position %1").arg(offset));
    // Only gathered bytes that overlap [offset, offset+n) force a write; others stay in memory.
    writeGatheredFor(offset, n);
    auto *p = static_cast<char *>(buf);
    int64_t done = 0;
    while (done < n) {
        // pread leaves the descriptor's file position alone, so positioned calls never depend on
        // one another's order.
        const ssize_t r = ::pread(m_fd, p + done, size_t(n - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("read error: %1").arg(errnoText(errno)));
        }
        // Zero means end of file; the short count goes back to the caller, and readExact turns it
        // into an error.
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

void DbFile::readExact(int64_t offset, void *buf, int64_t n) const {
    if (readSome(offset, buf, n) != n)
        fail(QStringLiteral("the file ends early (wanted %1 bytes at offset %2)").arg(n).arg(offset));
}

QByteArray DbFile::readExact(int64_t offset, int64_t n) const {
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    readExact(offset, out.data(), n);
    return out;
}

void DbFile::write(int64_t offset, const void *buf, int64_t n) {
    if (!m_writable)
        fail(QStringLiteral("the file is open read-only"));
    if (offset < 0)
        fail(QStringLiteral("write at an invalid position %1").arg(offset));
    // gather() declines only a new run of 1 MiB or more; such a write goes straight to the file.
    if (m_gathering && gather(offset, buf, n))
        return;
    writeThrough(offset, buf, n);
}

// Gathered bytes are written once they reach this much.
constexpr size_t kGatherLimit = 1024 * 1024;

// Example: 100 bytes gathered at 1000. A write of 50 at 1100 is appended (size 150). A write of 30
// at 1020 overwrites bytes 20–49 in place. A write at 1200 leaves a gap, so the 150 bytes go out
// first and a new run starts at 1200.
bool DbFile::gather(int64_t offset, const void *buf, int64_t n) {
    if (!m_gathered.empty() && (offset < m_gatheredAt || offset > m_gatheredAt + int64_t(m_gathered.size())))
        writeGathered();
    if (m_gathered.empty()) {
        // Example: with nothing gathered, a 2 MiB write returns false and the caller writes it
        // through.
        if (size_t(n) >= kGatherLimit)
            return false;
        m_gatheredAt = offset;
    }
    // Over what is gathered already, then on at its end (without clearing the room first).
    const size_t at = size_t(offset - m_gatheredAt);
    // over is the part that lands on bytes already gathered; the rest of n extends the run.
    const size_t over = std::min(size_t(n), m_gathered.size() - at);
    const char *bytes = static_cast<const char *>(buf);
    if (over > 0)
        std::memcpy(m_gathered.data() + at, bytes, over);
    m_gathered.insert(m_gathered.end(), bytes + over, bytes + n);
    // Once the run reaches 1 MiB it is written out, so gathered memory stays near that size.
    if (m_gathered.size() >= kGatherLimit)
        writeGathered();
    return true;
}

// Returns early when the range ends at or before the run or starts at or past its end. When offset
// + n would overflow, the range is taken to reach the run and it is written.
void DbFile::writeGatheredFor(int64_t offset, int64_t n) const {
    if (m_gathered.empty() || offset >= m_gatheredAt + int64_t(m_gathered.size()) ||
        (n <= std::numeric_limits<int64_t>::max() - offset && offset + n <= m_gatheredAt))
        return;
    // Reads are const but must write the run out first; this const_cast is how they reach
    // writeGathered.
    const_cast<DbFile *>(this)->writeGathered();
}

void DbFile::startGathering() {
    // A read-only file never gathers, so its writes still fail in write() at the writable check.
    m_gathering = m_writable;
}

void DbFile::writeGathered() {
    if (m_gathered.empty())
        return;
    std::vector<char> bytes;
    // The run is moved out before writing, so a throwing writeThrough leaves nothing gathered: the
    // bytes are dropped, not retried.
    bytes.swap(m_gathered);
    writeThrough(m_gatheredAt, bytes.data(), int64_t(bytes.size()));
    // The room is kept for the next run of writes.
    bytes.clear();
    m_gathered.swap(bytes);
}

void DbFile::stopGathering() {
    m_gathering = false;
    writeGathered();
    // Swapping with an empty vector frees the capacity that writeGathered keeps.
    std::vector<char>().swap(m_gathered); // the room goes with the run
}

void DbFile::writeThrough(int64_t offset, const void *buf, int64_t n) {
    int64_t budget = g_writeBudget.load();
    // Example: budget 10 and n 25 writes only the first 10 bytes, sets the budget to 0 and fails
    // with ENOSPC. Budget 30 and n 25 writes everything and leaves 5.
    if (budget >= 0) {
        if (budget < n) {
            // Write the part that fits, as a dying process or a full disk would.
            if (budget > 0)
                (void)::pwrite(m_fd, buf, size_t(budget), off_t(offset));
            g_writeBudget = 0;
            endOfBudget();
            fail(QStringLiteral("write error: %1").arg(errnoText(ENOSPC)));
        }
        g_writeBudget = budget - n;
    }
    const auto *p = static_cast<const char *>(buf);
    int64_t done = 0;
    // Loops because pwrite may write fewer bytes than asked.
    while (done < n) {
        const ssize_t w = ::pwrite(m_fd, p + done, size_t(n - done), off_t(offset + done));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("write error: %1").arg(errnoText(errno)));
        }
        done += w;
    }
}

void DbFile::copyFrom(const DbFile &source, int64_t offset, int64_t n) {
    if (!m_writable)
        fail(QStringLiteral("the file is open read-only"));
    if (offset < 0 || n < 0)
        fail(QStringLiteral("write at an invalid position %1").arg(offset));
    // This file's run and any run of the source that overlaps the range are written first, so the
    // copy works on the bytes on disk.
    writeGathered();
    source.writeGatheredFor(offset, n);
    // A copy is flushed to disk when it is complete. The disk is set to work on each stretch
    // as soon as it is copied, so the flush only waits for the last one.
    constexpr int64_t kStretch = 4 * 1024 * 1024;
    // unflushed is where the copied bytes not yet handed to sync_file_range begin.
    int64_t unflushed = offset;
    const auto startWriting = [&](bool all) {
        // Example: in mid-copy the hint waits until 4 MiB have been copied since the last one. At
        // the end (all) any remaining byte is hinted.
        if (offset - unflushed < (all ? 1 : kStretch))
            return;
        // Only a hint: the flush that follows reports what fails.
        (void)::sync_file_range(m_fd, off64_t(unflushed), off64_t(offset - unflushed), SYNC_FILE_RANGE_WRITE);
        unflushed = offset;
    };
    // Within the system, unless a test counts the bytes written (write() does).
    while (n > 0 && g_writeBudget.load() < 0) {
        // The kernel advances from and to, not offset, so offset is moved by c by hand.
        off64_t from = offset, to = offset;
        // Each call copies at most 4 MiB, so the write hints follow the copy stretch by stretch.
        const ssize_t c = ::copy_file_range(source.m_fd, &from, m_fd, &to, size_t(std::min(n, kStretch)), 0);
        if (c < 0) {
            if (errno == EINTR)
                continue;
            // Files the system cannot copy between (other file systems, older kernels) are
            // copied the ordinary way.
            if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
                break;
            fail(QStringLiteral("cannot copy from %1: %2").arg(displayPath(source.m_path), errnoText(errno)));
        }
        // Zero copied with bytes still wanted means the source ended inside the range.
        if (c == 0)
            source.fail(
                QStringLiteral("the file ends early (wanted %1 bytes at offset %2)").arg(n).arg(offset));
        offset += c;
        n -= c;
        startWriting(false);
    }
    // Pieces small enough to stay in the processor's cache between the read and the write.
    constexpr int64_t kPiece = 128 * 1024;
    // Picks up at whatever offset the kernel copy reached, or at the start when it was skipped.
    if (n > 0) {
        std::vector<char> piece(size_t{kPiece});
        while (n > 0) {
            const int64_t k = std::min(n, kPiece);
            source.readExact(offset, piece.data(), k);
            write(offset, piece.data(), k);
            offset += k;
            n -= k;
            startWriting(false);
        }
    }
    // Hints the tail shorter than a stretch, so the following sync() waits only for it.
    startWriting(true);
}

void DbFile::truncate(int64_t newSize) {
    if (!m_writable)
        fail(QStringLiteral("the file is open read-only"));
    // Gathered bytes go out before the size is set; written after truncation, bytes past the new
    // size would grow the file again.
    writeGathered();
    if (::ftruncate(m_fd, off_t(newSize)) != 0)
        fail(QStringLiteral("cannot set the file size: %1").arg(errnoText(errno)));
}

void DbFile::sync() {
    writeGathered();
    // A closed or read-only file just returns, since it has nothing to flush.
    if (m_fd >= 0 && m_writable && ::fdatasync(m_fd) != 0)
        fail(QStringLiteral("cannot flush to disk: %1").arg(errnoText(errno)));
}

static struct flock makeLock(short type, uint64_t offset, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    // Open-file-description locks require l_pid to be 0.
    fl.l_pid = 0;
    return fl;
}

bool DbFile::tryLock(uint64_t offset, uint64_t length, LockKind kind) {
    // A read-only descriptor can only take shared locks; an exclusive one is then refused.
    if (kind == LockKind::Exclusive && !m_writable)
        return false;
    struct flock fl = makeLock(kind == LockKind::Shared ? F_RDLCK : F_WRLCK, offset, length);
    // F_OFD_SETLK does not wait; a conflicting lock, even one held through another open of the
    // file in this process, gives EAGAIN or EACCES and then false.
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        fail(QStringLiteral("cannot lock: %1").arg(errnoText(errno)));
    }
    return true;
}

void DbFile::lockWait(uint64_t offset, uint64_t length, LockKind kind) {
    if (kind == LockKind::Exclusive && !m_writable)
        fail(QStringLiteral("the file is open read-only"));
    struct flock fl = makeLock(kind == LockKind::Shared ? F_RDLCK : F_WRLCK, offset, length);
    // Waits for the range; an interrupting signal restarts the wait instead of ending it.
    while (::fcntl(m_fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR)
            continue;
        fail(QStringLiteral("cannot lock: %1").arg(errnoText(errno)));
    }
}

void DbFile::unlock(uint64_t offset, uint64_t length) noexcept {
    if (m_fd < 0)
        return;
    struct flock fl = makeLock(F_UNLCK, offset, length);
    // Failures other than EINTR are ignored, as unlock is noexcept; closing the file releases the
    // locks anyway.
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

bool DbFile::isAt(const QString &path) const {
    struct stat mine {
    }, there{};
    if (m_fd < 0 || ::fstat(m_fd, &mine) != 0)
        return false;
    if (::stat(QFile::encodeName(path).constData(), &there) != 0)
        return false;
    // Same device and inode means the same file; a file renamed over path since opening has
    // another inode, so this gives false.
    return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

void DbFile::setWriteBudgetForTesting(int64_t bytes) {
    g_writeBudget = bytes;
}

void DbFile::setKillAtBudgetEndForTesting(bool kill) {
    g_killAtBudgetEnd = kill;
}

int64_t DbFile::writeBudgetForTesting() {
    return g_writeBudget.load();
}

void DbFile::replaceFile(const QString &from, const QString &to) {
    if (!takeFolderChange())
        pathError(to, QStringLiteral("cannot replace the file: %1").arg(errnoText(ENOSPC)));
    // Counts as one budget byte; the rename replaces to in one step.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        pathError(to, QStringLiteral("cannot replace the file: %1").arg(errnoText(errno)));
}

void DbFile::removeFile(const QString &path) {
    if (!takeFolderChange())
        pathError(path, QStringLiteral("cannot remove the file: %1").arg(errnoText(ENOSPC)));
    // A missing file is not an error, so removing twice is harmless.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        pathError(path, QStringLiteral("cannot remove the file: %1").arg(errnoText(errno)));
}

void DbFile::syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        pathError(folder, QStringLiteral("cannot open the folder: %1").arg(errnoText(errno)));
    const int rc = ::fsync(fd);
    // errno is saved before ::close can overwrite it.
    const int err = errno;
    ::close(fd);
    // EINVAL is passed over: it is what fsync reports for a folder whose file system cannot flush
    // one.
    if (rc != 0 && err != EINVAL)
        pathError(folder, QStringLiteral("cannot flush the folder to disk: %1").arg(errnoText(err)));
}

QString resolvePathNoCase(const QString &folder, const QString &name) {
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Only files, hidden ones included, are listed; folders never match. When several names differ
    // only in case, the first in the listing wins.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(e);
    return exact;
}

bool fileExistsNoCase(const QString &folder, const QString &name) {
    return QFileInfo::exists(resolvePathNoCase(folder, name));
}

} // namespace gb::dbase
