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
    // The right on the public databases: as each account says, or the same for everyone.
    enum class PublicAccess { AsInAccounts, ReadWrite, ReadOnly, NoAccess };

    bool passwordRequired = false;
    PublicAccess publicAccess = PublicAccess::AsInAccounts;
    QString dataRootFolder; // the program folder by default
    bool multiUser = false;
    QString supervisorPassword;
};

// Options of one user (options.dat in the data folder).
struct UserOptions {
    enum class Bars { MenusAndSpeedBar, MenusOnly, SpeedBarOnly };
    enum class SpeedBarPlace { Top, Bottom };
    enum class LetterBarPlace { Centre, Right };
    enum class DeleteMode { Confirm, Immediate };
    enum class Dialling { Tone, Pulse };

    Bars bars = Bars::MenusAndSpeedBar;
    int comPort = 1;
    Dialling dialling = Dialling::Tone;
    bool showHints = true;
    bool useLetterTabs = true;
    bool openLastDatabase = true; // false: the default database
    int reserved = 0;             // carried through as read
    int filterDateFormat = 0;     // the field filter's last date format (a DateFormat, 3 any other)
    SpeedBarPlace speedBarPlace = SpeedBarPlace::Bottom;
    DeleteMode deleteMode = DeleteMode::Confirm;
    QString lastDatabaseFile = QStringLiteral("data.dbf");
    QString lastDataFolder;     // the public data folder by default
    bool hideOnStartup = false; // with the tray icon on
    LetterBarPlace letterBarPlace = LetterBarPlace::Centre;
    bool stayOnTop = false;
    bool tipsOnStartup = true;
    QString modemName = QStringLiteral("Custom Settings");
    QString modemInit;
    QString modemConfig;
    QString modemHangup;
    FontRecord fontRecordButtons;
    FontRecord fontOneLine;
    FontRecord fontMultiLine;
    bool autoFill = true;
    bool showReminders = true;
    bool showTrayIcon = false;
};

// The options.dat files. Numbers are little-endian; the folder names and passwords are stored
// strings (see scramble.h); font names are not scrambled. The files keep each choice as a
// number, some of them inverted (0 = passwords required, hints shown, letter tabs used) and
// "Hide On Startup" as 6 (any value above 5 counts); a number the program does not know reads
// as the default choice.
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
