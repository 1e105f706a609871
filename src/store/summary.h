#pragma once

#include "store/sortindex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace gb::dbase {
class DbfTable;
}

namespace gb::store {

// The records of the data table grouped by the values of one field: for each group the number
// of records, the sum of a numeric field and that sum's share of the total. Only the records
// within the filter count. Group texts are compared without regard to case; a group keeps the
// spelling met first. A date field groups by month ("yy/mm").
class Summary {
public:
    static inline const QString kListEmpty =
        QStringLiteral("List Empty!\rYou have to select the field from Summary By list first.");
    static inline const QString kOther = QStringLiteral("OTHER");

    struct Group {
        QString text;
        qint64 count = 0;
        long double sum = 0;
        QDate month; // date groups: the first of the month, for ordering by date
        bool operator==(const Group &) const = default;
    };
    enum class Order { ByName, ByValue };

    // Reads the table (its columns by position) in physical order: groupColumn gives the group
    // text, valueColumn the number summed (0 when empty or not a number). Replaces the groups and
    // orders them as asked.
    void build(dbase::DbfTable &table, int groupColumn, int valueColumn, FilterState filter, Order order);
    // Orders the groups again. By name: ascending, letter case ignored; date groups by date. By
    // value: descending sums; among equal sums the one later in the previous order comes first.
    void sort(Order order);

    const QList<Group> &groups() const { return m_groups; }
    bool isEmpty() const { return m_groups.isEmpty(); }
    qint64 totalCount() const { return m_totalCount; }
    long double totalSum() const { return m_totalSum; }
    // sum × 100 / total, 0 when the total is 0.
    double percentOf(const Group &group) const;

    // The texts of the table: count in decimal, sum with two decimals and percent with one, no
    // thousands separators; the point as decimal separator.
    static QString countText(qint64 count);
    static QString sumText(long double sum);
    static QString percentText(double percent);

    // The slices of a pie: a group of at most 2 % of the total goes into "OTHER" (added last
    // when above 0); groups with a sum below 0 cannot be drawn and are left out, counted in
    // leftOut.
    struct Slice {
        QString label;
        double value = 0;
    };
    QList<Slice> pieSlices(int *leftOut = nullptr) const;

private:
    qsizetype groupOf(const dbase::DbfTable &table, int groupColumn, bool dates,
                      QHash<QString, qsizetype> &byText);

    QList<Group> m_groups;
    qint64 m_totalCount = 0;
    long double m_totalSum = 0;
};

} // namespace gb::store
