#pragma once

#include <QString>

// The English and Arabic texts of the product form and the variant sheet
// that the product list's texts (ProductTexts) do not hold.
struct ProductFormTexts {
    QString editProduct;
    QString productImage;
    QString lowStockAlertQty;
    QString useSystemDefault;
    QString expiryDate;
    QString noExpiry;
    QString clearExpiry;
    QString alertDays;
    QString alertDaysHint;
    QString multiUnit;
    QString multiUnitSubtitle;
    QString discountAmount;
    QString discountType;
    QString flat;
    QString percentage;
    QString category;
    QString brand;
    QString unit;
    // Under the stock of a product with variants, which shows their sum.
    QString stockFromVariants;
    QString addVariant;
    QString editVariant;
    QString variantName;
    QString variantCode;
    QString barcode;
    QString lowStock;
    QString variantCreated;
    QString variantUpdated;

    // "-- Brand --": the empty entry of a drop-down.
    QString noneEntry(const QString& label) const {
        return QStringLiteral("-- ") + label + QStringLiteral(" --");
    }

    static const ProductFormTexts& english();
    static const ProductFormTexts& arabic();
    static const ProductFormTexts& current();
};
