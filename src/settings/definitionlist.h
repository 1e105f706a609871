#pragma once

#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::settings {

// A file of saved definitions (report.dat, label.dat): a value-stream list holding each
// definition as its current-definition file holds one, in the order they were saved. Def has
// a name, writeTo(ValueWriter &) and readFrom(ValueReader &), which throws StreamError.
template <typename Def> class DefinitionList {
public:
    // Forgets every definition, then reads the file; a missing file or a break keeps the
    // definitions read whole before it. Returns false when the file could not be read to its
    // end (so that a caller knows writing it back would lose something).
    bool loadList(const QString &path) {
        m_items.clear();
        QByteArray bytes;
        if (!readWholeFile(path, bytes))
            return true; // nothing there: nothing to lose
        return parse(bytes);
    }
    bool parse(QByteArrayView data) {
        m_items.clear();
        ValueReader in(data.toByteArray());
        try {
            in.readListStart();
            while (!in.atListEnd()) {
                Def def;
                def.readFrom(in);
                m_items.append(def);
            }
            in.readListEnd();
        } catch (const StreamError &) {
            return false; // the definitions read whole stay
        }
        return true;
    }
    // Replaces the file with the whole list; false when it could not be written.
    bool saveList(const QString &path) const { return replaceFile(path, serialise()); }
    QByteArray serialise() const {
        ValueWriter out;
        out.writeListStart();
        for (const Def &def : m_items)
            def.writeTo(out);
        out.writeListEnd();
        return out.data();
    }

    // The first definition of exactly this name (letter case counts); -1 when there is none.
    int indexOfName(const QString &name) const {
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (m_items[i].name == name)
                return int(i);
        return -1;
    }
    // Index outside the list: nothing happens.
    void deleteAt(int index) {
        if (index >= 0 && index < m_items.size())
            m_items.removeAt(index);
    }
    void append(const Def &def) { m_items.append(def); }
    int count() const { return int(m_items.size()); }
    const Def &at(int index) const { return m_items.at(index); }
    QStringList names() const {
        QStringList out;
        for (const Def &def : m_items)
            out << def.name;
        return out;
    }
    void clear() { m_items.clear(); }

private:
    QList<Def> m_items;
};

} // namespace gb::settings
