/*
 * Holds the label definitions in memory and reads and writes them as one value-stream list of
 * LabelRec records. parse and serialise give the same form, and loadList and saveList put them in
 * a file.
 */
#include "printing/labellist.h"

#include "settings/safefile.h"
#include "settings/valuestream.h"

namespace gb::printing {

bool LabelList::loadList(const QString &path) {
    m_items.clear();
    QByteArray bytes;
    if (!settings::readWholeFile(path, bytes))
        return true;
    return parse(bytes);
}

bool LabelList::parse(QByteArrayView data) {
    m_items.clear();
    settings::ValueReader in(data.toByteArray());
    try {
        in.readListStart();
        while (!in.atListEnd()) {
            LabelRec rec;
            rec.readFrom(in);
            m_items.append(rec);
        }
        in.readListEnd();
    } catch (const settings::StreamError &) {
        return false;
    }
    return true;
}

QByteArray LabelList::serialise() const {
    settings::ValueWriter out;
    out.writeListStart();
    for (const LabelRec &rec : m_items)
        rec.writeTo(out);
    out.writeListEnd();
    return out.data();
}

bool LabelList::saveList(const QString &path) const {
    return settings::replaceFile(path, serialise());
}

// An exact, case-sensitive match returns the first definition with that name, or -1.
int LabelList::indexOfName(const QString &name) const {
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return int(i);
    return -1;
}

void LabelList::deleteAt(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

QStringList LabelList::names() const {
    QStringList out;
    for (const LabelRec &rec : m_items)
        out << rec.name;
    return out;
}

} // namespace gb::printing
