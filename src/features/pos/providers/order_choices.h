#pragma once

#include <QString>

#include <optional>

// How a sale is paid.
enum class PaymentMethod { cash, card, bankTransfer };

// "cash", "card" or "bank_transfer": the form stored and sent.
QString paymentMethodText(PaymentMethod method);
// The method of a stored text; none for any other text.
std::optional<PaymentMethod> paymentMethodFromText(const QString& text);

// What the checkout decides of an order: how it is paid, for whom (none: a
// walk-in customer) and the coupon code typed.
struct OrderChoices {
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> customerId{};
    QString couponCode{};

    bool operator==(const OrderChoices&) const = default;
};
