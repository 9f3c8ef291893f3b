/*
 * Turns a getter call on an AppLocalizations object into the English or Arabic wording of one
 * interface text. The wordings sit in one constant table; a getter passes its own Text key to
 * text(), which takes the key as the row and the object's language as the column. items() stands
 * apart, as it builds its text from a number and a word kept outside the table.
 * lookupAppLocalizations chooses the language from a QLocale and refuses languages other than
 * these two. A new text needs a Text value, a row at the same position, a larger row count and a
 * getter.
 */
#include "core/l10n/app_localizations.h"

namespace {

// One row of the table: the same text in both languages, as UTF-8 bytes. The pointers refer to
// string literals, so nothing is allocated or freed, and text() does the decoding on each call.
struct TextPair {
    const char* english;
    const char* arabic;
};

// Rows stand in the order of AppLocalizations::Text, and nothing but that order ties a row to its
// key; the name after each row is there for the reader. If the accountName row were dropped,
// accountName() would use row 1 and return "Accounts Payable", and each later getter would be one
// row off as well. The size does not reveal this: with 77 kept and a row too few, the last pair is
// filled with null pointers and the build still passes. A row too many does fail the build.
constexpr std::array<TextPair, 77> textTable{{
    {"Accounting Entry Preview", "معاينة القيد المحاسبي"}, // accountingEntryPreview
    {"Account Name", "اسم الحساب"},                        // accountName
    {"Accounts Payable", "ذمم الموردين"},                  // accountsPayable
    {"Approved", "معتمد"},                                 // approved
    {"Approve Immediately", "اعتماد فوري"},                // approveImmediately
    {"Approve and update account balances now",
     "اعتماد القيد وتحديث أرصدة الحسابات الآن"}, // approveImmediatelyDesc
    {"Balanced", "متوازن"},                      // balanced
    {"Cancel", "إلغاء"},                         // cancel
    {"Cancelled", "ملغي"},                       // cancelled
    {"Category", "التصنيف"},                     // category
    {"Completed", "مكتمل"},                      // completed
    {"Confirmed", "مؤكد"},                       // confirmed
    {"Contra", "قيد عكسي"},                      // contraVoucher
    {"By Category", "حسب التصنيف"},              // countByCategory
    {"By Product", "حسب المنتج"},                // countByProduct
    {"Create Invoice", "إنشاء فاتورة"},          // createInvoice
    {"Credit", "دائن"},                          // credit
    {"Debit", "مدين"},                           // debit
    {"Delivered", "تم التسليم"},                 // delivered
    {"Description", "الوصف"},                    // description
    {"Difference", "الفرق"},                     // difference
    {"Draft", "مسودة"},                          // draft
    {"Edit Cart Item", "تعديل عنصر السلة"},      // editCartItem
    {"Full Count", "جرد كامل"},                  // fullInventoryCount
    {"Grand Total", "الإجمالي النهائي"},         // grandTotal
    {"In Progress", "قيد التنفيذ"},              // inProgress
    {"Inventory", "المخزون"},                    // inventory
    {"Journal Entry", "قيد يومية"},              // journalEntry
    {"Journal", "قيد يومية"},                    // journalVoucher
    {"Loading...", "جاري التحميل..."},           // loading
    {"Narration", "البيان"},                     // narration
    {"New Voucher", "قيد جديد"},                 // newVoucher
    {"Date", "التاريخ"},                         // orderDate
    {"Items", "عناصر الطلب"},                    // orderItems
    {"Outstanding Balance", "الرصيد المستحق"},   // outstandingBalance
    {"Owes", "مستحق"},                           // owes
    {"Paid", "مدفوع"},                           // paid
    {"Paid Amount", "المبلغ المدفوع"},           // paidAmount
    {"Enter the amount paid upfront. Leave 0 to pay later.",
     "أدخل المبلغ المدفوع مقدماً. اترك 0 للدفع لاحقاً."}, // paidAmountHint
    {"Payment", "الدفع"},                               // payment
    {"Payment", "سند صرف"},                             // paymentVoucher
    {"Pending", "قيد الانتظار"},                        // pending
    {"PO Number", "رقم أمر الشراء"},                    // poNumber
    {"Price", "السعر"},                                 // price
    {"Quantity will be auto-calculated from total price.",
     "سيتم حساب الكمية تلقائياً من السعر الإجمالي."}, // priceFirstNote
    {"Processing", "قيد المعالجة"},                  // processing
    {"Product Name", "اسم المنتج"},                  // productName
    {"Purchase Invoice", "فاتورة مشتريات"},          // purchaseInvoice
    {"Convert an approved PO into stock and accounting entries",
     "تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية"},                      // purchaseInvoiceDesc
    {"Purchase Order Details", "تفاصيل أمر الشراء"},                       // purchaseOrderDetails
    {"Quantity", "الكمية"},                                                // quantity
    {"Total = Unit Price × Quantity.", "الإجمالي = سعر الوحدة × الكمية."}, // quantityFirstNote
    {"Quick Payment", "سند صرف سريع"},                                     // quickPayment
    {"Record outgoing cash or bank payment", "تسجيل دفعة نقدية أو بنكية صادرة"}, // quickPaymentDesc
    {"Quick Receipt", "سند قبض سريع"},                                           // quickReceipt
    {"Record incoming cash or bank payment", "تسجيل دفعة نقدية أو بنكية واردة"}, // quickReceiptDesc
    {"Receipt", "سند قبض"},                                                      // receiptVoucher
    {"Refund", "استرجاع"},                                                       // refund
    {"Reversed", "معكوس"},                                                       // reversed
    {"Save", "حفظ"},                                                             // save
    {"Select Customer", "اختر عميل"},                                            // selectCustomer
    {"Select Supplier", "اختر مورد"},                                            // selectSupplier
    {"Settled", "مسدد"},                                                         // settled
    {"Supplier", "مورد"},                                                        // supplier
    {"Supplier Payment", "دفعة مورد"},                                           // supplierPayment
    {"Record payment to a supplier to reduce outstanding balance",
     "تسجيل دفعة لمورد لتخفيض الرصيد المستحق"},   // supplierPaymentDesc
    {"suppliers with dues", "موردون بمستحقات"},   // suppliersWithDues
    {"System Qty", "الكمية بالنظام"},             // systemQty
    {"Total", "الإجمالي"},                        // total
    {"Total Credit", "إجمالي الدائن"},            // totalCredit
    {"Total Debit", "إجمالي المدين"},             // totalDebit
    {"Total Line Price", "السعر الإجمالي للبند"}, // totalLinePrice
    {"Total Outstanding", "إجمالي المستحقات"},    // totalOutstanding
    {"Unit Price", "سعر الوحدة"},                 // unitPriceLabel
    {"VAT Input", "ضريبة المدخلات"},              // vatInput
    {"Voucher Date", "تاريخ القيد"},              // voucherDate
    {"Voucher Items", "بنود القيد"},              // voucherItems
}};

} // namespace

