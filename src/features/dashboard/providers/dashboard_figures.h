#pragma once

#include "features/dashboard/data/dashboard_repository.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <optional>

class Clock;

// The dashboard's sections, each computed on its own.
enum class DashboardSection {
    stats,
    hourly,
    previousHourly,
    weekly,
    previousWeekly,
    topProducts,
    statuses,
    expiring,
    lowStock,
    recentOrders,
};
inline constexpr int dashboardSectionCount = 10;

// What a section holds: nothing yet (loading), its last value, or a failure.
template <class T> struct DashboardLoad {
    std::optional<T> value{};
    bool failed = false;

    bool loading() const { return !value && !failed; }
};

// The sales trend's view: hour by hour over a day, or day by day over a week.
enum class ChartPeriod { day = 0, week = 1 };

// The dashboard's figures, held for the application's life: computed when the
// dashboard is first shown, again on its refresh and after every change of
// the data they come from (keeping what is shown until the new figures
// arrive) and, for the sales trend, when its day or week changes (the chosen
// period's figures then load afresh; the previous period's stay until theirs
// arrive). Each section fails on its own. The chart's choices (period, day,
// week) are taken from the clock when first read and kept, past midnight too.
//
// Changes are followed as the lists follow the database: every committed
// write to a table the figures read (and every sync that ended) leads to one
// reading of every figure. Writes announced together, and those already on
// their way to the database when the first of them is announced, give one
// reading; writes announced while it runs give one more after it.
class DashboardFigures : public QObject {
    Q_OBJECT
public:
    DashboardFigures(DashboardRepository& repository, const Clock& clock,
                     QObject* parent = nullptr);

    // Computes every section the first time; later calls do nothing.
    void start();
    // Computes every section again, the chart on its chosen day and week.
    void refresh();
    // The data changed: once the figures have been computed, every section
    // is computed again, coalesced as above.
    void noteChange();
    bool started() const { return m_started; }
    // How many sections hold their figures or their failure (all of them:
    // dashboardSectionCount).
    int settledSections() const;

    const DashboardLoad<DashboardStatsWithTrend>& stats() const { return m_stats; }
    const DashboardLoad<QList<HourlyRevenue>>& hourly() const { return m_hourly; }
    const DashboardLoad<QList<HourlyRevenue>>& previousHourly() const { return m_previousHourly; }
    const DashboardLoad<QList<DailyRevenue>>& weekly() const { return m_weekly; }
    const DashboardLoad<QList<DailyRevenue>>& previousWeekly() const { return m_previousWeekly; }
    const DashboardLoad<QList<TopProductData>>& topProducts() const { return m_topProducts; }
    const DashboardLoad<QList<OrderStatusData>>& statuses() const { return m_statuses; }
    const DashboardLoad<QList<Product>>& expiring() const { return m_expiring; }
    const DashboardLoad<QList<Product>>& lowStock() const { return m_lowStock; }
    const DashboardLoad<QList<Order>>& recentOrders() const { return m_recentOrders; }

    ChartPeriod period() const { return m_period; }
    void setPeriod(ChartPeriod period);
    // Local midnight of the chosen day; of the Monday starting the chosen week.
    QDateTime selectedDay();
    QDateTime selectedWeek();
    // One day (or week) back or forward, never past today (this week).
    void stepBack();
    void stepForward();
    bool canStepForward();

    // Local midnight of the Monday of the week holding `moment`.
    static QDateTime weekStart(const QDateTime& moment);

signals:
    void changed(DashboardSection section);
    void selectionChanged();

private:
    template <class T>
    void load(DashboardSection section, DashboardLoad<T>& slot, QCoro::Task<T> task);
    void loadDays();
    void loadWeeks();
    void loadSettled();
    void followTables(const QSet<QString>& tables);

    DashboardRepository& m_repository;
    const Clock& m_clock;
    bool m_started = false;
    // Loads on their way, of whatever section.
    int m_loading = 0;
    // A reading for a change waits behind the writes queued before it; one
    // runs; another change came while one ran.
    bool m_changeWaits = false;
    bool m_changeReading = false;
    bool m_changedAgain = false;
    std::array<int, dashboardSectionCount> m_generations{};
    ChartPeriod m_period = ChartPeriod::day;
    std::optional<QDateTime> m_day;
    std::optional<QDateTime> m_week;
    DashboardLoad<DashboardStatsWithTrend> m_stats;
    DashboardLoad<QList<HourlyRevenue>> m_hourly;
    DashboardLoad<QList<HourlyRevenue>> m_previousHourly;
    DashboardLoad<QList<DailyRevenue>> m_weekly;
    DashboardLoad<QList<DailyRevenue>> m_previousWeekly;
    DashboardLoad<QList<TopProductData>> m_topProducts;
    DashboardLoad<QList<OrderStatusData>> m_statuses;
    DashboardLoad<QList<Product>> m_expiring;
    DashboardLoad<QList<Product>> m_lowStock;
    DashboardLoad<QList<Order>> m_recentOrders;
};
