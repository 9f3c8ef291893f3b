#pragma once

#include <QString>

#include <optional>

// One line of a sales or purchase return being entered. Quantities and
// prices are in the product's base unit (return lines carry no unit); the tax
// is the amount of the whole line; every producer of lines sets the discount
// to 0.
struct ReturnItemInput {
    QString productId = {};
    std::optional<QString> variantId = {};
    QString productName = {};
    double quantity = 0.0;
    double unitPrice = 0.0;
    double purchasePrice = 0.0;
    double tax = 0.0;
    double discount = 0.0;
    // The sale the line was loaded from (local id); none for a line added by
    // hand. A return loaded from a sale belongs to it, and takes back no more
    // of its goods than it sold.
    std::optional<QString> orderId = {};
    // A line loaded from a sale: the tax each base unit was sold with (its
    // tax follows its quantity), and the most it may take back (what was
    // left of its goods when it was loaded).
    std::optional<double> unitTax = {};
    std::optional<double> most = {};
    // A line loaded from a sale: the base units of its sold line that earlier
    // returns and refunds took back. Its tax is the share of the sold line's
    // tax its own units carry counted from there (saleTakeBackTax), so the
    // sale's returns together give back exactly the tax it charged.
    double takenBefore = 0.0;

    bool operator==(const ReturnItemInput&) const = default;
};
