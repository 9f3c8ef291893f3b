#pragma once

#include "core/theme/colors.h"

#include <QList>

#include <utility>

struct BoxShadow {
    Argb color;
    double offsetX, offsetY, blurRadius;
    bool operator==(const BoxShadow&) const = default;
};

class AppShadows {
public:
    // The two shadows of a card.
    static QList<BoxShadow> card(Brightness brightness);
};

class AppRadius {
public:
    // Circular radius of all four corners of cards and list items.
    static constexpr double cardBorder = 12.0;
    static constexpr double listItemBorder = 12.0;
};

class StatusColors {
public:
    // (background, foreground) of a badge whose status has the colour base, a
    // hue's solid colour in either theme (AppTheme::Roles); others are slate.
    static std::pair<Argb, Argb> resolve(Argb base, Brightness brightness);
};

// The window width from which the wide layout (sidebar) applies.
inline constexpr double tabletWidth = 600.0;

inline bool isTabletWidth(double width) {
    return width >= tabletWidth;
}

// Page padding that goes with the window width.
inline double contentPaddingFor(double width) {
    return isTabletWidth(width) ? 24.0 : 16.0;
}
