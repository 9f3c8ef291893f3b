#include "shared/theme/shell_style.h"

#include "shared/theme/shell_colors.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// A rounded box: outlined in the muted text colour while off, filled with the
// primary colour and marked in its on-colour while on (a bar when partly on).
void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const ShellColors& colors = ShellColors::current();
    const bool on = option.state & (QStyle::State_On | QStyle::State_NoChange);
    const QRectF box = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(0.45);
    const bool focused = (option.state & QStyle::State_HasFocus) &&
                         (option.state & QStyle::State_KeyboardFocusChange);
    painter.setPen(QPen(on || focused ? colors.primary : colors.textSecondary, 1.5));
    painter.setBrush(on ? colors.primary : colors.inputFill);
    painter.drawRoundedRect(box, 3, 3);
    if (on) {
        QPen mark(colors.onPrimary, 2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        const auto at = [&box](double x, double y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (option.state & QStyle::State_NoChange) {
            painter.drawLine(at(0.25, 0.5), at(0.75, 0.5));
        } else {
            QPainterPath tick(at(0.24, 0.52));
            tick.lineTo(at(0.43, 0.7));
            tick.lineTo(at(0.77, 0.3));
            painter.drawPath(tick);
        }
    }
    painter.restore();
}

// What a text field puts around its line of text (the style sheet's padding
// and border, the line edit's own margin) and its inner margin: drop-downs match.
constexpr int fieldFrame = 26;
constexpr int fieldInset = 10;

// A date field whose calendar drops down, drawn as a drop-down.
bool isDateDropDown(const QWidget* widget) {
    const auto* date = qobject_cast<const QDateTimeEdit*>(widget);
    return date && date->calendarPopup();
}

void drawComboBox(const QStyleOptionComboBox& option, const QRect& arrow, QPainter& painter) {
    const ShellColors& colors = ShellColors::current();
    const bool focused = option.state & QStyle::State_HasFocus;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(0.6);
    const double edge = focused ? 2 : 1;
    const QRectF box = QRectF(option.rect).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    painter.setPen(QPen(focused ? colors.primary : colors.border, edge));
    painter.setBrush(colors.inputFill);
    painter.drawRoundedRect(box, 8, 8);
    QPen pen(colors.textSecondary, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = QRectF(arrow).center();
    QPainterPath chevron(centre + QPointF(-4.5, -2.25));
    chevron.lineTo(centre + QPointF(0, 2.25));
    chevron.lineTo(centre + QPointF(4.5, -2.25));
    painter.drawPath(chevron);
    painter.restore();
}

} // namespace

int textFieldHeight(const QFontMetrics& metrics) {
    return metrics.height() + fieldFrame;
}

ShellStyle::ShellStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ShellStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    // A date drop-down's box is its whole frame (drawComboBox): the style
    // sheet's least height, which a spin box's frame would be added to, is
    // the field's own height.
    if (metric == PM_SpinBoxFrameWidth && isDateDropDown(widget))
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ShellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // A list's check boxes (a checklist's rows) are the same boxes.
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
        drawCheckBox(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ShellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // A date field with its calendar is drawn as a drop-down whose text is
    // typed: the same box, its text drawn by its own line edit.
    if (control == CC_ComboBox && combo && (!combo->editable || isDateDropDown(widget))) {
        drawComboBox(*combo, subControlRect(control, option, SC_ComboBoxArrow, widget), *painter);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ShellStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl part, const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_ComboBox || (part != SC_ComboBoxEditField && part != SC_ComboBoxArrow))
        return rect;
    const QRect arrow = QStyle::visualRect(option->direction, option->rect,
                                           QRect(option->rect.right() - fieldInset - 20,
                                                 option->rect.top(), 20, option->rect.height()));
    if (part == SC_ComboBoxArrow)
        return arrow;
    // Fusion's rectangle is visual: the text's leading side is on the left in
    // left-to-right and on the right in right-to-left. It ends where the
    // arrow begins: a date field's text, drawn by a line edit of its own,
    // would stand over half the arrow.
    if (option->direction == Qt::RightToLeft) {
        rect.setRight(rect.right() - fieldInset);
        rect.setLeft(std::max(rect.left(), arrow.right() + 1));
    } else {
        rect.setLeft(rect.left() + fieldInset);
        rect.setRight(std::min(rect.right(), arrow.left() - 1));
    }
    return rect;
}

QSize ShellStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                   const QSize& contents, const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    // The text field's height for the drop-down's font: its contents' height
    // is the text's rounded up and a pixel above and below, which would stand
    // it a few pixels taller.
    if (type == CT_ComboBox)
        size = QSize(size.width() + 2 * fieldInset,
                     std::max(size.height(), textFieldHeight(option->fontMetrics)));
    return size;
}
