#pragma once

#include "core/db/tables/categories_table.h"
#include "shared/widgets/master_row_delegate.h"

#include <QSet>
#include <QWidget>

#include <memory>

class CategoryRepository;
class MasterListPane;
class Router;
class SearchText;
template <class T> class Watch;

// The category tree: the roots, each line opening onto its children, with
// the number of children in a pill; while a search is kept, a flat list of
// every matching category. Lines follow the table.
class CategoryListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        CategoryRepository& repository;
        SearchText& search;
        Router& router;
    };

    explicit CategoryListScreen(Services services, QWidget* parent = nullptr);
    ~CategoryListScreen() override;

    MasterListPane* pane() const { return m_pane; }
    // Asks for confirmation, then deletes the category of that line.
    void confirmDelete(int row);

private:
    void buildHeader();
    void restart();
    void present(const QList<Category>& categories);
    void onPart(int row, MasterRowDelegate::Part part);
    void openAdd();
    void openEdit(const QString& id);

    Services m_services;
    MasterListPane* m_pane = nullptr;
    std::unique_ptr<Watch<QList<Category>>> m_watch;
    QList<Category> m_categories;
    QSet<QString> m_expanded;
};
