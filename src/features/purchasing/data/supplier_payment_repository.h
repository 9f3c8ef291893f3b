#pragma once

#include "core/utils/lifetime.h"
#include "features/accounting/data/voucher_repository.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppDatabase;
class Session;
template <class T> class Watch;

// What a payment to a supplier records.
struct NewSupplierPayment {
    // The local id of the contact paid.
    QString supplierId{};
    double amount = 0.0;
    QDateTime date{};
    std::optional<QString> description{};
    // The local id of the account paid from, and the name its line carries.
    QString paymentAccountId{};
    QString paymentAccountName{};
    // Approve at once, moving the accounts' balances.
    bool autoApprove = false;

    bool operator==(const NewSupplierPayment&) const = default;
};

// The draft a save stored whose approval was then refused, and the payment it
// holds.
struct KeptSupplierPayment {
    QString voucherId;
    NewSupplierPayment payment;
};

// Payments to suppliers: a "PV" voucher debiting the payables account and
// crediting the account paid from, naming the supplier. There is no table of
// its own; the voucher repository writes and sends it.
class SupplierPaymentRepository {
public:
    static inline const QString paymentType = QStringLiteral("PV");

    SupplierPaymentRepository(AppDatabase& db, VoucherRepository& vouchers);

    // Stores the payment as a draft with its queued creation and, when it is
    // to be approved at once, approves it in a second transaction; returns
    // the voucher's local id once stored. The direct sends go on afterwards.
    // Throws VoucherValidationException before anything is written; a refused
    // approval (CashNegativeBalanceException) leaves the draft stored.
    // Given `kept`, a refused approval leaves there the draft it kept, and the
    // next save with it stores no other voucher: the kept draft takes the
    // payment's values when they differ (VoucherRepository::storeAgainIn) and
    // its approval is tried again. A save that ends approved or unapproved
    // empties it.
    QCoro::Task<QString>
    createPayment(NewSupplierPayment payment,
                  std::shared_ptr<std::optional<KeptSupplierPayment>> kept = {});
    // The draft stored inside the caller's transaction: a new one, or the one
    // `keptId` names (see VoucherRepository::storeAgainIn).
    static VoucherSend paymentIn(Session& session, const NewSupplierPayment& payment, bool online,
                                 const std::optional<QString>& keptId = {}, bool unchanged = false);

    // A list's page size; it reads its pages by growing the limit.
    static constexpr qint64 pageSize = 100;

    // Every "PV" voucher, of the contact when one is given, in any status,
    // newest created first, read again after every write to vouchers;
    // `limit` keeps the first rows.
    std::unique_ptr<Watch<QList<Voucher>>> watchPayments(std::optional<QString> contactId = {},
                                                         std::optional<qint64> limit = {});

private:
    AppDatabase& m_db;
    VoucherRepository& m_vouchers;
    Lifetime m_lifetime;
};
