#pragma once

#include <QString>

namespace gb::store {

// Who is logged in and what he may do, set by the login and kept until the program ends.
struct Session {
    enum Access { ReadWrite = 1, ReadOnly = 2, NoAccess = 3 };

    bool supervisor = true;
    QString userId;
    int publicAccess = ReadWrite; // effective right on the public databases

    // Public databases are read-only for this user when his right says so and the database
    // folder is the public data folder.
    bool isReadOnly(const QString &databaseFolder, const QString &publicDataFolder) const;
};

} // namespace gb::store
