/*
 * Declares the records behind recurring billing: a type supplies suggested values, a subscription
 * binds a type to a contact, and an invoice covers one billing of a subscription. Each has a row
 * struct for complete records and a companion for partial writes, started with insert(). Ids tie
 * the levels together, so a type's id must be known before a subscription is built, and a
 * subscription's id before its invoices. No value passes between the levels by itself; the caller
 * carries amounts and dates across.
 */
#pragma once

#include "core/db/table.h"

struct SubscriptionType;
struct SubscriptionTypesCompanion;
using SubscriptionTypesTable = Table<SubscriptionType, SubscriptionTypesCompanion>;

// A kind of customer subscription.
struct SubscriptionType : RowBase<SubscriptionType> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    std::optional<QString> nameAr;
    std::optional<QString> description;
    double defaultAmount = 0.0;
    QString defaultBillingCycle;
    // Optional, so having no day count stays distinct from a count of 0.
    std::optional<qint64> defaultCycleDays;
    std::optional<QString> customFieldsSchema;
    std::optional<QString> revenueAccountId;
    // The initialiser matches the column default, so a type built in code and one inserted without
    // this value both start active.
    bool isActive = true;
    qint64 sortOrder = 0;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const SubscriptionTypesTable& table();
};

// The Value members carry no defaults of their own; those are declared on the columns in table().
struct SubscriptionTypesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> nameAr{};
    Value<QString> description{};
    Value<double> defaultAmount{};
    Value<QString> defaultBillingCycle{};
    Value<qint64> defaultCycleDays{};
    Value<QString> customFieldsSchema{};
    Value<QString> revenueAccountId{};
    Value<bool> isActive{};
    Value<qint64> sortOrder{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static SubscriptionTypesCompanion insert(QString id, QString name) {
        // Everything beyond id and name is left untouched in the result, so the column defaults or
        // empty values apply unless the caller sets more.
        SubscriptionTypesCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};

struct CustomerSubscription;
struct CustomerSubscriptionsCompanion;
using CustomerSubscriptionsTable = Table<CustomerSubscription, CustomerSubscriptionsCompanion>;

// A customer's recurring subscription.
struct CustomerSubscription : RowBase<CustomerSubscription> {
    QString id;
    std::optional<QString> serverId;
    QString subscriptionNumber;
    QString subscriptionTypeId;
    QString contactId;
    double amount = 0.0;
    QString billingCycle;
    std::optional<qint64> cycleDays;
    QDateTime startDate;
    // No value means no end date has been recorded, whereas startDate and nextBillingDate must be
    // given.
    std::optional<QDateTime> endDate;
    // Stored, not worked out from startDate and the cycle. For a start on 1 March billed monthly,
    // insert() keeps whatever date the caller passes, so the caller decides whether the next
    // billing is 1 March or 1 April.
    QDateTime nextBillingDate;
    QString status;
    bool autoRenew = true;
    std::optional<QString> customFields;
    // A running figure kept on the subscription: creating a SubscriptionInvoice does not raise it,
    // so code that bills or takes payment must update totalBilled or totalPaid as well.
    double totalBilled = 0.0;
    double totalPaid = 0.0;
    std::optional<QString> notes;
    bool synced = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static const CustomerSubscriptionsTable& table();
};

// Uses plain Value types even where the row is optional, as with endDate and cycleDays; only the
// row member uses std::optional.
struct CustomerSubscriptionsCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> subscriptionNumber{};
    Value<QString> subscriptionTypeId{};
    Value<QString> contactId{};
    Value<double> amount{};
    Value<QString> billingCycle{};
    Value<qint64> cycleDays{};
    Value<QDateTime> startDate{};
    Value<QDateTime> endDate{};
    Value<QDateTime> nextBillingDate{};
    Value<QString> status{};
    Value<bool> autoRenew{};
    Value<QString> customFields{};
    Value<double> totalBilled{};
    Value<double> totalPaid{};
    Value<QString> notes{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<QDateTime> updatedAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static CustomerSubscriptionsCompanion insert(QString id, QString subscriptionNumber,
                                                 QString subscriptionTypeId, QString contactId,
                                                 double amount, QDateTime startDate,
                                                 QDateTime nextBillingDate) {
        // The three ids and the number are all QString, and the two dates share a type too, so
        // arguments in the wrong order still compile.
        CustomerSubscriptionsCompanion c;
        c.id = std::move(id);
        c.subscriptionNumber = std::move(subscriptionNumber);
        c.subscriptionTypeId = std::move(subscriptionTypeId);
        c.contactId = std::move(contactId);
        c.amount = amount;
        c.startDate = std::move(startDate);
        c.nextBillingDate = std::move(nextBillingDate);
        return c;
    }
};

struct SubscriptionInvoice;
struct SubscriptionInvoicesCompanion;
using SubscriptionInvoicesTable = Table<SubscriptionInvoice, SubscriptionInvoicesCompanion>;

// An invoice billed for a subscription.
struct SubscriptionInvoice : RowBase<SubscriptionInvoice> {
    QString id;
    std::optional<QString> serverId;
    QString invoiceNumber;
    QString subscriptionId;
    QDateTime billingDate;
    QDateTime dueDate;
    double amount = 0.0;
    QString status;
    std::optional<QString> voucherId;
    std::optional<QString> paymentVoucherId;
    // Has no value until a payment time is set; it is kept apart from status, and the two can
    // disagree if only one is written.
    std::optional<QDateTime> paidAt;
    bool synced = false;
    QDateTime createdAt;

    static const SubscriptionInvoicesTable& table();
};

struct SubscriptionInvoicesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> invoiceNumber{};
    Value<QString> subscriptionId{};
    Value<QDateTime> billingDate{};
    Value<QDateTime> dueDate{};
    Value<double> amount{};
    Value<QString> status{};
    Value<QString> voucherId{};
    Value<QString> paymentVoucherId{};
    Value<QDateTime> paidAt{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    // Belongs to the write side only, as SubscriptionInvoice has no such member.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static SubscriptionInvoicesCompanion insert(QString id, QString invoiceNumber,
                                                QString subscriptionId, QDateTime billingDate,
                                                QDateTime dueDate, double amount) {
        // status is not a parameter, so an invoice begins with the column default "pending" unless
        // the caller sets another state on the result.
        SubscriptionInvoicesCompanion c;
        c.id = std::move(id);
        c.invoiceNumber = std::move(invoiceNumber);
        c.subscriptionId = std::move(subscriptionId);
        c.billingDate = std::move(billingDate);
        c.dueDate = std::move(dueDate);
        c.amount = amount;
        return c;
    }
};
