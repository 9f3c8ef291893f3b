#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// Whole days from `today` to the local calendar date of `expiry`: negative
// once expired, 0 on the day itself.
qint64 daysUntilExpiry(const QDateTime& expiry, const QDate& today);

// The count an expiry badge shows: none when the date is more than 30 days ahead.
std::optional<qint64> expiryBadgeDays(const QDateTime& expiry, const QDate& today);