// Gives the bare language without a country part, so an object made for the locale ar_EG answers
// "ar". The "en" form is also the exact code that textsForLanguage compares with.
QString AppLocalizations::languageCode() const {
    return m_language == Language::arabic ? QStringLiteral("ar") : QStringLiteral("en");
}

// The single place where the getters meet the table. The enum values count up from 0, so the cast
// yields the row number: Text::approved is 3 and picks the fourth row, "Approved" or "معتمد". The
// index is not checked at run time; it stays in range because the getters pass named Text values
// and the table has a row for each of them.
QString AppLocalizations::text(Text key) const {
    const TextPair& pair = textTable[static_cast<std::size_t>(key)];
    // Decoding as UTF-8 matters for the English column too: the × in quantityFirstNote lies
    // outside ASCII. Each call builds a new QString, so the caller owns the result and it doesn't
    // change with the object.
    return QString::fromUtf8(m_language == Language::arabic ? pair.arabic : pair.english);
}

// Joins the number and the word with one blank: items(12) gives "12 items" in English and "12
// منتجات" in Arabic. The word depends on the language alone, not on the count; CountedText is the
// type that chooses a form by the count.
QString AppLocalizations::items(int count) const {
    // These two words are not rows of textTable, so a change of wording there does not reach them,
    // and orderItems() has a text of its own.
    const QString word =
        m_language == Language::arabic ? QStringLiteral("منتجات") : QStringLiteral("items");
    return QString::number(count) + QLatin1Char(' ') + word;
}

// The getters from here to voucherItems() work alike: each names one key and leaves the choice of
// language to text(). They take no arguments and fill in no placeholders, so what the table holds
// is shown as it stands.
QString AppLocalizations::accountingEntryPreview() const {
    return text(Text::accountingEntryPreview);
}

QString AppLocalizations::accountName() const {
    return text(Text::accountName);
}

QString AppLocalizations::accountsPayable() const {
    return text(Text::accountsPayable);
}

QString AppLocalizations::approved() const {
    return text(Text::approved);
}

QString AppLocalizations::approveImmediately() const {
    return text(Text::approveImmediately);
}

