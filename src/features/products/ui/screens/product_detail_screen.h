#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"

#include <QWidget>

#include <memory>
#include <optional>

class CategoryRepository;
class ContactRepository;
class LButton;
class NetworkImageLoader;
class ProductHistoryRepository;
class ProductHistoryTab;
class ProductRepository;
class ProductVariantRepository;
class VariantListModel;
class WatchBase;
class QBoxLayout;
class QLabel;
class QStackedWidget;
class QTabWidget;
class Router;

// One product read-only (route "product-detail"): a header with its picture,
// name, code and stock state, four key figures, its details (prices, tax,
// discount, supplier, category) and three activity tabs listing its sales,
// purchases and stock counts. A product with variants lists its active
// variants as they change, with a button to add one and a tap to edit one; a
// product without offers "Manage Variants" to add the first. The product is
// read again after a variant was saved here (not after the edit form). Wide
// windows put the activity beside the figures, narrow ones below them. The
// edit button opens the product form.
class ProductDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ProductRepository& products;
        ProductVariantRepository& variants;
        ProductHistoryRepository& history;
        ContactRepository& contacts;
        CategoryRepository& categories;
        Router& router;
        // Null: the header shows the box icon.
        NetworkImageLoader* images = nullptr;
    };

    ProductDetailScreen(Services services, QString id, QWidget* parent = nullptr);
    ~ProductDetailScreen() override;

    // The width from which the activity sits beside the figures.
    static constexpr int sideBySideWidth = 760;
    // The height of the activity tabs' pages.
    static constexpr int activityHeight = 300;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFrame();
    void loadProduct();
    void showMessage(const QString& text);
    void showProduct(const Product& product);
    QWidget* buildHeaderCard(const Product& product);
    QWidget* buildPicture(const Product& product);
    QWidget* buildFigures(const Product& product);
    QWidget* buildVariants(const Product& product);
    QWidget* buildVariantList(QWidget* parent);
    void openVariantSheet(const std::optional<ProductVariant>& variant);
    QWidget* buildDetails(const Product& product);
    QWidget* buildActivity();
    void loadTab(int index);
    void arrange();

    Services m_services;
    QString m_id;
    LButton* m_edit = nullptr;
    QStackedWidget* m_states = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QBoxLayout* m_columns = nullptr;
    QTabWidget* m_tabs = nullptr;
    QList<ProductHistoryTab*> m_historyTabs;
    VariantListModel* m_variants = nullptr;
    std::unique_ptr<WatchBase> m_variantWatch;
};
