/*
 * The Summary window lists every grouping field and, in a box, the numeric fields. Picking a field
 * runs store::Summary::build over the whole table under the filter, then fills the grid with one
 * row per group and a bold total row. The numeric column lives in the static s_numericColumn, so
 * the choice carries over to later windows. A sort change only re-sorts the summary already built,
 * without reading the table again. Graph and Print pass the current summary to the owner's
 * callbacks, and only when there are groups.
 */
#include "search/ui/summarydialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"
#include "platform/dbase/table.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gb::search {

SummaryDialog::SummaryDialog(dbase::DbfTable &table, const QList<Field> &fields, store::FilterState filter,
                             QWidget *parent)
    : QDialog(parent), m_table(table), m_fields(fields), m_filter(filter) {
    setObjectName(QStringLiteral("SummaryDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);

    auto *byLabel = new QLabel(QStringLiteral("Summary By:"), this);
    m_groupBy = new QListWidget(this);
    m_groupBy->setObjectName(QStringLiteral("LB_SummaryBy"));
    m_groupBy->setAccessibleName(QStringLiteral("Summary By"));
    for (const Field &f : m_fields)
        m_groupBy->addItem(f.caption);
    // No row is chosen, so nothing is grouped until the user picks a field; title() and headers()
    // turn row -1 into an empty caption.
    m_groupBy->setCurrentRow(-1);
    byLabel->setBuddy(m_groupBy);

    auto *numericLabel = new QLabel(QStringLiteral("Numeric Field:"), this);
    m_numeric = new QComboBox(this);
    m_numeric->setObjectName(QStringLiteral("CB_Numeric"));
    m_numeric->setAccessibleName(QStringLiteral("Numeric Field"));
    numericLabel->setBuddy(m_numeric);
    // m_numerics gets the numeric fields in the same order as the box rows, so a box index maps
    // straight to m_numerics. The row whose column matches the remembered s_numericColumn becomes
    // current.
    for (const Field &f : m_fields)
        if (f.numeric) {
            m_numerics << f;
            m_numeric->addItem(f.caption);
            if (f.column == s_numericColumn)
                m_numeric->setCurrentIndex(m_numeric->count() - 1);
        }
    // If no field matched, the box keeps its first row and the remembered column follows it. For
    // example, with s_numericColumn 10 and numeric columns 3 and 7, the box shows column 3 and
    // s_numericColumn becomes 3.
    if (!m_numerics.isEmpty() && m_numeric->currentIndex() >= 0)
        s_numericColumn = m_numerics[m_numeric->currentIndex()].column;
    // The chooser shows only when there is a choice. With one numeric field it stays hidden but
    // still supplies the column; with none, regroup passes -1.
    numericLabel->setVisible(m_numerics.size() >= 2);
    m_numeric->setVisible(m_numerics.size() >= 2);

    // The four columns are group text, count, sum of the numeric field and percent, in the order
    // headers() returns them.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("G_Summary"));
    m_grid->setAccessibleName(QStringLiteral("Groups"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        m_grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_groupBy->setMaximumWidth(220);
    m_grid->setHorizontalHeaderLabels(headers());

    QGroupBox *orderBox = app::radioGroup(this, QStringLiteral("Sort By"), QStringLiteral("RG_SortBy"),
                                          {QStringLiteral("Name"), QStringLiteral("Value")}, m_order);
    // regroup and reorder read id 1 as value order and any other id as name order, so checking
    // button 0 starts in name order.
    m_order->button(0)->setChecked(true);

    QPushButton *graph = app::dialogButton(this, QStringLiteral("&Graph"), QStringLiteral("B_Graph"),
                                           QStringLiteral("Display Graph"));
    QPushButton *print = app::dialogButton(this, QStringLiteral("&Print"), QStringLiteral("B_Print"),
                                           QStringLiteral("Print Summary"));
    QPushButton *close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"),
                                           QStringLiteral("Close Summary Window"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"),
                                          QStringLiteral("Display Help Window"));

    auto *left = new QVBoxLayout;
    left->addWidget(byLabel);
    left->addWidget(m_groupBy, 1);
    left->addWidget(numericLabel);
    left->addWidget(m_numeric);
    left->addWidget(orderBox);
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_grid, 1);
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {graph, print, close, help})
        right->addWidget(b);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle, 1);
    layout->addLayout(right);
    resize(720, 420);
    // Nothing is grouped until a field is chosen; a list taking the focus would choose its first.
    close->setDefault(true);
    close->setFocus();

    connect(m_groupBy, &QListWidget::currentRowChanged, this, &SummaryDialog::chooseGroupField);
    // activated fires only on a user pick. The sums depend on the numeric column, so the table is
    // read again, but only if a grouping field is already chosen.
    connect(m_numeric, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < m_numerics.size())
            s_numericColumn = m_numerics[row].column;
        m_grid->setHorizontalHeaderLabels(headers());
        if (m_groupBy->currentRow() >= 0)
            regroup();
    });
    // Changing the order only re-sorts the groups already built; the table is not read again.
    connect(m_order, &QButtonGroup::idClicked, this, &SummaryDialog::reorder);
    connect(graph, &QPushButton::clicked, this, [this] {
        // groupsThere shows the empty-list message instead, so the callbacks are never given an
        // empty summary.
        if (groupsThere() && graphRequested)
            graphRequested(m_summary, title());
    });
    connect(print, &QPushButton::clicked, this, [this] {
        if (groupsThere() && printRequested)
            printRequested(m_summary, headers(), title());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
}

QString SummaryDialog::title() const {
    const int row = m_groupBy->currentRow();
    return QStringLiteral("Summary By ") + (row >= 0 ? m_fields[row].caption : QString());
}

// The third header is the caption of the numeric field whose column equals s_numericColumn. It
// stays empty when none matches, as when there are no numeric fields.
QStringList SummaryDialog::headers() const {
    const int row = m_groupBy ? m_groupBy->currentRow() : -1;
    QString numeric;
    for (const Field &f : m_numerics)
        if (f.column == s_numericColumn)
            numeric = f.caption;
    return {row >= 0 ? m_fields[row].caption : QString(), QStringLiteral("Count"), numeric,
            QStringLiteral("   %")};
}

// Rows out of range, including the -1 of a cleared selection, are ignored. A row that is not yet
// current is selected, and the signal brings it back here as current, so regroup runs once either
// way.
void SummaryDialog::chooseGroupField(int row) {
    if (row < 0 || row >= m_fields.size())
        return;
    if (m_groupBy->currentRow() != row)
        m_groupBy->setCurrentRow(row); // comes back here through the signal
    else
        regroup();
}

// Callers pass only a chosen row (row >= 0). The wait cursor covers the full read of the table
// that build performs.
void SummaryDialog::regroup() {
    const int row = m_groupBy->currentRow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_summary.build(m_table, m_fields[row].column, m_numerics.isEmpty() ? -1 : s_numericColumn, m_filter,
                    m_order->checkedId() == 1 ? store::Summary::Order::ByValue
                                              : store::Summary::Order::ByName);
    QApplication::restoreOverrideCursor();
    showGroups();
}

void SummaryDialog::reorder() {
    m_summary.sort(m_order->checkedId() == 1 ? store::Summary::Order::ByValue
                                             : store::Summary::Order::ByName);
    showGroups();
}

// The grid is refilled from m_summary each time, so it always matches the current order and
// numeric header.
void SummaryDialog::showGroups() {
    using store::Summary;
    m_grid->setHorizontalHeaderLabels(headers());
    const QList<Summary::Group> &groups = m_summary.groups();
    // A row per group, then the totals under the count and sum columns.
    m_grid->setRowCount(int(groups.size()) + (groups.isEmpty() ? 0 : 1));
    // Every call makes new items for all four cells; only the text column is left-aligned.
    auto setRow = [this](int row, const QStringList &texts, bool bold) {
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_grid->setItem(row, c, item);
        }
    };
    int r = 0;
    for (const Summary::Group &g : groups)
        setRow(r++,
               {g.text, Summary::countText(g.count), Summary::sumText(g.sum),
                Summary::percentText(m_summary.percentOf(g))},
               false);
    // The total row leaves its percent cell empty.
    if (!groups.isEmpty())
        setRow(r,
               {QStringLiteral("Total:"), Summary::countText(m_summary.totalCount()),
                Summary::sumText(m_summary.totalSum()), QString()},
               true);
}

// Reports the empty summary to the user and returns false, which stops the graph and print
// actions.
bool SummaryDialog::groupsThere() {
    if (!m_summary.isEmpty())
        return true;
    prompt().information(store::Summary::kListEmpty);
    return false;
}

} // namespace gb::search
