#pragma once

#include "core/utils/following_list_model.h"

#include <QStackedWidget>

#include <functional>

class QLabel;
class QListView;

// The body of a list: a shimmer while the rows load, the error line when the
// read failed, the empty state when there are no rows, else the list view.
// The owner sets the view's model and delegate and renders each status.
class LListBody : public QStackedWidget {
    Q_OBJECT

public:
    struct Empty {
        QString icon{};
        QString title{};
        QString subtitle{};
        // No button when empty.
        QString action{};
        std::function<void()> onAction{};
    };

    explicit LListBody(const Empty& empty, QWidget* parent = nullptr);

    QListView* view() const { return m_view; }
    QWidget* emptyState() const { return m_empty; }
    // Ready shows the list, or the empty state while its model has no rows;
    // failed shows `errorLine`.
    void render(ListStatus status, const QString& errorLine = {});
    // Renders a read's state: loading while it runs, failed (its error) when
    // it failed with no rows to show, else ready.
    void renderRead(bool isLoading, const QString& error, bool hasRows);

private:
    QWidget* m_shimmer = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_error = nullptr;
    QListView* m_view = nullptr;
};
