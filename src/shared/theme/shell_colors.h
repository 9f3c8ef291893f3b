#pragma once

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
    // Good and cautioning states (in stock, low stock, days left), readable on
    // the theme's background; a tint of them makes a pill's ground.
    QColor success;
    QColor warning;
    // Text and icons on the primary and on the error colour.
    QColor onPrimary;
    QColor onError;

    static ShellColors light();
    static ShellColors darkColors();

    static const ShellColors& current();
    static void setCurrent(const ShellColors& colors);
};
