#pragma once

#include "printing/labelrec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::printing {

// The saved label definitions (label.dat): 0x01, each definition, 0x00, in the order they were
// saved.
class LabelList {
public:
    // Forgets every definition, then reads the file; a missing file or a break keeps the
    // definitions read before it. False when the file could not be read to its end.
    bool loadList(const QString &path);
    bool parse(QByteArrayView data);
    bool saveList(const QString &path) const;
    QByteArray serialise() const;

    // The first definition of exactly this name; -1 when there is none.
    int indexOfName(const QString &name) const;
    void deleteAt(int index);
    void append(const LabelRec &rec) { m_items.append(rec); }
    int count() const { return int(m_items.size()); }
    const LabelRec &at(int index) const { return m_items.at(index); }
    QStringList names() const;
    void clear() { m_items.clear(); }

private:
    QList<LabelRec> m_items;
};

} // namespace gb::printing
