#pragma once

#include "core/utils/bound_task.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A report's figures as its screen shows them: computing, failed with a
// message, or computed. The feature keeps one per report for the life of the
// application: they are computed the first time the report is shown, then
// only on a new period or selection (which shows the busy state in place of
// the old figures) and on Refresh or Retry (which keep the figures shown
// until the new ones replace them). Only the latest computation's outcome is
// kept: one started earlier that ends later is dropped.
class ReportFiguresBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool computing() const { return m_computing; }
    // Computing with nothing kept on screen: the first computation, or a new
    // period or selection. A refresh or retry keeps the figures or the
    // error shown until its outcome replaces them.
    bool showsBusy() const { return m_computing && !m_keepShown; }
    bool computed() const { return m_started; }
    // The last computation's failure; empty once one succeeds.
    const QString& error() const { return m_error; }

signals:
    void changed();

protected:
    // Starts a computation; returns its number.
    int begin(bool keepShown) {
        m_started = true;
        m_computing = true;
        m_keepShown = keepShown;
        emit changed();
        return ++m_latest;
    }
    bool isLatest(int computation) const { return computation == m_latest; }
    void fail(const QString& error) {
        m_computing = false;
        m_error = error;
        emit changed();
    }
    void succeed() {
        m_computing = false;
        m_error.clear();
        emit changed();
    }

private:
    bool m_started = false;
    bool m_computing = false;
    bool m_keepShown = false;
    QString m_error;
    int m_latest = 0;
};

template <class T> class ReportFigures : public ReportFiguresBase {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    explicit ReportFigures(Compute compute, QObject* parent = nullptr)
        : ReportFiguresBase(parent)
        , m_compute(std::move(compute)) {}

    // The last figures computed, kept through a failed or running refresh.
    const std::optional<T>& data() const { return m_data; }

    // Called by a screen that opens on the figures: the first time they are
    // computed with nothing shown; after that they are computed again with
    // the kept ones shown until the new ones replace them, so a report opened
    // again reads what was written since.
    void ensure() {
        if (!computed())
            recompute(false);
        else if (!computing())
            recompute(true);
    }
    // Computes them again; `keepShown` keeps the figures shown meanwhile
    // (Refresh, Retry), else they are dropped (a new period).
    void recompute(bool keepShown) {
        if (!keepShown)
            m_data.reset();
        const int computation = begin(keepShown && (m_data || !error().isEmpty()));
        bindTask(
            this, m_compute(),
            [this, computation](T figures) {
                if (!isLatest(computation))
                    return;
                m_data = std::move(figures);
                succeed();
            },
            [this, computation](const QString& error) {
                if (!isLatest(computation))
                    return;
                fail(error);
            });
    }

private:
    Compute m_compute;
    std::optional<T> m_data;
};
