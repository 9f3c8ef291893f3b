#pragma once

#include <QString>

// What a scan is for: a code for the point-of-sale cart, for the product
// list's search, or for a stock count or a product line.
enum class ScanMode { pos, productSearch, stockTake };

// The mode a location's `mode` query names by value name; pos for a missing
// or unknown name.
ScanMode scanModeFromName(const QString& name);
// The value's name, as the `mode` query carries it ("stockTake").
QString scanModeName(ScanMode mode);
// "ScanMode." followed by the value's name.
QString scanModeText(ScanMode mode);
