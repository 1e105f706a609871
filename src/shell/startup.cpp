/*
 * Works out the program, data root, database and data folders at start, and reads and writes the
 * program-wide and per-user options.dat files. establishFolders comes first and sets every folder
 * from the program folder. readProgramOptions may then move the data root by following options
 * files from folder to folder. readUserOptions reads the user file from the database folder and
 * may point that folder at the last one used. The write functions store the same files back, the
 * program options in up to two places.
 */
#include "shell/startup.h"

#include "settings/options.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace gb::shell::startup {

namespace {

const QString kOptionsFile = QStringLiteral("options.dat");

// An empty path is refused first; otherwise the folder must be a directory with execute
// permission.
bool canEnter(const QString &folder) {
    const QFileInfo fi(folder);
    return !folder.isEmpty() && fi.isDir() && fi.isExecutable();
}

// Reads the options file of folder; when it names another data root holding an options file,
// that one is read too, and so on, each folder once. The data root stays the one named here.
bool readChain(const QString &folder, settings::ProgramOptions &options, QSet<QString> &seen) {
    // Paths are cleaned before going into seen, so a program folder naming /data whose file names
    // the program folder again stops at the second read instead of looping.
    seen.insert(QDir::cleanPath(folder));
    if (!settings::readProgramOptions(app::Folders::join(folder, kOptionsFile), options))
        return false;
    const QString root = options.dataRootFolder;
    if (root == folder || root.isEmpty() || seen.contains(QDir::cleanPath(root)))
        return true;
    // A root without an options file is still kept as the data root.
    if (!QFileInfo::exists(app::Folders::join(root, kOptionsFile)))
        return true;
    // The second file supplies everything but the data root. When it cannot be read, what the
    // program folder's file says stays in force (a login it asks for is still asked).
    settings::ProgramOptions second = options;
    // Reading into a copy lets a failed read leave options untouched. Deeper files replace every
    // value, but each level puts back the root it named.
    if (readChain(root, second, seen)) {
        second.dataRootFolder = root;
        options = second;
    }
    return true;
}

} // namespace

app::Folders establishFolders(const QString &programFolder) {
    app::Folders f;
    f.programFolder = QDir::cleanPath(programFolder);
    f.dataRootFolder = f.programFolder;
    // The database and data folders start at whatever publicDataFolder gives for these folders.
    f.databaseFolder = f.publicDataFolder();
    f.dataFolder = f.databaseFolder;
    // Relative paths used later resolve against the program folder.
    QDir::setCurrent(f.programFolder);
    return f;
}

bool readProgramOptions(app::Folders &folders, settings::ProgramOptions &options) {
    // Reset first so nothing from an earlier read survives; presetting the root keeps it at the
    // program folder when no file names one.
    options = settings::ProgramOptions{};
    options.dataRootFolder = folders.programFolder;
    QSet<QString> seen;
    const bool read = readChain(folders.programFolder, options, seen);
    if (options.dataRootFolder.isEmpty() || !canEnter(options.dataRootFolder))
        options.dataRootFolder = folders.programFolder;
    folders.dataRootFolder = QDir::cleanPath(options.dataRootFolder);
    return read;
}

void writeProgramOptions(const app::Folders &folders, const settings::ProgramOptions &options) {
    settings::writeProgramOptions(app::Folders::join(folders.programFolder, kOptionsFile), options);
    // Both sides are cleaned so "dir/" and "dir" count as the same folder and the file is not
    // written twice.
    if (QDir::cleanPath(options.dataRootFolder) != QDir::cleanPath(folders.programFolder))
        settings::writeProgramOptions(app::Folders::join(options.dataRootFolder, kOptionsFile), options);
}

bool ensureDataFolders(const app::Folders &folders) {
    // Both folders are made even when the first fails, but only the backup folder's result is
    // returned.
    if (canEnter(folders.publicDataFolder()) && canEnter(folders.backupFolder()))
        return true;
    QDir().mkpath(folders.publicDataFolder());
    return QDir().mkpath(folders.backupFolder());
}

void readUserOptions(app::Folders &folders, const store::Session &session, settings::UserOptions &options,
                     QString &databaseFile) {
    // User options are always read from the database folder as it stands before this call, not
    // from a folder left by an earlier call.
    folders.dataFolder = folders.databaseFolder;
    options = settings::UserOptions{};
    options.lastDataFolder = folders.publicDataFolder();
    if (!settings::readUserOptions(app::Folders::join(folders.dataFolder, kOptionsFile), options))
        return;
    if (!options.openLastDatabase || options.lastDatabaseFile.isEmpty() || options.lastDataFolder.isEmpty())
        return;
    const QString stored = QDir::cleanPath(options.lastDataFolder);
    const QString publicFolder = QDir::cleanPath(folders.publicDataFolder());
    // A user who is neither supervisor nor has public access does not reopen a database in the
    // public folder; databaseFile is left as the caller had it.
    if (!session.supervisor && session.publicAccess == store::Session::NoAccess && stored == publicFolder)
        return;
    databaseFile = options.lastDatabaseFile;
    const QString root = QDir::cleanPath(folders.dataRootFolder);
    // Requiring root plus '/' keeps a sibling such as /data2 from counting as under /data; a
    // folder outside the root leaves databaseFolder alone while databaseFile is still set.
    if (stored == root || stored.startsWith(root + QLatin1Char('/')))
        folders.databaseFolder = stored;
}

void writeUserOptions(const app::Folders &folders, settings::UserOptions options,
                      const QString &databaseFile) {
    options.lastDatabaseFile = databaseFile;
    options.lastDataFolder = folders.databaseFolder;
    settings::writeUserOptions(app::Folders::join(folders.dataFolder, kOptionsFile), options);
}

} // namespace gb::shell::startup
