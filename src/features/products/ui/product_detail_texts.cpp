/*
 * Supplies the labels, headings and stock states for showing one product with its variants and its
 * history, in English and in Arabic. Each language has one constant set, built when it is first
 * asked for and kept until the program ends, so callers may hold the reference. current() goes
 * through the template shared with other text structs, which keeps the language choice out of this
 * code.
 */
#include "features/products/ui/product_detail_texts.h"

#include "core/l10n/language_texts.h"

const ProductDetailTexts& ProductDetailTexts::english() {
    // The initialisation of a local static runs once even if several threads arrive together, and
    // the set is const, so no lock is needed. The plain literals rely on QString's implicit
    // conversion from const char*, which a build with QT_NO_CAST_FROM_ASCII would refuse.
    static const ProductDetailTexts texts{
        .productDetails = "Product Details",
        .edit = "Edit",
        .noDataAvailable = "No data available",
        .hasVariants = "Has Variants",
        .purchasePrice = "Purchase Price",
        .sellingPrice = "Selling Price",
        .perUnit = "Per Unit",
        .stockQuantity = "Stock Quantity",
        .profitMargin = "Profit Margin",
        .manageVariants = "Manage Variants",
        .tax = "Tax",
        .discount = "Discount",
        .supplier = "Supplier",
        .category = "Category",
        .variants = "Variants",
        .addVariant = "Add Variant",
        .noVariants = "No variants",
        .productActivity = "Product Activity",
        .salesHistory = "Sales History",
        .purchaseHistory = "Purchase History",
        .stockMovements = "Stock Movements",
        .noTransactionsFound = "No transactions found",
        .totalSold = "Total Sold",
        .totalRevenue = "Total Revenue",
        .totalPurchased = "Total Purchased",
        .total = "Total",
        .date = "Date",
        .quantity = "Quantity",
        .price = "Price",
        .systemQty = "System Qty",
        .countedQty = "Counted Qty",
        .variance = "Variance",
        .inStock = "In Stock",
        .lowStock = "Low Stock",
        .outOfStock = "Out of Stock",
        .labelSeparator = ": ",
        .errorPrefix = "Error: ",
    };
    return texts;
}

const ProductDetailTexts& ProductDetailTexts::arabic() {
    // fromUtf8 spells out how the bytes of the literals are read, so the source must stay saved as
    // UTF-8 or the Arabic turns into wrong letters. labelSeparator is the same in both sets and
    // brings its own space: a label, the separator and 5 join into "Total Sold: 5" in English,
    // with no extra blank to add.
    static const ProductDetailTexts texts{
        .productDetails = QString::fromUtf8("تفاصيل المنتج"),
        .edit = QString::fromUtf8("تعديل"),
        .noDataAvailable = QString::fromUtf8("لا توجد بيانات"),
        .hasVariants = QString::fromUtf8("يحتوي متغيرات"),
        .purchasePrice = QString::fromUtf8("سعر الشراء"),
        .sellingPrice = QString::fromUtf8("سعر البيع"),
        .perUnit = QString::fromUtf8("للوحدة"),
        .stockQuantity = QString::fromUtf8("الكمية في المخزون"),
        .profitMargin = QString::fromUtf8("هامش الربح"),
        .manageVariants = QString::fromUtf8("إدارة المتغيرات"),
        .tax = QString::fromUtf8("الضرائب"),
        .discount = QString::fromUtf8("الخصم"),
        .supplier = QString::fromUtf8("مورد"),
        .category = QString::fromUtf8("التصنيف"),
        .variants = QString::fromUtf8("المتغيرات"),
        .addVariant = QString::fromUtf8("إضافة متغير"),
        .noVariants = QString::fromUtf8("لا توجد متغيرات"),
        .productActivity = QString::fromUtf8("نشاط المنتج"),
        .salesHistory = QString::fromUtf8("سجل المبيعات"),
        .purchaseHistory = QString::fromUtf8("سجل المشتريات"),
        .stockMovements = QString::fromUtf8("حركات المخزون"),
        .noTransactionsFound = QString::fromUtf8("لا توجد حركات"),
        .totalSold = QString::fromUtf8("إجمالي المبيعات"),
        .totalRevenue = QString::fromUtf8("إجمالي الإيرادات"),
        .totalPurchased = QString::fromUtf8("إجمالي المشتريات"),
        .total = QString::fromUtf8("الإجمالي"),
        .date = QString::fromUtf8("التاريخ"),
        .quantity = QString::fromUtf8("الكمية"),
        .price = QString::fromUtf8("السعر"),
        .systemQty = QString::fromUtf8("الكمية بالنظام"),
        .countedQty = QString::fromUtf8("الكمية المعدودة"),
        .variance = QString::fromUtf8("الفرق"),
        .inStock = QString::fromUtf8("متوفر"),
        .lowStock = QString::fromUtf8("مخزون منخفض"),
        .outOfStock = QString::fromUtf8("غير متوفر"),
        .labelSeparator = ": ",
        .errorPrefix = "Error: ",
    };
    return texts;
}

// Returns a reference to a whole set, so texts taken from one call are all in one language.
const ProductDetailTexts& ProductDetailTexts::current() {
    return textsInForce<ProductDetailTexts>();
}
