#pragma once

#include <optional>

#include <QColor>
#include <QString>

class QWidget;

// A short message floating at the bottom of a window for a while. A new
// message replaces the one showing.
class MessageBar {
public:
    // Without a background, the theme's message bar colour.
    static void show(QWidget* anyWidgetOfWindow, const QString& text, int milliseconds = 4000,
                     std::optional<QColor> background = std::nullopt);
    // The text showing in the widget's window, or empty.
    static QString currentText(QWidget* anyWidgetOfWindow);
};
