/*
 * Resolves the side from the row's direction, separately from the text's own, and turns wrapping
 * off so that long text stays on one line.
 */
#include "shared/widgets/data_text.h"

#include <QPainter>
#include <QStyle>
#include <QTextOption>

void drawDataText(QPainter& painter, const QRect& rect, Qt::LayoutDirection rowDirection,
                  Qt::Alignment alignment, const QString& text) {
    QTextOption option(QStyle::visualAlignment(rowDirection, alignment));
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(rect), text, option);
}
