#pragma once

#include <QProxyStyle>

class QFontMetrics;

// How tall a text field of the application's style sheet stands whose text is
// measured by `metrics`: its line of text, the line edit's own margin, the
// sheet's padding and border. Drop-downs, date fields and the buttons drawn as
// fields stand as tall.
int textFieldHeight(const QFontMetrics& metrics);

// The application's widget style: Fusion, with the indicators Fusion derives
// from the window colour (and so loses on a dark page) drawn from the theme's
// roles instead (check boxes, also a list's); drop-downs and date fields
// drawn like the text fields beside them: as tall, rounded, filled and
// outlined the same way.
class ShellStyle : public QProxyStyle {
public:
    ShellStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
};
