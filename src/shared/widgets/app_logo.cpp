/*
 * Paints the logo from one shared renderer, for the widget itself and for callers of the static
 * paint.
 */
#include "shared/widgets/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {
QSvgRenderer& renderer() {
    // Static, so the image is loaded on first use and kept.
    static QSvgRenderer logo(QStringLiteral(":/assets/images/lumoralogo.svg"));
    return logo;
}
} // namespace

AppLogo::AppLogo(int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
}

void AppLogo::paint(QPainter& painter, const QRectF& box) {
    renderer().render(&painter, box);
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, rect());
}
