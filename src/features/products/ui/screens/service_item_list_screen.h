#pragma once

#include "core/db/tables/products_table.h"

#include <QWidget>

#include <memory>

class LListBody;
class Router;
class SearchText;
class ServiceItemListModel;
class ServiceItemRepository;
template <class T> class Watch;

// The services the business sells, newest first, narrowed by a search of
// their names and code. The list follows the database, so what the form
// saves shows on return without a reload.
class ServiceItemListScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ServiceItemRepository& repository;
        SearchText& search;
        Router& router;
    };

    explicit ServiceItemListScreen(Services services, QWidget* parent = nullptr);
    ~ServiceItemListScreen() override;

    ServiceItemListModel& model() const { return *m_model; }

private:
    void restart();
    void render();
    void openAdd();
    void openEdit(int row);

    Services m_services;
    ServiceItemListModel* m_model = nullptr;
    LListBody* m_body = nullptr;
    std::unique_ptr<Watch<QList<Product>>> m_watch;
};
