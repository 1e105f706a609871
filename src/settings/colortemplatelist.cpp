/*
 * Keeps the colour schemes in memory and converts them to and from a value-stream list. Each
 * scheme is written as a bare string and then its raw block bytes, and parse reads the same pair
 * back until the list end; loadList and saveList wrap these with the whole-file read and replace.
 */
#include "settings/colortemplatelist.h"

#include "platform/text/codepage.h"
#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <algorithm>

namespace gb::settings {

QByteArray ColorTemplateList::serialise() const {
    ValueWriter w;
    w.writeListStart();
    for (const ColorTemplate &c : m_items) {
        w.writeBareString(text::toCp1252(c.name)); // cut to 255 bytes
        // kColorCount bytes straight from the block's storage with no tag, so parse must read
        // exactly that many back.
        w.writeRaw(QByteArray(reinterpret_cast<const char *>(c.colors.data()), kColorCount));
    }
    w.writeListEnd();
    return w.data();
}

void ColorTemplateList::parse(QByteArrayView data) {
    m_items.clear();
    ValueReader r(data.toByteArray());
    try {
        r.readListStart();
        while (!r.atListEnd()) {
            ColorTemplate c;
            c.name = text::fromCp1252(r.readBareString());
            const QByteArray block = r.readRaw(kColorCount);
            std::copy(block.begin(), block.end(), c.colors.begin());
            m_items.append(c);
        }
        r.readListEnd();
    } catch (const StreamError &) {
        // What was read whole stays.
    }
}

void ColorTemplateList::loadList(const QString &path) {
    // Cleared here as well because parse is not reached when the file cannot be read.
    m_items.clear();
    QByteArray data;
    if (readWholeFile(path, data))
        parse(data);
}

bool ColorTemplateList::saveList(const QString &path) const {
    return replaceFile(path, serialise());
}

bool ColorTemplateList::addScheme(const QString &name, const ColorIndexes &colors) {
    // Encoded, cut to 255 bytes and decoded again, so the name compared and kept is the one the
    // file will give back.
    const QString stored = text::fromCp1252(text::toCp1252(name).left(kMaxNameLength));
    if (stored.isEmpty() || indexOfName(stored) >= 0)
        return false;
    m_items.append(ColorTemplate{stored, colors});
    return true;
}

int ColorTemplateList::indexOfName(const QString &name) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return i;
    return -1;
}

void ColorTemplateList::deleteAt(int index) {
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

QStringList ColorTemplateList::names() const {
    QStringList names;
    for (const ColorTemplate &c : m_items)
        names << c.name;
    return names;
}

} // namespace gb::settings
