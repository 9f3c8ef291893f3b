/*
 * Records a supplier payment as a two-line voucher and lists such vouchers. A save goes through up
 * to two transactions, first storing the draft and then, if asked, approving it; only after both
 * are settled are the direct sends started, without being awaited. A refused approval is held back
 * until the draft has been noted for the next attempt and its send begun, and is then thrown to
 * the caller.
 */
#include "features/purchasing/data/supplier_payment_repository.h"

#include "core/data/figure_bounds.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/db/database.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/account_repository.h"
#include "features/purchasing/data/purchasing_texts.h"

#include <exception>

namespace {

// The creation's send, then the approval's, after both have committed; a
// failure is only logged, the push sending what the direct request did not.
QCoro::Task<void> sendPaymentInTurn(VoucherRepository& vouchers, VoucherSend created,
                                    std::optional<VoucherSend> approved) {
    // Nobody awaits this task, so a failure has to be handled here. If the creation's send throws,
    // the approval's is not tried. The sends are taken by value, so they outlive the locals of
    // createPayment().
    try {
        auto creating = vouchers.send(created);
        co_await std::move(creating);
        if (approved) {
            auto approving = vouchers.send(*approved);
            co_await std::move(approving);
        }
    } catch (const std::exception& error) {
        qCWarning(lcDb).noquote() << "Supplier payment: sending" << created.voucherId
                                  << "failed:" << error.what();
    }
}

} // namespace

SupplierPaymentRepository::SupplierPaymentRepository(AppDatabase& db, VoucherRepository& vouchers)
    : m_db(db)
    , m_vouchers(vouchers) {}

// The checks run before storeAgainIn(), so a payment that fails one throws while nothing has been
// written.
VoucherSend SupplierPaymentRepository::paymentIn(Session& s, const NewSupplierPayment& payment,
                                                 bool online, const std::optional<QString>& keptId,
                                                 bool unchanged) {
    // Not above 0 includes an amount that is no number.
    if (!(payment.amount > 0))
        throw VoucherValidationException(QStringLiteral("Amount must be greater than 0"));
    figure_bounds::amount(payment.amount, PurchasingTexts::current().amount);
    // A supplier the server deleted can never be named to it.
    requireRecord(s, QStringLiteral("contacts"), payment.supplierId, NamedRecord::supplier,
                  payment.supplierId);
    // This is the same default account the supplier dues are read from, so the debit lowers what
    // is owed once the voucher counts.
    const auto payables = AccountRepository::selectDefault(s, AccountRepository::accountsPayable);
    if (!payables)
        throw VoucherValidationException(
            QStringLiteral("Accounts Payable account not found. Please set up default accounts."));
    const QString payablesName =
        payables->nameAr && !payables->nameAr->isEmpty() ? *payables->nameAr : payables->name;
    // Both lines carry the same amount, which keeps the voucher balanced: a payment of 250 debits
    // payables by 250 and credits the paying account by 250.
    const QList<VoucherItemInput> lines{
        {.accountId = payables->id,
         .accountName = payablesName,
         .debit = payment.amount,
         .description = payment.description},
        {.accountId = payment.paymentAccountId,
         .accountName = payment.paymentAccountName,
         .credit = payment.amount,
         .description = payment.description},
    };
    return VoucherRepository::storeAgainIn(s, keptId, unchanged,
                                           NewVoucher{.description = payment.description,
                                                      .items = lines,
                                                      .type = paymentType,
                                                      .voucherDate = payment.date,
                                                      .contactId = payment.supplierId},
                                           online);
}

QCoro::Task<QString>
SupplierPaymentRepository::createPayment(NewSupplierPayment payment,
                                         std::shared_ptr<std::optional<KeptSupplierPayment>> kept) {
    // Read once, before the first suspension, so both transactions work with the same answer.
    const bool online = m_vouchers.isOnline();
    // The repository may be destroyed while this coroutine is suspended. The guard is taken now
    // and tested before m_vouchers is used again, and the local db reference avoids reaching
    // through the repository for the second transaction.
    const QPointer<QObject> alive = m_lifetime.watch();
    AppDatabase& db = m_db;
    std::optional<QString> keptId;
    bool unchanged = false;
    // Two cases mean a new voucher: no holder was given, or the holder is empty.
    if (kept && *kept) {
        keptId = (*kept)->voucherId;
        // Whether to approve is no value of the draft.
        NewSupplierPayment asKept = payment;
        // Evening out this flag keeps it from counting as a change: retrying a kept draft with the
        // same values but approval switched off still gives unchanged = true.
        asKept.autoApprove = (*kept)->payment.autoApprove;
        unchanged = asKept == (*kept)->payment;
    }
    auto storing = db.transaction([payment, online, keptId, unchanged](Session& s) {
        return paymentIn(s, payment, online, keptId, unchanged);
    });
    const VoucherSend created = co_await std::move(storing);
    std::optional<VoucherSend> approved;
    std::exception_ptr refused;
    if (payment.autoApprove) {
        // A refused approval leaves the draft as stored.
        try {
            // A transaction of its own, so a refusal rolls back the approval alone and not the
            // draft committed above.
            auto approving = db.transaction([id = created.voucherId, online](Session& s) {
                return VoucherRepository::approveIn(s, id, online);
            });
            approved = co_await std::move(approving);
        } catch (...) {
            // Held instead of thrown at once, because the holder must still be updated and the
            // stored draft sent.
            refused = std::current_exception();
        }
    }
    // Reached only once the draft is stored; if storing threw, the holder keeps its earlier
    // content. On refusal it takes the values just saved, which the next attempt is compared with.
    if (kept) {
        if (refused)
            *kept = KeptSupplierPayment{created.voucherId, payment};
        else
            kept->reset();
    }
    // Left running: the payment is stored, and the push sends whatever the
    // direct requests do not complete (all of it when the repository is gone).
    if (alive)
        sendPaymentInTurn(m_vouchers, created, approved);
    // The caller gets the refusal in place of the id, although the draft exists.
    if (refused)
        std::rethrow_exception(refused);
    co_return created.voucherId;
}

std::unique_ptr<Watch<QList<Voucher>>>
SupplierPaymentRepository::watchPayments(std::optional<QString> contactId,
                                         std::optional<qint64> limit) {
    // The order of the arguments must match the numbered markers: ?1 is the type and ?2 the
    // contact.
    SqlArgs args{paymentType};
    QString where = QStringLiteral("type = ?1");
    // An empty id counts as no contact, so it lists the payments of all suppliers instead of
    // matching none.
    if (contactId && !contactId->isEmpty()) {
        args << *contactId;
        where += QStringLiteral(" AND contact_id = ?2");
    }
    return m_db.watchSelect(Voucher::table(), Query{.where = where,
                                                    .args = args,
                                                    .orderBy = QStringLiteral("created_at DESC"),
                                                    .limit = limit});
}
