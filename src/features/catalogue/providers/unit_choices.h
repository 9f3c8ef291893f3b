#pragma once

#include "core/db/tables/unit_conversions_table.h"

#include <QList>
#include <QString>

// A unit a product can be sold or bought in, with the number of base units
// one of it holds: price per unit = base price × factor, and stock moves by
// quantity × factor.
struct UnitChoice {
    QString unitId;
    double factor = 1.0;

    bool operator==(const UnitChoice&) const = default;
};

// The units of a product whose own unit is `baseUnitId`: that unit at factor
// 1, then each conversion naming it, in row id order. A row (from, to, f)
// offers `to` at f when the base is `from`, and `from` at 1/f when the base is
// `to`. Each unit comes once (the lowest row id wins) and rows with a factor
// of 0 or less are skipped.
QList<UnitChoice> unitChoicesFor(const QString& baseUnitId,
                                 const QList<UnitConversion>& conversions);
