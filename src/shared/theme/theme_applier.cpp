/*
 * Turns a set of colours and a type scale into what Qt draws with: a palette and one style sheet.
 * The sheet starts as a template with named placeholders that are filled from a table; the rules
 * of the hues and text roles are generated and appended to it. Widgets are matched through
 * properties such as component, tone, hue and textRole. applyShellTheme() puts the colours in
 * force first, then the palette, then the sheet, and sets up the widget style on its first call.
 * shellStyleSheet() only builds the sheet's text.
 */
#include "shared/theme/theme_applier.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_style.h"
#include "shared/widgets/dialog_backdrop.h"
#include "shared/widgets/focused_wheel.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QPointer>

#include <algorithm>

namespace {

// Writes a colour in style sheet syntax. The opacity multiplies the alpha the colour already has
// instead of replacing it: an opaque (12, 34, 56) at 0.5 gives "rgba(12,34,56,0.500)", a half
// transparent one 0.250. The colour is taken by value, so the caller's stays as it was.
// QString::arg() formats numbers in the C locale here, so the decimal mark is a point in every
// reading language.
QString rgba(QColor color, double opacity = 1.0) {
    color.setAlphaF(color.alphaF() * opacity);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// The palette reaches what the style sheet has no rule for. Each pair of ground and text is set
// together, such as Highlight with HighlightedText, so that neither is left to a default that may
// not suit the other.
QPalette paletteFor(const ShellColors& c) {
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.textPrimary);
    palette.setColor(QPalette::Base, c.inputFill);
    palette.setColor(QPalette::AlternateBase, c.surface);
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(QPalette::PlaceholderText, c.textSecondary);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.textPrimary);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::ToolTipBase, c.surface);
    palette.setColor(QPalette::ToolTipText, c.textPrimary);
    palette.setColor(QPalette::Mid, c.border);
    // setColor() without a group writes all groups, the disabled one included. These three
    // therefore have to follow the general calls above, which would otherwise overwrite the muted
    // text of disabled widgets.
    palette.setColor(QPalette::Disabled, QPalette::Text, c.textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.textSecondary);
    return palette;
}

// The rules of the text roles: one size and weight each, in the reading
// language's scale.
QString textRoleRules(const TypeScale& scale) {
    // Gives one line per role, in the form *[textRole="name"] { font-size: 14px; font-weight: 600;
    // }. An attribute selector outweighs a plain type selector, so a role set on a button wins
    // over the font size of the QPushButton rule.
    QString rules;
    for (const TextRole role : allTextRoles) {
        const TypeStyle& style = scale.of(role);
        rules += QStringLiteral("*[textRole=\"%1\"] { font-size: %2px; font-weight: %3; }\n")
                     .arg(textRoleName(role))
                     .arg(style.pixelSize)
                     .arg(style.weight);
    }
    return rules;
}

// The rules of the hues: a text in the hue's colour; a card, note or pill of
// the hue on its pale tint.
QString hueRules(const ShellColors& c) {
    QString rules;
    // A hue has to stand in this list to get any of the rules below; a new one also needs its
    // colours in ShellColors::tint().
    for (const Hue hue : {Hue::green, Hue::red, Hue::amber, Hue::blue, Hue::violet, Hue::slate,
                          Hue::teal, Hue::indigo, Hue::pink}) {
        const ShellColors::Tint& tint = c.tint(hue);
        const QString name = look::hueName(hue);
        // The call to arg() with all seven strings fills the placeholders in one pass, so their
        // order here is the order of %1 to %7. The first rule colours any widget with the hue; the
        // chip rule names two properties, outweighs it and keeps an unchosen chip in the normal
        // text colour. The QLabel rule is heavier than a tone rule, so a label inside a tinted
        // note takes the tint's foreground whatever its own tone.
        rules += QStringLiteral("*[hue=\"%1\"] { color: %2; }\n"
                                "*[component=\"card\"][hue=\"%1\"] { background: %3; "
                                "border: 1px solid %4; }\n"
                                "*[component=\"note\"][hue=\"%1\"], "
                                "*[component=\"pill\"][hue=\"%1\"] { background: %3; color: %5; }\n"
                                "*[component=\"note\"][hue=\"%1\"] QLabel { color: %5; }\n"
                                // A chip of a hue (a status filter): plain until
                                // chosen, then tinted and edged in its hue.
                                "*[component=\"chip\"][hue=\"%1\"] { color: %6; }\n"
                                "*[component=\"chip\"][hue=\"%1\"]:checked { background: %7; "
                                "color: %5; border-color: %2; }\n")
                     .arg(name, rgba(tint.solid), rgba(tint.background), rgba(tint.solid, 0.3),
                          rgba(tint.foreground), rgba(c.textPrimary), rgba(tint.solid, 0.2));
    }
    return rules;
}

