#pragma once

#include "core/utils/clock.h"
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

// The tenant server refused the order with a client error; nothing of it is held.
class ServerRejectionException : public std::runtime_error {
public:
    ServerRejectionException(int status, const QString& message);
    const int status;
    const QString message;
};

// The one writer of point-of-sale orders. An order is written, then sent, as
// every document sent directly is: the transaction that writes it queues its
// creation under the key of the direct request, so that a pull running while
// the request is out finds the sale under the local id the server lists it
// with, and the till holds it once. The server's confirmation (confirmsWrite)
// stores its server id on the order and completes the queued creation; its
// refusal (a client error) undoes the sale, so that nothing of it is held;
// anything else (offline, no answer, a server error, an answer that is not
// the endpoint's, or one naming a server id another order here holds) hands
// the queued creation to the push, which sends it under the same key, so the
// server applies it once.
//
// A sale is one transaction: the order, its lines, the guarded stock
// decrements (quantity × unit factor, in base units), its draft receipt
// voucher and their queued changes, or none of them. Stored and sent amounts
// are rounded to the base currency's digits.
class OrderService {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;
    using OnlineCheck = std::function<bool()>;

    static inline const QString endpoint = QStringLiteral("/pos/place/order");

    // `saleClock` dates each sale: the server's clock as this till knows it
    // (KnownServerClock), so that the server and every till count a sale
    // sent late on the day it was made; the wall clock when not given.
    OrderService(AppDatabase& db, VoucherRepository& vouchers, ClientSource client,
                 OnlineCheck online, Clock saleClock = {});

    // Places the cart as a completed sale; answers the local order id.
    // Throws money::AmountOutOfRange or GoneRecordError (a product or the
    // customer the server deleted; before anything is sent),
    // SyncRequiredException, InsufficientStockException or
    // ServerRejectionException, and passes database errors and errors other
    // than HTTP failures on; after any of them no order is held. A service's
    // line is sold without stock.
    QCoro::Task<QString> placeOrder(const CartState& cart, const OrderChoices& choices,
                                    double paidAmount);

private:
    QCoro::Task<QString> place(CartState cart, OrderChoices choices, double paidAmount);

    AppDatabase& m_db;
    VoucherRepository& m_vouchers;
    ClientSource m_client;
    OnlineCheck m_online;
    Clock m_saleClock;
    Lifetime m_lifetime;
};
