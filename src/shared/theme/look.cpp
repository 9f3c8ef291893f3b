/*
 * Turns the theme's names into what Qt draws, by two routes. Styled widgets get dynamic properties
 * through setLookProperty(), which re-polishes them so that the style sheet's selectors are
 * matched again; painted ones read colours and fonts from ShellColors::current() and the type
 * scale at each call. Icons are pixels already coloured, so keepIcon() stores their recipe on the
 * widget and refreshIcons() redraws from it. That call has to come after the new colours are set,
 * or the icons are drawn again in the old ones.
 */
#include "shared/theme/look.h"

#include "shared/theme/alpha.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Stops when the value is unchanged, which spares a re-polish. An unset property reads as an
// invalid QVariant, so clearHue() on a widget without a hue ends here too.
void setLookProperty(QWidget* widget, const char* name, const QVariant& value) {
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    look::repolish(widget);
}

// What an icon set through look::setIcon/setIconPixmap is drawn from, kept on
// the widget so that a change of theme can draw it again.
constexpr const char* iconProperty = "lookIcon";

// The setters fill in either tone or hue, not both, and leave filled false for buttons. With a
// size of 0 a button keeps the icon size it has.
struct IconSpec {
    QString name;
    std::optional<look::Tone> tone;
    std::optional<Hue> hue;
    int size = 0;
    bool filled = false;
};

QColor iconColor(const IconSpec& spec) {
    // A hue wins over a tone, and with neither the normal text colour is used.
    return spec.hue ? look::color(*spec.hue) : look::color(spec.tone.value_or(look::Tone::normal));
}

void drawIcon(QWidget* widget, const IconSpec& spec) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setIcon(appIcon(spec.name, iconColor(spec), spec.filled));
        if (spec.size > 0)
            button->setIconSize(QSize(spec.size, spec.size));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(appIconPixmap(spec.name, iconColor(spec), spec.size, spec.filled,
                                       label->devicePixelRatioF()));
    }
}

void keepIcon(QWidget* widget, IconSpec spec) {
    widget->setProperty(iconProperty, QVariant::fromValue(spec.name));
    // Tone and hue are stored as ints, which refreshIcons() casts back. Setting an invalid
    // QVariant removes a dynamic property, so going from a tone to a hue leaves no old tone
    // behind.
    widget->setProperty("lookIconTone", spec.tone ? QVariant(int(*spec.tone)) : QVariant());
    widget->setProperty("lookIconHue", spec.hue ? QVariant(int(*spec.hue)) : QVariant());
    widget->setProperty("lookIconSize", spec.size);
    widget->setProperty("lookIconFilled", spec.filled);
    drawIcon(widget, spec);
}

} // namespace

