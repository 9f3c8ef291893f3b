/*
 * Counts calendar days, not hours: the expiry's time is dropped after conversion to local time, so
 * 23:00 today still gives 0.
 */
#include "features/products/providers/expiry_days.h"

namespace {
constexpr qint64 badgeWindowDays = 30;
}

qint64 daysUntilExpiry(const QDateTime& expiry, const QDate& today) {
    return today.daysTo(expiry.toLocalTime().date());
}

std::optional<qint64> expiryBadgeDays(const QDateTime& expiry, const QDate& today) {
    const qint64 days = daysUntilExpiry(expiry, today);
    if (days > badgeWindowDays)
        return std::nullopt;
    return days;
}
