#pragma once

#include "core/theme/colors.h"

#include <QString>

#include <optional>

class QWidget;
class TapFrame;

// One entry of an area's hub: a card with the area's icon in a tinted box,
// its title and subtitle, and a chevron; named "hub-<route>".
struct HubCardSpec {
    QString route;
    QString title;
    QString subtitle;
    QString icon;
    // None: the icon in the theme's primary badge.
    std::optional<Hue> hue;
    int iconBox = 44;
    int iconSize = 24;
};

TapFrame* hubCard(const HubCardSpec& spec, QWidget* parent);
