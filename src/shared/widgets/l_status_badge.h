#pragma once

#include "core/theme/colors.h"

#include <QLabel>

enum class LBadgeStatus {
    pending,
    completed,
    delivered,
    cancelled,
    failed,
    draft,
    approved,
    synced,
    processing,
};

// A pill-shaped status label tinted by its status, in either theme.
class LStatusBadge : public QLabel {
    Q_OBJECT
public:
    LStatusBadge(const QString& label, LBadgeStatus status, QWidget* parent = nullptr);

    // The status's base colour (0xAARRGGBB).
    static quint32 baseColor(LBadgeStatus status);
    // Background and text colours in the theme in force.
    std::pair<QColor, QColor> colors() const;

    // The hue the theme draws the status in.
    static Hue hueOf(LBadgeStatus status);

private:
    LBadgeStatus m_status;
};