// Fills the template's %names from the table below it. A name used in the template needs an entry
// there: without one it stays in the sheet as text, or is cut up by a shorter name, as
// "%errorGlow" would become the error colour followed by "Glow". The generated rules are appended
// after the replacing and bring their own values.
QString styleSheetFor(const ShellColors& c, const TypeScale& scale) {
    // Border and padding are traded so that nothing shifts: a text field has 1 + 11 pixels above
    // its text at rest and 2 + 10 in focus, and a primary button's 12 equal an outlined one's 1 +
    // 11. An error field needs its own focus rule, because [error] and :focus weigh the same and
    // the later one would keep the border at 1. A chip is at least 20 + 2 * 4 = 28 high inside its
    // border, which fits its radius of 14; a small one has 17 + 2 * 2 = 21 plus the border for 11.
    QString sheet = QStringLiteral(R"(
QWidget#page { background: %background; }
QLabel { color: %text; }
QPushButton { font-size: %labelSizepx; font-weight: 600; border-radius: 8px; }
QPushButton[variant="primary"] { background: %primary; color: %onPrimary; border: none;
    padding: 12px 20px; }
QPushButton[variant="primary"]:disabled { background: %primaryFaded; }
QPushButton[variant="outlined"] { background: transparent; color: %text;
    border: 1px solid %border; padding: 11px 20px; }
QPushButton[variant="outlined"]:disabled { color: %muted; }
QPushButton[variant="text"] { background: transparent; color: %primary; border: none;
    padding: 10px 16px; }
QPushButton[variant="text"]:disabled { color: %muted; }
QPushButton[variant="primary"][tone="error"] { background: %error; }
QPushButton[variant="primary"][tone="error"]:disabled { background: %errorFaded; }
QPushButton[variant="outlined"][tone="error"] { color: %error; border-color: %error; }
QPushButton[variant="text"][tone="error"] { color: %error; }
QPushButton[variant="primary"][hue="green"] { background: %greenSolid; }
QPushButton[variant="outlined"][hue="green"] { color: %greenSolid; border-color: %greenSolid; }
QPushButton[variant="text"][hue="green"] { color: %greenSolid; }
QPushButton[loading="true"], QPushButton[loading="true"]:disabled { color: transparent; }
QLineEdit { background: %fill; color: %text; border: 1px solid %border; border-radius: 8px;
    padding: 11px 14px; font-size: %bodySizepx; }
QLineEdit:focus { border: 2px solid %primary; padding: 10px 13px; }
QLineEdit[error="true"] { border: 1px solid %error; }
QLineEdit[error="true"]:focus { border: 2px solid %error; }
QComboBox { font-size: %bodySizepx; }
QDateTimeEdit QLineEdit, QDateTimeEdit QLineEdit:focus { background: transparent; border: none;
    padding: 0; }
QDateTimeEdit[calendarPopup="true"] { min-height: %fieldHeightpx; }
QAbstractItemView QDateTimeEdit[calendarPopup="true"] { min-height: 0; }
QLineEdit#searchBar { background: %surface; border-radius: 20px; padding: 10px 16px; }
QLineEdit#searchBar:focus { border: 2px solid %primary; padding: 9px 15px; }
QFrame#errorBox { background: %errorTint; border: 1px solid %errorHalf; border-radius: 8px; }
QFrame#errorBox QLabel { color: %error; }
QFrame#divider { background: %border; max-height: 1px; min-height: 1px; border: none; }
QDialog { background: %surface; border: 1px solid %border; }
QCheckBox { color: %text; }
QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent;
    border: none; }
QAbstractItemView { background: transparent; }
QComboBox QAbstractItemView { background: %surface; }
QTableView { background: %card; alternate-background-color: %surface; border: 1px solid %borderHalf;
    border-radius: 8px; }
QHeaderView { background: %surface; border: none; }
QHeaderView::section { background: %surface; color: %muted; border: none;
    border-bottom: 1px solid %border; padding: 6px; font-size: %captionSizepx; font-weight: 700; }
QTableCornerButton::section { background: %surface; border: none; border-bottom: 1px solid %border; }
QToolTip { background: %surface; color: %text; border: 1px solid %border; }

*[tone="normal"] { color: %text; }
*[tone="muted"] { color: %muted; }
*[tone="faint"] { color: %faint; }
*[tone="primary"] { color: %primary; }
*[tone="error"] { color: %error; }
*[tone="onPrimary"] { color: %onPrimary; }

*[component="card"] { background: %card; border: 1px solid %borderHalf; border-radius: 12px; }
/* A radius over half a box's height is drawn square: the least heights keep chips round. */
*[component="chip"] { border: 1px solid %border; border-radius: 14px; padding: 4px 12px;
    min-height: 20px; color: %text; background: transparent; font-size: %tagSizepx; font-weight: %tagWeight; }
*[component="chip"]:checked { background: %primary; color: %onPrimary; border-color: %primary; }
*[component="chip"]:hover:!checked { border-color: %primary; }
*[component="chip"][chipSize="small"] { padding: 2px 8px; border-radius: 11px; min-height: 17px; }
*[component="pill"] { background: %fill; color: %muted; border-radius: 8px; padding: 2px 8px;
    font-size: %tagSizepx; font-weight: %tagWeight; }
*[component="pill"][tone="primary"] { background: %primary; color: %onPrimary; }
*[component="pill"][tone="error"] { background: %error; color: %onError; }
*[component="note"] { background: %fill; border-radius: 8px; padding: 10px; }
*[component="note"][tone="primary"] { background: %primaryNote; }
*[component="note"][tone="error"] { background: %errorNote; }
*[component="divider"] { background: %border; max-height: 1px; min-height: 1px; border: none; }
*[component="rule"] { background: %border; max-width: 1px; min-width: 1px; border: none; }
*[component="sheet"] { background: %surface; border-top-left-radius: 20px;
    border-top-right-radius: 20px; }
*[component="header"] { background: %card; border: none; border-bottom: 1px solid %border; }
*[component="footer"] { background: %card; border: none; border-top: 1px solid %border; }
*[component="well"] { background: %fill; border: 1px solid %border; border-radius: 12px;
    color: %muted; }
*[component="field"] { background: %fill; border: 1px solid %border; border-radius: 8px;
    padding: 0 12px; color: %text; text-align: left; font-weight: 400; }
*[component="field"][tone="muted"] { color: %muted; }
QPushButton[component="field"] { min-height: %fieldInnerHeightpx; }
*[component="tile"] { border: 1px solid %border; border-radius: 12px; background: %card;
    color: %text; font-weight: 400; padding: 8px 4px 18px 4px; }
*[component="tile"]:checked { border: 2px solid %primary; background: %primaryTint;
    color: %primary; font-weight: 700; }
*[component="handle"] { background: %border; border-radius: 2px; }
/* Segments and tabs centre their icon and caption as one group: without an
   alignment of its own a button with an icon has its caption sent to the far
   edge in right to left. */
*[component="segment"] { border: 1px solid %border; border-radius: 0; padding: 6px 12px;
    background: %card; color: %text; font-size: %captionSizepx; font-weight: 400;
    text-align: center; }
*[component="segment"]:checked { background: %primary; color: %onPrimary;
    border-color: %primary; }
*[component="navigation"] { background: %surface; }
*[component="navigationBar"] { background: %surface; border: none;
    border-top: 1px solid %border; }
*[component="iconBadge"] { background: %primaryBadge; border-radius: 10px; }
*[component="floatingButton"] { background: %primary; border: 4px solid %background;
    border-radius: 30px; }
*[component="floatingButton"]:checked { border-color: %primaryTint; }
*[component="messageBar"] { color: %onMessageBar; padding: 12px 16px; }
*[component="messageBar"][tone="onPrimary"] { color: %onPrimary; }
*[component="messageBar"][ink="dark"] { color: %messageBarGround; }
*[component="toggle"] { background: %surface; color: %primary; border: 1px solid %border;
    border-radius: 12px; padding: 5px 12px; font-weight: 700; }
*[component="countBadge"] { background: %error; color: %onError; border-radius: 9px;
    padding: 0 4px; font-size: %fineSizepx; font-weight: 700; }
*[component="link"] { border: none; background: transparent; padding: 4px 8px; }
*[component="link"][tone="error"] { color: %error; }
QToolButton[component="menuButton"]::menu-indicator { image: none; width: 0; }
QLineEdit[tone="muted"] { color: %muted; }
*[component="band"] { background: %primaryBand; }
QTableView[component="table"] { background: transparent; }
QTableView[component="table"]::item { border-bottom: 1px solid %border; padding: 0 8px; }
QTableView[component="table"] QHeaderView::section { background: %fill; color: %muted;
    font-weight: 700; font-size: %tagSizepx; border: none; padding: 6px 8px; }
QPushButton[component="tab"] { background: transparent; border: none;
    border-bottom: 2px solid transparent; border-radius: 0; text-align: center; }
QPushButton[component="tab"]:checked { border-bottom: 2px solid %primary; }
/* A tab widget's tabs are drawn as the rows of tab buttons are. */
QTabWidget::pane { border: none; border-top: 1px solid %border; top: -1px; }
QTabWidget > QTabBar { qproperty-drawBase: 0; }
QTabWidget > QTabBar::tab { background: transparent; color: %text; border: none;
    border-bottom: 2px solid transparent; padding: 10px 16px; font-size: %labelSizepx;
    font-weight: 600; }
QTabWidget > QTabBar::tab:selected { color: %primary; border-bottom: 2px solid %primary; }
QTabWidget > QTabBar::tab:hover:!selected { border-bottom: 2px solid %border; }
*[monospace="true"] { font-family: monospace; }
*[component="avatar"] { background: %primaryTint; color: %primary; border-radius: 24px; }
)");
    const TypeStyle& tag = scale.of(TextRole::tag);
    // A text field's height in the body size: date fields stand as tall (a
    // cell's editor fits its cell), and so do the buttons drawn as fields,
    // inside their border of a pixel.
    QFont fieldFont = QApplication::font("QLineEdit");
    // Has to be the role behind %bodySize, which the QLineEdit rule uses; measured in another
    // size, date fields and buttons drawn as fields would no longer match the text fields.
    fieldFont.setPixelSize(scale.of(TextRole::body).pixelSize);
    // The metrics' height plus the fixed frame of 26: a font 19 pixels high gives a field of 45.
    const int fieldHeight = textFieldHeight(QFontMetrics(fieldFont));
    // Names built on one colour differ only in strength, such as %errorTint at 0.08 and %errorHalf
    // at 0.3. %fieldInnerHeight is two less than %fieldHeight because min-height in a style sheet
    // leaves out the border: a field of 45 gets 43 plus a pixel above and below. Entries may stand
    // in any order, since they are sorted before use.
    const QList<std::pair<QString, QString>> values{
        {"%background", rgba(c.background)},
        {"%borderHalf", rgba(c.border, 0.5)},
        {"%border", rgba(c.border)},
        {"%card", rgba(c.card)},
        {"%errorTint", rgba(c.error, 0.08)},
        {"%errorHalf", rgba(c.error, 0.3)},
        {"%errorFaded", rgba(c.error, 0.45)},
        {"%error", rgba(c.error)},
        {"%onError", rgba(c.onError)},
        {"%primaryFaded", rgba(c.primary, 0.45)},
        {"%primaryTint", rgba(c.primary, 0.1)},
        {"%primaryBadge", rgba(c.primary, 0.12)},
        {"%primaryNote", rgba(c.primary, 0.06)},
        {"%primaryBand", rgba(c.primary, 0.04)},
        {"%errorNote", rgba(c.error, 0.1)},
        {"%primary", rgba(c.primary)},
        {"%onPrimary", rgba(c.onPrimary)},
        {"%onMessageBar", rgba(c.onMessageBar)},
        {"%messageBarGround", rgba(c.messageBar)},
        {"%surface", rgba(c.surface)},
        {"%text", rgba(c.textPrimary)},
        {"%muted", rgba(c.textSecondary)},
        {"%faint", rgba(c.textSecondary, 0.5)},
        {"%fill", rgba(c.inputFill)},
        {"%greenSolid", rgba(c.green.solid)},
        {"%labelSize", QString::number(scale.of(TextRole::label).pixelSize)},
        {"%captionSize", QString::number(scale.of(TextRole::caption).pixelSize)},
        {"%bodySize", QString::number(scale.of(TextRole::body).pixelSize)},
        {"%fineSize", QString::number(scale.of(TextRole::fine).pixelSize)},
        {"%tagSize", QString::number(tag.pixelSize)},
        {"%tagWeight", QString::number(tag.weight)},
        {"%fieldHeight", QString::number(fieldHeight)},
        {"%fieldInnerHeight", QString::number(fieldHeight - 2)},
    };
    // Longest names first: "%errorNote" before "%error", whose text it starts with.
    QList<std::pair<QString, QString>> byLength = values;
    // Taken first, "%border" would turn "%borderHalf" into a colour followed by "Half", and the
    // whole declaration would be lost. Names of equal length cannot begin one another, so their
    // order among themselves does not matter.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // Each pass replaces every occurrence in the sheet. The values hold no percent sign, so a
    // later pass cannot change what an earlier one put in.
    for (const auto& [name, value] : byLength)
        sheet.replace(name, value);
    // Later rules of equal weight win: the roles and hues come last.
    return sheet + hueRules(c) + textRoleRules(scale);
}

} // namespace

