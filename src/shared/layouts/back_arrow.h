#pragma once

#include <functional>

class QToolButton;
class QWidget;

// Gives a pushed screen the back arrow of its title bar: a button at the
// leading edge of the row that holds the screen's title (the first widget in
// the title's text role), pointing back in the reading direction, which runs
// `onBack`. A title alone in a column is put in a row with the arrow; a
// screen without a title gets the arrow in a row of its own on top. A screen
// that has its own back button (a QToolButton named "backButton") keeps it
// and gets none. Returns the arrow, named "backArrow", or null.
QToolButton* addBackArrow(QWidget* screen, std::function<void()> onBack);
