#include "shared/widgets/l_status_badge.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "shared/theme/shell_colors.h"

#include <QEvent>

LStatusBadge::LStatusBadge(const QString& label, LBadgeStatus status, QWidget* parent)
    : QLabel(label, parent)
    , m_status(status) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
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
    const auto [background, foreground] = StatusColors::resolve(
        baseColor(m_status), ShellColors::current().dark ? Brightness::dark : Brightness::light);
    return {QColor::fromRgba(background), QColor::fromRgba(foreground)};
}

void LStatusBadge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
    QLabel::changeEvent(event);
}

void LStatusBadge::restyle() {
    m_restyling = true;
    const auto [background, foreground] = colors();
    setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; "
                                 "border-radius: 10px; padding: 3px 10px; font-size: 11px; "
                                 "font-weight: 600; }")
                      .arg(background.red())
                      .arg(background.green())
                      .arg(background.blue())
                      .arg(background.alphaF(), 0, 'f', 3)
                      .arg(foreground.name()));
    m_restyling = false;
}
