#include "features/pos/data/order_service.h"

#include "core/api/endpoints.h"
#include "core/api/write_confirmation.h"
#include "core/data/document_numbers.h"
#include "core/data/product_stock.h"
#include "core/data/repository_support.h"
#include "core/db/app_database.h"
#include "core/sync/payload_readers.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/utils/stock_units.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/providers/checkout_state.h"
#include "features/products/data/product_variant_repository.h"

#include <QUuid>

#include <algorithm>

namespace {

const QString entityType = QStringLiteral("order");
// Queued first (priority 0): the receipt voucher of the sale refers to it.
const ChangeRoute orderCreateRoute{.operation = QStringLiteral("create"),
                                   .endpoint = OrderService::endpoint,
                                   .method = QStringLiteral("POST"),
                                   .priority = 0};
const QString rejectedByServer = QStringLiteral("Order rejected by server");

void log(const QString& line) {
    qCDebug(lcSync).noquote() << QStringLiteral("OrderService: ") + line;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString real(double value) {
    return QString::fromUtf8(formatJsonReal(value));
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

// What placing reads of one cart line before anything is sent. A variant
// and a unit are named by their server ids, or by their local ids while they
// have none (made here and not sent yet): the push puts the server's ids in
// their place once they have reached the server.
struct LineFacts {
    QString productServerId{};
    std::optional<JsonValue> variant{};
    std::optional<JsonValue> unit{};
};

struct OrderFacts {
    QList<LineFacts> lines{};
    // The "main_cash" account as the body's "type" names it, and the
    // customer as its "user_id" does: the server id as a whole number (0 when
    // that id is not one, or for none), or the local id while it has none.
    JsonValue cashAccount = 0;
    JsonValue customer = 0;
    // A record the sale names is still to be sent: the sale is not sent
    // directly but goes to the push, which sends it after that record.
    bool namesUnsent = false;
    int moneyPlaces = money::decimals;

    // How the body names the record `id` of `table`, noting one still to be
    // sent; `wholeOnly`: a server id that is no whole number names none (0).
    JsonValue name(Session& s, const QString& table, const QString& id, bool wholeOnly) {
        const ServerReference reference = serverReferenceTo(s, table, id);
        if (!reference.hasServerId) {
            namesUnsent = true;
            log(table + " " + id + " not on the server yet: the sale is sent after it");
        }
        return !wholeOnly || reference.wholeServerId || !reference.hasServerId ? reference.value
                                                                               : JsonValue(0);
    }
};

std::optional<Product> productById(Session& s, const QString& id) {
    return s.selectSingle(Product::table(), {.where = QStringLiteral("id = ?"), .args = {id}});
}

// The base units a line's product (or variant) holds; none when its row is missing.
std::optional<double> stockOf(Session& s, const CartItem& item) {
    const SqlValue stock =
        item.variantId
            ? s.scalar(QStringLiteral("SELECT quantity FROM product_variants WHERE id = ?"),
                       {*item.variantId})
            : s.scalar(QStringLiteral("SELECT quantity FROM products WHERE id = ?"),
                       {item.productId});
    if (isNull(stock))
        return std::nullopt;
    return sqlToReal(stock);
}

// How a variant line names its variant: by the server id the cart line
// carries, else as its row does (its server id, or its local id while it has
// none).
JsonValue variantName(Session& s, const CartItem& item, OrderFacts& facts) {
    if (const std::optional<QString> known = nonEmpty(item.variantServerId))
        return jsonServerId(*known);
    return facts.name(s, QStringLiteral("product_variants"), *item.variantId, false);
}

// Checks that every product and the customer are still here (the server
// may have deleted them), that the server knows every product and that stock
// suffices, and reads the ids the body names.
OrderFacts readFacts(Session& s, const CartState& cart, const OrderChoices& choices) {
    OrderFacts facts;
    for (const CartItem& item : cart.items)
        requireRecord(s, QStringLiteral("products"), item.productId, NamedRecord::product,
                      item.name);
    if (choices.customerId)
        requireRecord(s, QStringLiteral("contacts"), *choices.customerId, NamedRecord::customer,
                      *choices.customerId);
    QStringList unsynced;
    QList<std::optional<Product>> products;
    for (const CartItem& item : cart.items) {
        const auto product = productById(s, item.productId);
        products.append(product);
        if (!product || !nonEmpty(product->serverId))
            unsynced.append(item.name);
    }
    if (!unsynced.isEmpty()) {
        log("ABORT — unsynced products: [" + unsynced.join(QStringLiteral(", ")) + "]");
        throw SyncRequiredException(unsynced);
    }
    for (const CartItem& item : cart.items) {
        if (item.isService)
            continue;
        const double available = stockOf(s, item).value_or(0.0);
        if (!stockUnits::covers(available, item.baseQuantity())) {
            const double need = stockUnits::rounded(item.baseQuantity());
            log("ABORT — insufficient stock for " + item.displayName() + ": have " +
                real(available) + ", need " + real(need));
            throw InsufficientStockException(item.displayName(), available, need);
        }
    }
    // Any active state; where two accounts hold the role the lookup takes
    // one by its own rule. Should it fail all the same, the sale names none.
    try {
        const auto cash = CheckoutLookups::selectMainCashAccount(s);
        if (cash)
            facts.cashAccount = facts.name(s, QStringLiteral("accounts"), cash->id, true);
    } catch (const std::exception& error) {
        log("main cash account lookup failed: " + QString::fromUtf8(error.what()));
    }
    if (choices.customerId)
        facts.customer = facts.name(s, QStringLiteral("contacts"), *choices.customerId, true);
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& item = cart.items[i];
        LineFacts line{.productServerId = *products[i]->serverId};
        if (item.variantId)
            line.variant = variantName(s, item, facts);
        // A unit's server id goes as the text stored.
        if (item.unitId && item.conversionFactor != 1.0) {
            const auto unit = s.selectSingle(
                Unit::table(), {.where = QStringLiteral("id = ?"), .args = {*item.unitId}});
            if (unit)
                line.unit = nonEmpty(unit->serverId)
                                ? JsonValue(*unit->serverId)
                                : facts.name(s, QStringLiteral("units"), unit->id, false);
            // The server counts the unit by its conversions: the sale goes
            // after those still to be sent, whatever names the unit.
            if (unit && payload_resolver::unsentConversionOf(s, unit->id)) {
                facts.namesUnsent = true;
                log("unit " + unit->id +
                    " has a conversion not on the server yet: the sale is "
                    "sent after it");
            }
        }
        facts.lines.append(line);
    }
    facts.moneyPlaces = money::baseDecimalPlaces(s);
    return facts;
}

// The order's server id in an accepted answer: the first of "order_id",
// "id", "data.id" and "data.order_id" that holds one.
std::optional<QString> acceptedOrderId(const HttpResponse& response) {
    const JsonValue body = response.anyJson().value_or(JsonValue());
    if (!body.isObject())
        return std::nullopt;
    const JsonValue data = body[QStringLiteral("data")];
    for (const JsonValue& candidate :
         {body[QStringLiteral("order_id")], body[QStringLiteral("id")],
          data.isObject() ? data[QStringLiteral("id")] : JsonValue(),
          data.isObject() ? data[QStringLiteral("order_id")] : JsonValue()}) {
        if (auto id = PayloadReaders::idText(candidate))
            return id;
    }
    return std::nullopt;
}

// What a refusal's body says: a text body itself, of a JSON object its
// "message", else its "error", else the whole object as text.
std::optional<QString> refusalMessage(const HttpResponse& response) {
    if (response.body.isEmpty())
        return std::nullopt;
    const std::optional<JsonValue> json = response.anyJson();
    if (!json)
        return response.text();
    if (json->isString())
        return json->toString();
    if (json->isObject()) {
        for (const char* key : {"message", "error"}) {
            const JsonValue member = (*json)[QString::fromLatin1(key)];
            if (!member.isNull())
                return PayloadReaders::textForm(member);
        }
    }
    return PayloadReaders::textForm(*json);
}

// The order as the server takes it, with the sale's rounded amounts and the
// local id it is stored under here: a server that keeps it names it in its
// lists, so a pull knows the order for this one whether or not the answer to
// its creation came back.
JsonObject orderBody(const QString& localId, const QDateTime& createdAt, const CartState& cart,
                     const SaleTotals& totals, const OrderFacts& facts, const OrderChoices& choices,
                     double paidAmount) {
    const auto round = [&totals](double amount) { return totals.rounded(amount); };
    JsonArray lines;
    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& item = cart.items[i];
        const LineFacts& known = facts.lines[i];
        const SaleLineAmounts& amounts = totals.lines[i];
        log("item " + quoted(item.displayName()) + " productId=" + item.productId +
            " variantId=" + item.variantId.value_or(QStringLiteral("null")) +
            " qty=" + real(item.quantity) + " price=" + real(item.price));
        JsonObject line{
            {"id", known.productServerId}, {"quantity", item.quantity},
            {"price", round(item.price)},  {"purchase_price", round(item.purchasePrice)},
            {"tax", amounts.tax},          {"discount", amounts.discount}};
        if (known.variant) {
            log("variant_id=" + PayloadReaders::textForm(*known.variant));
            line.insert(QStringLiteral("variant_id"), *known.variant);
        }
        if (known.unit)
            line.insert(QStringLiteral("unit_id"), *known.unit);
        lines.append(JsonValue(std::move(line)));
    }
    return JsonObject{
        {"user_id", facts.customer},
        {"type", facts.cashAccount},
        {"paid_amount", round(paidAmount)},
        {"collected_cash", round(paidAmount)},
        {"payment_method", paymentMethodText(choices.paymentMethod)},
        {"coupon_code", choices.couponCode.isEmpty() ? JsonValue() : JsonValue(choices.couponCode)},
        {"coupon_discount", 0},
        {"source", "pos"},
        {"cart", JsonValue(std::move(lines))},
        // When it was made, not when the server receives it: a sale kept
        // offline over midnight stays on the day it was made everywhere.
        {"order_date", createdAt.toUTC().toString(Qt::ISODate)},
        {"local_id", localId},
    };
}

// Takes `amount` base units from the row's stock when it holds them, counted
// in whole thousandths as the checks count them; what is left is whole
// thousandths too, so the last of it leaves exactly 0.
bool takeStock(Session& s, const QString& table, const QString& id, double amount) {
    const QString held = stockUnits::sqlThousandths(QStringLiteral("quantity"));
    return s.customUpdate(QStringLiteral("UPDATE %1 SET quantity = %2 WHERE id = ?2 AND %3 >= ?1")
                              .arg(table, stockUnits::sqlFromThousandths(held + " - ?1"), held),
                          {stockUnits::thousandths(amount), id}, {table}) > 0;
}

// Puts back `amount` base units that takeStock took, in the same thousandths.
void giveStockBack(Session& s, const QString& table, const QString& id, double amount) {
    const QString held = stockUnits::sqlThousandths(QStringLiteral("quantity"));
    s.customUpdate(QStringLiteral("UPDATE %1 SET quantity = %2 WHERE id = ?2")
                       .arg(table, stockUnits::sqlFromThousandths(held + " + ?1")),
                   {stockUnits::thousandths(amount), id}, {table});
}

// Everything the local write needs, decided before it starts.
struct OrderRecord {
    QString id{};
    QDateTime createdAt{};
    OrderChoices choices{};
    double paidAmount = 0.0;
    bool online = false;
    // The order goes out directly once written (online, with a client).
    bool sending = false;
    int moneyPlaces = money::decimals;
    JsonObject body{};
    QString idempotencyKey{};
};

// The accounts of the receipt voucher.
struct VoucherAccounts {
    std::optional<Account> cash{};
    std::optional<Account> receivable{};
    std::optional<Account> revenue{};
};

VoucherAccounts voucherAccounts(Session& s, PaymentMethod paymentMethod) {
    VoucherAccounts accounts;
    accounts.cash = CheckoutLookups::selectReceiptAccount(s, paymentMethod);
    accounts.receivable =
        AccountRepository::selectDefault(s, AccountRepository::accountsReceivable);
    accounts.revenue = AccountRepository::selectDefault(s, AccountRepository::salesRevenue);
    return accounts;
}

// The draft receipt voucher of a sale, written in the sale's transaction so
// that a sale never stands without it. When it cannot be made (an account it
// needs is missing) the sale still stands: the reason is logged and listed
// among the failed changes of the sync log. None when there is nothing to send.
std::optional<VoucherSend> writeReceiptVoucher(Session& s, const SaleTotals& totals,
                                               const OrderRecord& order) {
    const double total = totals.grandTotal;
    if (!(total > 0))
        return std::nullopt;
    const VoucherAccounts accounts = voucherAccounts(s, order.choices.paymentMethod);
    const double paid = std::clamp(totals.rounded(order.paidAmount), 0.0, total);
    const double rest = totals.difference(total, paid);
    const auto notCreated = [&](const QString& reason) {
        SyncQueueDao::recordUnsendable(s, QStringLiteral("voucher"), order.id,
                                       QStringLiteral("create"),
                                       "Receipt voucher not created: " + reason);
        return std::nullopt;
    };
    if (!accounts.cash || !accounts.revenue) {
        log(QStringLiteral("Cannot create voucher — missing default accounts"));
        return notCreated(!accounts.cash
                              ? QStringLiteral("no cash account (main_cash)")
                              : QStringLiteral("no sales revenue account (sales_revenue)"));
    }
    const QString description = "POS Sale #" + document_numbers::saleMadeUnder(order.id);
    NewVoucher voucher{.description = description,
                       .type = QStringLiteral("RV"),
                       .voucherDate = order.createdAt,
                       .contactId = order.choices.customerId,
                       .orderId = order.id};
    if (paid > 0)
        voucher.items.append({.accountId = accounts.cash->id,
                              .accountName = accounts.cash->name,
                              .debit = paid,
                              .description = description});
    if (rest > 0 && accounts.receivable)
        voucher.items.append({.accountId = accounts.receivable->id,
                              .accountName = accounts.receivable->name,
                              .debit = rest,
                              .description = description + " - Receivable"});
    voucher.items.append({.accountId = accounts.revenue->id,
                          .accountName = accounts.revenue->name,
                          .credit = total,
                          .description = description});
    // The repository refuses a voucher it cannot balance (part of the sale
    // unpaid and no receivable account): the sale stands without it.
    try {
        VoucherRepository::validate(voucher.items, money::baseDecimalPlaces(s));
    } catch (const std::exception& error) {
        log("voucher creation failed (non-fatal): " + QString::fromUtf8(error.what()));
        return notCreated(rest > 0 && !accounts.receivable
                              ? QStringLiteral("no receivable account (accounts_receivable) for "
                                               "the unpaid part")
                              : QString::fromUtf8(error.what()));
    }
    // A customer the server deleted since the cart was checked: the sale
    // stands without its voucher.
    std::optional<VoucherSend> created;
    try {
        created = VoucherRepository::createIn(s, voucher, order.online);
    } catch (const GoneRecordError& gone) {
        log("voucher creation failed (non-fatal): " + gone.message());
        return notCreated(gone.message());
    }
    log("voucher created for POS sale " + order.id + " (paid=" + real(paid) +
        ", remaining=" + real(rest) + ")");
    return created;
}

struct WrittenOrder {
    // The order's queued creation.
    qint64 queueId = 0;
    // The voucher's direct request, if any.
    std::optional<VoucherSend> voucher{};
};

// Writes the whole sale in the caller's transaction, before anything is sent:
// the order (unsynced, no server id yet), its lines, the stock they take, its
// queued creation under the key of the direct request (claimed for it when
// `order.sending`), and its receipt voucher with its queued creation. Stock
// that does not cover a line refuses the sale, writing nothing.
WrittenOrder writeOrder(Session& s, const CartState& cart, const OrderRecord& order) {
    const SaleTotals totals = saleTotals(cart.items, order.moneyPlaces);
    const auto round = [&totals](double amount) { return totals.rounded(amount); };
    const auto shortOfStock = [](const CartItem& item, std::optional<double> stock) {
        return InsufficientStockException(item.displayName(), stock.value_or(0.0),
                                          stockUnits::rounded(item.baseQuantity()));
    };
    for (const CartItem& item : cart.items) {
        if (item.isService)
            continue;
        const std::optional<double> stock = stockOf(s, item);
        if (!stock || !stockUnits::covers(*stock, item.baseQuantity()))
            throw shortOfStock(item, stock);
    }

    auto row = OrdersCompanion::insert(order.id, totals.grandTotal);
    row.serverId = std::nullopt;
    row.totalTax = totals.totalTax;
    row.totalDiscount = totals.totalDiscount;
    row.orderStatus = QStringLiteral("completed");
    row.paymentMethod = paymentMethodText(order.choices.paymentMethod);
    row.customerId = order.choices.customerId;
    row.couponCode =
        order.choices.couponCode.isEmpty() ? std::nullopt : std::optional(order.choices.couponCode);
    row.couponDiscount = 0.0;
    row.paidAmount = round(order.paidAmount);
    row.source = QStringLiteral("pos");
    row.synced = false;
    row.createdAt = order.createdAt;
    row.number = document_numbers::saleMadeUnder(order.id);
    s.insert(Order::table(), row);

    for (qsizetype i = 0; i < cart.items.size(); ++i) {
        const CartItem& item = cart.items[i];
        auto line =
            OrderItemsCompanion::insert(newId(), order.id, item.productId, item.displayName(),
                                        item.quantity, round(item.price));
        line.variantId = item.variantId;
        line.purchasePrice = round(item.purchasePrice);
        line.tax = totals.lines[i].tax;
        line.discount = totals.lines[i].discount;
        line.unitId = item.unitId;
        line.unitQuantity = item.quantity;
        line.conversionFactor =
            item.conversionFactor != 1.0 ? std::optional(item.conversionFactor) : std::nullopt;
        s.insert(OrderItem::table(), line);

        if (item.isService)
            continue;
        const QString table =
            item.variantId ? QStringLiteral("product_variants") : QStringLiteral("products");
        if (!takeStock(s, table, item.variantId.value_or(item.productId), item.baseQuantity()))
            throw shortOfStock(item, stockOf(s, item));
        if (item.variantId)
            settleProductStock(s, item.productId);
    }

    const qint64 queueId = queueChange(s, entityType, order.id, orderCreateRoute, order.body,
                                       order.idempotencyKey, order.sending);
    return WrittenOrder{.queueId = queueId, .voucher = writeReceiptVoucher(s, totals, order)};
}

// Undoes a sale the server refused, in one transaction: its lines, the stock
// they took, its receipt voucher and the queued changes of both go, so that
// nothing of it is held, as if it had never been placed.
void unwriteOrder(Session& s, const CartState& cart, const OrderRecord& order,
                  const WrittenOrder& written) {
    for (const CartItem& item : cart.items) {
        if (item.isService)
            continue;
        giveStockBack(
            s, item.variantId ? QStringLiteral("product_variants") : QStringLiteral("products"),
            item.variantId.value_or(item.productId), item.baseQuantity());
        if (item.variantId)
            settleProductStock(s, item.productId);
    }
    s.remove(OrderItem::table(), QStringLiteral("order_id = ?"), {order.id});
    s.remove(Order::table(), QStringLiteral("id = ?"), {order.id});
    SyncQueueDao::releaseDirect(s, written.queueId, std::nullopt);
    SyncQueueDao::removeUnsent(s, entityType, order.id);
    const QString voucherType = QStringLiteral("voucher");
    if (written.voucher) {
        const QString& voucherId = written.voucher->voucherId;
        if (written.voucher->send)
            SyncQueueDao::releaseDirect(s, written.voucher->direct.queueId, std::nullopt);
        SyncQueueDao::removeUnsent(s, voucherType, voucherId);
        s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {voucherId});
        s.remove(Voucher::table(), QStringLiteral("id = ?"), {voucherId});
    }
    // A receipt voucher that could not be made is listed under the sale.
    SyncQueueDao::removeUnsent(s, voucherType, order.id);
}