// The longer explanation that goes with approveImmediately(). The two are separate rows, so a
// change in what one promises, here that account balances are updated at once, has to be made in
// the other by hand.
QString AppLocalizations::approveImmediatelyDesc() const {
    return text(Text::approveImmediatelyDesc);
}

QString AppLocalizations::balanced() const {
    return text(Text::balanced);
}

// The command to cancel; cancelled() is the state that results. English and Arabic both use
// different words for the two, so they cannot stand in for each other.
QString AppLocalizations::cancel() const {
    return text(Text::cancel);
}

QString AppLocalizations::cancelled() const {
    return text(Text::cancelled);
}

QString AppLocalizations::category() const {
    return text(Text::category);
}

QString AppLocalizations::completed() const {
    return text(Text::completed);
}

QString AppLocalizations::confirmed() const {
    return text(Text::confirmed);
}

// The English is just "Contra", while the Arabic row names the entry in full. The voucher getters
// differ in this way between the languages, so a caller shouldn't add a word such as "Voucher" to
// what it gets.
QString AppLocalizations::contraVoucher() const {
    return text(Text::contraVoucher);
}

QString AppLocalizations::countByCategory() const {
    return text(Text::countByCategory);
}

QString AppLocalizations::countByProduct() const {
    return text(Text::countByProduct);
}

QString AppLocalizations::createInvoice() const {
    return text(Text::createInvoice);
}

QString AppLocalizations::credit() const {
    return text(Text::credit);
}

QString AppLocalizations::debit() const {
    return text(Text::debit);
}

QString AppLocalizations::delivered() const {
    return text(Text::delivered);
}

QString AppLocalizations::description() const {
    return text(Text::description);
}

QString AppLocalizations::difference() const {
    return text(Text::difference);
}

QString AppLocalizations::draft() const {
    return text(Text::draft);
}

QString AppLocalizations::editCartItem() const {
    return text(Text::editCartItem);
}

QString AppLocalizations::fullInventoryCount() const {
    return text(Text::fullInventoryCount);
}

QString AppLocalizations::grandTotal() const {
    return text(Text::grandTotal);
}

// One of three similar states with texts of their own: this one, pending() and processing(). The
// Arabic keeps them apart as well, with قيد التنفيذ, قيد الانتظار and قيد المعالجة.
QString AppLocalizations::inProgress() const {
    return text(Text::inProgress);
}

QString AppLocalizations::inventory() const {
    return text(Text::inventory);
}

QString AppLocalizations::journalEntry() const {
    return text(Text::journalEntry);
}

// Shares its Arabic wording with journalEntry(), while the English differs: "Journal" here,
// "Journal Entry" there. The rows must stay separate, since merging them would change one of the
// English texts.
QString AppLocalizations::journalVoucher() const {
    return text(Text::journalVoucher);
}

QString AppLocalizations::loading() const {
    return text(Text::loading);
}

QString AppLocalizations::narration() const {
    return text(Text::narration);
}

QString AppLocalizations::newVoucher() const {
    return text(Text::newVoucher);
}

// Despite the getter's name the text is plain "Date" in both languages; voucherDate() is the one
// that names what the date belongs to.
QString AppLocalizations::orderDate() const {
    return text(Text::orderDate);
}

// The English says "Items" alone, and the Arabic says items of the order, so the text suits an
// order and not a general list.
QString AppLocalizations::orderItems() const {
    return text(Text::orderItems);
}

QString AppLocalizations::outstandingBalance() const {
    return text(Text::outstandingBalance);
}

QString AppLocalizations::owes() const {
    return text(Text::owes);
}

QString AppLocalizations::paid() const {
    return text(Text::paid);
}

QString AppLocalizations::paidAmount() const {
    return text(Text::paidAmount);
}

// The text tells the user that 0 is a valid entry and means paying later. It therefore has to
// agree with how the form that shows it treats a zero amount.
QString AppLocalizations::paidAmountHint() const {
    return text(Text::paidAmountHint);
}

QString AppLocalizations::payment() const {
    return text(Text::payment);
}

// Reads "Payment" in English, the same as payment(), but in Arabic this is the payment voucher,
// سند صرف, and payment() is الدفع. Swapping the two getters shows no difference in English and a
// wrong text in Arabic.
QString AppLocalizations::paymentVoucher() const {
    return text(Text::paymentVoucher);
}

QString AppLocalizations::pending() const {
    return text(Text::pending);
}

QString AppLocalizations::poNumber() const {
    return text(Text::poNumber);
}

