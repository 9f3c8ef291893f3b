// Customer subscriptions and their invoices. Servers without these endpoints
// are normal: every failure ends the pull with a log line and nothing more.

#include "core/sync/answer_readers.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"
#include "core/utils/log_categories.h"

#include <QDebug>

using namespace PayloadReaders;

namespace {

// The rows of both kinds are found by the server's id, bound as the one argument; the local id is
// a separate column made here on insert.
const QString serverIdIs = QStringLiteral("server_id = ?");

// A date of the item; `stored` tells whether the row exists. A new row takes
// the current time when the item has no usable date, a stored row keeps its own.
Value<QDateTime> requiredDate(const JsonValue& item, const QString& key, bool stored,
                              const QDateTime& now) {
    // A readable date from the server wins for new and stored rows alike; the fallback applies
    // only when parsing gives nothing.
    if (const auto date = parseDate(item[key]))
        return *date;
    return stored ? Value<QDateTime>::absent() : Value<QDateTime>(now);
}

// An id that the map can't resolve becomes an empty string, so the record is still written. The
// map has to be filled before a page is stored, or its records lose their links.
QString linkedId(const ServerIdMap& map, const JsonValue& id) {
    return DocumentReaders::linked(map, id).value_or(QString());
}

// Finds the row by server id and fills one companion that serves both the update and the insert.
// The columns that differ between the two, the ids and updatedAt, are set only in the branch that
// needs them. A throw from here ends up in writeOrRefuse, which wraps each call.
void writeSubscription(Session& s, const JsonValue& item, DataSyncService::IdMaps& maps) {
    if (!item.isObject())
        throw std::runtime_error("subscription is not an object");
    const QString id = serverId(item);
    // Looked up before the fields are read, as the date fallbacks below depend on whether the row
    // exists.
    const auto stored =
        s.selectSingle(CustomerSubscription::table(), {.where = serverIdIs, .args = {id}});
    // One reading for the whole item: when a new subscription has neither start_date nor
    // next_billing_date, both get the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    CustomerSubscriptionsCompanion c;
    c.subscriptionNumber = str(item, QStringLiteral("subscription_number")).value_or(QString());
    c.subscriptionTypeId =
        linkedId(maps.subscriptionTypeIdMap, item[QStringLiteral("subscription_type_id")]);
    c.contactId = linkedId(maps.contactIdMap, item[QStringLiteral("contact_id")]);
    c.amount = pulled_figures::requiredAmount(item, QStringLiteral("amount"), 0.0);
    c.billingCycle = str(item, QStringLiteral("billing_cycle")).value_or(QStringLiteral("monthly"));
    c.cycleDays = requiredInteger(item, QStringLiteral("cycle_days"));
    c.startDate = requiredDate(item, QStringLiteral("start_date"), stored.has_value(), now);
    // No fallback here, unlike the start date: a new subscription without an end date must not be
    // given the current time as its end.
    c.endDate = parseDate(item[QStringLiteral("end_date")]);
    c.nextBillingDate =
        requiredDate(item, QStringLiteral("next_billing_date"), stored.has_value(), now);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("active"));
    c.autoRenew = flag(item[QStringLiteral("auto_renew")]);
    const JsonValue customFields = item[QStringLiteral("custom_fields")];
    // An object is kept as its JSON text, so {"a":1} is stored as that string; a value of another
    // type goes through the plain text reader.
    c.customFields = customFields.isObject()
                         ? std::optional(QString::fromUtf8(customFields.serialize()))
                         : str(customFields);
    c.totalBilled = pulled_figures::requiredAmount(item, QStringLiteral("total_billed"), 0.0);
    c.totalPaid = pulled_figures::requiredAmount(item, QStringLiteral("total_paid"), 0.0);
    c.notes = str(item, QStringLiteral("notes"));
    c.synced = true;
    // The stored row keeps its local id, which invoices refer to through subscriptionId; only its
    // contents are replaced.
    if (stored) {
        // Both branches record the pair of server id and local id, as the invoice pull finds its
        // subscription through this map.
        maps.subscriptionIdMap.insert(id, stored->id);
        c.updatedAt = now;
        s.update(CustomerSubscription::table(), c, QStringLiteral("id = ?"), {stored->id});
        return;
    }
    const QString localId = newLocalId();
    maps.subscriptionIdMap.insert(id, localId);
    c.id = localId;
    c.serverId = id;
    s.insert(CustomerSubscription::table(), c);
}

