/*
 * Converts the theme's ARGB values into the QColor set that widgets paint with, and holds the one
 * set in force. light() and darkColors() build a set at each call through fromPalette();
 * setCurrent() copies one into the object behind held(), and current() hands out a reference to
 * that same object. A reference kept from current() therefore shows the new colours after a
 * switch, while a QColor copied from it keeps the old one.
 */
#include "shared/theme/shell_colors.h"

#include "core/theme/app_theme.h"

namespace {

ShellColors& held() {
    // Built on first use, so colours read before any setCurrent() are the light ones.
    static ShellColors colors = ShellColors::light();
    return colors;
}

QColor color(Argb value) {
    // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(value);
}

ShellColors::Tint tintOf(const AppTheme::Tint& t) {
    return {color(t.solid), color(t.background), color(t.foreground)};
}

ShellColors fromPalette(const AppTheme::Palette& palette, const AppTheme::Roles& roles,
                        Argb inputFill) {
    // Designated initialisers have to follow the order in which ShellColors declares its members.
    return ShellColors{
        .dark = palette.brightness == Brightness::dark,
        .background = color(palette.background),
        .border = color(palette.border),
        .card = color(palette.card),
        .error = color(palette.error),
        .primary = color(palette.primary),
        .secondary = color(palette.secondary),
        .surface = color(palette.surface),
        .textPrimary = color(palette.textPrimary),
        .textSecondary = color(palette.textSecondary),
        .inputFill = color(inputFill),
        .onPrimary = color(roles.onPrimary),
        .onError = color(roles.onError),
        .success = color(roles.success),
        .warning = color(roles.warning),
        .danger = color(roles.danger),
        .info = color(roles.info),
        .accent = color(roles.accent),
        .navigationItem = color(roles.navigationItem),
        .messageBar = color(roles.messageBar),
        .onMessageBar = color(roles.onMessageBar),
        .scrim = color(roles.scrim),
        .splashStart = color(roles.splashStart),
        .splashMiddle = color(roles.splashMiddle),
        .splashEnd = color(roles.splashEnd),
        .onSplash = color(roles.onSplash),
        .gold = color(roles.gold),
        .silver = color(roles.silver),
        .bronze = color(roles.bronze),
        .green = tintOf(roles.green),
        .red = tintOf(roles.red),
        .amber = tintOf(roles.amber),
        .blue = tintOf(roles.blue),
        .violet = tintOf(roles.violet),
        .slate = tintOf(roles.slate),
        .teal = tintOf(roles.teal),
        .indigo = tintOf(roles.indigo),
        .pink = tintOf(roles.pink),
    };
}

} // namespace

ShellColors ShellColors::light() {
    return fromPalette(AppTheme::lightPalette, AppTheme::lightRoles,
                       AppTheme::light().input.fillColor);
}

ShellColors ShellColors::darkColors() {
    return fromPalette(AppTheme::darkPalette, AppTheme::darkRoles,
                       AppTheme::dark().input.fillColor);
}

const ShellColors::Tint& ShellColors::tint(Hue hue) const {
    return byHue(*this, hue);
}

const ShellColors& ShellColors::current() {
    return held();
}

void ShellColors::setCurrent(const ShellColors& colors) {
    // Replaces the contents and notifies nobody: repainting and look::refreshIcons() have to
    // follow separately.
    held() = colors;
}
