#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>

// The kinds of text the application shows. A widget takes one through
// look::setTextRole (shared/theme/look.h), a delegate through look::font;
// nothing else sets a font size.
enum class TextRole {
    display,    // the largest words of a page: a sign-in title
    title,      // a screen's title
    heading,    // a sheet's or dialog's title, a record's name at the head of a page
    subheading, // a card's or section's title
    body,       // running text, values in forms and lists
    label,      // text that names or marks: a button, a value to read first
    caption,    // the line under or beside a value: hints, dates, secondary lines
    tag,        // the words of a chip, pill or badge
    fine,       // the smallest notes
    figure,     // an amount or count that the card is about
    figureLarge // the one amount a page is about (a balance)
};

inline constexpr std::array allTextRoles{
    TextRole::display, TextRole::title,  TextRole::heading,     TextRole::subheading,
    TextRole::body,    TextRole::label,  TextRole::caption,     TextRole::tag,
    TextRole::fine,    TextRole::figure, TextRole::figureLarge,
};

// The name a role has in the style sheet (the `textRole` property's value).
QLatin1StringView textRoleName(TextRole role);

// One text style: a size in pixels and a weight (400 regular … 800 extra bold).
struct TypeStyle {
    int pixelSize = 14;
    int weight = 400;
    bool operator==(const TypeStyle&) const = default;
};

// The kinds of text on a printed page (the A4 receipt). Paper keeps its sizes,
// in points, whatever the screen's language or theme.
enum class PrintRole {
    shopName, // the shop's own header
    title,    // the document's name and number
    total,    // the amount the document comes to
    closing,  // the closing words
    heading,  // a table's column heads
    line,     // a dated or named line, a row of the totals
    fine      // the table's cells, the small notes
};

// One printed text style: a size in points and whether it is bold.
struct PrintStyle {
    double points = 10;
    bool bold = false;
};
PrintStyle printStyle(PrintRole role);

// The text styles of one reading language and the family they are set in.
struct TypeScale {
    QString family;
    std::array<TypeStyle, allTextRoles.size()> styles;

    const TypeStyle& of(TextRole role) const { return styles[std::size_t(role)]; }

    static const TypeScale& english();
    // Arabic letters read smaller than Latin ones at the same size: the small
    // roles are a pixel larger.
    static const TypeScale& arabic();
    static const TypeScale& forLanguage(bool arabic) {
        return arabic ? TypeScale::arabic() : english();
    }
};
