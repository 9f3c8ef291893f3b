#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The project's own line icons, drawn from small SVG outlines in any colour.
// Unknown names give an empty icon.
QIcon appIcon(const QString& name, const QColor& color, bool filled = false);
QPixmap appIconPixmap(const QString& name, const QColor& color, int size, bool filled = false,
                      qreal devicePixelRatio = 1.0);
