/*
 * Keeps the named report definitions as one value-stream list of records. It loads, parses,
 * serialises and saves that list, and finds, deletes and names its entries by position.
 */
#include "printing/reportlist.h"

#include "settings/safefile.h"
#include "settings/valuestream.h"

namespace gb::printing {

bool ReportList::loadList(const QString &path) {
    m_items.clear();
    QByteArray bytes;
    // An unreadable or missing file leaves the list empty and still counts as success.
    if (!settings::readWholeFile(path, bytes))
        return true; // nothing there: nothing to lose
    return parse(bytes);
}

bool ReportList::parse(QByteArrayView data) {
    m_items.clear();
    settings::ValueReader in(data.toByteArray());
    try {
        in.readListStart();
        while (!in.atListEnd()) {
            ReportRec rec;
            rec.readFrom(in);
            m_items.append(rec);
        }
        in.readListEnd();
    } catch (const settings::StreamError &) {
        return false; // the definitions read whole stay
    }
    return true;
}

QByteArray ReportList::serialise() const {
    settings::ValueWriter out;
    out.writeListStart();
    for (const ReportRec &rec : m_items)
        rec.writeTo(out);
    out.writeListEnd();
    return out.data();
}

bool ReportList::saveList(const QString &path) const {
    return settings::replaceFile(path, serialise());
}

// Names are matched exactly and case-sensitively; the first match wins, and -1 means none.
int ReportList::indexOfName(const QString &name) const {
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return int(i);
    return -1;
}

void ReportList::deleteAt(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

QStringList ReportList::names() const {
    QStringList out;
    for (const ReportRec &rec : m_items)
        out << rec.name;
    return out;
}

} // namespace gb::printing
