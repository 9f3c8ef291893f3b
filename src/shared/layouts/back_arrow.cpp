/*
 * Adds a back button to a finished screen by searching its layouts. addBackArrow tries three
 * placements in turn: beside the title, in a new top row, then at a fixed position without a
 * layout. The search happens once, so the screen must already have its title and layout when this
 * runs.
 */
#include "shared/layouts/back_arrow.h"

#include "core/l10n/shell_screen_texts.h"
#include "core/theme/typography.h"
#include "shared/theme/look.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QToolButton>

namespace {

constexpr int backArrowIconSize = 22;

// The box layout under `layout` (itself included) that holds `widget`, and
// the widget's place in it.
QBoxLayout* boxHolding(QLayout* layout, QWidget* widget, int* index) {
    for (int position = 0; position < layout->count(); ++position) {
        QLayoutItem* item = layout->itemAt(position);
        if (item->widget() == widget) {
            // Null when the widget sits in another kind of layout, such as a grid; the caller then
            // tries the widget's parent.
            auto* box = qobject_cast<QBoxLayout*>(layout);
            *index = position;
            return box;
        }
        // Only nested layouts are searched: an item that holds a widget has no layout here, so
        // that widget's own layout is not entered.
        if (QLayout* inner = item->layout()) {
            if (QBoxLayout* found = boxHolding(inner, widget, index))
                return found;
        }
    }
    return nullptr;
}

bool isRow(const QBoxLayout* box) {
    return box->direction() == QBoxLayout::LeftToRight ||
           box->direction() == QBoxLayout::RightToLeft;
}

QWidget* screenTitle(QWidget* screen) {
    const QString title = textRoleName(TextRole::title);
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (widget->property("textRole").toString() == title)
            return widget;
    }
    return nullptr;
}

// Puts the arrow before the title in the row that holds it, or makes that row
// where the title stands alone in a column.
bool placeBesideTitle(QWidget* screen, QWidget* title, QToolButton* arrow) {
    // Climbs from the title until an ancestor stands in a box layout: a title in a grid inside a
    // panel gets the arrow beside the panel.
    for (QWidget* widget = title; widget && widget != screen; widget = widget->parentWidget()) {
        QWidget* parent = widget->parentWidget();
        if (!parent || !parent->layout())
            continue;
        int index = -1;
        QBoxLayout* box = boxHolding(parent->layout(), widget, &index);
        if (!box)
            continue;
        if (isRow(box)) {
            box->insertWidget(index, arrow, 0, Qt::AlignVCenter);
            return true;
        }
        auto* row = new QWidget(parent);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Must come before the title joins the new row, since adding it there takes it out of
        // `box` and its slot would be lost. replaceWidget hands back the old layout item, which is
        // the caller's to delete; the title itself lives on.
        delete box->replaceWidget(widget, row);
        rowLayout->addWidget(arrow, 0, Qt::AlignVCenter);
        rowLayout->addWidget(widget, 1);
        return true;
    }
    return false;
}

bool placeOnTop(QWidget* screen, QToolButton* arrow) {
    auto* column = qobject_cast<QBoxLayout*>(screen->layout());
    if (!column)
        return false;
    auto* row = new QHBoxLayout;
    row->addWidget(arrow);
    row->addStretch(1);
    column->insertLayout(0, row);
    return true;
}

} // namespace

QToolButton* addBackArrow(QWidget* screen, std::function<void()> onBack) {
    if (screen->findChild<QToolButton*>(QStringLiteral("backButton")))
        return nullptr;
    auto* arrow = new QToolButton(screen);
    arrow->setObjectName(QStringLiteral("backArrow"));
    arrow->setAutoRaise(true);
    arrow->setCursor(Qt::PointingHandCursor);
    // The arrow points to where the reading began: left, or right in Arabic.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    look::setIcon(arrow,
                  rightToLeft ? QStringLiteral("arrow-forward") : QStringLiteral("arrow-back"),
                  look::Tone::normal, backArrowIconSize);
    const QString back = ShellScreenTexts::current().back;
    arrow->setToolTip(back);
    arrow->setAccessibleName(back);
    // Bound to the screen, so `onBack` is not called once the screen is gone.
    QObject::connect(arrow, &QToolButton::clicked, screen, std::move(onBack));
    QWidget* title = screenTitle(screen);
    if ((title && placeBesideTitle(screen, title, arrow)) || placeOnTop(screen, arrow))
        return arrow;
    // No layout to join: the arrow stands in the screen's top leading corner.
    arrow->move(rightToLeft ? screen->width() - arrow->sizeHint().width() : 0, 0);
    arrow->raise();
    return arrow;
}
