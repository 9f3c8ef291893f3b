/*
 * Runs one function on every scroll or range change of a list view, to report the rows in sight
 * and fetch more near the end.
 */
#include "shared/widgets/visible_rows.h"

#include <QListView>
#include <QScrollBar>

void followVisibleRows(QListView* view, QObject* context,
                       std::function<void(int first, int last)> setVisibleRows) {
    const auto follow = [view, setVisibleRows = std::move(setVisibleRows)] {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const QRect shown = view->viewport()->rect();
        const QModelIndex top = view->indexAt(shown.topLeft());
        const QModelIndex bottom = view->indexAt(QPoint(shown.left(), shown.bottom()));
        // No row under the bottom edge means the list ends above it, so the model's last row
        // counts as the last in sight.
        if (top.isValid())
            setVisibleRows(top.row(), bottom.isValid() ? bottom.row() : model->rowCount() - 1);
        const QScrollBar* bar = view->verticalScrollBar();
        // With a maximum of 1000 fetching starts at 701; a list too short to scroll fetches at
        // once.
        if (bar->value() > bar->maximum() - 300 && model->canFetchMore({}))
            model->fetchMore({});
    };
    QScrollBar* bar = view->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, context, follow);
    QObject::connect(bar, &QScrollBar::rangeChanged, context, follow);
}
