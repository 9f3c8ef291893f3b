#pragma once

#include "shared/app/feature.h"

class AppContext;

// The "dashboard" route; until the dashboard with its statistics exists, an
// interim page with the user, the tenant and the sync state.
class DashboardFeature : public Feature {
public:
    explicit DashboardFeature(AppContext& core);

    void registerScreens(Router& router) override;

private:
    AppContext& m_core;
};
