#pragma once

#include <QList>
#include <QString>

class Session;

// One unit a line of the product may be sold or bought in: `factor` base
// units in one of it.
struct ProductUnit {
    QString unitId;
    QString unitName;
    double factor = 1.0;

    bool operator==(const ProductUnit&) const = default;
};

// The units a line of the product may be sold in: none unless the product
// sells in several units and has a base unit that exists; otherwise the base
// unit at factor 1 first, then the units its conversions offer (through the
// shared units helper, which skips factors of zero or below), each whose row
// exists.
QList<ProductUnit> productUnits(Session& session, const QString& productId);

// A quantity as the cart writes it: without decimals when whole, else with two.
QString cartQuantityText(double quantity);

// A real in its shortest exact decimal form, with at least one decimal
// ("12.0", "0.5", "2.7").
QString shortestRealText(double value);
