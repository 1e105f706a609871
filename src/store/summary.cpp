#include "store/summary.h"

#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace gb::store {

namespace {

bool counts(const dbase::DbfTable &table, FilterState filter) {
    if (filter == FilterState::AllRecords)
        return true;
    bool ok = false;
    const QByteArrayView stored = table.textBytes(kFilterMarkColumn).trimmed();
    const double mark = QByteArray::fromRawData(stored.data(), stored.size()).toDouble(&ok);
    const double value = ok ? mark : 0;
    return filter == FilterState::Normal ? value > 1 : value <= 1;
}

} // namespace

void Summary::build(dbase::DbfTable &table, int groupColumn, int valueColumn, FilterState filter,
                    Order order) {
    m_groups.clear();
    m_totalCount = 0;
    m_totalSum = 0;
    const bool dates = table.field(groupColumn).type == 'D';
    const bool stored = table.field(groupColumn).type == 'C';
    QHash<QString, qsizetype> byText; // case folded
    // The group of each stored spelling met so far, so that a row whose text was seen before
    // needs no string made: most rows fall into a few groups. Looked up by the bytes where they
    // lie in the row, with the standard library's hash: Qt's, made with the processor's AES
    // instructions, was found ten times slower on some processors among this loop's number reads.
    struct SpellingHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, qsizetype, SpellingHash, std::equal_to<>> byStored;
    // The rows are read a few hundred to a run (one lock and one look at the record count for
    // them all); nothing lets window events through meanwhile.
    constexpr int kRunRows = 256;
    std::optional<dbase::DbfTable::ReadRun> run;
    int inRun = 0;
    for (run.emplace(table), table.first(); !table.eof(); table.next()) {
        if (++inRun == kRunRows) {
            run.reset();
            run.emplace(table);
            inRun = 0;
        }
        if (!table.hasRow() || !counts(table, filter))
            continue;
        qsizetype at = -1;
        if (stored) {
            const QByteArrayView bytes = table.textBytes(groupColumn);
            const std::string_view spelling(bytes.data(), size_t(bytes.size()));
            const auto known = byStored.find(spelling);
            if (known != byStored.end()) {
                at = known->second;
            } else {
                at = groupOf(table, groupColumn, dates, byText);
                byStored.emplace(spelling, at);
            }
        } else {
            at = groupOf(table, groupColumn, dates, byText);
        }
        const long double value = valueColumn >= 0 && !table.isEmpty(valueColumn)
                                      ? static_cast<long double>(table.asFloat(valueColumn))
                                      : 0;
        Group &g = m_groups[at];
        ++g.count;
        g.sum += value;
        ++m_totalCount;
        m_totalSum += value;
    }
    run.reset();
    sort(order);
}

// The group of the current row, made when it is the first of its group.
qsizetype Summary::groupOf(const dbase::DbfTable &table, int groupColumn, bool dates,
                           QHash<QString, qsizetype> &byText) {
    QString text;
    QDate month;
    if (dates) {
        const QDate d = table.asDate(groupColumn);
        if (d.isValid()) {
            month = QDate(d.year(), d.month(), 1);
            text = QStringLiteral("%1/%2")
                       .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'));
        }
    } else {
        text = table.asString(groupColumn).trimmed();
    }
    const QString key = text.toCaseFolded();
    qsizetype at = byText.value(key, -1);
    if (at < 0) {
        at = m_groups.size();
        byText.insert(key, at);
        m_groups.append(Group{text, 0, 0, month});
    }
    return at;
}

void Summary::sort(Order order) {
    if (order == Order::ByName) {
        std::stable_sort(m_groups.begin(), m_groups.end(), [](const Group &a, const Group &b) {
            if (a.month.isValid() || b.month.isValid())
                return a.month.isValid() && b.month.isValid() ? a.month < b.month : !a.month.isValid();
            return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
        });
        return;
    }
    // Equal sums: the later one first, so the previous order is reversed among them.
    std::reverse(m_groups.begin(), m_groups.end());
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const Group &a, const Group &b) { return a.sum > b.sum; });
}

double Summary::percentOf(const Group &group) const {
    return m_totalSum == 0 ? 0.0 : double(group.sum * 100 / m_totalSum);
}

QString Summary::countText(qint64 count) {
    return QString::number(count);
}

QString Summary::sumText(long double sum) {
    return QString::number(double(sum), 'f', 2);
}

QString Summary::percentText(double percent) {
    return QString::number(percent, 'f', 1);
}

QList<Summary::Slice> Summary::pieSlices(int *leftOut) const {
    QList<Slice> slices;
    int negative = 0;
    long double positiveTotal = 0;
    for (const Group &g : m_groups)
        if (g.sum > 0)
            positiveTotal += g.sum;
    long double other = 0;
    for (const Group &g : m_groups) {
        if (g.sum < 0) {
            ++negative;
            continue;
        }
        if (positiveTotal != 0 && g.sum <= positiveTotal * 2 / 100)
            other += g.sum;
        else
            slices.append({g.text, double(g.sum)});
    }
    if (other > 0)
        slices.append({kOther, double(other)});
    if (leftOut)
        *leftOut = negative;
    return slices;
}

} // namespace gb::store
