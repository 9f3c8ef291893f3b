#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "features/products/data/product_units.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/providers/po_line_draft.h"

#include <QWidget>

#include <functional>

class Database;
class LBottomSheet;
class LSearchBar;
class LTextField;
class LowStockThresholdNotifier;
class ProductListModel;
class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;

// One line of a purchase order being entered: a search over the active
// products (read in pages, the search through the trigram index), then, for
// the chosen product (and variant), its unit, quantity, purchase price, tax
// and discount. The line's rules (a unit's price, the tax that follows until
// typed, what confirming accepts) are PoLineDraft's; the sheet shows them.
// Confirm gives the line.
class PoItemSheet : public QWidget {
    Q_OBJECT

public:
    struct Services {
        // The active products of a search, by name, within a key range.
        ProductListNotifier::RowReader products;
        Database& database;
        LowStockThresholdNotifier& threshold;
        // A product's active variants in their order.
        std::function<QCoro::Task<QList<ProductVariant>>(QString productId)> variantsOf;
        // The units a line of the product may be in, base first; none when
        // the product is not bought in several units.
        std::function<QCoro::Task<QList<ProductUnit>>(QString productId)> unitsOf;
    };

    explicit PoItemSheet(Services services, QWidget* parent = nullptr);

    // Chooses a product as a tap on its row does: a product with variants
    // asks for one first (and is not chosen without one).
    void selectProduct(const Product& product);
    // Checks the fields and gives the line, or marks the refused fields.
    void confirm();
    // Back to the search; the typed values stay.
    void forgetProduct();

    const std::optional<Product>& product() const { return m_draft.product(); }
    const std::optional<ProductVariant>& variant() const { return m_draft.variant(); }
    const QList<ProductUnit>& unitOptions() const { return m_draft.units(); }
    bool isLoadingUnits() const { return m_loadingUnits; }
    QListView* productList() const { return m_list; }
    ProductListModel* productModel() const { return m_model; }
    LSearchBar* searchBar() const { return m_search; }
    QComboBox* unitBox() const { return m_unitBox; }
    LTextField* quantityField() const { return m_quantity; }
    LTextField* priceField() const { return m_price; }
    LTextField* taxField() const { return m_tax; }
    LTextField* discountField() const { return m_discount; }

    // "Box x12", "Gram x0.00": a unit's entry, with its factor but for the base.
    static QString unitEntry(const ProductUnit& unit, bool isBase);

signals:
    void confirmed(const PurchaseOrderItemInput& line);
    // The units of the chosen product were read.
    void unitsLoaded();

private:
    void buildSearchPage();
    void buildLinePage();
    void choose(const Product& product, const std::optional<ProductVariant>& variant);
    void askVariant(const Product& product, const QList<ProductVariant>& variants);
    void loadUnits(const Product& product);
    void unitChosen(int index);
    void refreshTax();

    Services m_services;
    ProductListNotifier* m_notifier = nullptr;
    ProductListModel* m_model = nullptr;
    QStackedWidget* m_pages = nullptr;
    LSearchBar* m_search = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_chosenName = nullptr;
    QLabel* m_unitCaption = nullptr;
    QComboBox* m_unitBox = nullptr;
    QLabel* m_unitsBusy = nullptr;
    LTextField* m_quantity = nullptr;
    LTextField* m_price = nullptr;
    LTextField* m_tax = nullptr;
    LTextField* m_discount = nullptr;
    PoLineDraft m_draft;
    bool m_loadingUnits = false;
    // Counts unit reads, so the answer of an earlier choice is dropped.
    int m_unitRead = 0;
};

// Opens the sheet over `host`'s window, with `preselected` chosen once it
// shows; `onLine` receives the confirmed line and its product's name, and
// the sheet closes.
LBottomSheet* openPoItemSheet(
    QWidget* host, PoItemSheet::Services services, std::optional<Product> preselected,
    std::function<void(const PurchaseOrderItemInput&, const QString& productName)> onLine);
