/*
 * Builds the wording for importing and exporting products, once in English and once in Arabic, and
 * turns error keys into readable text. Both sets are function-local statics, made on the first
 * call and handed out by const reference from then on. errorMessage() reads from the set it is
 * called on, so its answer is in that set's language, whatever language is in force.
 */
#include "features/products/ui/product_csv_texts.h"

#include "core/l10n/language_texts.h"

const ProductCsvTexts& ProductCsvTexts::english() {
    // Designated initializers must keep the order of the struct's fields, and a QString left out
    // still compiles but stays empty, so a new text needs its place both here and in arabic(). The
    // percent sign after the marker in importingProgress is plain text: 42 gives "Importing...
    // 42%".
    static const ProductCsvTexts texts{
        .importProducts = "Import Products",
        .templateAction = "Template",
        .templateWritten = "Template: %1",
        .chooseCsvFile = "Choose CSV File",
        .fileSelected = "File Selected",
        .importingProgress = "Importing...  %1%",
        .errorLine = "Error: %1",
        .importResult = "Import Result",
        .importedCount = EnglishCount{.one = "%1 Imported", .other = "%1 Imported"},
        .errorCount = EnglishCount{.one = "%1 Error", .other = "%1 Errors"},
        .errorsTitle = "Errors",
        .rowHeader = "Row",
        .fieldHeader = "Field",
        .errorHeader = "Error",
        .fieldRequired = "This field is required",
        .invalidNumber = "Must be a valid number (>= 0)",
        .invalidDiscountType = "Must be 'flat' or 'percent'",
        .moreErrors = "... +%1",
        .exportProducts = "Export Products",
        .exportAsCsv = "Export as CSV",
        .csvDescription = "CSV (Comma-Separated Values)",
        .noProductsToExport = "No products to export",
        .exportCompleted = "Export completed successfully",
        .exportedCount = EnglishCount{.one = "%1 Product", .other = "%1 Products"},
        .shareFile = "Share File",
        .productsExport = "Products Export",
    };
    return texts;
}

const ProductCsvTexts& ProductCsvTexts::arabic() {
    // In errorCount and exportedCount the zero, one and two forms have no %1, because the Arabic
    // words themselves say none, one or two; from few on, the number is filled in. 'flat' and
    // 'percent' stay in Latin letters inside invalidDiscountType, as they are the literal values
    // the message asks for.
    static const ProductCsvTexts texts{
        .importProducts = QString::fromUtf8("استيراد المنتجات"),
        .templateAction = QString::fromUtf8("القالب"),
        .templateWritten = QString::fromUtf8("القالب: %1"),
        .chooseCsvFile = QString::fromUtf8("اختر ملف CSV"),
        .fileSelected = QString::fromUtf8("تم اختيار الملف"),
        .importingProgress = QString::fromUtf8("جاري الاستيراد...  %1%"),
        .errorLine = QString::fromUtf8("خطأ: %1"),
        .importResult = QString::fromUtf8("نتيجة الاستيراد"),
        .importedCount = ArabicCount{.zero = QString::fromUtf8("%1 تم الاستيراد"),
                                     .one = QString::fromUtf8("%1 تم الاستيراد"),
                                     .two = QString::fromUtf8("%1 تم الاستيراد"),
                                     .few = QString::fromUtf8("%1 تم الاستيراد"),
                                     .many = QString::fromUtf8("%1 تم الاستيراد"),
                                     .other = QString::fromUtf8("%1 تم الاستيراد")},
        .errorCount = ArabicCount{.zero = QString::fromUtf8("لا أخطاء"),
                                  .one = QString::fromUtf8("خطأ واحد"),
                                  .two = QString::fromUtf8("خطآن"),
                                  .few = QString::fromUtf8("%1 أخطاء"),
                                  .many = QString::fromUtf8("%1 خطأً"),
                                  .other = QString::fromUtf8("%1 خطأ")},
        .errorsTitle = QString::fromUtf8("أخطاء"),
        .rowHeader = QString::fromUtf8("صف"),
        .fieldHeader = QString::fromUtf8("الحقل"),
        .errorHeader = QString::fromUtf8("الخطأ"),
        .fieldRequired = QString::fromUtf8("هذا الحقل مطلوب"),
        .invalidNumber = QString::fromUtf8("يجب أن يكون رقماً صالحاً (>= 0)"),
        .invalidDiscountType = QString::fromUtf8("يجب أن يكون 'flat' أو 'percent'"),
        .moreErrors = "... +%1",
        .exportProducts = QString::fromUtf8("تصدير المنتجات"),
        .exportAsCsv = QString::fromUtf8("تصدير كملف CSV"),
        .csvDescription = "CSV (Comma-Separated Values)",
        .noProductsToExport = QString::fromUtf8("لا توجد منتجات للتصدير"),
        .exportCompleted = QString::fromUtf8("تم التصدير بنجاح"),
        .exportedCount = ArabicCount{.zero = QString::fromUtf8("لا منتجات"),
                                     .one = QString::fromUtf8("منتج واحد"),
                                     .two = QString::fromUtf8("منتجان"),
                                     .few = QString::fromUtf8("%1 منتجات"),
                                     .many = QString::fromUtf8("%1 منتجًا"),
                                     .other = QString::fromUtf8("%1 منتج")},
        .shareFile = QString::fromUtf8("مشاركة الملف"),
        .productsExport = "Products Export",
    };
    return texts;
}

// Leaves the choice of language to the shared textsInForce template, so the struct holds no
// language rule of its own.
const ProductCsvTexts& ProductCsvTexts::current() {
    return textsInForce<ProductCsvTexts>();
}

// Compares the whole message, case included: on english(), "required" gives "This field is
// required", while "Required" comes back unchanged.
QString ProductCsvTexts::errorMessage(const QString& message) const {
    if (message == QLatin1String("required"))
        return fieldRequired;
    if (message == QLatin1String("invalid_number"))
        return invalidNumber;
    if (message == QLatin1String("invalid_discount_type"))
        return invalidDiscountType;
    // An unknown message is passed on rather than dropped, so a new key shows up raw until it gets
    // a branch above.
    return message;
}
