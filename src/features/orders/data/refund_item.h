#pragma once

#include <QString>

#include <optional>

// One line to refund, taken from a line of the sold order.
struct RefundItem {
    QString productId;
    QString productName;
    // Units of the sold line's unit; the screen never asks for fewer than 1.
    int quantity = 0;
    // The sold line's price per unit of its unit.
    double unitPrice = 0.0;
    // The sold line's tax over its quantity (its tax is the whole line's).
    double taxPerUnit = 0.0;
    // The sold line's cost per unit: the refund's line carries it, so that
    // the refund takes back the profit its units made, not their whole price.
    double purchasePrice = 0.0;
    // What the sold line was sold as: its variant, its unit and that unit's
    // base units (none: 1). The stock moves on the variant when there is one.
    std::optional<QString> variantId{};
    std::optional<QString> unitId{};
    std::optional<double> conversionFactor{};

    bool operator==(const RefundItem&) const = default;
};

// Why goods come back; sent by its name.
enum class RefundReason { customerRequest, defective, wrongItem, priceError, other };

// The reasons in the order the screen offers them.
inline constexpr RefundReason refundReasons[] = {RefundReason::customerRequest,
                                                 RefundReason::defective, RefundReason::wrongItem,
                                                 RefundReason::priceError, RefundReason::other};

// The name the server gets ("customerRequest").
QString refundReasonName(RefundReason reason);
