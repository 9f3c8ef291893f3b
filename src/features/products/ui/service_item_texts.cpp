/*
 * Holds the service item texts as two full sets, one per language. english() and arabic() each
 * build their set on the first call and then keep returning the same object, while current()
 * leaves the choice between languages to textsInForce.
 */
#include "features/products/ui/service_item_texts.h"

#include "core/l10n/language_texts.h"

const ServiceItemTexts& ServiceItemTexts::english() {
    // A function static is built once and lives until the program ends, so callers may keep the
    // reference. The initializers must follow the member order of the struct. A member left out
    // would compile as an empty text, so a new one needs a line in both sets.
    static const ServiceItemTexts texts{
        .serviceItems = "Service Items",
        .search = "Search",
        .noServiceItemsFound = "No service items found",
        .addServiceItem = "Add Service Item",
        .editServiceItem = "Edit Service Item",
        .serviceName = "Service Name",
        .serviceNameArabic = QString::fromUtf8("Service Name (عربي)"),
        .serviceCode = "Service Code",
        .sellingPrice = "Selling Price",
        .tax = "Tax",
        .discount = "Discount",
        .description = "Description",
        .save = "Save",
        .serviceItemSaved = "Service item saved",
        .serviceItemDeleted = "Service item deleted",
        .deleteTitle = "Delete",
        .deleteQuestion = "Are you sure you want to delete this service item?",
        .synced = "Synced",
        .notSynced = "Not synced",
    };
    return texts;
}

const ServiceItemTexts& ServiceItemTexts::arabic() {
    // fromUtf8 states the encoding of these non-ASCII literals outright; the plain ASCII ones in
    // the English set rely on QString's implicit conversion.
    static const ServiceItemTexts texts{
        .serviceItems = QString::fromUtf8("عناصر الخدمة"),
        .search = QString::fromUtf8("بحث"),
        .noServiceItemsFound = QString::fromUtf8("لا توجد عناصر خدمة"),
        .addServiceItem = QString::fromUtf8("إضافة خدمة"),
        .editServiceItem = QString::fromUtf8("تعديل الخدمة"),
        .serviceName = QString::fromUtf8("اسم الخدمة"),
        .serviceNameArabic = QString::fromUtf8("اسم الخدمة (عربي)"),
        .serviceCode = QString::fromUtf8("رمز الخدمة"),
        .sellingPrice = QString::fromUtf8("سعر البيع"),
        .tax = QString::fromUtf8("الضرائب"),
        .discount = QString::fromUtf8("الخصم"),
        .description = QString::fromUtf8("الوصف"),
        .save = QString::fromUtf8("حفظ"),
        .serviceItemSaved = QString::fromUtf8("تم حفظ الخدمة"),
        .serviceItemDeleted = QString::fromUtf8("تم حذف الخدمة"),
        .deleteTitle = QString::fromUtf8("حذف"),
        .deleteQuestion = QString::fromUtf8("هل أنت متأكد من حذف هذه الخدمة؟"),
        .synced = QString::fromUtf8("تمت المزامنة"),
        .notSynced = QString::fromUtf8("لم تتم المزامنة"),
    };
    return texts;
}

const ServiceItemTexts& ServiceItemTexts::current() {
    // A widget that has copied a text keeps it after a language change, until the text is set
    // again.
    return textsInForce<ServiceItemTexts>();
}
