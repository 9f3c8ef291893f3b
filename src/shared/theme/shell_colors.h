#pragma once

#include "core/theme/colors.h"

#include <QColor>

// The widget-side colours of the light and the dark theme, and the one in force. Widgets
// read current() when they paint so that a change of theme mode reaches them
// on their next repaint.
struct ShellColors {
    bool dark = false;
    QColor background;
    QColor border;
    QColor card;
    QColor error;
    QColor primary;
    QColor secondary;
    QColor surface;
    QColor textPrimary;
    QColor textSecondary;
    QColor inputFill;
    // Content on filled primary and error surfaces.
    QColor onPrimary;
    QColor onError;
    // States: done, needs attention, failed or destructive, informative, in
    // progress.
    QColor success;
    QColor warning;
    QColor danger;
    QColor info;
    QColor accent;
    // A navigation item that is neither selected nor destructive.
    QColor navigationItem;
    // The floating message bar and its text.
    QColor messageBar;
    QColor onMessageBar;
    // The shade over a window behind a sheet.
    QColor scrim;
    // The splash screen's gradient and what is drawn over it.
    QColor splashStart;
    QColor splashMiddle;
    QColor splashEnd;
    QColor onSplash;
    // The first three places of a ranking.
    QColor gold;
    QColor silver;
    QColor bronze;
    // The hues of kinds and statuses: the solid colour, its pale tint and the
    // text drawn on that tint.
    struct Tint {
        QColor solid;
        QColor background;
        QColor foreground;
    };
    Tint green;
    Tint red;
    Tint amber;
    Tint blue;
    Tint violet;
    Tint slate;
    Tint teal;
    Tint indigo;
    Tint pink;

    const Tint& tint(Hue hue) const;

    static ShellColors light();
    static ShellColors darkColors();

    static const ShellColors& current();
    static void setCurrent(const ShellColors& colors);
};
