/*
 * Builds a centred column of icon, heading, optional subtitle and optional button, all in the
 * constructor. Nothing is updated afterwards, so a different text or action needs a new widget.
 * The stretches at the top and bottom share the spare height and keep the column in the middle.
 */
#include "shared/widgets/l_empty_state.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"

#include <QLabel>
#include <QVBoxLayout>

LEmptyState::LEmptyState(const QString& iconName, const QString& title, const QString& subtitle,
                         const QString& actionLabel, std::function<void()> onAction,
                         QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 48, 32, 48);
    layout->setSpacing(0);
    layout->addStretch();
    // The icon becomes a pixmap here, in the text colour at a fifth of its opacity and for the
    // pixel ratio the widget has at this moment.
    QColor faint = ShellColors::current().textPrimary;
    faint.setAlphaF(0.2);
    auto* icon = new QLabel(this);
    icon->setPixmap(appIconPixmap(iconName, faint, 64, false, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    look::setTextRole(heading, TextRole::subheading);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        // The gap belongs to the subtitle: without one, no empty space is left under the heading.
        layout->addSpacing(8);
        auto* line = new QLabel(subtitle, this);
        line->setTextFormat(Qt::PlainText);
        look::setText(line, TextRole::caption, look::Tone::muted);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    // Calling an empty std::function throws, so a label without an action gets no button.
    if (!actionLabel.isEmpty() && onAction) {
        layout->addSpacing(24);
        auto* button = new LButton(actionLabel, LButtonVariant::outlined, this);
        // The lambda holds its own copy of the action, since the parameter is gone once the
        // constructor returns.
        connect(button, &QPushButton::clicked, this, [onAction] { onAction(); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}
