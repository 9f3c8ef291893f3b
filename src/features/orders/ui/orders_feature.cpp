/*
 * Builds the objects the order screens share and tells the router how to make each screen. The
 * screens are handed references to these objects, so the feature has to outlive the screens it
 * makes. A route's factory runs when the router calls it and takes the order's id from the route's
 * "id" parameter.
 */
#include "features/orders/ui/orders_feature.h"

#include "core/utils/clock.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/order_list_filter.h"
#include "features/orders/providers/refund_state.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/screens/refund_screen.h"
#include "features/printing/ui/printing_feature.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

// Members are initialised in the header's order, whatever the order here: m_clock must stay
// declared before m_repository, which is given *m_clock.
OrdersFeature::OrdersFeature(AppContext& core, PrintingFeature& printing)
    : m_db(core.database())
    , m_router(core.router())
    , m_printing(printing)
    , m_clock(std::make_unique<Clock>())
    , m_repository(std::make_unique<OrderRepository>(core.database(), *m_clock))
    , m_refunds(std::make_unique<RefundRepository>(
          core.database(),
          [&core](QString saleServerId, std::optional<QDateTime> madeAt) {
              // The callback holds core by reference, so the AppContext must live as long as
              // m_refunds can call it.
              return core.pullSaleTakeBacks(std::move(saleServerId), std::move(madeAt));
          }))
    , m_filter(std::make_unique<OrderListFilter>())
    , m_returnItems(std::make_unique<ReturnItemsNotifier>())
    , m_refundState(std::make_unique<RefundState>()) {}

// Defined here because the header only forward-declares the held types, and unique_ptr needs them
// complete to delete them.
OrdersFeature::~OrdersFeature() = default;

OrderListScreen* OrdersFeature::makeOrderListScreen() {
    return new OrderListScreen({*m_repository, *m_filter, *m_returnItems, m_db, m_router});
}

// No parent is passed, so the caller has to place the screen or delete it.
OrderDetailScreen* OrdersFeature::makeOrderDetailScreen(const QString& orderId) {
    return new OrderDetailScreen(
        {*m_repository, m_printing.settings(), m_printing.printService(), m_router}, orderId);
}

RefundScreen* OrdersFeature::makeRefundScreen(const QString& orderId) {
    return new RefundScreen({*m_repository, *m_refunds, *m_refundState, m_router}, orderId);
}

void OrdersFeature::registerScreens(Router& router) {
    router.registerScreen(QStringLiteral("orders"),
                          [this](const RouteMatch&) { return makeOrderListScreen(); });
    router.registerScreen(QStringLiteral("order-details"), [this](const RouteMatch& match) {
        return makeOrderDetailScreen(match.params.value(QStringLiteral("id")));
    });
    router.registerScreen(QStringLiteral("refund"), [this](const RouteMatch& match) {
        return makeRefundScreen(match.params.value(QStringLiteral("id")));
    });
}
