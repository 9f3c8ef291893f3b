#include "shared/widgets/l_status_badge.h"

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
    switch (status) {
    case LBadgeStatus::pending:
        return 0xFFF59E0B;
    case LBadgeStatus::completed:
    case LBadgeStatus::delivered:
        return 0xFF22C55E;
    case LBadgeStatus::cancelled:
    case LBadgeStatus::failed:
        return 0xFFEF4444;
    case LBadgeStatus::draft:
        return 0xFF64748B;
    case LBadgeStatus::approved:
    case LBadgeStatus::synced:
        return 0xFF3B82F6;
    case LBadgeStatus::processing:
        return 0xFF8B5CF6;
    }
    return 0xFF64748B;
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
