/*
 * Holds the wording of the catalogue screens as two constant tables, one per language, plus two
 * helpers that compose a line from a table's own words. A screen asks current() for the table in
 * force and copies the strings it needs into its widgets. Both tables are built on first use and
 * live until the program ends, so a reference to one can be kept freely. A new text needs a field
 * in the struct and an entry in both tables.
 */
#include "features/catalogue/ui/catalogue_texts.h"

#include "core/l10n/language_texts.h"

// The prefix comes from the table the method is called on, while the detail is appended untouched,
// in whatever language it arrives. An empty detail still leaves the colon and the space: "Error:
// ".
QString CatalogueTexts::errorLine(const QString& detail) const {
    return error + QStringLiteral(": ") + detail;
}

// Labels the field for the Arabic variant of a name by adding this table's own word for Arabic.
// With the English table, "Brand Name" becomes "Brand Name (Arabic)"; the Arabic table puts its
// Arabic word between the same parentheses.
QString CatalogueTexts::arabicLabel(const QString& name) const {
    return name + QStringLiteral(" (") + arabicWord + QStringLiteral(")");
}

// The entries are designated initializers, which C++ requires in the order the struct declares its
// fields, so a new text goes at the same position here as there. A field left out still compiles
// and is simply an empty string, which would show up as a blank label.
const CatalogueTexts& CatalogueTexts::english() {
    // A function-local static is initialized once, on the first call, and the language guarantees
    // this even when several threads arrive together. It also avoids depending on the construction
    // order of globals in other source files.
    static const CatalogueTexts texts{
        .error = "Error",
        .deleteTitle = "Delete",
        .edit = "Edit",
        .save = "Save",
        .arabicWord = "Arabic",
        .success = "Success",
        .add = "Add",
        .categories = "Categories",
        .addCategory = "Add Category",
        .editCategory = "Edit Category",
        .noCategoriesFound = "No categories found",
        .deleteCategoryQuestion = "Are you sure you want to delete this category?",
        .hasSubcategories = "Cannot delete a category that has subcategories. Please delete the "
                            "subcategories first.",
        .categoryName = "Category Name",
        .parentCategory = "Parent Category",
        .rootCategory = "Root Category (None)",
        .sortOrder = "Sort Order",
        .cycleRefused = "A category cannot be placed under itself or its descendants.",
        .brands = "Brands",
        .addBrand = "Add Brand",
        .editBrand = "Edit Brand",
        .noBrandsFound = "No brands found",
        .brandName = "Brand Name",
        .deleteBrandQuestion = "Are you sure you want to delete this brand?",
        .brandDeleted = "Brand deleted",
        .units = "Units",
        .unitConversions = "Unit Conversions",
        .noUnitsFound = "No units found",
        .addUnit = "Add Unit",
        .editUnit = "Edit Unit",
        .unitName = "Unit Name",
        .shortName = "Short Name",
        .deleteUnitQuestion = "Are you sure you want to delete this unit?",
        .unitDeleted = "Unit deleted",
        .allowAlternativeUnits = "Allow selling in alternative units",
        .addConversion = "Add Conversion",
        .fromUnit = "From Unit",
        .toUnit = "To Unit",
        .conversionFactor = "Conversion Factor",
        .conversionSaved = "Unit conversion saved",
        .conversionDeleted = "Unit conversion deleted",
        .conversionBeingSent =
            "This conversion is being sent to the server. Try again in a moment.",
        .unknownUnit = "Unknown unit",
    };
    return texts;
}

// Mirrors english() field by field and follows the same ordering rule. The literals go through
// QString::fromUtf8, so this source file has to stay saved as UTF-8 or the texts would turn into
// garbage.
const CatalogueTexts& CatalogueTexts::arabic() {
    static const CatalogueTexts texts{
        .error = QString::fromUtf8("خطأ"),
        .deleteTitle = QString::fromUtf8("حذف"),
        .edit = QString::fromUtf8("تعديل"),
        .save = QString::fromUtf8("حفظ"),
        .arabicWord = QString::fromUtf8("العربية"),
        .success = QString::fromUtf8("تم بنجاح"),
        .add = QString::fromUtf8("إضافة"),
        .categories = QString::fromUtf8("التصنيفات"),
        .addCategory = QString::fromUtf8("إضافة تصنيف"),
        .editCategory = QString::fromUtf8("تعديل تصنيف"),
        .noCategoriesFound = QString::fromUtf8("لا توجد تصنيفات"),
        .deleteCategoryQuestion = QString::fromUtf8("هل أنت متأكد من حذف هذا التصنيف؟"),
        .hasSubcategories = QString::fromUtf8(
            "لا يمكن حذف تصنيف يحتوي على تصنيفات فرعية. يرجى حذف التصنيفات الفرعية أولاً."),
        .categoryName = QString::fromUtf8("اسم التصنيف"),
        .parentCategory = QString::fromUtf8("التصنيف الأب"),
        .rootCategory = QString::fromUtf8("تصنيف رئيسي (بدون)"),
        .sortOrder = QString::fromUtf8("ترتيب العرض"),
        .cycleRefused = QString::fromUtf8("لا يمكن وضع التصنيف تحت نفسه أو أحد فروعه"),
        .brands = QString::fromUtf8("العلامات التجارية"),
        .addBrand = QString::fromUtf8("إضافة علامة تجارية"),
        .editBrand = QString::fromUtf8("تعديل علامة تجارية"),
        .noBrandsFound = QString::fromUtf8("لا توجد علامات تجارية"),
        .brandName = QString::fromUtf8("اسم العلامة التجارية"),
        .deleteBrandQuestion = QString::fromUtf8("هل أنت متأكد من حذف هذه العلامة التجارية؟"),
        .brandDeleted = QString::fromUtf8("تم حذف العلامة التجارية"),
        .units = QString::fromUtf8("الوحدات"),
        .unitConversions = QString::fromUtf8("تحويلات الوحدات"),
        .noUnitsFound = QString::fromUtf8("لا توجد وحدات"),
        .addUnit = QString::fromUtf8("إضافة وحدة"),
        .editUnit = QString::fromUtf8("تعديل وحدة"),
        .unitName = QString::fromUtf8("اسم الوحدة"),
        .shortName = QString::fromUtf8("الاسم المختصر"),
        .deleteUnitQuestion = QString::fromUtf8("هل أنت متأكد من حذف هذه الوحدة؟"),
        .unitDeleted = QString::fromUtf8("تم حذف الوحدة"),
        .allowAlternativeUnits = QString::fromUtf8("السماح بالبيع بوحدات بديلة"),
        .addConversion = QString::fromUtf8("إضافة تحويل"),
        .fromUnit = QString::fromUtf8("من وحدة"),
        .toUnit = QString::fromUtf8("إلى وحدة"),
        .conversionFactor = QString::fromUtf8("معامل التحويل"),
        .conversionSaved = QString::fromUtf8("تم حفظ تحويل الوحدات"),
        .conversionDeleted = QString::fromUtf8("تم حذف تحويل الوحدات"),
        .conversionBeingSent =
            QString::fromUtf8("يجري إرسال هذا التحويل إلى الخادم. حاول مرة أخرى بعد قليل."),
        .unknownUnit = QString::fromUtf8("وحدة غير معروفة"),
    };
    return texts;
}

// Leaves the choice of table to textsInForce, instantiated for this struct. The screens call it
// while they build their widgets and again when they open a sheet, ask a question or show a
// message, so those later texts use the table in force at that moment, whereas labels already
// built keep the strings they were given.
const CatalogueTexts& CatalogueTexts::current() {
    return textsInForce<CatalogueTexts>();
}
