/*
 * Declares the object that hands out interface texts in one of two languages, together with the
 * functions that choose it from a QLocale. The object's state is its language alone; the wordings
 * live in a table in the source file, and the private Text enum numbers its rows. Callers can't
 * reach the table or a key directly, only the getters, which keeps row numbers out of the rest of
 * the program. The usual path runs from a locale through lookupAppLocalizations to an object, and
 * from there to a getter.
 */
#pragma once

#include <QLocale>
#include <QString>

#include <array>
#include <stdexcept>

// The texts of the user interface in English and Arabic. Screens ask for a
// text by its getter; each screen adds the texts it shows.
class AppLocalizations {
public:
    // The code tests for arabic and treats anything else as English. A third value would therefore
    // compile and quietly show English, read left to right, until text(), items(), languageCode()
    // and isRightToLeft() each learn about it.
    enum class Language { arabic, english };

    // Explicit, so that a bare Language is not taken for a set of texts by accident. There is no
    // default constructor: an object can't exist without a chosen language.
    explicit AppLocalizations(Language language)
        : m_language(language) {}

    Language language() const { return m_language; }
    // "ar" or "en".
    QString languageCode() const;
    // Follows the language of this object, not the default QLocale that readingArabic() asks, so
    // the two can differ when the object was made for another locale.
    bool isRightToLeft() const { return m_language == Language::arabic; }

    // The count in the digits 0 to 9, a blank and the word for items.
    QString items(int count) const;

    // From here on there is one getter for each value of Text, with the same name and in the same
    // order. Each returns a new QString in the object's language; keeping such a string across a
    // change of language keeps the old wording.
    QString accountingEntryPreview() const;
    QString accountName() const;
    QString accountsPayable() const;
    QString approved() const;
    QString approveImmediately() const;
    QString approveImmediatelyDesc() const;
    QString balanced() const;
    QString cancel() const;
    QString cancelled() const;
    QString category() const;
    QString completed() const;
    QString confirmed() const;
    QString contraVoucher() const;
    QString countByCategory() const;
    QString countByProduct() const;
    QString createInvoice() const;
    QString credit() const;
    QString debit() const;
    QString delivered() const;
    QString description() const;
    QString difference() const;
    QString draft() const;
    QString editCartItem() const;
    QString fullInventoryCount() const;
    QString grandTotal() const;
    QString inProgress() const;
    QString inventory() const;
    QString journalEntry() const;
    QString journalVoucher() const;
    QString loading() const;
    QString narration() const;
    QString newVoucher() const;
    QString orderDate() const;
    QString orderItems() const;
    QString outstandingBalance() const;
    QString owes() const;
    QString paid() const;
    QString paidAmount() const;
    QString paidAmountHint() const;
    QString payment() const;
    QString paymentVoucher() const;
    QString pending() const;
    QString poNumber() const;
    QString price() const;
    QString priceFirstNote() const;
    QString processing() const;
    QString productName() const;
    QString purchaseInvoice() const;
    QString purchaseInvoiceDesc() const;
    QString purchaseOrderDetails() const;
    QString quantity() const;
    QString quantityFirstNote() const;
    QString quickPayment() const;
    QString quickPaymentDesc() const;
    QString quickReceipt() const;
    QString quickReceiptDesc() const;
    QString receiptVoucher() const;
    QString refund() const;
    QString reversed() const;
    QString save() const;
    QString selectCustomer() const;
    QString selectSupplier() const;
    QString settled() const;
    QString supplier() const;
    QString supplierPayment() const;
    QString supplierPaymentDesc() const;
    QString suppliersWithDues() const;
    QString systemQty() const;
    QString total() const;
    QString totalCredit() const;
    QString totalDebit() const;
    QString totalLinePrice() const;
    QString totalOutstanding() const;
    QString unitPriceLabel() const;
    QString vatInput() const;
    QString voucherDate() const;
    QString voucherItems() const;

private:
    // Index into the text table; one entry per getter.
    enum class Text {
        // The first value must stay 0, as it is used as the index of the first row. The values
        // carry no explicit numbers, so inserting one moves all that follow: a new value placed
        // before accountName makes accountName 2 instead of 1, and the table needs its new row at
        // that same place. The numbers are therefore not fit for storing outside the program.
        accountingEntryPreview,
        accountName,
        accountsPayable,
        approved,
        approveImmediately,
        approveImmediatelyDesc,
        balanced,
        cancel,
        cancelled,
        category,
        completed,
        confirmed,
        contraVoucher,
        countByCategory,
        countByProduct,
        createInvoice,
        credit,
        debit,
        delivered,
        description,
        difference,
        draft,
        editCartItem,
        fullInventoryCount,
        grandTotal,
        inProgress,
        inventory,
        journalEntry,
        journalVoucher,
        loading,
        narration,
        newVoucher,
        orderDate,
        orderItems,
        outstandingBalance,
        owes,
        paid,
        paidAmount,
        paidAmountHint,
        payment,
        paymentVoucher,
        pending,
        poNumber,
        price,
        priceFirstNote,
        processing,
        productName,
        purchaseInvoice,
        purchaseInvoiceDesc,
        purchaseOrderDetails,
        quantity,
        quantityFirstNote,
        quickPayment,
        quickPaymentDesc,
        quickReceipt,
        quickReceiptDesc,
        receiptVoucher,
        refund,
        reversed,
        save,
        selectCustomer,
        selectSupplier,
        settled,
        supplier,
        supplierPayment,
        supplierPaymentDesc,
        suppliersWithDues,
        systemQty,
        total,
        totalCredit,
        totalDebit,
        totalLinePrice,
        totalOutstanding,
        unitPriceLabel,
        vatInput,
        voucherDate,
        // The last value is 76, which matches a table of 77 rows. A value added after it without a
        // new row would index past the end of the table.
        voucherItems,
    };

    // Private because Text is private too: a caller outside the class can neither name a key nor
    // cast its way to a row through this method.
    QString text(Text key) const;

    // Set by the constructor and changed by no method; another language takes another object or an
    // assignment.
    Language m_language;
};

// A locale outside Arabic and English was asked for.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Supported languages, in order: Arabic, English. Only the language counts;
// a country or script part is ignored.
bool isSupportedLocale(const QLocale& locale);
// The table for a locale; throws UnsupportedLocaleError for any other language.
AppLocalizations lookupAppLocalizations(const QLocale& locale);
