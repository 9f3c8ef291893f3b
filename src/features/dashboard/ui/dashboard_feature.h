#pragma once

#include "shared/app/feature.h"

#include <memory>

class AppContext;
class DashboardFigures;
class DashboardRepository;
class DashboardScreen;
class OrdersFeature;

// The dashboard: its repository over the local database, the figures it
// holds for the application's life (read at the orders' clock, so screens
// and tests share one "now"), and the screen of the "dashboard" route.
class DashboardFeature : public Feature {
public:
    DashboardFeature(AppContext& core, OrdersFeature& orders);
    ~DashboardFeature() override;

    void registerScreens(Router& router) override;

    DashboardRepository& repository() const { return *m_repository; }
    DashboardFigures& figures() const { return *m_figures; }

    DashboardScreen* makeDashboardScreen();

private:
    AppContext& m_core;
    OrdersFeature& m_orders;
    std::unique_ptr<DashboardRepository> m_repository;
    std::unique_ptr<DashboardFigures> m_figures;
};
