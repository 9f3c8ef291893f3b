/*
 * Keeps the state of one item of the bottom bar and paints it by hand. Each setter stores its
 * value and asks for a repaint; paintEvent then draws marker, icon, badge and label from the
 * stored values and the current shell colours, at fixed offsets within the height of 60.
 */
#include "app/shell/bottom_nav_item.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>

BottomNavItem::BottomNavItem(QString iconName, QString label, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
    , m_label(std::move(label)) {
    setCursor(Qt::PointingHandCursor);
    // The label is painted here and not handed to the base class as its text, so screen readers
    // get it through the accessible name, which setLabel keeps in step.
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BottomNavItem::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void BottomNavItem::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    update();
}

void BottomNavItem::setBadgeText(const QString& text) {
    m_badge = text;
    update();
}

void BottomNavItem::paintEvent(QPaintEvent*) {
    const ShellColors& colors = ShellColors::current();
    const QColor foreground = m_selected ? colors.primary : colors.textSecondary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int centre = width() / 2;
    if (m_selected)
        painter.fillRect(QRectF(centre - 12, 2, 24, 3), colors.primary);
    const int iconSize = 24;
    painter.drawPixmap(
        centre - iconSize / 2, 10,
        appIconPixmap(m_iconName, foreground, iconSize, m_selected, devicePixelRatioF()));
    if (!m_badge.isEmpty()) {
        painter.setFont(look::font(TextRole::tag));
        // The pill grows with its text but is never narrower than its height: a text 6 px wide
        // gives max(16, 14) = 16, a circle, and one 20 px wide gives 28.
        const int w = std::max(16, painter.fontMetrics().horizontalAdvance(m_badge) + 8);
        const QRectF badge(centre + 4, 4, w, 16);
        QPainterPath pill;
        pill.addRoundedRect(badge, 8, 8);
        painter.fillPath(pill, colors.error);
        painter.setPen(colors.onError);
        painter.drawText(badge, Qt::AlignCenter, m_badge);
    }
    QFont labelFont = look::font(TextRole::caption);
    labelFont.setBold(m_selected);
    painter.setFont(labelFont);
    painter.setPen(foreground);
    painter.drawText(QRect(0, 36, width(), 20), Qt::AlignHCenter | Qt::AlignTop, m_label);
}
