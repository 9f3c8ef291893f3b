#pragma once

#include "core/data/status_table.h"
#include "features/orders/data/order_texts.h"

// A sales order's statuses. The server's texts arrive in any letter case:
// they are read in lower case (orderStatusOf) before statusFromWire.
enum class OrderStatus {
    pending,
    confirmed,
    processing,
    delivered,
    completed,
    cancelled,
    refunded
};

template <> struct StatusTable<OrderStatus> {
    using Texts = OrderTexts;
    using Row = StatusRow<OrderStatus, Texts>;
    static constexpr std::array<Row, 7> rows{{
        {OrderStatus::pending, QLatin1StringView("pending"), &Texts::pending, Hue::amber,
         QLatin1StringView("history")},
        {OrderStatus::confirmed, QLatin1StringView("confirmed"), &Texts::confirmed, Hue::blue,
         QLatin1StringView("check")},
        {OrderStatus::processing, QLatin1StringView("processing"), &Texts::processing, Hue::blue,
         QLatin1StringView("sync")},
        {OrderStatus::delivered, QLatin1StringView("delivered"), &Texts::delivered, Hue::green,
         QLatin1StringView("truck")},
        {OrderStatus::completed, QLatin1StringView("completed"), &Texts::completed, Hue::green,
         QLatin1StringView("check-circle")},
        {OrderStatus::cancelled, QLatin1StringView("cancelled"), &Texts::cancelled, Hue::red,
         QLatin1StringView("cancel")},
        {OrderStatus::refunded, QLatin1StringView("refunded"), &Texts::refund, Hue::amber,
         QLatin1StringView("assignment-return")},
    }};
};

// The status of a stored order status text in any letter case; none for a
// text of no row.
inline std::optional<OrderStatus> orderStatusOf(const QString& stored) {
    return statusFromWire<OrderStatus>(stored.toLower());
}
