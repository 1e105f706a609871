#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace gb::settings {

// A font as the options files keep it.
struct FontRecord {
    QString name = QStringLiteral("Arial");
    uint32_t style = 1;  // bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out
    int32_t size = 10;   // points
    QByteArray nameArea; // the 256-byte name area as read (bytes past the name carried through)
    bool operator==(const FontRecord &o) const {
        return name == o.name && style == o.style && size == o.size;
    }
};

// Options shared by every user of one installation (options.dat in the program folder, with a
// copy in the data root folder).
struct ProgramOptions {
    enum Password : int16_t { PasswordRequired = 0, PasswordNotRequired = 1 };
    enum Access : int16_t { AsInAccounts = 0, ReadWrite = 1, ReadOnly = 2, NoAccess = 3 };
    enum Users : int16_t { OneUser = 0, MultiUser = 1 };

    int16_t passwordMode = PasswordNotRequired;
    int16_t publicAccess = AsInAccounts;
    QString dataRootFolder; // the program folder by default
    int16_t userCount = OneUser;
    QString supervisorPassword;
};

// Options of one user (options.dat in the data folder).
struct UserOptions {
    int16_t menusAndSpeedBars = 0;
    int16_t comPort = 1;
    int16_t dialType = 0;
    int16_t hintMessages = 0;
    int16_t letterTabs = 0; // 0 use letter tabs
    int16_t initialDataFile = 1;
    int16_t reserved = 0;
    int16_t filterDateFormat = 0;
    int16_t speedBarLocation = 1;
    int16_t recordDeleteMode = 0;
    QString lastDatabaseFile = QStringLiteral("data.dbf");
    QString lastDataFolder; // the public data folder by default
    int16_t hideOnStartup = 0;
    int16_t letterTabsLocation = 0;
    uint8_t stayOnTop = 0;
    uint8_t tipsOnStartup = 1;
    QString modemName = QStringLiteral("Custom Settings");
    QString modemInit;
    QString modemConfig;
    QString modemHangup;
    FontRecord fontRecordButtons;
    FontRecord fontOneLine;
    FontRecord fontMultiLine;
    uint8_t autoFill = 1;
    uint8_t showReminders = 1;
    uint8_t showTrayIcon = 0;
};

// The options.dat files. Numbers are little-endian; the folder names and passwords are stored
// strings (see scramble.h); font names are not scrambled.
//
// Reading never fails on the content: a file that ends early keeps the values read before its
// end, the numbers, flags and fonts after the end keep the values they had, and a stored string
// the end cuts off (before or inside it) reads as empty. The two tail sections of the user file
// are read only when the file goes on past them; an older file without them keeps the
// defaults. Writing always writes everything.

// A font record: 264 bytes, the name as a length byte and up to 255 characters in a 256-byte
// area, a 32-bit style set of which only the low byte counts, a 32-bit size in points. The
// name area past the name keeps the bytes read into nameArea; a font never read gets zeros there.
constexpr int kFontRecordSize = 264;
QByteArray serialiseFont(const FontRecord &font);
// False (font unchanged) when fewer than 264 bytes are left at pos; otherwise moves pos past it.
bool parseFont(QByteArrayView data, qsizetype &pos, FontRecord &font);

QByteArray serialiseProgramOptions(const ProgramOptions &options);
void parseProgramOptions(QByteArrayView data, ProgramOptions &options);
QByteArray serialiseUserOptions(const UserOptions &options);
void parseUserOptions(QByteArrayView data, UserOptions &options);

// False when the file does not open; the options then keep what they had.
bool readProgramOptions(const QString &path, ProgramOptions &options);
bool readUserOptions(const QString &path, UserOptions &options);
// Replace the file safely (see safefile.h); false when it could not be written.
bool writeProgramOptions(const QString &path, const ProgramOptions &options);
bool writeUserOptions(const QString &path, const UserOptions &options);

} // namespace gb::settings
