#pragma once

#include "features/reports/data/daily_sales_repository.h"
#include "features/reports/providers/report_figures.h"

#include <QWidget>

class Clock;
class DailySalesChartView;
class QGridLayout;
class QLabel;
class QStandardItemModel;
class QTreeView;
class ReportFrame;
class ReportPeriod;

// Sales per day over a period: the totals, the chart of the newest days and
// a line per day that opens onto its tax, discount, average and payment
// methods.
class DailySalesScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReportPeriod& period;
        ReportFigures<DailySalesData>& figures;
        const Clock& clock;
    };

    explicit DailySalesScreen(Services services, QWidget* parent = nullptr);

    ReportFrame* frame() const { return m_frame; }
    QTreeView* days() const { return m_days; }
    DailySalesChartView* chart() const { return m_chart; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    void render();
    void placeSummary();

    Services m_services;
    ReportFrame* m_frame = nullptr;
    QGridLayout* m_summaryGrid = nullptr;
    QList<QWidget*> m_summaryCards;
    QLabel* m_totalSales = nullptr;
    QLabel* m_orderCount = nullptr;
    QLabel* m_averageOrder = nullptr;
    QLabel* m_totalTax = nullptr;
    DailySalesChartView* m_chart = nullptr;
    QStandardItemModel* m_dayModel = nullptr;
    QTreeView* m_days = nullptr;
    int m_summaryColumns = 0;
};
