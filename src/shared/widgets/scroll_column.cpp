#include "shared/widgets/scroll_column.h"

#include "shared/widgets/screen_title.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

QLabel* addScreenTitle(QBoxLayout* layout, QWidget* owner, const QString& title) {
    auto* label = new QLabel(title, owner);
    styleScreenTitle(label);
    layout->addWidget(label);
    return label;
}

QScrollArea* addScrollColumn(QBoxLayout* layout, QWidget* owner, const QString& bodyName,
                             const std::function<void(QVBoxLayout* column)>& fill) {
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    if (!bodyName.isEmpty())
        host->setObjectName(bodyName);
    auto* column = new QVBoxLayout(host);
    column->setSpacing(16);
    // Filled once it is in place: setWidget() shows the column, which works
    // out the looks of all it holds, and they are worked out again when the
    // screen moves into the window. Cards added afterwards are styled once,
    // where they are shown.
    scroll->setWidget(host);
    fill(column);
    column->addStretch(1);
    layout->addWidget(scroll, 1);
    return scroll;
}

QProgressBar* makeProgressBar(QWidget* parent, const QString& name, int steps) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, steps);
    bar->setTextVisible(false);
    return bar;
}

void showProgressShare(QProgressBar* bar, double share) {
    bar->setValue(bar->minimum() + int(std::lround(share * (bar->maximum() - bar->minimum()))));
}
