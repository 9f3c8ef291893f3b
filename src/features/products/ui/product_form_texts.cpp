/*
 * Supplies the labels, hints and notices for editing a product and its variants, as one constant
 * set for each of two languages. A set is built on first use and shared by its callers from then
 * on, so reading a text costs no new strings. Some wordings, such as "Add Variant", "Category" and
 * "Low Stock", also stand in ProductDetailTexts, and a change of wording has to be made in both
 * places.
 */
#include "features/products/ui/product_form_texts.h"

#include "core/l10n/language_texts.h"

const ProductFormTexts& ProductFormTexts::english() {
    // alertDaysHint is a text to show, not a number to compute with. flat and percentage are
    // labels too, and "Percentage" differs from the 'percent' that the CSV error text names, so a
    // label can't stand in for that value.
    static const ProductFormTexts texts{
        .editProduct = "Edit Product",
        .productImage = "Product Image",
        .lowStockAlertQty = "Low Stock Alert Qty",
        .useSystemDefault = "0 = use system default",
        .expiryDate = "Expiry Date",
        .noExpiry = "No Expiry",
        .clearExpiry = "Clear",
        .alertDays = "Alert Days",
        .alertDaysHint = "30",
        .multiUnit = "Multi-Unit",
        .multiUnitSubtitle = "Allow selling in alternative units",
        .discountAmount = "Discount Amount",
        .discountType = "Discount Type",
        .flat = "Flat",
        .percentage = "Percentage",
        .category = "Category",
        .brand = "Brand",
        .unit = "Unit",
        .stockFromVariants = "Sum of the variants' stock",
        .addVariant = "Add Variant",
        .editVariant = "Edit Variant",
        .variantName = "Variant Name",
        .variantCode = "Variant Code",
        .barcode = "Barcode",
        .lowStock = "Low Stock",
        .variantCreated = "Variant created",
        .variantUpdated = "Variant updated",
    };
    return texts;
}

const ProductFormTexts& ProductFormTexts::arabic() {
    // The fields come in the same order as in english(), which is the order of the struct; another
    // order is an error in standard C++.
    static const ProductFormTexts texts{
        .editProduct = QString::fromUtf8("تعديل منتج"),
        .productImage = QString::fromUtf8("صورة المنتج"),
        .lowStockAlertQty = QString::fromUtf8("حد التنبيه للمخزون المنخفض"),
        .useSystemDefault = QString::fromUtf8("0 = استخدم الإعداد الافتراضي"),
        .expiryDate = QString::fromUtf8("تاريخ الانتهاء"),
        .noExpiry = QString::fromUtf8("بدون تاريخ انتهاء"),
        .clearExpiry = QString::fromUtf8("مسح"),
        .alertDays = QString::fromUtf8("أيام التنبيه"),
        .alertDaysHint = QString::fromUtf8("30"),
        .multiUnit = QString::fromUtf8("الوحدات الإضافية"),
        .multiUnitSubtitle = QString::fromUtf8("السماح بالبيع بوحدات بديلة"),
        .discountAmount = QString::fromUtf8("مبلغ الخصم"),
        .discountType = QString::fromUtf8("نوع الخصم"),
        .flat = QString::fromUtf8("ثابت"),
        .percentage = QString::fromUtf8("نسبة مئوية"),
        .category = QString::fromUtf8("التصنيف"),
        .brand = QString::fromUtf8("العلامة التجارية"),
        .unit = QString::fromUtf8("الوحدة"),
        .stockFromVariants = QString::fromUtf8("مجموع مخزون المتغيرات"),
        .addVariant = QString::fromUtf8("إضافة متغير"),
        .editVariant = QString::fromUtf8("تعديل متغير"),
        .variantName = QString::fromUtf8("اسم المتغير"),
        .variantCode = QString::fromUtf8("رمز المتغير"),
        .barcode = QString::fromUtf8("الباركود"),
        .lowStock = QString::fromUtf8("مخزون منخفض"),
        .variantCreated = QString::fromUtf8("تم إنشاء المتغير"),
        .variantUpdated = QString::fromUtf8("تم تحديث المتغير"),
    };
    return texts;
}

// Looks the set up again on each call, through the same template as the CSV and detail texts.
const ProductFormTexts& ProductFormTexts::current() {
    return textsInForce<ProductFormTexts>();
}
