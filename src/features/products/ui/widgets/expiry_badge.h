#pragma once

#include <QLabel>

#include <optional>

// The expiry mark under a product's texts: "Expired" once the date has passed,
// the days left within 30 days, nothing (hidden) further ahead.
class ExpiryBadge : public QLabel {
    Q_OBJECT

public:
    ExpiryBadge(const QDateTime& expiry, const QDate& today, QWidget* parent = nullptr);
};
