/*
 * Holds the wording of the stock take screens in two languages. Each language is one filled
 * struct, built inside its own function on first use and then shared by reference, so reading a
 * field such as saveAll copies no other text. current() leaves the choice of language to
 * textsInForce, and scopeLabel() reads the set it is called on, so its label comes out in that
 * set's language. Texts that vary with a number are CountedText fields filled from EnglishCount or
 * ArabicCount; those that take one inserted value mark its place with %1.
 */
#include "features/stock_take/data/stock_take_texts.h"

#include "core/l10n/language_texts.h"

// A QString left out of the list still compiles and shows as an empty text, so a field added to
// the struct needs its line both here and in arabic(). The fields draft, inProgress, completed and
// cancelled are also named by member pointers in the status table, so renaming one has to reach
// that table too.
const StockTakeTexts& StockTakeTexts::english() {
    // The initializers have to follow the order in which the struct declares its fields, since C++
    // rejects any other. editedProducts has a singular and a plural: 1 gives "1 Product", 4 gives
    // "4 Products". chosenProducts and uncountedLines repeat one wording in both forms, so only
    // the number in them changes. errorPrefix ends in a space to part it from the message after
    // it.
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
        .stockTake = "Stock Take",
        .filterByStatus = "Filter by Status",
        .all = "All",
        .draft = "Draft",
        .inProgress = "In Progress",
        .completed = "Completed",
        .cancelled = "Cancelled",
        .fullCount = "Full Count",
        .countByCategory = "By Category",
        .countByProduct = "By Product",
        .newStockTake = "New Stock Take",
        .noStockTakes = "No stock takes found",
        .deleteAction = "Delete",
        .deleteQuestion = "Delete this stock take and its counts?",
        .cancel = "Cancel",
        .confirm = "Confirm",
        .stockTakeCancelled = "Stock take cancelled",
        .beingSynced = "This stock take is being synced; try again in a moment.",
        .createIntro = "Adjust product quantities to match your physical inventory",
        .reference = "Reference",
        .date = "Date",
        .countType = "Count Type",
        .category = "Category",
        .products = "Products",
        .chosenProducts = EnglishCount{.one = "%1 Products", .other = "%1 Products"},
        .noProducts = "No products found",
        .notesOptional = "Notes (optional)",
        .startCount = "Start Count",
        .created = "Stock take created successfully",
        .countItems = "Count Items",
        .scanBarcode = "Scan Barcode",
        .cancelStockTake = "Cancel Stock Take",
        .systemQtyLine = "System Qty: %1",
        .totalItems = "Total Items",
        .matched = "Matched",
        .withVariance = "With Variance",
        .completeStockTake = "Complete Stock Take",
        .completeQuestion = "Are you sure you want to complete this stock take? Product "
                            "quantities will be updated to match counted quantities.",
        .uncountedLines =
            EnglishCount{.one = "%1 item(s) have zero counted quantity but system shows stock. "
                                "If the actual count is zero, proceed.",
                         .other = "%1 item(s) have zero counted quantity but system shows stock. "
                                  "If the actual count is zero, proceed."},
        .completedMessage = "Stock take completed successfully",
        .cancelQuestion = "Are you sure you want to cancel this stock take?",
        .increase = "Add one",
        .decrease = "Take one away",
        .report = "Stock Take Report",
        .matchedItems = "Matched Items",
        .varianceItems = "Variance Items",
        .totalVariance = "Total Variance",
        .surplus = "Surplus",
        .shortage = "Shortage",
        .allChip = "Total Items (%1)",
        .matchedChip = "Matched (%1)",
        .varianceChip = "With Variance (%1)",
        .systemQty = "System Qty",
        .countedQty = "Counted Qty",
        .variance = "Variance",
        .dateLine = "Date: %1",
    };
    // The static object lives until the program ends, so callers may keep the reference; const
    // stops one screen from changing the wording for the others.
    return texts;
}

