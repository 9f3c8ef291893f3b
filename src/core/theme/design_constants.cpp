/*
 * Computes a card's shadows and a badge's colours. resolve() first finds the hue of the base
 * colour, then takes that hue's tint from the roles of the requested brightness.
 */
#include "core/theme/design_constants.h"

#include "core/theme/app_theme.h"

namespace {

// Darker shades that read as their hue (the light palette's error colour is one).
struct Shade {
    Argb color;
    Hue hue;
};
constexpr Shade darkerShades[] = {
    {0xFF16A34A, Hue::green},
    {0xFFDC2626, Hue::red},
    {0xFFD97706, Hue::amber},
};

} // namespace

QList<BoxShadow> AppShadows::card(Brightness brightness) {
    const bool light = brightness == Brightness::light;
    constexpr Argb black = 0xFF000000;
    return {
        {withOpacity(black, light ? 0.04 : 0.20), 0, 1, 3},
        {withOpacity(black, light ? 0.02 : 0.10), 0, 1, 2},
    };
}

std::pair<Argb, Argb> StatusColors::resolve(Argb base, Brightness brightness) {
    const AppTheme::Roles& roles =
        brightness == Brightness::light ? AppTheme::lightRoles : AppTheme::darkRoles;
    // Stays slate when nothing below matches, which includes the solids of teal, indigo and pink.
    Hue found = Hue::slate;
    // Solids of both themes are compared, so the dark green 0xFF4ADE80 is also recognised in light
    // mode.
    for (const Hue hue : {Hue::green, Hue::red, Hue::amber, Hue::blue, Hue::violet}) {
        if (AppTheme::lightRoles.tint(hue).solid == base ||
            AppTheme::darkRoles.tint(hue).solid == base)
            found = hue;
    }
    for (const Shade& shade : darkerShades) {
        if (shade.color == base)
            found = shade.hue;
    }
    const AppTheme::Tint& tint = roles.tint(found);
    return {tint.background, tint.foreground};
}
