#pragma once

#include <QImage>
#include <QLabel>

#include <algorithm>

// Whether the text a label draws stands in the right half of the label, by
// the pixels it paints (a label's alignment alone does not say: a plain
// number aligns by its own direction unless told where to stand).
inline bool inkStandsAtRight(QLabel* label) {
    const QImage image = label->grab().toImage();
    const QRgb ground = image.pixel(image.width() / 2, 0);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last >= 0 && first + last > image.width();
}
