#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// An entry of a list row's menu: its text, the object name its action takes
// (what tests and the menu's look pick it by) and what choosing it does.
struct RowMenuEntry {
    QString text;
    QString name;
    std::function<void()> run;
};

// The menu of a master list's row over `owner`, named `objectName`, with an
// action per entry in their order; it deletes itself once closed, and an
// entry's function runs only while `owner` exists.
QMenu* rowMenu(QWidget* owner, const QString& objectName, const QList<RowMenuEntry>& entries);
