#pragma once

#include "core/theme/colors.h"

#include <QWidget>

// The pill that names an order status, in a large and a small form. Its
// drawing is shared with list delegates that paint badges of their own.
class OrderStatusBadge : public QWidget {
    Q_OBJECT

public:
    enum class Size { small, large };

    // What a pill shows: its label and the hue its tints come from.
    struct Look {
        QString label;
        Hue hue = Hue::slate;
        bool operator==(const Look&) const = default;
    };

    OrderStatusBadge(const QString& status, Size size, QWidget* parent = nullptr);

    // The status compared in lower case; an unknown one shows as stored, on slate.
    static Look lookOf(const QString& status);
    static QFont fontFor(const QFont& base, Size size);
    static QSize sizeFor(const Look& look, Size size, const QFont& base);
    // Draws the pill at the start of rect, vertically centred, in the theme in force.
    static void paint(QPainter& painter, const QRect& rect, const Look& look, Size size,
                      const QFont& base);

    const Look& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    Size m_size;
};
