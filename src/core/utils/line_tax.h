#pragma once

// The tax of a document line, the one rule the purchase order and the return
// lines share.
namespace money {

// The tax of `quantity` at `price` each at `ratePercent`, rounded to money;
// 0 when that amount lies beyond largestAmount (a line so large is refused
// where it is stored).
double lineTax(double quantity, double price, double ratePercent);

} // namespace money
