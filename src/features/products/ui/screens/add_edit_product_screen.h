#pragma once

#include "core/db/tables/brands_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/units_table.h"
#include "features/products/providers/product_form_values.h"

#include <QWidget>

#include <memory>
#include <optional>

class BrandRepository;
class LButton;
class LTextField;
class ProductCategoryListProvider;
class ProductRepository;
class ProductVariantRepository;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Router;
class UnitRepository;
template <class T> class Watch;

// The full product form (routes "product-add" and "product-edit"): creates a
// product, or edits the one whose id it is given. Save stays disabled until an
// edited product has been read (saving earlier would create a second one);
// an id that names no product leaves the form in creation mode. The name and
// the selling price are required; the other figures may be empty (0, no alert
// days) or must read as numbers. A product with variants shows the sum of
// their stock, read-only. Saving closes the screen.
class AddEditProductScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ProductRepository& repository;
        ProductVariantRepository& variants;
        ProductCategoryListProvider& categories;
        BrandRepository& brands;
        UnitRepository& units;
        Router& router;
    };

    AddEditProductScreen(Services services, std::optional<QString> id, QWidget* parent = nullptr);
    ~AddEditProductScreen() override;

    // Checks the fields and, when they hold, stores the product.
    void save();
    // The picked expiry day, or none; what the date picker and the clear
    // button set.
    void setExpiryDate(std::optional<QDate> day);
    // Opens the date picker (a dialog over the screen); a picked day is kept.
    void pickExpiryDate();
    QDialog* expiryPicker() const { return m_picker; }

private:
    void buildHeader(QVBoxLayout* layout);
    void buildFields(QVBoxLayout* column);
    void buildExpiry(QVBoxLayout* column);
    void buildChoices(QVBoxLayout* column);
    void load();
    void loadVariantStock(const QString& productId);
    void fill(const Product& product);
    void fillCategories();
    void fillBrands();
    void fillUnits();
    void showExpiry();
    void setSaving(bool saving);
    void setSaveEnabled(bool enabled);
    ProductFormValues values() const;

    Services m_services;
    std::optional<QString> m_id;
    std::optional<Product> m_existing;
    // The choices and the expiry date as the form holds them; a stored choice
    // that a list does not offer is kept until the user picks another.
    ProductFormValues m_choices;
    bool m_saving = false;
    std::unique_ptr<Watch<QList<Brand>>> m_brandList;
    std::unique_ptr<Watch<QList<Unit>>> m_unitList;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    LTextField* m_code = nullptr;
    LTextField* m_sellingPrice = nullptr;
    LTextField* m_purchasePrice = nullptr;
    LTextField* m_quantity = nullptr;
    LTextField* m_tax = nullptr;
    LTextField* m_reorderLevel = nullptr;
    LTextField* m_alertDays = nullptr;
    LTextField* m_discount = nullptr;
    QPushButton* m_expiry = nullptr;
    QToolButton* m_clearExpiry = nullptr;
    QDialog* m_picker = nullptr;
    QCheckBox* m_multiUnit = nullptr;
    QComboBox* m_discountType = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_brand = nullptr;
    QComboBox* m_unit = nullptr;
    QWidget* m_brandLoading = nullptr;
    QWidget* m_unitLoading = nullptr;
    LButton* m_topSave = nullptr;
    LButton* m_bottomSave = nullptr;
};