// Stores the server's confirmation of the order and completes its queued
// creation, in one transaction. An answer naming a server id that another
// order here holds is not this order's (push_effects::serverIdRefusal): the
// change goes to the push with that reason, as for an answer that is no
// confirmation, and the push tells it in the sync log. An answer without an
// id leaves the id a pull may have stored meanwhile.
std::optional<QString> storeAcceptance(Session& s, const QString& id,
                                       const std::optional<QString>& serverId, qint64 queueId) {
    const std::optional<QString> refusal =
        serverId ? push_effects::serverIdRefusal(s, entityType, id, *serverId) : std::nullopt;
    if (refusal) {
        SyncQueueDao::releaseDirect(s, queueId, refusal);
        return refusal;
    }
    OrdersCompanion row;
    if (serverId)
        row.serverId = *serverId;
    row.synced = true;
    s.update(Order::table(), row, QStringLiteral("id = ?"), {id});
    SyncQueueDao::completeDirect(s, queueId);
    return std::nullopt;
}

// The receipt voucher's direct request once its sale is sent: the sale's
// server id in place of its local id, under the key the voucher was queued
// with. None while the server does not hold the sale (no answer, or an answer
// not stored): its creation then goes to the push, which sends it after the
// sale, or fails it with a sale the server refused.
std::optional<VoucherSend> voucherAfterSale(Session& s, VoucherSend voucher) {
    const std::optional<JsonValue> body =
        voucher.direct.request.body ? tryParseJson(*voucher.direct.request.body) : std::nullopt;
    const std::optional<ResolvedChange> resolved =
        body ? payload_resolver::reResolve(s, QStringLiteral("voucher"), voucher.action, *body,
                                           voucher.direct.request.path)
             : std::nullopt;
    if (!resolved) {
        SyncQueueDao::releaseDirect(s, voucher.direct.queueId, std::nullopt);
        return std::nullopt;
    }
    voucher.direct.request.body = resolved->payload.serialize();
    return voucher;
}

