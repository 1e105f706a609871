/*
 * Keeps the tallies of an export or import and turns them into the texts shown at the end. refuse
 * and note always count, but each keeps at most kKeptLines texts. details adds one closing line
 * for the texts that were dropped, and importMessage shows at most ten of those lines after the
 * counts.
 */
#include "exchange/exchangeresult.h"

namespace gb::exchange {

void ExchangeResult::refuse(const QString &reason) {
    ++refused;
    if (refusals.size() < kKeptLines)
        refusals << reason;
}

void ExchangeResult::note(const QString &what) {
    ++noted;
    if (notes.size() < kKeptLines)
        notes << what;
}

QString ExchangeResult::counts() const {
    QString s =
        QStringLiteral("Records read: %1, written: %2, refused: %3.").arg(read).arg(written).arg(refused);
    if (noted > 0)
        s += QStringLiteral(" Values not kept as they were: %1.").arg(noted);
    if (cancelled)
        s += QStringLiteral(" Cancelled: the %1 records written before are kept.").arg(written);
    return s;
}

QString ExchangeResult::importMessage() const {
    if (complete())
        return kImportedSuccessfully;
    QStringList lines{counts()};
    const QStringList more = details();
    for (int i = 0; i < more.size() && i < 10; ++i)
        lines << more.at(i);
    if (more.size() > 10)
        lines << QStringLiteral("...");
    return lines.join(QLatin1Char('\n'));
}

QStringList ExchangeResult::details() const {
    QStringList out = refusals;
    out << notes;
    // This is the count minus the kept texts, for each list. For example, 250 refused with 200
    // kept and 3 noted with 3 kept gives "and 50 more".
    const qint64 left = (refused - refusals.size()) + (noted - notes.size());
    if (left > 0)
        out << QStringLiteral("and %1 more").arg(left);
    return out;
}

QString lineText(qint64 line) {
    return QStringLiteral("Line %1").arg(line);
}

QString recordText(qint64 record) {
    return QStringLiteral("Record %1").arg(record);
}

} // namespace gb::exchange
