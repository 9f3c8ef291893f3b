/*
 * Holds the screen's wording in two tables, one per language, and gives callers the one in force.
 * Each table is a function-local static, built on the first call and then returned by reference,
 * so callers may keep the reference. The choice of language is left to textsInForce().
 */
#include "features/stock_take/ui/stock_take_texts.h"

#include "core/l10n/language_texts.h"

const StockTakeTexts& StockTakeTexts::english() {
    static const StockTakeTexts texts{
        .openingInventory = "Opening Inventory",
        .search = "Search",
        .closeSearch = "Close search",
        .intro = "Set initial product quantities for first-time setup",
        .noData = "No data available",
        .currentStock = "Current Stock",
        .enterQuantity = "Enter quantity",
        .editedProducts = EnglishCount{.one = "%1 Product", .other = "%1 Products"},
        .saveAll = "Save All",
        .saved = "Quantities saved successfully",
        .errorPrefix = "Error: ",
    };
    return texts;
}

const StockTakeTexts& StockTakeTexts::arabic() {
    // Arabic needs six plural forms where English has two. By the usual plural rules 5 takes few,
    // 11 takes many and 100 takes other; zero, one and two are worded without a number, so they
    // have no %1.
    static const StockTakeTexts texts{
        .openingInventory = QString::fromUtf8("مخزون افتتاحي"),
        .search = QString::fromUtf8("بحث"),
        .closeSearch = QString::fromUtf8("إغلاق البحث"),
        .intro = QString::fromUtf8("تعيين الكميات الأولية للمنتجات للإعداد الأولي"),
        .noData = QString::fromUtf8("لا توجد بيانات"),
        .currentStock = QString::fromUtf8("المخزون الحالي"),
        .enterQuantity = QString::fromUtf8("أدخل الكمية"),
        .editedProducts = ArabicCount{.zero = QString::fromUtf8("لا منتجات"),
                                      .one = QString::fromUtf8("منتج واحد"),
                                      .two = QString::fromUtf8("منتجان"),
                                      .few = QString::fromUtf8("%1 منتجات"),
                                      .many = QString::fromUtf8("%1 منتجًا"),
                                      .other = QString::fromUtf8("%1 منتج")},
        .saveAll = QString::fromUtf8("حفظ الكل"),
        .saved = QString::fromUtf8("تم حفظ الكميات بنجاح"),
        .errorPrefix = QString::fromUtf8("خطأ: "),
    };
    return texts;
}

const StockTakeTexts& StockTakeTexts::current() {
    return textsInForce<StockTakeTexts>();
}
