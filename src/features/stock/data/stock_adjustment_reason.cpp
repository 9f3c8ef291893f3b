/*
 * Lists the reasons for a stock adjustment and turns each into its name; a new reason has to be
 * added to both the list and the switch.
 */
#include "features/stock/data/stock_adjustment_reason.h"

const QList<StockAdjustmentReason>& stockAdjustmentReasons() {
    static const QList<StockAdjustmentReason> reasons{
        StockAdjustmentReason::purchase, StockAdjustmentReason::returnReason,
        StockAdjustmentReason::damage, StockAdjustmentReason::correction,
        StockAdjustmentReason::opening};
    return reasons;
}

QString stockAdjustmentReasonName(StockAdjustmentReason reason) {
    switch (reason) {
    case StockAdjustmentReason::returnReason:
        return QStringLiteral("returnReason");
    case StockAdjustmentReason::damage:
        return QStringLiteral("damage");
    case StockAdjustmentReason::correction:
        return QStringLiteral("correction");
    case StockAdjustmentReason::opening:
        return QStringLiteral("opening");
    // Purchase shares the final return, which also answers for a value outside the enum.
    case StockAdjustmentReason::purchase:
        break;
    }
    return QStringLiteral("purchase");
}
