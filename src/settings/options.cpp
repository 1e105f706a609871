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

    void read(int16_t &value) {
        if (!take(2))
            return;
        value = static_cast<int16_t>(byteAt(m_pos - 2) | (byteAt(m_pos - 1) << 8));
    }
    void read(uint8_t &value) {
        if (!take(1))
            return;
        value = static_cast<uint8_t>(byteAt(m_pos - 1));
    }
    void readStored(QString &value) { value = decodeStoredString(m_data, m_pos); }
    void read(FontRecord &font) {
        if (!parseFont(m_data, m_pos, font))
            m_pos = m_data.size();
    }

private:
    bool take(qsizetype count) {
        if (count > m_data.size() - m_pos) {
            m_pos = m_data.size();
            return false;
        }
        m_pos += count;
        return true;
    }
    unsigned byteAt(qsizetype i) const { return static_cast<uint8_t>(m_data[i]); }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

int32_t readInt32(QByteArrayView data, qsizetype pos) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uint8_t>(data[pos + i]);
    return static_cast<int32_t>(u);
}

} // namespace

QByteArray serialiseFont(const FontRecord &font) {
    QByteArray area = font.nameArea.size() == kNameAreaSize ? font.nameArea : QByteArray(kNameAreaSize, '\0');
    const QByteArray name = text::toCp1252(font.name).left(255);
    area[0] = static_cast<char>(name.size());
    area.replace(1, name.size(), name);

    ValueWriter w;
    w.writeRaw(area);
    w.writeRawInt32(static_cast<int32_t>(font.style & 0xFF));
    w.writeRawInt32(font.size);
    return w.data();
}

bool parseFont(QByteArrayView data, qsizetype &pos, FontRecord &font) {
    if (pos < 0 || data.size() - pos < kFontRecordSize)
        return false;
    const QByteArrayView area = data.sliced(pos, kNameAreaSize);
    const qsizetype length = static_cast<uint8_t>(area[0]);
    font.nameArea = area.toByteArray();
    font.name = text::fromCp1252(area.sliced(1, length));
    // The upper bytes of the style are the padding of a one-byte set.
    font.style = static_cast<uint32_t>(readInt32(data, pos + kNameAreaSize)) & 0xFF;
    font.size = readInt32(data, pos + kNameAreaSize + 4);
    pos += kFontRecordSize;
    return true;
}

QByteArray serialiseProgramOptions(const ProgramOptions &o) {
    ValueWriter w;
    w.writeRawInt16(o.passwordMode);
    w.writeRawInt16(o.publicAccess);
    w.writeRaw(encodeStoredString(o.dataRootFolder));
    w.writeRawInt16(o.userCount);
    w.writeRaw(encodeStoredString(o.supervisorPassword));
    return w.data();
}

void parseProgramOptions(QByteArrayView data, ProgramOptions &o) {
    FieldReader r(data);
    r.read(o.passwordMode);
    r.read(o.publicAccess);
    r.readStored(o.dataRootFolder);
    r.read(o.userCount);
    r.readStored(o.supervisorPassword);
}

QByteArray serialiseUserOptions(const UserOptions &o) {
    ValueWriter w;
    for (int16_t v :
         {o.menusAndSpeedBars, o.comPort, o.dialType, o.hintMessages, o.letterTabs, o.initialDataFile,
          o.reserved, o.filterDateFormat, o.speedBarLocation, o.recordDeleteMode})
        w.writeRawInt16(v);
    w.writeRaw(encodeStoredString(o.lastDatabaseFile));
    w.writeRaw(encodeStoredString(o.lastDataFolder));
    w.writeRawInt16(o.hideOnStartup);
    w.writeRawInt16(o.letterTabsLocation);
    w.writeRawByte(o.stayOnTop);
    w.writeRawByte(o.tipsOnStartup);
    // Tail section 1.
    for (const QString *s : {&o.modemName, &o.modemInit, &o.modemConfig, &o.modemHangup})
        w.writeRaw(encodeStoredString(*s));
    for (const FontRecord *f : {&o.fontRecordButtons, &o.fontOneLine, &o.fontMultiLine})
        w.writeRaw(serialiseFont(*f));
    w.writeRawByte(o.autoFill);
    w.writeRawByte(o.showReminders);
    // Tail section 2.
    w.writeRawByte(o.showTrayIcon);
    return w.data();
}

void parseUserOptions(QByteArrayView data, UserOptions &o) {
    FieldReader r(data);
    for (int16_t *v :
         {&o.menusAndSpeedBars, &o.comPort, &o.dialType, &o.hintMessages, &o.letterTabs, &o.initialDataFile,
          &o.reserved, &o.filterDateFormat, &o.speedBarLocation, &o.recordDeleteMode})
        r.read(*v);
    r.readStored(o.lastDatabaseFile);
    r.readStored(o.lastDataFolder);
    r.read(o.hideOnStartup);
    r.read(o.letterTabsLocation);
    r.read(o.stayOnTop);
    r.read(o.tipsOnStartup);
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
