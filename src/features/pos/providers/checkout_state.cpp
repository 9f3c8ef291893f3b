/*
 * Holds the checkout's choices and emits a signal when one of them changes. The setters go through
 * replace, which reports whether the value differed, so setting the same value again stays silent.
 * Cash accounts are read once followCashAccounts is called and again when their table changes. The
 * default customer comes from a lookup that can outlast this object, so the coroutines that set it
 * check a QPointer first.
 */
#include "features/pos/providers/checkout_state.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"

namespace {

const QString cashText = QStringLiteral("cash");
const QString cardText = QStringLiteral("card");
const QString bankTransferText = QStringLiteral("bank_transfer");

template <class T> bool replace(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

QString paymentMethodText(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::card:
        return cardText;
    case PaymentMethod::bankTransfer:
        return bankTransferText;
    case PaymentMethod::cash:
        break;
    }
    // Reached for cash and for a value outside the enum.
    return cashText;
}

std::optional<PaymentMethod> paymentMethodFromText(const QString& text) {
    // Unknown text gives no method rather than cash. A new method must be added to this list to be
    // recognised.
    for (PaymentMethod method :
         {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::bankTransfer})
        if (paymentMethodText(method) == text)
            return method;
    return std::nullopt;
}

CheckoutState::CheckoutState(CheckoutLookups& lookups, QObject* parent)
    : QObject(parent)
    , m_lookups(lookups)
    , m_defaultCashCustomer([&lookups] { return lookups.defaultCashCustomer(); }) {}

void CheckoutState::followCashAccounts() {
    if (m_followingCashAccounts)
        return;
    m_followingCashAccounts = true;
    // Connected before the first reading, so a change made in between is not missed. The flag
    // keeps a second call from connecting twice.
    connect(&m_lookups.database(), &Database::tablesChanged, this,
            [this](const QSet<QString>& tables) {
                if (tables.contains(Account::table().actualTableName()))
                    readCashAccounts();
            });
    readCashAccounts();
}

// The database answers in the order it was asked: the last answer is the
// newest reading.
void CheckoutState::readCashAccounts() {
    bindTask(
        this, m_lookups.saleCashAccounts(),
        [this](const SaleCashAccounts& accounts) { setCashAccounts(accounts); },
        [this](const QString& error) {
            qCWarning(lcDb).noquote() << "CheckoutState: cash accounts not read:" << error;
            // A failed reading drops the accounts read earlier instead of keeping old ones.
            setCashAccounts(std::nullopt);
        });
}

void CheckoutState::setCashAccounts(const std::optional<SaleCashAccounts>& accounts) {
    if (replace(m_cashAccounts, accounts))
        emit cashAccountsChanged();
}

void CheckoutState::setPaymentMethod(PaymentMethod method) {
    if (replace(m_paymentMethod, method))
        emit paymentMethodChanged();
}

void CheckoutState::setCustomer(const std::optional<QString>& id,
                                const std::optional<QString>& name) {
    // Run in its own statement, since two replace calls joined by || would skip the second when
    // the first returns true. A name without an id is dropped, and one signal covers both fields.
    const bool idChanged = replace(m_customerId, id);
    if (replace(m_customerName, id ? name : std::nullopt) || idChanged)
        emit customerChanged();
}

void CheckoutState::setCouponCode(const QString& code) {
    if (replace(m_couponCode, code))
        emit couponCodeChanged();
}

void CheckoutState::setPaidAmount(double amount) {
    if (replace(m_paidAmount, amount))
        emit paidAmountChanged();
}

void CheckoutState::setReceivedAmount(double amount) {
    if (replace(m_receivedAmount, amount))
        emit receivedAmountChanged();
}

void CheckoutState::setPlacingOrder(bool placing) {
    if (replace(m_placingOrder, placing))
        emit placingOrderChanged();
}

QCoro::Task<std::optional<Contact>> CheckoutState::defaultCustomerOrNone() {
    try {
        auto lookup = m_defaultCashCustomer.get();
        std::optional<Contact> contact = co_await lookup;
        co_return contact;
    } catch (const std::exception& e) {
        // A failed lookup reads the same as no customer, so it does not make reset fail after an
        // order was placed.
        qCWarning(lcDb) << "CheckoutState: default cash customer lookup failed:" << e.what();
        co_return std::nullopt;
    }
}

void CheckoutState::setDefaultCustomer(const std::optional<Contact>& contact) {
    if (contact)
        setCustomer(contact->id, readingName(*contact));
    else
        setCustomer(std::nullopt, std::nullopt);
}

QCoro::Task<void> CheckoutState::preselectCustomer() {
    QPointer<CheckoutState> self(this);
    auto lookup = defaultCustomerOrNone();
    const std::optional<Contact> contact = co_await lookup;
    // self is tested first because m_customerId belongs to this object. A customer chosen during
    // the wait is kept.
    if (self && !m_customerId && contact)
        setDefaultCustomer(contact);
}

QCoro::Task<void> CheckoutState::reset() {
    // These four are reset before the wait, the customer after it. Unlike preselectCustomer, this
    // replaces a customer already set and clears it when the lookup finds none.
    setPaymentMethod(PaymentMethod::cash);
    setCouponCode(QString());
    setReceivedAmount(0.0);
    setPaidAmount(0.0);
    QPointer<CheckoutState> self(this);
    auto lookup = defaultCustomerOrNone();
    const std::optional<Contact> contact = co_await lookup;
    if (self)
        setDefaultCustomer(contact);
}
