#pragma once

#include "core/theme/colors.h"

#include <QFrame>

class QLabel;

// A box tinted with a hue holding an icon and a text in that hue: an
// outcome (success, warning, error) or a result line of a screen. Its text
// is data, shown as plain text and selectable.
class LNote : public QFrame {
    Q_OBJECT
public:
    LNote(const QString& iconName, Hue hue, QWidget* parent = nullptr);

    void setText(const QString& text);
    // Sets the text and shows the note.
    void showText(const QString& text);
    QString text() const;

private:
    QLabel* m_text = nullptr;
};
