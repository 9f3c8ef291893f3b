#pragma once

#include "core/theme/colors.h"

#include <QString>

#include <optional>

struct TextStyle {
    // Nothing means the toolkit's default size for the style.
    std::optional<double> size;
    int weight = 400;
    Argb color = 0;
    bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, headlineLarge, headlineMedium;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

struct ColorScheme {
    Brightness brightness = Brightness::light;
    Argb primary, onPrimary, secondary, onSecondary, error, onError;
    Argb surface, onSurface, onSurfaceVariant, outline, outlineVariant;
};

struct BorderStyle {
    Argb color = 0;
    double width = 1.0;
};

// The light or dark look of the application, as plain values that the widget
// layer turns into palettes and style sheets.
struct AppTheme {
    // The ten inputs each theme is built from.
    struct Palette {
        Argb background, border;
        Brightness brightness;
        Argb card, error, primary, secondary, surface, textPrimary, textSecondary;
    };

    // The colours with a meaning of their own beyond the palette: content on
    // filled primary and error surfaces, states (success, warning, danger,
    // information, and an accent for "in progress"), the navigation's resting
    // items, the floating message bar and the splash screen's gradient.
    // A hue's solid colour, its pale tint and the text drawn on the tint.
    struct Tint {
        Argb solid, background, foreground;
        bool operator==(const Tint&) const = default;
    };
    struct Roles {
        Argb onPrimary, onError;
        Argb success, warning, danger, info, accent;
        Argb navigationItem;
        Argb messageBar, onMessageBar;
        // The shade laid over a window behind a sheet.
        Argb scrim;
        Argb splashStart, splashMiddle, splashEnd, onSplash;
        // The first three places of a ranking.
        Argb gold, silver, bronze;
        // The hues of kinds and statuses.
        Tint green, red, amber, blue, violet, slate;
        // Accents of their own where more things than the six hues are told
        // apart (the reports' cards).
        Tint teal, indigo, pink;

        const Tint& tint(Hue hue) const;
    };

    QString fontFamily;
    Brightness brightness = Brightness::light;
    ColorScheme colorScheme{};
    Argb scaffoldBackground = 0, cardColor = 0, dividerColor = 0;

    struct {
        Argb background, foreground;
        double elevation, scrolledUnderElevation;
        bool centerTitle;
        TextStyle title;
    } appBar{};
    struct {
        Argb color;
        double elevation, radius;
        Argb borderColor;
    } card{};
    struct ButtonStyle {
        Argb background, foreground, border;
        double elevation, paddingHorizontal, paddingVertical, radius;
        TextStyle label;
    };
    ButtonStyle filledButton{}, outlinedButton{}, textButton{};
    struct {
        Argb fillColor;
        double paddingHorizontal, paddingVertical, radius;
        BorderStyle border, enabledBorder, focusedBorder, errorBorder, focusedErrorBorder;
        TextStyle label, floatingLabel, hint, prefix, suffix;
    } input{};
    struct {
        Argb background;
        double elevation;
        Argb selectedItem, unselectedItem;
    } bottomNavigation{};
    struct {
        Argb background, foreground;
        double elevation, radius;
    } floatingActionButton{};
    struct {
        Argb background;
        double topRadius;
    } bottomSheet{};
    struct {
        Argb background;
        double radius;
        TextStyle title;
    } dialog{};
    struct {
        Argb background, selected;
        double radius;
        TextStyle label;
    } chip{};
    struct {
        Argb color;
        double thickness, space;
    } divider{};
    TextTheme textTheme{};

    static const Palette lightPalette;
    static const Palette darkPalette;
    static const Roles lightRoles;
    static const Roles darkRoles;

    static AppTheme light();
    static AppTheme dark();

private:
    static AppTheme build(const Palette& palette);
};
