#pragma once

// The voucher ledger the accounting and purchasing benchmarks share: a file
// of vouchers of two lines each (a debit and a credit of one amount), one a
// minute from the start of 2024, written in one transaction through the
// typed layer.

#include "core/db/app_database.h"
#include "support/await.h"

#include <functional>
#include <optional>

struct LedgerVoucher {
    QString type;
    QString status;
    std::optional<QString> contactId{};
    QString debitAccount;
    QString creditAccount;
    double amount = 0.0;
    QString description{};
};

// Writes `count` vouchers, the v-th shaped by `shape(v)`, into `db`;
// `prepare` writes whatever else the file needs first (accounts, contacts).
inline void writeVoucherLedger(AppDatabase& db, int count,
                               const std::function<LedgerVoucher(int)>& shape,
                               const std::function<void(Session&)>& prepare = {}) {
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    await(db.transaction([&](Session& s) {
        if (prepare)
            prepare(s);
        for (int v = 0; v < count; ++v) {
            const LedgerVoucher voucher = shape(v);
            const QString id = QStringLiteral("voucher-%1").arg(v);
            auto row = VouchersCompanion::insert(id, voucher.type + QStringLiteral("-%1").arg(v),
                                                 voucher.type, start.addSecs(qint64(v) * 60));
            row.status = voucher.status;
            row.contactId = voucher.contactId;
            row.description = voucher.description;
            row.totalAmount = voucher.amount;
            row.createdAt = start.addSecs(qint64(v) * 60);
            s.insert(Voucher::table(), row);
            for (int side = 0; side < 2; ++side) {
                auto item = VoucherItemsCompanion::insert(
                    QStringLiteral("item-%1-%2").arg(v).arg(side), id,
                    side == 0 ? voucher.debitAccount : voucher.creditAccount,
                    QStringLiteral("Account"));
                item.debit = side == 0 ? voucher.amount : 0.0;
                item.credit = side == 1 ? voucher.amount : 0.0;
                s.insert(VoucherItem::table(), item);
            }
        }
    }));
}
