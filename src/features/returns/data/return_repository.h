#pragma once

#include "core/data/refusals.h"

#include "core/data/direct_send.h"
#include "core/db/app_database.h"
#include "core/utils/lifetime.h"
#include "features/orders/data/return_item_input.h"
#include "features/orders/data/sale_take_back.h"
#include "features/returns/data/return_status.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Clock;

// A sales return and its lines in storage order.
struct SalesReturnWithItems {
    SalesReturn salesReturn;
    QList<SalesReturnItem> items;
    // Why the server does not hold it, while it is not synced: the reason of
    // its change that failed (a refusal of taking back more than is left).
    std::optional<QString> failure{};
    // Its creation never reaches the server (ReturnRepository::isRefusedIn):
    // it can be deleted, and neither approved nor reversed.
    bool refused = false;
};

// A purchase return and its lines in storage order.
struct PurchaseReturnWithItems {
    PurchaseReturn purchaseReturn;
    QList<PurchaseReturnItem> items;
    // As a sales return's.
    std::optional<QString> failure{};
    bool refused = false;
};

// A return of either kind as its list shows it.
struct ListedReturn {
    QString id;
    QString number;
    // As stored: a text the application does not know shows as itself.
    QString status;
    QDateTime returnDate;
    double total = 0.0;
    std::optional<QString> contactId;
    // The server did not accept it (ReturnRepository::isRefusedIn).
    bool refused = false;
    bool operator==(const ListedReturn&) const = default;
};

// A return operation refused before anything was written. what() is
// "ReturnValidationException: " and the message, the text screens show.
class ReturnValidationException : public RefusedError {
public:
    explicit ReturnValidationException(const QString& message)
        : RefusedError("ReturnValidationException", message) {}
};

// Which of the two kinds of return an operation is about.
enum class ReturnKind { sales, purchase };

// A return's change committed locally with its queue row, and the direct
// request to make once that transaction has committed (when `send`).
struct ReturnSend {
    ReturnKind kind = ReturnKind::sales;
    QString returnId;
    bool creating = false;
    // "create", "approve" or "reverse".
    QString action;
    DirectChange direct;
    bool send = false;
};

// The values of a new return; a purchase return has no refund method.
struct NewReturn {
    std::optional<QString> contactId{};
    QList<ReturnItemInput> items{};
    std::optional<QString> notes{};
    std::optional<QString> reason{};
    QString refundMethod{};
    QDateTime returnDate{};
    // The sale a sales return was begun from (local id); none takes the sale
    // its lines were loaded from, if any.
    std::optional<QString> orderId{};
};

