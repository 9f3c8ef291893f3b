#pragma once

#include "core/db/app_database.h"
#include "support/await.h"

#include <QUuid>

#include <algorithm>

#include <cstdlib>
#include <ctime>

// Records the reports read, stored straight into their tables as the pulls
// and this device leave them.
namespace report_fixtures {

// Local time is Riyadh's (three hours ahead of UTC, no daylight saving) for
// both Qt and SQLite's 'localtime', so a day's edges differ from UTC's.
inline void pinTimeZone() {
    qputenv("TZ", "Asia/Riyadh");
    tzset();
}

struct AccountSeed {
    QString code;
    QString type = QStringLiteral("asset");
    QString nature = QStringLiteral("debit");
    // The stored (current) balance and the opening balance.
    double balance = 0.0;
    double opening = 0.0;
    bool active = true;
    bool isParent = false;
    std::optional<QString> role{};
    std::optional<QString> nameAr{};
};

inline QString addAccount(AppDatabase& db, const AccountSeed& a) {
    const QString id = QStringLiteral("acc-") + a.code;
    auto row = AccountsCompanion::insert(id, a.code, QStringLiteral("Account ") + a.code, a.type,
                                         a.nature);
    row.currentBalance = a.balance;
    row.openingBalance = a.opening;
    row.active = a.active;
    row.isParent = a.isParent;
    row.defaultFor = a.role;
    row.nameAr = a.nameAr;
    await(db.insert(db.accounts(), row));
    return id;
}

// A voucher of one line on `account` (and its other side on `other` when
// given), dated `date`.
inline QString addVoucher(AppDatabase& db, const QString& account, double debit, double credit,
                          const QDateTime& date, const QString& status = QStringLiteral("approved"),
                          const std::optional<QString>& contact = std::nullopt,
                          const std::optional<QString>& other = std::nullopt) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto voucher = VouchersCompanion::insert(id, QStringLiteral("JV-") + id.left(6),
                                             QStringLiteral("journal"), date);
    voucher.status = status;
    voucher.contactId = contact;
    await(db.insert(db.vouchers(), voucher));
    auto line = VoucherItemsCompanion::insert(id + QStringLiteral("-1"), id, account,
                                              QStringLiteral("Account"));
    line.debit = debit;
    line.credit = credit;
    await(db.insert(db.voucherItems(), line));
    if (other) {
        auto side = VoucherItemsCompanion::insert(id + QStringLiteral("-2"), id, *other,
                                                  QStringLiteral("Account"));
        side.debit = credit;
        side.credit = debit;
        await(db.insert(db.voucherItems(), side));
    }
    return id;
}

inline QString addContact(AppDatabase& db, const QString& name, bool customer, bool supplier) {
    const QString id = QStringLiteral("contact-") + name;
    auto row = ContactsCompanion::insert(id, name);
    row.isCustomer = customer;
    row.isSupplier = supplier;
    await(db.insert(db.contacts(), row));
    return id;
}

struct OrderSeed {
    QDateTime createdAt;
    double amount = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    double coupon = 0.0;
    QString method = QStringLiteral("cash");
    QString status = QStringLiteral("completed");
    // What was paid at the till: a sale's whole amount when not given.
    std::optional<double> paid{};
    // A refund's row names its sale as "refund:" and the sale's id.
    std::optional<QString> customer{};
};

inline QString addOrder(AppDatabase& db, const OrderSeed& o) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = OrdersCompanion::insert(id, o.amount);
    row.createdAt = o.createdAt;
    row.totalTax = o.tax;
    row.totalDiscount = o.discount;
    row.couponDiscount = o.coupon;
    row.paymentMethod = o.method;
    row.orderStatus = o.status;
    row.paidAmount = o.paid.value_or(std::max(o.amount, 0.0));
    row.customerId = o.customer;
    await(db.insert(db.orders(), row));
    return id;
}

inline void addSalesReturn(AppDatabase& db, const QDateTime& date, double amount, double tax,
                           const QString& status,
                           const QString& refundMethod = QStringLiteral("cash"),
                           const std::optional<QString>& orderId = std::nullopt) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto row = SalesReturnsCompanion::insert(id, QStringLiteral("SR-") + id.left(6), date);
    row.status = status;
    row.totalAmount = amount;
    row.taxAmount = tax;
    row.refundMethod = refundMethod;
    row.orderId = orderId;
    await(db.insert(db.salesReturns(), row));
}

} // namespace report_fixtures
