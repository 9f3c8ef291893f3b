#pragma once

#include <QProxyStyle>

// The application's widget style: Fusion, with the indicators Fusion derives
// from the window colour (and so loses on a dark page) drawn from the theme's
// roles instead.
class ShellStyle : public QProxyStyle {
public:
    ShellStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