QString AppLocalizations::price() const {
    return text(Text::price);
}

// Describes the direction in which the total price is given and the quantity follows from it, as
// with a total of 50 at a unit price of 10 giving 5. quantityFirstNote() describes the opposite
// direction.
QString AppLocalizations::priceFirstNote() const {
    return text(Text::priceFirstNote);
}

QString AppLocalizations::processing() const {
    return text(Text::processing);
}

QString AppLocalizations::productName() const {
    return text(Text::productName);
}

QString AppLocalizations::purchaseInvoice() const {
    return text(Text::purchaseInvoice);
}

QString AppLocalizations::purchaseInvoiceDesc() const {
    return text(Text::purchaseInvoiceDesc);
}

QString AppLocalizations::purchaseOrderDetails() const {
    return text(Text::purchaseOrderDetails);
}

QString AppLocalizations::quantity() const {
    return text(Text::quantity);
}

// States the formula with the multiplication sign inside the text: a unit price of 10 and a
// quantity of 5 make a total of 50.
QString AppLocalizations::quantityFirstNote() const {
    return text(Text::quantityFirstNote);
}

QString AppLocalizations::quickPayment() const {
    return text(Text::quickPayment);
}

QString AppLocalizations::quickPaymentDesc() const {
    return text(Text::quickPaymentDesc);
}

QString AppLocalizations::quickReceipt() const {
    return text(Text::quickReceipt);
}

QString AppLocalizations::quickReceiptDesc() const {
    return text(Text::quickReceiptDesc);
}

QString AppLocalizations::receiptVoucher() const {
    return text(Text::receiptVoucher);
}

QString AppLocalizations::refund() const {
    return text(Text::refund);
}

QString AppLocalizations::reversed() const {
    return text(Text::reversed);
}

QString AppLocalizations::save() const {
    return text(Text::save);
}

QString AppLocalizations::selectCustomer() const {
    return text(Text::selectCustomer);
}

QString AppLocalizations::selectSupplier() const {
    return text(Text::selectSupplier);
}

// The counterpart of owes(): this text marks a balance with nothing left to pay, the other a
// balance still due.
QString AppLocalizations::settled() const {
    return text(Text::settled);
}

QString AppLocalizations::supplier() const {
    return text(Text::supplier);
}

QString AppLocalizations::supplierPayment() const {
    return text(Text::supplierPayment);
}

QString AppLocalizations::supplierPaymentDesc() const {
    return text(Text::supplierPaymentDesc);
}

// The English starts in lower case, unlike the other rows, so it reads as part of a longer line
// and not as a heading.
QString AppLocalizations::suppliersWithDues() const {
    return text(Text::suppliersWithDues);
}

QString AppLocalizations::systemQty() const {
    return text(Text::systemQty);
}

QString AppLocalizations::total() const {
    return text(Text::total);
}

QString AppLocalizations::totalCredit() const {
    return text(Text::totalCredit);
}

QString AppLocalizations::totalDebit() const {
    return text(Text::totalDebit);
}

QString AppLocalizations::totalLinePrice() const {
    return text(Text::totalLinePrice);
}

QString AppLocalizations::totalOutstanding() const {
    return text(Text::totalOutstanding);
}

QString AppLocalizations::unitPriceLabel() const {
    return text(Text::unitPriceLabel);
}

QString AppLocalizations::vatInput() const {
    return text(Text::vatInput);
}

QString AppLocalizations::voucherDate() const {
    return text(Text::voucherDate);
}

QString AppLocalizations::voucherItems() const {
    return text(Text::voucherItems);
}

// Accepts exactly the languages that lookupAppLocalizations has a branch for, so a caller can ask
// here first and avoid the exception. A language added to one of the two functions must be added
// to the other.
bool isSupportedLocale(const QLocale& locale) {
    return locale.language() == QLocale::Arabic || locale.language() == QLocale::English;
}

// Returns a small object by value that holds the language and no texts, so it is cheap to make and
// copy. ar_EG and ar_SA give equal results, as only the language part is compared.
AppLocalizations lookupAppLocalizations(const QLocale& locale) {
    if (locale.language() == QLocale::Arabic)
        return AppLocalizations(AppLocalizations::Language::arabic);
    if (locale.language() == QLocale::English)
        return AppLocalizations(AppLocalizations::Language::english);
    // There is no fallback language here, unlike textsInForce, which gives Arabic for a language
    // it does not know. The message carries the full locale name, such as fr_FR, and is turned
    // into a std::string because std::invalid_argument takes one.
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
            .arg(locale.name())
            .toStdString());
}
