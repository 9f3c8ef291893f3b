#pragma once

#include <QtGlobal>

// A colour as 0xAARRGGBB, so that the core library needs no GUI types.
using Argb = quint32;

enum class Brightness { light, dark };

// The colour with its alpha replaced by opacity (0 to 1), rounded to 0..255.
constexpr Argb withOpacity(Argb color, double opacity) {
    const auto alpha = Argb(opacity * 255.0 + 0.5);
    return (alpha << 24) | (color & 0x00FFFFFFu);
}
