/*
 * Supplies the wording of the returns screens in English and Arabic, and turns a stored refund
 * method into the label shown for it. Each language is one constant table of strings, built the
 * first time it is asked for and then shared by reference. Callers that follow the application's
 * language go through current(), while english() and arabic() give a fixed one. The status table
 * of returns reaches the three status words through pointers to members, so the same row serves
 * either language. A label lookup reads the table it is called on, so its language is that of the
 * object and not necessarily the one in force.
 */
#include "features/returns/data/return_texts.h"

#include "core/l10n/language_texts.h"

// The table lives in a function-local static, so it is built once, on the first call, even if
// several threads make that call together. Building it on demand also keeps it independent of the
// order in which static objects of other source files are initialised.
const ReturnTexts& ReturnTexts::english() {
    // Designated initialisers must follow the order in which the members are declared, so a new
    // text goes at the same place here, in the Arabic table and in the struct. A member left out
    // would still compile and be an empty string. Texts split over two literals are joined as they
    // stand, so the space ending the first piece ("Stock ") has to stay. The %1 in notAccepted is
    // a QString::arg placeholder for the reason.
    static const ReturnTexts texts{
        .draft = QStringLiteral("Draft"),
        .approved = QStringLiteral("Approved"),
        .reversed = QStringLiteral("Reversed"),
        .viewAll = QStringLiteral("View All"),
        .salesReturns = QStringLiteral("Sales Returns"),
        .purchaseReturns = QStringLiteral("Purchase Returns"),
        .noSalesReturns = QStringLiteral("No sales returns found"),
        .noPurchaseReturns = QStringLiteral("No purchase returns found"),
        .newReturn = QStringLiteral("New Return"),
        .error = QStringLiteral("Error"),
        .retry = QStringLiteral("Retry"),
        .createSalesReturn = QStringLiteral("Create Sales Return"),
        .createPurchaseReturn = QStringLiteral("Create Purchase Return"),
        .customer = QStringLiteral("Customer"),
        .selectCustomer = QStringLiteral("Select Customer"),
        .noCustomers = QStringLiteral("No customers found"),
        .supplier = QStringLiteral("Supplier"),
        .selectSupplier = QStringLiteral("Select Supplier"),
        .noSuppliers = QStringLiteral("No suppliers found"),
        .returnDate = QStringLiteral("Return Date"),
        .loadFromOrder = QStringLiteral("Load from Order"),
        .refundMethod = QStringLiteral("Refund Method"),
        .cash = QStringLiteral("Cash"),
        .bank = QStringLiteral("Bank"),
        .receivable = QStringLiteral("Receivable"),
        .reason = QStringLiteral("Reason"),
        .notes = QStringLiteral("Notes"),
        .returnItems = QStringLiteral("Return Items"),
        .addItem = QStringLiteral("Add Item"),
        .nothingLeftToReturn = QStringLiteral("Nothing is left to return on this sale"),
        .removeItem = QStringLiteral("Remove"),
        .returnTotal = QStringLiteral("Return Total"),
        .save = QStringLiteral("Save"),
        .approveReturn = QStringLiteral("Approve Return"),
        .returnCreated = QStringLiteral("Return created successfully"),
        .returnApproved = QStringLiteral("Return approved successfully"),
        .search = QStringLiteral("Search"),
        .noProducts = QStringLiteral("No products found"),
        .inStock = QStringLiteral("In Stock"),
        .quantity = QStringLiteral("Quantity"),
        .price = QStringLiteral("Price"),
        .cancel = QStringLiteral("Cancel"),
        .add = QStringLiteral("Add"),
        .orders = QStringLiteral("Orders"),
        .noData = QStringLiteral("No data available"),
        .reverseReturn = QStringLiteral("Reverse Return"),
        .returnReversed = QStringLiteral("Return reversed successfully"),
        .approveQuestion = QStringLiteral("Are you sure you want to approve this return? Stock "
                                          "will be updated accordingly."),
        .reverseQuestion = QStringLiteral("Are you sure you want to reverse this return? Its "
                                          "stock changes will be undone."),
        .confirm = QStringLiteral("Confirm"),
        .notAccepted = QStringLiteral("Not accepted by the server: %1"),
        .notAcceptedMark = QStringLiteral("Not accepted"),
        .deleteReturn = QStringLiteral("Delete Return"),
        .deleteQuestion = QStringLiteral("The server did not accept this return. Delete it from "
                                         "this device? Any stock it moved here is put back."),
        .deleteLabel = QStringLiteral("Delete"),
        .returnDeleted = QStringLiteral("Return deleted"),
    };
    // A reference is enough because the static outlives the call; callers share this one object
    // and copy nothing.
    return texts;
}

