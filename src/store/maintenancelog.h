#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace gb::store {

// The maintenance log: dated entries of what was done to which database, kept in log.dat of the
// data folder. A file cut short or damaged keeps the entries read before the damage.
class MaintenanceLog {
public:
    static constexpr const char *FileName = "log.dat";
    static inline const QString kCannotSave = QStringLiteral("Error Saving Log to a file!");

    struct Entry {
        QString date;
        QString time;
        QString database;
        QString description;
        bool operator==(const Entry &) const = default;
    };

    MaintenanceLog() = default;
    explicit MaintenanceLog(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }

    // Reads the file; a missing file is an empty log. False when the file was damaged (the
    // entries before the damage are kept).
    bool load();
    // Writes the whole log through a safe replace; false when it could not be written.
    bool save() const;

    // Adds an entry stamped with when (now by default) unless the same four texts are logged
    // already, and writes the file at once. False only when the file could not be written.
    bool add(const QString &database, const QString &description,
             const QDateTime &when = QDateTime::currentDateTime());
    void removeAt(const QList<int> &rows);
    void clear() { m_entries.clear(); }

    static QString dateText(const QDateTime &when);
    static QString timeText(const QDateTime &when);

    QByteArray toBytes() const;
    // The entries read before the first damaged byte; ok tells whether the whole file was read.
    static QList<Entry> fromBytes(const QByteArray &bytes, bool *ok = nullptr);

private:
    QString m_path;
    QList<Entry> m_entries;
};

} // namespace gb::store
