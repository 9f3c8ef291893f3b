/*
 * Turns two small palettes into complete themes and holds the fixed role colours of each. light()
 * and dark() both go through build(), which works out every widget style from the palette it is
 * given, so the two themes differ only in palette values and in the few places that test the
 * brightness. The role tables stand apart: build() does not read them, and users pick from them
 * directly or by hue through tint().
 */
#include "core/theme/app_theme.h"

namespace {

constexpr Argb white = 0xFFFFFFFF;

TextStyle style(std::optional<double> size, int weight, Argb color) {
    return TextStyle{size, weight, color};
}

// The display and headline styles leave their size to the toolkit and are told apart by weight
// alone, the two headlines being equal. Only bodySmall and labelSmall take the secondary colour.
TextTheme buildTextTheme(Argb primary, Argb secondary) {
    TextTheme theme;
    theme.displayLarge = style(std::nullopt, 900, primary);
    theme.displayMedium = style(std::nullopt, 800, primary);
    theme.headlineLarge = style(std::nullopt, 700, primary);
    theme.headlineMedium = style(std::nullopt, 700, primary);
    theme.titleLarge = style(20, 700, primary);
    theme.titleMedium = style(15, 600, primary);
    theme.titleSmall = style(13, 600, primary);
    theme.bodyLarge = style(15, 400, primary);
    theme.bodyMedium = style(14, 400, primary);
    theme.bodySmall = style(12, 400, secondary);
    theme.labelLarge = style(14, 600, primary);
    theme.labelMedium = style(12, 600, primary);
    theme.labelSmall = style(11, 500, secondary);
    return theme;
}

} // namespace

// The values are matched by position to Palette's members: background, border, brightness, card,
// error, primary, secondary, surface, then the two text colours. Two swapped colours would still
// compile.
const AppTheme::Palette AppTheme::lightPalette{
    0xFFF8F9FB, 0xFFE5E7EB, Brightness::light, white,      0xFFDC2626, 0xFF0D9488,
    0xFF10B981, white,      0xFF0F172A,        0xFF94A3B8,
};

// Card and surface differ here, whereas both are white in the light palette.
const AppTheme::Palette AppTheme::darkPalette{
    0xFF0F172A, 0xFF374151, Brightness::dark, 0xFF1F2937, 0xFFF87171,
    0xFF14B8A6, 0xFF34D399, 0xFF111827,       0xFFF3F4F6, 0xFF64748B,
};

// The state colours of the light theme are the bases StatusColors tints; the
// dark theme's are lighter, to read on its dark surfaces.
const AppTheme::Roles AppTheme::lightRoles{
    .onPrimary = white,
    .onError = white,
    .success = 0xFF22C55E,
    .warning = 0xFFF59E0B,
    .danger = 0xFFEF4444,
    .info = 0xFF3B82F6,
    .accent = 0xFF8B5CF6,
    .navigationItem = 0xFF475569,
    .messageBar = 0xFF1F2937,
    .onMessageBar = white,
    .scrim = 0x66000000,
    .splashStart = 0xFF1E3A8A,
    .splashMiddle = 0xFF0D9488,
    .splashEnd = 0xFF3B82F6,
    .onSplash = white,
    .gold = 0xFFFFD700,
    .silver = 0xFFC0C0C0,
    .bronze = 0xFFCD7F32,
    .green = {0xFF22C55E, 0xFFDCFCE7, 0xFF166534},
    .red = {0xFFEF4444, 0xFFFEE2E2, 0xFF991B1B},
    .amber = {0xFFF59E0B, 0xFFFEF3C7, 0xFF92400E},
    .blue = {0xFF3B82F6, 0xFFDBEAFE, 0xFF1E40AF},
    .violet = {0xFF8B5CF6, 0xFFF3E8FF, 0xFF6B21A8},
    .slate = {0xFF64748B, 0xFFF3F4F6, 0xFF1F2937},
    .teal = {0xFF14B8A6, 0xFFCCFBF1, 0xFF115E59},
    .indigo = {0xFF6366F1, 0xFFE0E7FF, 0xFF3730A3},
    .pink = {0xFFEC4899, 0xFFFCE7F3, 0xFF9D174D},
};

