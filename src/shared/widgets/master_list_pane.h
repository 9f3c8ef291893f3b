#pragma once

#include "shared/widgets/master_row_delegate.h"

#include <QWidget>

#include <functional>

class MasterListModel;
class LSearchBar;
class LListBody;
class QListView;
class SearchText;

// The body every master list shares: an optional search field bound to a
// kept search text over the list body of its model's lines.
class MasterListPane : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString emptyIcon{};
        QString emptyTitle{};
        QString emptySubtitle{};
        QString emptyAction{};
        std::function<void()> onEmptyAction{};
    };

    MasterListPane(Look look, SearchText* search, QWidget* parent = nullptr);

    MasterListModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    LSearchBar* searchBar() const { return m_search; }
    MasterRowDelegate* delegate() const { return m_delegate; }

signals:
    // A click on a part of a line, or Enter (row) and Delete (remove) on the current one.
    void partClicked(int row, MasterRowDelegate::Part part);

private:
    void buildBody(const Look& look);
    void render();

    MasterListModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    MasterRowDelegate* m_delegate = nullptr;
};
