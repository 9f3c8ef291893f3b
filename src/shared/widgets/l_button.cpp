/*
 * Draws a push button whose caption can give way to a spinner. The setters for label, icon, accent
 * and loading store their state and call refresh, which derives the caption, icon and spinner
 * timer from it; paintEvent then has the style draw the frame and places the icon, caption and
 * spinner itself. Whether the button is enabled is kept apart: setActionEnabled and setLoading
 * combine their two flags for it.
 */
#include "shared/widgets/l_button.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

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
    // Reached only by a value outside the enum, which is then named as primary.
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
        // 12 degrees every 16 ms makes 30 steps, about half a second, for a full turn.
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

void LButton::setAccent(LButtonAccent accent) {
    m_accent = accent;
    // An invalid QVariant removes the dynamic property, so switching from error to success leaves
    // no old tone behind. Qt does not restyle a widget by itself when such a property changes,
    // hence the repolish.
    setProperty("tone",
                accent == LButtonAccent::error ? QVariant(QStringLiteral("error")) : QVariant());
    setProperty("hue",
                accent == LButtonAccent::success ? QVariant(QStringLiteral("green")) : QVariant());
    look::repolish(this);
    refresh();
}

std::optional<QColor> LButton::accentColor() const {
    switch (m_accent) {
    case LButtonAccent::none:
        break;
    case LButtonAccent::error:
        return ShellColors::current().error;
    case LButtonAccent::success:
        return ShellColors::current().green.solid;
    }
    return std::nullopt;
}

void LButton::setLoading(bool loading) {
    // The enabled state is recomputed only on a real change, so a repeated setLoading(false) does
    // not re-enable a button that a screen disabled directly.
    if (m_loading != loading) {
        m_loading = loading;
        setEnabled(m_actionEnabled && !m_loading);
    }
    refresh();
}

void LButton::setFullWidth(bool fullWidth) {
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LButton::setActionEnabled(bool enabled) {
    // Remembered separately so that the end of loading respects it: after setActionEnabled(false)
    // during loading, setLoading(false) leaves the button disabled.
    m_actionEnabled = enabled;
    setEnabled(m_actionEnabled && !m_loading);
    refresh();
}

void LButton::changeEvent(QEvent* event) {
    // A new theme: the icon is drawn again in its colours.
    if (event->type() == QEvent::PaletteChange && !m_refreshing)
        refresh();
    QPushButton::changeEvent(event);
}

// Draws the caption, icon and spinner again. It leaves the enabled state
// alone: a screen that disabled the button keeps it disabled through a new
// theme (a palette change) or a new caption.
void LButton::refresh() {
    // Repolishing can change the palette, and changeEvent would then call refresh again from
    // within; the flag stops that.
    m_refreshing = true;
    // The caption keeps the button's width while the spinner replaces it, so
    // it is only hidden (transparent) rather than removed.
    setText(m_label);
    // A primary button ignores the accent here; the others use it, and without one a text button
    // takes the primary colour and an outlined one the text colour.
    const QColor textColor = m_variant == LButtonVariant::primary
                                 ? ShellColors::current().onPrimary
                                 : accentColor().value_or(m_variant == LButtonVariant::text
                                                              ? ShellColors::current().primary
                                                              : ShellColors::current().textPrimary);
    setIcon(m_loading || m_iconName.isEmpty() ? QIcon() : appIcon(m_iconName, textColor));
    setIconSize(QSize(18, 18));
    // A property not yet set reads as false, so a new button is not repolished here; later only a
    // change of state does it.
    if (property("loading").toBool() != m_loading) {
        setProperty("loading", m_loading);
        look::repolish(this);
    }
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
    return accentColor().value_or(ShellColors::current().primary);
}

void LButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame copy has neither text nor icon, so the style paints only the button's body and
    // drawLabel places the rest from the untouched option.
    QStyleOptionButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, frame);
    drawLabel(painter, option);
    if (m_loading)
        drawSpinner(painter);
}

// The style centres icon and caption itself, but in right-to-left it right-aligns
// the caption in a rectangle the painter then mirrors, which sends the caption to
// the far edge. Here both are placed as one centred group, the icon on the side
// the caption is read from, and the style draws only the caption in its own box.
void LButton::drawLabel(QStylePainter& painter, QStyleOptionButton option) const {
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const bool hasIcon = !option.icon.isNull();
    const int iconWidth = hasIcon ? option.iconSize.width() : 0;
    const int spacing = hasIcon && !option.text.isEmpty() ? 4 : 0;
    const QFontMetrics metrics = painter.fontMetrics();
    option.text =
        metrics.elidedText(option.text, Qt::ElideRight, contents.width() - iconWidth - spacing);
    const int textWidth = option.text.isEmpty() ? 0 : metrics.horizontalAdvance(option.text);
    // With contents 100 wide starting at 10, an icon 18 wide, a gap of 4 and a caption 50 wide,
    // the group starts at 24 and the caption at 46. For right-to-left, visualRect mirrors both
    // within the contents, which puts the icon at 78 and the caption at 24.
    const int left = contents.left() + (contents.width() - iconWidth - spacing - textWidth) / 2;
    const QRect iconBox(left, contents.top(), iconWidth, contents.height());
    const QRect textBox(left + iconWidth + spacing, contents.top(), textWidth, contents.height());
    if (hasIcon) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        option.icon.paint(&painter, QStyle::visualRect(option.direction, contents, iconBox),
                          Qt::AlignCenter, mode);
    }
    if (option.text.isEmpty())
        return;
    option.icon = QIcon();
    option.rect = QStyle::visualRect(option.direction, contents, textBox);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

void LButton::drawSpinner(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(spinnerColor(), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated angle makes
    // the 270 degree arc turn clockwise. The inset of 1 pixel keeps the 2 pixel pen inside the
    // box.
    painter.drawArc(box.adjusted(1, 1, -1, -1), -m_spinnerAngle * 16, 270 * 16);
    painter.restore();
}

LButton* addDialogButtons(QDialog& dialog, QBoxLayout& layout, const QString& cancelText,
                          const QString& confirmText) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(cancelText, LButtonVariant::text, &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = new LButton(confirmText, LButtonVariant::primary, &dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout.addLayout(buttons);
    // Confirm is left unconnected: the caller decides what it does and whether the dialog then
    // closes.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return confirm;
}