// Builds the text without putting anything in force. The field height is measured with the
// application's font for line edits, so the QApplication must exist, and the result depends on
// that font as well as on the arguments.
QString shellStyleSheet(const ShellColors& colors, const TypeScale& scale) {
    return styleSheetFor(colors, scale);
}

void applyShellTheme(QApplication& app, const ShellColors& colors) {
    // Comes first, so that whatever repaints during the steps below already reads the new colours,
    // ShellStyle's check boxes and drop-downs included.
    ShellColors::setCurrent(colors);
    // The widget style is set once; a style sheet set later wraps it.
    static QPointer<QStyle> style;
    // The application owns the style and deletes it. The QPointer then turns null, so a later call
    // makes a new style instead of holding a dead pointer.
    if (!style) {
        style = new ShellStyle;
        app.setStyle(style);
        DialogBackdrop::install(app);
        installFocusedWheel(app);
    }
    // Follows setStyle(), because a change of application style can reset the palette.
    app.setPalette(paletteFor(colors));
    // The text holds every colour and size the sheet depends on, so comparing it is enough to tell
    // whether the look changed. A second call with the same colours and scale yields the same text
    // and skips the costly part.
    const QString sheet = styleSheetFor(colors, look::typeScale());
    // Setting the sheet re-polishes every widget: only when it changed.
    if (app.styleSheet() != sheet)
        app.setStyleSheet(sheet);
    // Runs on every call, also when the sheet was not set again.
    look::refreshIcons();
}
