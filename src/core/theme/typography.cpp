/*
 * Holds the fixed text styles for screen and print, and builds both screen scales from one table.
 * The Arabic table is a copy of the English one with three roles enlarged, so a change to an
 * English size or weight carries over to it. TypeScale::of() indexes these tables by the role's
 * enum value, so their rows must stay in the order of TextRole.
 */
#include "core/theme/typography.h"

namespace {

// Sizes in pixels, weights as CSS numbers, in the order of TextRole.
constexpr std::array<TypeStyle, allTextRoles.size()> englishStyles{{
    {26, 800}, // display
    {22, 700}, // title
    {18, 700}, // heading
    {15, 600}, // subheading
    {14, 400}, // body
    {14, 600}, // label
    {12, 400}, // caption
    {11, 600}, // tag
    {11, 400}, // fine
    {18, 700}, // figure
    {26, 700}, // figureLarge
}};

// Arabic letters read smaller than Latin ones at the same size: the small
// roles are a pixel larger.
constexpr std::array<TypeStyle, allTextRoles.size()> arabicStyles = [] {
    // Worked out at compile time: caption goes from 12 to 13, tag and fine from 11 to 12, and the
    // weights stay as they are.
    auto styles = englishStyles;
    for (const TextRole role : {TextRole::caption, TextRole::tag, TextRole::fine})
        ++styles[std::size_t(role)].pixelSize;
    return styles;
}();

} // namespace

QLatin1StringView textRoleName(TextRole role) {
    switch (role) {
    case TextRole::display:
        return QLatin1StringView("display");
    case TextRole::title:
        return QLatin1StringView("title");
    case TextRole::heading:
        return QLatin1StringView("heading");
    case TextRole::subheading:
        return QLatin1StringView("subheading");
    case TextRole::body:
        return QLatin1StringView("body");
    case TextRole::label:
        return QLatin1StringView("label");
    case TextRole::caption:
        return QLatin1StringView("caption");
    case TextRole::tag:
        return QLatin1StringView("tag");
    case TextRole::fine:
        return QLatin1StringView("fine");
    case TextRole::figure:
        return QLatin1StringView("figure");
    case TextRole::figureLarge:
        return QLatin1StringView("figureLarge");
    }
    // Reached only by a value outside the enum, since each role returns above.
    return QLatin1StringView("body");
}

PrintStyle printStyle(PrintRole role) {
    switch (role) {
    case PrintRole::shopName:
        return {22, true};
    case PrintRole::title:
        return {16, true};
    case PrintRole::total:
        return {14, true};
    case PrintRole::closing:
        return {12, true};
    case PrintRole::heading:
        return {11, true};
    case PrintRole::line:
        return {11, false};
    case PrintRole::fine:
        return {10, false};
    }
    // A value outside the enum gets the struct's defaults: 10 points, not bold.
    return {};
}

const TypeScale& TypeScale::english() {
    // Built on the first call and kept until the program exits, so callers may hold the reference.
    static const TypeScale scale{QStringLiteral("Tajawal"), englishStyles};
    return scale;
}

const TypeScale& TypeScale::arabic() {
    static const TypeScale scale{QStringLiteral("Tajawal"), arabicStyles};
    return scale;
}
