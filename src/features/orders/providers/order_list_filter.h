#pragma once

#include "core/utils/day_range.h"
#include "features/orders/data/order_repository.h"

#include <QObject>
#include <QString>

#include <optional>

// The order list's search text, status and date range. They outlive the list
// screen, so reopening it shows the same choice until it is changed.
class OrderListFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& search() const { return m_search; }
    // "pending", "confirmed", ... or none for every status.
    const std::optional<QString>& status() const { return m_status; }
    const std::optional<DayRange>& dateRange() const { return m_range; }

    void setSearch(const QString& search);
    // A chip's tap: its status, also when already chosen; none is "View All".
    void setStatus(const std::optional<QString>& status);
    void setDateRange(const std::optional<DayRange>& range);

    // What the list reads.
    OrderFilter filter() const;

signals:
    void changed();

private:
    QString m_search;
    std::optional<QString> m_status;
    std::optional<DayRange> m_range;
};
