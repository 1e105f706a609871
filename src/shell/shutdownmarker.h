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

} // namespace shutdownmarker

} // namespace gb::shell
