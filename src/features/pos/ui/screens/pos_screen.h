#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "features/pos/providers/cart_state.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppDatabase;
class CartNotifier;
class CartPanel;
class CategoryTabs;
class CheckoutState;
class ContactRepository;
class LBottomSheet;
class LSearchBar;
class LowStockThresholdNotifier;
class NetworkImageLoader;
class PosProductFilter;
class PosProductGrid;
class ProductCategoryListProvider;
class ProductListModel;
class ProductListNotifier;
class QHBoxLayout;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class Router;

// Where a cashier rings up a sale (route "pos"): a search (a code typed or
// scanned, then Enter, is looked up), category chips and the product grid;
// a tap puts the product, or the variant chosen on the variant sheet, into
// the cart and says so. On a window at least 600 pixels wide where the screen
// itself has 720 the cart panel stands beside the grid (6 to 4, following the
// reading direction); on a narrower one a cart button with the item count
// opens it as a sheet, which closes once a sale placed from it has emptied
// the cart. The screen owns no business data: the grid's query and choice,
// the cart and the checkout outlive it.
class PosScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        // The search and category choice, and the grid's products they select.
        PosProductFilter& filter;
        ProductListNotifier& products;
        LowStockThresholdNotifier& lowStockThreshold;
        ProductCategoryListProvider& categories;
        CartNotifier& cart;
        CheckoutState& checkout;
        AppDatabase& database;
        ContactRepository& contacts;
        Router& router;
        // A product's active variants, by sort order.
        std::function<QCoro::Task<QList<ProductVariant>>(QString productId)> variantsOf;
        // The product a scanned or typed code names, or none.
        std::function<QCoro::Task<std::optional<Product>>(QString code)> findByCode;
        // Opens the checkout sheet over `host`.
        std::function<void(QWidget* host)> openCheckout;
        // Null: every picture is the box icon.
        NetworkImageLoader* images = nullptr;
    };

    explicit PosScreen(Services services, QWidget* parent = nullptr);
    ~PosScreen() override;

    LSearchBar* searchBar() const { return m_search; }
    PosProductGrid* grid() const { return m_grid; }
    ProductListModel& gridModel() const { return *m_model; }
    // The panel beside the grid, or in the open cart sheet; null otherwise.
    CartPanel* cartPanel() const;
    QToolButton* cartButton() const { return m_cartButton; }
    QLabel* cartBadge() const { return m_badge; }
    bool isWide() const { return m_wide; }

    // A tap on a product card.
    void tapProduct(const Product& product);
    // Shows the cart as a sheet (the narrow layout's cart button).
    void openCartSheet();

    // The badge's text for a cart of `itemCount` units: the whole part, or
    // "99+" above 99.
    static QString badgeText(double itemCount);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(QHBoxLayout* header);
    QWidget* buildProductArea();
    void applyLayout();
    void renderBadge();
    void onSearch(const QString& text);
    void lookUpCode(const QString& code);
    void addChosen(const Product& product, const ProductVariant& variant);
    void showCartResult(CartAddResult result, const QString& label, double stock);

    Services m_services;
    ProductListModel* m_model;
    LSearchBar* m_search;
    CategoryTabs* m_tabs;
    PosProductGrid* m_grid;
    QWidget* m_productArea;
    QFrame* m_divider;
    CartPanel* m_sidePanel = nullptr;
    LBottomSheet* m_cartSheet = nullptr;
    CartPanel* m_sheetPanel = nullptr;
    QHBoxLayout* m_row;
    QToolButton* m_scanButton;
    QToolButton* m_cartButton;
    QLabel* m_badge;
    bool m_wide = false;
    bool m_laidOut = false;
};
