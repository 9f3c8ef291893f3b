/*
 * Paints one menu row by hand: a tint, an edge bar, an icon and a label cut to fit. The setters
 * only store a value and ask for a repaint, while colours, font and positions are worked out
 * afresh in each paint, so no derived state can go stale.
 */
#include "app/shell/sidebar_tile.h"

#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>

SidebarTile::SidebarTile(QString iconName, QString label, bool destructive, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
    , m_label(std::move(label))
    , m_destructive(destructive) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_label);
    // As wide as the menu leaves it: narrower beside the menu's scroll bar
    // (the label cut short) rather than under it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void SidebarTile::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void SidebarTile::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    update();
}

// Only the 44 counts: the Ignored horizontal policy lets the layout disregard the 228.
QSize SidebarTile::sizeHint() const {
    return {228, 44};
}

void SidebarTile::paintEvent(QPaintEvent*) {
    const ShellColors& colors = ShellColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor foreground = colors.textSecondary;
    // Destructive wins over selected for icon and text; the tint and the bar stay in the primary
    // colour.
    if (m_destructive)
        foreground = colors.error;
    else if (m_selected)
        foreground = colors.primary;
    else
        foreground = colors.navigationItem;
    // Two pixels stay free above and below, so the tints of neighbouring rows don't touch.
    const QRectF box = QRectF(rect()).adjusted(0, 2, 0, -2);
    if (m_selected || underMouse()) {
        const QColor tint = look::translucent(colors.primary, m_selected ? look::Alpha::selected
                                                                         : look::Alpha::hover);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        painter.fillPath(shape, tint);
    }
    if (m_selected)
        painter.fillRect(QRectF(box.left(), box.top() + 8, 3, box.height() - 16), colors.primary);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSize = 22;
    // Painter coordinates aren't mirrored, so right-to-left is computed here: in a tile 228 wide
    // the icon starts at 192 instead of 14.
    const int iconX = rtl ? width() - 14 - iconSize : 14;
    painter.drawPixmap(
        iconX, (height() - iconSize) / 2,
        appIconPixmap(m_iconName, foreground, iconSize, m_selected, devicePixelRatioF()));
    QFont font = look::font(m_selected ? TextRole::label : TextRole::body);
    painter.setFont(font);
    painter.setPen(foreground);
    // Both boxes keep 12 px to the icon and to the far edge: at width 228 they are 168 wide, from
    // 48 or from 12.
    const QRect textBox =
        rtl ? QRect(12, 0, iconX - 24, height())
            : QRect(iconX + iconSize + 12, 0, width() - iconX - iconSize - 24, height());
    // The painter takes the tile's direction: a leading alignment stands
    // beside the icon in either reading direction.
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(m_label, Qt::ElideRight, textBox.width()));
}
