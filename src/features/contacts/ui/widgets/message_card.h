#pragma once

#include "core/theme/colors.h"

#include <QFrame>

class QLabel;

// A card tinted with a hue that holds an icon and a text in that hue: the
// outcome of an export or an import (success, warning, error).
class MessageCard : public QFrame {
    Q_OBJECT
public:
    MessageCard(Hue hue, const QString& icon, QWidget* parent = nullptr);

    // Shows the card with this text.
    void showText(const QString& text);
    QString text() const;

private:
    QLabel* m_text = nullptr;
};
