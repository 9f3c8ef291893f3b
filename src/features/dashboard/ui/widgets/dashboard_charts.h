#pragma once

#include "core/theme/colors.h"
#include "features/dashboard/providers/dashboard_chart_model.h"

#include <QChartView>
#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QPieSeries;

// The sales trend: the chosen period as a smooth area that never overshoots
// its points, the previous period as a dashed line, four dashed bands with
// their amounts, and the axis's hour or day labels. Colours and fonts come
// from the theme when the data is set and again on a palette change; the
// series and axes are made once and only restyled.
class DashboardTrendChart : public QChartView {
    Q_OBJECT
public:
    explicit DashboardTrendChart(QWidget* parent = nullptr);

    void setData(const QList<QPointF>& spots, const QList<QPointF>& previous, int maxX,
                 const std::function<QString(int)>& xLabel, const QString& symbol);

    // What is drawn: the curve of the chosen period, the scale, the labels.
    QList<QPointF> curve() const;
    QList<QPointF> previousCurve() const;
    dashboard_chart::Scale scale() const { return m_scale; }
    QStringList xLabels() const;
    QStringList yLabels() const;
    // The pen and brush colours, for checking a theme switch.
    QColor lineColor() const;
    QColor gridColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLineSeries* m_upper;
    QLineSeries* m_lower;
    QAreaSeries* m_area;
    QLineSeries* m_previous;
    QCategoryAxis* m_x;
    QCategoryAxis* m_y;
    QList<QPointF> m_spots;
    QString m_symbol;
    dashboard_chart::Scale m_scale;
};

// The order status donut: one slice per status in its hue (the primary colour
// for one without), growing and showing its share while hovered or pressed.
// Empty, a faint placeholder ring.
class DashboardDonutChart : public QChartView {
    Q_OBJECT
public:
    struct Slice {
        double value = 0.0;
        std::optional<Hue> hue{};
        double percentage = 0.0;
    };

    explicit DashboardDonutChart(QWidget* parent = nullptr);
    void setSlices(const QList<Slice>& slices);
    QPieSeries* series() const { return m_series; }
    // The highlighted slice, -1 for none.
    int highlighted() const { return m_highlighted; }
    void highlight(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QPieSeries* m_series;
    QList<Slice> m_slices;
    int m_highlighted = -1;
};
