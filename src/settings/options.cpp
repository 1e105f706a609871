/*
 * Writes and reads the program and user options files as fixed sequences of little-endian 16-bit
 * numbers, stored strings, one-byte flags and font records. Each serialise function writes its
 * fields in the order its parse function reads them. Parsing goes through FieldReader, which stops
 * at the first field the data does not hold in full, so that field and all after it keep the
 * values the caller passed in. The user file's two tail sections are read only while data is left.
 */
#include "settings/options.h"

#include "platform/text/codepage.h"
#include "settings/safefile.h"
#include "settings/scramble.h"
#include "settings/valuestream.h"

namespace gb::settings {

namespace {

constexpr qsizetype kNameAreaSize = 256;

// Reads the fixed-size fields of an options file in order. A field the data does not hold in
// full is left as it was, and so is everything after it.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView data) : m_data(data) {}

    bool hasMore() const { return m_pos < m_data.size(); }

    // A 16-bit number, handed to apply when the data holds it.
    template <typename Apply> void read16(Apply apply) {
        // Little-endian: bytes 0x34 then 0x12 give 0x1234; the cast makes values of 0x8000 and up
        // negative.
        if (take(2))
            apply(static_cast<int16_t>(byteAt(m_pos - 2) | (byteAt(m_pos - 1) << 8)));
    }
    void read(int &value) {
        read16([&value](int16_t v) { value = v; });
    }
    // A one-byte flag: anything but 0 is on.
    void read(bool &value) {
        if (take(1))
            value = byteAt(m_pos - 1) != 0;
    }
    void readStored(QString &value) { value = decodeStoredString(m_data, m_pos); }
    void read(FontRecord &font) {
        // A record that does not fit moves to the end, so every later field keeps its value.
        if (!parseFont(m_data, m_pos, font))
            m_pos = m_data.size();
    }

private:
    bool take(qsizetype count) {
        // Compared as count > size - pos so the sum cannot overflow; a short field moves to the
        // end, failing all later reads as well.
        if (count > m_data.size() - m_pos) {
            m_pos = m_data.size();
            return false;
        }
        m_pos += count;
        return true;
    }
    // Through uint8_t so bytes of 0x80 and up are not sign-extended before shifting.
    unsigned byteAt(qsizetype i) const { return static_cast<uint8_t>(m_data[i]); }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

int32_t readInt32(QByteArrayView data, qsizetype pos) {
    uint32_t u = 0;
    // From pos + 3 down to pos, so the first byte ends lowest: little-endian. The caller checks
    // that the four bytes are there.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uint8_t>(data[pos + i]);
    return static_cast<int32_t>(u);
}

// A choice stored as its number in the enumeration's order; a number past the known ones gives
// the fallback.
template <typename E> E choiceOf(int16_t stored, E last, E fallback) {
    // Negative numbers take the fallback as well.
    return stored >= 0 && stored <= int(last) ? E(stored) : fallback;
}

template <typename E> int16_t storedChoice(E value) {
    return static_cast<int16_t>(value);
}

constexpr int16_t kFlagOn = 1;
constexpr int16_t kHiddenOnStartup = 6; // any value above 5 counts

} // namespace

QByteArray serialiseFont(const FontRecord &font) {
    // A kept area of the right size is reused so the bytes after the name are written back as they
    // were read; any other gets a zeroed one.
    QByteArray area = font.nameArea.size() == kNameAreaSize ? font.nameArea : QByteArray(kNameAreaSize, '\0');
    // At most 255 bytes so the length fits the leading byte.
    const QByteArray name = text::toCp1252(font.name).left(255);
    area[0] = static_cast<char>(name.size());
    // Replaces as many bytes as it inserts, so the area stays 256 bytes long.
    area.replace(1, name.size(), name);

    ValueWriter w;
    w.writeRaw(area);
    // Only the low byte of the style is stored; the upper three bytes are written as zeros.
    w.writeRawInt32(static_cast<int32_t>(font.style & 0xFF));
    w.writeRawInt32(font.size);
    return w.data();
}

bool parseFont(QByteArrayView data, qsizetype &pos, FontRecord &font) {
    // A record that does not fit leaves pos and font untouched.
    if (pos < 0 || data.size() - pos < kFontRecordSize)
        return false;
    const QByteArrayView area = data.sliced(pos, kNameAreaSize);
    const qsizetype length = static_cast<uint8_t>(area[0]);
    font.nameArea = area.toByteArray();
    // The length byte can claim at most 255 bytes, which always lie within the area after it.
    font.name = text::fromCp1252(area.sliced(1, length));
    // The upper bytes of the style are the padding of a one-byte set.
    font.style = static_cast<uint32_t>(readInt32(data, pos + kNameAreaSize)) & 0xFF;
    font.size = readInt32(data, pos + kNameAreaSize + 4);
    pos += kFontRecordSize;
    return true;
}

QByteArray serialiseProgramOptions(const ProgramOptions &o) {
    ValueWriter w;
    // Stored inverted: 0 means a password is required; on reading, anything but 1 counts as
    // required.
    w.writeRawInt16(o.passwordRequired ? 0 : kFlagOn);
    w.writeRawInt16(storedChoice(o.publicAccess));
    w.writeRaw(encodeStoredString(o.dataRootFolder));
    w.writeRawInt16(o.multiUser ? kFlagOn : 0);
    w.writeRaw(encodeStoredString(o.supervisorPassword));
    return w.data();
}

void parseProgramOptions(QByteArrayView data, ProgramOptions &o) {
    using Access = ProgramOptions::PublicAccess;
    FieldReader r(data);
    r.read16([&o](int16_t v) { o.passwordRequired = v != kFlagOn; });
    r.read16([&o](int16_t v) { o.publicAccess = choiceOf(v, Access::NoAccess, Access::AsInAccounts); });
    r.readStored(o.dataRootFolder);
    r.read16([&o](int16_t v) { o.multiUser = v != 0; });
    r.readStored(o.supervisorPassword);
}

QByteArray serialiseUserOptions(const UserOptions &o) {
    ValueWriter w;
    // Ten 16-bit fields in the order parseUserOptions reads them; showHints and useLetterTabs are
    // stored inverted.
    for (int16_t v : {storedChoice(o.bars), int16_t(o.comPort), storedChoice(o.dialling),
                      int16_t(o.showHints ? 0 : kFlagOn), int16_t(o.useLetterTabs ? 0 : kFlagOn),
                      int16_t(o.openLastDatabase ? kFlagOn : 0), int16_t(o.reserved),
                      int16_t(o.filterDateFormat), storedChoice(o.speedBarPlace), storedChoice(o.deleteMode)})
        w.writeRawInt16(v);
    w.writeRaw(encodeStoredString(o.lastDatabaseFile));
    w.writeRaw(encodeStoredString(o.lastDataFolder));
    // 6 reads back as true through the v > 5 test in parseUserOptions.
    w.writeRawInt16(o.hideOnStartup ? kHiddenOnStartup : 0);
    w.writeRawInt16(storedChoice(o.letterBarPlace));
    w.writeRawByte(o.stayOnTop ? 1 : 0);
    w.writeRawByte(o.tipsOnStartup ? 1 : 0);
    // Tail section 1.
    for (const QString *s : {&o.modemName, &o.modemInit, &o.modemConfig, &o.modemHangup})
        w.writeRaw(encodeStoredString(*s));
    for (const FontRecord *f : {&o.fontRecordButtons, &o.fontOneLine, &o.fontMultiLine})
        w.writeRaw(serialiseFont(*f));
    w.writeRawByte(o.autoFill ? 1 : 0);
    w.writeRawByte(o.showReminders ? 1 : 0);
    // Tail section 2.
    w.writeRawByte(o.showTrayIcon ? 1 : 0);
    return w.data();
}

void parseUserOptions(QByteArrayView data, UserOptions &o) {
    using U = UserOptions;
    FieldReader r(data);
    r.read16([&o](int16_t v) { o.bars = choiceOf(v, U::Bars::SpeedBarOnly, U::Bars::MenusAndSpeedBar); });
    r.read(o.comPort);
    r.read16([&o](int16_t v) { o.dialling = choiceOf(v, U::Dialling::Pulse, U::Dialling::Tone); });
    // 0 means on; any other number turns the hints off.
    r.read16([&o](int16_t v) { o.showHints = v == 0; });
    r.read16([&o](int16_t v) { o.useLetterTabs = v == 0; });
    r.read16([&o](int16_t v) { o.openLastDatabase = v == kFlagOn; });
    r.read(o.reserved);
    r.read(o.filterDateFormat);
    // Only 0 is Top; any other number reads as Bottom.
    r.read16(
        [&o](int16_t v) { o.speedBarPlace = v == 0 ? U::SpeedBarPlace::Top : U::SpeedBarPlace::Bottom; });
    r.read16(
        [&o](int16_t v) { o.deleteMode = v == kFlagOn ? U::DeleteMode::Immediate : U::DeleteMode::Confirm; });
    r.readStored(o.lastDatabaseFile);
    r.readStored(o.lastDataFolder);
    r.read16([&o](int16_t v) { o.hideOnStartup = v > 5; });
    // Only 1 is Right; every other number, 0 included, is Centre.
    r.read16([&o](int16_t v) {
        o.letterBarPlace = v == 1 ? U::LetterBarPlace::Right : U::LetterBarPlace::Centre;
    });
    r.read(o.stayOnTop);
    r.read(o.tipsOnStartup);
    // Data ending after the first section leaves the modem strings, fonts and later flags as the
    // caller passed them.
    if (!r.hasMore())
        return;
    for (QString *s : {&o.modemName, &o.modemInit, &o.modemConfig, &o.modemHangup})
        r.readStored(*s);
    for (FontRecord *f : {&o.fontRecordButtons, &o.fontOneLine, &o.fontMultiLine})
        r.read(*f);
    r.read(o.autoFill);
    r.read(o.showReminders);
    if (!r.hasMore())
        return;
    r.read(o.showTrayIcon);
}

bool readProgramOptions(const QString &path, ProgramOptions &options) {
    QByteArray data;
    // A missing or unreadable file leaves options untouched; data that is read is applied as far
    // as it goes and still counts as success.
    if (!readWholeFile(path, data))
        return false;
    parseProgramOptions(data, options);
    return true;
}

bool readUserOptions(const QString &path, UserOptions &options) {
    QByteArray data;
    if (!readWholeFile(path, data))
        return false;
    parseUserOptions(data, options);
    return true;
}

bool writeProgramOptions(const QString &path, const ProgramOptions &options) {
    return replaceFile(path, serialiseProgramOptions(options));
}

bool writeUserOptions(const QString &path, const UserOptions &options) {
    return replaceFile(path, serialiseUserOptions(options));
}

} // namespace gb::settings
