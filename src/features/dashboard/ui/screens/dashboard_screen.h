#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class Clock;
class DashboardAlertCard;
class DashboardFigures;
class DashboardQuickActions;
class DashboardRecentOrders;
class DashboardStatGrid;
class DashboardStatusCard;
class DashboardTopProductsCard;
class DashboardTrendCard;
class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Router;
enum class DashboardSection;

// The home of the navigation shell: the statistics grid, the sales trend, the
// order status and top products (side by side from 600 wide, stacked below),
// the quick actions, the stock alerts and the recent orders, in one scrolling
// column. The refresh starts a full sync without waiting for it and computes
// every figure again on the local database as it stands.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // From this window width the grid has four columns (fewer where a figure
    // would be cut).
    static constexpr int wideWidth = 600;
    // The narrowest a chart card of a shared row may be: the order status's
    // legend and the top products' names stay whole.
    static constexpr int chartMinimumWidth = 320;

    struct Services {
        DashboardFigures& figures;
        Router& router;
        // The moment "today" is read from.
        const Clock& clock;
        // Starts a full sync (its own guards skip one already running).
        std::function<void()> startFullSync;
        // The longest the sections below the trend wait for the first
        // figures once the screen is shown.
        std::chrono::milliseconds lowerSectionsWait{250};
    };

    explicit DashboardScreen(Services services, QWidget* parent = nullptr);

    // Starts a full sync and recomputes every figure; the sections keep what
    // they show until the new figures arrive.
    void refresh();
    // Whether the two charts share a row.
    bool wide() const { return m_wide; }
    // True once the screen has drawn a section's figures from the file; once
    // it has drawn every section (figures or failure).
    bool showsFigures() const { return m_showsFigures; }
    bool showsEveryFigure() const { return m_showsEveryFigure; }

signals:
    // Each told once per screen, as the sections taking their first figures
    // are drawn (the start-up timing waits for them).
    void firstFiguresShown();
    void everyFigureShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLowerSections();
    QList<QWidget*> lowerSections() const;
    void render(DashboardSection section);
    void renderAll();
    void renderLower();
    void fitWidth();
    void noteShown();

    Services m_services;
    bool m_wide = true;
    bool m_showsFigures = false;
    bool m_showsEveryFigure = false;
    QLabel* m_title;
    QToolButton* m_refresh;
    QVBoxLayout* m_column = nullptr;
    QBoxLayout* m_charts = nullptr;
    DashboardStatGrid* m_grid = nullptr;
    DashboardTrendCard* m_trend = nullptr;
    DashboardStatusCard* m_status = nullptr;
    DashboardTopProductsCard* m_top = nullptr;
    DashboardQuickActions* m_actions = nullptr;
    DashboardAlertCard* m_lowStock = nullptr;
    DashboardAlertCard* m_expiry = nullptr;
    DashboardRecentOrders* m_recent = nullptr;
    // Where the sections below the trend go in the column.
    int m_lowerAt = 0;
    bool m_lowerQueued = false;
    QTimer m_lowerFallback;
};
