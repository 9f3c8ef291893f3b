#pragma once

#include "core/db/tables/accounts_table.h"
#include "core/db/tables/contacts_table.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/providers/once_lookup.h"
#include "features/pos/providers/order_choices.h"

#include <QObject>

#include <optional>

// How the cart is to be paid: the choices of the checkout, kept for the whole
// run until a successful order resets them, the accounts a sale takes its
// money into, followed as they change, and the default cash customer, looked
// up once. Every setter announces its own change, and only a real change.
class CheckoutState : public QObject {
    Q_OBJECT

public:
    explicit CheckoutState(CheckoutLookups& lookups, QObject* parent = nullptr);

    PaymentMethod paymentMethod() const { return m_paymentMethod; }
    // The local id of the chosen contact; none for a walk-in customer.
    const std::optional<QString>& customerId() const { return m_customerId; }
    const std::optional<QString>& customerName() const { return m_customerName; }
    const QString& couponCode() const { return m_couponCode; }
    double paidAmount() const { return m_paidAmount; }
    double receivedAmount() const { return m_receivedAmount; }
    bool isPlacingOrder() const { return m_placingOrder; }
    // The payment method, customer and coupon code an order is placed with.
    OrderChoices orderChoices() const {
        return OrderChoices{.paymentMethod = m_paymentMethod,
                            .customerId = m_customerId,
                            .couponCode = m_couponCode};
    }

    void setPaymentMethod(PaymentMethod method);
    // The id and name are set and cleared together.
    void setCustomer(const std::optional<QString>& id, const std::optional<QString>& name);
    void setCouponCode(const QString& code);
    void setPaidAmount(double amount);
    void setReceivedAmount(double amount);
    void setPlacingOrder(bool placing);

    // The accounts a sale placed now takes its money into: read once
    // followCashAccounts is first called, then again after every committed
    // write to the accounts (a role moved here or pulled), so that what the
    // checkout shows is what the sale takes. None before the first answer,
    // or while the last read failed.
    const std::optional<SaleCashAccounts>& cashAccounts() const { return m_cashAccounts; }
    void followCashAccounts();
    // The customer a new sale starts with, or none.
    OnceLookup<std::optional<Contact>>& defaultCashCustomer() { return m_defaultCashCustomer; }

    // Chooses the default cash customer once its lookup answers, unless a
    // customer is chosen by then.
    QCoro::Task<void> preselectCustomer();
    // After a successful order, in this order: cash, no coupon, nothing
    // received, nothing paid, then the default cash customer (none when there
    // is none or its lookup failed).
    QCoro::Task<void> reset();

signals:
    void paymentMethodChanged();
    void customerChanged();
    void couponCodeChanged();
    void paidAmountChanged();
    void receivedAmountChanged();
    void placingOrderChanged();
    void cashAccountsChanged();

private:
    // The default cash customer, or none when there is none or the lookup failed.
    QCoro::Task<std::optional<Contact>> defaultCustomerOrNone();
    void setDefaultCustomer(const std::optional<Contact>& contact);
    void readCashAccounts();
    void setCashAccounts(const std::optional<SaleCashAccounts>& accounts);

    PaymentMethod m_paymentMethod = PaymentMethod::cash;
    std::optional<QString> m_customerId;
    std::optional<QString> m_customerName;
    QString m_couponCode;
    double m_paidAmount = 0.0;
    double m_receivedAmount = 0.0;
    bool m_placingOrder = false;
    CheckoutLookups& m_lookups;
    bool m_followingCashAccounts = false;
    std::optional<SaleCashAccounts> m_cashAccounts;
    OnceLookup<std::optional<Contact>> m_defaultCashCustomer;
};