// Built on first use and shared like the English table, but independent of it: asking for one
// language doesn't construct the other.
const ReturnTexts& ReturnTexts::arabic() {
    // Nothing falls back to English here, so each text needs its own entry. Wording can't serve as
    // a key: removeItem and deleteLabel differ in English ("Remove", "Delete") but are the same
    // word here. A translation of notAccepted has to keep its %1, or the reason has no place to
    // go.
    static const ReturnTexts texts{
        .draft = QStringLiteral("مسودة"),
        .approved = QStringLiteral("معتمد"),
        .reversed = QStringLiteral("معكوس"),
        .viewAll = QStringLiteral("عرض الكل"),
        .salesReturns = QStringLiteral("مرتجعات المبيعات"),
        .purchaseReturns = QStringLiteral("مرتجعات المشتريات"),
        .noSalesReturns = QStringLiteral("لا توجد مرتجعات مبيعات"),
        .noPurchaseReturns = QStringLiteral("لا توجد مرتجعات مشتريات"),
        .newReturn = QStringLiteral("مرتجع جديد"),
        .error = QStringLiteral("خطأ"),
        .retry = QStringLiteral("إعادة المحاولة"),
        .createSalesReturn = QStringLiteral("إنشاء مرتجع مبيعات"),
        .createPurchaseReturn = QStringLiteral("إنشاء مرتجع مشتريات"),
        .customer = QStringLiteral("عميل"),
        .selectCustomer = QStringLiteral("اختر عميل"),
        .noCustomers = QStringLiteral("لا يوجد عملاء"),
        .supplier = QStringLiteral("مورد"),
        .selectSupplier = QStringLiteral("اختر مورد"),
        .noSuppliers = QStringLiteral("لا يوجد موردون"),
        .returnDate = QStringLiteral("تاريخ المرتجع"),
        .loadFromOrder = QStringLiteral("تحميل من طلب"),
        .refundMethod = QStringLiteral("طريقة الاسترداد"),
        .cash = QStringLiteral("نقدي"),
        .bank = QStringLiteral("بنكي"),
        .receivable = QStringLiteral("ذمة"),
        .reason = QStringLiteral("السبب"),
        .notes = QStringLiteral("ملاحظات"),
        .returnItems = QStringLiteral("عناصر المرتجع"),
        .addItem = QStringLiteral("إضافة عنصر"),
        .nothingLeftToReturn = QStringLiteral("لم يبقَ شيء لإرجاعه من هذا البيع"),
        .removeItem = QStringLiteral("حذف"),
        .returnTotal = QStringLiteral("إجمالي المرتجع"),
        .save = QStringLiteral("حفظ"),
        .approveReturn = QStringLiteral("اعتماد المرتجع"),
        .returnCreated = QStringLiteral("تم إنشاء المرتجع بنجاح"),
        .returnApproved = QStringLiteral("تم اعتماد المرتجع بنجاح"),
        .search = QStringLiteral("بحث"),
        .noProducts = QStringLiteral("لا توجد منتجات"),
        .inStock = QStringLiteral("متوفر"),
        .quantity = QStringLiteral("الكمية"),
        .price = QStringLiteral("السعر"),
        .cancel = QStringLiteral("إلغاء"),
        .add = QStringLiteral("إضافة"),
        .orders = QStringLiteral("الطلبات"),
        .noData = QStringLiteral("لا توجد بيانات"),
        .reverseReturn = QStringLiteral("عكس المرتجع"),
        .returnReversed = QStringLiteral("تم عكس المرتجع بنجاح"),
        .approveQuestion =
            QStringLiteral("هل أنت متأكد من اعتماد هذا المرتجع؟ سيتم تحديث المخزون وفقاً لذلك."),
        .reverseQuestion =
            QStringLiteral("هل أنت متأكد من عكس هذا المرتجع؟ سيتم التراجع عن تغييرات المخزون."),
        .confirm = QStringLiteral("تأكيد"),
        .notAccepted = QStringLiteral("لم يقبله الخادم: %1"),
        .notAcceptedMark = QStringLiteral("غير مقبول"),
        .deleteReturn = QStringLiteral("حذف المرتجع"),
        .deleteQuestion = QStringLiteral("لم يقبل الخادم هذا المرتجع. هل تريد حذفه من هذا "
                                         "الجهاز؟ ستُعاد أي كميات حرّكها في المخزون."),
        .deleteLabel = QStringLiteral("حذف"),
        .returnDeleted = QStringLiteral("تم حذف المرتجع"),
    };
    return texts;
}

const ReturnTexts& ReturnTexts::current() {
    // Only the type is passed, so the choice of language rests wholly with the shared helper and
    // no language setting is kept here.
    return textsInForce<ReturnTexts>();
}

// Maps the stored code to a member of this table: "bank" gives "Bank" on english() and its Arabic
// word on arabic(). The result is a QString by value, which shares its data until changed, so it
// doesn't depend on the table or the argument staying alive.
QString ReturnTexts::refundMethodLabel(const QString& method) const {
    // The comparison is exact and case-sensitive, as these are stored codes and not display words:
    // "cash" is translated, while "Cash" falls through to the end.
    if (method == QLatin1String("cash"))
        return cash;
    if (method == QLatin1String("bank"))
        return bank;
    if (method == QLatin1String("receivable"))
        return receivable;
    // An unknown code shows as itself rather than as a blank, as an unknown return status does in
    // the list. An empty method, which a purchase return may carry, therefore gives an empty
    // label.
    return method;
}
