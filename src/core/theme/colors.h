#pragma once

#include <QtGlobal>

// A colour as 0xAARRGGBB, so that the core library needs no GUI types.
using Argb = quint32;

enum class Brightness { light, dark };

// The hues that kinds and statuses are told apart by (badges, tinted boxes,
// amounts). Each theme gives every hue a solid colour, a pale tint and the
// text drawn on that tint (AppTheme::Roles, ShellColors).
enum class Hue { green, red, amber, blue, violet, slate, teal, indigo, pink };

// The member of a set of per-hue values (members green … pink) that `hue`
// names.
template <class PerHue> constexpr const auto& byHue(const PerHue& set, Hue hue) {
    switch (hue) {
    case Hue::green:
        return set.green;
    case Hue::red:
        return set.red;
    case Hue::amber:
        return set.amber;
    case Hue::blue:
        return set.blue;
    case Hue::violet:
        return set.violet;
    case Hue::teal:
        return set.teal;
    case Hue::indigo:
        return set.indigo;
    case Hue::pink:
        return set.pink;
    case Hue::slate:
        break;
    }
    return set.slate;
}

// The colour with its alpha replaced by opacity (0 to 1), rounded to 0..255.
constexpr Argb withOpacity(Argb color, double opacity) {
    const auto alpha = Argb(opacity * 255.0 + 0.5);
    return (alpha << 24) | (color & 0x00FFFFFFu);
}
