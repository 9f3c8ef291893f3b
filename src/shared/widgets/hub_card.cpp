/*
 * Assembles a tappable frame from a spec that is read only while building, so later changes to the
 * spec do not reach the card. No tap is connected here: that is left to the caller, on the
 * returned frame.
 */
#include "shared/widgets/hub_card.h"

#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TapFrame* hubCard(const HubCardSpec& spec, QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("hub-") + spec.route);
    card->setCursor(Qt::PointingHandCursor);
    // The title is drawn by a child label, so the frame needs its own name for screen readers.
    card->setAccessibleName(spec.title);
    look::setComponent(card, look::Component::card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(spec.iconBox, spec.iconBox);
    if (spec.hue) {
        look::setComponent(icon, look::Component::note);
        look::setHue(icon, *spec.hue);
        look::setIconPixmap(icon, spec.icon, *spec.hue, spec.iconSize);
    } else {
        look::setComponent(icon, look::Component::iconBadge);
        look::setIconPixmap(icon, spec.icon, look::Tone::primary, spec.iconSize);
    }
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(dataLabel(spec.title, card, TextRole::subheading));
    QLabel* subtitle = dataLabel(spec.subtitle, card, TextRole::caption, look::Tone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // The texts take the spare width, which keeps the icon at the start and the chevron at the
    // end.
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    look::setIconPixmap(chevron, QStringLiteral("chevron"), look::Tone::muted, 18);
    row->addWidget(chevron);
    return card;
}
