#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The two records a sale starts from: the main cash account and the default
// cash customer.
class CheckoutLookups {
public:
    explicit CheckoutLookups(AppDatabase& db);

    // The account whose role is "main_cash", active or not; none when no
    // account has the role; of several, the one AccountRepository::
    // selectRoleHolder takes.
    QCoro::Task<std::optional<Account>> mainCashAccount();
    static std::optional<Account> selectMainCashAccount(Session& session);

    // The first customer by name whose name, ignoring case, contains
    // "نقدي", "cash customer" or "cash_customer"; none when no customer does.
    QCoro::Task<std::optional<Contact>> defaultCashCustomer();
    static std::optional<Contact> selectDefaultCashCustomer(Session& session);

private:
    AppDatabase& m_db;
};
