#include "shared/widgets/screen_title.h"

#include <QLabel>

void styleScreenTitle(QLabel* title) {
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size:18pt;font-weight:700;"));
}
