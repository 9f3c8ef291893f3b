#pragma once

#include "core/data/refusals.h"

#include "core/data/direct_send.h"
#include "core/db/app_database.h"
#include "core/utils/lifetime.h"
#include "core/utils/row_key_range.h"
#include "features/accounting/data/voucher_status.h"
#include "features/accounting/data/voucher_type.h"

#include <QDateTime>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// What the voucher list shows: one status, one type, and a text the number
// holds (letter case ignored); each left out when none or empty.
struct VoucherFilter {
    std::optional<VoucherStatus> status{};
    std::optional<VoucherType> type{};
    QString search{};

    bool operator==(const VoucherFilter&) const = default;
};

// One line of a new voucher: a debit or a credit to one account.
struct VoucherItemInput {
    QString accountId{};
    QString accountName{};
    double debit = 0.0;
    double credit = 0.0;
    std::optional<QString> description{};
    // The local id of a cost centre.
    std::optional<QString> costCenterId{};
};

// A voucher and its lines in table order, with the English and Arabic
// names of the accounts its lines name that are known here, by account id.
struct VoucherWithItems {
    struct AccountNames {
        QString name;
        std::optional<QString> nameAr;
    };
    Voucher voucher;
    QList<VoucherItem> items;
    QHash<QString, AccountNames> accounts{};
};

// A voucher operation refused before anything was written; screens show
// message() alone.
class VoucherValidationException : public RefusedError {
public:
    explicit VoucherValidationException(const QString& message)
        : RefusedError("VoucherValidationException", message) {}
};

// The debits and credits of a new voucher differ by more than half a unit of
// the base currency's last digit.
class VoucherUnbalancedException : public std::runtime_error {
public:
    VoucherUnbalancedException(double totalDebit, double totalCredit);
    const double totalDebit;
    const double totalCredit;
};

// An approval would take a cash account below zero; nothing was changed.
// Its message is the rule in the reading language, its text form the account
// and the figures.
class CashNegativeBalanceException : public RefusedError {
public:
    CashNegativeBalanceException(const QString& accountName, const QString& accountCode,
                                 double balance, double change);
    const QString accountName;
    const QString accountCode;
    // The balance before the line, and the line's signed effect.
    const double balance;
    const double change;
};

// A draft whose creation is being sent cannot be deleted: the server is
// about to hold it and the deletion could name no record.
class VoucherBeingSyncedError : public BeingSyncedError {
public:
    VoucherBeingSyncedError()
        : BeingSyncedError("voucher creation in flight") {}
};

// A voucher's change committed locally together with its queue row, and the
// direct request to make once that transaction has committed. When `send` is
// false the push sends the queued change.
struct VoucherSend {
    QString voucherId;
    QString action; // "create", "approve" or "reverse"
    DirectChange direct;
    bool send = false;
    // The reversal voucher a reversal created.
    QString reversalId{};
};

// The values of a new voucher.
struct NewVoucher {
    std::optional<QString> description{};
    QList<VoucherItemInput> items{};
    QString type{};
    QDateTime voucherDate{};
    // The local id of the customer or supplier.
    std::optional<QString> contactId{};
    // The local id of the sale whose payment a receipt voucher records. Its
    // creation names the sale ("order_id"), so the push sends it only once
    // the server holds the sale, and fails it with a sale the server refused.
    std::optional<QString> orderId{};
};