namespace look {

QColor color(Tone tone) {
    const ShellColors& colors = ShellColors::current();
    switch (tone) {
    case Tone::normal:
        return colors.textPrimary;
    case Tone::muted:
        return colors.textSecondary;
    case Tone::faint: {
        // Works on a copy, as the shared theme colours must stay as they are.
        QColor faint = colors.textSecondary;
        faint.setAlphaF(0.5);
        return faint;
    }
    case Tone::primary:
        return colors.primary;
    case Tone::error:
        return colors.error;
    case Tone::onPrimary:
        return colors.onPrimary;
    }
    // Reached only by a value outside the enum; with no default label, compilers can warn when a
    // new Tone has no case.
    return colors.textPrimary;
}

QColor color(Hue hue) {
    return ShellColors::current().tint(hue).solid;
}

QColor rankColor(int rank) {
    const ShellColors& colors = ShellColors::current();
    switch (rank) {
    case 1:
        return colors.gold;
    case 2:
        return colors.silver;
    case 3:
        return colors.bronze;
    default:
        return {};
    }
}

QColor color(CardInk ink) {
    QColor faded = ShellColors::current().textPrimary;
    faded.setAlphaF(ink == CardInk::party ? 0.55 : 0.45);
    return faded;
}

// The alpha is set, not multiplied: a colour already half transparent comes out at the table's
// strength. The table is sized by Alpha::solid, which therefore has to stay the last value, and a
// number too few would leave a 0 at its end.
QColor translucent(QColor color, Alpha alpha) {
    // The strength of each Alpha, in the order of its values.
    static constexpr std::array<double, std::size_t(Alpha::solid) + 1> strengths{0.0,
                                                                                 0.04,
                                                                                 0.05,
                                                                                 0.06,
                                                                                 0.08,
                                                                                 0.1,
                                                                                 0.12,
                                                                                 0.14,
                                                                                 0.15,
                                                                                 0.16,
                                                                                 0.2,
                                                                                 0.25,
                                                                                 0.3,
                                                                                 0.35,
                                                                                 0.4,
                                                                                 0.5,
                                                                                 0.4 + 0.6 * 0.4,
                                                                                 0.6,
                                                                                 0.7,
                                                                                 0.8,
                                                                                 1.0};
    // The enum value is the index, so a new Alpha needs its number at the same place in the list.
    // Alpha::tint is 6 and picks 0.12; Alpha::dot is 16 and picks 0.4 + 0.6 * 0.4 = 0.64.
    color.setAlphaF(strengths[std::size_t(alpha)]);
    return color;
}

QColor boxGround(Hue hue) {
    QColor ground = ShellColors::current().tint(hue).solid;
    ground.setAlphaF(0.15);
    return ground;
}

void setIcon(QAbstractButton* button, const QString& name, Tone tone, int size) {
    keepIcon(button, {name, tone, std::nullopt, size});
}

void setIcon(QAbstractButton* button, const QString& name, Hue hue, int size) {
    keepIcon(button, {name, std::nullopt, hue, size});
}

void setIconPixmap(QLabel* label, const QString& name, Tone tone, int size, IconStyle style) {
    keepIcon(label, {name, tone, std::nullopt, size, style == IconStyle::filled});
}

void setIconPixmap(QLabel* label, const QString& name, Hue hue, int size, IconStyle style) {
    keepIcon(label, {name, std::nullopt, hue, size, style == IconStyle::filled});
}

void clearIcon(QWidget* widget) {
    // Clearing the name is enough, since refreshIcons() skips a widget without it. The picture
    // already on the widget stays until the caller puts something else there.
    widget->setProperty(iconProperty, QVariant());
}

void refreshIcons() {
    // Walks every widget of the application, hidden ones included, so a page out of sight has the
    // right icons when it is shown again.
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant name = widget->property(iconProperty);
        if (!name.isValid())
            continue;
        IconSpec spec{name.toString(), std::nullopt, std::nullopt,
                      widget->property("lookIconSize").toInt(),
                      widget->property("lookIconFilled").toBool()};
        // Validity and not the number tells whether a tone was set, as Tone::normal is stored as
        // 0.
        if (const QVariant tone = widget->property("lookIconTone"); tone.isValid())
            spec.tone = Tone(tone.toInt());
        if (const QVariant hue = widget->property("lookIconHue"); hue.isValid())
            spec.hue = Hue(hue.toInt());
        drawIcon(widget, spec);
    }
}

// These strings are what the sheet's selectors compare with, so a renamed one has to change there
// too.
QLatin1StringView toneName(Tone tone) {
    switch (tone) {
    case Tone::normal:
        return QLatin1StringView("normal");
    case Tone::muted:
        return QLatin1StringView("muted");
    case Tone::faint:
        return QLatin1StringView("faint");
    case Tone::primary:
        return QLatin1StringView("primary");
    case Tone::error:
        return QLatin1StringView("error");
    case Tone::onPrimary:
        return QLatin1StringView("onPrimary");
    }
    return QLatin1StringView("normal");
}

QLatin1StringView hueName(Hue hue) {
    switch (hue) {
    case Hue::green:
        return QLatin1StringView("green");
    case Hue::red:
        return QLatin1StringView("red");
    case Hue::amber:
        return QLatin1StringView("amber");
    case Hue::blue:
        return QLatin1StringView("blue");
    case Hue::violet:
        return QLatin1StringView("violet");
    case Hue::teal:
        return QLatin1StringView("teal");
    case Hue::indigo:
        return QLatin1StringView("indigo");
    case Hue::pink:
        return QLatin1StringView("pink");
    case Hue::slate:
        // Slate shares the final return, which also serves values outside the enum.
        break;
    }
    return QLatin1StringView("slate");
}

