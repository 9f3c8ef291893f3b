/*
 * Holds the stock screen's wording in two tables, one per language, each built once on first use
 * and then handed out by reference. Callers in the interface go through `current()`, which leaves
 * the choice of language to `textsInForce`, and then read plain fields. Both tables fill the same
 * struct, so a text added to it needs an entry in each of them.
 */
#include "features/stock/ui/stock_texts.h"

#include "core/l10n/language_texts.h"

// The table is a function-local static: it is built on the first call, even when threads race for
// it, and the reference stays valid until the program ends. The designated initialisers must
// follow the order in which the struct declares its fields. A field left out still compiles and
// shows as an empty text.
const StockTexts& StockTexts::english() {
    static const StockTexts texts{
        .stockManagement = "Stock Management",
        .search = "Search",
        .closeSearch = "Close search",
        .sortBy = "Sort By",
        .sortName = "Name (A-Z)",
        .sortQuantityAsc = QString::fromUtf8("Quantity ↑"),
        .sortQuantityDesc = QString::fromUtf8("Quantity ↓"),
        .sortValueDesc = QString::fromUtf8("Stock Value ↓"),
        .totalProducts = "Total Products",
        .totalStockValue = "Total Stock Value",
        .lowStockItems = "Low Stock Items",
        .allStock = "All Stock",
        .lowStock = "Low Stock",
        .noData = "No data available",
        .purchasePrice = "Purchase Price",
        .stockValue = "Stock Value",
        .variants = "Variants",
        .stockQuantity = "Stock Quantity",
        .noVariants = "No variants",
        .openingInventory = "Opening Inventory",
        .stockAdjustment = "Stock Adjustment",
        .currentStock = "Current Stock",
        .adjustmentType = "Adjustment Type",
        .increase = "Increase",
        .decrease = "Decrease",
        .quantity = "Quantity",
        .reason = "Reason",
        .reasonPurchase = "Purchase",
        .reasonReturn = "Return",
        .reasonDamage = "Damage",
        .reasonCorrection = "Correction",
        .reasonOpening = "Opening Inventory",
        .noteOptional = "Note (optional)",
        .save = "Save",
        .adjusted = "Stock adjusted successfully",
        .cannotDecrease = "Cannot decrease stock below zero",
        .errorPrefix = "Error: ",
    };
    return texts;
}

// Built and shared in the same way as the English table. `fromUtf8` states the encoding of the
// literals, which lie outside ASCII. The trailing space of `errorPrefix` matters in both
// languages, because the adjustment sheet appends the failure's message directly to it.
const StockTexts& StockTexts::arabic() {
    static const StockTexts texts{
        .stockManagement = QString::fromUtf8("إدارة المخزون"),
        .search = QString::fromUtf8("بحث"),
        .closeSearch = QString::fromUtf8("إغلاق البحث"),
        .sortBy = QString::fromUtf8("ترتيب حسب"),
        .sortName = QString::fromUtf8("الاسم (أ-ي)"),
        .sortQuantityAsc = QString::fromUtf8("الكمية ↑"),
        .sortQuantityDesc = QString::fromUtf8("الكمية ↓"),
        .sortValueDesc = QString::fromUtf8("قيمة المخزون ↓"),
        .totalProducts = QString::fromUtf8("إجمالي المنتجات"),
        .totalStockValue = QString::fromUtf8("إجمالي قيمة المخزون"),
        .lowStockItems = QString::fromUtf8("منتجات بمخزون منخفض"),
        .allStock = QString::fromUtf8("كل المخزون"),
        .lowStock = QString::fromUtf8("مخزون منخفض"),
        .noData = QString::fromUtf8("لا توجد بيانات"),
        .purchasePrice = QString::fromUtf8("سعر الشراء"),
        .stockValue = QString::fromUtf8("قيمة المخزون"),
        .variants = QString::fromUtf8("المتغيرات"),
        .stockQuantity = QString::fromUtf8("الكمية في المخزون"),
        .noVariants = QString::fromUtf8("لا توجد متغيرات"),
        .openingInventory = QString::fromUtf8("مخزون افتتاحي"),
        .stockAdjustment = QString::fromUtf8("تعديل المخزون"),
        .currentStock = QString::fromUtf8("المخزون الحالي"),
        .adjustmentType = QString::fromUtf8("نوع التعديل"),
        .increase = QString::fromUtf8("زيادة"),
        .decrease = QString::fromUtf8("نقصان"),
        .quantity = QString::fromUtf8("الكمية"),
        .reason = QString::fromUtf8("السبب"),
        .reasonPurchase = QString::fromUtf8("مشتريات"),
        .reasonReturn = QString::fromUtf8("مرتجع"),
        .reasonDamage = QString::fromUtf8("تالف"),
        .reasonCorrection = QString::fromUtf8("تصحيح"),
        .reasonOpening = QString::fromUtf8("مخزون افتتاحي"),
        .noteOptional = QString::fromUtf8("ملاحظة (اختياري)"),
        .save = QString::fromUtf8("حفظ"),
        .adjusted = QString::fromUtf8("تم تعديل المخزون بنجاح"),
        .cannotDecrease = QString::fromUtf8("لا يمكن تقليل المخزون إلى أقل من صفر"),
        .errorPrefix = QString::fromUtf8("خطأ: "),
    };
    return texts;
}

// Asks for the language on each call, so fetch the texts when they are needed. A widget that
// copied a text into a label keeps that copy until it sets the label again.
const StockTexts& StockTexts::current() {
    return textsInForce<StockTexts>();
}
