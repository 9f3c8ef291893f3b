/*
 * Turns a badge status into colours along two routes. The constructor gives the label a hue for
 * the theme to draw with, while colors() takes a base ARGB value and has StatusColors derive a
 * background and text pair from it. Both switches group the statuses alike, so a status moved in
 * one has to move in the other to keep the two in step.
 */
#include "shared/widgets/l_status_badge.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

LStatusBadge::LStatusBadge(const QString& label, LBadgeStatus status, QWidget* parent)
    : QLabel(label, parent)
    , m_status(status) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Fixed both ways keeps the pill at its size hint; a layout would otherwise be free to stretch
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look::setComponent(this, look::Component::pill);
    // The status has no setter, so setting the hue once here is enough.
    look::setHue(this, hueOf(status));
}

quint32 LStatusBadge::baseColor(LBadgeStatus status) {
    // The light theme's state colours are the keys StatusColors tints for
    // either theme; a draft is neutral (the muted text colour).
    const AppTheme::Roles& roles = AppTheme::lightRoles;
    switch (status) {
    case LBadgeStatus::pending:
        return roles.warning;
    case LBadgeStatus::completed:
    case LBadgeStatus::delivered:
        return roles.success;
    case LBadgeStatus::cancelled:
    case LBadgeStatus::failed:
        return roles.danger;
    case LBadgeStatus::draft:
        // Leaves the switch for the neutral colour below, which a value outside the enumerators
        // gets too.
        break;
    case LBadgeStatus::approved:
    case LBadgeStatus::synced:
        return roles.info;
    case LBadgeStatus::processing:
        return roles.accent;
    }
    return AppTheme::lightPalette.textSecondary;
}

std::pair<QColor, QColor> LStatusBadge::colors() const {
    // Resolved anew on each call, so a caller that keeps the pair must ask again after a theme
    // change.
    const auto [background, foreground] = StatusColors::resolve(
        baseColor(m_status), ShellColors::current().dark ? Brightness::dark : Brightness::light);
    return {QColor::fromRgba(background), QColor::fromRgba(foreground)};
}

Hue LStatusBadge::hueOf(LBadgeStatus status) {
    switch (status) {
    case LBadgeStatus::pending:
        return Hue::amber;
    case LBadgeStatus::completed:
    case LBadgeStatus::delivered:
        return Hue::green;
    case LBadgeStatus::cancelled:
    case LBadgeStatus::failed:
        return Hue::red;
    case LBadgeStatus::draft:
        break;
    case LBadgeStatus::approved:
    case LBadgeStatus::synced:
        return Hue::blue;
    case LBadgeStatus::processing:
        return Hue::violet;
    }
    return Hue::slate;
}
