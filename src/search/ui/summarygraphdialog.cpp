/*
 * A graph window over a Summary draws the group sums as bars, a pie or a line. rebuild makes a
 * whole new QChart on every change and swaps it into the view. Bars and lines show one page of
 * s_itemsPerPage groups at a time, a static count kept across windows, with Previous and Next
 * shown only when there is more than one page. The pie takes its slices from Summary::pieSlices
 * and hides the paging controls. The count of groups left out of the pie is taken once, at
 * construction, and reported whenever Pie is chosen. Print hands over a grab of the view.
 */
#include "search/ui/summarygraphdialog.h"

#include "app/prompt.h"
#include "app/ui/dialogparts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace gb::search {

SummaryGraphDialog::SummaryGraphDialog(const store::Summary &summary, const QString &title, QWidget *parent)
    : QDialog(parent), m_summary(summary), m_title(title) {
    setObjectName(QStringLiteral("PieGraphDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("Chart"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(480, 320);

    QGroupBox *kindBox = app::radioGroup(
        this, QStringLiteral("Chart"), QStringLiteral("RG_Chart"),
        {QStringLiteral("Bars"), QStringLiteral("Pie"), QStringLiteral("Lines")}, m_kindGroup);
    // Button ids are cast straight to ChartKind, and showKind maps a kind back to a button. So the
    // button order Bars, Pie, Lines must match ChartKind's values.
    m_kindGroup->button(0)->setChecked(true);
    m_3d = new QCheckBox(QStringLiteral("3D"), this);
    m_3d->setObjectName(QStringLiteral("CB_3D"));
    m_3d->setChecked(true);
    // The label choice, page size and page buttons share one container, so rebuild can hide them
    // all for the pie with one call.
    m_pagingControls = new QWidget(this);
    QGroupBox *labelsBox = app::radioGroup(
        m_pagingControls, QStringLiteral("X Axis Labels"), QStringLiteral("RG_XLabels"),
        {QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("No Labels")}, m_labels);
    m_labels->button(0)->setChecked(true);
    auto *perPageLabel = new QLabel(QStringLiteral("Items Per Page:"), m_pagingControls);
    // The field starts with the remembered page size. The validator allows 0 to 99, but
    // updateItemsPerPage turns 0 into 1.
    m_perPage = new QLineEdit(QString::number(s_itemsPerPage), m_pagingControls);
    m_perPage->setObjectName(QStringLiteral("E_ItemsPerPage"));
    m_perPage->setAccessibleName(QStringLiteral("Items Per Page"));
    m_perPage->setMaxLength(2);
    m_perPage->setValidator(new QIntValidator(0, 99, m_perPage));
    perPageLabel->setBuddy(m_perPage);
    m_update = app::dialogButton(m_pagingControls, QStringLiteral("Update Graph"), QStringLiteral("B_Update"),
                                 QString());
    m_previous = app::dialogButton(m_pagingControls, QStringLiteral("&Previous"),
                                   QStringLiteral("B_Previous"), QStringLiteral("Previous Page"));
    m_next = app::dialogButton(m_pagingControls, QStringLiteral("&Next"), QStringLiteral("B_Next"),
                               QStringLiteral("Next Page"));
    auto *pagingLayout = new QVBoxLayout(m_pagingControls);
    pagingLayout->setContentsMargins(0, 0, 0, 0);
    pagingLayout->addWidget(labelsBox);
    pagingLayout->addWidget(perPageLabel);
    pagingLayout->addWidget(m_perPage);
    pagingLayout->addWidget(m_update);
    auto *pages = new QHBoxLayout;
    pages->addWidget(m_previous);
    pages->addWidget(m_next);
    pagingLayout->addLayout(pages);
    QPushButton *print = app::dialogButton(this, QStringLiteral("P&rint"), QStringLiteral("B_Print"),
                                           QStringLiteral("Print Graph"));
    QPushButton *close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"),
                                           QStringLiteral("Close Graph Window"));

    auto *side = new QVBoxLayout;
    side->addWidget(kindBox);
    side->addWidget(m_3d);
    side->addWidget(m_pagingControls);
    side->addStretch();
    side->addWidget(print);
    side->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(side);
    resize(820, 520);

    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this](int id) { showKind(ChartKind(id)); });
    connect(m_labels, &QButtonGroup::idClicked, this, [this] { rebuild(); });
    connect(m_3d, &QCheckBox::toggled, this, [this] { rebuild(); });
    connect(m_update, &QPushButton::clicked, this, &SummaryGraphDialog::updateItemsPerPage);
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(print, &QPushButton::clicked, this, [this] {
        if (printRequested)
            printRequested(chartImage());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The first chart is built here, before the window is shown, from the default kind, labels and
    // 3D setting.
    rebuild();

    // Only the count of left-out groups is kept; the slices are built again in rebuild.
    int leftOut = 0;
    m_summary.pieSlices(&leftOut);
    m_negativeGroups = leftOut;
}

SummaryGraphDialog::~SummaryGraphDialog() = default;

QChart *SummaryGraphDialog::chart() const {
    return m_view->chart();
}

// This is division rounded up, with at least one page. For example, 25 groups at 10 per page give
// (25 + 9) / 10 = 3 pages, and 0 groups give 1.
int SummaryGraphDialog::pageCount() const {
    const int n = int(m_summary.groups().size());
    return qMax(1, (n + s_itemsPerPage - 1) / s_itemsPerPage);
}

// This also checks the matching button, so the kind can be set from code. The left-out message
// appears each time Pie is chosen while such groups exist.
void SummaryGraphDialog::showKind(ChartKind kind) {
    m_kind = kind;
    if (QAbstractButton *b = m_kindGroup->button(int(kind)))
        b->setChecked(true);
    if (kind == Pie && m_negativeGroups > 0)
        prompt().information(kNegativeLeftOut.arg(m_negativeGroups));
    rebuild();
}

void SummaryGraphDialog::showPage(int page) {
    // For example, with 3 pages a request for page 5 shows page 2 and a request for -1 shows page
    // 0.
    m_page = qBound(0, page, pageCount() - 1);
    rebuild();
}

void SummaryGraphDialog::updateItemsPerPage() {
    bool ok = false;
    const int n = m_perPage->text().toInt(&ok);
    // Empty text, text that is not a number, and 0 all become 1; the field is then rewritten with
    // the value in use.
    s_itemsPerPage = ok && n >= 1 ? n : 1;
    m_perPage->setText(QString::number(s_itemsPerPage));
    // The old page number may lie beyond the new page count, so paging restarts at the first page.
    m_page = 0;
    rebuild();
}

// The chart is rebuilt from scratch on any change of kind, labels, 3D or page.
void SummaryGraphDialog::rebuild() {
    auto *chart = new QChart;
    chart->setTitle(m_title);
    chart->legend()->setAlignment(Qt::AlignLeft);
    // Qt's charts are flat: "3D" gives them depth with a shadow and a lit theme.
    chart->setDropShadowEnabled(m_3d->isChecked());
    chart->setTheme(m_3d->isChecked() ? QChart::ChartThemeBlueCerulean : QChart::ChartThemeLight);
    const bool pie = m_kind == Pie;
    m_pagingControls->setVisible(!pie);
    const QList<store::Summary::Group> &groups = m_summary.groups();
    if (pie) {
        auto *series = new QPieSeries;
        const double total = double(m_summary.totalSum());
        for (const store::Summary::Slice &s : m_summary.pieSlices()) {
            // A slice's share is its value over the total sum, or 0 when the total is not
            // positive. For example, 250 of 1000 gives the label "Name (25.0%)".
            const double share = total > 0 ? s.value * 100 / total : 0;
            QPieSlice *slice = series->append(
                QStringLiteral("%1 (%2%)").arg(s.label, QString::number(share, 'f', 1)), s.value);
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
    } else {
        // This is the window of groups for the page. For example, page 2 at 10 per page over 25
        // groups gives from 20 and to 25.
        const int from = m_page * s_itemsPerPage;
        const int to = qMin(int(groups.size()), from + s_itemsPerPage);
        QStringList categories;
        auto *axisX = new QBarCategoryAxis;
        auto *axisY = new QValueAxis;
        // Label id 2 hides the category labels and id 1 turns them to vertical.
        const int labels = m_labels->checkedId();
        axisX->setLabelsVisible(labels != 2);
        axisX->setLabelsAngle(labels == 1 ? 90 : 0);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        // Both bounds start at 0, so the value axis always includes zero, even when every sum is
        // positive or every sum is negative.
        double low = 0, high = 0;
        if (m_kind == Bars) {
            auto *set = new QBarSet(m_title);
            for (int i = from; i < to; ++i) {
                categories << groups[i].text;
                *set << double(groups[i].sum);
                low = qMin(low, double(groups[i].sum));
                high = qMax(high, double(groups[i].sum));
            }
            auto *series = new QBarSeries;
            series->append(set);
            chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        } else {
            auto *series = new QLineSeries;
            series->setName(m_title);
            series->setPointsVisible(true);
            for (int i = from; i < to; ++i) {
                categories << groups[i].text;
                // X values run from 0 within the page, so each point sits at the index of its
                // category.
                series->append(i - from, double(groups[i].sum));
                low = qMin(low, double(groups[i].sum));
                high = qMax(high, double(groups[i].sum));
            }
            chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        }
        axisX->setCategories(categories);
        // If every shown sum is 0, the range would be empty, so it becomes 0 to 1.
        axisY->setRange(low, high > low ? high : low + 1);
        axisY->applyNiceNumbers();
        // The page buttons appear only when there is more than one page, and each is enabled only
        // when there is a page in its direction.
        const bool paged = pageCount() > 1;
        m_previous->setVisible(paged);
        m_next->setVisible(paged);
        m_previous->setEnabled(m_page > 0);
        m_next->setEnabled(m_page < pageCount() - 1);
    }
    // The old chart is deleted only after the new one is in the view, so the view never holds a
    // deleted chart.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

// This reads back what the chart shows: pie slice labels, which include the percent, with their
// values; or each category label with its bar or point value. It uses the first horizontal axis
// and the first bar set.
QList<std::pair<QString, double>> SummaryGraphDialog::shownPoints() const {
    QList<std::pair<QString, double>> out;
    for (QAbstractSeries *s : chart()->series()) {
        if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            for (QPieSlice *slice : pie->slices())
                out.append({slice->label(), slice->value()});
        } else if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            const auto *axis = qobject_cast<QBarCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0));
            const QBarSet *set = bars->barSets().value(0);
            for (int i = 0; set && i < set->count(); ++i)
                out.append({axis ? axis->at(i) : QString(), set->at(i)});
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            const auto *axis = qobject_cast<QBarCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0));
            const QList<QPointF> points = line->points();
            for (int i = 0; i < points.size(); ++i)
                out.append({axis ? axis->at(i) : QString(), points[i].y()});
        }
    }
    return out;
}

QImage SummaryGraphDialog::chartImage() const {
    // The image is the view widget as it stands, at its current size.
    return m_view->grab().toImage();
}

} // namespace gb::search
