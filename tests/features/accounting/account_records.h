/*
 * Fills a test database with accounts and vouchers by inserting rows directly, without going
 * through a repository. Each helper makes a fresh UUID, waits for its inserts and returns the id,
 * so an account's id can be passed on as the parent of another account or as the target of a
 * voucher line.
 */
#pragma once

#include "core/db/app_database.h"
#include "support/db_test_support.h"

#include <QUuid>

// Accounts stored straight into the table, as a pull leaves them.
namespace account_records {

// Callers name just the fields that matter, and designated initializers must follow the order of
// declaration here, so moving a field can break them.
struct Seed {
    QString code;
    QString type = QStringLiteral("asset");
    std::optional<QString> parentId{};
    bool isParent = false;
    bool isSystem = false;
    bool active = true;
    QString name{};
    std::optional<QString> nameAr{};
    double balance = 0.0;
    std::optional<QString> role{};
    QString nature = QStringLiteral("debit");
};

inline QString seedAccount(AppDatabase& db, const Seed& a) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = AccountsCompanion::insert(
        id, a.code, a.name.isEmpty() ? QStringLiteral("Account ") + a.code : a.name, a.type,
        a.nature);
    row.parentId = a.parentId;
    row.isParent = a.isParent;
    row.isSystem = a.isSystem;
    row.active = a.active;
    row.nameAr = a.nameAr;
    row.currentBalance = a.balance;
    // Opening and current balance start equal, as if nothing had been posted since.
    row.openingBalance = a.balance;
    row.defaultFor = a.role;
    row.synced = true;
    await(db.insert(db.accounts(), row));
    return id;
}

// A voucher of `status` with one line of `debit` on the account, as a pull
// leaves it; gives the voucher's id.
inline QString addVoucherLine(AppDatabase& db, const QString& accountId, const QString& status,
                              double debit = 100.0) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto voucher = VouchersCompanion::insert(id, QStringLiteral("JV-") + id.left(4),
                                             QStringLiteral("JV"), QDateTime::currentDateTime());
    voucher.status = status;
    // The total matches the single line below.
    voucher.totalAmount = debit;
    await(db.insert(db.vouchers(), voucher));
    auto line = VoucherItemsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              id, accountId, QStringLiteral("Account"));
    line.debit = debit;
    await(db.insert(db.voucherItems(), line));
    return id;
}

} // namespace account_records
