#pragma once

#include "core/db/tables/product_variants_table.h"

#include <QDialog>

#include <optional>

class LButton;
class LTextField;
class ProductVariantRepository;

// The sheet that adds a variant to a product or edits one. The name and the
// selling price (any number) are required; the other figures may be empty (0)
// or must read as numbers. An edited variant's stock shows as a whole number;
// saved with that text unchanged, the stored stock stays as it is (2.5 stays
// 2.5). Closes accepted once the repository has stored the variant, and
// stays open with the error otherwise.
class VariantEditSheet : public QDialog {
    Q_OBJECT

public:
    VariantEditSheet(ProductVariantRepository& repository, QString productId,
                     std::optional<ProductVariant> variant, QWidget* parent = nullptr);

    bool isEdit() const { return m_variant.has_value(); }
    LButton* saveButton() const { return m_save; }

    // Checks the fields and, when they hold, stores the variant.
    void save();

private:
    void buildFields();
    void fill();

    ProductVariantRepository& m_repository;
    QString m_productId;
    std::optional<ProductVariant> m_variant;
    // The stock as the sheet opened with it.
    QString m_openingQuantity;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    LTextField* m_code = nullptr;
    LTextField* m_barcode = nullptr;
    LTextField* m_sellingPrice = nullptr;
    LTextField* m_purchasePrice = nullptr;
    LTextField* m_quantity = nullptr;
    LTextField* m_tax = nullptr;
    LTextField* m_discount = nullptr;
    LTextField* m_reorderLevel = nullptr;
    LButton* m_save = nullptr;
};

// Opens the sheet and returns once it closes: true after a save.
bool showVariantEditSheet(QWidget* parent, ProductVariantRepository& repository,
                          const QString& productId,
                          const std::optional<ProductVariant>& variant = std::nullopt);
