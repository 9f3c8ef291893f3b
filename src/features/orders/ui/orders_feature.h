#pragma once

#include "shared/app/feature.h"

#include <QString>

#include <memory>

class AppContext;
class AppDatabase;
class Clock;
class OrderDetailScreen;
class OrderListFilter;
class OrderListScreen;
class OrderRepository;
class PrintingFeature;
class RefundRepository;
class RefundScreen;
class RefundState;
class ReturnItemsNotifier;
class Router;

// Sales orders: their repository and the refunds' reads, the list's filters
// (which outlast its screen), the lines of the return being entered (the one
// holder the returns screens share), the clock "today" is read from, and the
// screens of the routes "orders", "order-details" and "refund", with the
// refund screen's reason and busy flag (which outlast the screen).
class OrdersFeature : public Feature {
public:
    OrdersFeature(AppContext& core, PrintingFeature& printing);
    ~OrdersFeature() override;

    void registerScreens(Router& router) override;

    OrderRepository& repository() const { return *m_repository; }
    RefundRepository& refunds() const { return *m_refunds; }
    OrderListFilter& listFilter() const { return *m_filter; }
    ReturnItemsNotifier& returnItems() const { return *m_returnItems; }
    RefundState& refundState() const { return *m_refundState; }
    // Tests set the moment "today" is read from.
    Clock& clock() const { return *m_clock; }

    OrderListScreen* makeOrderListScreen();
    OrderDetailScreen* makeOrderDetailScreen(const QString& orderId);
    RefundScreen* makeRefundScreen(const QString& orderId);

private:
    AppDatabase& m_db;
    Router& m_router;
    PrintingFeature& m_printing;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<OrderRepository> m_repository;
    std::unique_ptr<RefundRepository> m_refunds;
    std::unique_ptr<OrderListFilter> m_filter;
    std::unique_ptr<ReturnItemsNotifier> m_returnItems;
    std::unique_ptr<RefundState> m_refundState;
};