// Apart from slate, the tint backgrounds are translucent: alpha 0x4D is 77 of 255, about 30 %, so
// the surface beneath shows through. The light tints are opaque. The scrim is also denser, 0x99
// (60 %) against 0x66 (40 %).
const AppTheme::Roles AppTheme::darkRoles{
    .onPrimary = white,
    .onError = 0xFF1F2937,
    .success = 0xFF4ADE80,
    .warning = 0xFFFBBF24,
    .danger = 0xFFF87171,
    .info = 0xFF60A5FA,
    .accent = 0xFFA78BFA,
    .navigationItem = 0xFF94A3B8,
    .messageBar = 0xFF374151,
    .onMessageBar = 0xFFF3F4F6,
    .scrim = 0x99000000,
    .splashStart = 0xFF172554,
    .splashMiddle = 0xFF0F766E,
    .splashEnd = 0xFF1D4ED8,
    .onSplash = white,
    .gold = 0xFFFFE066,
    .silver = 0xFFD9D9D9,
    .bronze = 0xFFE0A066,
    .green = {0xFF4ADE80, 0x4D14532D, 0xFF4ADE80},
    .red = {0xFFF87171, 0x4D7F1D1D, 0xFFF87171},
    .amber = {0xFFFBBF24, 0x4D78350F, 0xFFFACC15},
    .blue = {0xFF60A5FA, 0x4D1E3A5F, 0xFF60A5FA},
    .violet = {0xFFA78BFA, 0x4D581C87, 0xFFC084FC},
    .slate = {0xFF94A3B8, 0xFF374151, 0xFFD1D5DB},
    .teal = {0xFF2DD4BF, 0x4D134E4A, 0xFF5EEAD4},
    .indigo = {0xFF818CF8, 0x4D312E81, 0xFFA5B4FC},
    .pink = {0xFFF472B6, 0x4D831843, 0xFFF9A8D4},
};

// The reference points into this Roles object and is valid only as long as it lives, which for the
// two static tables is the whole program.
const AppTheme::Tint& AppTheme::Roles::tint(Hue hue) const {
    return byHue(*this, hue);
}

AppTheme AppTheme::light() {
    return build(lightPalette);
}

AppTheme AppTheme::dark() {
    return build(darkPalette);
}

AppTheme AppTheme::build(const Palette& p) {
    const bool isLight = p.brightness == Brightness::light;
    AppTheme t;
    t.fontFamily = QStringLiteral("Tajawal");
    t.brightness = p.brightness;
    // Filled by position in the order of ColorScheme's members. The palette has one border colour,
    // which serves as both outline and outlineVariant.
    t.colorScheme =
        ColorScheme{p.brightness, p.primary, white,         p.secondary,     white,    p.error,
                    white,        p.surface, p.textPrimary, p.textSecondary, p.border, p.border};
    t.scaffoldBackground = p.background;
    t.cardColor = p.card;
    t.dividerColor = p.border;

    t.appBar = {p.surface, p.textPrimary, 0, 0.5, false, style(20, 700, p.textPrimary)};
    // Half opacity gives alpha 128 (0.5 * 255 + 0.5, cut to a whole number), so the light border
    // 0xFFE5E7EB becomes 0x80E5E7EB.
    t.card = {p.card, 0, 12, withOpacity(p.border, 0.5)};
    // In the three button styles a colour of 0 has alpha 0, meaning fully transparent: no visible
    // border here, no fill on the other two.
    t.filledButton = {p.primary, white, 0, 0, 20, 12, 8, style(14, 600, white)};
    t.outlinedButton = {0, p.textPrimary, p.border, 0, 20, 12, 8, style(14, 600, p.textPrimary)};
    t.textButton = {0, p.primary, 0, 0, 16, 10, 8, style(14, 600, p.primary)};

    // The palette has no colour for input fills, so the brightness decides; a change to the
    // palettes does not reach this value.
    t.input.fillColor = isLight ? 0xFFF1F3F5 : 0xFF0F1729;
    t.input.paddingHorizontal = 14;
    t.input.paddingVertical = 12;
    t.input.radius = 8;
    // Focus is shown by a wider line, 1.5 instead of 1. An input in error keeps the error colour
    // when focused, so only the width changes.
    t.input.border = {p.border, 1};
    t.input.enabledBorder = {p.border, 1};
    t.input.focusedBorder = {p.primary, 1.5};
    t.input.errorBorder = {p.error, 1};
    t.input.focusedErrorBorder = {p.error, 1.5};
    t.input.label = style(14, 400, p.textSecondary);
    t.input.floatingLabel = style(13, 400, p.primary);
    t.input.hint = style(14, 400, p.textSecondary);
    t.input.prefix = style(14, 400, p.textSecondary);
    t.input.suffix = style(13, 400, p.textSecondary);

    t.bottomNavigation = {p.surface, 8, p.primary, p.textSecondary};
    t.floatingActionButton = {p.primary, white, 4, 14};
    t.bottomSheet = {p.surface, 20};
    t.dialog = {p.surface, 12, style(18, 700, p.textPrimary)};
    // The selected fill is the primary colour at 12 %: 0.12 * 255 + 0.5 is cut to 31, so light
    // primary 0xFF0D9488 becomes 0x1F0D9488.
    t.chip = {isLight ? 0xFFF1F3F5u : 0xFF1A2332u, withOpacity(p.primary, 0.12), 20,
              style(12, 600, p.textPrimary)};
    t.divider = {p.border, 1, 1};
    t.textTheme = buildTextTheme(p.textPrimary, p.textSecondary);
    return t;
}
