#pragma once

#include "printing/reportrec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::printing {

// The saved report definitions (report.dat): a value-stream list holding each definition as
// rep.dat holds one, in the order they were saved.
class ReportList {
public:
    // Forgets every definition, then reads the file; a missing file or a break keeps the
    // definitions read whole before it. Returns false when the file could not be read to its
    // end (so that a caller knows writing it back would lose something).
    bool loadList(const QString &path);
    bool parse(QByteArrayView data);
    // Replaces the file with the whole list; false when it could not be written.
    bool saveList(const QString &path) const;
    QByteArray serialise() const;

    // The first definition of exactly this name (letter case counts); -1 when there is none.
    int indexOfName(const QString &name) const;
    // Index outside the list: nothing happens.
    void deleteAt(int index);
    void append(const ReportRec &rec) { m_items.append(rec); }
    int count() const { return int(m_items.size()); }
    const ReportRec &at(int index) const { return m_items.at(index); }
    QStringList names() const;
    void clear() { m_items.clear(); }

private:
    QList<ReportRec> m_items;
};

} // namespace gb::printing
