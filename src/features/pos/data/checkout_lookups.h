#pragma once

#include "core/db/app_database.h"
#include "features/pos/providers/order_choices.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The accounts a sale placed now takes its money into: the one its body
// names as its cash account, and the ones its receipt voucher debits.
struct SaleCashAccounts {
    // selectMainCashAccount's.
    std::optional<Account> named{};
    // selectReceiptAccount's for cash and card, and for a bank transfer.
    std::optional<Account> cashReceipt{};
    std::optional<Account> bankReceipt{};

    const std::optional<Account>& receiptFor(PaymentMethod method) const {
        return method == PaymentMethod::bankTransfer ? bankReceipt : cashReceipt;
    }
    bool operator==(const SaleCashAccounts&) const = default;
};

// The records a sale starts from: its cash accounts and the default cash
// customer.
class CheckoutLookups {
public:
    explicit CheckoutLookups(AppDatabase& db);

    AppDatabase& database() const { return m_db; }

    // The account whose role is "main_cash", active or not; none when no
    // account has the role; of several, the one AccountRepository::
    // selectRoleHolder takes.
    static std::optional<Account> selectMainCashAccount(Session& session);
    // The active account the receipt voucher of a sale paid by `method`
    // debits: for a bank transfer the one with the role "main_bank", else
    // (and when none has it) the one with "main_cash"; none when no active
    // account holds the role.
    static std::optional<Account> selectReceiptAccount(Session& session, PaymentMethod method);
    static SaleCashAccounts selectSaleCashAccounts(Session& session);
    QCoro::Task<SaleCashAccounts> saleCashAccounts();

    // The first customer by name whose name, ignoring case, contains
    // "نقدي", "cash customer" or "cash_customer"; none when no customer does.
    QCoro::Task<std::optional<Contact>> defaultCashCustomer();
    static std::optional<Contact> selectDefaultCashCustomer(Session& session);

private:
    AppDatabase& m_db;
};
