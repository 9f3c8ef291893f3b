/*
 * Describes three linked tables: subscription types, the subscriptions customers hold, and the
 * invoices billed for them. Each table() builds its description once, in a local static, from a
 * list that pairs a column name with a row member and a companion member. The links run upwards
 * through subscription_type_id and subscription_id, which are ordinary columns in these lists.
 * Columns without a default and without an optional row member are the ones each companion's
 * insert() asks for.
 */
#include "core/db/tables/subscriptions_table.h"

// The object lives until the program shuts down, so the returned reference can be kept but is
// never the caller's to free.
const SubscriptionTypesTable& SubscriptionType::table() {
    using R = SubscriptionType;
    using C = SubscriptionTypesCompanion;
    // Only id and name have to be supplied. A type created from those two gets amount 0.0, cycle
    // "monthly", active true and sort order 0. Two such types share sort order 0, so sorting by
    // that column alone does not fix their order.
    static const SubscriptionTypesTable table(
        "subscription_types", "SubscriptionType", "SubscriptionTypesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("name", &R::name, &C::name),
            col("name_ar", &R::nameAr, &C::nameAr),
            col("description", &R::description, &C::description),
            col("default_amount", &R::defaultAmount, &C::defaultAmount, withDefault(0.0)),
            col("default_billing_cycle", &R::defaultBillingCycle, &C::defaultBillingCycle,
                withDefault("monthly")),
            col("default_cycle_days", &R::defaultCycleDays, &C::defaultCycleDays),
            col("custom_fields_schema", &R::customFieldsSchema, &C::customFieldsSchema),
            col("revenue_account_id", &R::revenueAccountId, &C::revenueAccountId),
            col("is_active", &R::isActive, &C::isActive, withDefault(true)),
            col("sort_order", &R::sortOrder, &C::sortOrder, withDefault(0)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const CustomerSubscriptionsTable& CustomerSubscription::table() {
    using R = CustomerSubscription;
    using C = CustomerSubscriptionsCompanion;
    // The amount has no default and is not taken from the type's default_amount, so the caller
    // copies or chooses it. billing_cycle defaults to "monthly" whatever the type's
    // default_billing_cycle says; a type with another cycle needs that value set explicitly on the
    // subscription. Likewise updated_at only has a default for its first value, and nothing in its
    // entry refreshes it on later changes.
    static const CustomerSubscriptionsTable table(
        "customer_subscriptions", "CustomerSubscription", "CustomerSubscriptionsCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("subscription_number", &R::subscriptionNumber, &C::subscriptionNumber),
            col("subscription_type_id", &R::subscriptionTypeId, &C::subscriptionTypeId),
            col("contact_id", &R::contactId, &C::contactId),
            col("amount", &R::amount, &C::amount),
            col("billing_cycle", &R::billingCycle, &C::billingCycle, withDefault("monthly")),
            col("cycle_days", &R::cycleDays, &C::cycleDays),
            col("start_date", &R::startDate, &C::startDate),
            col("end_date", &R::endDate, &C::endDate),
            col("next_billing_date", &R::nextBillingDate, &C::nextBillingDate),
            col("status", &R::status, &C::status, withDefault("active")),
            col("auto_renew", &R::autoRenew, &C::autoRenew, withDefault(true)),
            col("custom_fields", &R::customFields, &C::customFields),
            col("total_billed", &R::totalBilled, &C::totalBilled, withDefault(0.0)),
            col("total_paid", &R::totalPaid, &C::totalPaid, withDefault(0.0)),
            col("notes", &R::notes, &C::notes),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
            col("updated_at", &R::updatedAt, &C::updatedAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const SubscriptionInvoicesTable& SubscriptionInvoice::table() {
    using R = SubscriptionInvoice;
    using C = SubscriptionInvoicesCompanion;
    // An invoice starts as "pending" with no default for voucher_id, payment_voucher_id or
    // paid_at. The status and the payment columns are independent entries: filling paid_at does
    // not change status, so code that records a payment has to write both.
    static const SubscriptionInvoicesTable table(
        "subscription_invoices", "SubscriptionInvoice", "SubscriptionInvoicesCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("invoice_number", &R::invoiceNumber, &C::invoiceNumber),
            col("subscription_id", &R::subscriptionId, &C::subscriptionId),
            col("billing_date", &R::billingDate, &C::billingDate),
            col("due_date", &R::dueDate, &C::dueDate),
            col("amount", &R::amount, &C::amount),
            col("status", &R::status, &C::status, withDefault("pending")),
            col("voucher_id", &R::voucherId, &C::voucherId),
            col("payment_voucher_id", &R::paymentVoucherId, &C::paymentVoucherId),
            col("paid_at", &R::paidAt, &C::paidAt),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}
