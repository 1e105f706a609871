/*
 * Keeps four day-serial stamps and decides when a reminder is due: the last backup, the last
 * reindex and the last reminder of each. The stamps are read from and written to a 32-byte file as
 * four little-endian doubles. check compares whole days and records each reminder's time in memory
 * only, so it is kept only if save follows.
 */
#include "store/reminderstamps.h"

#include "settings/safefile.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace gb::store {

namespace {

const QDateTime &serialEpoch() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

// The nearest whole day number.
double dayOf(double serial) {
    return std::round(serial);
}

} // namespace

double ReminderStamps::serialOf(const QDateTime &when) {
    // Only the wall-clock date and time are kept and read as local time, so the time zone of when
    // is ignored.
    const QDateTime local(when.date(), when.time());
    return double(serialEpoch().msecsTo(local)) / 86400000.0;
}

void ReminderStamps::load(const QString &path, const QDateTime &now) {
    m_stamps = {0, 0, 0, 0};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.read(33);
    // A file of any other length, 33 bytes or more included, leaves every stamp at zero.
    if (bytes.size() != 32)
        return;
    const double latest = serialOf(now) + 1.0 / 1440; // a minute's grace for clocks a little apart
    for (int i = 0; i < 4; ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + 8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Negative, non-finite or future stamps become 0, which makes the matching check due.
        m_stamps[size_t(i)] = (std::isfinite(v) && v >= 0 && v <= latest) ? v : 0;
    }
}

QByteArray ReminderStamps::toBytes() const {
    QByteArray out(32, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        quint64 bits;
        std::memcpy(&bits, &m_stamps[size_t(i)], sizeof bits);
        qToLittleEndian<quint64>(bits, out.data() + 8 * i);
    }
    return out;
}

bool ReminderStamps::save(const QString &path, const QDateTime &now) {
    const double n = serialOf(now);
    // A zero last-backup or last-reindex stamp starts counting from this save, so a new file is
    // not reported due right after it.
    if (m_stamps[LastBackup] == 0)
        m_stamps[LastBackup] = n;
    if (m_stamps[LastReindex] == 0)
        m_stamps[LastReindex] = n;
    return settings::replaceFile(path, toBytes());
}

void ReminderStamps::markBackupDone(const QDateTime &now) {
    m_stamps[LastBackup] = m_stamps[BackupReminded] = serialOf(now);
}

void ReminderStamps::markReindexDone(const QDateTime &now) {
    m_stamps[LastReindex] = m_stamps[ReindexReminded] = serialOf(now);
}

ReminderStamps::Due ReminderStamps::check(const QDateTime &now) {
    Due due;
    const double n = serialOf(now);
    const double today = dayOf(n);
    // Rounding puts day boundaries at noon: serials 100.4 and 100.6 are days 100 and 101.
    if (today - dayOf(m_stamps[LastBackup]) >= kDueAfterDays &&
        today - dayOf(m_stamps[BackupReminded]) >= kRepeatAfterDays) {
        m_stamps[BackupReminded] = n;
        due.backup = true;
    }
    if (today - dayOf(m_stamps[LastReindex]) >= kDueAfterDays &&
        today - dayOf(m_stamps[ReindexReminded]) >= kRepeatAfterDays) {
        m_stamps[ReindexReminded] = n;
        due.reindex = true;
    }
    return due;
}

} // namespace gb::store
