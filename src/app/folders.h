#pragma once

#include <QString>

namespace gb::app {

// The folders of one run. Paths are kept without a trailing separator.
struct Folders {
    QString programFolder;  // the folder of the program file
    QString dataRootFolder; // the options' data root; the program folder by default
    QString databaseFolder; // the folder whose catalog is in use
    QString dataFolder;     // the user's settings folder, fixed when the user options are read

    QString publicDataFolder() const; // data root + "DATA"
    QString backupFolder() const;     // public data + "BACKUP"
    // folder joined with a file or folder name by the platform's separator
    static QString join(const QString &folder, const QString &name);
};

} // namespace gb::app
