#pragma once

#include <functional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

// Adds a screen's title to `layout`: a label in the title's look (plain text).
QLabel* addScreenTitle(QBoxLayout* layout, QWidget* owner, const QString& title);

// Adds to `layout`, taking the room left, the body of a screen that scrolls
// as a whole: a frameless scroll area holding a column 16 apart, named
// `bodyName` when one is given. `fill` adds the column's items; a stretch
// then ends the column, so its items keep their height on a tall window.
QScrollArea* addScrollColumn(QBoxLayout* layout, QWidget* owner, const QString& bodyName,
                             const std::function<void(QVBoxLayout* column)>& fill);

// A progress bar without text of its own, named `name`, counting `steps`.
QProgressBar* makeProgressBar(QWidget* parent, const QString& name, int steps = 100);
// Shows `share` (0 to 1) of the work done on `bar`, to its nearest step.
void showProgressShare(QProgressBar* bar, double share);
