#include "shared/theme/theme_applier.h"

#include "shared/theme/shell_style.h"

#include <QApplication>
#include <QPalette>

namespace {

QString rgba(QColor color, double opacity = 1.0) {
    color.setAlphaF(color.alphaF() * opacity);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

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
    palette.setColor(QPalette::Disabled, QPalette::Text, c.textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.textSecondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.textSecondary);
    return palette;
}

QString styleSheetFor(const ShellColors& c) {
    QString sheet = QStringLiteral(R"(
QWidget#page { background: %background; }
QLabel { color: %text; }
QLabel[role="muted"] { color: %muted; }
QLabel[role="error"] { color: %error; }
QLabel[role="title"] { font-size: 26px; font-weight: 800; }
QLabel[role="headline"] { font-size: 22px; font-weight: 700; }
QLabel[role="titleMedium"] { font-size: 15px; font-weight: 600; }
QLabel[role="bodySmall"] { font-size: 12px; color: %muted; }
QPushButton { font-size: 14px; font-weight: 600; border-radius: 8px; }
QPushButton[variant="primary"] { background: %primary; color: %onPrimary; border: none;
    padding: 12px 20px; }
QPushButton[variant="primary"]:disabled { background: %primaryFaded; }
QPushButton[variant="outlined"] { background: transparent; color: %text;
    border: 1px solid %border; padding: 11px 20px; }
QPushButton[variant="outlined"]:disabled { color: %muted; }
QPushButton[variant="text"] { background: transparent; color: %primary; border: none;
    padding: 10px 16px; }
QPushButton[variant="text"]:disabled { color: %muted; }
QLineEdit { background: %fill; color: %text; border: 1px solid %border; border-radius: 8px;
    padding: 11px 14px; font-size: 14px; }
QLineEdit:focus { border: 2px solid %primary; padding: 10px 13px; }
QLineEdit[error="true"] { border: 1px solid %error; }
QLineEdit[error="true"]:focus { border: 2px solid %error; }
QComboBox { font-size: 14px; }
QLineEdit#searchBar { background: %surface; border-radius: 20px; padding: 10px 16px; }
QLineEdit#searchBar:focus { border: 2px solid %primary; padding: 9px 15px; }
QFrame#card { background: %card; border: 1px solid %borderHalf; border-radius: 12px; }
QFrame#errorBox { background: %errorTint; border: 1px solid %errorHalf; border-radius: 8px; }
QFrame#errorBox QLabel { color: %error; }
QFrame#divider { background: %border; max-height: 1px; min-height: 1px; border: none; }
QDialog { background: %surface; }
QCheckBox { color: %text; }
QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget { background: transparent;
    border: none; }
QAbstractItemView { background: transparent; }
QComboBox QAbstractItemView { background: %surface; }
QToolTip { background: %surface; color: %text; border: 1px solid %border; }
)");
    const QList<std::pair<QString, QString>> values{
        {"%background", rgba(c.background)}, {"%borderHalf", rgba(c.border, 0.5)},
        {"%border", rgba(c.border)},         {"%card", rgba(c.card)},
        {"%errorTint", rgba(c.error, 0.08)}, {"%errorHalf", rgba(c.error, 0.3)},
        {"%error", rgba(c.error)},           {"%primaryFaded", rgba(c.primary, 0.45)},
        {"%primary", rgba(c.primary)},       {"%onPrimary", rgba(c.onPrimary)},
        {"%surface", rgba(c.surface)},       {"%text", rgba(c.textPrimary)},
        {"%muted", rgba(c.textSecondary)},   {"%fill", rgba(c.inputFill)},
    };
    for (const auto& [name, value] : values)
        sheet.replace(name, value);
    return sheet;
}

} // namespace

void applyShellTheme(QApplication& app, const ShellColors& colors) {
    ShellColors::setCurrent(colors);
    app.setStyle(new ShellStyle);
    app.setPalette(paletteFor(colors));
    app.setStyleSheet(styleSheetFor(colors));
}
