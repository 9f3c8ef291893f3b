#pragma once

#include "features/reports/data/daily_sales_repository.h"

#include <QWidget>

// The daily sales chart drawn as plain boxes: a bar per day in the theme's
// primary colour with rounded top corners on a common base line, the day of
// the month under it, and the day with its amount as each bar's tool tip.
class DailySalesChartView : public QWidget {
    Q_OBJECT

public:
    explicit DailySalesChartView(QWidget* parent = nullptr);

    void setReport(const DailySalesData& data);
    // The bars' heights as drawn, oldest day first.
    QList<double> barHeights() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF barRect(int index) const;

    QList<DailySalesEntry> m_bars;
    double m_scale = 0.0;
};
