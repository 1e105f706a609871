#pragma once

#include "store/summary.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QTableWidget;

namespace gb::dbase {
class DbfTable;
}

namespace gb::search {

// "Summary": the records grouped by the field chosen under "Summary By:", with their count,
// the sum of the numeric field and its share, in name or value order; the graph and printing.
class SummaryDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Summary");
    static constexpr int kHelpTopic = 115;

    struct Field {
        QString caption;
        int column = 0; // in the data table
        bool numeric = false;
    };

    // table: a table object of its own on the data table (it is read from first to last);
    // fields: every field that can group, the numeric ones marked.
    SummaryDialog(dbase::DbfTable &table, const QList<Field> &fields, store::FilterState filter,
                  QWidget *parent = nullptr);

    // "&Print": the groups as they are shown, under their headers.
    std::function<void(const store::Summary &summary, const QStringList &headers, const QString &title)>
        printRequested;
    // "&Graph": the graph window over the groups.
    std::function<void(const store::Summary &summary, const QString &title)> graphRequested;

    const store::Summary &summary() const { return m_summary; }
    // "Summary By " and the grouping field's caption.
    QString title() const;
    QStringList headers() const;
    void chooseGroupField(int row);

    // The numeric field is kept for the program run; at first the price.
    static inline int s_numericColumn = 10;

private:
    void regroup();
    void reorder();
    void showGroups();
    bool groupsThere();

    dbase::DbfTable &m_table;
    QList<Field> m_fields;   // the list's rows
    QList<Field> m_numerics; // the numeric box's rows
    store::FilterState m_filter;
    store::Summary m_summary;
    QListWidget *m_groupBy = nullptr;
    QComboBox *m_numeric = nullptr;
    QTableWidget *m_grid = nullptr;
    QButtonGroup *m_order = nullptr;
};

} // namespace gb::search
