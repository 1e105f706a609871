#pragma once

#include "app/folders.h"
#include "settings/options.h"
#include "store/session.h"

#include <QString>

namespace gb::shell::startup {

inline const QString kCannotCreateDataFolder = QStringLiteral("Could not Create Data Directory!");

// Program folder and data root folder both start as the folder of the program file.
app::Folders establishFolders(const QString &programFolder);

// Reads options.dat of the program folder and, when it names another data root folder that
// holds one, that file too (it supplies everything but the data root folder). Returns whether
// the program folder's file was read. A data root folder that cannot be entered becomes the
// program folder.
bool readProgramOptions(app::Folders &folders, settings::ProgramOptions &options);
// Writes options.dat to the program folder and, when the data root differs, to it as well.
void writeProgramOptions(const app::Folders &folders, const settings::ProgramOptions &options);

// Makes the public data folder and its backup folder when missing; false when the backup
// folder could not be made (the caller warns and goes on).
bool ensureDataFolders(const app::Folders &folders);

// Fixes the data folder to the database folder and reads the user options from it. When the
// options ask for the last database, sets databaseFile and, when the stored folder lies under
// the data root folder, the database folder.
void readUserOptions(app::Folders &folders, const store::Session &session, settings::UserOptions &options,
                     QString &databaseFile);
// Writes the user options with the current database file and folder.
void writeUserOptions(const app::Folders &folders, settings::UserOptions options,
                      const QString &databaseFile);

} // namespace gb::shell::startup
