/*
 * Styles screen titles and builds the header row that pairs a title with its main button; the
 * widgets belong to the owner, while the given layout only places them.
 */
#include "shared/widgets/screen_title.h"

#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"

#include <QHBoxLayout>
#include <QLabel>

void styleScreenTitle(QLabel* title) {
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::title);
}

LButton* addScreenHeader(QBoxLayout* layout, QWidget* owner, const QString& title,
                         const QString& action, const QString& buttonName) {
    auto* header = new QHBoxLayout;
    auto* label = new QLabel(title, owner);
    styleScreenTitle(label);
    // The stretch gives the title all spare width, keeping the button at the row's end.
    header->addWidget(label, 1);
    auto* button = new LButton(action, LButtonVariant::primary, owner);
    button->setObjectName(buttonName);
    button->setIconName(QStringLiteral("add"));
    button->setToolTip(action);
    header->addWidget(button);
    layout->addLayout(header);
    return button;
}