// Fills the same fields as english(), with each literal passed through QString::fromUtf8, which
// turns its bytes into QString's UTF-16. The literals have to reach it as UTF-8 or the letters
// come out garbled. An editor may draw %1 on the other side of the Arabic words; what counts is
// its place in the stored order of characters.
const StockTakeTexts& StockTakeTexts::arabic() {
    // Arabic has six plural forms. By its usual rules 0, 1 and 2 have a form each, 5 takes few, 11
    // takes many and 100 takes other. In editedProducts the first three have no %1 because the
    // words alone tell the number. chosenProducts and uncountedLines repeat one wording with %1 in
    // all six forms, so a change to that wording has to be made six times.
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
        .stockTake = QString::fromUtf8("الجرد"),
        .filterByStatus = QString::fromUtf8("تصفية حسب الحالة"),
        .all = QString::fromUtf8("الكل"),
        .draft = QString::fromUtf8("مسودة"),
        .inProgress = QString::fromUtf8("قيد التنفيذ"),
        .completed = QString::fromUtf8("مكتمل"),
        .cancelled = QString::fromUtf8("ملغي"),
        .fullCount = QString::fromUtf8("جرد كامل"),
        .countByCategory = QString::fromUtf8("حسب التصنيف"),
        .countByProduct = QString::fromUtf8("حسب المنتج"),
        .newStockTake = QString::fromUtf8("جرد جديد"),
        .noStockTakes = QString::fromUtf8("لا يوجد جرد"),
        .deleteAction = QString::fromUtf8("حذف"),
        .deleteQuestion = QString::fromUtf8("هل تريد حذف هذا الجرد وعدّه؟"),
        .cancel = QString::fromUtf8("إلغاء"),
        .confirm = QString::fromUtf8("تأكيد"),
        .stockTakeCancelled = QString::fromUtf8("تم إلغاء الجرد"),
        .beingSynced = QString::fromUtf8("جارٍ مزامنة الجرد؛ حاول بعد لحظات"),
        .createIntro = QString::fromUtf8("عدّل كميات المنتجات لتطابق المخزون الفعلي"),
        .reference = QString::fromUtf8("المرجع"),
        .date = QString::fromUtf8("التاريخ"),
        .countType = QString::fromUtf8("نوع الجرد"),
        .category = QString::fromUtf8("التصنيف"),
        .products = QString::fromUtf8("المنتجات"),
        .chosenProducts = ArabicCount{.zero = QString::fromUtf8("%1 المنتجات"),
                                      .one = QString::fromUtf8("%1 المنتجات"),
                                      .two = QString::fromUtf8("%1 المنتجات"),
                                      .few = QString::fromUtf8("%1 المنتجات"),
                                      .many = QString::fromUtf8("%1 المنتجات"),
                                      .other = QString::fromUtf8("%1 المنتجات")},
        .noProducts = QString::fromUtf8("لا توجد منتجات"),
        .notesOptional = QString::fromUtf8("ملاحظات (اختياري)"),
        .startCount = QString::fromUtf8("بدء العد"),
        .created = QString::fromUtf8("تم إنشاء الجرد بنجاح"),
        .countItems = QString::fromUtf8("عد العناصر"),
        .scanBarcode = QString::fromUtf8("مسح الباركود"),
        .cancelStockTake = QString::fromUtf8("إلغاء الجرد"),
        .systemQtyLine = QString::fromUtf8("الكمية بالنظام: %1"),
        .totalItems = QString::fromUtf8("إجمالي العناصر"),
        .matched = QString::fromUtf8("متطابق"),
        .withVariance = QString::fromUtf8("مع فروقات"),
        .completeStockTake = QString::fromUtf8("إكمال الجرد"),
        .completeQuestion = QString::fromUtf8(
            "هل أنت متأكد من إكمال هذا الجرد؟ سيتم تحديث كميات المنتجات لتطابق الكميات المعدودة."),
        .uncountedLines =
            ArabicCount{
                .zero = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                          "بالنظام). إذا كانت الكمية الفعلية صفر فتابع."),
                .one = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                         "بالنظام). إذا كانت الكمية الفعلية صفر فتابع."),
                .two = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                         "بالنظام). إذا كانت الكمية الفعلية صفر فتابع."),
                .few = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                         "بالنظام). إذا كانت الكمية الفعلية صفر فتابع."),
                .many = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                          "بالنظام). إذا كانت الكمية الفعلية صفر فتابع."),
                .other = QString::fromUtf8("%1 عنصر لم يتم عدّه (الكمية المعدودة = 0 رغم وجود كمية "
                                           "بالنظام). إذا كانت الكمية الفعلية صفر فتابع.")},
        .completedMessage = QString::fromUtf8("تم إكمال الجرد بنجاح"),
        .cancelQuestion = QString::fromUtf8("هل أنت متأكد من إلغاء هذا الجرد؟"),
        .increase = QString::fromUtf8("زيادة واحد"),
        .decrease = QString::fromUtf8("إنقاص واحد"),
        .report = QString::fromUtf8("تقرير الجرد"),
        .matchedItems = QString::fromUtf8("عناصر متطابقة"),
        .varianceItems = QString::fromUtf8("عناصر بفروقات"),
        .totalVariance = QString::fromUtf8("إجمالي الفرق"),
        .surplus = QString::fromUtf8("فائض"),
        .shortage = QString::fromUtf8("عجز"),
        .allChip = QString::fromUtf8("إجمالي العناصر (%1)"),
        .matchedChip = QString::fromUtf8("متطابق (%1)"),
        .varianceChip = QString::fromUtf8("مع فروقات (%1)"),
        .systemQty = QString::fromUtf8("الكمية بالنظام"),
        .countedQty = QString::fromUtf8("الكمية المعدودة"),
        .variance = QString::fromUtf8("الفرق"),
        .dateLine = QString::fromUtf8("التاريخ: %1"),
    };
    // Built on the first call only; C++ makes simultaneous first calls wait for that one object
    // and share it.
    return texts;
}

// The two languages are separate objects, so a reference taken here does not follow a later change
// of language; code that has to follow it must call current() again.
const StockTakeTexts& StockTakeTexts::current() {
    return textsInForce<StockTakeTexts>();
}

// The codes are compared exactly, case included: "product" on the English set gives "By Product",
// while "Product" falls through to the full count. scopeHue and scopeIcon in stock_take_rules test
// the same two codes, so a new scope needs a branch there as well.
QString StockTakeTexts::scopeLabel(const QString& scopeType) const {
    if (scopeType == QLatin1String("category"))
        return countByCategory;
    if (scopeType == QLatin1String("product"))
        return countByProduct;
    // Reached by an empty or unknown code too, so an unexpected scope still gets a label.
    return fullCount;
}
