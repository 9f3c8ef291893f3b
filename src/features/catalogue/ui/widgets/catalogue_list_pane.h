#pragma once

#include "features/catalogue/ui/widgets/catalogue_row_delegate.h"

#include <QWidget>

#include <functional>

class CatalogueListModel;
class LSearchBar;
class LListBody;
class QListView;
class SearchText;

// The body every catalogue list shares: an optional search field bound to a
// kept search text over the list body of its model's lines.
class CatalogueListPane : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QString emptyIcon{};
        QString emptyTitle{};
        QString emptySubtitle{};
        QString emptyAction{};
        std::function<void()> onEmptyAction{};
    };

    CatalogueListPane(Look look, SearchText* search, QWidget* parent = nullptr);

    CatalogueListModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    LSearchBar* searchBar() const { return m_search; }
    CatalogueRowDelegate* delegate() const { return m_delegate; }

signals:
    // A click on a part of a line, or Enter (row) and Delete (remove) on the current one.
    void partClicked(int row, CatalogueRowDelegate::Part part);

private:
    void buildBody(const Look& look);
    void render();

    CatalogueListModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    LListBody* m_body = nullptr;
    QListView* m_view = nullptr;
    CatalogueRowDelegate* m_delegate = nullptr;
};
