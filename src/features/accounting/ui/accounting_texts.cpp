/*
 * Supplies the two fixed sets of accounting texts and picks the one in force. Each set is built on
 * first use and lives until the program ends, so references to it stay valid.
 */
#include "features/accounting/ui/accounting_texts.h"

#include "core/l10n/language_texts.h"

const AccountingTexts& AccountingTexts::english() {
    // Fields must be named in the header's order, and one left out would silently be an empty
    // string, so add new texts to both languages.
    static const AccountingTexts texts{
        .draft = QStringLiteral("Draft"),
        .approved = QStringLiteral("Approved"),
        .reversed = QStringLiteral("Reversed"),
        .voucherBeingSynced =
            QStringLiteral("This voucher is being synced; try again in a moment."),
        .cashNegativeBalance = QStringLiteral("Cash account balance cannot go negative"),
    };
    return texts;
}

const AccountingTexts& AccountingTexts::arabic() {
    static const AccountingTexts texts{
        .draft = QStringLiteral("مسودة"),
        .approved = QStringLiteral("معتمد"),
        .reversed = QStringLiteral("معكوس"),
        .voucherBeingSynced = QStringLiteral("جارٍ مزامنة السند؛ حاول بعد لحظات"),
        .cashNegativeBalance = QStringLiteral("لا يمكن أن يكون رصيد حساب النقدية سالباً"),
    };
    return texts;
}

const AccountingTexts& AccountingTexts::current() {
    return textsInForce<AccountingTexts>();
}
