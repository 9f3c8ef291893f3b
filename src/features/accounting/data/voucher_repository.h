#pragma once

#include "core/db/app_database.h"

#include <QDateTime>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class HttpClient;
struct HttpRequest;
struct HttpResponse;
struct QueuedChange;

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

// A voucher and its lines in table order.
struct VoucherWithItems {
    Voucher voucher;
    QList<VoucherItem> items;
};

// A voucher operation refused before anything was written; screens show
// message() alone.
class VoucherValidationException : public std::runtime_error {
public:
    explicit VoucherValidationException(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The debits and credits of a new voucher differ by more than 0.01.
class VoucherUnbalancedException : public std::runtime_error {
public:
    VoucherUnbalancedException(double totalDebit, double totalCredit);
    const double totalDebit;
    const double totalCredit;
};

// An approval would take a cash account below zero; nothing was changed.
class CashNegativeBalanceException : public std::runtime_error {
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
class VoucherBeingSyncedError : public std::runtime_error {
public:
    VoucherBeingSyncedError()
        : std::runtime_error("voucher creation in flight") {}
};

// An approval or reversal committed locally: what is left to tell the
// server. When `send` is false its change is already queued.
struct VoucherStatusChange {
    QString voucherId;
    std::optional<QString> serverId;
    QString action; // "approve" or "reverse"
    QString status; // "approved" or "reversed"
    QString idempotencyKey;
    bool send = false;
    // The reversal voucher a reversal created.
    QString reversalId{};
};

// The one writer of vouchers, their lines and the balances of accounts.
// Balances move only on approval and back on reversal, each in one
// transaction with its queued change, so nothing half-posts. Requests go
// directly to the tenant server when online and every record they name has a
// server id, with an Idempotency-Key; any failure queues the same change with
// the same key. Ids in and out are local ids.
class VoucherRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    using OnlineCheck = std::function<bool()>;

    static inline const QString draft = QStringLiteral("draft");
    static inline const QString approved = QStringLiteral("approved");
    static inline const QString reversed = QStringLiteral("reversed");

    VoucherRepository(AppDatabase& db, ClientSource client, OnlineCheck online);

    // Stores a draft and sends or queues its creation; returns its local id.
    // Throws VoucherValidationException or VoucherUnbalancedException before
    // writing anything. A failed send queues the creation: the voucher is saved.
    QCoro::Task<QString> create(std::optional<QString> description, QList<VoucherItemInput> items,
                                QString type, QDateTime voucherDate,
                                std::optional<QString> contactId = {});
    // Approves a draft: its lines move their accounts' balances by nature.
    // Throws VoucherValidationException, or CashNegativeBalanceException with
    // nothing changed.
    QCoro::Task<void> approveVoucher(QString id);
    // The approval inside the caller's transaction (queued there when it is
    // not to be sent); pass the result to send() once it has committed.
    static VoucherStatusChange approveIn(Session& session, const QString& id, bool online);
    // Reverses an approved voucher with a new approved voucher of swapped
    // lines; returns its local id. No cash floor applies.
    QCoro::Task<QString> reverseVoucher(QString id);
    // Deletes a draft and its unsent changes, queueing the deletion when the
    // server holds it. Throws VoucherValidationException, or
    // VoucherBeingSyncedError while its creation is being sent.
    QCoro::Task<void> deleteVoucher(QString id);
    // Sends a committed approval or reversal, queueing it on any failure.
    QCoro::Task<void> send(VoucherStatusChange change);

    bool isOnline() const { return m_online && m_online(); }

    QCoro::Task<std::optional<Voucher>> getById(QString id);
    QCoro::Task<QList<VoucherItem>> getVoucherItems(QString id);
    QCoro::Task<std::optional<VoucherWithItems>> getVoucherWithItems(QString id);
    // Vouchers newest first; each non-empty text filters: status and type by
    // equality, `search` by containment in the number, letter case ignored.
    std::unique_ptr<Watch<QList<Voucher>>> watchAll(std::optional<QString> status = {},
                                                    std::optional<QString> type = {},
                                                    std::optional<QString> search = {});

    // "DRAFT-" and eight upper-case characters of a fresh UUID.
    static QString getNextVoucherNumber();
    // Throws when the lines cannot make a voucher.
    static void validate(const QList<VoucherItemInput>& items);

private:
    // The answer, or none when the request failed and `fallback` was queued.
    QCoro::Task<std::optional<HttpResponse>> sendOrQueue(HttpRequest request, QueuedChange fallback,
                                                         QString errorLog);

    AppDatabase& m_db;
    ClientSource m_client;
    OnlineCheck m_online;
    // Drafts whose creation is being sent directly.
    QSet<QString> m_sending;
};
