// The two options.dat files, byte for byte, and what a short or damaged file leaves.

#include "settings/options.h"
#include "support/dbtestutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace gb::settings;

namespace {

using gb::test::hex;
using gb::test::littleEndian32;

// A font record put together by hand: name area, style, size.
QByteArray fontBytes(const QByteArray &name, uint32_t style, int32_t size, const QByteArray &filler = {}) {
    // Builds the 256-byte name area: a length byte, the name, then any filler straight after the
    // name. truncate trims whatever the filler pushed past 256, so the record is always 256 + 4 +
    // 4 = 264 bytes, which is the step between the font offsets in sampleUserBytes.
    QByteArray area(256, '\0');
    area.replace(1 + name.size(), filler.size(), filler);
    area[0] = char(name.size());
    area.replace(1, name.size(), name);
    area.truncate(256);
    // Style and size follow as 32-bit little-endian words. A negative size goes out in two's
    // complement, which the -12 font in fontNameAreaCarried relies on.
    return area + littleEndian32(style) + littleEndian32(uint32_t(size));
}

// Leaves out nameArea, so records that differ only in the bytes after the name describe alike.
QString describe(const FontRecord &f) {
    return QStringLiteral("%1/%2/%3").arg(f.name).arg(f.style).arg(f.size);
}

// Every field, so that a failed comparison names the field that differs.
QStringList describe(const UserOptions &o) {
    // One "name=value" entry per field, in a fixed order. Enums and bools go through
    // QString::number, so a wrong value shows as its number next to the field's name.
    QStringList out;
    auto add = [&](const char *name, const QString &value) {
        out.append(QLatin1String(name) + QLatin1Char('=') + value);
    };
    add("bars", QString::number(int(o.bars)));
    add("comPort", QString::number(o.comPort));
    add("dialling", QString::number(int(o.dialling)));
    add("showHints", QString::number(o.showHints));
    add("useLetterTabs", QString::number(o.useLetterTabs));
    add("openLastDatabase", QString::number(o.openLastDatabase));
    add("reserved", QString::number(o.reserved));
    add("filterDateFormat", QString::number(o.filterDateFormat));
    add("speedBarPlace", QString::number(int(o.speedBarPlace)));
    add("deleteMode", QString::number(int(o.deleteMode)));
    add("lastDatabaseFile", o.lastDatabaseFile);
    add("lastDataFolder", o.lastDataFolder);
    add("hideOnStartup", QString::number(o.hideOnStartup));
    add("letterBarPlace", QString::number(int(o.letterBarPlace)));
    add("stayOnTop", QString::number(o.stayOnTop));
    add("tipsOnStartup", QString::number(o.tipsOnStartup));
    add("modemName", o.modemName);
    add("modemInit", o.modemInit);
    add("modemConfig", o.modemConfig);
    add("modemHangup", o.modemHangup);
    add("fontRecordButtons", describe(o.fontRecordButtons));
    add("fontOneLine", describe(o.fontOneLine));
    add("fontMultiLine", describe(o.fontMultiLine));
    add("autoFill", QString::number(o.autoFill));
    add("showReminders", QString::number(o.showReminders));
    add("showTrayIcon", QString::number(o.showTrayIcon));
    return out;
}

// Five values in file order, without names; the enum shows as its number.
QStringList describe(const ProgramOptions &o) {
    return {QString::number(o.passwordRequired), QString::number(int(o.publicAccess)), o.dataRootFolder,
            QString::number(o.multiUser), o.supervisorPassword};
}

// A user whose every value differs from the defaults.
UserOptions sampleUser() {
    // sampleUserBytes must mirror this field for field, and so must the truncation rows, so a
    // change here needs the same change in both.
    UserOptions o;
    o.bars = UserOptions::Bars::SpeedBarOnly;
    o.comPort = 3;
    o.dialling = UserOptions::Dialling::Pulse;
    o.showHints = false;
    o.useLetterTabs = false;
    o.openLastDatabase = false;
    o.reserved = 7;
    o.filterDateFormat = 2;
    o.speedBarPlace = UserOptions::SpeedBarPlace::Top;
    o.deleteMode = UserOptions::DeleteMode::Immediate;
    o.lastDatabaseFile = QStringLiteral("parts.dbf");
    o.lastDataFolder = QStringLiteral("D:\\Gear");
    o.hideOnStartup = true;
    o.letterBarPlace = UserOptions::LetterBarPlace::Right;
    o.stayOnTop = true;
    o.tipsOnStartup = false;
    o.modemName = QStringLiteral("Hayes");
    o.modemInit = QStringLiteral("AT");
    o.modemConfig = QString();
    o.modemHangup = QStringLiteral("ATH");
    o.fontRecordButtons = {QStringLiteral("Tahoma"), 2, 9, {}};
    o.fontOneLine = {QStringLiteral("Courier New"), 0, 12, {}};
    o.fontMultiLine = {QStringLiteral("Verdana"), 5, 11, {}};
    o.autoFill = false;
    o.showReminders = false;
    o.showTrayIcon = true;
    return o;
}

// sampleUser() written out by hand.
QByteArray sampleUserBytes() {
    // Ten 16-bit little-endian numbers in the order describe lists them, bars first and delete
    // mode last. showHints and useLetterTabs are stored inverted, so their false values are the 01
    // at offsets 6 and 8, while openLastDatabase false is the 00 at 10.
    QByteArray b = hex("02 00 03 00 01 00 01 00 01 00 00 00 07 00 02 00 00 00 01 00"); // offsets 0..19
    b += hex("09 73 66 79 70 7a 23 66 6a 6a");                                         // 20: "parts.dbf"
    b += hex("07 47 3d 57 43 6c 6c 70");                                               // 30: "D:\Gear"
    // Hide and the letter bar's place take two bytes each, and stay on top and tips take one byte
    // each.
    b += hex("06 00 01 00 01 00");        // 38: hide, letter tabs location, stay on top, tips
    b += hex("05 4b 66 72 61 7a");        // 44: "Hayes"
    b += hex("02 42 53");                 // 50: "AT"
    b += hex("00");                       // 53: ""
    b += hex("03 42 53 43");              // 54: "ATH"
    // Each font record is 264 bytes: 58 + 264 = 322, 322 + 264 = 586 and 586 + 264 = 850.
    b += fontBytes("Tahoma", 2, 9);       // 58
    b += fontBytes("Courier New", 0, 12); // 322
    b += fontBytes("Verdana", 5, 11);     // 586
    b += hex("00 00");                    // 850: auto-fill, reminders
    // Kept apart because a file ending at 852 has everything but the tray icon, as the truncation
    // rows check.
    b += hex("01");                       // 852: tray icon
    return b;
}

ProgramOptions sampleProgram() {
    ProgramOptions o;
    o.passwordRequired = true;
    o.publicAccess = ProgramOptions::PublicAccess::ReadOnly;
    o.dataRootFolder = QStringLiteral("C:\\Data");
    o.multiUser = true;
    o.supervisorPassword = QStringLiteral("Supervisor1");
    return o;
}

QByteArray sampleProgramBytes() {
    // Password mode, access, root folder, user count and password: 2 + 2 + 8 + 2 + 12 = 26 bytes.
    // A password mode of 00 is the required setting, and an access value of 02 is read-only.
    return hex("00 00  02 00  07 40 3d 57 40 68 79 63  01 00  0b 50 72 7b 61 7b 7b 6b 7b 63 74 32");
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programBytes() {
        QCOMPARE(serialiseProgramOptions(sampleProgram()), sampleProgramBytes());
        // A default object gives password mode 1 (not required), access 0, an empty root as one
        // zero byte, user count 0 and an empty password: eight bytes in all.
        QCOMPARE(serialiseProgramOptions(ProgramOptions()), hex("01 00 00 00 00 00 00 00"));
        ProgramOptions read;
        parseProgramOptions(sampleProgramBytes(), read);
        QCOMPARE(describe(read), describe(sampleProgram()));
    }

    void programTruncated_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expected");
        // Each row gives a cut length and the object the parser must leave. Fields whose bytes are
        // all present take the sample's values and the rest keep the defaults, so e gains a field
        // at each boundary: 2, 4, 12, 14 and 26.
        const ProgramOptions d;
        const ProgramOptions s = sampleProgram();
        auto make = [](const ProgramOptions &o) { return describe(o); };
        ProgramOptions e = d;
        // Rows before a string is whole expect it empty, because a string the data stops at or
        // cuts into reads as empty.
        e.dataRootFolder.clear();
        e.supervisorPassword.clear();
        QTest::newRow("empty") << 0 << make(e);
        QTest::newRow("inside password mode") << 1 << make(e);
        e.passwordRequired = s.passwordRequired;
        QTest::newRow("password mode") << 2 << make(e);
        QTest::newRow("inside access") << 3 << make(e);
        e.publicAccess = s.publicAccess;
        QTest::newRow("access") << 4 << make(e);
        // Length 5 holds only the root's length byte. Length 9 stops four bytes into its seven.
        // Both leave the root empty.
        QTest::newRow("root cut after length") << 5 << make(e);
        QTest::newRow("root cut inside") << 9 << make(e);
        e.dataRootFolder = s.dataRootFolder;
        QTest::newRow("root") << 12 << make(e);
        QTest::newRow("inside user count") << 13 << make(e);
        e.multiUser = s.multiUser;
        QTest::newRow("user count") << 14 << make(e);
        // Length 25 stops one byte short of the 11-character password, so the password stays empty
        // while the user count before it is kept.
        QTest::newRow("password cut") << 25 << make(e);
        QTest::newRow("whole") << 26 << make(s);
        // Length 40 includes 14 bytes of 0x55 padding, which must be ignored.
        QTest::newRow("more after") << 40 << make(s);
    }
    void programTruncated() {
        QFETCH(int, length);
        QFETCH(QStringList, expected);
        // The 20 padding bytes give the "more after" row something past the real data; left() then
        // cuts the whole to the row's length.
        const QByteArray data = (sampleProgramBytes() + QByteArray(20, '\x55')).left(length);
        ProgramOptions read;
        parseProgramOptions(data, read);
        QCOMPARE(describe(read), expected);
    }

