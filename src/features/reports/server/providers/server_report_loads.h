#pragma once

#include "core/utils/bound_task.h"
#include "core/utils/day_range.h"
#include "features/reports/server/data/server_report_repository.h"

#include <QObject>

#include <functional>
#include <optional>

// Where one server report stands: its last result (a report or an error) and
// whether a request is running. It outlives the screen, so coming back shows
// the last report without a request. Only the answer of the newest request
// is taken: an answer to an earlier period, filter or sort never replaces it.
class ServerReportLoadState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isLoading() const { return m_loading; }
    // Loading with nothing to show yet: the first load, or a new period,
    // filter or sort.
    bool showsBusy() const { return m_loading && !m_keepShown; }
    const QString& error() const { return m_error; }
    bool hasResult() const { return m_hasResult; }

signals:
    // After a request starts and after its answer is taken.
    void changed();

protected:
    // Starts a request; `keepShown` leaves the current content on screen
    // until its answer replaces it (refresh, retry, after a correction).
    int begin(bool keepShown) {
        m_loading = true;
        m_keepShown = keepShown && m_hasResult;
        emit changed();
        return ++m_generation;
    }
    bool isCurrent(int generation) const { return generation == m_generation; }
    void finish(const QString& error) {
        m_loading = false;
        m_keepShown = false;
        m_hasResult = true;
        m_error = error;
        emit changed();
    }

private:
    int m_generation = 0;
    bool m_loading = false;
    bool m_keepShown = false;
    bool m_hasResult = false;
    QString m_error;
};

template <class Data> class ServerReportLoad : public ServerReportLoadState {
public:
    using ServerReportLoadState::ServerReportLoadState;

    // The report of the last successful answer, none after a failure.
    const std::optional<Data>& data() const { return m_data; }

protected:
    void run(QCoro::Task<Data> task, bool keepShown) {
        const int generation = begin(keepShown);
        bindTask(
            this, std::move(task),
            [this, generation](Data data) {
                if (!isCurrent(generation))
                    return;
                m_data = std::move(data);
                finish({});
            },
            [this, generation](const QString& error) {
                if (!isCurrent(generation))
                    return;
                qCWarning(lcApi) << "server report failed:" << error;
                m_data.reset();
                finish(error);
            });
    }

private:
    std::optional<Data> m_data;
};

// The first day of this month to today, where every report period starts.
DayRange serverReportStartingPeriod(const QDate& today);

// A report's period: the starting one is taken when it is first read (the
// report first opened), so a load made before midnight at a month's end
// still starts with the month the report is opened in; a picked period
// replaces it.
class ReportLoadPeriod {
public:
    using Starting = std::function<DayRange()>;

    explicit ReportLoadPeriod(Starting starting)
        : m_starting(std::move(starting)) {}
    explicit ReportLoadPeriod(DayRange period)
        : m_period(period) {}

    const DayRange& get() const {
        if (!m_period)
            m_period = m_starting();
        return *m_period;
    }
    void set(const DayRange& period) { m_period = period; }

private:
    Starting m_starting;
    mutable std::optional<DayRange> m_period;
};

// The inventory report and its status filter ("" all, "ok", "low", "out").
class InventoryReportLoad : public ServerReportLoad<InventoryReportData> {
public:
    explicit InventoryReportLoad(ServerReportRepository& repository, QObject* parent = nullptr);

    const QString& status() const { return m_status; }
    // A new filter loads again; the same one changes nothing.
    void setStatus(const QString& status);
    void reload(bool keepShown = true);
    // Loads unless a result or a request is there already.
    void ensureLoaded();

private:
    ServerReportRepository& m_repository;
    QString m_status;
};

// The sales performance ranking of a period, "desc" or "asc".
class SalesPerformanceLoad : public ServerReportLoad<SalesPerformanceData> {
public:
    SalesPerformanceLoad(ServerReportRepository& repository, ReportLoadPeriod period,
                         QObject* parent = nullptr);

    const DayRange& period() const { return m_period.get(); }
    const QString& sort() const { return m_sort; }
    // A confirmed period loads again, the same one included.
    void setPeriod(const DayRange& period);
    void setSort(const QString& sort);
    void reload(bool keepShown = true);
    void ensureLoaded();

private:
    ServerReportRepository& m_repository;
    ReportLoadPeriod m_period;
    QString m_sort = QStringLiteral("desc");
};

// The sold or purchased lines of a period, and their corrections.
template <class Data> class PeriodReportLoad : public ServerReportLoad<Data> {
public:
    using Fetch = std::function<QCoro::Task<Data>(std::optional<QDate>, std::optional<QDate>)>;

    PeriodReportLoad(Fetch fetch, ReportLoadPeriod period, QObject* parent = nullptr)
        : ServerReportLoad<Data>(parent)
        , m_fetch(std::move(fetch))
        , m_period(std::move(period)) {}

    const DayRange& period() const { return m_period.get(); }
    void setPeriod(const DayRange& period) {
        m_period.set(period);
        reload(false);
    }
    void reload(bool keepShown = true) {
        this->run(m_fetch(period().start, period().end), keepShown);
    }
    void ensureLoaded() {
        if (!this->hasResult() && !this->isLoading())
            reload(false);
    }

private:
    Fetch m_fetch;
    ReportLoadPeriod m_period;
};

using SoldGoodsLoad = PeriodReportLoad<SoldGoodsData>;
using PurchasedGoodsLoad = PeriodReportLoad<PurchasedGoodsData>;