// The one writer of vouchers, their lines and the balances of accounts.
// Every creation, approval and reversal is one transaction with its queued
// change, so nothing half-posts and nothing stored goes unsent. The change is
// also sent directly when online and every record it names has a server id,
// under the key it was queued with; the server's confirmation completes the
// queued change, and anything else leaves it to the push. Ids in and out are
// local ids.
class VoucherRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    // Rows of a page of the voucher list.
    static constexpr int pageSize = 20;
    using OnlineCheck = std::function<bool()>;

    // The voucher's status as stored; none for a text no status has (one of
    // the server's, such as "posted").
    static std::optional<VoucherStatus> statusOf(const Voucher& voucher) {
        return statusFromWire<VoucherStatus>(voucher.status);
    }

    VoucherRepository(AppDatabase& db, ClientSource client, OnlineCheck online);

    // Stores a draft with its queued creation and sends it; returns its local
    // id. Throws VoucherValidationException, VoucherUnbalancedException or
    // GoneRecordError (an account or contact the server deleted) before
    // writing anything. A failed send leaves the creation to the push:
    // the voucher is saved. A journal entry, or a voucher of more than two
    // lines, is sent with its lines ("items"); one of two lines as its
    // amount and its two accounts.
    QCoro::Task<QString> create(std::optional<QString> description, QList<VoucherItemInput> items,
                                QString type, QDateTime voucherDate,
                                std::optional<QString> contactId = {});
    // The creation inside the caller's transaction, its change queued there;
    // pass the result to send() once it has committed. Throws as create()
    // does, before writing anything.
    static VoucherSend createIn(Session& session, const NewVoucher& voucher, bool online);
    // A draft stored again with new values, inside the caller's transaction
    // (a save tried again after its approval was refused); pass the result
    // to send() once it has committed. While the server has not had the
    // draft, it keeps its id and number, its lines are written afresh and
    // its unsent creation is queued again with the new values. The server
    // holds no change of a voucher: once it has the draft, that draft is
    // deleted as deleteVoucher deletes it and a new one created, as it is
    // when the draft is gone or no longer a draft. Throws as createIn does,
    // and VoucherBeingSyncedError while its creation is being sent.
    static VoucherSend reviseDraftIn(Session& session, const QString& id, const NewVoucher& voucher,
                                     bool online);
    // A save stored again after an approval was refused, inside the caller's
    // transaction: with no kept draft, a new one (createIn); with the draft
    // the refusal kept, that draft alone. `unchanged` says the save holds the
    // values the draft was stored with: a draft still stored then stays as it
    // is, nothing to send; otherwise it takes the new values (reviseDraftIn).
    static VoucherSend storeAgainIn(Session& session, const std::optional<QString>& keptId,
                                    bool unchanged, const NewVoucher& voucher, bool online);
    // Approves a draft: its lines move their accounts' balances by nature.
    // Throws VoucherValidationException, or CashNegativeBalanceException with
    // nothing changed.
    QCoro::Task<void> approveVoucher(QString id);
    // The approval inside the caller's transaction, its change queued there;
    // pass the result to send() once it has committed.
    static VoucherSend approveIn(Session& session, const QString& id, bool online);
    // Reverses an approved voucher with a new approved voucher of swapped
    // lines; returns its local id. No cash floor applies.
    QCoro::Task<QString> reverseVoucher(QString id);
    // Deletes a draft and its unsent changes, queueing the deletion when the
    // server holds it. Throws VoucherValidationException, or
    // VoucherBeingSyncedError while its creation is being sent.
    QCoro::Task<void> deleteVoucher(QString id);
    // Sends a committed creation, approval or reversal directly when it is
    // to be sent; its confirmation completes the queued change, anything else
    // leaves that to the push. Never fails for the request's sake.
    QCoro::Task<void> send(VoucherSend change);

    bool isOnline() const { return m_online && m_online(); }

    QCoro::Task<std::optional<Voucher>> getById(QString id);
    QCoro::Task<QList<VoucherItem>> getVoucherItems(QString id);
    QCoro::Task<std::optional<VoucherWithItems>> getVoucherWithItems(QString id);
    // The same, read again after every write to vouchers, their lines or the
    // accounts: a page that follows its voucher (its number once the server
    // gives it, its status).
    std::unique_ptr<Watch<std::optional<VoucherWithItems>>> watchVoucherWithItems(QString id);
    // Vouchers newest first; a status keeps that status alone, and each
    // non-empty text filters: type by equality, `search` by containment in
    // the number, letter case ignored.
    std::unique_ptr<Watch<QList<Voucher>>> watchAll(std::optional<VoucherStatus> status = {},
                                                    std::optional<QString> type = {},
                                                    std::optional<QString> search = {});
    // Up to `count` vouchers of the filter within the key range, newest
    // first: a page of the voucher list.
    QCoro::Task<QList<Voucher>> getRows(VoucherFilter filter, RowKeyRange range,
                                        std::optional<qint64> count);
    // The list's select, run inside `session` (its search is narrowed there).
    static Query listQuery(Session& session, const VoucherFilter& filter, const RowKeyRange& range,
                           std::optional<qint64> limit);
    // The key the list's range compares: the creation time.
    static SqlValue listKey(const Voucher& voucher);

    // "DRAFT-" and eight upper-case characters of a fresh UUID.
    static QString getNextVoucherNumber();
    // Throws when the lines cannot make a voucher (amounts that are not
    // finite numbers included); debits and credits balance within half a
    // unit of the last of `places` digits (the base currency's).
    static void validate(const QList<VoucherItemInput>& items, int places);

private:
    // Deletes a draft and its unsent changes, queueing the deletion when the
    // server holds it.
    static void removeDraftIn(Session& session, const Voucher& voucher);
    // Runs `write` as one transaction, then sends the change it queued.
    QCoro::Task<VoucherSend> writeThenSend(std::function<VoucherSend(Session&)> write);

    AppDatabase& m_db;
    ClientSource m_client;
    OnlineCheck m_online;
    Lifetime m_lifetime;
};
