/*
 * Builds a row's menu without showing it; the caller opens it, and needs a new one each time
 * because closing deletes it.
 */
#include "shared/widgets/row_menu.h"

#include <QMenu>

QMenu* rowMenu(QWidget* owner, const QString& objectName, const QList<RowMenuEntry>& entries) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RowMenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(entry.name);
        QObject::connect(action, &QAction::triggered, owner, entry.run);
    }
    return menu;
}
