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

// The base colours of statuses and kinds; StatusColors resolves each to a
// badge's background and text for the theme's brightness.
namespace StatusHues {
inline constexpr Argb green = 0xFF22C55E;
inline constexpr Argb red = 0xFFEF4444;
inline constexpr Argb amber = 0xFFF59E0B;
inline constexpr Argb blue = 0xFF3B82F6;
inline constexpr Argb violet = 0xFF8B5CF6;
inline constexpr Argb slate = 0xFF64748B;
} // namespace StatusHues

class StatusColors {
public:
    // (background, foreground) of a badge whose status has the colour base.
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
