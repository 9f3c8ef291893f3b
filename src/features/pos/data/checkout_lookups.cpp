#include "features/pos/data/checkout_lookups.h"

#include "features/accounting/data/account_repository.h"

CheckoutLookups::CheckoutLookups(AppDatabase& db)
    : m_db(db) {}

std::optional<Account> CheckoutLookups::selectMainCashAccount(Session& session) {
    return AccountRepository::selectRoleHolder(session, AccountRepository::mainCash, false);
}

std::optional<Account> CheckoutLookups::selectReceiptAccount(Session& session,
                                                             PaymentMethod method) {
    if (method == PaymentMethod::bankTransfer)
        if (auto bank = AccountRepository::selectDefault(session, AccountRepository::mainBank))
            return bank;
    return AccountRepository::selectDefault(session, AccountRepository::mainCash);
}

SaleCashAccounts CheckoutLookups::selectSaleCashAccounts(Session& session) {
    return SaleCashAccounts{
        .named = selectMainCashAccount(session),
        .cashReceipt = selectReceiptAccount(session, PaymentMethod::cash),
        .bankReceipt = selectReceiptAccount(session, PaymentMethod::bankTransfer),
    };
}

QCoro::Task<SaleCashAccounts> CheckoutLookups::saleCashAccounts() {
    return m_db.run([](Session& s) { return selectSaleCashAccounts(s); });
}

QCoro::Task<std::optional<Contact>> CheckoutLookups::defaultCashCustomer() {
    return m_db.run([](Session& s) { return selectDefaultCashCustomer(s); });
}

std::optional<Contact> CheckoutLookups::selectDefaultCashCustomer(Session& session) {
    // LIKE ignores the case of ASCII letters, which are the only ones in the
    // markers that have a case; the underscore is escaped to stand for itself.
    const auto rows = session.select(
        Contact::table(),
        // The Arabic marker may stand in the Arabic name beside an English one.
        {.where = QStringLiteral("is_customer = 1 AND (name LIKE ?1 OR name_ar LIKE ?1 OR "
                                 "name LIKE ?2 OR name LIKE ?3 ESCAPE '\\')"),
         .args = {QStringLiteral("%%1%").arg(QString::fromUtf8("نقدي")),
                  QStringLiteral("%cash customer%"), QStringLiteral("%cash\\_customer%")},
         .orderBy = QStringLiteral("name ASC"),
         .limit = 1});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front();
}
