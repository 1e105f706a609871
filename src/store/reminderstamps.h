#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>

namespace gb::store {

// When the database was last backed up and last re-indexed or packed, and when the reminder
// about each was last shown: four date-time serials (days since 30 Dec 1899, the fraction the
// time of day) in remind.dat of the data folder. Zero means never.
class ReminderStamps {
public:
    static constexpr const char *FileName = "remind.dat";
    enum Stamp { LastBackup = 0, BackupReminded = 1, LastReindex = 2, ReindexReminded = 3 };
    // Days since the last backup (or re-index/pack) before the reminder is due, and days since
    // that reminder was last shown before it is shown again.
    static constexpr int kDueAfterDays = 14;
    static constexpr int kRepeatAfterDays = 7;

    double stamp(Stamp s) const { return m_stamps[s]; }
    void setStamp(Stamp s, double serial) { m_stamps[s] = serial; }

    // The four stamps from the file; all zero when it is missing or not 32 bytes long. A stamp
    // that is not a finite number, negative, or later than now counts as never.
    void load(const QString &path, const QDateTime &now = QDateTime::currentDateTime());
    // Stamps still at never for the last backup and re-index get now; then the file is replaced.
    // A file that cannot be written is skipped (false).
    bool save(const QString &path, const QDateTime &now = QDateTime::currentDateTime());

    void markBackupDone(const QDateTime &now = QDateTime::currentDateTime());
    void markReindexDone(const QDateTime &now = QDateTime::currentDateTime());

    struct Due {
        bool backup = false;
        bool reindex = false;
        bool any() const { return backup || reindex; }
    };
    // The check when the main window closes: which reminders are due by day numbers (a time
    // after noon counts as the next day). A due reminder's shown stamp is set to now.
    Due check(const QDateTime &now = QDateTime::currentDateTime());

    QByteArray toBytes() const;
    static double serialOf(const QDateTime &when);

private:
    std::array<double, 4> m_stamps{0, 0, 0, 0};
};

} // namespace gb::store
