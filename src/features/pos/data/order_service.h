#pragma once

#include "core/utils/lifetime.h"
#include "features/pos/providers/cart_state.h"
#include "features/pos/providers/order_choices.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AppDatabase;
class HttpClient;
class VoucherRepository;

// A cart product the server does not know yet (without a server id);
// nothing was sent or written. `names` has one entry per cart line.
class SyncRequiredException : public std::runtime_error {
public:
    explicit SyncRequiredException(const QStringList& names);
    const QStringList names;
};

// A line needs more base units than its product or variant holds.
class InsufficientStockException : public std::runtime_error {
public:
    InsufficientStockException(const QString& productName, double available, double requested);
    const QString productName;
    const double available;
    const double requested;
};

// The tenant server refused the order with a client error; nothing was written.
class ServerRejectionException : public std::runtime_error {
public:
    ServerRejectionException(int status, const QString& message);
    const int status;
    const QString message;
};

// The one writer of point-of-sale orders. An order is sent before it is
// written: the server's refusal leaves nothing behind, and an order it
// confirmed (confirmsWrite) is written already synced. Otherwise (offline, no
// answer, a server error, an answer that is not the endpoint's, or one naming
// a server id another order here holds) it is written unsynced and queued, in
// the same transaction, with the key of the direct request, so the server
// applies it once.
//
// A sale is one transaction: the order, its lines, the guarded stock
// decrements (quantity × unit factor, in base units), its draft receipt
// voucher and their queued changes, or none of them. Stored and sent amounts
// are rounded to the base currency's digits.
//
// The key belongs to the checkout of one cart: until an order of it is
// written (or the server refuses it), placing the same cart again sends the
// same key, so an order the server accepted but the till could not write is
// answered again, not made twice.
class OrderService {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    using OnlineCheck = std::function<bool()>;

    static inline const QString endpoint = QStringLiteral("/pos/place/order");

    OrderService(AppDatabase& db, VoucherRepository& vouchers, ClientSource client,
                 OnlineCheck online);

    // Places the cart as a completed sale; answers the local order id.
    // Throws money::AmountOutOfRange or GoneRecordError (a product or the
    // customer the server deleted; before anything is sent),
    // SyncRequiredException, InsufficientStockException or
    // ServerRejectionException, and passes database errors and errors other
    // than HTTP failures on; after any of them no order was written. A
    // service's line is sold without stock.
    QCoro::Task<QString> placeOrder(const CartState& cart, const OrderChoices& choices,
                                    double paidAmount);

private:
    // A cart whose order went out and is not written yet.
    struct Unfinished {
        CartState cart;
        QString orderId;
        QString idempotencyKey;
    };

    QCoro::Task<QString> place(CartState cart, OrderChoices choices, double paidAmount);

    AppDatabase& m_db;
    VoucherRepository& m_vouchers;
    ClientSource m_client;
    OnlineCheck m_online;
    std::optional<Unfinished> m_unfinished;
    Lifetime m_lifetime;
};
