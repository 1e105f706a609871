#pragma once

#include "store/summary.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QChart;
class QChartView;
class QLineEdit;
class QPushButton;

namespace gb::search {

// "Summary Graph": the groups of a summary as bars, a pie or a line, a page of groups at a time
// (the pie shows them all, small ones together as "OTHER").
class SummaryGraphDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Summary Graph");
    static inline const QString kNegativeLeftOut =
        QStringLiteral("%1 group(s) with a sum below 0 cannot be shown in a pie and are left out.");
    enum ChartKind { Bars = 0, Pie = 1, Lines = 2 };

    SummaryGraphDialog(const store::Summary &summary, const QString &title, QWidget *parent = nullptr);
    ~SummaryGraphDialog() override;

    // "P&rint": the chart as it is shown.
    std::function<void(const QImage &chart)> printRequested;

    void showKind(ChartKind kind);
    void showPage(int page);
    int page() const { return m_page; }
    int pageCount() const;
    QChart *chart() const;
    // What is drawn now, as the chart's series hold it: label and value, point by point.
    QList<std::pair<QString, double>> shownPoints() const;
    QImage chartImage() const;

    // Kept for the program run.
    static inline int s_itemsPerPage = 10;

private:
    void rebuild();
    void updateItemsPerPage();

    const store::Summary &m_summary;
    QString m_title;
    ChartKind m_kind = Bars;
    int m_page = 0;
    QChartView *m_view = nullptr;
    QButtonGroup *m_kindGroup = nullptr, *m_labels = nullptr;
    QCheckBox *m_3d = nullptr;
    QLineEdit *m_perPage = nullptr;
    QPushButton *m_update = nullptr, *m_previous = nullptr, *m_next = nullptr;
    QWidget *m_pagingControls = nullptr;
    int m_negativeGroups = 0;
};

} // namespace gb::search
