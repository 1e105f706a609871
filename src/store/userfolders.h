#pragma once

#include <QString>

namespace gb::store {

// The private folders of the accounts: data root folder + "data" + four digits, each with a
// BACKUP folder inside.
namespace userfolders {

inline const QString kCannotCreateText = QStringLiteral("Could not create data directory!");

// Whether the name is one the accounts give their folders: "data" and exactly four digits,
// nothing before or after (no separators, no "..").
bool isUserFolderName(const QString &dataDirectory);

// Makes the folder and its BACKUP folder; false when either could not be made or the name is not
// an account folder's.
bool create(const QString &dataRootFolder, const QString &dataDirectory);

// Empties and removes an account's folder: the files of its BACKUP folder and its own files are
// deleted, then BACKUP and the folder are removed (what cannot be removed stays). Nothing is
// touched unless the name is an account folder's and the folder is a real folder (not a link)
// directly inside the data root folder. False when it was refused.
bool remove(const QString &dataRootFolder, const QString &dataDirectory);

} // namespace userfolders
} // namespace gb::store
