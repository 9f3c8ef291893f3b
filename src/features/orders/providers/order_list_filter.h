#pragma once

#include "core/data/list_filter.h"
#include "core/utils/day_range.h"
#include "features/orders/data/order_repository.h"

#include <array>
#include <optional>

// The statuses the order list offers a chip for, in their order.
inline constexpr std::array orderListStatuses{OrderStatus::pending, OrderStatus::confirmed,
                                              OrderStatus::delivered, OrderStatus::cancelled};

// The order list's search text, status and date range. The feature owns it,
// so reopening the list shows the same choice until it is changed; every
// change that differs is announced once (changed()).
class OrderListFilter : public StatusSearchFilter<OrderStatus> {
public:
    using StatusSearchFilter::StatusSearchFilter;

    const std::optional<DayRange>& dateRange() const { return m_range; }
    void setDateRange(const std::optional<DayRange>& range);

    // What the list reads.
    OrderFilter filter() const;

private:
    std::optional<DayRange> m_range;
};
