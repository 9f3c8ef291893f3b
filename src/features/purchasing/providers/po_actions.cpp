/*
 * Awaits purchase order operations and turns the exceptions they end with into a value a screen
 * can show.
 */
#include "features/purchasing/providers/po_actions.h"

#include "core/utils/log_categories.h"
#include "features/purchasing/data/purchase_order_repository.h"

QCoro::Task<PoActionOutcome> runPoAction(QCoro::Task<void> operation) {
    // Handlers are tried in order, so the two specific types stand before std::exception, which
    // would otherwise take any of them that derives from it.
    try {
        co_await std::move(operation);
        co_return PoActionOutcome{};
    } catch (const PurchaseOrderValidationException& refusal) {
        co_return PoActionOutcome{PoActionOutcome::Kind::refused, refusal.message()};
    } catch (const PurchaseOrderBeingSyncedError&) {
        co_return PoActionOutcome{PoActionOutcome::Kind::beingSynced};
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "purchase order operation failed:" << error.what();
        co_return PoActionOutcome{PoActionOutcome::Kind::failed, QString::fromUtf8(error.what())};
    }
}

QCoro::Task<void> withoutResult(QCoro::Task<QString> creating) {
    co_await std::move(creating);
}