    void programGarbage() {
        ProgramOptions read;
        parseProgramOptions(hex("01 00 02 00 ff 41 42 43"), read); // root claims 255 bytes
        // Fields before the bad string are still taken: 01 is the not-required password mode and
        // 02 is read-only. The short root reads as empty, and the user count and password after it
        // stay at their defaults.
        QVERIFY(!read.passwordRequired);
        QCOMPARE(read.publicAccess, ProgramOptions::PublicAccess::ReadOnly);
        QCOMPARE(read.dataRootFolder, QString());
        QVERIFY(!read.multiUser);
        QCOMPARE(read.supervisorPassword, QString());
    }

    void userBytes() {
        const QByteArray expected = sampleUserBytes();
        // 20 + 10 + 8 + 6 + 6 + 3 + 1 + 4 + 3 × 264 + 3 = 853.
        QCOMPARE(expected.size(), 853);
        QCOMPARE(serialiseUserOptions(sampleUser()), expected);
        UserOptions read;
        parseUserOptions(expected, read);
        QCOMPARE(describe(read), describe(sampleUser()));
    }

    void userDefaults() {
        // The default ten numbers are com port 1, open last database 1 at offset 10 and speed bar
        // place 1 at offset 16; all the others are 0.
        QByteArray expected = hex("00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 01 00 00 00");
        expected += hex("08 67 66 7f 65 27 69 60 6e"); // "data.dbf"
        // An empty last data folder at 29, then hide 00 00 at 30, letter bar place 00 00 at 32,
        // stay on top 00 and tips 01. Offsets 30 and 32 are the ones the tests below patch.
        expected += hex("00 00 00 00 00 00 01");
        // "Custom Settings"
        expected += hex("0f") + QByteArray::fromHex("40 72 78 70 66 60 22 5b 69 72 77 6e 65 63 7a");
        // The other three modem strings are empty, one zero byte each.
        expected += hex("00 00 00");
        const QByteArray arial = fontBytes("Arial", 1, 10);
        // All three fonts default to the same record, 264 bytes each.
        expected += arial + arial + arial;
        // Auto-fill and reminders on, tray icon off, for 850 bytes in all.
        expected += hex("01 01 00");
        QCOMPARE(serialiseUserOptions(UserOptions()), expected);
    }

