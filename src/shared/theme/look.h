#pragma once

#include "core/theme/colors.h"
#include "core/theme/typography.h"
#include "shared/theme/look.h"

#include <QColor>
#include <QFont>

class QAbstractButton;
class QLabel;
class QWidget;

// How a screen styles its widgets: it names what a widget is, and the
// application's style sheet (theme_applier.cpp), generated from the theme for
// the mode and the reading language in force, says how that looks. A screen
// never sets a style sheet, a colour or a font size of its own; a change of
// theme or language re-applies the one sheet and every open widget follows.
//
// Each setter sets one dynamic property that the sheet selects on:
//   textRole   the size and weight of the text (TextRole, core/theme/typography.h)
//   tone       the colour of the text: muted, primary, error, onPrimary
//   hue        a hue (green = success, red = danger, amber = warning,
//              blue = information, violet = in progress, slate = neutral):
//              the text's colour, or the tint of a card, pill or note
//   component  what the widget is drawn as: card, chip, pill, divider …
// Setting one on a widget already shown re-polishes it.
namespace look {

// faint: the muted colour at half strength (placeholders, unset values).
enum class Tone { normal, muted, faint, primary, error, onPrimary };
enum class IconStyle { outline, filled };

enum class Component {
    none,
    card,           // a rounded card on the page (with a hue: a tinted box)
    chip,           // a checkable rounded button of a chip row (LChip)
    pill,           // a small rounded label: a count, a code, a status (with a hue or tone: filled)
    note,           // a rounded tinted box of text inside a card or sheet (with a hue)
    divider,        // a horizontal hairline
    rule,           // a vertical hairline
    sheet,          // the panel of a bottom sheet or dialog
    header,         // a band at the top of a panel: card ground, hairline below
    footer,         // a band at the foot of a panel: card ground, hairline above
    well,           // a sunken box for a picture or a logo
    field,          // a button that looks like a text field (a date picker)
    tile,           // a large checkable choice (a payment method)
    handle,         // the grip at the top of a sheet
    avatar,         // a round badge of initials
    segment,        // one checkable part of a segmented choice
    navigation,     // the sidebar: surface ground
    navigationBar,  // the bottom bar: surface ground, hairline above
    iconBadge,      // a rounded square of primary tint behind an icon
    floatingButton, // the round primary button floating over the bottom bar
    messageBar,     // the floating message at the foot of a window
    toggle,         // a small outlined switch between two choices (the language)
    countBadge,     // a small filled count over an icon
    link,           // a flat text button (with a tone: in its colour)
    menuButton,     // a tool button opening a menu, without the style's arrow
    band,           // a faint primary strip over a list (a summary)
    table,          // a table of rows with hairlines and a muted header
    tab,            // one tab of a row of tabs: underlined in primary when checked
};

void setTextRole(QWidget* widget, TextRole role);
void setTone(QWidget* widget, Tone tone);
void setHue(QWidget* widget, Hue hue);
// Back to the colour the widget's component or the page gives.
void clearHue(QWidget* widget);
void setComponent(QWidget* widget, Component component);

// The common case in one call: a text widget's role and tone.
inline void setText(QWidget* widget, TextRole role, Tone tone = Tone::normal) {
    setTextRole(widget, role);
    setTone(widget, tone);
}

// Sets the widget's text in the fixed-width face (codes, barcodes).
void setMonospace(QWidget* widget);

// Makes the sheet's rules apply again after a property the sheet selects on
// (one of the above or a widget's own, such as "selected") changed.
void repolish(QWidget* widget);

// The contrast ratio of two colours (1 to 21), by their relative luminance:
// text wants 3 or more against its ground.
double contrastRatio(const QColor& a, const QColor& b);

// The font of a role in the reading language in force, for what is painted
// rather than styled (delegates, painted widgets). Read at paint time.
QFont font(TextRole role);

// The font of a role on a printed page, at its size in points (a printer's
// or PDF writer's own resolution turns them into dots).
QFont printFont(PrintRole role);

// The fixed-width face at a role's size (codes, barcodes in painted rows).
QFont monoFont(TextRole role);
const TypeScale& typeScale();

// The colour of a tone or hue in the theme in force, for what is painted.
QColor color(Tone tone);
QColor color(Hue hue);
// The colour of the first three places of a ranking (gold, silver, bronze);
// an invalid colour for any other place.
QColor rankColor(int rank);

// The fainter inks of a painted card's lines below its title: the party's
// name and icon, and the date. Named once here so that painters never set an
// alpha of their own.
enum class CardInk { party, date };
QColor color(CardInk ink);
// The ground of an icon's box on a hue: the hue's solid colour, faint.
QColor boxGround(Hue hue);

// Icons of the application's set (shared/widgets/app_icon.h) in a tone or a
// hue: drawn again in the new colours whenever the theme changes.
void setIcon(QAbstractButton* button, const QString& name, Tone tone, int size = 0);
void setIcon(QAbstractButton* button, const QString& name, Hue hue, int size = 0);
void setIconPixmap(QLabel* label, const QString& name, Tone tone, int size,
                   IconStyle style = IconStyle::outline);
void setIconPixmap(QLabel* label, const QString& name, Hue hue, int size,
                   IconStyle style = IconStyle::outline);
// Forgets the icon of a widget that now shows something else.
void clearIcon(QWidget* widget);
// Draws every such icon again; the theme applier calls it.
void refreshIcons();

QLatin1StringView toneName(Tone tone);
QLatin1StringView hueName(Hue hue);
QLatin1StringView componentName(Component component);

} // namespace look
