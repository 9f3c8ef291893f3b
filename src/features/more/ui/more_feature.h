#pragma once

#include "shared/app/feature.h"

class AppContext;

// The More screen: every module without a bottom-bar item, and sign-out.
class MoreFeature : public Feature {
public:
    explicit MoreFeature(AppContext& core);

    void registerScreens(Router& router) override;

private:
    AppContext& m_core;
};
