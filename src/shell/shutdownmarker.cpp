#include "shell/shutdownmarker.h"

#include "shell/folders.h"

#include <QFile>
#include <QSaveFile>

namespace gb::shell::shutdownmarker {

namespace {

QString path(const QString &dataFolder) {
    return Folders::join(dataFolder, QStringLiteral("shut.dat"));
}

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

QString notClosedWarning(const QString &productName) {
    return productName +
           QStringLiteral(" was not Closed normally!\rIt is STRONGLY recommended that you Restore the "
                          "last used database from your backup. For more information click on Help.");
}

} // namespace gb::shell::shutdownmarker
