#include "shared/theme/shell_colors.h"

#include "core/theme/app_theme.h"

namespace {

ShellColors& held() {
    static ShellColors colors = ShellColors::light();
    return colors;
}

QColor color(Argb value) {
    return QColor::fromRgba(value);
}

ShellColors fromPalette(const AppTheme::Palette& palette, Argb inputFill) {
    const bool dark = palette.brightness == Brightness::dark;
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
        .success = color(dark ? 0xFF4ADE80 : 0xFF16A34A),
        .warning = color(dark ? 0xFFFBBF24 : 0xFFD97706),
        .onPrimary = color(0xFFFFFFFF),
        .onError = color(dark ? 0xFF111827 : 0xFFFFFFFF),
    };
}

} // namespace

ShellColors ShellColors::light() {
    return fromPalette(AppTheme::lightPalette, AppTheme::light().input.fillColor);
}

ShellColors ShellColors::darkColors() {
    return fromPalette(AppTheme::darkPalette, AppTheme::dark().input.fillColor);
}

const ShellColors& ShellColors::current() {
    return held();
}

void ShellColors::setCurrent(const ShellColors& colors) {
    held() = colors;
}
