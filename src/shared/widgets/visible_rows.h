#pragma once

#include <functional>

class QListView;
class QObject;

// Follows what a list view shows, for a model that reads again only the rows
// in sight when the database changes: on each scroll and each change of the
// scroll range, while `context` lives, gives `setVisibleRows` the first and
// last rows in sight, and fetches more of the view's model once the view is
// scrolled within 300 pixels of its end.
void followVisibleRows(QListView* view, QObject* context,
                       std::function<void(int first, int last)> setVisibleRows);
