#pragma once

#include <QString>

namespace gb::shell {

// shut.dat in the data folder: one line, "#10*" while a run is in progress and "@a$)" once it
// ended normally.
namespace shutdownmarker {

inline const QString kRunning = QStringLiteral("#10*");
inline const QString kStopped = QStringLiteral("@a$)");

// False when the file exists and its first line is not the stopped mark; a missing or
// unreadable file counts as a clean end.
bool lastRunEndedCleanly(const QString &dataFolder);
void markRunning(const QString &dataFolder); // failures are ignored
void markStopped(const QString &dataFolder); // failures are ignored

// The warning shown when the last run did not end normally.
QString notClosedWarning(const QString &productName);

// This copy's part in the marker when several copies of the program share a data folder. While
// it runs, each copy holds a shared lock on shut.dat; so a copy that starts can tell a copy that
// is running (it holds the lock) from one that crashed (the file says running, nobody holds it),
// and only the last copy to end normally writes the stopped mark. The file's two lines stay
// what they are; the lock lies on a byte far past them.
class RunMarker {
public:
    explicit RunMarker(const QString &dataFolder);
    ~RunMarker(); // lets go of the lock without writing, as a crash would
    RunMarker(const RunMarker &) = delete;
    RunMarker &operator=(const RunMarker &) = delete;

    // At the start: true when a run ended without closing (the file says running and no other
    // copy holds it). Marks the file running when this copy is the only one, and joins the
    // running copies.
    bool begin();
    // At a normal end: the stopped mark when no other copy is running still; lets go.
    void end();

    static constexpr qint64 kLockOffset = 0x7FFFFFF0;

private:
    QString m_dataFolder;
    int m_fd = -1;
};

} // namespace shutdownmarker

} // namespace gb::shell
