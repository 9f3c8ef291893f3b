#pragma once

#include <memory>

#include "features/products/providers/product_grid_pages.h"

#include <QWidget>

class Database;
class EditGridModel;
class GridColumnChoice;
class LButton;
class LEmptyState;
class Preferences;
class ProductGridView;
class ProductRepository;
class LChipRow;
class LSearchBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;

// Prices, stock, codes, categories, brands, units, tax, discount and expiry
// dates of many products changed in one grid and saved with one Save
// Changes. Nothing loads until "Load Products"; the search, category and
// stock filter apply from the next load, and further pages come as the grid
// nears its end. Each row is compared with its product as loaded: a changed
// row is marked and counted. Which optional columns show is remembered
// under "qpd_visible_cols".
class QuickProductEditScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Database& database;
        ProductRepository& repository;
        Preferences& preferences;
    };

    explicit QuickProductEditScreen(Services services, QWidget* parent = nullptr);
    ~QuickProductEditScreen() override;

    EditGridModel& model() const { return *m_model; }
    ProductGridView* view() const { return m_view; }
    ProductGridPages& pages() const { return *m_pages; }
    bool saving() const { return m_saving; }

    void loadProducts();
    void saveChanges();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QLayout* layout);
    void buildFilters(QLayout* layout);
    void buildBody(QLayout* layout);
    void buildFooter(QLayout* layout);
    void loadReference();
    void onScroll();
    void render();
    void renderCategories();
    void retranslate();
    void placeBadge();

    Services m_services;
    std::unique_ptr<ProductGridPages> m_pages;
    EditGridModel* m_model = nullptr;
    ProductGridView* m_view = nullptr;
    std::unique_ptr<GridColumnChoice> m_columns;
    GridReferenceRows m_referenceRows;
    std::optional<QString> m_categoryFilter;
    StockFilter m_stockFilter = StockFilter::all;
    bool m_saving = false;

    QLabel* m_title = nullptr;
    LButton* m_save = nullptr;
    QLabel* m_dirtyBadge = nullptr;
    LSearchBar* m_search = nullptr;
    QComboBox* m_category = nullptr;
    LChipRow* m_chips = nullptr;
    LButton* m_load = nullptr;
    QStackedWidget* m_body = nullptr;
    LEmptyState* m_empty = nullptr;
    QProgressBar* m_loading = nullptr;
    QWidget* m_gridPage = nullptr;
    QProgressBar* m_loadingMore = nullptr;
    QLabel* m_endLine = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_modified = nullptr;
    LButton* m_footerSave = nullptr;
};
