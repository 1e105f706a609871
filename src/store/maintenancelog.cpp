/*
 * Keeps the maintenance log in memory and in its file: toBytes writes the entries as one list of
 * four strings each, and fromBytes reads them back, keeping whatever it read before a stream
 * error. load replaces the in-memory entries with the file's. add appends an entry and writes the
 * whole log at once. removeAt and clear change memory only, until save is called.
 */
#include "store/maintenancelog.h"

#include "settings/safefile.h"
#include "settings/valuestream.h"

#include <QFileInfo>
#include <algorithm>

namespace gb::store {

using settings::StreamError;
using settings::ValueReader;
using settings::ValueWriter;

QString MaintenanceLog::dateText(const QDateTime &when) {
    // Sorts as text and reads the same everywhere.
    return when.date().toString(Qt::ISODate);
}

QString MaintenanceLog::timeText(const QDateTime &when) {
    return when.time().toString(QStringLiteral("HH:mm:ss"));
}

QByteArray MaintenanceLog::toBytes() const {
    ValueWriter w;
    w.writeListStart();
    for (const Entry &e : m_entries) {
        w.writeString(e.date);
        w.writeString(e.time);
        w.writeString(e.database);
        w.writeString(e.description);
    }
    w.writeListEnd();
    return w.data();
}

QList<MaintenanceLog::Entry> MaintenanceLog::fromBytes(const QByteArray &bytes, bool *ok) {
    QList<Entry> entries;
    ValueReader r(bytes);
    try {
        r.readListStart();
        while (!r.atListEnd()) {
            // If a read throws partway through an entry, that entry is never appended, because
            // append follows all four reads.
            Entry e;
            e.date = r.readString();
            e.time = r.readString();
            e.database = r.readString();
            e.description = r.readString();
            entries.append(e);
        }
        r.readListEnd();
        if (ok)
            *ok = true;
    } catch (const StreamError &) {
        if (ok)
            *ok = false;
    }
    return entries;
}

bool MaintenanceLog::load() {
    m_entries.clear();
    if (!QFileInfo::exists(m_path))
        return true;
    QByteArray bytes;
    // When reading fails, the log stays empty, since the entries were cleared above.
    if (!settings::readWholeFile(m_path, bytes))
        return false;
    bool ok = false;
    m_entries = fromBytes(bytes, &ok);
    return ok;
}

bool MaintenanceLog::save() const {
    return settings::replaceFile(m_path, toBytes());
}

bool MaintenanceLog::add(const QString &database, const QString &description, const QDateTime &when) {
    const Entry e{dateText(when), timeText(when), database, description};
    // The match is on all four texts, so the same description for the same database in the same
    // second is stored once, with no write.
    if (m_entries.contains(e))
        return true;
    m_entries.append(e);
    return save();
}

void MaintenanceLog::removeAt(const QList<int> &rows) {
    QList<int> sorted = rows;
    // Removing from the highest index down keeps the lower indexes valid, and unique stops a row
    // from being removed twice: rows {1,3,1} become {3,1}.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int r : sorted)
        if (r >= 0 && r < m_entries.size())
            m_entries.removeAt(r);
}

} // namespace gb::store
