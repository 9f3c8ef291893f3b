#pragma once

#include "core/theme/colors.h"
#include "features/dashboard/providers/dashboard_figures.h"

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>

class Clock;
class DashboardDonutChart;
class DashboardProductBars;
class DashboardSparkline;
class DashboardTrendChart;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;
class TapFrame;

// One of a section's forms at a time (shimmer, failure, empty, content): the
// others are hidden, so the section is as tall as the form it shows.
class DashboardPages : public QWidget {
public:
    explicit DashboardPages(QWidget* parent = nullptr);
    void addWidget(QWidget* page);
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page);
    QWidget* widget(int index) const { return m_pages.value(index); }
    QWidget* currentWidget() const { return m_pages.value(m_current); }

private:
    QList<QWidget*> m_pages;
    int m_current = 0;
};

// The sections of the dashboard. Each draws what DashboardFigures holds for
// it (a shimmer until its first value, its failure, its value), again on
// each change of its figures and on a language switch (render()).

// The four statistic cards: today's sales and orders with their change and
// week, the active products and the customers. A card opens the list behind
// its figure and shows only when that list has a screen.
class DashboardStatGrid : public QWidget {
    Q_OBJECT
public:
    DashboardStatGrid(DashboardFigures& figures, Router& router, QWidget* parent = nullptr);
    // The most cards on a row (four on a wide window, two on a narrow one)
    // and the width the grid has; fewer stand on a row where a card would
    // not show its figures whole in it (a side menu beside the dashboard),
    // the rest wrapping.
    void setColumns(int columns, int width);
    int columns() const { return m_columns; }
    void render();

private:
    struct Card {
        TapFrame* frame;
        QLabel* title;
        QLabel* icon;
        QLabel* value;
        QFrame* badge;
        QLabel* badgeIcon;
        QLabel* badgeText;
        DashboardSparkline* sparkline;
        QString route;
    };
    Card makeCard(const char* name, const QString& icon, Hue hue, const QString& route);
    void place();
    // The columns that fit the grid's width, at most the most given.
    void fit();
    void showCard(Card& card, const QString& title, const QString& value,
                  std::optional<double> change, const QList<double>& sparkline);

    DashboardFigures& m_figures;
    Router& m_router;
    DashboardPages* m_stack;
    QWidget* m_shimmer;
    QWidget* m_cards;
    QGridLayout* m_grid;
    QList<Card> m_card;
    int m_mostColumns = 4;
    int m_width = 0;
    int m_columns = 4;
};

// The sales trend: the Day/Week choice, the day or week shown with its
// steps back and forward, the chart and the total against the previous period.
class DashboardTrendCard : public QFrame {
    Q_OBJECT
public:
    DashboardTrendCard(DashboardFigures& figures, const Clock& clock, QWidget* parent = nullptr);
    void render();
    DashboardTrendChart* chart() const { return m_chart; }

private:
    // The revenue points of the period shown and of the one before it.
    struct TrendSeries {
        QList<QPointF> spots;
        QList<QPointF> previous;
        bool loading = false;
        bool failed = false;
    };

    void buildHeader(QVBoxLayout* layout);
    void buildBody(QVBoxLayout* layout);
    void renderPeriod(bool day);
    TrendSeries trendSeries(bool day) const;
    void renderChart(const TrendSeries& series, bool day);
    void renderTotal(const TrendSeries& series);

    DashboardFigures& m_figures;
    const Clock& m_clock;
    QLabel* m_title;
    QLabel* m_subtitle;
    QPushButton* m_day;
    QPushButton* m_week;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_period;
    DashboardPages* m_body;
    QWidget* m_loading;
    QLabel* m_failed;
    QWidget* m_empty;
    QLabel* m_emptyText;
    DashboardTrendChart* m_chart;
    QFrame* m_total;
    QLabel* m_totalText;
    QFrame* m_change;
    QLabel* m_changeIcon;
    QLabel* m_changeText;
};

// The last 30 days' orders by status: a donut with the total in its hole and
// a legend.
class DashboardStatusCard : public QFrame {
    Q_OBJECT
public:
    explicit DashboardStatusCard(DashboardFigures& figures, QWidget* parent = nullptr);
    void render();
    DashboardDonutChart* donut() const { return m_donut; }

private:
    DashboardFigures& m_figures;
    QLabel* m_title;
    DashboardPages* m_body;
    QLabel* m_failed;
    DashboardDonutChart* m_donut;
    QLabel* m_total;
    QLabel* m_totalCaption;
    QWidget* m_legend = nullptr;
    QVBoxLayout* m_layout;
};

// The last 30 days' five best-selling products as ranked bars.
class DashboardTopProductsCard : public QFrame {
    Q_OBJECT
public:
    explicit DashboardTopProductsCard(DashboardFigures& figures, QWidget* parent = nullptr);
    void render();

private:
    DashboardFigures& m_figures;
    QLabel* m_title;
    DashboardPages* m_body;
    DashboardProductBars* m_bars;
};

// Four shortcuts: a new sale, a quick receipt or payment, the vouchers. Each
// shows only when its route has a screen; the card hides without any.
class DashboardQuickActions : public QFrame {
    Q_OBJECT
public:
    explicit DashboardQuickActions(Router& router, QWidget* parent = nullptr);
    void render();

private:
    struct Action {
        TapFrame* frame;
        QLabel* label;
        QString location;
    };
    Router& m_router;
    QLabel* m_title;
    QList<Action> m_actions;
};

// A stock alert: the products expiring within 30 days, or those low on stock,
// each with its badge, and their number in the header.
class DashboardAlertCard : public QFrame {
    Q_OBJECT
public:
    enum class Kind { lowStock, expiry };
    DashboardAlertCard(Kind kind, DashboardFigures& figures, const Clock& clock,
                       QWidget* parent = nullptr);
    void render();

private:
    const DashboardLoad<QList<Product>>& load() const;

    Kind m_kind;
    DashboardFigures& m_figures;
    const Clock& m_clock;
    QLabel* m_title;
    QLabel* m_count;
    DashboardPages* m_body;
    QLabel* m_failed;
    QLabel* m_emptyText;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout;
};

// The five newest orders: number, time, amount and stored status; "View All"
// opens the order list.
class DashboardRecentOrders : public QFrame {
    Q_OBJECT
public:
    DashboardRecentOrders(DashboardFigures& figures, Router& router, QWidget* parent = nullptr);
    void render();

private:
    DashboardFigures& m_figures;
    Router& m_router;
    QLabel* m_title;
    QPushButton* m_viewAll;
    DashboardPages* m_body;
    QLabel* m_emptyText;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout;
};