// The one writer of sales and purchase returns. A creation stores a draft
// with its lines and queues its change in one transaction; approval and
// reversal change the status and move stock in one transaction with their
// queued change. Each is then sent directly when online and the server
// knows every record it names, under the key it was queued with; the
// server's confirmation completes the queued change, and anything else leaves
// it to the push, which translates local ids once their records have reached
// the server. Returns carry no accounting effect. Ids in and out are local.
class ReturnRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    using OnlineCheck = std::function<bool()>;

    // `clock` gives the year of new numbers and the creation time. Online,
    // `takeBacks` reads a sale's take-backs from the server before a sales
    // return of it is stored or approved, so that what is left counts the
    // other tills' too.
    ReturnRepository(AppDatabase& db, ClientSource client, OnlineCheck online, const Clock& clock,
                     TakeBackReader takeBacks = {});

    // Store a draft and send it; return its local id. Throw
    // ReturnValidationException before writing anything. A sales return of
    // a sale (`orderId`, else the sale its lines were loaded from) belongs
    // to it whatever its lines: it is stored and sent with its order_id, and
    // all its lines, loaded or added by hand, take back no more than the
    // sale has left of their goods (online, as the server counts it).
    QCoro::Task<QString> createSalesReturn(std::optional<QString> customerId,
                                           QList<ReturnItemInput> items,
                                           std::optional<QString> notes,
                                           std::optional<QString> reason, QString refundMethod,
                                           QDateTime returnDate,
                                           std::optional<QString> orderId = std::nullopt);
    QCoro::Task<QString> createPurchaseReturn(std::optional<QString> supplierId,
                                              QList<ReturnItemInput> items,
                                              std::optional<QString> notes,
                                              std::optional<QString> reason, QDateTime returnDate);

    // Draft to approved and approved to reversed, moving stock: a sales
    // return's approval puts its quantities back, a purchase return's takes
    // them out; a reversal undoes that. Throw ReturnValidationException with
    // nothing changed.
    QCoro::Task<void> approveSalesReturn(QString id);
    QCoro::Task<void> reverseSalesReturn(QString id);
    QCoro::Task<void> approvePurchaseReturn(QString id);
    QCoro::Task<void> reversePurchaseReturn(QString id);

    // Deletes a return the server did not accept (isRefusedIn), with its
    // lines and its changes still in the queue; an approved one first puts
    // back the stock its approval moved here. Throws
    // ReturnValidationException, with nothing changed, for any other return.
    QCoro::Task<void> deleteRefusedReturn(ReturnKind kind, QString id);
    // Whether the return's creation never reaches the server: it has no
    // server id, and its creation failed for good (listed among the failed
    // changes, or archived by the shop). Such a return takes nothing back
    // of its sale, and offers no approval nor reversal, which could never
    // be sent either.
    static bool isRefusedIn(Session& session, ReturnKind kind, const QString& id);

    // The writes inside the caller's transaction; pass the result to send()
    // once it has committed.
    static ReturnSend createIn(Session& session, ReturnKind kind, const NewReturn& values,
                               const QDateTime& now, bool online);
    static ReturnSend changeStatusIn(Session& session, ReturnKind kind, const QString& id,
                                     const QString& action, bool online);
    // Sends a committed change directly when it is to be sent. Never fails
    // for the request's sake.
    QCoro::Task<void> send(ReturnSend change);

    // Returns newest return date first, of that status when one is given.
    std::unique_ptr<Watch<QList<SalesReturn>>>
    watchSalesReturns(std::optional<ReturnStatus> status);
    std::unique_ptr<Watch<QList<PurchaseReturn>>>
    watchPurchaseReturns(std::optional<ReturnStatus> status);
    // The returns of `kind` as the list shows them, under `status` when one
    // is given, newest return date first, following its table (a refusal,
    // written on the return, shows at once).
    std::unique_ptr<Watch<QList<ListedReturn>>> watchList(ReturnKind kind,
                                                          std::optional<ReturnStatus> status);
    // The status a stored return holds; none for a text the application does
    // not know.
    static std::optional<ReturnStatus> statusOf(const SalesReturn& salesReturn);
    static std::optional<ReturnStatus> statusOf(const PurchaseReturn& purchaseReturn);

    QCoro::Task<std::optional<SalesReturn>> getSalesReturnById(QString id);
    QCoro::Task<std::optional<PurchaseReturn>> getPurchaseReturnById(QString id);
    QCoro::Task<QList<SalesReturnItem>> getSalesReturnItems(QString id);
    QCoro::Task<QList<PurchaseReturnItem>> getPurchaseReturnItems(QString id);
    QCoro::Task<std::optional<SalesReturnWithItems>> getSalesReturnWithItems(QString id);
    QCoro::Task<std::optional<PurchaseReturnWithItems>> getPurchaseReturnWithItems(QString id);

    // The customers (sales) or suppliers (purchase) a return may name, by name.
    QCoro::Task<QList<Contact>> partiesOf(ReturnKind kind);

    // The completed orders a sales return may be loaded from, newest first;
    // with a search, those whose number or server id holds it (a "#" typed
    // before it, as the number is shown, is left out), in any letter case.
    QCoro::Task<QList<Order>> completedOrders(int limit = 50, QString search = {});
    static QList<Order> selectCompletedOrders(Session& session, int limit,
                                              const QString& search = {});

    // The next "SR-"/"PR-" number of `year`: the largest sequence number any
    // stored number of that kind holds (of any year), plus one, padded to
    // five digits.
    static QString nextReturnNumber(Session& session, ReturnKind kind, int year);
    // quantity × unit price + tax, the amount a line stores and adds.
    static double lineTotal(Session& session, const ReturnItemInput& line);

    bool isOnline() const { return m_online && m_online(); }

private:
    QCoro::Task<QString> create(ReturnKind kind, NewReturn values);
    QCoro::Task<void> changeStatus(ReturnKind kind, QString id, QString action);

    AppDatabase& m_db;
    ClientSource m_client;
    OnlineCheck m_online;
    const Clock& m_clock;
    TakeBackReader m_takeBacks;
    Lifetime m_lifetime;
};
