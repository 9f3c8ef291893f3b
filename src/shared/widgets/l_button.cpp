#include "shared/widgets/l_button.h"

#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {
const char* variantName(LButtonVariant variant) {
    switch (variant) {
    case LButtonVariant::primary:
        return "primary";
    case LButtonVariant::outlined:
        return "outlined";
    case LButtonVariant::text:
        return "text";
    }
    return "primary";
}
} // namespace

LButton::LButton(const QString& label, LButtonVariant variant, QWidget* parent)
    : QPushButton(parent)
    , m_label(label)
    , m_variant(variant) {
    setProperty("variant", variantName(variant));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    m_spinnerTimer.setInterval(16);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerAngle = (m_spinnerAngle + 12) % 360;
        update();
    });
    refresh();
}

void LButton::setLabel(const QString& label) {
    m_label = label;
    refresh();
}

void LButton::setIconName(const QString& iconName) {
    m_iconName = iconName;
    refresh();
}

void LButton::setColor(std::optional<QColor> color) {
    m_color = std::move(color);
    refresh();
}

void LButton::setLoading(bool loading) {
    m_loading = loading;
    refresh();
}

void LButton::setFullWidth(bool fullWidth) {
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LButton::setActionEnabled(bool enabled) {
    m_actionEnabled = enabled;
    refresh();
}

void LButton::changeEvent(QEvent* event) {
    // Setting the style sheet sends change events itself; the guard stops the loop.
    if (event->type() == QEvent::PaletteChange && !m_refreshing)
        refresh();
    QPushButton::changeEvent(event);
}

void LButton::refresh() {
    m_refreshing = true;
    setEnabled(m_actionEnabled && !m_loading);
    // The caption keeps the button's width while the spinner replaces it, so
    // it is only hidden (transparent) rather than removed.
    setText(m_label);
    const QColor textColor = m_variant == LButtonVariant::primary
                                 ? ShellColors::current().onPrimary
                                 : m_color.value_or(m_variant == LButtonVariant::text
                                                        ? ShellColors::current().primary
                                                        : ShellColors::current().textPrimary);
    setIcon(m_loading || m_iconName.isEmpty() ? QIcon() : appIcon(m_iconName, textColor));
    setIconSize(QSize(18, 18));
    QString sheet;
    if (m_color) {
        const QString name = m_color->name();
        switch (m_variant) {
        case LButtonVariant::primary:
            sheet = QStringLiteral("QPushButton { background: %1; }").arg(name);
            break;
        case LButtonVariant::outlined:
            sheet = QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(name);
            break;
        case LButtonVariant::text:
            sheet = QStringLiteral("QPushButton { color: %1; }").arg(name);
            break;
        }
    }
    if (m_loading)
        sheet += QStringLiteral("QPushButton, QPushButton:disabled { color: transparent; }");
    setStyleSheet(sheet);
    if (m_loading)
        m_spinnerTimer.start();
    else
        m_spinnerTimer.stop();
    m_refreshing = false;
    update();
}

QColor LButton::spinnerColor() const {
    if (m_variant == LButtonVariant::primary)
        return ShellColors::current().onPrimary;
    return m_color.value_or(ShellColors::current().primary);
}

void LButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!m_loading)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(spinnerColor(), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    painter.drawArc(box.adjusted(1, 1, -1, -1), -m_spinnerAngle * 16, 270 * 16);
}
