/*
 * Supplies the wording for listing, sorting, deleting and quickly adding products, in English and
 * Arabic. Both sets are constants built on first use, and current() chooses between them by the
 * default QLocale at the moment of the call. A caller that keeps the reference keeps that
 * language, so after a change of locale it has to call current() again and set its texts anew.
 */
#include "features/products/ui/product_texts.h"

#include <QLocale>

const ProductTexts& ProductTexts::english() {
    // daysLeft needs two forms in English: 1 reads "1 day left" and 5 reads "5 days left".
    // errorPrefix ends in a space so that a message can follow directly, whereas error is the bare
    // word.
    static const ProductTexts texts{
        .products = "Products",
        .sortBy = "Sort By",
        .nameAsc = "Name (A-Z)",
        .priceAsc = "Price (Lowest)",
        .priceDesc = "Price (Highest)",
        .newest = "Newest",
        .all = "All",
        .noProductsFound = "No products found",
        .deleteTitle = "Delete",
        .deleteQuestion = "Are you sure you want to delete this product?",
        .productDeleted = "Product deleted",
        .outOfStock = "Out of Stock",
        .lowStock = "Low Stock",
        .variants = "Variants",
        .expired = "Expired",
        .daysLeft = EnglishCount{.one = "%1 day left", .other = "%1 days left"},
        .quickAddProduct = "Quick Add Product",
        .addProduct = "Add Product",
        .quickEditProduct = "Quick Edit Product",
        .productName = "Product Name",
        .productNameArabic = "Product Name (Arabic)",
        .sellingPrice = "Selling Price",
        .purchasePrice = "Purchase Price",
        .stockQuantity = "Stock Quantity",
        .taxRate = "Tax Rate (%)",
        .productCode = "Product Code / Barcode",
        .save = "Save",
        .productCreated = "Product created successfully",
        .productSaved = "Product saved successfully",
        .error = "Error",
        .errorPrefix = "Error: ",
        .refresh = "Refresh",
    };
    return texts;
}

const ProductTexts& ProductTexts::arabic() {
    // Arabic needs six forms for daysLeft. By its plural rules 5 takes few, 15 takes many and 100
    // takes other, each with the number filled in, while the forms for zero, one and two say the
    // amount in words and hold no %1.
    static const ProductTexts texts{
        .products = QString::fromUtf8("المنتجات"),
        .sortBy = QString::fromUtf8("ترتيب حسب"),
        .nameAsc = QString::fromUtf8("الاسم (أ-ي)"),
        .priceAsc = QString::fromUtf8("السعر (الأقل)"),
        .priceDesc = QString::fromUtf8("السعر (الأعلى)"),
        .newest = QString::fromUtf8("الأحدث"),
        .all = QString::fromUtf8("الكل"),
        .noProductsFound = QString::fromUtf8("لا توجد منتجات"),
        .deleteTitle = QString::fromUtf8("حذف"),
        .deleteQuestion = QString::fromUtf8("هل أنت متأكد من حذف هذا المنتج؟"),
        .productDeleted = QString::fromUtf8("تم حذف المنتج"),
        .outOfStock = QString::fromUtf8("غير متوفر"),
        .lowStock = QString::fromUtf8("مخزون منخفض"),
        .variants = QString::fromUtf8("المتغيرات"),
        .expired = QString::fromUtf8("منتهي الصلاحية"),
        .daysLeft = ArabicCount{.zero = QString::fromUtf8("لا أيام متبقية"),
                                .one = QString::fromUtf8("يوم واحد متبقٍ"),
                                .two = QString::fromUtf8("يومان متبقيان"),
                                .few = QString::fromUtf8("%1 أيام متبقية"),
                                .many = QString::fromUtf8("%1 يومًا متبقيًا"),
                                .other = QString::fromUtf8("%1 يوم متبقٍ")},
        .quickAddProduct = QString::fromUtf8("إضافة منتج سريعة"),
        .addProduct = QString::fromUtf8("إضافة منتج"),
        .quickEditProduct = QString::fromUtf8("تعديل منتج سريع"),
        .productName = QString::fromUtf8("اسم المنتج"),
        .productNameArabic = QString::fromUtf8("اسم المنتج (عربي)"),
        .sellingPrice = QString::fromUtf8("سعر البيع"),
        .purchasePrice = QString::fromUtf8("سعر الشراء"),
        .stockQuantity = QString::fromUtf8("الكمية في المخزون"),
        .taxRate = QString::fromUtf8("نسبة الضريبة (%)"),
        .productCode = QString::fromUtf8("كود المنتج / الباركود"),
        .save = QString::fromUtf8("حفظ"),
        .productCreated = QString::fromUtf8("تم إنشاء المنتج بنجاح"),
        .productSaved = QString::fromUtf8("تم حفظ المنتج بنجاح"),
        .error = QString::fromUtf8("خطأ"),
        .errorPrefix = QString::fromUtf8("خطأ: "),
        .refresh = QString::fromUtf8("تحديث"),
    };
    return texts;
}

// Decides here, without the textsInForce template that the CSV, detail and form texts use, so a
// change to the language rule has to look at both.
const ProductTexts& ProductTexts::current() {
    // Only the language counts, not the country: en_US and en_GB both give English. Every other
    // locale, French for instance, falls to Arabic. QLocale() is the locale set with
    // QLocale::setDefault, or the system's if none was set.
    return QLocale().language() == QLocale::English ? english() : arabic();
}