QLatin1StringView componentName(Component component) {
    switch (component) {
    case Component::none:
        return QLatin1StringView("none");
    case Component::card:
        return QLatin1StringView("card");
    case Component::chip:
        return QLatin1StringView("chip");
    case Component::pill:
        return QLatin1StringView("pill");
    case Component::note:
        return QLatin1StringView("note");
    case Component::divider:
        return QLatin1StringView("divider");
    case Component::rule:
        return QLatin1StringView("rule");
    case Component::sheet:
        return QLatin1StringView("sheet");
    case Component::header:
        return QLatin1StringView("header");
    case Component::footer:
        return QLatin1StringView("footer");
    case Component::well:
        return QLatin1StringView("well");
    case Component::field:
        return QLatin1StringView("field");
    case Component::tile:
        return QLatin1StringView("tile");
    case Component::handle:
        return QLatin1StringView("handle");
    case Component::avatar:
        return QLatin1StringView("avatar");
    case Component::segment:
        return QLatin1StringView("segment");
    case Component::navigation:
        return QLatin1StringView("navigation");
    case Component::navigationBar:
        return QLatin1StringView("navigationBar");
    case Component::iconBadge:
        return QLatin1StringView("iconBadge");
    case Component::floatingButton:
        return QLatin1StringView("floatingButton");
    case Component::messageBar:
        return QLatin1StringView("messageBar");
    case Component::toggle:
        return QLatin1StringView("toggle");
    case Component::countBadge:
        return QLatin1StringView("countBadge");
    case Component::link:
        return QLatin1StringView("link");
    case Component::menuButton:
        return QLatin1StringView("menuButton");
    case Component::band:
        return QLatin1StringView("band");
    case Component::table:
        return QLatin1StringView("table");
    case Component::tab:
        return QLatin1StringView("tab");
    }
    return QLatin1StringView("none");
}

void setTextRole(QWidget* widget, TextRole role) {
    setLookProperty(widget, "textRole", QString(textRoleName(role)));
}

void setTone(QWidget* widget, Tone tone) {
    setLookProperty(widget, "tone", QString(toneName(tone)));
}

void setHue(QWidget* widget, Hue hue) {
    setLookProperty(widget, "hue", QString(hueName(hue)));
}

void clearHue(QWidget* widget) {
    // An invalid QVariant removes the property, so no hue selector matches any more.
    setLookProperty(widget, "hue", QVariant());
}

void setComponent(QWidget* widget, Component component) {
    setLookProperty(widget, "component", QString(componentName(component)));
}

void setMonospace(QWidget* widget) {
    setLookProperty(widget, "monospace", true);
}

void repolish(QWidget* widget) {
    // A widget not yet polished has its properties read when Qt first polishes it, usually on its
    // first showing, so setters called while a screen is being built need no extra work here.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    QStyle* style = widget->style();
    // Unpolishing first drops what the earlier rules set; polishing then matches the sheet anew.
    // The new rules may change font or padding, so the layout is told of a possible new size as
    // well as the widget repainted.
    style->unpolish(widget);
    style->polish(widget);
    widget->updateGeometry();
    widget->update();
}

const TypeScale& typeScale() {
    // QLocale() is the application's default locale, so a changed default is picked up at the next
    // call. Every language but English passes true.
    return TypeScale::forLanguage(QLocale().language() != QLocale::English);
}

QFont font(TextRole role) {
    const TypeScale& scale = typeScale();
    const TypeStyle& style = scale.of(role);
    QFont font(scale.family);
    font.setPixelSize(style.pixelSize);
    font.setWeight(QFont::Weight(style.weight));
    return font;
}

QFont printFont(PrintRole role) {
    const PrintStyle style = printStyle(role);
    // The family comes from the English scale whatever the reading language.
    QFont font(TypeScale::english().family);
    font.setPointSizeF(style.points);
    font.setBold(style.bold);
    return font;
}

QFont monoFont(TextRole role) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size is taken from the role; the weight stays that of the system's fixed font.
    font.setPixelSize(typeScale().of(role).pixelSize);
    return font;
}

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve so that the weights below apply to linear light. They add up to 1,
        // which gives white a luminance of 1 and black 0.
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant. White and
    // black give (1 + 0.05) / (0 + 0.05) = 21, two equal colours give 1. Alpha is not counted, so
    // a translucent ink has to be blended with its ground first.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace look
