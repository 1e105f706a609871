/*
 * Holds the saved report definitions and moves them between a file and memory. load() reads the
 * whole file and hands it to parse(), which checks the head and then reads definitions until the
 * list end. serialise() writes the same head and list, and save() replaces the file with those
 * bytes. indexOfName() and names() look at the definitions in file order.
 */
#include "html/htmllist.h"

#include "settings/safefile.h"
#include "settings/valuestream.h"

namespace gb::html {

bool HtmlList::load(const QString &path) {
    clear();
    QByteArray bytes;
    if (!settings::readWholeFile(path, bytes))
        return true;
    return parse(bytes);
}

bool HtmlList::parse(QByteArrayView data) {
    clear();
    settings::ValueReader in(data.toByteArray());
    try {
        // A head that does not match gives false and leaves the list empty, because it was cleared
        // above.
        if (!HtmlData::readHead(in))
            return false;
        in.readListStart();
        while (!in.atListEnd()) {
            HtmlData item;
            item.readFrom(in);
            append(item);
        }
        in.readListEnd();
    } catch (const settings::StreamError &) {
        return false; // the definitions read whole stay
    }
    return true;
}

QByteArray HtmlList::serialise() const {
    settings::ValueWriter out;
    HtmlData::writeHead(out);
    out.writeListStart();
    for (const HtmlData &item : *this)
        item.writeTo(out);
    out.writeListEnd();
    return out.data();
}

bool HtmlList::save(const QString &path) const {
    return settings::replaceFile(path, serialise());
}

int HtmlList::indexOfName(const QString &name) const {
    for (int i = 0; i < count(); ++i)
        if (at(i).reportName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList HtmlList::names() const {
    QStringList out;
    for (const HtmlData &item : *this)
        out << item.reportName;
    return out;
}

} // namespace gb::html
