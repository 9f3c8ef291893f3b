#pragma once

#include "core/theme/colors.h"
#include "features/dashboard/data/dashboard_repository.h"

#include <QList>
#include <QWidget>

#include <optional>

// The small painted pieces of the dashboard's cards. Each reads the theme's
// colours and fonts when it paints, so a theme or language switch reaches it
// on its next repaint.

// A card's accent: a stripe along its edge in a hue.
class DashboardAccentStripe : public QWidget {
public:
    DashboardAccentStripe(Hue hue, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hue m_hue;
};

// A 48 × 18 line of a week's values with a fading area under it.
class DashboardSparkline : public QWidget {
public:
    DashboardSparkline(Hue hue, QWidget* parent = nullptr);
    void setValues(const QList<double>& values);
    const QList<double>& values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hue m_hue;
    QList<double> m_values;
};

// A small square of a colour: a hue, or the primary colour when none.
class DashboardSwatch : public QWidget {
public:
    DashboardSwatch(std::optional<Hue> hue, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Hue> m_hue;
};

// The best-selling products as ranked rows: a numbered badge, the name, the
// revenue, and a bar of its share of the first's revenue with the units sold.
class DashboardProductBars : public QWidget {
public:
    explicit DashboardProductBars(QWidget* parent = nullptr);
    void setProducts(const QList<TopProductData>& products);
    const QList<TopProductData>& products() const { return m_products; }
    // The colour of a rank (0 first): blue, green, amber, violet, pink, again.
    static QColor rankColor(int rank);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TopProductData> m_products;
};