    void userTruncated_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expected");
        // A number is taken only when both of its bytes are present, so lengths 11 and 19 add
        // nothing beyond the whole numbers before them.
        const UserOptions s = sampleUser();
        UserOptions e;
        e.lastDatabaseFile.clear(); // cut off by the end: empty
        e.lastDataFolder.clear();
        QTest::newRow("empty") << 0 << describe(e);
        e.bars = s.bars;
        e.comPort = s.comPort;
        e.dialling = s.dialling;
        e.showHints = s.showHints;
        e.useLetterTabs = s.useLetterTabs;
        QTest::newRow("five numbers") << 10 << describe(e);
        QTest::newRow("inside the sixth") << 11 << describe(e);
        e.openLastDatabase = s.openLastDatabase;
        e.reserved = s.reserved;
        e.filterDateFormat = s.filterDateFormat;
        e.speedBarPlace = s.speedBarPlace;
        QTest::newRow("inside the tenth") << 19 << describe(e);
        e.deleteMode = s.deleteMode;
        QTest::newRow("ten numbers") << 20 << describe(e);
        // Length 25 stops inside the database file name at bytes 20 to 29, so the name stays
        // empty.
        QTest::newRow("database file cut") << 25 << describe(e);
        e.lastDatabaseFile = s.lastDatabaseFile;
        QTest::newRow("database file") << 30 << describe(e);
        QTest::newRow("data folder cut") << 33 << describe(e);
        e.lastDataFolder = s.lastDataFolder;
        // Length 39 is one byte into the two-byte hide value at 38, so hide keeps its default.
        QTest::newRow("inside hide on startup") << 39 << describe(e);
        e.hideOnStartup = s.hideOnStartup;
        e.letterBarPlace = s.letterBarPlace;
        e.stayOnTop = s.stayOnTop;
        // Length 43 ends just before the one-byte tips flag.
        QTest::newRow("up to stay on top") << 43 << describe(e);
        e.tipsOnStartup = s.tipsOnStartup;
        // An older release stopped here: the tail sections keep their defaults, no tray icon.
        QTest::newRow("older release") << 44 << describe(e);
        // The cut at 47 clears the modem name, whereas at 44 no modem bytes were left and the name
        // kept its default.
        UserOptions t = e;
        t.modemName.clear();
        QTest::newRow("modem name cut") << 47 << describe(t);
        e.modemName = s.modemName;
        e.modemInit = s.modemInit;
        // Length 53 holds the name and the init string. The config and hang-up strings start at 53
        // and 54 and keep their defaults.
        QTest::newRow("modem config and hang-up missing") << 53 << describe(e);
        e.modemConfig = s.modemConfig;
        e.modemHangup = s.modemHangup;
        QTest::newRow("modem strings") << 58 << describe(e);
        // Length 300 is inside the first font (58 to 321), so all three fonts keep their defaults:
        // a cut font is left untouched.
        QTest::newRow("inside the first font") << 300 << describe(e);
        e.fontRecordButtons = s.fontRecordButtons;
        QTest::newRow("first font") << 322 << describe(e);
        e.fontOneLine = s.fontOneLine;
        // Length 849 is one byte short of the last font's end at 850.
        QTest::newRow("inside the last font") << 849 << describe(e);
        e.fontMultiLine = s.fontMultiLine;
        QTest::newRow("fonts") << 850 << describe(e);
        e.autoFill = s.autoFill;
        QTest::newRow("auto-fill") << 851 << describe(e);
        e.showReminders = s.showReminders;
        // Length 852 lacks only the tray icon byte.
        QTest::newRow("without tail section 2") << 852 << describe(e);
        QTest::newRow("whole") << 853 << describe(s);
        // Length 900 includes 47 bytes of 0x33 padding, which are ignored.
        QTest::newRow("more after") << 900 << describe(s);
    }
    void userTruncated() {
        QFETCH(int, length);
        QFETCH(QStringList, expected);
        // 100 padding bytes, so the 900 row runs past the real data.
        const QByteArray data = (sampleUserBytes() + QByteArray(100, '\x33')).left(length);
        UserOptions read;
        parseUserOptions(data, read);
        QCOMPARE(describe(read), expected);
    }

    // "Hide On Startup" is 6 when ticked; any value above 5 counts. What is read is written back
    // as the program writes it; the reserved number is carried through as it was.
    void hideOnStartupStored_data() {
        // Each row gives the stored value, whether it reads as hidden and the byte written back.
        // -1 is ff ff on disk and reads as signed, so it is not above 5.
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("written");
        QTest::newRow("0") << 0 << false << 0;
        QTest::newRow("5") << 5 << false << 0;
        QTest::newRow("6") << 6 << true << 6;
        QTest::newRow("7") << 7 << true << 6;
        QTest::newRow("0x1234") << 0x1234 << true << 6;
        QTest::newRow("-1") << -1 << false << 0;
    }
    void hideOnStartupStored() {
        QFETCH(int, stored);
        QFETCH(bool, hidden);
        QFETCH(int, written);
        QByteArray bytes = serialiseUserOptions(UserOptions());
        // Low byte first, then high byte: 0x1234 becomes 34 12 and -1 becomes ff ff.
        const QByteArray value = QByteArray() + char(stored & 0xFF) + char((stored >> 8) & 0xFF);
        bytes.replace(30, 2, value); // after the ten numbers and "data.dbf", ""
        // The same bytes go into the reserved number, which must come back unchanged even where
        // hide is rewritten as 6 or 0.
        bytes.replace(12, 2, value); // the reserved number
        UserOptions read;
        parseUserOptions(bytes, read);
        QCOMPARE(read.hideOnStartup, hidden);
        // The reserved number is read as a signed 16-bit value: -1 stays -1 and 0x1234 is 4660.
        QCOMPARE(read.reserved, int(int16_t(stored)));
        const QByteArray again = serialiseUserOptions(read);
        // Hide is written as 6 or 0 with a zero high byte, whatever was stored.
        QCOMPARE(again.mid(30, 2), QByteArray() + char(written) + char(0));
        QCOMPARE(again.mid(12, 2), value);
    }

    // A choice stored as a number the program does not know reads as its default; the inverted
    // flags count only 0 as on.
    void unknownChoicesReadAsDefaults() {
        QByteArray bytes = serialiseUserOptions(UserOptions());
        // The offsets of bars, dialling, the three flags, speed bar place and delete mode. Com
        // port, reserved and filter date format at 2, 12 and 14 are not patched.
        for (int offset : {0, 4, 6, 8, 10, 16, 18})
            bytes.replace(offset, 2, hex("07 00"));
        bytes.replace(32, 2, hex("07 00")); // the letter bar's place
        UserOptions read;
        parseUserOptions(bytes, read);
        QCOMPARE(read.bars, UserOptions::Bars::MenusAndSpeedBar);
        QCOMPARE(read.dialling, UserOptions::Dialling::Tone);
        // A stored 7 reads as off for both inverted flags and for openLastDatabase too.
        QVERIFY(!read.showHints);
        QVERIFY(!read.useLetterTabs);
        QVERIFY(!read.openLastDatabase);
        QCOMPARE(read.speedBarPlace, UserOptions::SpeedBarPlace::Bottom);
        QCOMPARE(read.deleteMode, UserOptions::DeleteMode::Confirm);
        QCOMPARE(read.letterBarPlace, UserOptions::LetterBarPlace::Centre);

        ProgramOptions program;
        // Password mode 7, access 9, an empty root, user count 2 and an empty password: 7 reads as
        // required and 2 as multi-user.
        parseProgramOptions(hex("07 00 09 00 00 02 00 00"), program);
        QVERIFY(program.passwordRequired);
        QCOMPARE(program.publicAccess, ProgramOptions::PublicAccess::AsInAccounts);
        QVERIFY(program.multiUser);
    }

    void emptyStringsAreOneZeroByte() {
        UserOptions o;
        o.lastDatabaseFile.clear();
        o.lastDataFolder.clear();
        const QByteArray bytes = serialiseUserOptions(o);
        // Both strings shrink to one zero byte each at 20 and 21, which moves hide to 22: 00 00,
        // then letter bar 00 00, stay on top 00 and tips 01.
        QCOMPARE(bytes.mid(20, 8), hex("00 00  00 00 00 00 00 01"));
        UserOptions read;
        // Preset to "x" so the check shows the parser writes the empty string rather than keeping
        // the old value.
        read.lastDataFolder = QStringLiteral("x");
        parseUserOptions(bytes, read);
        QCOMPARE(read.lastDatabaseFile, QString());
        QCOMPARE(read.lastDataFolder, QString());
    }

    void fontNameAreaCarried() {
        // Bytes after the name, left over from a longer name, go back out as they came.
        const QByteArray stored = fontBytes("Arial", 0x11223301, 14, "\x01\x02\x03 old name bytes");
        qsizetype pos = 0;
        FontRecord f;
        QVERIFY(parseFont(stored, pos, f));
        QCOMPARE(pos, qsizetype(kFontRecordSize));
        QCOMPARE(f.name, QStringLiteral("Arial"));
        QCOMPARE(f.style, 1u); // only the low byte counts
        QCOMPARE(f.size, 14);
        // nameArea holds all 256 bytes as read, filler included.
        QCOMPARE(f.nameArea, stored.left(256));
        // Written back, the style keeps only its low byte 1, while the filler comes back
        // unchanged.
        QCOMPARE(serialiseFont(f), fontBytes("Arial", 1, 14, "\x01\x02\x03 old name bytes"));

        f.name = QStringLiteral("Sym");
        f.style = 0x0F;
        const QByteArray renamed = serialiseFont(f);
        QByteArray expected = stored;
        // Only the length byte and the new name change. The leftover "al" at 4 and 5 and the
        // filler stay, and the style and size words become 0f and 0e.
        expected.replace(0, 4, "\x03Sym");
        expected.replace(256, 8, hex("0f 00 00 00 0e 00 00 00"));
        QCOMPARE(renamed, expected);

        // A font never read: zeros after the name.
        QCOMPARE(serialiseFont(FontRecord{QStringLiteral("Arial"), 3, -12, {}}), fontBytes("Arial", 3, -12));
        // A name of 255 characters fills the area; a longer one is cut.
        const QByteArray longName = serialiseFont(FontRecord{QString(300, QLatin1Char('n')), 0, 8, {}});
        // For 300 characters the length byte is 255 and only the first 255 are kept; the record is
        // still 264 bytes.
        QCOMPARE(longName.size(), kFontRecordSize);
        QCOMPARE(longName.left(256), QByteArray(1, '\xff') + QByteArray(255, 'n'));
        // Too short: the font stays as it was.
        pos = 0;
        FontRecord untouched;
        // 263 bytes is one short of a record, so parseFont returns false, pos stays 0 and the
        // record stays equal to a fresh one.
        QVERIFY(!parseFont(stored.left(263), pos, untouched));
        QCOMPARE(pos, qsizetype(0));
        QCOMPARE(untouched, FontRecord());
    }

    void files() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programPath = dir.filePath(QStringLiteral("options.dat"));
        const QString userPath = dir.filePath(QStringLiteral("user/options.dat"));

        // The program file goes straight into the temporary folder and matches sampleProgramBytes
        // byte for byte.
        QVERIFY(writeProgramOptions(programPath, sampleProgram()));
        QCOMPARE(gb::test::readAll(programPath), sampleProgramBytes());
        ProgramOptions program;
        QVERIFY(readProgramOptions(programPath, program));
        QCOMPARE(describe(program), describe(sampleProgram()));

        // No folder: neither written nor read, and the options keep what they had.
        QVERIFY(!writeUserOptions(userPath, sampleUser()));
        UserOptions user;
        QVERIFY(!readUserOptions(userPath, user));
        // A failed read leaves both objects as they were: user at its defaults, and program still
        // the sample read just before.
        QCOMPARE(describe(user), describe(UserOptions()));
        QVERIFY(!readProgramOptions(userPath, program));
        QCOMPARE(describe(program), describe(sampleProgram()));

        // Once the folder exists, the same write succeeds.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("user")));
        QVERIFY(writeUserOptions(userPath, sampleUser()));
        QCOMPARE(gb::test::readAll(userPath), sampleUserBytes());
        QVERIFY(readUserOptions(userPath, user));
        QCOMPARE(describe(user), describe(sampleUser()));
    }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