// The server's refusal of an order: its status and what it said.
struct Rejection {
    int status = 0;
    QString message{};
};

// Sends the written order under its key. The server's refusal (a client
// error) is answered, its queued creation still claimed, for the caller to
// undo the sale; a confirmation is stored (storeAcceptance); anything else
// (no answer, a server error, an answer that is not the endpoint's, a failed
// write of the confirmation) hands the queued creation to the push, with the
// reason of an unexpected answer, which sends it again under the same key.
QCoro::Task<std::optional<Rejection>> sendOrder(AppDatabase& db, std::shared_ptr<HttpClient> client,
                                                OrderRecord order, qint64 queueId) {
    log("POST " + client->options().baseUrl + OrderService::endpoint);
    HttpRequest request = HttpRequest::post(OrderService::endpoint, JsonValue(order.body));
    request.setHeader("Idempotency-Key", order.idempotencyKey.toUtf8());
    std::optional<QString> reason;
    try {
        auto sending = sendWrite(client, request);
        const HttpResponse answer = co_await std::move(sending);
        const std::optional<QString> serverId = acceptedOrderId(answer);
        log("SUCCESS " + QString::number(answer.statusCode) +
            " serverId=" + serverId.value_or(QStringLiteral("null")));
        auto storing = db.transaction([id = order.id, serverId, queueId](Session& s) {
            return storeAcceptance(s, id, serverId, queueId);
        });
        if (const std::optional<QString> refusal = co_await std::move(storing))
            log("answer not stored: " + *refusal);
        co_return std::nullopt;
    } catch (const HttpFailure& failure) {
        const auto& answer = failure.response();
        if (failure.kind() == HttpFailureKind::unexpectedAnswer)
            log("FAILED " + QString::number(failure.statusCode()) + " => " + failure.message());
        else
            log("HTTP error " + QString::number(failure.statusCode()) + " => " +
                (answer && !answer->body.isEmpty() ? answer->text() : failure.message()));
        const int status = failure.statusCode();
        if (answer && failure.kind() == HttpFailureKind::badResponse && status >= 400 &&
            status < 500)
            co_return Rejection{status,
                                nonEmpty(refusalMessage(*answer)).value_or(rejectedByServer)};
        reason = unexpectedAnswerReason(failure);
    } catch (const std::exception& error) {
        log("the answer could not be stored: " + QString::fromUtf8(error.what()));
    }
    try {
        auto releasing = db.run(
            [queueId, reason](Session& s) { SyncQueueDao::releaseDirect(s, queueId, reason); });
        co_await std::move(releasing);
    } catch (const std::exception& error) {
        // The row stays claimed; the next start hands it to the push.
        log("the queued order could not be handed to the push: " + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

// Hands a voucher's queued creation, claimed for its direct request, to the
// push.
QCoro::Task<void> releaseVoucherClaim(AppDatabase& db, qint64 queueId) {
    auto releasing =
        db.run([queueId](Session& s) { SyncQueueDao::releaseDirect(s, queueId, std::nullopt); });
    co_await std::move(releasing);
}

} // namespace

SyncRequiredException::SyncRequiredException(const QStringList& unsynced)
    : std::runtime_error(("Please sync data before placing orders. Unsynced: " +
                          unsynced.join(QStringLiteral(", ")))
                             .toStdString())
    , names(unsynced) {}

InsufficientStockException::InsufficientStockException(const QString& name, double have,
                                                       double need)
    : std::runtime_error(("Insufficient stock for " + name + " (available: " + real(have) +
                          ", requested: " + real(need) + ")")
                             .toStdString())
    , productName(name)
    , available(have)
    , requested(need) {}

ServerRejectionException::ServerRejectionException(int code, const QString& text)
    : std::runtime_error(
          ("Server rejected order (" + QString::number(code) + "): " + text).toStdString())
    , status(code)
    , message(text) {}

OrderService::OrderService(AppDatabase& db, VoucherRepository& vouchers, ClientSource client,
                           OnlineCheck online, Clock saleClock)
    : m_db(db)
    , m_vouchers(vouchers)
    , m_client(std::move(client))
    , m_online(std::move(online))
    , m_saleClock(std::move(saleClock)) {}

QCoro::Task<QString> OrderService::placeOrder(const CartState& cart, const OrderChoices& choices,
                                              double paidAmount) {
    // The coroutine keeps its own copies: the cart and the choices may change
    // while it runs.
    return place(cart, choices, paidAmount);
}

QCoro::Task<QString> OrderService::place(CartState cart, OrderChoices choices, double paidAmount) {
    log("placeOrder called, " + QString::number(cart.items.size()) + " items");
    requireAmountsInRange(cart, paidAmount);
    // In whole seconds, as it is stored: the time sent is the time held.
    QDateTime madeAt = m_saleClock.now();
    madeAt = madeAt.addMSecs(-madeAt.time().msec());
    OrderRecord order{.id = newId(),
                      .createdAt = madeAt,
                      .choices = std::move(choices),
                      .paidAmount = paidAmount,
                      .idempotencyKey = newId()};

    // The feature may go while a read is out; once the sale is written, it
    // is still sent, and the rest is the push's.
    const QPointer<QObject> alive = m_lifetime.watch();
    AppDatabase& db = m_db;
    auto reading =
        db.run([cart, choices = order.choices](Session& s) { return readFacts(s, cart, choices); });
    OrderFacts facts = co_await std::move(reading);
    if (!alive)
        throw OwnerGoneError();
    // The base currency's digits, read in the session that checked the cart:
    // the body, the stored order and its voucher all round with them.
    order.moneyPlaces = facts.moneyPlaces;
    order.body =
        orderBody(order.id, order.createdAt, cart, saleTotals(cart.items, order.moneyPlaces), facts,
                  order.choices, paidAmount);
    log("payload = " + QString::fromUtf8(JsonValue(order.body).serialize()));

    order.online = m_online && m_online() && !facts.namesUnsent;
    const std::shared_ptr<HttpClient> client = m_client ? m_client() : nullptr;
    order.sending = order.online && client;
    if (!order.online)
        log(QStringLiteral("OFFLINE — queuing for later"));

    // Written before it goes out: a pull that runs while the request is out
    // finds the sale under the local id the server lists it with.
    auto writing = db.transaction([cart, order](Session& s) { return writeOrder(s, cart, order); });
    const WrittenOrder written = co_await std::move(writing);
    log(QStringLiteral("local DB saved, queued for sync"));

    if (order.sending) {
        auto sending = sendOrder(db, client, order, written.queueId);
        const std::optional<Rejection> rejection = co_await std::move(sending);
        if (rejection) {
            // Refused: nothing of it is held.
            auto undoing = db.transaction(
                [cart, order, written](Session& s) { unwriteOrder(s, cart, order, written); });
            co_await std::move(undoing);
            throw ServerRejectionException(rejection->status, rejection->message);
        }
    }

    if (written.voucher && written.voucher->send) {
        // The voucher goes through the service's repository: once the
        // service is gone, its creation waits for the push.
        if (!alive) {
            auto releasing = releaseVoucherClaim(db, written.voucher->direct.queueId);
            co_await std::move(releasing);
            co_return order.id;
        }
        auto preparing = db.run(
            [voucher = *written.voucher](Session& s) { return voucherAfterSale(s, voucher); });
        const std::optional<VoucherSend> ready = co_await std::move(preparing);
        // Its failure leaves the voucher's queued creation to the push.
        if (ready && !alive) {
            auto releasing = releaseVoucherClaim(db, ready->direct.queueId);
            co_await std::move(releasing);
            co_return order.id;
        }
        if (ready) {
            auto sending = m_vouchers.send(*ready);
            co_await std::move(sending);
        }
    }
    co_return order.id;
}
