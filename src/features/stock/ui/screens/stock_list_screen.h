#pragma once

#include <QWidget>

#include <memory>

class Database;
class LChipRow;
class LListBody;
class LowStockThresholdNotifier;
class ProductListNotifier;
class ProductVariantRepository;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Router;
class StockFilters;
class StockListModel;
class StockRepository;
class StockSummaryNotifier;
class StockTileDelegate;
class TitleSearch;
struct Product;

// The stock screen (route "stock"): a summary of the stock (products, stock
// value, low-stock count), a choice between all products and the low-stock
// ones, a search and a sort, and one card per active product with its
// quantity coloured by the low-stock threshold. A tap on a product without
// variants opens the adjustment sheet; a product with variants expands to
// show its variants' quantities. The title bar also leads to the opening
// inventory. The list follows the database; the summary is read when the
// screen opens and again after an adjustment or a new threshold.
class StockListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        StockRepository& repository;
        StockFilters& filters;
        LowStockThresholdNotifier& lowStockThreshold;
        ProductVariantRepository& variants;
        Database& database;
        // Null: no way to the opening inventory.
        Router* router = nullptr;
    };

    explicit StockListScreen(Services services, QWidget* parent = nullptr);
    ~StockListScreen() override;

    ProductListNotifier& list() const { return *m_list; }
    StockListModel& model() const { return *m_model; }
    StockSummaryNotifier& summary() const { return *m_summary; }
    QListView* view() const;
    // Opens the adjustment sheet of a product without variants, or expands
    // a variant card.
    void activate(int row);

private:
    void buildHeader(QVBoxLayout* layout);
    void buildSummary(QVBoxLayout* layout);
    void buildChips(QVBoxLayout* layout);
    void applyFilters();
    void renderList();
    void renderSummary();

    Services m_services;
    std::unique_ptr<ProductListNotifier> m_list;
    std::unique_ptr<StockSummaryNotifier> m_summary;
    StockListModel* m_model = nullptr;
    StockTileDelegate* m_delegate = nullptr;
    TitleSearch* m_search = nullptr;
    QStackedWidget* m_summaryStack = nullptr;
    QLabel* m_figures[3] = {};
    LChipRow* m_chips = nullptr;
    LListBody* m_body = nullptr;
};
