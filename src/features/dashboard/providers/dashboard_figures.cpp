/*
 * Holds the latest result of each dashboard section and decides when to read it again. Every read
 * goes through load, which starts a repository task and, when it ends, fills the section's slot
 * and emits a signal. Table changes pass through followTables and noteChange, which fold bursts of
 * writes into one refresh; loadSettled counts the loads down and starts one more reading if a
 * change came meanwhile. The chart's day and week are fixed on first use and move by stepping,
 * which reloads just their own two sections.
 */
#include "features/dashboard/providers/dashboard_figures.h"

#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/log_categories.h"

#include <algorithm>

DashboardFigures::DashboardFigures(DashboardRepository& repository, const Clock& clock,
                                   QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_clock(clock) {
    connect(&repository.database(), &Database::tablesChanged, this,
            &DashboardFigures::followTables);
}

void DashboardFigures::followTables(const QSet<QString>& tables) {
    static const QSet<QString> read = DashboardRepository::tablesRead();
    if (tables.intersects(read))
        noteChange();
}

void DashboardFigures::noteChange() {
    // Before the first computation there is nothing to bring up to date, and a waiting reading
    // will take this change in as well.
    if (!m_started || m_changeWaits)
        return;
    // The running reading may have passed the changed table already, so the change is remembered
    // and loadSettled starts another reading. Several such changes share the one flag.
    if (m_changeReading) {
        m_changedAgain = true;
        return;
    }
    // An empty call queued behind the writes already on their way: their
    // announcements all arrive before it ends, and fold into this reading.
    m_changeWaits = true;
    const auto read = [this] {
        m_changeWaits = false;
        m_changeReading = true;
        refresh();
    };
    // The failure handler reads too: otherwise m_changeWaits would stay set and every later change
    // would be ignored.
    bindTask(this, m_repository.database().run([](Session&) {}), read,
             [read](const QString&) { read(); });
}

void DashboardFigures::loadSettled() {
    // m_loading counts loads of every origin, so a step in the chart during a reading for a change
    // also delays its end. Both flags are cleared before noteChange, which would otherwise just
    // set m_changedAgain again.
    if (--m_loading > 0 || !m_changeReading)
        return;
    m_changeReading = false;
    if (m_changedAgain) {
        m_changedAgain = false;
        noteChange();
    }
}

template <class T>
void DashboardFigures::load(DashboardSection section, DashboardLoad<T>& slot, QCoro::Task<T> task) {
    // Only the newest computation of a section lands; an older one still
    // running when a refresh or a new day started it again is dropped.
    const int generation = ++m_generations[size_t(section)];
    // The slot isn't cleared here, so the old figures stay until the new ones land. It is captured
    // by reference and must therefore be a member, not a local.
    ++m_loading;
    bindTask(
        this, std::move(task),
        [this, section, &slot, generation](T value) {
            if (generation == m_generations[size_t(section)]) {
                slot.value = std::move(value);
                slot.failed = false;
                emit changed(section);
            }
            // Dropped results are counted down as well; without that m_loading would never return
            // to 0 and a reading for a change would never end.
            loadSettled();
        },
        [this, section, &slot, generation](const QString& error) {
            if (generation == m_generations[size_t(section)]) {
                qCWarning(lcDb).noquote() << "A dashboard figure could not be read:" << error;
                // A failure replaces the old value, so a section doesn't pass off outdated figures
                // as current.
                slot.value.reset();
                slot.failed = true;
                emit changed(section);
            }
            loadSettled();
        });
}

void DashboardFigures::start() {
    if (m_started)
        return;
    m_started = true;
    refresh();
}

void DashboardFigures::refresh() {
    // A refresh that comes before start counts as the first computation: start then does nothing
    // and noteChange is let through.
    m_started = true;
    load(DashboardSection::stats, m_stats, m_repository.getStatsWithTrend());
    load(DashboardSection::recentOrders, m_recentOrders, m_repository.getRecentOrders());
    load(DashboardSection::lowStock, m_lowStock, m_repository.getLowStockProducts());
    loadDays();
    loadWeeks();
    load(DashboardSection::statuses, m_statuses, m_repository.getOrderStatusDistribution());
    load(DashboardSection::topProducts, m_topProducts, m_repository.getTopSellingProducts());
    load(DashboardSection::expiring, m_expiring, m_repository.getExpiringProducts());
}

int DashboardFigures::settledSections() const {
    // The order is free, as the entries are merely counted. An entry left out would be false and
    // so count as settled: a new section must be added here when dashboardSectionCount grows.
    const std::array<bool, dashboardSectionCount> loading{
        m_stats.loading(),       m_hourly.loading(),         m_previousHourly.loading(),
        m_weekly.loading(),      m_previousWeekly.loading(), m_topProducts.loading(),
        m_statuses.loading(),    m_expiring.loading(),       m_lowStock.loading(),
        m_recentOrders.loading()};
    return int(std::count(loading.begin(), loading.end(), false));
}

void DashboardFigures::loadDays() {
    const QDateTime day = selectedDay();
    load(DashboardSection::hourly, m_hourly, m_repository.getHourlyRevenue(day));
    load(DashboardSection::previousHourly, m_previousHourly,
         m_repository.getHourlyRevenue(day.addDays(-1)));
}

void DashboardFigures::loadWeeks() {
    const QDateTime week = selectedWeek();
    load(DashboardSection::weekly, m_weekly, m_repository.getWeeklyRevenue(week));
    load(DashboardSection::previousWeekly, m_previousWeekly,
         m_repository.getWeeklyRevenue(week.addDays(-7)));
}

QDateTime DashboardFigures::weekStart(const QDateTime& moment) {
    const QDateTime today = DashboardRepository::dayStart(moment);
    // Qt numbers Monday 1 and Sunday 7, so a Thursday goes back 3 days and a Sunday 6.
    return today.addDays(-(today.date().dayOfWeek() - 1));
}

QDateTime DashboardFigures::selectedDay() {
    // The clock is asked once; afterwards the day changes by stepping alone, so a refresh after
    // midnight still reads the chosen day.
    if (!m_day)
        m_day = DashboardRepository::dayStart(m_clock.now());
    return *m_day;
}

QDateTime DashboardFigures::selectedWeek() {
    if (!m_week)
        m_week = weekStart(m_clock.now());
    return *m_week;
}

// Nothing is loaded here, since a refresh reads both the day's and the week's sections whichever
// is shown.
void DashboardFigures::setPeriod(ChartPeriod period) {
    if (period == m_period)
        return;
    m_period = period;
    emit selectionChanged();
}

void DashboardFigures::stepBack() {
    if (m_period == ChartPeriod::day) {
        m_day = selectedDay().addDays(-1);
        // Emptying the slot makes the chart show loading instead of the day just left. The
        // previous day's slot keeps its value until the new one lands. A read still running for
        // the old day is dropped by its generation.
        m_hourly = {};
        loadDays();
    } else {
        m_week = selectedWeek().addDays(-7);
        m_weekly = {};
        loadWeeks();
    }
    emit selectionChanged();
}

void DashboardFigures::stepForward() {
    // Checked here too, so a call at the current day or week leaves the choice alone and emits
    // nothing.
    if (!canStepForward())
        return;
    if (m_period == ChartPeriod::day) {
        m_day = selectedDay().addDays(1);
        m_hourly = {};
        loadDays();
    } else {
        m_week = selectedWeek().addDays(7);
        m_weekly = {};
        loadWeeks();
    }
    emit selectionChanged();
}

bool DashboardFigures::canStepForward() {
    // Compared with the clock as it is now: a day chosen as today can be stepped forward from once
    // midnight has passed.
    const QDateTime now = m_clock.now();
    if (m_period == ChartPeriod::day)
        return selectedDay() < DashboardRepository::dayStart(now);
    return selectedWeek() < weekStart(now);
}
