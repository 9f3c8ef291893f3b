#pragma once

#include <QWidget>

#include <memory>

class Database;
class LChipRow;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class ProductCategoryListProvider;
class ProductListModel;
class ProductListNotifier;
class ProductRepository;
class ProductTileDelegate;
class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class Router;
struct Product;

// The catalogue's main screen (route "products"): active products page by
// page with infinite scrolling, a search, two rows of category chips, a sort
// menu, a refresh action (also F5), an add button that opens the product
// form, and quick edit and delete on each row; a tap on a row opens its
// detail.
// The list follows the database: a write to the products shows without any
// action, keeping the scroll position, search, sort and categories.
class ProductListScreen : public QWidget {
    Q_OBJECT

public:
    // What the screen reads and writes through.
    struct Services {
        ProductRepository& repository;
        Database& database;
        LowStockThresholdNotifier& lowStockThreshold;
        ProductCategoryListProvider& categories;
        // Null: every row shows the box icon.
        NetworkImageLoader* images = nullptr;
        // Null: no add button, and rows open nothing.
        Router* router = nullptr;
    };

    explicit ProductListScreen(Services services, QWidget* parent = nullptr);
    ~ProductListScreen() override;

    ProductListNotifier& list() const { return *m_list; }
    ProductListModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    ProductTileDelegate* delegate() const { return m_delegate; }

    // Asks, deletes when confirmed, and reports it; a failed deletion leaves
    // the row and shows nothing.
    void confirmDelete(const Product& product);
    // The menu of a row's product (a right click's): quick edit and delete, not yet shown.
    QMenu* actionsFor(const Product& product);
    // Opens the row's product in the detail screen (a tap or Enter); back
    // from there, the list loads its first page again.
    void openDetail(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildChips(QVBoxLayout* layout);
    void buildBody(QVBoxLayout* layout);
    void buildList();
    void render();
    void renderChips();
    void showRowMenu(const QPoint& position);
    void addGridMenu(QHBoxLayout* header);
    void openAdd();

    Services m_services;
    std::unique_ptr<ProductListNotifier> m_list;
    ProductListModel* m_model;
    ProductTileDelegate* m_delegate;
    LChipRow* m_topChips;
    LChipRow* m_subChips;
    QStackedWidget* m_body;
    QWidget* m_shimmer;
    QWidget* m_empty;
    QLabel* m_error;
    QWidget* m_listPage;
    QListView* m_view;
    QWidget* m_loadingMore;
};
