#pragma once

#include <QList>
#include <QString>

// Why stock was adjusted by hand, in the order the adjustment sheet lists them.
enum class StockAdjustmentReason { purchase, returnReason, damage, correction, opening };

// Every reason, in the sheet's order.
const QList<StockAdjustmentReason>& stockAdjustmentReasons();
// The name the server receives ("returnReason" for a return).
QString stockAdjustmentReasonName(StockAdjustmentReason reason);
