#pragma once

#include "core/db/tables/products_table.h"

#include <QDialog>

class LButton;
class LTextField;
class ProductRepository;

// The two small sheets over the product list: a new product from four fields,
// and the four figures of an existing product that change most often. Both
// check their fields only when saving, close with a message once the
// repository has stored the change, and stay open with the error otherwise.
class QuickAddProductSheet : public QDialog {
    Q_OBJECT

public:
    QuickAddProductSheet(ProductRepository& repository, QWidget* parent = nullptr);

    LTextField* nameField() const { return m_name; }
    LTextField* nameArField() const { return m_nameAr; }
    LTextField* sellingPriceField() const { return m_sellingPrice; }
    LTextField* codeField() const { return m_code; }
    LButton* saveButton() const { return m_save; }

    // Checks the fields and, when they hold, stores the product.
    void save();

private:
    ProductRepository& m_repository;
    LTextField* m_name;
    LTextField* m_nameAr;
    LTextField* m_sellingPrice;
    LTextField* m_code;
    LButton* m_save;
};

class QuickEditProductSheet : public QDialog {
    Q_OBJECT

public:
    QuickEditProductSheet(ProductRepository& repository, const Product& product,
                          QWidget* parent = nullptr);

    LTextField* sellingPriceField() const { return m_sellingPrice; }
    LTextField* purchasePriceField() const { return m_purchasePrice; }
    LTextField* quantityField() const { return m_quantity; }
    LTextField* taxField() const { return m_tax; }
    LButton* saveButton() const { return m_save; }

    void save();

private:
    ProductRepository& m_repository;
    Product m_product;
    LTextField* m_sellingPrice;
    LTextField* m_purchasePrice;
    LTextField* m_quantity;
    LTextField* m_tax;
    LButton* m_save;
};

// Open a sheet and return when it closes.
void showQuickAddProduct(QWidget* parent, ProductRepository& repository);
void showQuickEditProduct(QWidget* parent, ProductRepository& repository, const Product& product);
