#pragma once

#include <QColor>

namespace look {

// How strongly a painted colour lies over what is below it: the alphas of the
// washes, grounds, edges and inks a painter lays over a colour of the theme,
// named here so that painters never set an alpha of their own.
enum class Alpha {
    clear,     // the far end of a fading fill
    hover,     // a row or tile under the mouse
    disabled,  // the ground of a control that cannot be used
    highlight, // a highlighted row, a hovered choice, a shimmer at rest
    selected,  // a chosen row, a hovered row of a menu
    wash,      // the pale ground of a status tile, a badge or a picture
    tint,      // a chip's ground, the disc behind an icon, a shimmer's sweep
    chip,      // a unit chip's ground, a usable stepper's
    badge,     // the ground of an avatar or a rank, a bar's track, an empty chart
    disc,      // a supplier's avatar
    fill,      // the top of a painted area's fill
    grid,      // a chart's grid lines
    rule,      // a faint rule or outline, the top of a chart's area
    trace,     // a missing picture's icon, an unchosen chip's edge
    edge,      // a tinted chip's or card's edge
    half,      // ink at half strength: an arrow, a search icon, a resting outline
    dot,       // a page dot not shown, on a light ground
    soft,      // a softer ink: a subtitle, a pencil, the previous period's line
    strong,    // an error's detail, the splash's spinner
    quiet,     // a quiet line of text
    solid,     // the colour at full strength
};
// `color` at the strength of `alpha`.
QColor translucent(QColor color, Alpha alpha);

} // namespace look