// Works like writeSubscription, but only reads the map it is given: an invoice is linked to the
// local id of its subscription, so the subscriptions have to be known first.
void writeSubscriptionInvoice(Session& s, const JsonValue& item, const ServerIdMap& subscriptions) {
    if (!item.isObject())
        throw std::runtime_error("subscription invoice is not an object");
    const QString id = serverId(item);
    const auto stored =
        s.selectSingle(SubscriptionInvoice::table(), {.where = serverIdIs, .args = {id}});
    const QDateTime now = QDateTime::currentDateTime();
    SubscriptionInvoicesCompanion c;
    c.invoiceNumber = str(item, QStringLiteral("invoice_number")).value_or(QString());
    c.subscriptionId = linkedId(subscriptions, item[QStringLiteral("subscription_id")]);
    c.billingDate = requiredDate(item, QStringLiteral("billing_date"), stored.has_value(), now);
    c.dueDate = requiredDate(item, QStringLiteral("due_date"), stored.has_value(), now);
    c.amount = pulled_figures::requiredAmount(item, QStringLiteral("amount"), 0.0);
    c.status = statusWord(item, QStringLiteral("status"), QStringLiteral("pending"));
    // The server's voucher ids, as sent.
    c.voucherId = str(item, QStringLiteral("voucher_id"));
    c.paymentVoucherId = str(item, QStringLiteral("payment_voucher_id"));
    c.paidAt = parseDate(item[QStringLiteral("paid_at")]);
    c.synced = true;
    // As with subscriptions, the local and server ids are written on insert only; an update finds
    // its row by the local id and leaves both as they are.
    if (stored) {
        s.update(SubscriptionInvoice::table(), c, QStringLiteral("id = ?"), {stored->id});
        return;
    }
    c.id = newLocalId();
    c.serverId = id;
    s.insert(SubscriptionInvoice::table(), c);
}

} // namespace

QCoro::Task<void> DataSyncService::syncCustomerSubscriptions() {
    const QString kind = QStringLiteral("customer_subscriptions");
    // The callbacks hold `kind` by reference. That works because this coroutine awaits the pull
    // before it returns, so its locals outlive each call.
    PagedPull pull{
        .kind = kind,
        .path = QStringLiteral("/subscriptions"),
        .decode = tolerantBody,
        .items =
            [](const JsonValue& body) {
                return strictList(body, {QStringLiteral("data"), QStringLiteral("subscriptions")});
            },
        .storePage =
            [&](const JsonArray& page) {
                return commitUntilFailure(m_db, [&](Session& s) {
                    // Both maps have to be ready before the first item, since writeSubscription
                    // looks up the type and the contact in them and writes an empty id where it
                    // finds none.
                    fillWhenEmpty(s, SubscriptionType::table(), m_maps.subscriptionTypeIdMap);
                    fillWhenEmpty(s, Contact::table(), m_maps.contactIdMap);
                    for (const JsonValue& item : page)
                        pulled_figures::writeOrRefuse(s, kind, serverId(item),
                                                      [&] { writeSubscription(s, item, m_maps); });
                });
            },
    };
    auto run = runTolerantPull(kind, std::move(pull));
    const std::optional<PagedResult> paged = co_await run;
    // A pull that gave no result, or stopped before its last page, doesn't get the success line.
    if (paged && paged->complete)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 customer subscriptions").arg(paged->count);
}

QCoro::Task<void> DataSyncService::syncSubscriptionInvoices() {
    const QString kind = QStringLiteral("subscription_invoices");
    PagedPull pull{
        .kind = kind,
        .path = QStringLiteral("/subscriptions/invoices"),
        .decode = tolerantBody,
        .items =
            [](const JsonValue& body) {
                return strictList(body, {QStringLiteral("data"), QStringLiteral("invoices")});
            },
        .storePage =
            [&](const JsonArray& page) {
                return commitUntilFailure(m_db, [&](Session& s) {
                    // An invoice pull may run when no subscription was pulled before it, so the
                    // map is seen to here, ahead of the first lookup.
                    fillWhenEmpty(s, CustomerSubscription::table(), m_maps.subscriptionIdMap);
                    for (const JsonValue& item : page)
                        pulled_figures::writeOrRefuse(s, kind, serverId(item), [&] {
                            writeSubscriptionInvoice(s, item, m_maps.subscriptionIdMap);
                        });
                });
            },
    };
    auto run = runTolerantPull(kind, std::move(pull));
    const std::optional<PagedResult> paged = co_await run;
    if (paged && paged->complete)
        qCDebug(lcSync).noquote()
            << QStringLiteral("DataSync: synced %1 subscription invoices").arg(paged->count);
}
