#pragma once

#include <QColor>
#include <QString>

class QWidget;

// A short message floating at the bottom of a window for a while. A new
// message replaces the one showing.
class MessageBar {
public:
    static void show(QWidget* anyWidgetOfWindow, const QString& text, int milliseconds = 4000,
                     const QColor& background = QColor(0x1F2937));
    // The text showing in the widget's window, or empty.
    static QString currentText(QWidget* anyWidgetOfWindow);
};
