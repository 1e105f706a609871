/*
 * Records in shut.dat whether the program is running or has stopped, and tells at start whether
 * the last run ended without stopping. The free functions replace the whole file through QSaveFile
 * and are used when the file cannot be opened for locking. RunMarker instead keeps a descriptor
 * open, holds a lock on one byte and rewrites the file in place. begin must come before end: begin
 * tries an exclusive lock to learn whether it is alone, then holds a shared lock for the run; end
 * tries the exclusive lock again to learn whether it is the last copy.
 */
#include "shell/shutdownmarker.h"

#include "app/folders.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace gb::shell::shutdownmarker {

namespace {

QString path(const QString &dataFolder) {
    return app::Folders::join(dataFolder, QStringLiteral("shut.dat"));
}

// QSaveFile writes to a temporary file and replaces shut.dat only on commit, so a failed write
// leaves the old mark; an open failure returns silently.
void write(const QString &dataFolder, const QString &line) {
    QSaveFile f(path(dataFolder));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(line.toLatin1() + "\r\n");
    f.commit();
}

} // namespace

bool lastRunEndedCleanly(const QString &dataFolder) {
    QFile f(path(dataFolder));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    // Only the first line, up to 256 bytes, is compared once its trailing CR and LF are stripped;
    // an empty file or any other text counts as not clean.
    QByteArray line = f.readLine(256);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line == kStopped.toLatin1();
}

void markRunning(const QString &dataFolder) {
    write(dataFolder, kRunning);
}

void markStopped(const QString &dataFolder) {
    write(dataFolder, kStopped);
}

namespace {

// OFD locks belong to the open file description and go when the descriptor closes; with wait false
// the call fails at once on a conflicting lock.
bool lockMarker(int fd, short type, bool wait) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = RunMarker::kLockOffset;
    fl.l_len = 1;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

QByteArray firstLine(int fd) {
    char buffer[64];
    // pread leaves the descriptor's offset alone; a read error or an empty file gives an empty
    // line.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    QByteArray line(buffer, n > 0 ? int(n) : 0);
    const int end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    while (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Written in place: the file must stay the one the running copies hold their locks on.
void writeInPlace(int fd, const QString &mark) {
    const QByteArray line = mark.toLatin1() + "\r\n";
    // The file is cut to the new line's length only after a full write, dropping any longer old
    // content; fsync runs either way.
    if (::pwrite(fd, line.constData(), size_t(line.size()), 0) == line.size())
        (void)::ftruncate(fd, line.size());
    ::fsync(fd);
}

} // namespace

RunMarker::RunMarker(const QString &dataFolder) : m_dataFolder(dataFolder) {}

RunMarker::~RunMarker() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RunMarker::begin() {
    // O_CREAT makes a missing file empty, and an empty first line never counts as a crash, so a
    // first run is clean.
    m_fd = ::open(QFile::encodeName(path(m_dataFolder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        // A folder that cannot hold the lock: the marker alone decides.
        const bool crashed = !lastRunEndedCleanly(m_dataFolder);
        markRunning(m_dataFolder);
        return crashed;
    }
    // The exclusive lock is granted only when no other copy holds its shared lock, and the crash
    // test requires it.
    const bool alone = lockMarker(m_fd, F_WRLCK, false);
    const QByteArray line = firstLine(m_fd);
    const bool crashed = alone && !line.isEmpty() && line != kStopped.toLatin1();
    if (alone)
        writeInPlace(m_fd, kRunning);
    // Waits while another starting copy briefly holds the exclusive lock.
    lockMarker(m_fd, F_RDLCK, true); // joins the running copies (a write lock becomes a shared one)
    return crashed;
}

void RunMarker::end() {
    if (m_fd < 0) {
        markStopped(m_dataFolder);
        return;
    }
    // Fails while any other copy holds its shared lock, leaving the running mark for them; close
    // drops this copy's lock.
    if (lockMarker(m_fd, F_WRLCK, false)) // nobody else holds it: this is the last copy
        writeInPlace(m_fd, kStopped);
    ::close(m_fd);
    m_fd = -1;
}

QString notClosedWarning(const QString &productName) {
    return productName +
           QStringLiteral(" was not Closed normally!\rIt is STRONGLY recommended that you Restore the "
                          "last used database from your backup. For more information click on Help.");
}

} // namespace gb::shell::shutdownmarker
